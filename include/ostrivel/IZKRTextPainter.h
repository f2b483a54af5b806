// The text painter's interfaces: the text, its formatting, its offsets and
// rotation, halo, glyph shadow, background, layout switches, drawing and
// the queries that lay the text out on a geometry (IZKRTextPainter), and
// the settings of area text (IZKRAreaTextPainter). Booleans are 16-bit
// (-1 true, 0 false).
#pragma once

#include "com/OleAuto.h"
#include "com/Unknown.h"
#include "engine/background/IZKRBackground.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/canvas/IZKRTextPathEnum.h"
#include "engine/geometry/Geometry.h"
#include "engine/text/IZKRFormattedText.h"
#include "engine/text/IZKRTextFormatting.h"
#include "host/HostGeometry.h"
#include "ostrivel/FiguronWrapper.h"
#include "ostrivel/ZKRBoundsType.h"
#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

// Declares the contract for painting formatted text along or inside a geometry. A caller sets the
// text and its properties first, then passes a canvas and a geometry to a draw or a layout query;
// there is no property for either, so both come in with the call. A host geometry can go straight
// to Draw, or through ConvertGeometry, whose engine geometry and type are the pair the other draws
// and the layout queries take. get_TextDrawn reports on the last draw, so read it before drawing
// again. Area settings sit on a separate interface.
struct IZKRColor;
// Forward declarations are enough for these types because the interface handles them through
// pointers.
struct IZKRPaintSymbol;

