// A canvas that records nothing, for benchmarks (the reference canvas
// records every call, which would swamp what a benchmark measures). It keeps
// the little state drawing code reads back (modes, tolerance, visible
// bounds, the local, text and marker transformations, a pen and a brush that
// hold their colours and dashes, a transformation chain that records
// nothing) and answers E_NOTIMPL for everything else. Its draw
// calls do nothing, or, with SetReadsGeometry(true), read every vertex of
// what they are given (the least a rasterising canvas has to do), so that a
// benchmark can set the drawing code's own cost against work that grows
// with the geometry. Its operations are compiled apart from their callers,
// as a canvas of the engine is.
#pragma once

#include <vector>

#include "com/ComObject.h"
#include "engine/canvas/IZKRBrush.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/canvas/IZKRPen.h"
#include "engine/canvas/ReferenceTransformationChain.h"
#include "engine/color/ColorInterfaces.h"
#include "engine/geometry/Geometry.h"

namespace ZKR {

// A pen that takes settings and gives few of them back. The getters answered inline with E_NOTIMPL
// leave the caller's variable as it was, so test the result before using the value.
class NullPen final : public ComObject<NullPen, IZKRPen> {
public:
    HRESULT put_Width(double width) override;
    HRESULT get_Width(double* width) override;
    HRESULT put_Caps(LONG caps) override;
    HRESULT get_Caps(LONG*) override { return E_NOTIMPL; }
    HRESULT put_Joins(LONG joins) override;
    HRESULT get_Joins(LONG*) override { return E_NOTIMPL; }
    HRESULT put_MiterLimit(float limit) override;
    HRESULT get_MiterLimit(float*) override { return E_NOTIMPL; }
    HRESULT putref_Color(IZKRColor* color) override;
    HRESULT putref_Texture(IUnknown* texture) override;
    HRESULT QueryStrokeGeometry(double, double*) override { return E_NOTIMPL; }
    HRESULT get_Kind14(LONG* kind) override;
    HRESULT put_DashOffset(double offset) override;
    // The values come as a bare pointer and a count, so count must not exceed the array behind
    // values. The pen has a vector of its own to keep them in.
    HRESULT SetDashPattern(const double* values, LONG count) override;
    HRESULT ClearDashPattern() override;
    // The Reserved overrides fail by their result alone: a caller that reaches one sees FAILED(hr)
    // and can carry on.
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    HRESULT Reserved22() override { return E_NOTIMPL; }
    HRESULT Reserved23() override { return E_NOTIMPL; }
    HRESULT Reserved24() override { return E_NOTIMPL; }
    HRESULT put_Option25(double value) override;
    HRESULT Reserved26() override { return E_NOTIMPL; }
    HRESULT put_Option27(LONG value) override;
    HRESULT Reserved28() override { return E_NOTIMPL; }
    HRESULT SetOption29(double value1, double value2, LONG value3, SHORT value4) override;
    HRESULT Reserved30() override { return E_NOTIMPL; }
    HRESULT put_Option31(VARIANT_BOOL value) override;

private:
    // The starting values make a usable pen before any setter runs: width 1, miter limit 10 and an
    // empty dash list.
    double m_width = 1.0;
    LONG m_caps = 0;
    LONG m_joins = 0;
    float m_miterLimit = 10.0f;
    double m_dashOffset = 0.0;
    // A ComPtr holds a reference, so a colour or texture kept here stays alive even when the
    // caller lets go of its own.
    ComPtr<IZKRColor> m_color;
    ComPtr<IUnknown> m_texture;
    std::vector<double> m_dashes;
};

// A brush with colour, texture and effect kind but none of the effect parameters: it lists
// IZKRBrush alone, where ReferenceBrush also carries the effect interfaces. Drawing code that
// wants to set a radius, a light or a fringe has to manage without.
class NullBrush final : public ComObject<NullBrush, IZKRBrush> {
public:
    HRESULT putref_Color(IZKRColor* color) override;
    HRESULT putref_Texture(IUnknown* texture) override;
    HRESULT put_Effect(LONG effect) override;

private:
    ComPtr<IZKRColor> m_color;
    ComPtr<IUnknown> m_texture;
    LONG m_effect = 0;
};

// Holds its state in private fields: three transformations, a list of pushes, and two switches,
// both off at first, that choose what the draw calls and the marker test do. Calls answered inline
// with E_NOTIMPL change none of this state and write none of their out parameters, so drawing code
// measured here must treat such a failure as an ordinary answer and keep defaults of its own.
class NullCanvas final : public ComObject<NullCanvas, IZKRCanvas> {
public:
    // Null when memory runs out.
    static ComPtr<NullCanvas> Create() noexcept;
    NullCanvas();

