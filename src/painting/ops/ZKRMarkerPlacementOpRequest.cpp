// The marker placement op's entries for one path, multipath or the canvas's
// text, and the request routine they share.
#include <optional>

#include "core/canvas/CanvasStateGuard.h"
#include "core/canvas/GraphicStateGuard.h"
#include "core/nesting/NestingGuard.h"
#include "core/request/DrawRequestArgs.h"
#include "core/request/GetOutlineRequestArgs.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "core/symbol/SymbolSupport.h"
#include "host/CancelTracker.h"
#include "ostrivel/IZKRSnapSystem2D.h"
#include "painting/ops/AutoRemoveAdditionalScale.h"
#include "painting/ops/ZKRMarkerPlacementOp.h"
#include "qoncore/Assert.h"

namespace ZKR {

namespace {

// Turns the request's state into the return code shared by the routines below: S_FALSE for a
// negative answer, such as a hit test without a hit, and S_OK otherwise.
HRESULT Answer(const PaintOpRequestArgs& request) {
    return request.IsResultFalse() ? S_FALSE : S_OK;
}

bool IsWireCanvas(IZKRCanvas* canvas) {
    // Starting from 0 means that a canvas which does not report its modes is treated as an
    // ordinary one and gets markers.
    LONG modes = 0;
    canvas->get_Modes(&modes);
    return (modes & zoltZKRBracketWire) != 0;
}

}  // namespace

// --- entries -----------------------------------------------------------------------

HRESULT ZKRMarkerPlacementOp::PaintPath(IZKRCanvas* piCanvas, IZKRPath* piPath,
                                        Trelmar::DRect* pClip, double HatchPatternOffset) {
    ZOLT_CHECK_POINTER(piCanvas);
    // Wire drawing outlines the path itself: no markers.
    if (IsWireCanvas(piCanvas)) {
        ZOLT_CHECK(piCanvas && piPath, E_POINTER);
        return piCanvas->DrawPath(piPath, zoltZKRPaintOpStroke);
    }
    // The request lives on this frame for one call. The clip and the offset travel with it to
    // ExecutePlacement, unless an effect is set; then the offset goes to the effect and the clip
    // is not used.
    DrawRequestArgs request;
    return ExecuteRequestInt(piCanvas, piPath, false, pClip, HatchPatternOffset, &request);
}

HRESULT ZKRMarkerPlacementOp::PaintMultiPath(IZKRCanvas* piCanvas, IZKRMultiPath* piMultiPath) {
    ZOLT_CHECK_POINTER(piCanvas);
    if (IsWireCanvas(piCanvas)) {
        ZOLT_CHECK(piCanvas && piMultiPath, E_POINTER);
        return piCanvas->DrawMultiPath(piMultiPath, zoltZKRPaintOpStroke);
    }
    DrawRequestArgs request;
    return ExecuteRequestInt(piCanvas, piMultiPath, true, nullptr, 0.0, &request);
}

HRESULT ZKRMarkerPlacementOp::PaintText(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    HRESULT hr = S_OK;
    // The guard's last argument is true, which leaves the state unsaved, unless the op is enabled
    // and set to save the state. A failure of the guard arrives in hr.
    CanvasStateGuard state(piCanvas, &hr, !(m_bSaveCanvasState && m_bEnabled));
    if (FAILED(hr))
        return hr;
    GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(zoltZKRGraphicStateLocal));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    // Done before the outlines are fetched, and still in force when ExecuteRequestInt transforms
    // each path by the canvas's transformation, so the current transformation is not applied to
    // the text outlines there.
    piCanvas->ResetTransformation();
    ComPtr<IZKRPathEnum> paths;
    hr = piCanvas->GetTextOutlinePaths(paths.Put());
    if (FAILED(hr) || !paths)
        return hr;
    const bool wire = IsWireCanvas(piCanvas);
    for (;;) {
        ComPtr<IZKRPath> path;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = paths->Next(path.Put(), &fetched);
        // The end of the list (S_FALSE) is the answer of a complete walk.
        if (hr != S_OK || !path)
            return hr;
        // An empty outline, as a blank character can give, has nothing to place markers on and is
        // passed over without ending the walk.
        if (path->IsEmpty(nullptr) == S_OK)
            continue;
        if (wire) {
            hr = piCanvas->DrawPath(path.Get(), zoltZKRPaintOpStroke);
        } else {
            // Each outline gets a fresh request, so the state left by one does not carry over to
            // the next.
            DrawRequestArgs request;
            hr = ExecuteRequestInt(piCanvas, path.Get(), false, nullptr, 0.0, &request);
        }
        // Only a failure stops the text. An S_FALSE for one outline lets the remaining ones be
        // drawn.
        if (FAILED(hr))
            return hr;
    }
}