// The number after a method is its vtable slot, counted from 0 with IUnknown's three methods
// first, so the first method here is 3. Binary callers find methods by slot: inserting, removing
// or reordering one shifts those after it, and such callers would then reach the wrong method.
struct IZKRTextPainter : IUnknown {
    // A null text is the empty text; plainText non-zero: never tagged.
    virtual HRESULT put_Text(BSTR text, SHORT plainText) = 0;  // 3
    // By COM convention the caller owns the returned string and frees it with SysFreeString. Take
    // the length from SysStringLen: it gives 0 for a null BSTR, so an empty text needs no separate
    // null test.
    virtual HRESULT get_Text(BSTR* text) = 0;                  // 4
    // The characters of the realised text, tags removed.
    virtual HRESULT get_SimplifiedText(BSTR* text) = 0;                              // 5
    virtual HRESULT SetTextFormatting(IZKRTextFormatting* formatting) = 0;           // 6
    virtual HRESULT GetTextFormatting(IZKRTextFormatting** copy) = 0;                // 7
    // A painter that keeps the object must hold its own reference, because the caller may release
    // its own as soon as the call returns.
    virtual HRESULT putref_TextFormatting(IZKRTextFormatting* pTextFormatting) = 0;  // 8
    // The caller receives a reference and must release it, as with the other interface pointers
    // handed out through a double pointer.
    virtual HRESULT get_TextFormatting(IZKRTextFormatting** formatting) = 0;         // 9
    virtual HRESULT ResetFormattedText() = 0;                                        // 10
    virtual HRESULT put_OffsetX(double offset) = 0;                                  // 11
    virtual HRESULT get_OffsetX(double* pOffset) = 0;                                // 12
    virtual HRESULT put_OffsetY(double offset) = 0;                                  // 13
    virtual HRESULT get_OffsetY(double* pOffset) = 0;                                // 14
    // In radians: a quarter turn is about 1.5708, not 90.
    virtual HRESULT put_Rotation(double radians) = 0;                                // 15
    virtual HRESULT get_Rotation(double* pv) = 0;                                    // 16
    // True is -1, so pass VARIANT_TRUE rather than 1; a value of 1 fails a comparison with
    // VARIANT_TRUE though it is non-zero.
    virtual HRESULT put_Wrap(SHORT wrap) = 0;                                        // 17
    virtual HRESULT get_Wrap(SHORT* wrap) = 0;                                       // 18
    virtual HRESULT put_DrawGlyphsAsGeometry(SHORT value) = 0;                       // 19
    virtual HRESULT get_DrawGlyphsAsGeometry(SHORT* value) = 0;                      // 20
    virtual HRESULT put_ExtrapolateCurveBaselines(SHORT value) = 0;                  // 21
    virtual HRESULT get_ExtrapolateCurveBaselines(SHORT* value) = 0;                 // 22
    virtual HRESULT putref_GlyphShadowColor(IZKRColor* color) = 0;                   // 23
    virtual HRESULT get_GlyphShadowColor(IZKRColor** ppColor) = 0;                   // 24
    virtual HRESULT put_GlyphShadowOffsetX(double offset) = 0;                       // 25
    virtual HRESULT get_GlyphShadowOffsetX(double* pValue) = 0;                      // 26
    virtual HRESULT put_GlyphShadowOffsetY(double offset) = 0;                       // 27
    virtual HRESULT get_GlyphShadowOffsetY(double* pValue) = 0;                      // 28
    // A negative size is refused (E_INVALIDARG).
    virtual HRESULT put_HaloSize(double size) = 0;                      // 29
    virtual HRESULT get_HaloSize(double* pValue) = 0;                   // 30
    // Takes a whole paint symbol, while IZKRTextProperties offers the halo as a colour. Code that
    // carries halo settings between the two has to go from one kind of object to the other.
    virtual HRESULT putref_HaloSymbol(IZKRPaintSymbol* symbol) = 0;     // 31
    virtual HRESULT get_HaloSymbol(IZKRPaintSymbol** symbol) = 0;       // 32
    virtual HRESULT put_FlipAngle(double angle) = 0;                    // 33
    virtual HRESULT get_FlipAngle(double* pValue) = 0;                  // 34
    virtual HRESULT get_Background(IZKRBackground** background) = 0;    // 35
    virtual HRESULT putref_Background(IZKRBackground* background) = 0;  // 36
    virtual HRESULT put_LayoutOption(SHORT option) = 0;                 // 37
    virtual HRESULT get_LayoutOption(SHORT* option) = 0;                // 38
    virtual HRESULT Draw(IZKRCanvas* canvas, IGeometry* geometry) = 0;  // 39
    // The type travels beside the geometry and must describe that same object; the compiler cannot
    // check that the two agree.
    virtual HRESULT DrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                    zoltGeometryType type) = 0;  // 40
    // The engine geometry the text is laid out on for a host geometry.
    virtual HRESULT ConvertGeometry(IZKREngine* engine, IGeometry* geometry,
                                    IZKRGeometry** converted, zoltGeometryType* type) = 0;  // 41
    // Has the same parameter list as DrawZKRGeometry, so calling one in place of the other
    // compiles without complaint.
    virtual HRESULT DrawZKRGeometryEx(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                      zoltGeometryType type) = 0;           // 42
    // The copy comes back as IZKRTextPainter. Reaching area settings on it takes a QueryInterface
    // for IZKRAreaTextPainter, whose result must be checked.
    virtual HRESULT Duplicate(IZKRTextPainter** copy) = 0;                  // 43
    // The same pair of values as in IZKRTextDraw. By the rule given there, factor 1.5 and value 2
    // grow a width of 100 by (1.5 - 1) / 2 * 100 + 2 = 27 on each side.
    virtual HRESULT QueryInflateCoefs(double* factor, double* pValue) = 0;  // 44
    // S_OK and -1 when the painter has no text, else S_FALSE and 0.
    virtual HRESULT get_IsEmpty(SHORT* pbEmpty) = 0;                    // 45
    virtual HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) = 0;  // 46
    virtual HRESULT HasClipping(SHORT* pbYesNo) = 0;                    // 47
    virtual HRESULT QueryDefaultBounds(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                       zoltGeometryType type, LONG boundsType,
                                       Trelmar::DRect* bounds) = 0;  // 48
    // boundsType is an enum without named values, so a caller writes the kind 0 or 1 with a cast.
    // QueryDefaultBounds takes a plain LONG in the same position and needs none.
    virtual HRESULT QueryBounds(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                                zoltZKRBoundsType boundsType, Trelmar::DRect* bounds) = 0;  // 49
    virtual HRESULT QueryAreaFitFactor(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                       zoltGeometryType type, double* factor) = 0;  // 50
    // The caller supplies the outline object here, whereas QueryBoundary hands one back through a
    // double pointer that the caller then releases.
    virtual HRESULT QueryOutline(IZKRMultiPath* outline, IZKRCanvas* canvas, IZKRGeometry* geometry,
                                 zoltGeometryType type,
                                 Trelmar::Transformation2D* transform) = 0;  // 51
    virtual HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                            IZKRGeometry* geometry, zoltGeometryType type, SHORT* pbHit) = 0;  // 52
    virtual HRESULT IsIntersecting(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                   IZKRGeometry* geometry, zoltGeometryType type, SHORT option,
                                   SHORT* pbResult) = 0;                          // 53
    virtual HRESULT putref_FormattedText(IZKRFormattedText* pFormattedText) = 0;  // 54
    virtual HRESULT get_FormattedText(IZKRFormattedText** formattedText) = 0;     // 55
    virtual HRESULT GetTextPathEnum(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                    zoltGeometryType type, zoltZKRTextPathEnumOpts options,
                                    SHORT* pbComplete, IZKRTextPathEnum** paths) = 0;  // 56
    virtual HRESULT QueryBoundary(IZKRCanvas* canvas, IZKRGeometry* geometry, zoltGeometryType type,
                                  SHORT decorations, IZKRMultiPath** boundary) = 0;  // 57
    // Whether link icons are drawn (and the overflow marker where the text
    // does not fit).
    virtual HRESULT put_ShowLinkIcons(SHORT value) = 0;   // 58
    virtual HRESULT get_ShowLinkIcons(SHORT* value) = 0;  // 59
    virtual HRESULT QueryTextObject(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                    zoltGeometryType type, Trelmar::DRect* bounds,
                                    Trelmar::DPoint* anchor, double* angle) = 0;  // 60
    // Returns a multipath, not a single rectangle as QueryBounds does, so the result can keep
    // separate parts apart.
    virtual HRESULT QueryMultiPartBounds(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                         zoltGeometryType type, IZKRMultiPath** bounds) = 0;  // 61
    virtual HRESULT QueryMultiPartTextPaths(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                            zoltGeometryType type,
                                            IZKRMultiPath** paths) = 0;  // 62
    virtual HRESULT put_FontFallback(SHORT value) = 0;                   // 63
    virtual HRESULT get_FontFallback(SHORT* value) = 0;                  // 64
    // The three PainterFlag properties do not sit at regular slots: A starts at 65, B at 68 and C
    // at 70, with get_TextDrawn at 67 in between.
    virtual HRESULT put_PainterFlagA(SHORT value) = 0;                   // 65
    virtual HRESULT get_PainterFlagA(SHORT* value) = 0;                  // 66
    // Whether the last draw got the whole text onto the canvas.
    virtual HRESULT get_TextDrawn(SHORT* value) = 0;        // 67
    virtual HRESULT put_PainterFlagB(SHORT value) = 0;      // 68
    virtual HRESULT get_PainterFlagB(SHORT* value) = 0;     // 69
    virtual HRESULT put_PainterFlagC(SHORT value) = 0;      // 70
    virtual HRESULT get_PainterFlagC(SHORT* value) = 0;     // 71
    virtual HRESULT put_EnableTextLinks(SHORT value) = 0;   // 72
    virtual HRESULT get_EnableTextLinks(SHORT* value) = 0;  // 73
    // Three results come back together. By COM convention the caller releases both multipaths and
    // destroys the array.
    virtual HRESULT QueryLinkBoundaries(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                        zoltGeometryType type, IZKRMultiPath** boundaries,
                                        IZKRMultiPath** lines, SAFEARRAY** targets) = 0;  // 74
    virtual HRESULT put_CanvasTextOption(SHORT value) = 0;                                // 75
    virtual HRESULT get_CanvasTextOption(SHORT* value) = 0;                               // 76
    // The boundary mode of QueryBoundary.
    virtual HRESULT put_PainterMode(LONG mode) = 0;   // 77
    // The mode is a 32-bit LONG, unlike the 16-bit switches around it. Handing in the address of a
    // SHORT would let the callee write beyond it.
    virtual HRESULT get_PainterMode(LONG* mode) = 0;  // 78
};
// The identifier stands for this exact method order, so a changed layout needs a new one. An
// interface derived from something other than IUnknown, such as IZKRTextMarkerGraphics, also names
// its base here.
ZOLT_DECLARE_IID(IZKRTextPainter, "69B455B8-6679-4DEE-AFA9-40572BE27FA8");

