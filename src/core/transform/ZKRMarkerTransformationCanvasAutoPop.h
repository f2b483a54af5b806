// Undoes what ZKRMarkerTransformationHelper::BeginCurrentMarkerLocation
// pushed: the canvas's graphic state and the chain's two location pushes,
// each only when its push succeeded.
#pragma once

#include "com/ComPtr.h"
#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

class ZKRMarkerTransformationCanvasAutoPop {
public:
    // An inert guard: nothing was pushed, nothing is popped.
    ZKRMarkerTransformationCanvasAutoPop() = default;
    ZKRMarkerTransformationCanvasAutoPop(ZKRMarkerTransformationCanvasAutoPop&& other) noexcept;
    ZKRMarkerTransformationCanvasAutoPop& operator=(
        ZKRMarkerTransformationCanvasAutoPop&& other) noexcept;
    ZKRMarkerTransformationCanvasAutoPop(const ZKRMarkerTransformationCanvasAutoPop&) = delete;
    ZKRMarkerTransformationCanvasAutoPop& operator=(const ZKRMarkerTransformationCanvasAutoPop&) =
        delete;
    ~ZKRMarkerTransformationCanvasAutoPop();

    // Whether anything is left to pop.
    bool IsActive() const { return m_ipCanvas != nullptr; }

private:
    friend class ZKRMarkerTransformationHelper;
    explicit ZKRMarkerTransformationCanvasAutoPop(IZKRCanvas* canvas) : m_ipCanvas(canvas) {}
    void End() noexcept;
    void TakeFrom(ZKRMarkerTransformationCanvasAutoPop& other) noexcept;

    ComPtr<IZKRCanvas> m_ipCanvas;
    bool m_bGraphicState = false;  // PushGraphicState succeeded
    bool m_bChainState = false;    // IZKRTransformationChain::Push5 succeeded
    bool m_bLocation = false;      // IZKRTransformationChain::Push21 succeeded
};

}  // namespace ZKR