    // Changes only the flag, so it can be switched between two measurements; what Sink() has
    // gathered so far is not cleared.
    void SetReadsGeometry(bool reads) { m_readsGeometry = reads; }
    // With the marker test on, Query74 answers 1, SetTestRect takes the
    // rectangle and QueryTestResult keeps every marker (1); off (at first)
    // all three answer E_NOTIMPL.
    void SetMarkerTest(bool on) { m_markerTest = on; }
    // What reading the geometry gave, so that the reads cannot be left out.
    double Sink() const { return m_sink; }

    HRESULT get_Modes(LONG* modes) override;
    HRESULT get_Tolerance(double* tolerance) override;
    HRESULT QueryVisibleBounds(Trelmar::DRect* bounds) override;
    HRESULT get_Transformation(Trelmar::Transformation2D* transformation) override;
    HRESULT put_Transformation(const Trelmar::Transformation2D* transformation) override;
    HRESULT ResetTransformation() override;
    HRESULT get_MapTransformation(Trelmar::Transformation2D* transformation) override;
    HRESULT get_PageTransformation(Trelmar::Transformation2D* transformation) override;
    HRESULT PushGraphicState(LONG flags) override;
    HRESULT PopGraphicState() override;
    HRESULT SaveState(LONG* cookie) override;
    HRESULT RestoreState(LONG cookie) override;
    HRESULT get_Pen(IZKRPen** pen) override;
    HRESULT get_Brush(IZKRBrush** brush) override;
    HRESULT DrawPath(IZKRPath* path, LONG paintOp) override;
    HRESULT DrawMultiPath(IZKRMultiPath* multiPath, LONG paintOp) override;
    HRESULT DrawText(LONG paintOp) override;
    // Reads the position (and the sizes) it is given.
    HRESULT DrawSimpleMarker(const Trelmar::DPoint* position, LONG shape, double halfSize,
                             IZKRColor* fillColor, double strokeWidth,
                             IZKRColor* strokeColor) override;
    HRESULT get_TransformationChain(IZKRTransformationChain** chain) override;
    HRESULT get_TextTransformation(Trelmar::Transformation2D* transformation) override;
    HRESULT put_TextTransformation(const Trelmar::Transformation2D* transformation) override;
    HRESULT ResetTextTransformation() override;
    HRESULT MultiplyTextTransformation(const Trelmar::Transformation2D* factor,
                                       VARIANT_BOOL after) override;
    HRESULT MultiplyTransformation(const Trelmar::Transformation2D* factor,
                                   VARIANT_BOOL after) override;
    HRESULT Multiply61(const Trelmar::Transformation2D* factor, VARIANT_BOOL after) override;
    HRESULT QueryTransformation132(Trelmar::Transformation2D* transformation) override;
    // Answers TRUE to every poll, whatever the argument, so drawing is not cut short and two runs
    // of a benchmark cover the same work. Mind the sense: here TRUE means go on, while
    // ICancelTracker::Continue writes VARIANT_TRUE to stop.
    BOOL Continue(LONG) override { return TRUE; }

