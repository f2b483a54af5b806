/*
 * Pops the canvas and chain states recorded in its flags, once, when the guard is destroyed or
 * assigned over. Moving hands the canvas and the flags to the new guard, so two guards never pop
 * the same push.
 */
#include "core/transform/ZKRMarkerTransformationCanvasAutoPop.h"

#include <utility>

#include "engine/canvas/IZKRTransformationChain.h"
#include "qoncore/Assert.h"

namespace ZKR {

// Overwrites the flags without popping, so a guard that may still hold pushes has to call End
// first, as the move assignment does.
void ZKRMarkerTransformationCanvasAutoPop::TakeFrom(
    ZKRMarkerTransformationCanvasAutoPop& other) noexcept {
    m_ipCanvas = std::move(other.m_ipCanvas);
    m_bGraphicState = std::exchange(other.m_bGraphicState, false);
    m_bChainState = std::exchange(other.m_bChainState, false);
    m_bLocation = std::exchange(other.m_bLocation, false);
}

ZKRMarkerTransformationCanvasAutoPop::ZKRMarkerTransformationCanvasAutoPop(
    ZKRMarkerTransformationCanvasAutoPop&& other) noexcept {
    TakeFrom(other);
}

ZKRMarkerTransformationCanvasAutoPop& ZKRMarkerTransformationCanvasAutoPop::operator=(
    ZKRMarkerTransformationCanvasAutoPop&& other) noexcept {
    // Without this test a self-assignment would pop the guard's own states too early.
    if (this != &other) {
        End();
        TakeFrom(other);
    }
    return *this;
}

ZKRMarkerTransformationCanvasAutoPop::~ZKRMarkerTransformationCanvasAutoPop() {
    End();
}

void ZKRMarkerTransformationCanvasAutoPop::End() noexcept {
    if (!m_ipCanvas)
        return;
    // End also runs from the destructor and is noexcept, so an escaping exception would terminate
    // the program.
    try {
        if (m_bGraphicState)
            m_ipCanvas->PopGraphicState();
        if (m_bChainState || m_bLocation) {
            ComPtr<IZKRTransformationChain> ipTransformationChain;
            m_ipCanvas->get_TransformationChain(ipTransformationChain.Put());
            if (!ipTransformationChain) {
                ZOLT_REPORT("ipTransformationChain");
            } else {
                // The chain's pushes are undone in reverse: Push21 came last, so Pop22 goes first.
                if (m_bLocation)
                    ipTransformationChain->Pop22();
                if (m_bChainState)
                    ipTransformationChain->Pop6();
            }
        }
    } catch (...) {
    }
    m_bGraphicState = m_bChainState = m_bLocation = false;
    m_ipCanvas.Reset();
}

}  // namespace ZKR
