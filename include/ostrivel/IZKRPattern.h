// Patterns: what fills and strokes paint with. A pattern's type word tells
// the painting ops which road to take: the family bit (solid, brush,
// rectangle, custom) and whether fills and strokes may use it.
#pragma once

#include <cstdint>

#include "com/Unknown.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/MarkerTransformation.h"

namespace Trelmar {
struct DRect;
struct Transformation2D;
}  // namespace Trelmar

struct IZKRCanvas;
struct IZKRGeometry;
struct IZKRPath;
struct IZKRMultiPath;
struct IZKRColor;
struct IZKRColorMap;
struct IZKRColorRamp;
struct IZKRImage;
struct IZKRBrush;
struct IZKRTextureBrush;
struct IZKRBasicMarkerSymbol;
struct IZKRSimplePaintingOpCollection;

// A type word is the family bit, the two usage bits and a low number that tells members of one
// family apart. Hatch is 0x04000000 + 0x00200000 + 0x00100000 + 1 = 0x04300001, and marker differs
// from it only in the low 2. Tiled, hatch and gradient all end in 1, so the low number identifies
// nothing without the family. Test a family or a usage with a bitwise AND, not by equality.
enum zoltZKRPatternType : int32_t {
    zoltZKRPatternFillable = 0x00100000,
    zoltZKRPatternStrokable = 0x00200000,
    zoltZKRPatternFamilySolid = 0x01000000,
    zoltZKRPatternFamilyBrush = 0x02000000,
    zoltZKRPatternFamilyRect = 0x04000000,
    zoltZKRPatternFamilyCustom = 0x08000000,

    zoltZKRPatternSolid = 0x01300000,
    zoltZKRPatternTiled = 0x02300001,
    zoltZKRPatternHatch = 0x04300001,
    zoltZKRPatternMarker = 0x04300002,
    zoltZKRPatternGradient = 0x08300001,
};

// The marker pattern's grid: 0 regular; 1 random with Gaussian offsets; any
// other value random with uniform offsets.
enum zoltZKRMarkerGrid : uint32_t {
    zoltZKRMarkerGridRegular = 0,
    zoltZKRMarkerGridGaussian = 1,
    zoltZKRMarkerGridUniform = 2,
};

// Numbering starts at 1, so a zeroed field holds none of these. For a shape ending at x = 12, a
// marker whose bounds run from x = 8 to 14 is dropped by Inside, but kept by Centre as far as x
// goes, since its centre is at 11.
enum zoltZKRMarkerPatternClipping : uint32_t {
    zoltZKRMarkerPatternClippingByCaller = 1,  // the caller clips to its shape
    zoltZKRMarkerPatternClippingInside = 2,    // markers whose bounds lie inside
    zoltZKRMarkerPatternClippingCentre = 3,    // markers whose bounds' centre lies inside
};

// The three band types and their counterparts without bands lie 4 apart: 0 and 4 linear, 1 and 5
// rectangular, 2 and 6 circular. Buffered, at 3, stands outside that pairing, so a test such as
// "below 4" takes it in with the bands.
enum zoltZKRGradientType : uint32_t {
    zoltZKRGradientLinearBands = 0,
    zoltZKRGradientRectangularBands = 1,
    zoltZKRGradientCircularBands = 2,
    zoltZKRGradientBuffered = 3,
    zoltZKRGradientLinear = 4,
    zoltZKRGradientRectangular = 5,
    zoltZKRGradientCircular = 6,
};

// Texture settings handed unchanged to the engine's texture brush.
enum zoltZKRTextureFilter : uint32_t;
// The fixed underlying type makes both enums complete here without their enumerators, so they can
// be passed by value. The full definitions must keep uint32_t or they no longer compile together
// with this header.
enum zoltZKRWrapMode : uint32_t;

