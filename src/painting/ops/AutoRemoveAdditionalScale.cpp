/*
 * Takes the additional scale out of a canvas's transformation chain for a while and puts the state
 * back on Close. The constructor pushes the graphic state and two chain states, then spreads the
 * scale over the canvas transformations. Three flags record which pushes succeeded, and Close pops
 * exactly those. Moving hands over the canvas and the flags together, so each push is popped by
 * one owner.
 */
#include "painting/ops/AutoRemoveAdditionalScale.h"

#include <utility>

#include "engine/canvas/IZKRTransformationChain.h"
#include "qoncore/Assert.h"

namespace ZKR {

namespace {

// Local, map, page and text transformations.
constexpr LONG c_TransformationStates = zoltZKRGraphicStateLocal | zoltZKRGraphicStateMap |
                                        zoltZKRGraphicStatePage | zoltZKRGraphicStateText;

// Judges by the pointer, not by the call's result. A missing chain is reported and null is still
// returned, so callers must test it.
ComPtr<IZKRTransformationChain> TakeChain(IZKRCanvas* canvas) {
    ComPtr<IZKRTransformationChain> ipTransformationChain;
    canvas->get_TransformationChain(ipTransformationChain.Put());
    if (!ipTransformationChain)
        ZOLT_REPORT_MSG("ipTransformationChain", "ipTransformationChain should not be null.");
    return ipTransformationChain;
}

}  // namespace

AutoRemoveAdditionalScale::AutoRemoveAdditionalScale(IZKRCanvas* canvas,
                                                     zoltZKRPaintOp paintOp) noexcept
    : m_ipCanvas(canvas) {
    if (!canvas)
        return;
    // A failed push is reported but does not end the set-up; the flag stays false and Close leaves
    // the graphic state alone.
    const HRESULT hr = canvas->PushGraphicState(c_TransformationStates);
    if (FAILED(hr))
        ZOLT_REPORT("hr == ((HRESULT)0L)");
    else
        m_bGraphicState = true;

    const ComPtr<IZKRTransformationChain> chain = TakeChain(canvas);
    if (!chain)
        return;
    m_bScaleState = SUCCEEDED(chain->Push21());
    m_bChainState = SUCCEEDED(chain->Push5());

    // The additional scale moves from the chain onto the marker and text
    // transformations; the local and page transformations take its inverse,
    // so the geometry keeps its place on the device.
    Trelmar::Transformation2D scale;
    chain->QueryTransformation24(&scale);
    canvas->Multiply61(&scale, VARIANT_TRUE);
    canvas->MultiplyTextTransformation(&scale, VARIANT_TRUE);
    chain->ApplyTransformation9(&scale);
    // A scale of 2 gives an inverse of 0.5, so the two cancel out where both apply.
    const Trelmar::Transformation2D inverse = scale.Inverse();
    canvas->MultiplyTransformation(&inverse, VARIANT_FALSE);
    canvas->MultiplyPageTransformation(&inverse, VARIANT_FALSE);

    if (paintOp == zoltZKRPaintOpFill) {
        // Fill placements work in page space.
        Trelmar::Transformation2D map;
        Trelmar::Transformation2D page;
        canvas->get_MapTransformation(&map);
        canvas->get_PageTransformation(&page);
        // The page transformation is read after the inverse scale was multiplied into it, so this
        // product already takes that change into account. Moving the block up would alter the
        // result.
        const Trelmar::Transformation2D mapToPage = page.Inverse() * map;
        chain->ApplyTransformation9(&mapToPage);
    }
    const Trelmar::Transformation2D identity;
    chain->Call23(&identity);
}

AutoRemoveAdditionalScale::AutoRemoveAdditionalScale(AutoRemoveAdditionalScale&& other) noexcept {
    TakeFrom(other);
}

AutoRemoveAdditionalScale& AutoRemoveAdditionalScale::operator=(
    AutoRemoveAdditionalScale&& other) noexcept {
    if (this != &other) {
        // The state held so far must be popped before the members are overwritten, or its pushes
        // would lose their owner. The self-check keeps this from ending the object's own state.
        Close();
        TakeFrom(other);
    }
    return *this;
}

void AutoRemoveAdditionalScale::TakeFrom(AutoRemoveAdditionalScale& other) noexcept {
    m_ipCanvas = std::move(other.m_ipCanvas);
    // Clearing the source's flags leaves it nothing to pop.
    m_bGraphicState = std::exchange(other.m_bGraphicState, false);
    m_bScaleState = std::exchange(other.m_bScaleState, false);
    m_bChainState = std::exchange(other.m_bChainState, false);
}

// Pops in the reverse order of the constructor's pushes: Push5, Push21, then the graphic state. A
// second call returns at once because the canvas has been let go.
void AutoRemoveAdditionalScale::Close() noexcept {
    if (!m_ipCanvas)
        return;
    // The chain is asked again only when something of it is to be popped.
    const ComPtr<IZKRTransformationChain> chain =
        m_bChainState || m_bScaleState ? TakeChain(m_ipCanvas.Get()) : nullptr;
    if (chain) {
        if (m_bChainState)
            chain->Pop6();
        if (m_bScaleState)
            chain->Pop22();
    }
    // Does not depend on the chain: the graphic state is popped even when the chain can no longer
    // be had.
    if (m_bGraphicState)
        m_ipCanvas->PopGraphicState();
    m_bGraphicState = m_bScaleState = m_bChainState = false;
    m_ipCanvas = nullptr;
}

}  // namespace ZKR
