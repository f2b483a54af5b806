// Closes one cookie bracket of the canvas (BeginClip, BeginHalo, Call99,
// BeginTransparencyGroup, ...) with RestoreState, when its opening
// succeeded. A failed opening opens nothing, so nothing is closed: the guard
// never hands RestoreState a cookie it was not given.
//
//   ZKR::CanvasBracketGuard halo(canvas);
//   if (halo.Open(canvas->BeginHalo(size, color, halo.CookieSlot()))) { ...draw... }
#pragma once

#include "com/ComPtr.h"
#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

class CanvasBracketGuard {
public:
    explicit CanvasBracketGuard(IZKRCanvas* canvas) noexcept : m_canvas(canvas) {}
    ~CanvasBracketGuard() { Close(); }
    CanvasBracketGuard(const CanvasBracketGuard&) = delete;
    CanvasBracketGuard& operator=(const CanvasBracketGuard&) = delete;

    // Where the opening call writes its cookie (reset to -1 first).
    LONG* CookieSlot() noexcept {
        m_cookie = -1;
        return &m_cookie;
    }
    // Takes the opening call's result: true when the bracket is now open.
    bool Open(HRESULT openResult) noexcept {
        m_open = SUCCEEDED(openResult) && m_cookie >= 0 && m_canvas;
        return m_open;
    }
    // The bracket is closed by an enclosing one: the guard lets it go.
    void Release() noexcept { m_open = false; }
    // Closes now (once).
    void Close() noexcept {
        if (m_open) {
            m_open = false;
            m_canvas->RestoreState(m_cookie);
        }
    }
    bool IsOpen() const noexcept { return m_open; }
    LONG Cookie() const noexcept { return m_cookie; }

private:
    ComPtr<IZKRCanvas> m_canvas;
    LONG m_cookie = -1;
    bool m_open = false;
};

}  // namespace ZKR