HRESULT ZKRMarkerPlacementOp::HitTestPath(Trelmar::DPoint* pTestPoint, double tolerance,
                                          IZKRCanvas* piCanvas, IZKRPath* piPath,
                                          VARIANT_BOOL* pbYesNo) {
    // Only the two pointers used right here are checked; a null canvas or path is caught by
    // ExecuteRequestInt with the same E_POINTER.
    ZOLT_CHECK(pTestPoint && pbYesNo, E_POINTER);
    HitTestRequestArgs request(*pTestPoint, tolerance, pbYesNo);
    return ExecuteRequestInt(piCanvas, piPath, false, nullptr, 0.0, &request);
}

HRESULT ZKRMarkerPlacementOp::QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas,
                                           IZKRPath* piSymbolGeometry,
                                           Trelmar::Transformation2D* transformation) {
    ZOLT_CHECK(piCanvas && piSymbolGeometry, E_POINTER);
    ZOLT_CHECK_POINTER(piOutlinePath);
    // The transformation is set inside a pushed state because ExecuteRequestInt reads it from the
    // canvas and applies it to the geometry. The guard gives the caller its own transformation
    // back on return.
    GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(zoltZKRGraphicStateLocal));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    if (transformation != nullptr)
        piCanvas->put_Transformation(transformation);
    else
        piCanvas->ResetTransformation();
    GetOutlineRequestArgs request(piOutlinePath);
    return ExecuteRequestInt(piCanvas, piSymbolGeometry, false, nullptr, 0.0, &request);
}

HRESULT ZKRMarkerPlacementOp::QueryPathBounds(IZKRCanvas* piCanvas, IZKRPath* piSymbolGeometry,
                                              zoltZKRBoundsType boundsType, Trelmar::DRect* pRect) {
    ZOLT_CHECK(piCanvas && piSymbolGeometry, E_POINTER);
    ZOLT_CHECK_POINTER(pRect);
    QueryBoundsRequestArgs request(pRect, static_cast<uint32_t>(boundsType));
    return ExecuteRequestInt(piCanvas, piSymbolGeometry, false, nullptr, 0.0, &request);
}

HRESULT ZKRMarkerPlacementOp::IntersectTestPath(IFiguronWrapper* piTestPath, double tolerance,
                                                IZKRCanvas* piCanvas, IZKRPath* piPath,
                                                VARIANT_BOOL option, VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK(piTestPath && pbYesNo, E_POINTER);
    // The option decides how CombineTestGeometry treats the test shape under whole-geometry
    // clipping: VARIANT_FALSE is 0 and keeps the covered part, while VARIANT_TRUE is -1 and takes
    // the branch with the outer outline.
    IntersectTestRequestArgs request(piTestPath, tolerance, option, pbYesNo);
    return ExecuteRequestInt(piCanvas, piPath, false, nullptr, 0.0, &request);
}

