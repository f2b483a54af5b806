// The laid-out text a caller asked the text painter's drawing routine to keep
// on the canvas, together with the graphic state it was laid out in. The text
// must not outlive that state, so the routine hands both over: Close (or the
// end of the object) clears the current text first, then pops the state.
//
//   ZKR::KeptText kept;
//   hr = painter->DrawZKRGeometryImpl(canvas, geometry, type, flags, parts, &kept);
//   canvas->get_TextDrawn(&drawn);   // still the kept layout
//   kept.Close();
#pragma once

#include "com/ComPtr.h"
#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

class KeptText {
public:
    KeptText() = default;
    ~KeptText() { Close(); }
    KeptText(const KeptText&) = delete;
    KeptText& operator=(const KeptText&) = delete;

    // Takes over a laid-out text and the pushed state around it; whatever
    // was kept before is closed first.
    void Keep(IZKRCanvas* canvas) noexcept {
        Close();
        m_canvas = canvas;
    }
    // Clears the text, then pops its state (once).
    void Close() noexcept {
        if (m_canvas) {
            m_canvas->ClearCurrentText();
            m_canvas->PopGraphicState();
            m_canvas = nullptr;
        }
    }
    bool HoldsText() const { return m_canvas != nullptr; }

private:
    ComPtr<IZKRCanvas> m_canvas;  // set while a text and its state are kept
};

}  // namespace ZKR
