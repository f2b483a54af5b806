// The simple fill op: its stream block.
//
//   i16 version (3)
//   u8  enabled            (1 or 0)
//   u8  save canvas state  (from version 2)
//   u8  colour lock        (from version 3)
//   object pattern, object geometric effect, object fill effect
#include <cmath>

#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "painting/ops/ZKRSimpleFillOp.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 3;

HRESULT WriteFlag(IStream* stream, bool flag) {
    return Qon::QonStreamWrite(stream, uint8_t(flag ? 1 : 0));
}

HRESULT ReadFlag(IStream* stream, bool* flag) {
    uint8_t byte = 0;
    const HRESULT hr = Qon::QonStreamReadExact(stream, &byte);
    if (SUCCEEDED(hr))
        *flag = byte != 0;
    return hr;
}

// Whether a loaded fill effect can run over the pattern: the effect accepts
// it and has a radius above 0 (a NaN radius passes).
bool KeepsFillEffect(IZKRFillOpEffect* effect, IZKRPattern* pattern) {
    VARIANT_BOOL compatible = VARIANT_FALSE;
    if (FAILED(effect->IsCompatibleWithPattern(pattern, &compatible)) || compatible == 0)
        return false;
    double radius = 0.0;
    if (FAILED(effect->get_Radius(&radius)))
        return false;
    return !(radius <= 0.0);
}

}  // namespace

HRESULT ZKRSimpleFillOp::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRSimpleFillOp;
    return S_OK;
}

HRESULT ZKRSimpleFillOp::IsDirty() {
    const ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(m_ipPattern.Get());
    return persist && persist->IsDirty() == S_OK ? S_OK : S_FALSE;
}

HRESULT ZKRSimpleFillOp::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
    if (SUCCEEDED(hr))
        hr = WriteFlag(pStm, IsEnabled());
    if (SUCCEEDED(hr))
        hr = WriteFlag(pStm, m_bSaveCanvasState);
    if (SUCCEEDED(hr))
        hr = WriteFlag(pStm, m_bColorLock);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(pStm, m_ipPattern.Get(), fClearDirty);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(pStm, m_ipEffect.Get(), fClearDirty);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(pStm, m_ipFillEffect.Get(), fClearDirty);
    return SaveCompleted(hr, fClearDirty);
}

HRESULT ZKRSimpleFillOp::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    int16_t version = 0;
    HRESULT hr = ZKR::ReadBlockVersion(pStm, c_Version, &version);
    if (FAILED(hr))
        return hr;
    // Versions 0 and 1 hold the enabled flag and the objects alone; a
    // negative version was never written.
    if (version < 0)
        return E_FAIL;

    // Flags an older block lacks keep their current values. Nothing is
    // replaced unless the whole block loads.
    bool enabled = IsEnabled();
    bool saveCanvasState = m_bSaveCanvasState;
    bool colorLock = m_bColorLock;
    hr = ReadFlag(pStm, &enabled);
    if (SUCCEEDED(hr) && version >= 2)
        hr = ReadFlag(pStm, &saveCanvasState);
    if (SUCCEEDED(hr) && version >= 3)
        hr = ReadFlag(pStm, &colorLock);
    ComPtr<IZKRPattern> pattern;
    ComPtr<IZKRGeometricEffect> effect;
    ComPtr<IZKRFillOpEffect> fillEffect;
    if (SUCCEEDED(hr))
        hr = Qon::LoadObjectAs<IZKRPattern>(pStm, pattern.Put());
    if (SUCCEEDED(hr))
        hr = Qon::LoadObjectAs<IZKRGeometricEffect>(pStm, effect.Put());
    if (SUCCEEDED(hr))
        hr = Qon::LoadObjectAs<IZKRFillOpEffect>(pStm, fillEffect.Put());
    if (FAILED(hr))
        return hr;

    if (fillEffect && !KeepsFillEffect(fillEffect.Get(), pattern.Get()))
        fillEffect = nullptr;
    m_bEnabled = enabled ? VARIANT_TRUE : VARIANT_FALSE;
    m_bSaveCanvasState = saveCanvasState;
    m_bColorLock = colorLock;
    m_ipPattern = std::move(pattern);
    m_ipEffect = std::move(effect);
    m_ipFillEffect = std::move(fillEffect);
    SetDirty(false);
    return S_OK;
}

}  // namespace ZKR
