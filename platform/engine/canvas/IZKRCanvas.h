// The engine canvas: the drawing surface every draw, test, outline and
// bounds routine receives.
//
// Slot numbers are given in the comments; an operation whose name ends in a
// number sits in that slot. Reserved slots answer E_NOTIMPL.
//
// Spaces: geometries are given in their own coordinates; the local
// transformation maps them to the canvas's device space, in which hit
// points, tolerances, pen widths, the visible rectangle and the rectangles
// of QueryPathBounds are measured. The map transformation maps that space
// on to the output surface (QueryBounds27 is measured there); the page
// transformation maps page space on to the output surface. A
// transformation's Multiply with `after` FALSE applies the factor first
// (T := T * M); with `after` non-zero it applies it last (T := M * T).
//
// Brackets: SaveState, BeginClip, BeginGroup, BeginHalo, BeginFWM,
// BeginTransparencyGroup, Call99 and SetMaterial hand out a cookie (never
// negative) that RestoreState takes back. RestoreState closes that bracket
// and every clip, group, halo, FWM, transparency-group, colour or material
// bracket opened after it; a saved state also puts back the pen, the brush
// and the transformations as they were. PushGraphicState / PopGraphicState,
// BeginTextScope / EndTextScope and the current text (SetTextInBox,
// SetTextInArea, SetCharacterText, SetTextOnPath / ClearCurrentText) are
// brackets of their own. Every bracket is closed in reverse order of
// opening.
#pragma once

#include "com/Unknown.h"
#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"
#include "trelmar/Transformation2D.h"

struct IZKRBrush;
struct IZKRColor;
struct IZKRDeviceSettings;
struct IZKREngine;
struct IZKRFormattedText;
struct IZKRGeometry;
struct IZKRMultiPath;
struct IZKRPath;
struct IZKRPathEnum;
struct IZKRPen;
struct IZKRTextPathEnum;
struct IZKRTransformationChain;
struct IZKRCanvasImage;
struct IFiguronWrapper;

// Paint operations of DrawPath, DrawMultiPath, DrawRect, DrawText and QueryPathBounds.
enum zoltZKRPaintOp : LONG {
    zoltZKRPaintOpFill = 1,
    zoltZKRPaintOpStroke = 2,
    zoltZKRPaintOpFillAndStroke = 3,
};

// Bits of the mode word (get_Modes).
enum zoltZKRCanvasModes : LONG {
    zoltZKRBracketWire = 0x1,  // wire drawing: outlines only, no geometric effects
    // Plain fills and strokes; read right after BeginHalo it means the
    // canvas draws the halo alone.
    zoltZKRCanvasModePlain = 0x2,
    zoltZKRCanvasModeKeepBrush = 0x4,
    zoltZKRCanvasModePlainKeepColor = 0x8,
    zoltZKRCanvasModeNoSaveState = 0x100,  // drawing must not be bracketed by SaveState
};

// Flags of PushGraphicState: the parts of the state that PopGraphicState
// puts back. Other bits are accepted and select nothing.
enum zoltZKRGraphicStateFlags : LONG {
    zoltZKRGraphicStateBrush = 0x1,
    zoltZKRGraphicStatePen = 0x2,
    zoltZKRGraphicStateLocal = 0x20,
    zoltZKRGraphicStateMap = 0x40,
    zoltZKRGraphicStatePage = 0x80,
    // The text transformation and the marker transformation (slots 61, 132, 133).
    zoltZKRGraphicStateText = 0x100,
};