// A painting op reads the type word first, then asks for the matching interface: a colour from a
// solid pattern, a brush from a brush pattern, FillRect from a rectangle pattern, or the fill and
// stroke calls of a custom one.
struct IZKRPattern : IUnknown {
    virtual HRESULT get_Type(zoltZKRPatternType* pType) = 0;
    virtual HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) = 0;
    virtual HRESULT IsVisible(short* pbVisible) = 0;
    // Works on this object and hands nothing back, so a caller that still needs the unscaled
    // pattern calls Duplicate first.
    virtual HRESULT Scale(double factor) = 0;
    // The copy arrives as the base interface; members of a derived pattern are reached with
    // QueryInterface. The caller owns the reference it receives.
    virtual HRESULT Duplicate(IZKRPattern** ppiCopy) = 0;
};
ZOLT_DECLARE_IID(IZKRPattern, "A08ACCC0-D406-4E2A-9704-AAE78A092537");

// The two calls are not symmetric. Changing a colour after passing it to SetColor leaves the
// pattern as it was, while changing the one GetColor returned changes the pattern itself.
struct IZKRSolidPattern : IZKRPattern {
    // Stores a copy of the colour; null clears it.
    virtual HRESULT SetColor(IZKRColor* color) = 0;
    // The held colour itself, with a reference, or null.
    virtual HRESULT GetColor(IZKRColor** ppiColor) = 0;
};
ZOLT_DECLARE_IID(IZKRSolidPattern, "D2337985-0BD1-4C45-B9E1-0BCC646AB7A1", IZKRPattern);

// Patterns that fill a rectangle with their own strokes or markers.
struct IZKRRectPattern : IZKRPattern {
    // The rectangle is in page units, so a caller holding map coordinates converts first. The
    // rectangle says how far to fill; the geometry carries the real shape, which a test for
    // markers lying inside needs.
    virtual HRESULT FillRect(IZKRCanvas* piCanvas, Trelmar::DRect* pRectInPageUnits,
                             IZKRGeometry* geometry) = 0;
    virtual HRESULT HasClipping(short* pbClipping) = 0;
};
ZOLT_DECLARE_IID(IZKRRectPattern, "B966AF0E-FDD5-447D-8C3D-0642CED8259C", IZKRPattern);

struct IZKRHatchPattern : IZKRRectPattern {
    // There is no setter for the strokes here; they are reached through this collection. Each
    // hatch line passes its start x to the stroke's PaintPath as the offset: a line starting at x
    // = 30 passes 30, where a paint symbol passes 0.
    virtual HRESULT get_StrokeCollection(IZKRSimplePaintingOpCollection** ppiStrokes) = 0;
    virtual HRESULT put_Separation(double separation) = 0;
    virtual HRESULT get_Separation(double* pSeparation) = 0;
    // Radians, as for every rotation in these interfaces: 45 degrees is about 0.7854.
    virtual HRESULT put_Rotation(double radians) = 0;
    virtual HRESULT get_Rotation(double* pRad) = 0;
    virtual HRESULT put_OffsetX(double offset) = 0;
    virtual HRESULT get_OffsetX(double* pOffset) = 0;
    virtual HRESULT put_OffsetY(double offset) = 0;
    virtual HRESULT get_OffsetY(double* pOffset) = 0;
};
// The names after the IID are the ancestors short of IUnknown, nearest first; keep the list in
// step with the inheritance chain.
ZOLT_DECLARE_IID(IZKRHatchPattern, "7F807A3A-A913-457A-B371-DAE97B4AE410", IZKRRectPattern,
                 IZKRPattern);

