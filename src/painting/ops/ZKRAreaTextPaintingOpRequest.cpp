// The area text op's entries for one path or multipath, the request routine
// they share and the text routine that lays the text into the area.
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
#include "painting/ops/TextPaintingOpSupport.h"
#include "painting/ops/ZKRAreaTextPaintingOp.h"
#include "qoncore/Assert.h"

namespace ZKR {

using TextOpSupport::Answer;

// --- entries -------------------------------------------------------------------

HRESULT ZKRAreaTextPaintingOp::PaintPath(IZKRCanvas* piCanvas, IZKRPath* piPath, Trelmar::DRect*,
                                         double) {
    // The unnamed rectangle and offset play no part: the text is laid out from the path alone.
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(piPath);
    DrawRequestArgs request;
    return ComplexFillGeom(piCanvas, piPath, false, &request);
}

// The true flag travels with the geometry down to SimpleFillGeom, which then queries it for the
// multipath interface; an object without that interface ends in E_NOINTERFACE.
HRESULT ZKRAreaTextPaintingOp::PaintMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piPath) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(piPath);
    DrawRequestArgs request;
    return ComplexFillGeom(piCanvas, piPath, true, &request);
}

HRESULT ZKRAreaTextPaintingOp::HitTestPath(Trelmar::DPoint* pTestPoint, double tolerance,
                                           IZKRCanvas* piCanvas, IZKRPath* piSymbolGeometry,
                                           VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(piSymbolGeometry);
    // The point is dereferenced to build the request, so this test has to come before it.
    ZOLT_CHECK_POINTER(pTestPoint);
    ZOLT_CHECK_POINTER(pbYesNo);
    HitTestRequestArgs request(*pTestPoint, tolerance, pbYesNo);
    return ComplexFillGeom(piCanvas, piSymbolGeometry, false, &request);
}

HRESULT ZKRAreaTextPaintingOp::QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas,
                                            IZKRPath* piSymbolGeometry,
                                            Trelmar::Transformation2D* transformation) {
    ZOLT_CHECK(piSymbolGeometry && piCanvas, E_POINTER);
    ZOLT_CHECK_POINTER(piOutlinePath);
    // The transformation set below belongs to this pushed local state, not to the caller's. The
    // guard is declared before the request and so outlives the whole of ComplexFillGeom.
    GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(zoltZKRGraphicStateLocal));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    // Null does not mean "keep the canvas's transformation": it is reset, so the outline does not
    // depend on what the canvas held before. SimpleFillGeom reads the transformation back from the
    // canvas when it sets the text.
    if (transformation != nullptr)
        piCanvas->put_Transformation(transformation);
    else
        piCanvas->ResetTransformation();
    GetOutlineRequestArgs request(piOutlinePath);
    return ComplexFillGeom(piCanvas, piSymbolGeometry, false, &request);
}

HRESULT ZKRAreaTextPaintingOp::QueryPathBounds(IZKRCanvas* piCanvas, IZKRPath* piSymbolGeometry,
                                               zoltZKRBoundsType boundsType,
                                               Trelmar::DRect* pRect) {
    ZOLT_CHECK(piCanvas && piSymbolGeometry, E_POINTER);
    ZOLT_CHECK_POINTER(pRect);
    QueryBoundsRequestArgs request(pRect, static_cast<uint32_t>(boundsType));
    return ComplexFillGeom(piCanvas, piSymbolGeometry, false, &request);
}

HRESULT ZKRAreaTextPaintingOp::IntersectTestPath(IFiguronWrapper* piTestPath, double tolerance,
                                                 IZKRCanvas* piCanvas, IZKRPath* piSymbolGeometry,
                                                 VARIANT_BOOL option, VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(piSymbolGeometry);
    ZOLT_CHECK_POINTER(piTestPath);
    ZOLT_CHECK_POINTER(pbYesNo);
    IntersectTestRequestArgs request(piTestPath, tolerance, option, pbYesNo);
    return ComplexFillGeom(piCanvas, piSymbolGeometry, false, &request);
}

// --- the request routine ------------------------------------------------------------

HRESULT ZKRAreaTextPaintingOp::ComplexFillGeom(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                               bool isMultiPath, PaintOpRequestArgs* request) {
    ZOLT_CHECK(canvas && geometry && request, E_POINTER);
    // The comparison is with S_OK itself because S_FALSE is a success code too. An op that is not
    // visible still closes the request through Answer.
    if (IsVisible(nullptr) != S_OK)
        return Answer(*request);
    // The text's draws are paint symbols, which may hold this op.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();

    HRESULT hr = S_OK;
    // The last argument is false only for a draw with m_bSaveCanvasState set; a hit test, for one,
    // gets true whatever the member holds. SimpleFillGeom works out the same value for its own
    // guard, so the two expressions must stay in step.
    CanvasStateGuard state(canvas, &hr, !(request->m_kind == kDrawRequest && m_bSaveCanvasState));
    if (FAILED(hr))
        return hr;
    // Without an effect the geometry is laid out once, just as it came, after the request is
    // reset.
    if (!m_ipEffect) {
        request->Reset();
        return SimpleFillGeom(canvas, geometry, isMultiPath, request);
    }
    double factor = 1.0;
    double value = 0.0;
    // The starting pair 1.0 and 0.0 means no widening. The coefficients go to the effect run along
    // with the request.
    hr = QueryInflateCoefs(0.0, &factor, &value);
    if (FAILED(hr))
        return hr;
    // The lambda takes the multipath flag of the effect's output, not the one passed in, because
    // an effect may turn a path into a multipath. It holds canvas and request by reference, so it
    // must not be kept beyond this call.
    return TextOpSupport::RunThroughEffect(
        canvas, geometry, isMultiPath, 0.0, request, m_ipEffect.Get(), factor, value,
        TextOpSupport::OtherOutputReport::Zero, [&](IZKRGeometry* output, bool multi) {
            return SimpleFillGeom(canvas, output, multi, request);
        });
}

