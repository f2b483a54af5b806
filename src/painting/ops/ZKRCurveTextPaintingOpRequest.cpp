// The curve text op's entries for one path or multipath, the request
// routine they share and the text routine that lays the text along the line.
#include <string>

#include "com/OleAuto.h"
#include "core/canvas/CanvasStateGuard.h"
#include "core/canvas/CurrentTextGuard.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/canvas/TextScopeGuard.h"
#include "core/nesting/NestingGuard.h"
#include "core/request/DrawRequestArgs.h"
#include "core/request/GetOutlineRequestArgs.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "engine/canvas/IZKRBrush.h"
#include "engine/export/ExportCalls.h"
#include "painting/ops/TextPaintingOpSupport.h"
#include "painting/ops/ZKRCurveTextPaintingOp.h"
#include "qoncore/Assert.h"
#include "symbols/ExportCanvas.h"

namespace ZKR {

using TextOpSupport::Answer;

namespace {

// The export group of one drawn text: 9, named by the text.
constexpr LONG c_TextExportGroup = 9;

// Closes the export group a draw opened, on every exit.
class ExportGroupGuard {
public:
    ExportGroupGuard() = default;
    // Ends the group only if Begin succeeded; otherwise m_canvas is still null.
    ~ExportGroupGuard() {
        if (m_canvas)
            EndGroup(m_canvas);
    }
    // A copy would hold the same canvas and end the group a second time.
    ExportGroupGuard(const ExportGroupGuard&) = delete;
    ExportGroupGuard& operator=(const ExportGroupGuard&) = delete;

    // A failed BeginGroup is not reported: the text is then drawn without a group, and no EndGroup
    // follows. The canvas must outlive the guard.
    void Begin(IZKRCanvas* canvas, const OLECHAR* name) {
        if (SUCCEEDED(BeginGroup(canvas, c_TextExportGroup, 0, name)))
            m_canvas = canvas;
    }

private:
    IZKRCanvas* m_canvas = nullptr;  // not counted; null when no group is open
};

// Any failure on the way answers false, so trouble in finding out about grouping costs only the
// group and never the drawing.
bool ExportsGroups(IZKRCanvas* canvas) {
    if (!IsExportCanvas(canvas, false, false, false))
        return false;
    ComPtr<IZKREngine> engine;
    if (FAILED(canvas->get_Engine(engine.Put())) || !engine)
        return false;
    VARIANT_BOOL grouping = VARIANT_FALSE;
    return SUCCEEDED(engine->get_ExportGrouping(&grouping)) && grouping != 0;
}

}  // namespace

// --- entries -------------------------------------------------------------------

HRESULT ZKRCurveTextPaintingOp::PaintPath(IZKRCanvas* piCanvas, IZKRPath* piPath, Trelmar::DRect*,
                                          double HatchPatternOffset) {
    // The clip rectangle is left unnamed and unused. HatchPatternOffset becomes the start position
    // along the line, which the other entries fix at 0.0.
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(piPath);
    DrawRequestArgs request;
    return ComplexStrokeGeom(piCanvas, piPath, false, HatchPatternOffset, &request);
}

HRESULT ZKRCurveTextPaintingOp::PaintMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piPath) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(piPath);
    DrawRequestArgs request;
    return ComplexStrokeGeom(piCanvas, piPath, true, 0.0, &request);
}

HRESULT ZKRCurveTextPaintingOp::HitTestPath(Trelmar::DPoint* pTestPoint, double tolerance,
                                            IZKRCanvas* piCanvas, IZKRPath* piSymbolGeometry,
                                            VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK(piCanvas && piSymbolGeometry, E_POINTER);
    // Checked before the request is built, because its constructor call dereferences pTestPoint.
    ZOLT_CHECK(pTestPoint && pbYesNo, E_POINTER);
    HitTestRequestArgs request(*pTestPoint, tolerance, pbYesNo);
    return ComplexStrokeGeom(piCanvas, piSymbolGeometry, false, 0.0, &request);
}