struct IZKRMarkerPattern : IZKRRectPattern {
    // Takes the common marker base, so generic, multilayer and paint marker symbols all fit.
    virtual HRESULT putref_Marker(IZKRBasicMarkerSymbol* marker) = 0;
    virtual HRESULT get_Marker(IZKRBasicMarkerSymbol** ppiMarker) = 0;
    virtual HRESULT put_GridType(zoltZKRMarkerGrid type) = 0;
    virtual HRESULT get_GridType(zoltZKRMarkerGrid* pType) = 0;
    // Matters for the random grids; grid type 0 has no random offsets. The seed belongs with the
    // two spreads, since a pseudo-random sequence can be repeated only from the same seed.
    virtual HRESULT SetRandomGridParams(double stdX, double stdY, LONG seed) = 0;
    virtual HRESULT GetRandomGridParams(double* pStdX, double* pStdY, LONG* pRndSeed) = 0;
    virtual HRESULT put_StepX(double step) = 0;
    virtual HRESULT get_StepX(double* pValue) = 0;
    virtual HRESULT put_StepY(double step) = 0;
    virtual HRESULT get_StepY(double* pValue) = 0;
    virtual HRESULT put_Rotation(double radians) = 0;
    virtual HRESULT get_Rotation(double* pRad) = 0;
    virtual HRESULT put_OffsetX(double offset) = 0;
    virtual HRESULT get_OffsetX(double* pOffset) = 0;
    virtual HRESULT put_OffsetY(double offset) = 0;
    virtual HRESULT get_OffsetY(double* pOffset) = 0;
    // With value 1 the cutting is left to the caller, so FillRect on its own may leave markers
    // reaching across the shape's edge.
    virtual HRESULT put_Clipping(zoltZKRMarkerPatternClipping clipping) = 0;
    virtual HRESULT get_Clipping(zoltZKRMarkerPatternClipping* pClipping) = 0;
    virtual HRESULT put_ShiftOddRows(short shift) = 0;
    virtual HRESULT get_ShiftOddRows(short* pbShift) = 0;
};
ZOLT_DECLARE_IID(IZKRMarkerPattern, "B5A569D3-1404-455B-A415-39D4D68211F6", IZKRRectPattern,
                 IZKRPattern);

// Patterns that hand the painting op a brush to paint with.
struct IZKRBrushPattern : IZKRPattern {
    // The brush may be one the pattern keeps: a tiled pattern caches its texture brush and returns
    // it until ClearBrushCache drops it.
    virtual HRESULT QueryBrush(IZKRBrush** ppiBrush) = 0;
};
ZOLT_DECLARE_IID(IZKRBrushPattern, "BE0577C9-3144-4206-90AD-1D868FB0992E", IZKRPattern);

struct IZKRTiledPattern : IZKRBrushPattern {
    // Image, colour map and tint are replaced together, as none has a setter of its own. To change
    // one, read the other two back and pass all three.
    virtual HRESULT SetupPicture(IZKRImage* image, IZKRColorMap* colorMap, IZKRColor* tint,
                                 short adapt) = 0;
    virtual HRESULT get_Image(IZKRImage** ppiImage) = 0;
    virtual HRESULT get_ColorMap(IZKRColorMap** ppiColorMap) = 0;
    virtual HRESULT get_ColorTint(IZKRColor** ppiColorTint) = 0;
    // Sets the height and keeps the tile's aspect.
    virtual HRESULT Resize(double height) = 0;
    // Resize is the call that keeps the proportions: a tile 40 wide and 20 high resized to height
    // 30 becomes 60 wide. Setting height and width separately allows any proportions.
    virtual HRESULT put_Height(double height) = 0;
    virtual HRESULT get_Height(double* pY) = 0;
    virtual HRESULT put_Width(double width) = 0;
    virtual HRESULT get_Width(double* pX) = 0;
    virtual HRESULT put_Rotation(double radians) = 0;
    virtual HRESULT get_Rotation(double* pRad) = 0;
    // A tangent, not an angle, unlike the rotation: a shear of 45 degrees is 1.0, and one of 90
    // degrees has no finite value.
    virtual HRESULT put_ShearX(double tangent) = 0;
    virtual HRESULT get_ShearX(double* pTangent) = 0;
    virtual HRESULT put_ShearY(double tangent) = 0;
    virtual HRESULT get_ShearY(double* pTangent) = 0;
    virtual HRESULT put_OffsetX(double offset) = 0;
    virtual HRESULT get_OffsetX(double* pOffset) = 0;
    virtual HRESULT put_OffsetY(double offset) = 0;
    virtual HRESULT get_OffsetY(double* pOffset) = 0;
    virtual HRESULT put_TextureFilter(zoltZKRTextureFilter mode) = 0;
    virtual HRESULT get_TextureFilter(zoltZKRTextureFilter* mode) = 0;
    virtual HRESULT put_WrapModeX(zoltZKRWrapMode mode) = 0;
    virtual HRESULT get_WrapModeX(zoltZKRWrapMode* mode) = 0;
    virtual HRESULT put_WrapModeY(zoltZKRWrapMode mode) = 0;
    virtual HRESULT get_WrapModeY(zoltZKRWrapMode* mode) = 0;
    // Works on a brush the caller supplies, where QueryBrush hands one out.
    virtual HRESULT SetupBrushParameters(IZKRTextureBrush* piBrush, double angle) = 0;
    // Drops the cached texture brush; the next QueryBrush makes a new one.
    virtual HRESULT ClearBrushCache() = 0;
};
ZOLT_DECLARE_IID(IZKRTiledPattern, "8558494F-C305-453F-AB1A-0C3288419590", IZKRBrushPattern,
                 IZKRPattern);

