// Clears the canvas's current text on every exit once the canvas accepted
// it (SetTextInBox, SetTextInArea, SetCharacterText).
//
//   ZKR::CurrentTextGuard text(canvas);
//   HRESULT hr = canvas->SetTextInBox(formatted, w, h, wrap);
//   text.Accepted(hr);
//   if (FAILED(hr)) return hr;   // nothing to clear
#pragma once

#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

class CurrentTextGuard {
public:
    explicit CurrentTextGuard(IZKRCanvas* canvas) noexcept : m_canvas(canvas) {}
    ~CurrentTextGuard() {
        if (!m_inactive)
            m_canvas->ClearCurrentText();
    }
    CurrentTextGuard(const CurrentTextGuard&) = delete;
    CurrentTextGuard& operator=(const CurrentTextGuard&) = delete;

    // The result of the call that gave the canvas its current text: a
    // success makes the guard active.
    void Accepted(HRESULT result) noexcept {
        if (SUCCEEDED(result) && m_canvas)
            m_inactive = false;
    }
    bool IsActive() const { return !m_inactive; }

private:
    bool m_inactive = true;          // the canvas holds no current text of this routine
    IZKRCanvas* m_canvas = nullptr;  // not counted
};

}  // namespace ZKR
