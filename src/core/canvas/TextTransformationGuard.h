// Puts the canvas's text transformation back as it was when the guard was
// made, on every exit, unless the routine dismisses it (a graphic-state pop
// that restores it anyway, or nothing to restore).
//
//   ZKR::TextTransformationGuard text(canvas);
//   canvas->put_TextTransformation(&matrix);
#pragma once

#include "engine/canvas/IZKRCanvas.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

class TextTransformationGuard {
public:
    // Reads the text transformation now; `active` false makes a guard that
    // restores nothing.
    explicit TextTransformationGuard(IZKRCanvas* canvas, bool active = true) noexcept
        : m_canvas(active ? canvas : nullptr) {
        if (m_canvas && FAILED(m_canvas->get_TextTransformation(&m_saved)))
            m_canvas = nullptr;  // nothing known to put back
    }
    ~TextTransformationGuard() {
        if (m_canvas)
            m_canvas->put_TextTransformation(&m_saved);
    }
    TextTransformationGuard(const TextTransformationGuard&) = delete;
    TextTransformationGuard& operator=(const TextTransformationGuard&) = delete;

    void Dismiss() noexcept { m_canvas = nullptr; }

private:
    IZKRCanvas* m_canvas;  // not counted; null when nothing is restored
    Trelmar::Transformation2D m_saved;
};

}  // namespace ZKR
