// The text painter's own offsets and rotation behind IZKRTextPainter. They
// are apart from the marker transformation's offsets and rotation, whose
// operations carry the same names on IZKRMarkerTransformation.
#pragma once

#include <cmath>

#include "com/ComObject.h"
#include "ostrivel/IZKRTextPainter.h"
#include "qoncore/Assert.h"

namespace ZKR {

class ZKRTextPainterWrapper : public IZKRTextPainter {
public:
    using ZoltInterfaces = TypeList<IZKRTextPainter>;

    HRESULT put_OffsetX(double offset) override {
        m_textOffsetX = offset;
        return S_OK;
    }
    HRESULT get_OffsetX(double* pOffset) override {
        ZOLT_CHECK_POINTER(pOffset);
        *pOffset = m_textOffsetX;
        return S_OK;
    }
    HRESULT put_OffsetY(double offset) override {
        m_textOffsetY = offset;
        return S_OK;
    }
    HRESULT get_OffsetY(double* pOffset) override {
        ZOLT_CHECK_POINTER(pOffset);
        *pOffset = m_textOffsetY;
        return S_OK;
    }
    HRESULT put_Rotation(double radians) override {
        SetTextRotation(radians);
        return S_OK;
    }
    HRESULT get_Rotation(double* pv) override {
        ZOLT_CHECK_POINTER(pv);
        *pv = m_textRotation;
        return S_OK;
    }

    double TextOffsetX() const { return m_textOffsetX; }
    double TextOffsetY() const { return m_textOffsetY; }
    double TextRotation() const { return m_textRotation; }
    double TextRotationCos() const { return m_textCos; }
    double TextRotationSin() const { return m_textSin; }

protected:
    ZKRTextPainterWrapper() = default;
    ZKRTextPainterWrapper(const ZKRTextPainterWrapper&) = delete;
    ZKRTextPainterWrapper& operator=(const ZKRTextPainterWrapper&) = delete;

    void SetTextOffsets(double x, double y) {
        m_textOffsetX = x;
        m_textOffsetY = y;
    }
    // The angle with its cosine and sine, which always belong to it.
    void SetTextRotation(double radians) {
        m_textRotation = radians;
        m_textCos = std::cos(radians);
        m_textSin = std::sin(radians);
    }

private:
    double m_textOffsetX = 0.0;
    double m_textOffsetY = 0.0;
    double m_textRotation = 0.0;
    double m_textCos = 1.0;
    double m_textSin = 0.0;
};

}  // namespace ZKR
