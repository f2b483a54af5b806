/*
 * Closes a marker's local transformation when its guard dies or is overwritten. A non-null canvas
 * is the sole sign that one is open, so moving the canvas moves the duty to close it.
 */
#include "core/transform/ZKRMarkerLocalTransformationAutoPop.h"

#include <utility>

#include "engine/canvas/IZKRTransformationChain.h"
#include "qoncore/Assert.h"

namespace ZKR {

ZKRMarkerLocalTransformationAutoPop::ZKRMarkerLocalTransformationAutoPop(
    ZKRMarkerLocalTransformationAutoPop&& other) noexcept
    : m_ipCanvas(std::move(other.m_ipCanvas)), m_bFlag(other.m_bFlag) {}

ZKRMarkerLocalTransformationAutoPop& ZKRMarkerLocalTransformationAutoPop::operator=(
    ZKRMarkerLocalTransformationAutoPop&& other) noexcept {
    if (this != &other) {
        // The transformation already held must be closed before its canvas is replaced, or it
        // would stay open. The self-assignment test keeps this call from closing a guard assigned
        // to itself.
        End();
        m_ipCanvas = std::move(other.m_ipCanvas);
        m_bFlag = other.m_bFlag;
    }
    return *this;
}

ZKRMarkerLocalTransformationAutoPop::~ZKRMarkerLocalTransformationAutoPop() {
    End();
}

void ZKRMarkerLocalTransformationAutoPop::End() noexcept {
    if (!m_ipCanvas)
        return;
    try {
        ComPtr<IZKRTransformationChain> ipTransformationChain;
        m_ipCanvas->get_TransformationChain(ipTransformationChain.Put());
        if (!ipTransformationChain) {
            ZOLT_REPORT("ipTransformationChain");
        } else {
            LONG numOfLocalTransformations = 0;
            ipTransformationChain->get_LocalTransformationCount(&numOfLocalTransformations);
            if (numOfLocalTransformations < 1) {
                // Nothing of ours is left to end; ending anyway would close another's.
                ZOLT_REPORT("numOfLocalTransformations > 0");
            } else {
                // These two calls come first, while the local transformation is still on the
                // chain.
                ipTransformationChain->put_Mode11(0);
                ipTransformationChain->Call15();
                ipTransformationChain->EndLocalTransformation();
            }
        }
    } catch (...) {
    }
    // Outside the try block, so the guard becomes inert even after an exception.
    m_ipCanvas.Reset();
}

}  // namespace ZKR
