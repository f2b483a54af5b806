// Pops the graphic state a routine pushed, when the push succeeded.
//
//   ZKR::GraphicStateGuard pushed(canvas, canvas->PushGraphicState(zoltZKRGraphicStateLocal));
//   if (FAILED(pushed.PushResult())) return pushed.PushResult();
#pragma once

#include "com/ComPtr.h"
#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

class GraphicStateGuard {
public:
    // Built right after the routine's own PushGraphicState with its result.
    GraphicStateGuard(IZKRCanvas* canvas, HRESULT pushResult) noexcept
        : m_canvas(canvas), m_done(FAILED(pushResult) || !canvas), m_pushResult(pushResult) {}
    ~GraphicStateGuard() { Pop(); }
    GraphicStateGuard(const GraphicStateGuard&) = delete;
    GraphicStateGuard& operator=(const GraphicStateGuard&) = delete;

    // Pops now (once) and lets the canvas go.
    void Pop() noexcept {
        if (!m_done) {
            m_done = true;
            m_canvas->PopGraphicState();
        }
        m_canvas = nullptr;
    }
    // Hands the pop to someone else: the guard pops nothing.
    void Release() noexcept {
        m_done = true;
        m_canvas = nullptr;
    }
    HRESULT PushResult() const { return m_pushResult; }

private:
    ComPtr<IZKRCanvas> m_canvas;  // one reference until the guard ends
    bool m_done;                  // nothing (more) to pop
    HRESULT m_pushResult;
};

}  // namespace ZKR
