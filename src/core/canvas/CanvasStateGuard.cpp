/*
 * Saves the canvas state on construction unless skipped or switched off by the mode word, and
 * restores it at most once. A non-null m_canvas is the record of a successful save.
 */
#include "core/canvas/CanvasStateGuard.h"

#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

CanvasStateGuard::CanvasStateGuard(IZKRCanvas* canvas, HRESULT* result, bool skip) noexcept {
    HRESULT hr = S_OK;
    if (!skip) {
        if (!canvas) {
            hr = E_POINTER;
        } else {
            // A mode word that cannot be read counts as 0.
            LONG modes = 0;
            canvas->get_Modes(&modes);
            if (!(modes & zoltZKRCanvasModeNoSaveState)) {
                hr = canvas->SaveState(&m_cookie);
                if (SUCCEEDED(hr))
                    m_canvas = canvas;
            }
        }
    }
    if (result)
        *result = hr;
}

void CanvasStateGuard::Restore() noexcept {
    if (IZKRCanvas* canvas = m_canvas) {
        // Cleared first, so a second call finds nothing to restore.
        m_canvas = nullptr;
        canvas->RestoreState(m_cookie);
    }
}

}  // namespace ZKR
