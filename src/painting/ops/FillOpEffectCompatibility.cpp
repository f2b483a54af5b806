/*
 * Answers what fill-op effects share without keeping state: whether a pattern suits them, and the
 * checked reading and writing of a radius that the effect itself stores.
 */
#include "painting/ops/FillOpEffectCompatibility.h"

#include "qoncore/Assert.h"

namespace ZKR {

HRESULT FillOpEffectAcceptsPattern(IZKRPattern* piPattern, VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK_POINTER(pbYesNo);
    *pbYesNo = VARIANT_FALSE;
    if (piPattern == nullptr)
        return S_FALSE;
    zoltZKRPatternType type{};
    if (FAILED(piPattern->get_Type(&type)))
        return S_FALSE;
    const LONG word = static_cast<LONG>(type);
    // The solid type must match as a whole value, while the brush family is tested by its bits, so
    // a brush type passes whatever its other bits hold.
    if (word != zoltZKRPatternSolid && (word & zoltZKRPatternFamilyBrush) == 0)
        return S_FALSE;
    *pbYesNo = VARIANT_TRUE;
    return S_OK;
}

HRESULT GetFillOpEffectRadius(double radius, double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = radius;
    return S_OK;
}

HRESULT PutFillOpEffectRadius(double radius, double* stored) {
    if (radius < 0.0)
        return E_INVALIDARG;
    *stored = radius;
    return S_OK;
}

}  // namespace ZKR
