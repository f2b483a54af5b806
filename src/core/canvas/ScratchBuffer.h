// Keeps the canvas's lent scratch buffer and gives it back on every path.
#pragma once

#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

class ScratchBuffer {
public:
    explicit ScratchBuffer(IZKRCanvas* canvas) : m_canvas(canvas) {
        // Any cookie value, 0 included, may name a lent buffer.
        m_lent = SUCCEEDED(canvas->BorrowScratchBuffer(&m_buffer, &m_size, &m_cookie));
        if (!m_lent) {
            // No buffer lent: the conversion works without one.
            m_buffer = nullptr;
            m_size = 0;
        }
    }
    ~ScratchBuffer() {
        if (m_lent)
            m_canvas->ReturnScratchBuffer(m_cookie);
    }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    BYTE* Data() const { return m_buffer; }
    LONG Size() const { return m_size; }

private:
    IZKRCanvas* m_canvas;
    BYTE* m_buffer = nullptr;
    LONG m_size = 0;
    LONG m_cookie = 0;
    bool m_lent = false;
};

}  // namespace ZKR
