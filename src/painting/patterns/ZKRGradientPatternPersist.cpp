// The gradient pattern's stream block (version 2):
//   i16 version; u32 gradient type; f64 rotation; f64 size; i32 interval
//   count; u32 size units; colour ramp (object).
// Version 1 has the same layout. Stored values are taken without range
// tests; the transformation is not stored.
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "painting/patterns/ZKRGradientPattern.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 2;

}  // namespace

HRESULT ZKRGradientPattern::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRGradientPattern;
    return S_OK;
}

HRESULT ZKRGradientPattern::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, static_cast<uint32_t>(m_GradientType));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, m_Rotation);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, m_Size);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, m_IntervalCount);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(pStm, static_cast<uint32_t>(m_SizeUnits));
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(pStm, m_ipColorRamp.Get(), fClearDirty);
    return SaveCompleted(hr, fClearDirty);
}

HRESULT ZKRGradientPattern::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    m_ipColorArray = nullptr;
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
    if (FAILED(hr))
        return hr;
    m_bTextureDirty = true;
    // Every field must arrive whole: a truncated block never loads as if it
    // held zeros. Fields read before a failure keep their new values.
    uint32_t type = 0;
    hr = Qon::QonStreamReadExact(pStm, &type);
    if (FAILED(hr))
        return hr;
    m_GradientType = static_cast<zoltZKRGradientType>(type);
    hr = Qon::QonStreamReadExact(pStm, &m_Rotation);
    if (FAILED(hr))
        return hr;
    hr = Qon::QonStreamReadExact(pStm, &m_Size);
    if (FAILED(hr))
        return hr;
    hr = Qon::QonStreamReadExact(pStm, &m_IntervalCount);
    if (FAILED(hr))
        return hr;
    uint32_t units = 0;
    hr = Qon::QonStreamReadExact(pStm, &units);
    if (FAILED(hr))
        return hr;
    m_SizeUnits = static_cast<zoltZKRUnits>(units);
    m_ipColorRamp = nullptr;
    hr = Qon::LoadObjectAs<IZKRColorRamp>(pStm, m_ipColorRamp.Put());
    if (FAILED(hr))
        return hr;
    SetDirty(false);
    return S_OK;
}

}  // namespace ZKR