HRESULT ZKRMarkerPlacementOp::VisualSnapPath(IZKRSnapSystem2D* piSnapSystem, IZKRPath* piPath,
                                             VARIANT_BOOL* pbSnapped) {
    ZOLT_CHECK_POINTER(piSnapSystem);
    ComPtr<IZKRCanvas> ipCanvas;
    piSnapSystem->get_ZKRCanvas(ipCanvas.Put());
    IZKRPath* ipPath = piPath;
    ZOLT_CHECK(ipCanvas && ipPath, E_POINTER);
    ZOLT_CHECK_POINTER(pbSnapped);
    // Snapping works on the shapes the effect produces, not on markers, so without an effect there
    // is nothing to offer here.
    if (!m_bEnabled || !m_ipEffect)
        return S_FALSE;

    double tolerance = 0.0;
    ipCanvas->get_Tolerance(&tolerance);
    Trelmar::DRect clip = SymbolSupport::VisibleBounds(ipCanvas.Get());
    double factor = 1.0;
    double value = 0.0;
    GrowthCoefs(&factor, &value);
    // The effect gets the visible area enlarged by the op's growth, so shapes just off the canvas
    // whose markers reach into it are still produced.
    clip.Inflate(factor, value);

    ComPtr<ICancelTracker> tracker;
    // The tracker is optional and stays null if the snap system does not offer this interface. The
    // second interface is required, since the shapes are handed over through it.
    if (const auto internal = QueryAs<IZKRSnapSystem2DInternal>(piSnapSystem))
        internal->get_CancelTracker(tracker.Put());
    const ComPtr<IZKRSnapSystem2DInternal2> snapObjects =
        QueryAs<IZKRSnapSystem2DInternal2>(piSnapSystem);
    if (!snapObjects)
        return E_NOINTERFACE;
    ComPtr<IZKRGeometryEnumerator> outputs;
    HRESULT hr = m_ipEffect->Apply(ipPath, &clip, tracker.Get(), 0.0, tolerance, outputs.Put());
    if (FAILED(hr) || !outputs)
        return hr;
    const HRESULT applied = hr;
    for (;;) {
        ComPtr<IZKRGeometry> output;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = outputs->Next(output.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        // A null output marks the end of the list, and the code that Apply returned becomes the
        // result of the whole walk.
        if (!output)
            return applied;
        hr = snapObjects->AddSnapGeometry(nullptr, output.Get());
        *pbSnapped = VARIANT_TRUE;
        if (FAILED(hr))
            return hr;
    }
}

// --- the request routine ----------------------------------------------------------------

HRESULT ZKRMarkerPlacementOp::ExecuteRequestInt(IZKRCanvas* piCanvas, IZKRGeometry* piGeomU,
                                                bool isMultiPath, Trelmar::DRect* extent,
                                                double value, PaintOpRequestArgs* args) {
    ZOLT_CHECK(piCanvas && piGeomU, E_POINTER);
    ZOLT_CHECK_POINTER(args);
    // Entered before the markers are asked anything, visibility included.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // With nothing to place, the canvas is not touched and the request answers from the state it
    // was built with.
    if (!m_ipPlacement || !m_bEnabled || !HasVisibleMarker())
        return Answer(*args);

    zoltZKRPaintOp paintOp = zoltZKRPaintOpStroke;
    if (FAILED(m_ipPlacement->get_PaintOp(&paintOp)))
        paintOp = zoltZKRPaintOpStroke;
    // Closed last, on every way out: the guards end in reverse order.
    const AutoRemoveAdditionalScale scale(piCanvas, paintOp);

    HRESULT hr = S_OK;
    // The canvas state is saved only for drawing, and only if the op asks for it; the other kinds
    // of request run without it.
    const CanvasStateGuard state(piCanvas, &hr,
                                 !(m_bSaveCanvasState && args->m_kind == kDrawRequest));
    if (FAILED(hr))
        return hr;

    const bool flatten = PlacementFlattens();
    ComPtr<IZKRGeometry> prepared;
    if (flatten) {
        hr = FlattenGeometryForStroke(piCanvas, piGeomU, prepared.Put());
    } else {
        // The clone keeps the caller's geometry intact, because the transformation here and the
        // move to page space in ExecutePlacement both change it in place.
        hr = piGeomU->Clone(prepared.Put());
        if (SUCCEEDED(hr) && !prepared)
            hr = E_FAIL;
        if (SUCCEEDED(hr)) {
            Trelmar::Transformation2D transformation;
            hr = piCanvas->get_Transformation(&transformation);
            if (SUCCEEDED(hr))
                hr = prepared->Transform(&transformation);
        }
    }
    if (FAILED(hr))
        return hr;
    if (!prepared)
        return E_FAIL;

    // The prepared geometry is in device space: the placement works there.
    const GraphicStateGuard pushed(piCanvas, piCanvas->PushGraphicState(zoltZKRGraphicStateLocal));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();
    // The transformation is already part of the prepared geometry, so leaving it on the canvas
    // would apply it twice. The guard above brings it back on return.
    piCanvas->ResetTransformation();
    args->Reset();

    // The extent and isMultiPath are not passed on here. The type of each output of the effect
    // decides how it is placed, and value goes to the effect as its offset.
    if (m_ipEffect)
        return RunEffect(piCanvas, prepared.Get(), value, args);

    ComPtr<IZKRGeometry> typed;
    if (isMultiPath) {
        // ExecutePlacement casts the geometry pointer straight down to IZKRMultiPath or IZKRPath.
        // The pointer must therefore come from that very interface, which is why it is queried
        // first and then widened, instead of passing prepared itself.
        if (const ComPtr<IZKRMultiPath> multiPath = prepared.As<IZKRMultiPath>())
            typed = static_cast<IZKRGeometry*>(multiPath.Get());
    } else if (const ComPtr<IZKRPath> path = prepared.As<IZKRPath>()) {
        typed = static_cast<IZKRGeometry*>(path.Get());
    }
    if (!typed)
        return E_NOINTERFACE;
    hr = ExecutePlacement(piCanvas, typed.Get(), isMultiPath, extent, value, args);
    if (FAILED(hr))
        return hr;
    return Answer(*args);
}

HRESULT ZKRMarkerPlacementOp::RunEffect(IZKRCanvas* canvas, IZKRGeometry* prepared, double value,
                                        PaintOpRequestArgs* args) {
    const ComPtr<ICancelTracker> tracker = SymbolSupport::CanvasCancelTracker(canvas);
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    Trelmar::DRect clip = SymbolSupport::VisibleBounds(canvas);
    // As in step 10 of ExecutePlacement, such requests must also count what lies off the canvas,
    // so the effect's clip is widened to the whole geometry before it grows.
    if (args->WantsGeometryBounds()) {
        Trelmar::DRect bounds;
        prepared->QueryBounds13(&bounds);
        clip.Union(bounds);
    }
    double factor = 1.0;
    double grow = 0.0;
    GrowthCoefs(&factor, &grow);
    clip.Inflate(factor, grow);

    ComPtr<IZKRGeometryEnumerator> outputs;
    HRESULT hr = m_ipEffect->Apply(prepared, &clip, tracker.Get(), value, tolerance, outputs.Put());
    // An effect that cannot work on the geometry leaves nothing to place.
    if (hr == E_INVALIDARG)
        return S_FALSE;
    if (FAILED(hr))
        return hr;
    // Success without an enumerator means the effect produced nothing, and the request ends
    // without a marker.
    if (!outputs)
        return S_OK;
    for (;;) {
        ComPtr<IZKRGeometry> output;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = outputs->Next(output.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (!output)
            return Answer(*args);
        hr = PlaceOutput(canvas, output.Get(), args);
        if (FAILED(hr))
            return hr;
        // A request that is already decided need not visit the remaining outputs. The check
        // applies only after an output was really placed; a skipped one returns S_FALSE and the
        // loop goes on.
        if (hr == S_OK && args->IsDone())
            return Answer(*args);
    }
}

// One output of the effect: S_OK when it was placed, S_FALSE when it was
// skipped, or the failure of a step.
HRESULT ZKRMarkerPlacementOp::PlaceOutput(IZKRCanvas* canvas, IZKRGeometry* output,
                                          PaintOpRequestArgs* args) {
    LONG type = zoltZKRGeometryTypeNull;
    output->get_GeometryType(&type);
    ComPtr<IZKRGeometry> typed;
    bool isMultiPath = false;
    if (type == zoltZKRGeometryTypePath) {
        const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(output);
        if (!path)
            return E_NOINTERFACE;
        path->put_Kind49(0);
        typed = static_cast<IZKRGeometry*>(path.Get());
    } else if (type == zoltZKRGeometryTypeMultiPath) {
        const ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(output);
        if (!multiPath)
            return E_NOINTERFACE;
        multiPath->put_Kind35(0);
        typed = static_cast<IZKRGeometry*>(multiPath.Get());
        isMultiPath = true;
    } else {
        // Other geometry types are reported and skipped, so one unsuitable output does not end the
        // request for the rest.
        ZOLT_REPORT("0");
        return S_FALSE;
    }
    // Flattening in ExecuteRequestInt covered only the effect's input. The outputs are new
    // geometries that may hold curves again, so they are approximated here as well.
    if (PlacementFlattens()) {
        const HRESULT hr = ApproximateCurves(canvas, typed.Get());
        if (FAILED(hr))
            return hr;
    }
    // The offset was already used up by the effect in RunEffect, so each output starts at 0.0, and
    // no extent limits it.
    const HRESULT hr = ExecutePlacement(canvas, typed.Get(), isMultiPath, nullptr, 0.0, args);
    // An S_FALSE from the placement, such as a missed hit test, becomes S_OK here. RunEffect reads
    // S_FALSE as a skipped output and would otherwise not ask whether the request is done.
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace ZKR
