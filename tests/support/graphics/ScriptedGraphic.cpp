/*
 * Stands in for a graphic that a container forwards calls to, logging each overridden operation
 * through Called and answering from fields the test sets. A scripted failure returns before the
 * out parameters are written. Draw and VisualSnap can also pass the call on, to inner and to
 * snapSymbol, so one call on the outside can produce entries from several doubles in the order
 * they were reached.
 */
#include "support/graphics/ScriptedGraphic.h"

#include <new>

#include "core/canvas/CanvasStateGuard.h"
#include "qoncore/Assert.h"

namespace ZKRTest {

ComPtr<ScriptedGraphic> ScriptedGraphic::Create(std::string name, std::shared_ptr<GraphicLog> log) {
    ComPtr<ScriptedGraphic> graphic =
        ComPtr<ScriptedGraphic>::Attach(new (std::nothrow) ScriptedGraphic(std::move(name)));
    if (graphic)
        graphic->log = std::move(log);
    return graphic;
}

HRESULT ScriptedGraphic::RemoveAllPrimitives() {
    return Called("RemoveAllPrimitives").value_or(S_OK);
}

HRESULT ScriptedGraphic::Draw(IZKRCanvas* canvas) {
    // Comes before the guard, so a scripted failure returns without touching the canvas state.
    if (const auto failure = Called("Draw"))
        return *failure;
    HRESULT hr = S_OK;
    // The guard must be a named local: it lasts until the function returns, which is after inner
    // has drawn. Its constructor reports through hr, and nothing is drawn if that failed.
    const ZKR::CanvasStateGuard state(canvas, &hr, false);
    if (FAILED(hr))
        return hr;
    return inner ? inner->Draw(canvas) : S_OK;
}

// Logs only; unlike Draw it neither brackets the canvas state nor reaches inner.
HRESULT ScriptedGraphic::DrawEx(IZKRCanvas*, LONG maxCachedImageSize) {
    return Called("DrawEx", std::to_string(maxCachedImageSize)).value_or(S_OK);
}

HRESULT ScriptedGraphic::Duplicate(IZKRGraphic** copy) {
    ZOLT_CHECK_POINTER(copy);
    *copy = nullptr;
    if (const auto failure = Called("Duplicate"))
        return *failure;
    ComPtr<ScriptedGraphic> duplicate = Create("", nullptr);
    if (!duplicate)
        return E_OUTOFMEMORY;
    CopyDoubleTo(*duplicate);
    duplicate->bounds = bounds;
    duplicate->textValue = textValue;
    duplicate->hit = hit;
    duplicate->intersects = intersects;
    duplicate->snapResult = snapResult;
    // These three are shared by reference and not cloned, so the original and the duplicate draw
    // the same inner graphic and snap through the same symbol. lastSnapSystem is not carried over,
    // as it records calls made to one object.
    duplicate->inner = inner;
    duplicate->snapSymbol = snapSymbol;
    duplicate->snapGeometry = snapGeometry;
    *copy = duplicate.Detach();
    return S_OK;
}

HRESULT ScriptedGraphic::ReleaseGeometries() {
    return Called("ReleaseGeometries").value_or(S_OK);
}

HRESULT ScriptedGraphic::TransformGeometries(const Trelmar::Transformation2D*) {
    return Called("TransformGeometries").value_or(S_OK);
}

HRESULT ScriptedGraphic::QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                               Trelmar::Transformation2D*, Trelmar::DRect* rect) {
    ZOLT_CHECK_POINTER(rect);
    if (const auto failure = Called("QueryBoundsEstimateEx", std::to_string(int(estimate))))
        return *failure;
    *rect = bounds;
    return S_OK;
}

// Overwrites the caller's rectangle, where RecordingSymbol::QueryBounds adds to it.
HRESULT ScriptedGraphic::QueryBounds(IZKRCanvas*, zoltZKRBoundsType boundsType,
                                     Trelmar::DRect* rect) {
    ZOLT_CHECK_POINTER(rect);
    if (const auto failure = Called("QueryBounds", std::to_string(int(boundsType))))
        return *failure;
    *rect = bounds;
    return S_OK;
}

HRESULT ScriptedGraphic::QueryTextBounds(IZKRCanvas*, double* value) {
    ZOLT_CHECK_POINTER(value);
    if (const auto failure = Called("QueryTextBounds"))
        return *failure;
    *value = textValue;
    return S_OK;
}

HRESULT ScriptedGraphic::ExpandZRange(double*, double*) {
    return Called("ExpandZRange").value_or(S_OK);
}

HRESULT ScriptedGraphic::HitTest(Trelmar::DPoint*, double, IZKRCanvas*, SHORT* pbYesNo) {
    ZOLT_CHECK_POINTER(pbYesNo);
    if (const auto failure = Called("HitTest"))
        return *failure;
    *pbYesNo = hit ? VARIANT_TRUE : VARIANT_FALSE;
    return hit ? S_OK : S_FALSE;
}

HRESULT ScriptedGraphic::IsIntersecting(IFiguronWrapper*, IZKRCanvas*, SHORT option,
                                        SHORT* pbYesNo) {
    ZOLT_CHECK_POINTER(pbYesNo);
    if (const auto failure = Called("IsIntersecting", std::to_string(option)))
        return *failure;
    // With intersects unset, the value the caller put in *pbYesNo survives and also decides the
    // return code: 0 gives S_FALSE, anything else S_OK. The caller must therefore initialise it.
    if (intersects)
        *pbYesNo = *intersects;
    return *pbYesNo != 0 ? S_OK : S_FALSE;
}

HRESULT ScriptedGraphic::VisualSnap(IZKRSnapSystem2D* snapSystem) {
    // Recorded before the failure check, so a test can see what was handed over even when the call
    // is scripted to fail. The raw pointer holds no reference and must not be used after the snap
    // system is gone.
    lastSnapSystem = snapSystem;
    if (const auto failure = Called("VisualSnap"))
        return *failure;
    if (snapSymbol) {
        const HRESULT hr = snapSymbol->VisualSnap(snapSystem, snapGeometry.Get(), -1);
        // Only a failure from the symbol is passed on. If it answers S_OK and snapResult is
        // S_FALSE, the caller gets S_FALSE.
        if (FAILED(hr))
            return hr;
    }
    return snapResult;
}

}  // namespace ZKRTest