// Patterns that paint the geometry themselves.
struct IZKRCustomPattern : IZKRPattern {
    // Ask QueryClippingRequired before this and the other three paint calls: when it answers true,
    // the canvas has to be clipped to the shape beforehand, or the paint may run past it.
    virtual HRESULT FillPath(IZKRCanvas* piCanvas, IZKRPath* piPath) = 0;
    virtual HRESULT FillMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) = 0;
    virtual HRESULT StrokePath(IZKRCanvas* piCanvas, IZKRPath* piPath) = 0;
    virtual HRESULT StrokeMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) = 0;
    // Whether the painting op must clip the canvas to its shape first.
    virtual HRESULT QueryClippingRequired(IZKRCanvas* piCanvas, zoltZKRPaintingOp op,
                                          VARIANT_BOOL* pbRequired) = 0;
    // The paint calls take no transformation of their own, so this one has to come before the fill
    // or stroke it is meant for.
    virtual HRESULT SetTransformation(const Trelmar::Transformation2D* transformation) = 0;
};
ZOLT_DECLARE_IID(IZKRCustomPattern, "3D18E39B-0C80-41CC-8F6C-17FDFDEE6995", IZKRPattern);

struct IZKRGradientPattern : IZKRCustomPattern {
    virtual HRESULT put_GradientType(zoltZKRGradientType type) = 0;
    virtual HRESULT get_GradientType(zoltZKRGradientType* pType) = 0;
    virtual HRESULT put_Rotation(double radians) = 0;
    virtual HRESULT get_Rotation(double* pAngle) = 0;
    virtual HRESULT put_IntervalCount(int intervals) = 0;
    virtual HRESULT get_IntervalCount(int* pIntervals) = 0;
    virtual HRESULT putref_ColorRamp(IZKRColorRamp* ramp) = 0;
    virtual HRESULT get_ColorRamp(IZKRColorRamp** ppiColorRamp) = 0;
    // A size means nothing without its units, so both change in one call. To change only one, read
    // the pair with GetGradientSize and set both again.
    virtual HRESULT SetGradientSize(double size, zoltZKRUnits units) = 0;
    virtual HRESULT GetGradientSize(double* pValue, zoltZKRUnits* pUnits) = 0;
};
ZOLT_DECLARE_IID(IZKRGradientPattern, "6381C35B-2CD9-4D2B-A4BE-C3455E542F9D", IZKRCustomPattern,
                 IZKRPattern);