// --- the text routine ----------------------------------------------------------------

HRESULT ZKRAreaTextPaintingOp::SimpleFillGeom(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                              bool isMultiPath, PaintOpRequestArgs* request) {
    // Unlike ComplexFillGeom, this leaves the request untouched and returns plain S_OK.
    if (IsVisible(nullptr) != S_OK)
        return S_OK;
    HRESULT hr = S_OK;
    // Three guards open in the order text scope, graphic state, canvas state, and C++ destroys
    // them in reverse on each return below. Moving one changes that nesting.
    TextScopeGuard scope(canvas, &hr);
    if (FAILED(hr))
        return hr;
    GraphicStateGuard pushed(canvas, canvas->PushGraphicState(zoltZKRGraphicStateText));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    CanvasStateGuard state(canvas, &hr, !(request->m_kind == kDrawRequest && m_bSaveCanvasState));
    if (FAILED(hr))
        return hr;

    // SetTextInArea is given a multipath, so both kinds of input end up in this one variable.
    ComPtr<IZKRMultiPath> area;
    if (isMultiPath) {
        area = QueryAs<IZKRMultiPath>(geometry);
        if (!area)
            return E_NOINTERFACE;
        LONG count = 0;
        hr = area->get_PathCount(&count);
        if (FAILED(hr))
            return hr;
        // A multipath without paths has no area for text, so the request is answered before any
        // text is set.
        if (count == 0)
            return Answer(*request);
    } else {
        // The interface is queried, not cast, since the geometry may be an effect's output and
        // only the flag says what it is.
        const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry);
        if (!path)
            return E_NOINTERFACE;
        ComPtr<IZKREngine> engine;
        hr = canvas->get_Engine(engine.Put());
        // Success with a null engine becomes E_FAIL, which keeps the next step from calling
        // through null. The new multipath is tested the same way, and one return at the end serves
        // the whole chain.
        if (SUCCEEDED(hr) && !engine)
            hr = E_FAIL;
        if (SUCCEEDED(hr))
            hr = engine->CreateMultiPath(area.Put());
        if (SUCCEEDED(hr) && !area)
            hr = E_FAIL;
        // The path goes into a new multipath at index 0, taking it from no paths to one.
        if (SUCCEEDED(hr))
            hr = area->InsertPath(0, path.Get());
        if (FAILED(hr))
            return hr;
    }

    Trelmar::Transformation2D transformation;
    canvas->get_Transformation(&transformation);
    // The guard exists before the text is set and hears the result before that result is tested,
    // so on the failing return too it knows whether the canvas took the text.
    CurrentTextGuard text(canvas);
    hr = canvas->SetTextInArea(m_ipFormattedText.Get(), area.Get(), &transformation,
                               m_bWrap ? VARIANT_TRUE : VARIANT_FALSE);
    text.Accepted(hr);
    if (FAILED(hr))
        return hr;
    // This runs after the text is set and before it is used, so drawing and queries both start
    // from a reset text transformation.
    canvas->ResetTextTransformation();

    if (request->m_kind == kDrawRequest)
        return DrawAreaText(canvas);
    return TextOpSupport::GlyphQuery(*this, canvas, request);
}

// One pass draws the shadow, if there is one, and then the text, so that the text lies on top.
// Both follow the same glyphs-as-geometry setting.
HRESULT ZKRAreaTextPaintingOp::DrawPass(IZKRCanvas* canvas) {
    const VARIANT_BOOL asGeometry = m_bDrawGlyphsAsGeometry ? VARIANT_TRUE : VARIANT_FALSE;
    if (HasGlyphShadow()) {
        ComPtr<IZKRBrush> brush;
        HRESULT hr = canvas->get_Brush(brush.Put());
        // A canvas that succeeds but has no brush is no failure: the shadow is then drawn without
        // a colour change.
        if (SUCCEEDED(hr) && brush)
            hr = brush->putref_Color(m_ipGlyphShadowColor.Get());
        if (FAILED(hr))
            return hr;
        hr = canvas->DrawTextAt(m_GlyphShadowOffsetX, m_GlyphShadowOffsetY, -1, asGeometry);
        if (FAILED(hr))
            return hr;
    }
    return canvas->DrawCurrentText(asGeometry);
}

HRESULT ZKRAreaTextPaintingOp::DrawAreaText(IZKRCanvas* canvas) {
    LONG modes = 0;
    canvas->get_Modes(&modes);
    TextOpSupport::HaloGuard halo;
    bool haloOnly = false;
    // A canvas already in plain mode gets no halo and a single pass. The test also keeps the one
    // after Begin meaningful: plain mode was clear before, so finding it set shows that Begin
    // switched it on.
    if (HasHalo() && !(modes & zoltZKRCanvasModePlain)) {
        const HRESULT hr = halo.Begin(canvas, m_HaloSize, m_ipHaloColor.Get());
        if (FAILED(hr))
            return hr;
        // The modes are read again because Begin may change them. If plain is now set, the first
        // pass yields the halo and a second one the text; if not, one pass does for both.
        canvas->get_Modes(&modes);
        haloOnly = (modes & zoltZKRCanvasModePlain) != 0;
    }
    HRESULT hr = DrawPass(canvas);
    // The halo ends before the result is looked at, so it is closed after a failed pass too, and
    // the second pass runs outside it.
    halo.End();
    // A canvas that drew the halo alone gets the text once more over it.
    if (SUCCEEDED(hr) && haloOnly)
        hr = DrawPass(canvas);
    return hr;
}

}  // namespace ZKR
