/*
 * Implements a fill effect whose type and radius drive everything it answers: how far it reaches,
 * how it sets up the canvas brush, and what it saves. Tests can override the reach and script
 * failures of set-up and duplication. Those overrides stay out of the stream, which carries only
 * version, type and radius.
 */
#include "support/painting/TestFillEffect.h"

#include "engine/canvas/IZKRBrush.h"
#include "engine/canvas/IZKRCanvas.h"
#include "ostrivel/IZKRPattern.h"
#include "qoncore/Stream.h"

namespace ZKRTest {

ComPtr<TestFillEffect> TestFillEffect::Create(zoltZKRFillEffectType type, double radius) {
    RegisterTestPaintingClasses();
    return MakeComObject<TestFillEffect>(type, radius);
}

HRESULT TestFillEffect::get_EffectType(zoltZKRFillEffectType* pValue) {
    if (!pValue)
        return E_POINTER;
    *pValue = m_type;
    return S_OK;
}

HRESULT TestFillEffect::get_Radius(double* pValue) {
    if (!pValue)
        return E_POINTER;
    *pValue = m_radius;
    return S_OK;
}

// Zero is accepted and makes SetupEffect turn the brush effect off.
HRESULT TestFillEffect::put_Radius(double radius) {
    if (radius < 0.0)
        return E_INVALIDARG;
    m_radius = radius;
    SetDirty();
    return S_OK;
}

HRESULT TestFillEffect::QueryInflateCoefs(double* factor, double* pValue) {
    if (!factor || !pValue)
        return E_POINTER;
    // With radius 2, a soft edge answers (1, 2) and any other type (1, 0), unless a test has set
    // its own pair.
    if (m_ownPair) {
        *factor = m_factor;
        *pValue = m_value;
    } else {
        *factor = 1.0;
        *pValue = m_type == zoltZKRFillEffectSoftedge ? m_radius : 0.0;
    }
    return S_OK;
}

HRESULT TestFillEffect::IsCompatibleWithPattern(IZKRPattern* piPattern, VARIANT_BOOL* pbYesNo) {
    if (!pbYesNo)
        return E_POINTER;
    zoltZKRPatternType type = zoltZKRPatternType(0);
    if (piPattern)
        piPattern->get_Type(&type);
    // The family is tested as a bit within the type word, while solid must match exactly. A
    // refusal returns S_FALSE, which is still a success code, so FAILED does not detect it.
    const bool yes = type == zoltZKRPatternSolid || (type & zoltZKRPatternFamilyBrush) != 0;
    *pbYesNo = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

HRESULT TestFillEffect::SetupEffect(IZKRCanvas* piCanvas) {
    if (!piCanvas)
        return E_POINTER;
    // Logged before the scripted result is looked at, so a refused set-up still shows in the
    // record.
    Log("FillEffect.SetupEffect");
    if (FAILED(m_setupResult))
        return m_setupResult;
    ComPtr<IZKRBrush> brush;
    HRESULT hr = piCanvas->get_Brush(brush.Put());
    if (FAILED(hr) || !brush)
        return FAILED(hr) ? hr : E_FAIL;
    // The type number is handed to the brush unchanged, so both numberings must agree. The kind is
    // set first; the radius follows only when it is positive.
    hr = brush->put_Effect(m_radius > 0.0 ? LONG(m_type) : zoltZKRBrushEffectNone);
    if (FAILED(hr) || !(m_radius > 0.0))
        return hr;
    // A brush without this interface keeps the result of put_Effect, and its radius is not set.
    if (ComPtr<IZKRBrushEffect> effect = QueryAs<IZKRBrushEffect>(brush.Get()))
        hr = effect->put_Radius(m_radius);
    return hr;
}

HRESULT TestFillEffect::Scale(double factor) {
    m_radius *= factor;
    return S_OK;
}

HRESULT TestFillEffect::ClearCache() {
    ++m_clearCacheCount;
    return S_OK;
}

HRESULT TestFillEffect::Duplicate(IZKRFillOpEffect** ppiCopy) {
    if (!ppiCopy)
        return E_POINTER;
    *ppiCopy = nullptr;
    if (FAILED(m_duplicateResult))
        return m_duplicateResult;
    // The copy starts with no scripted failures, no log lines and no attached canvas; only type,
    // radius and the inflate pair carry over.
    ComPtr<TestFillEffect> copy = Create(m_type, m_radius);
    if (!copy)
        return E_OUTOFMEMORY;
    copy->m_factor = m_factor;
    copy->m_value = m_value;
    copy->m_ownPair = m_ownPair;
    *ppiCopy = copy.Detach();
    return S_OK;
}

HRESULT TestFillEffect::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_TestFillEffect;
    return S_OK;
}

HRESULT TestFillEffect::Save(IStream* stream, BOOL clearDirty) {
    // Field order and widths must match Load: 2 + 4 + 8 = 14 bytes.
    HRESULT hr = Qon::QonStreamWrite(stream, int16_t{1});
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, int32_t(m_type));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, m_radius);
    return SaveCompleted(hr, clearDirty);
}

// Reads into locals and assigns only after every read succeeds, so a short stream or a version
// other than 1 leaves the effect unchanged.
HRESULT TestFillEffect::Load(IStream* stream) {
    int16_t version = 0;
    int32_t type = 0;
    double radius = 0.0;
    HRESULT hr = Qon::QonStreamReadExact(stream, &version);
    if (SUCCEEDED(hr) && version != 1)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &type);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &radius);
    if (FAILED(hr))
        return hr;
    m_type = zoltZKRFillEffectType(type);
    m_radius = radius;
    SetDirty(false);
    return S_OK;
}

}  // namespace ZKRTest