    // Everything else of the canvas is not needed here.
    // The process's engine, for the paths drawing code makes.
    HRESULT get_Engine(IZKREngine** engine) override;
    // ReferenceCanvas answers a lack of device settings with S_FALSE, a success code, and a null
    // pointer. Here the call fails and the pointer stays unwritten, so initialise it and test with
    // FAILED.
    HRESULT get_DeviceSettings(IZKRDeviceSettings**) override { return E_NOTIMPL; }
    HRESULT get_FlipY(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_FlipY(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_ColorRenderingIntent(LONG*) override { return E_NOTIMPL; }
    HRESULT get_ColorConversionFlag(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_OverrideFlag(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_OverrideSymbol(IUnknown**) override { return E_NOTIMPL; }
    // The canvas has no field for a map or a page transformation, so calls that would change one
    // are refused. A caller that ignores the result goes on drawing as if the change had not been
    // asked for.
    HRESULT put_MapTransformation(const Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT ResetMapTransformation() override { return E_NOTIMPL; }
    HRESULT OffsetMapTransformation(double, double) override { return E_NOTIMPL; }
    HRESULT put_PageTransformation(const Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT MultiplyPageTransformation(const Trelmar::Transformation2D*, VARIANT_BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT Reserved26() override { return E_NOTIMPL; }
    HRESULT QueryBounds27(Trelmar::DRect*) override { return E_NOTIMPL; }
    HRESULT Reserved28() override { return E_NOTIMPL; }
    HRESULT Reserved29() override { return E_NOTIMPL; }
    HRESULT Reserved30() override { return E_NOTIMPL; }
    HRESULT Call31(LONG, LONG) override { return E_NOTIMPL; }
    // No bracket opens and no cookie is written. On ReferenceCanvas the Begin calls that take a
    // cookie, and SetMaterial, hand out a number for RestoreState to close; here a caller must
    // skip that RestoreState, as its variable holds no cookie of this canvas.
    HRESULT BeginClip(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT SetClipRect(const Trelmar::DRect*) override { return E_NOTIMPL; }
    HRESULT BeginGroup(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT BeginHalo(double, IZKRColor*, LONG*) override { return E_NOTIMPL; }
    HRESULT BeginFWM(LONG*) override { return E_NOTIMPL; }
    HRESULT BeginTransparencyGroup(double, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT SetMaterial(IUnknown*, LONG, LONG*) override { return E_NOTIMPL; }
    // Fails whatever SetReadsGeometry says, so rectangles add nothing to Sink(); a benchmark that
    // wants their vertices read has to draw them as paths.
    HRESULT DrawRect(const Trelmar::DRect*, LONG) override { return E_NOTIMPL; }
    HRESULT DrawImage(IZKRCanvasImage*, LONG, LONG, LONG, LONG, const Trelmar::DRect*,
                      LONG) override {
        return E_NOTIMPL;
    }
    // No image is made and the out pointer is not set to null, so start it at null and release it
    // only on success.
    HRESULT CreateImage(IUnknown*, IUnknown*, IZKRColor*, VARIANT_BOOL,
                        IZKRCanvasImage**) override {
        return E_NOTIMPL;
    }
    HRESULT Reserved51() override { return E_NOTIMPL; }
    HRESULT Reserved52() override { return E_NOTIMPL; }
    HRESULT Reserved53() override { return E_NOTIMPL; }
    HRESULT Reserved54() override { return E_NOTIMPL; }
    HRESULT Reserved59() override { return E_NOTIMPL; }
    HRESULT Reserved60() override { return E_NOTIMPL; }
    HRESULT Call62(LONG) override { return E_NOTIMPL; }
    // The rectangle is left as it was, so only the HRESULT tells that these are not the path's
    // bounds.
    HRESULT QueryPathBounds(IZKRGeometry*, LONG, Trelmar::DRect*) override { return E_NOTIMPL; }
    HRESULT FlattenPath(IZKRPath*) override { return E_NOTIMPL; }
    HRESULT HitTestStroke(const Trelmar::DPoint*, IZKRPath*, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT SetTestRect(LONG slot, const Trelmar::DRect* rect) override;
    HRESULT QueryTestResult(LONG slot, LONG option, LONG* result) override;
    HRESULT Reserved68() override { return E_NOTIMPL; }
    HRESULT Reserved69() override { return E_NOTIMPL; }
    HRESULT Reserved70() override { return E_NOTIMPL; }
    HRESULT Reserved71() override { return E_NOTIMPL; }
    HRESULT Reserved72() override { return E_NOTIMPL; }
    HRESULT Reserved73() override { return E_NOTIMPL; }
    HRESULT Query74(LONG* value) override;
    // The flag stays unwritten, so a caller has to settle by itself whether to use scopes;
    // BeginTextScope fails in either case and leaves nothing for EndTextScope to close.
    HRESULT get_UseTextScope(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT BeginTextScope() override { return E_NOTIMPL; }
    HRESULT EndTextScope() override { return E_NOTIMPL; }
    // None of the four calls that set text takes hold, and the canvas has no field for a current
    // text. DrawText therefore has no text of the canvas's to work on.
    HRESULT SetTextInBox(IZKRFormattedText*, double, double, SHORT) override { return E_NOTIMPL; }
    HRESULT SetTextInArea(IZKRFormattedText*, IZKRMultiPath*, const Trelmar::Transformation2D*,
                          VARIANT_BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT SetCharacterText(IZKRFormattedText*, IUnknown*, const Trelmar::Transformation2D*,
                             VARIANT_BOOL, VARIANT_BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT SetTextOnPath(IZKRFormattedText*, IZKRPath*, const Trelmar::Transformation2D*,
                          double) override {
        return E_NOTIMPL;
    }
    HRESULT DrawTextAt(double, double, LONG, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT DrawCurrentText(VARIANT_BOOL) override { return E_NOTIMPL; }
    // Fails even with no text set, where ReferenceCanvas answers S_OK, so a caller's closing steps
    // should not take this result as fatal.
    HRESULT ClearCurrentText() override { return E_NOTIMPL; }
    HRESULT get_TextDrawn(VARIANT_BOOL*) override { return E_NOTIMPL; }
    // Neither this nor the three calls after it hand out an enumerator; start with a null pointer
    // and loop only on success.
    HRESULT GetTextOutlinePaths(IZKRPathEnum**) override { return E_NOTIMPL; }
    HRESULT GetTextPaths(LONG, IZKRPathEnum**) override { return E_NOTIMPL; }
    HRESULT GetTextPathEnum(double, double, LONG, IZKRTextPathEnum**) override { return E_NOTIMPL; }
    HRESULT GetTextLinkPathEnum(double, double, IZKRTextPathEnum**, IZKRPath**) override {
        return E_NOTIMPL;
    }
    HRESULT Reserved91() override { return E_NOTIMPL; }
    HRESULT Reserved92() override { return E_NOTIMPL; }
    HRESULT Reserved93() override { return E_NOTIMPL; }
    HRESULT Reserved94() override { return E_NOTIMPL; }
    HRESULT Reserved95() override { return E_NOTIMPL; }
    HRESULT Reserved96() override { return E_NOTIMPL; }
    HRESULT Reserved97() override { return E_NOTIMPL; }
    HRESULT Reserved98() override { return E_NOTIMPL; }
    HRESULT Call99(IUnknown*, IZKRColor*, LONG*) override { return E_NOTIMPL; }
    // Nothing is lent and the three out values stay unwritten, so the caller owes no
    // ReturnScratchBuffer and needs memory of its own.
    HRESULT BorrowScratchBuffer(BYTE**, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT ReturnScratchBuffer(LONG) override { return E_NOTIMPL; }
    // No lock is taken and no depth counted, so a failed Lock needs no Unlock.
    HRESULT Lock() override { return E_NOTIMPL; }
    HRESULT Unlock() override { return E_NOTIMPL; }
    HRESULT Reserved105() override { return E_NOTIMPL; }
    HRESULT Reserved106() override { return E_NOTIMPL; }
    HRESULT Reserved107() override { return E_NOTIMPL; }
    HRESULT Reserved108() override { return E_NOTIMPL; }
    HRESULT Reserved109() override { return E_NOTIMPL; }
    HRESULT Reserved110() override { return E_NOTIMPL; }
    HRESULT Reserved111() override { return E_NOTIMPL; }
    HRESULT Reserved112() override { return E_NOTIMPL; }
    HRESULT Reserved113() override { return E_NOTIMPL; }
    HRESULT Reserved114() override { return E_NOTIMPL; }
    HRESULT Reserved115() override { return E_NOTIMPL; }
    HRESULT Reserved116() override { return E_NOTIMPL; }
    HRESULT Query117(LONG*) override { return E_NOTIMPL; }
    HRESULT Reserved118() override { return E_NOTIMPL; }
    HRESULT Reserved119() override { return E_NOTIMPL; }
    HRESULT Reserved120() override { return E_NOTIMPL; }
    HRESULT Reserved121() override { return E_NOTIMPL; }
    HRESULT Call122(IFiguronWrapper*, double, IZKRPath*, SHORT, SHORT*) override {
        return E_NOTIMPL;
    }
    HRESULT Reserved123() override { return E_NOTIMPL; }
    HRESULT Reserved124() override { return E_NOTIMPL; }
    HRESULT Reserved125() override { return E_NOTIMPL; }
    HRESULT Reserved126() override { return E_NOTIMPL; }
    HRESULT Reserved127() override { return E_NOTIMPL; }
    HRESULT Reserved128() override { return E_NOTIMPL; }
    HRESULT Reserved129() override { return E_NOTIMPL; }
    HRESULT Reserved130() override { return E_NOTIMPL; }
    HRESULT Reserved131() override { return E_NOTIMPL; }
    // The marker transformation has a field, m_marker, but cannot be replaced outright: the call
    // fails and leaves the field as it was.
    HRESULT put_Transformation133(const Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT Reserved134() override { return E_NOTIMPL; }
    HRESULT put_Flag135(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Reserved136() override { return E_NOTIMPL; }
    HRESULT Reserved137() override { return E_NOTIMPL; }
    HRESULT Reserved138() override { return E_NOTIMPL; }
    HRESULT Reserved139() override { return E_NOTIMPL; }
    HRESULT Reserved140() override { return E_NOTIMPL; }
    HRESULT Reserved141() override { return E_NOTIMPL; }
    HRESULT get_TextFlag142(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT Reserved143() override { return E_NOTIMPL; }
    HRESULT Reserved144() override { return E_NOTIMPL; }
    HRESULT put_TextOption145(SHORT) override { return E_NOTIMPL; }
    HRESULT Reserved146() override { return E_NOTIMPL; }
    HRESULT QueryInt147(LONG*) override { return E_NOTIMPL; }
    HRESULT QueryInt148(LONG*) override { return E_NOTIMPL; }
    HRESULT QueryInt149(LONG*) override { return E_NOTIMPL; }

private:
    // Takes the general geometry interface, which lets one reader serve different shapes, and
    // answers an HRESULT so that a draw call can pass a failed read on.
    HRESULT Read(IZKRGeometry* geometry);

    // What a graphic-state push saves.
    struct Transformations {
        // Copies by value, so later changes to the canvas's transformations leave a saved set
        // alone. Pen and brush have no place here, while ReferenceCanvas saves both: a colour set
        // between a push and its pop is not among what the push saved.
        Trelmar::Transformation2D local;
        Trelmar::Transformation2D text;
        Trelmar::Transformation2D marker;
    };

    ComPtr<IZKRPen> m_pen;
    ComPtr<IZKRBrush> m_brush;
    ComPtr<ReferenceTransformationChain> m_chain;
    Trelmar::Transformation2D m_local;
    Trelmar::Transformation2D m_text;
    Trelmar::Transformation2D m_marker;
    std::vector<Transformations> m_pushed;
    LONG m_cookies = 0;
    // Off at first, so a canvas starts out measuring the drawing code alone.
    bool m_readsGeometry = false;
    bool m_markerTest = false;
    // A field rather than a local value: what a read leaves here can be seen from outside, so the
    // compiler has to carry the reads out.
    double m_sink = 0.0;
};

}  // namespace ZKR
