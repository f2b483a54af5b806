// Small helpers of the simple fill op's routines.
#pragma once

#include "com/ComPtr.h"
#include "engine/canvas/IZKRCanvas.h"
#include "host/CancelTracker.h"
#include "ostrivel/IZKRPattern.h"

namespace ZKR {

// The cancel tracker the canvas hands out, or null when it offers none.
ComPtr<ICancelTracker> CanvasCancelTracker(IZKRCanvas* canvas);

// Whether a pattern type word lets fills use the pattern.
inline bool IsFillableType(zoltZKRPatternType type) {
    return (type & zoltZKRPatternFillable) != 0;
}

// The pattern's type word; 0 when it cannot be read.
zoltZKRPatternType PatternTypeOf(IZKRPattern* pattern);

// Closes a cookie bracket (clip, group) with RestoreState when it ends,
// unless it was closed already. Built after the Begin call with its result.
class FillBracket {
public:
    FillBracket() = default;
    ~FillBracket() { Close(); }
    FillBracket(const FillBracket&) = delete;
    FillBracket& operator=(const FillBracket&) = delete;

    // Takes the bracket `cookie` opened on `canvas`.
    void Opened(IZKRCanvas* canvas, LONG cookie) {
        m_canvas = canvas;
        m_cookie = cookie;
    }
    bool IsOpen() const { return m_canvas != nullptr; }
    // RestoreState now; its result (S_OK when nothing is open).
    HRESULT Close() noexcept {
        IZKRCanvas* canvas = m_canvas;
        m_canvas = nullptr;
        return canvas ? canvas->RestoreState(m_cookie) : S_OK;
    }

private:
    IZKRCanvas* m_canvas = nullptr;  // not counted: the routine holds the canvas
    LONG m_cookie = -1;
};

}  // namespace ZKR
