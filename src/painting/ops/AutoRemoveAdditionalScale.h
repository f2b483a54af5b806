// Takes the canvas's additional scale off while a marker placement runs:
// markers are placed in a space without it, and the scale is folded into
// the canvas's marker, text, local and page transformations instead. The
// canvas's transformations and the chain's state are pushed first and
// popped when the guard ends; each pop runs only when its push succeeded, so
// a failed push never takes off a state another caller pushed.
//
//   ZKR::AutoRemoveAdditionalScale scale(canvas, paintOp);
//   ... place markers ...
//   // the guard's end (or Close) puts everything back
#pragma once

#include "com/ComPtr.h"
#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

class AutoRemoveAdditionalScale {
public:
    // An inert guard: nothing was pushed, nothing is popped.
    AutoRemoveAdditionalScale() noexcept = default;
    // `paintOp` is the placement's: a fill placement (1) also maps the
    // chain from map space to page space.
    AutoRemoveAdditionalScale(IZKRCanvas* canvas, zoltZKRPaintOp paintOp) noexcept;
    AutoRemoveAdditionalScale(AutoRemoveAdditionalScale&& other) noexcept;
    AutoRemoveAdditionalScale& operator=(AutoRemoveAdditionalScale&& other) noexcept;
    AutoRemoveAdditionalScale(const AutoRemoveAdditionalScale&) = delete;
    AutoRemoveAdditionalScale& operator=(const AutoRemoveAdditionalScale&) = delete;
    ~AutoRemoveAdditionalScale() { Close(); }

    // Puts back what was pushed, now; later calls and the end do nothing.
    void Close() noexcept;
    bool IsOpen() const { return m_ipCanvas != nullptr; }

private:
    void TakeFrom(AutoRemoveAdditionalScale& other) noexcept;

    ComPtr<IZKRCanvas> m_ipCanvas;  // one reference while open
    bool m_bGraphicState = false;   // PushGraphicState succeeded
    bool m_bScaleState = false;     // IZKRTransformationChain::Push21 succeeded
    bool m_bChainState = false;     // IZKRTransformationChain::Push5 succeeded
};

}  // namespace ZKR