// Area text: the inset of the area, its columns, their gap and the side the
// columns start from.
struct IZKRAreaTextPainter : IUnknown {
    // A negative inset is refused (E_INVALIDARG).
    virtual HRESULT put_AreaValue1(double inset) = 0;   // 3
    virtual HRESULT get_AreaValue1(double* inset) = 0;  // 4
    // Counts below 1 are stored as 1.
    virtual HRESULT put_AreaCount(LONG count) = 0;   // 5
    // After a put of 0 or -3 this reads back 1, so a caller cannot rely on getting the number it
    // stored.
    virtual HRESULT get_AreaCount(LONG* count) = 0;  // 6
    // A negative gap is refused (E_INVALIDARG).
    virtual HRESULT put_AreaValue2(double gap) = 0;   // 7
    virtual HRESULT get_AreaValue2(double* gap) = 0;  // 8
    // Set: the columns are laid out from the right edge.
    virtual HRESULT put_AreaFlag(VARIANT_BOOL value) = 0;   // 9
    virtual HRESULT get_AreaFlag(VARIANT_BOOL* value) = 0;  // 10
};
// This interface derives from IUnknown and not from IZKRTextPainter, so a pointer to one must be
// turned into the other with QueryInterface, not a cast.
ZOLT_DECLARE_IID(IZKRAreaTextPainter, "04876DD8-B5AA-458A-AEAE-60B612F7F39A");
