// The simple stroke op's entries for one path or multipath and the request
// routine they share.
#include <optional>

#include "core/canvas/CanvasStateGuard.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/request/DrawRequestArgs.h"
#include "core/request/GetOutlineRequestArgs.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "core/symbol/SymbolSupport.h"
#include "host/CancelTracker.h"
#include "painting/ops/ZKRSimpleStrokeOp.h"
#include "painting/ops/ZKRStrokeCanvas.h"
#include "qoncore/Assert.h"

namespace ZKR {

namespace {

// Turns the outcome recorded in the request into a return code. Both codes count as success, so a
// FAILED test lets a negative answer through and callers have to compare with S_FALSE.
HRESULT Answer(const PaintOpRequestArgs& request) {
    return request.IsResultFalse() ? S_FALSE : S_OK;
}

}  // namespace

// --- entries -------------------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::PaintPath(IZKRCanvas* piCanvas, IZKRPath* piPath, Trelmar::DRect*,
                                     double HatchPatternOffset) {
    ZOLT_CHECK(piCanvas && piPath, E_POINTER);
    // Wire drawing outlines the path as it is, whatever the op holds.
    if (StrokeCanvasModes(piCanvas) & zoltZKRBracketWire)
        return piCanvas->DrawPath(piPath, zoltZKRPaintOpStroke);
    // The pen is not set up here: ComplexStrokeGeom does that itself for draw requests, and only
    // when the pattern changes the pen.
    DrawRequestArgs request;
    return ComplexStrokeGeom(piCanvas, Shape{piPath, nullptr}, HatchPatternOffset, &request);
}

HRESULT ZKRSimpleStrokeOp::PaintMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) {
    ZOLT_CHECK(piCanvas && piMultiPath, E_POINTER);
    if (StrokeCanvasModes(piCanvas) & zoltZKRBracketWire)
        return piCanvas->DrawMultiPath(piMultiPath, zoltZKRPaintOpStroke);
    DrawRequestArgs request;
    // This entry receives no pattern offset, so the dash offset is 0.0.
    return ComplexStrokeGeom(piCanvas, Shape{nullptr, piMultiPath}, 0.0, &request);
}

HRESULT ZKRSimpleStrokeOp::HitTestPath(Trelmar::DPoint* pTestPoint, double tolerance,
                                       IZKRCanvas* piCanvas, IZKRPath* piPath,
                                       VARIANT_BOOL* pbYesNo) {
    // The answer is cleared before the early returns below, so a disabled op, a missing pattern or
    // a failed pen set-up all leave VARIANT_FALSE behind.
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(piPath);
    ZOLT_CHECK_POINTER(pTestPoint);
    ZOLT_CHECK_POINTER(pbYesNo);
    *pbYesNo = VARIANT_FALSE;
    if (!m_bEnabled || !m_ipPattern)
        return S_FALSE;
    // Entries that ask a question set up the pen themselves, with false, because ComplexStrokeGeom
    // calls SetupPen for draw requests only.
    const HRESULT hr = SetupPen(piCanvas, false);
    if (FAILED(hr))
        return hr;
    HitTestRequestArgs request(*pTestPoint, tolerance, pbYesNo);
    return ComplexStrokeGeom(piCanvas, Shape{piPath, nullptr}, 0.0, &request);
}

HRESULT ZKRSimpleStrokeOp::QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas,
                                        IZKRPath* piPath,
                                        Trelmar::Transformation2D* transformation) {
    ZOLT_CHECK(piCanvas && piPath, E_POINTER);
    ZOLT_CHECK_POINTER(piOutlinePath);
    // An op with nothing to stroke succeeds and leaves the caller's outline path untouched.
    if (!m_bEnabled || !m_ipPattern)
        return S_OK;
    HRESULT hr = SetupPen(piCanvas, false);
    if (FAILED(hr))
        return hr;
    // The transformation set below replaces the canvas's own, so it is put into a pushed local
    // state. A failed push has to return before the transformation is touched.
    GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(zoltZKRGraphicStateLocal));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    // A null transformation asks for the outline without any, not with the canvas's current one.
    if (transformation != nullptr)
        piCanvas->put_Transformation(transformation);
    else
        piCanvas->ResetTransformation();
    GetOutlineRequestArgs request(piOutlinePath);
    return ComplexStrokeGeom(piCanvas, Shape{piPath, nullptr}, 0.0, &request);
}