struct IZKRCanvas : IUnknown {
    virtual HRESULT get_Engine(IZKREngine** engine) = 0;                    // 3
    virtual HRESULT get_DeviceSettings(IZKRDeviceSettings** settings) = 0;  // 4
    virtual HRESULT get_Modes(LONG* modes) = 0;                             // 5
    // The geometric tolerance in device units.
    virtual HRESULT get_Tolerance(double* tolerance) = 0;  // 6
    // The visible device rectangle.
    virtual HRESULT QueryVisibleBounds(Trelmar::DRect* bounds) = 0;   // 7
    virtual HRESULT get_FlipY(VARIANT_BOOL* flip) = 0;                // 8
    virtual HRESULT put_FlipY(VARIANT_BOOL flip) = 0;                 // 9
    virtual HRESULT get_ColorRenderingIntent(LONG* intent) = 0;       // 10
    virtual HRESULT get_ColorConversionFlag(VARIANT_BOOL* flag) = 0;  // 11
    // When set, symbols are drawn with the override symbol instead of their own.
    virtual HRESULT get_OverrideFlag(VARIANT_BOOL* flag) = 0;   // 12
    virtual HRESULT get_OverrideSymbol(IUnknown** symbol) = 0;  // 13
    // The local transformation (geometry to device space).
    virtual HRESULT get_Transformation(Trelmar::Transformation2D* transformation) = 0;        // 14
    virtual HRESULT put_Transformation(const Trelmar::Transformation2D* transformation) = 0;  // 15
    virtual HRESULT ResetTransformation() = 0;                                                // 16
    virtual HRESULT MultiplyTransformation(const Trelmar::Transformation2D* factor,
                                           VARIANT_BOOL after) = 0;                        // 17
    virtual HRESULT get_MapTransformation(Trelmar::Transformation2D* transformation) = 0;  // 18
    virtual HRESULT put_MapTransformation(
        const Trelmar::Transformation2D* transformation) = 0;  // 19
    virtual HRESULT ResetMapTransformation() = 0;              // 20
    // Moves what is drawn by (dx, dy) on the output surface.
    virtual HRESULT OffsetMapTransformation(double dx, double dy) = 0;                      // 21
    virtual HRESULT get_PageTransformation(Trelmar::Transformation2D* transformation) = 0;  // 22
    virtual HRESULT put_PageTransformation(
        const Trelmar::Transformation2D* transformation) = 0;  // 23
    virtual HRESULT MultiplyPageTransformation(const Trelmar::Transformation2D* factor,
                                               VARIANT_BOOL after) = 0;            // 24
    virtual HRESULT get_TransformationChain(IZKRTransformationChain** chain) = 0;  // 25
    virtual HRESULT Reserved26() = 0;                                              // 26
    // The output surface's rectangle (after the map transformation).
    virtual HRESULT QueryBounds27(Trelmar::DRect* bounds) = 0;  // 27
    virtual HRESULT Reserved28() = 0;                           // 28
    virtual HRESULT Reserved29() = 0;                           // 29
    virtual HRESULT Reserved30() = 0;                           // 30
    // Off-screen canvases: finishes the drawing into the canvas's pixels.
    virtual HRESULT Call31(LONG value1, LONG value2) = 0;  // 31
    // Saves / restores the parts of the state the flags select
    // (zoltZKRGraphicStateFlags). PopGraphicState without a push: E_UNEXPECTED.
    virtual HRESULT PushGraphicState(LONG flags) = 0;  // 32
    virtual HRESULT PopGraphicState() = 0;             // 33
    // `cookie` receives the bracket's cookie (callers preset it to -1).
    virtual HRESULT SaveState(LONG* cookie) = 0;  // 34
    // Unknown cookie: E_INVALIDARG, nothing closed.
    virtual HRESULT RestoreState(LONG cookie) = 0;  // 35
    // Paths filled (paint op 1) until the bracket closes form the clip.
    virtual HRESULT BeginClip(LONG flags, LONG* cookie) = 0;  // 36
    // Clips the innermost open clip bracket to a device rectangle.
    virtual HRESULT SetClipRect(const Trelmar::DRect* rect) = 0;  // 37
    virtual HRESULT BeginGroup(LONG flags, LONG* cookie) = 0;     // 38
    // What is drawn until the close is drawn as its halo; the mode word
    // carries zoltZKRCanvasModePlain while a halo is open.
    virtual HRESULT BeginHalo(double size, IZKRColor* color, LONG* cookie) = 0;  // 39
    virtual HRESULT BeginFWM(LONG* cookie) = 0;                                  // 40
    // What follows is composed with that opacity and blending.
    virtual HRESULT BeginTransparencyGroup(double opacity, LONG blendingMode,
                                           LONG* cookie) = 0;  // 41
    // Applies a material texture until the bracket closes.
    virtual HRESULT SetMaterial(IUnknown* texture, LONG flags, LONG* cookie) = 0;  // 42
    virtual HRESULT get_Pen(IZKRPen** pen) = 0;                                    // 43
    virtual HRESULT get_Brush(IZKRBrush** brush) = 0;                              // 44
    // zoltZKRPaintOp with the current pen and brush.
    virtual HRESULT DrawPath(IZKRPath* path, LONG paintOp) = 0;                 // 45
    virtual HRESULT DrawMultiPath(IZKRMultiPath* multiPath, LONG paintOp) = 0;  // 46
    virtual HRESULT DrawRect(const Trelmar::DRect* rect, LONG paintOp) = 0;     // 47
    // A shape of the device's choice centred at the position.
    virtual HRESULT DrawSimpleMarker(const Trelmar::DPoint* position, LONG shape, double halfSize,
                                     IZKRColor* fillColor, double strokeWidth,
                                     IZKRColor* strokeColor) = 0;  // 48
    // Draws the source pixels (x, y, width, height) into the rectangle.
    virtual HRESULT DrawImage(IZKRCanvasImage* image, LONG x, LONG y, LONG width, LONG height,
                              const Trelmar::DRect* destination, LONG filter) = 0;  // 49
    // A canvas image made from an engine image (or image loader).
    virtual HRESULT CreateImage(IUnknown* image, IUnknown* colorMap, IZKRColor* tint,
                                VARIANT_BOOL flag, IZKRCanvasImage** result) = 0;           // 50
    virtual HRESULT Reserved51() = 0;                                                       // 51
    virtual HRESULT Reserved52() = 0;                                                       // 52
    virtual HRESULT Reserved53() = 0;                                                       // 53
    virtual HRESULT Reserved54() = 0;                                                       // 54
    virtual HRESULT get_TextTransformation(Trelmar::Transformation2D* transformation) = 0;  // 55
    virtual HRESULT put_TextTransformation(
        const Trelmar::Transformation2D* transformation) = 0;  // 56
    virtual HRESULT ResetTextTransformation() = 0;             // 57
    virtual HRESULT MultiplyTextTransformation(const Trelmar::Transformation2D* factor,
                                               VARIANT_BOOL after) = 0;  // 58
    virtual HRESULT Reserved59() = 0;                                    // 59
    virtual HRESULT Reserved60() = 0;                                    // 60
    // Multiplies the marker transformation (read by QueryTransformation132).
    virtual HRESULT Multiply61(const Trelmar::Transformation2D* factor,
                               VARIANT_BOOL after) = 0;  // 61
    // Off-screen canvases: starts a drawing into the canvas's pixels.
    virtual HRESULT Call62(LONG value) = 0;  // 62
    // The device bounds of the geometry (path or multipath) as painted with
    // the paint op: strokes reach the pen's margin beyond it.
    virtual HRESULT QueryPathBounds(IZKRGeometry* geometry, LONG paintOp,
                                    Trelmar::DRect* bounds) = 0;  // 63
    // Maps the path in place into device space and replaces its curves by
    // straight segments within the tolerance.
    virtual HRESULT FlattenPath(IZKRPath* path) = 0;  // 64
    // Whether the device point lies on the path as stroked with the current
    // pen. S_OK hit, S_FALSE not.
    virtual HRESULT HitTestStroke(const Trelmar::DPoint* point, IZKRPath* path,
                                  VARIANT_BOOL* hit) = 0;  // 65
    // The rectangle (mapped by the local transformation current at this
    // call) that QueryTestResult answers for.
    virtual HRESULT SetTestRect(LONG slot, const Trelmar::DRect* rect) = 0;  // 66
    // Non-zero: keep what the test rectangle stands for.
    virtual HRESULT QueryTestResult(LONG slot, LONG option, LONG* result) = 0;  // 67
    virtual HRESULT Reserved68() = 0;                                           // 68
    virtual HRESULT Reserved69() = 0;                                           // 69
    virtual HRESULT Reserved70() = 0;                                           // 70
    virtual HRESULT Reserved71() = 0;                                           // 71
    virtual HRESULT Reserved72() = 0;                                           // 72
    virtual HRESULT Reserved73() = 0;                                           // 73
    // Non-zero: the canvas runs its own marker test (SetTestRect).
    virtual HRESULT Query74(LONG* value) = 0;                 // 74
    virtual HRESULT get_UseTextScope(VARIANT_BOOL* use) = 0;  // 75
    virtual HRESULT BeginTextScope() = 0;                     // 76
    virtual HRESULT EndTextScope() = 0;                       // 77
    // The current text: laid out in a box of the text transformation's frame,
    // in an area, along a line or path.
    virtual HRESULT SetTextInBox(IZKRFormattedText* text, double width, double height,
                                 SHORT wrap) = 0;  // 78
    virtual HRESULT SetTextInArea(IZKRFormattedText* text, IZKRMultiPath* area,
                                  const Trelmar::Transformation2D* transformation,
                                  VARIANT_BOOL wrap) = 0;  // 79
    virtual HRESULT SetCharacterText(IZKRFormattedText* text, IUnknown* layout,
                                     const Trelmar::Transformation2D* transformation,
                                     VARIANT_BOOL option1, VARIANT_BOOL option2) = 0;  // 80
    virtual HRESULT SetTextOnPath(IZKRFormattedText* text, IZKRPath* path,
                                  const Trelmar::Transformation2D* transformation,
                                  double offset) = 0;  // 81
    virtual HRESULT DrawText(LONG paintOp) = 0;        // 82
    // `shadow` -1 draws the shadow copy, 0 the text.
    virtual HRESULT DrawTextAt(double x, double y, LONG shadow, VARIANT_BOOL asGeometry) = 0;  // 83
    virtual HRESULT DrawCurrentText(VARIANT_BOOL asPolygons) = 0;                              // 84
    virtual HRESULT ClearCurrentText() = 0;                                                    // 85
    // Whether the last drawing showed the whole current text.
    virtual HRESULT get_TextDrawn(VARIANT_BOOL* drawn) = 0;  // 86
    // The outline paths of the current text's glyphs.
    virtual HRESULT GetTextOutlinePaths(IZKRPathEnum** paths) = 0;  // 87
    // Glyph paths of the current text by kind (0 outlines, 2 coarse cells, ...).
    virtual HRESULT GetTextPaths(LONG options, IZKRPathEnum** paths) = 0;  // 88
    virtual HRESULT GetTextPathEnum(double x, double y, LONG options,
                                    IZKRTextPathEnum** paths) = 0;  // 89
    virtual HRESULT GetTextLinkPathEnum(double x, double y, IZKRTextPathEnum** pieces,
                                        IZKRPath** lines) = 0;  // 90
    virtual HRESULT Reserved91() = 0;                           // 91
    virtual HRESULT Reserved92() = 0;                           // 92
    virtual HRESULT Reserved93() = 0;                           // 93
    virtual HRESULT Reserved94() = 0;                           // 94
    virtual HRESULT Reserved95() = 0;                           // 95
    virtual HRESULT Reserved96() = 0;                           // 96
    virtual HRESULT Reserved97() = 0;                           // 97
    virtual HRESULT Reserved98() = 0;                           // 98
    // What is drawn until the close takes that one colour.
    virtual HRESULT Call99(IUnknown* colorObject, IZKRColor* color, LONG* cookie) = 0;  // 99
    // Lends a scratch buffer; give it back with its cookie (never 0).
    virtual HRESULT BorrowScratchBuffer(BYTE** buffer, LONG* size, LONG* cookie) = 0;  // 100
    virtual HRESULT ReturnScratchBuffer(LONG cookie) = 0;                              // 101
    virtual HRESULT Lock() = 0;                                                        // 102
    // Without a Lock: E_UNEXPECTED.
    virtual HRESULT Unlock() = 0;  // 103
    // Whether drawing should go on: 0 means it was cancelled.
    virtual BOOL Continue(LONG reserved) = 0;  // 104
    virtual HRESULT Reserved105() = 0;         // 105
    virtual HRESULT Reserved106() = 0;         // 106
    virtual HRESULT Reserved107() = 0;         // 107
    virtual HRESULT Reserved108() = 0;         // 108
    virtual HRESULT Reserved109() = 0;         // 109
    virtual HRESULT Reserved110() = 0;         // 110
    virtual HRESULT Reserved111() = 0;         // 111
    virtual HRESULT Reserved112() = 0;         // 112
    virtual HRESULT Reserved113() = 0;         // 113
    virtual HRESULT Reserved114() = 0;         // 114
    virtual HRESULT Reserved115() = 0;         // 115
    virtual HRESULT Reserved116() = 0;         // 116
    // 0, or 1 with opaque colours, lets banded fills overpaint.
    virtual HRESULT Query117(LONG* value) = 0;  // 117
    virtual HRESULT Reserved118() = 0;          // 118
    virtual HRESULT Reserved119() = 0;          // 119
    virtual HRESULT Reserved120() = 0;          // 120
    virtual HRESULT Reserved121() = 0;          // 121
    // Whether the path as stroked with the current pen meets (option 0) or
    // lies inside (option non-zero) the test geometry.
    virtual HRESULT Call122(IFiguronWrapper* test, double tolerance, IZKRPath* path, SHORT option,
                            SHORT* result) = 0;  // 122
    virtual HRESULT Reserved123() = 0;           // 123
    virtual HRESULT Reserved124() = 0;           // 124
    virtual HRESULT Reserved125() = 0;           // 125
    virtual HRESULT Reserved126() = 0;           // 126
    virtual HRESULT Reserved127() = 0;           // 127
    virtual HRESULT Reserved128() = 0;           // 128
    virtual HRESULT Reserved129() = 0;           // 129
    virtual HRESULT Reserved130() = 0;           // 130
    virtual HRESULT Reserved131() = 0;           // 131
    // The marker transformation.
    virtual HRESULT QueryTransformation132(Trelmar::Transformation2D* transformation) = 0;  // 132
    virtual HRESULT put_Transformation133(
        const Trelmar::Transformation2D* transformation) = 0;  // 133
    virtual HRESULT Reserved134() = 0;                         // 134
    // Text layout trial mode (the layout is measured, not drawn).
    virtual HRESULT put_Flag135(VARIANT_BOOL value) = 0;  // 135
    virtual HRESULT Reserved136() = 0;                    // 136
    virtual HRESULT Reserved137() = 0;                    // 137
    virtual HRESULT Reserved138() = 0;                    // 138
    virtual HRESULT Reserved139() = 0;                    // 139
    virtual HRESULT Reserved140() = 0;                    // 140
    virtual HRESULT Reserved141() = 0;                    // 141
    // Whether an overflowing text may get its overflow marker.
    virtual HRESULT get_TextFlag142(VARIANT_BOOL* value) = 0;  // 142
    virtual HRESULT Reserved143() = 0;                         // 143
    virtual HRESULT Reserved144() = 0;                         // 144
    virtual HRESULT put_TextOption145(SHORT value) = 0;        // 145
    virtual HRESULT Reserved146() = 0;                         // 146
    // Counts an export canvas reports about how it splits text.
    virtual HRESULT QueryInt147(LONG* value) = 0;  // 147
    virtual HRESULT QueryInt148(LONG* value) = 0;  // 148
    virtual HRESULT QueryInt149(LONG* value) = 0;  // 149
};
ZOLT_DECLARE_IID(IZKRCanvas, "4F178F24-B807-4FB3-AAF1-2D550846CC35");

// Answered by canvases that can paint banded strokes over fills themselves;
// drawing code only asks whether it is offered.
struct IZKRCanvasFWM : IUnknown {};
ZOLT_DECLARE_IID(IZKRCanvasFWM, "FA2F8610-76B2-417A-8364-BB0CE62ABC3C");
