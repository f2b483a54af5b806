// The gradient pattern's properties, copying, visiting and clipping query.
#include "painting/patterns/ZKRGradientPattern.h"

#include <new>

#include "core/nesting/NestingGuard.h"
#include "qoncore/Assert.h"

namespace ZKR {

namespace {

constexpr uint32_t c_LastGradientType = zoltZKRGradientCircular;

// The clipping answer: S_OK and VARIANT_TRUE, or S_FALSE and VARIANT_FALSE.
HRESULT AnswerClipping(bool required, VARIANT_BOOL* pbRequired) {
    if (pbRequired)
        *pbRequired = required ? VARIANT_TRUE : VARIANT_FALSE;
    return required ? S_OK : S_FALSE;
}

}  // namespace

HRESULT ZKRGradientPattern::get_Type(zoltZKRPatternType* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = zoltZKRPatternGradient;
    return S_OK;
}

HRESULT ZKRGradientPattern::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    // Every type sets the brush; the buffered bands set the pen too.
    *pGraphicStateMask = m_GradientType == zoltZKRGradientBuffered ? 3 : 1;
    return S_OK;
}

HRESULT ZKRGradientPattern::IsVisible(short* pbVisible) {
    const bool visible = bool(m_ipColorRamp);
    if (pbVisible != nullptr)
        *pbVisible = visible ? VARIANT_TRUE : VARIANT_FALSE;
    return visible ? S_OK : S_FALSE;
}

HRESULT ZKRGradientPattern::Scale(double factor) {
    // Relative sizes follow the geometry by themselves; of the absolute
    // sizes only the buffered bands' width scales with the symbol.
    if (m_GradientType == zoltZKRGradientBuffered && m_SizeUnits == zoltZKRUnitsAbsolute) {
        m_Size *= factor;
        SetDirty();
    }
    return S_OK;
}

HRESULT ZKRGradientPattern::Duplicate(IZKRPattern** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    ComPtr<ZKRGradientPattern> copy =
        ComPtr<ZKRGradientPattern>::Attach(new (std::nothrow) ZKRGradientPattern());
    if (!copy)
        return E_OUTOFMEMORY;
    copy->m_GradientType = m_GradientType;
    copy->m_Rotation = m_Rotation;
    copy->m_Size = m_Size;
    copy->m_IntervalCount = m_IntervalCount;
    copy->m_SizeUnits = m_SizeUnits;
    // A pattern without a ramp copies to one without a ramp, as a clone
    // does; only a ramp that cannot be copied fails the copy.
    if (m_ipColorRamp) {
        ComPtr<IClone> source = m_ipColorRamp.As<IClone>();
        if (!source)
            return E_FAIL;
        ComPtr<IClone> clone;
        const HRESULT hr = source->Clone(clone.Put());
        if (FAILED(hr))
            return hr;
        copy->m_ipColorRamp = clone.As<IZKRColorRamp>();
    }
    *ppiCopy = static_cast<IZKRGradientPattern*>(copy.Detach());
    return S_OK;
}

HRESULT ZKRGradientPattern::QueryClippingRequired(IZKRCanvas* piCanvas, zoltZKRPaintingOp op,
                                                  VARIANT_BOOL* pbRequired) {
    ZOLT_CHECK_POINTER(piCanvas);
    // The continuous types (and any unknown type) paint inside the geometry.
    if (static_cast<uint32_t>(m_GradientType) > zoltZKRGradientBuffered)
        return AnswerClipping(false, pbRequired);
    const CanvasCapabilities capabilities = QueryCanvasCapabilities(piCanvas);
    // Bands of types 0 to 2 cover the whole rotated extent; the overpainting
    // and FWM routes of type 3 fill with pens that reach outside the
    // outline, while its buffered route stays inside it.
    if (m_GradientType != zoltZKRGradientBuffered)
        return AnswerClipping(true, pbRequired);
    return AnswerClipping(
        op == zoltZKRPaintingOpFill && (capabilities.fwmOffered || capabilities.overpaintSafe),
        pbRequired);
}

HRESULT ZKRGradientPattern::SetTransformation(const Trelmar::Transformation2D* transformation) {
    ZOLT_CHECK_POINTER(transformation);
    m_Transformation = *transformation;
    return S_OK;
}

HRESULT ZKRGradientPattern::put_GradientType(zoltZKRGradientType type) {
    if (static_cast<uint32_t>(type) > c_LastGradientType)
        return E_INVALIDARG;
    m_ipColorArray = nullptr;
    if (type != m_GradientType) {
        m_GradientType = type;
        m_bTextureDirty = true;
        SetDirty();
    }
    return S_OK;
}

HRESULT ZKRGradientPattern::get_GradientType(zoltZKRGradientType* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = m_GradientType;
    return S_OK;
}

HRESULT ZKRGradientPattern::put_Rotation(double radians) {
    m_Rotation = radians;
    SetDirty();
    return S_OK;
}

HRESULT ZKRGradientPattern::get_Rotation(double* pAngle) {
    ZOLT_CHECK_POINTER(pAngle);
    *pAngle = m_Rotation;
    return S_OK;
}

HRESULT ZKRGradientPattern::put_IntervalCount(int intervals) {
    m_ipColorArray = nullptr;
    m_IntervalCount = intervals;
    SetDirty();
    return S_OK;
}

HRESULT ZKRGradientPattern::get_IntervalCount(int* pIntervals) {
    ZOLT_CHECK_POINTER(pIntervals);
    *pIntervals = m_IntervalCount;
    return S_OK;
}

HRESULT ZKRGradientPattern::putref_ColorRamp(IZKRColorRamp* ramp) {
    m_ipColorArray = nullptr;
    m_ipColorRamp = ramp;  // the new reference is taken before the old one goes
    m_bTextureDirty = true;
    SetDirty();
    return S_OK;
}

HRESULT ZKRGradientPattern::get_ColorRamp(IZKRColorRamp** ppiColorRamp) {
    ZOLT_CHECK_POINTER(ppiColorRamp);
    return m_ipColorRamp.CopyTo(ppiColorRamp);
}

HRESULT ZKRGradientPattern::SetGradientSize(double size, zoltZKRUnits units) {
    if (size < 0.0 || (units == zoltZKRUnitsRelative && size > 1.0)) {
        ZOLT_REPORT("0");
        return E_INVALIDARG;
    }
    m_Size = size;
    m_SizeUnits = units;
    SetDirty();
    return S_OK;
}

HRESULT ZKRGradientPattern::GetGradientSize(double* pValue, zoltZKRUnits* pUnits) {
    ZOLT_CHECK(pValue && pUnits, E_POINTER);
    *pValue = m_Size;
    *pUnits = m_SizeUnits;
    return S_OK;
}

HRESULT ZKRGradientPattern::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    // Without a visitor there is nothing to call.
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    // The ramp is no child of the walk, so the visitor's answer is not used.
    short visitChildren = VARIANT_FALSE;
    piVisitor->VisitPattern(static_cast<IZKRGradientPattern*>(this), &visitChildren, pbStop);
    piVisitor->Leave();
    return S_OK;
}

}  // namespace ZKR