HRESULT ZKRSimpleStrokeOp::QueryPathBounds(IZKRCanvas* piCanvas, IZKRPath* piPath,
                                           zoltZKRBoundsType boundsType, Trelmar::DRect* pRect) {
    ZOLT_CHECK(piCanvas && piPath, E_POINTER);
    ZOLT_CHECK_POINTER(pRect);
    // Emptied before the early returns, so a disabled op reports success with empty bounds.
    pRect->SetEmpty();
    if (!m_bEnabled || !m_ipPattern)
        return S_OK;
    const HRESULT hr = SetupPen(piCanvas, false);
    if (FAILED(hr))
        return hr;
    QueryBoundsRequestArgs request(pRect, static_cast<uint32_t>(boundsType));
    return ComplexStrokeGeom(piCanvas, Shape{piPath, nullptr}, 0.0, &request);
}

HRESULT ZKRSimpleStrokeOp::IntersectTestPath(IFiguronWrapper* piTestPath, double tolerance,
                                             IZKRCanvas* piCanvas, IZKRPath* piPath,
                                             VARIANT_BOOL option, VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK(piCanvas && piPath, E_POINTER);
    // The flag behind pbYesNo is input as well as output: a disabled op, or one without a pattern,
    // reads it to choose its return code. The caller must set it beforehand.
    ZOLT_CHECK(piTestPath && pbYesNo, E_POINTER);
    // Nothing to test: the caller's word stands.
    if (!m_bEnabled || !m_ipPattern)
        return *pbYesNo != 0 ? S_OK : S_FALSE;
    const HRESULT hr = SetupPen(piCanvas, false);
    if (FAILED(hr))
        return hr;
    IntersectTestRequestArgs request(piTestPath, tolerance, option, pbYesNo);
    return ComplexStrokeGeom(piCanvas, Shape{piPath, nullptr}, 0.0, &request);
}

// --- the request routine ------------------------------------------------------------

Trelmar::DRect ZKRSimpleStrokeOp::GrownClip(IZKRCanvas* canvas, const Trelmar::DRect& start,
                                            double margin) {
    // Starts from the visible area and adds the start rectangle, so geometry outside the view is
    // still covered when the caller passes its bounds.
    Trelmar::DRect clip = SymbolSupport::VisibleBounds(canvas);
    clip.Union(start);
    double factor = 1.0;
    double value = 0.0;
    // A failed query may have written one of the two values, so both go back to neutral and only
    // the margin is left to grow the clip.
    if (FAILED(QueryInflateCoefs(0.0, &factor, &value))) {
        factor = 1.0;
        value = 0.0;
    }
    // With a factor of 1.0, a value of 3 and a margin of 2, the rectangle is inflated by (1.0, 5).
    clip.Inflate(factor, value + margin);
    return clip;
}

