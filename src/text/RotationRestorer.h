// Puts the painter's rotation back at the end of a scope when it was
// replaced for a layout.
#pragma once

#include "ostrivel/IZKRTextPainter.h"

namespace ZKR {

// Restores the painter's rotation when it was replaced.
class RotationRestorer {
public:
    explicit RotationRestorer(IZKRTextPainter* painter) : m_painter(painter) {
        m_painter->get_Rotation(&m_saved);
    }
    ~RotationRestorer() {
        if (m_replaced)
            m_painter->put_Rotation(m_saved);
    }
    RotationRestorer(const RotationRestorer&) = delete;
    RotationRestorer& operator=(const RotationRestorer&) = delete;
    void Replace(double angle) {
        m_replaced = true;
        m_painter->put_Rotation(angle);
    }
    double Saved() const { return m_saved; }

private:
    IZKRTextPainter* m_painter;
    double m_saved = 0.0;
    bool m_replaced = false;
};

}  // namespace ZKR