HRESULT ZKRCurveTextPaintingOp::QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas,
                                             IZKRPath* piSymbolGeometry,
                                             Trelmar::Transformation2D* transformation) {
    ZOLT_CHECK(piCanvas && piSymbolGeometry, E_POINTER);
    ZOLT_CHECK_POINTER(piOutlinePath);
    // The push must come before the transformation is replaced, so that the change is made on a
    // pushed state. If the push fails, the method returns with the canvas's transformation
    // untouched.
    GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(zoltZKRGraphicStateLocal));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    // A null transformation means none at all, not the canvas's current one. SimpleStrokeGeom
    // reads the value back from the canvas and lays the text with it, so it has to be set before
    // the request runs.
    if (transformation != nullptr)
        piCanvas->put_Transformation(transformation);
    else
        piCanvas->ResetTransformation();
    GetOutlineRequestArgs request(piOutlinePath);
    return ComplexStrokeGeom(piCanvas, piSymbolGeometry, false, 0.0, &request);
}

HRESULT ZKRCurveTextPaintingOp::QueryPathBounds(IZKRCanvas* piCanvas, IZKRPath* piSymbolGeometry,
                                                zoltZKRBoundsType boundsType,
                                                Trelmar::DRect* pRect) {
    ZOLT_CHECK(piCanvas && piSymbolGeometry, E_POINTER);
    ZOLT_CHECK_POINTER(pRect);
    QueryBoundsRequestArgs request(pRect, static_cast<uint32_t>(boundsType));
    return ComplexStrokeGeom(piCanvas, piSymbolGeometry, false, 0.0, &request);
}

HRESULT ZKRCurveTextPaintingOp::IntersectTestPath(IFiguronWrapper* piTestPath, double tolerance,
                                                  IZKRCanvas* piCanvas, IZKRPath* piSymbolGeometry,
                                                  VARIANT_BOOL option, VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK(piCanvas && piSymbolGeometry, E_POINTER);
    ZOLT_CHECK(piTestPath && pbYesNo, E_POINTER);
    IntersectTestRequestArgs request(piTestPath, tolerance, option, pbYesNo);
    return ComplexStrokeGeom(piCanvas, piSymbolGeometry, false, 0.0, &request);
}

// --- the request routine ------------------------------------------------------------

HRESULT ZKRCurveTextPaintingOp::ComplexStrokeGeom(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                                  bool isMultiPath, double position,
                                                  PaintOpRequestArgs* request) {
    ZOLT_CHECK(canvas && geometry && request, E_POINTER);
    // Only the return code is wanted, hence the null output. The comparison is with S_OK because
    // S_FALSE would also pass SUCCEEDED.
    if (IsVisible(nullptr) != S_OK)
        return Answer(*request);
    // The text's draws are paint symbols, which may hold this op.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();

    HRESULT hr = S_OK;
    // The last argument is false only for a draw request on an op with m_bSaveCanvasState set;
    // every query passes true. The guard reports failure through hr, which must be checked before
    // the canvas is used.
    CanvasStateGuard state(canvas, &hr, !(request->m_kind == kDrawRequest && m_bSaveCanvasState));
    if (FAILED(hr))
        return hr;
    if (!m_ipEffect) {
        request->Reset();
        return SimpleStrokeGeom(canvas, geometry, isMultiPath, position, request);
    }
    double factor = 1.0;
    double value = 0.0;
    // A failure here does not stop the request. Both values are set back because the call may have
    // changed one before failing: a factor already written as 2.0 becomes 1.0 again.
    if (FAILED(QueryInflateCoefs(0.0, &factor, &value))) {
        factor = 1.0;
        value = 0.0;
    }
    // The effect takes the position; its outputs carry the text from 0.
    return TextOpSupport::RunThroughEffect(
        canvas, geometry, isMultiPath, position, request, m_ipEffect.Get(), factor, value,
        TextOpSupport::OtherOutputReport::ReturnError, [&](IZKRGeometry* output, bool multi) {
            return SimpleStrokeGeom(canvas, output, multi, 0.0, request);
        });
}

// --- the text routine ----------------------------------------------------------------

