// Brackets a drawing routine's changes to the canvas with SaveState and
// RestoreState. A canvas whose mode word has zoltZKRCanvasModeNoSaveState is
// never saved or restored; with the skip flag the canvas is not even asked.
//
//   HRESULT hr;
//   ZKR::CanvasStateGuard state(canvas, &hr, !m_bSaveCanvasState);
//   if (FAILED(hr)) return hr;   // the routine decides; nothing to undo
#pragma once

#include "com/Types.h"

struct IZKRCanvas;

namespace ZKR {

class CanvasStateGuard {
public:
    // `result` (optional) receives S_OK, or the failure of SaveState, after
    // which nothing is restored. A null canvas gives E_POINTER and nothing
    // is saved.
    CanvasStateGuard(IZKRCanvas* canvas, HRESULT* result, bool skip) noexcept;
    ~CanvasStateGuard() { Restore(); }
    CanvasStateGuard(const CanvasStateGuard&) = delete;
    CanvasStateGuard& operator=(const CanvasStateGuard&) = delete;

    // Restores the saved state now; later calls and the destructor do nothing.
    void Restore() noexcept;
    bool IsSaved() const { return m_canvas != nullptr; }
    LONG Cookie() const { return m_cookie; }

private:
    IZKRCanvas* m_canvas = nullptr;  // not counted; null when nothing was saved
    LONG m_cookie = -1;
};

}  // namespace ZKR