// Answers every kind of request the entries above build. Without an effect the shape goes straight
// to SimpleStrokeGeom. With one, a device-space copy goes through the effect, and each output is
// passed to SimpleStrokeGeom with the same request until the request is done or the outputs run
// out.
HRESULT ZKRSimpleStrokeOp::ComplexStrokeGeom(IZKRCanvas* canvas, const Shape& shape,
                                             double dashOffset, PaintOpRequestArgs* request) {
    ZOLT_CHECK(canvas && shape.Geometry() && request, E_POINTER);
    if (!IsDrawable())
        return Answer(*request);

    const bool draw = request->m_kind == kDrawRequest;
    HRESULT hr = S_OK;
    if (draw && PatternChangesPen()) {
        hr = SetupPen(canvas, true);
        if (FAILED(hr))
            return hr;
    }
    // The last argument is false only for a draw with m_bSaveCanvasState set; each query passes
    // true. The guard reports through hr, so hr must be checked before going on.
    CanvasStateGuard state(canvas, &hr, !(draw && m_bSaveCanvasState));
    if (FAILED(hr))
        return hr;

    // Kind 1 skips the effect even when one is set, kind 0 applies m_ipEffect, and other kinds
    // apply m_ipEffectTemplate.
    const LONG kind = TemplateKind();
    if (!m_ipEffect || kind == 1) {
        request->Reset();
        return SimpleStrokeGeom(canvas, shape, dashOffset, request);
    }

    // The effect works in device space: on a copy moved there, with the
    // canvas's transformation reset for the outputs.
    ComPtr<IZKRPath> pathCopy;
    ComPtr<IZKRMultiPath> multiPathCopy;
    // Transform below changes geometry in place, so it must work on a clone or the caller's shape
    // would be altered. Only the copy matching the shape's type is filled.
    hr = shape.path ? shape.path->ClonePath(pathCopy.Put())
                    : shape.multiPath->CloneMultiPath(multiPathCopy.Put());
    if (FAILED(hr))
        return hr;
    const Shape device{pathCopy.Get(), multiPathCopy.Get()};
    if (!device.Geometry())
        return E_FAIL;
    Trelmar::Transformation2D transformation;
    hr = SymbolSupport::CanvasTransformation(canvas, &transformation);
    if (FAILED(hr))
        return hr;
    // Declared outside the branch so that a pushed state lasts until the routine returns, past the
    // strokes of all outputs. It stays empty for an identity transformation.
    std::optional<GraphicStateGuard> pushed;
    if (!transformation.IsIdentity()) {
        hr = SymbolSupport::PushLocalState(canvas, true, &pushed);
        if (FAILED(hr))
            return hr;
        // Under a scale of 2 the point (10, 5) becomes (20, 10) in the copy. Without the reset
        // that follows, the canvas would scale it again to (40, 20).
        hr = device.Geometry()->Transform(&transformation);
        if (FAILED(hr))
            return hr;
        canvas->ResetTransformation();
    }

    const ComPtr<ICancelTracker> tracker = SymbolSupport::CanvasCancelTracker(canvas);
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    // Measured after the transform, so these bounds share device space with the copy handed to the
    // effect.
    Trelmar::DRect geometryBounds;
    if (request->WantsGeometryBounds())
        device.Geometry()->QueryBounds13(&geometryBounds);
    // The request's tolerance widens the clip, so that parts just outside it but within reach of a
    // test are kept.
    const Trelmar::DRect clip = GrownClip(canvas, geometryBounds, request->GetTolerance());

    ComPtr<IZKRGeometryEnumerator> outputs;
    hr = kind == 0 ? m_ipEffect->Apply(device.Geometry(), &clip, tracker.Get(), dashOffset,
                                       tolerance, outputs.Put())
                   : m_ipEffectTemplate->Apply(device.Geometry(), &clip, tracker.Get(), dashOffset,
                                               tolerance, outputs.Put());
    // An effect that rejects its input with E_INVALIDARG gives S_FALSE instead of an error.
    // Success without an enumerator returns the effect's own code.
    if (FAILED(hr) || !outputs)
        return hr == E_INVALIDARG ? S_FALSE : hr;

    // Reset once, ahead of the loop: the request gathers its result over all outputs, and a reset
    // inside would wipe what earlier ones added.
    request->Reset();
    bool allEmpty = true;
    for (;;) {
        ComPtr<IZKRGeometry> output;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = outputs->Next(output.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        // A null output marks the end; the fetched flag is not consulted.
        if (!output)
            break;
        LONG type = zoltZKRGeometryTypeNull;
        output->get_GeometryType(&type);
        if (type == zoltZKRGeometryTypePath) {
            ComPtr<IZKRPath> path = output.As<IZKRPath>();
            if (!path)
                return E_NOINTERFACE;
            // The dash offset has already gone into Apply, so the outputs get 0.0 and are not
            // shifted twice.
            hr = SimpleStrokeGeom(canvas, Shape{path.Get(), nullptr}, 0.0, request);
        } else if (type == zoltZKRGeometryTypeMultiPath) {
            ComPtr<IZKRMultiPath> multiPath = output.As<IZKRMultiPath>();
            if (!multiPath)
                return E_NOINTERFACE;
            hr = SimpleStrokeGeom(canvas, Shape{nullptr, multiPath.Get()}, 0.0, request);
        } else {
            ZOLT_REPORT("0");
            return E_INVALIDARG;
        }
        if (FAILED(hr))
            return hr;
        // Once the request reports itself done, the remaining outputs are not even fetched.
        if (request->IsDone())
            return Answer(*request);
        // Only S_OK means empty, so a failing IsEmpty counts as not empty and keeps the fallback
        // below from running.
        if (output->IsEmpty(nullptr) != S_OK)
            allEmpty = false;
    }

    // An effect that leaves nothing to test against: the geometry itself
    // decides, in the device space the canvas is now set to.
    if (request->m_kind == kIntersectTestRequest && allEmpty) {
        // Clears what the empty outputs recorded, so the second test starts fresh. It uses the
        // device copy because the original shape would need the transformation the canvas no
        // longer has.
        request->Reset();
        return SimpleStrokeGeom(canvas, device, 0.0, request);
    }
    return Answer(*request);
}

}  // namespace ZKR