HRESULT ZKRCurveTextPaintingOp::SimpleStrokeGeom(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                                 bool isMultiPath, double position,
                                                 PaintOpRequestArgs* request) {
    request->Reset();
    if (IsVisible(nullptr) != S_OK)
        return S_OK;
    HRESULT hr = S_OK;
    // The three guards in this method are destroyed in reverse order: the current text first, then
    // the pushed graphic state, then this scope. Keep their declarations in this order.
    TextScopeGuard scope(canvas, &hr);
    if (FAILED(hr))
        return hr;
    GraphicStateGuard pushed(canvas, canvas->PushGraphicState(zoltZKRGraphicStateText));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    Trelmar::Transformation2D transformation;
    canvas->get_Transformation(&transformation);

    ComPtr<IZKRPath> line;
    if (isMultiPath) {
        const ComPtr<IZKRMultiPath> multi = QueryAs<IZKRMultiPath>(geometry);
        if (!multi)
            return E_NOINTERFACE;
        LONG count = 0;
        hr = multi->get_PathCount(&count);
        if (FAILED(hr))
            return hr;
        // An empty multipath has no line to carry text, so the request gets its answer without any
        // text being set.
        if (count == 0)
            return Answer(*request);
        // Only the first path carries the text; with three paths the other two are ignored.
        hr = multi->get_Path(0, line.Put());
        if (FAILED(hr))
            return hr;
    } else {
        line = QueryAs<IZKRPath>(geometry);
    }
    // Covers both branches: a geometry that is not a path, and a multipath that returned success
    // with a null path.
    if (!line)
        return E_NOINTERFACE;

    CurrentTextGuard text(canvas);
    text.Accepted(
        canvas->SetCharacterText(m_ipFormattedText.Get(), line.Get(), &transformation,
                                 m_bExtrapolateCurveBaselines ? VARIANT_TRUE : VARIANT_FALSE,
                                 m_bWrap ? VARIANT_TRUE : VARIANT_FALSE));
    canvas->ResetTextTransformation();

    // Only drawing uses the position. GlyphQuery does not receive it, which matches the query
    // entries, as they all pass 0.0.
    if (request->m_kind == kDrawRequest)
        return DrawCurveText(canvas, position);
    return TextOpSupport::GlyphQuery(*this, canvas, request);
}

HRESULT ZKRCurveTextPaintingOp::DrawPass(IZKRCanvas* canvas, double position) {
    const VARIANT_BOOL asGeometry = m_bDrawGlyphsAsGeometry ? VARIANT_TRUE : VARIANT_FALSE;
    // Any shadow colour draws a shadow pass, even at offset (0, 0).
    if (m_ipGlyphShadowColor) {
        // The shadow goes first so that the text lands on top of it. If the canvas succeeds but
        // returns no brush, the colour change is skipped and the shadow is still drawn.
        ComPtr<IZKRBrush> brush;
        HRESULT hr = canvas->get_Brush(brush.Put());
        if (SUCCEEDED(hr) && brush)
            hr = brush->putref_Color(m_ipGlyphShadowColor.Get());
        if (FAILED(hr))
            return hr;
        // The horizontal offset is added to the position along the line. Position 10 with offsets
        // 2 and -1 puts the shadow at 12 and -1, and the text below at 10 and 0.
        hr = canvas->DrawTextAt(position + m_GlyphShadowOffsetX, m_GlyphShadowOffsetY, -1,
                                asGeometry);
        if (FAILED(hr))
            return hr;
    }
    return canvas->DrawTextAt(position, 0.0, 0, asGeometry);
}

HRESULT ZKRCurveTextPaintingOp::DrawCurveText(IZKRCanvas* canvas, double position) {
    // Starts at 0 because the call's result is not checked; if the modes cannot be read, plain
    // mode counts as off.
    LONG modes = 0;
    canvas->get_Modes(&modes);
    const bool withHalo = HasHalo() && !(modes & zoltZKRCanvasModePlain);

    // Declared before the halo guard so that it is destroyed after it. The group thus encloses the
    // halo and both passes.
    ExportGroupGuard group;
    if (ExportsGroups(canvas)) {
        zolt::Bstr name;
        m_ipFormattedText->Call7(name.Put());
        // A null BSTR stands for an empty string, so the group gets an empty name instead of a
        // null pointer.
        group.Begin(canvas, name.Get() ? name.Get() : u"");
    }

    TextOpSupport::HaloGuard halo;
    bool haloOnly = false;
    if (withHalo) {
        const HRESULT hr = halo.Begin(canvas, m_HaloSize, m_ipHaloColor.Get());
        if (FAILED(hr))
            return hr;
        // The modes are read again because beginning the halo can change them. withHalo is true
        // only if plain mode was off before, so finding it on now means that the halo switched it
        // on and the next pass draws the halo alone.
        canvas->get_Modes(&modes);
        haloOnly = (modes & zoltZKRCanvasModePlain) != 0;
    }
    HRESULT hr = DrawPass(canvas, position);
    // Ended explicitly, not left to the destructor, because the second pass must run after the
    // halo is over. It is also ended when the first pass failed.
    halo.End();
    // A canvas that drew the halo alone gets the text once more over it.
    if (SUCCEEDED(hr) && haloOnly)
        hr = DrawPass(canvas, position);
    return hr;
}

}  // namespace ZKR
