/*
 * Keeps the settings of a soft-edge effect (radius, options and fringe image) and copies, scales,
 * saves and loads them. Changes to radius and options go through StoreAndMark and leave the cached
 * texture alone, while Load drops it because the fringe is replaced. Save and Load must handle the
 * same fields in the same order.
 */
#include "painting/ops/ZKRSoftedgeEffect.h"

#include <new>
#include <utility>

#include "engine/persist/BlockVersion.h"
#include "painting/ops/FillOpEffectCompatibility.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// Save writes this number and Load passes it to ReadBlockVersion, so a change to the stored fields
// needs a new value and a Load that copes with both.
constexpr int16_t c_Version = 1;

}  // namespace

HRESULT ZKRSoftedgeEffect::get_EffectType(zoltZKRFillEffectType* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = zoltZKRFillEffectSoftedge;
    return S_OK;
}

HRESULT ZKRSoftedgeEffect::get_Radius(double* pValue) {
    return GetFillOpEffectRadius(m_radius, pValue);
}

HRESULT ZKRSoftedgeEffect::put_Radius(double radius) {
    // The radius goes to the engine at each set-up: the texture does not depend on it.
    double accepted = m_radius;
    // The helper decides which value is kept. If it fails, neither the stored radius nor the dirty
    // state changes.
    const HRESULT hr = PutFillOpEffectRadius(radius, &accepted);
    if (SUCCEEDED(hr))
        StoreAndMark(m_radius, accepted);
    return hr;
}

// With the initial radius of 10 this gives a factor of 1.0 and a value of 10.0.
HRESULT ZKRSoftedgeEffect::QueryInflateCoefs(double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(pValue);
    // The soft edge reaches one radius beyond the filled area.
    *factor = 1.0;
    *pValue = m_radius;
    return S_OK;
}

HRESULT ZKRSoftedgeEffect::IsCompatibleWithPattern(IZKRPattern* piPattern, VARIANT_BOOL* pbYesNo) {
    return FillOpEffectAcceptsPattern(piPattern, pbYesNo);
}

HRESULT ZKRSoftedgeEffect::Scale(double factor) {
    // Calls build on each other: a radius of 10 scaled by 0.5 twice ends at 2.5.
    StoreAndMark(m_radius, m_radius * factor);
    return S_OK;
}

HRESULT ZKRSoftedgeEffect::Duplicate(IZKRFillOpEffect** ppiCopy) {
    // The output is nulled first, so a failed allocation or fringe clone leaves the caller with
    // null; the unfinished copy is released by its ComPtr.
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    ComPtr<ZKRSoftedgeEffect> copy =
        ComPtr<ZKRSoftedgeEffect>::Attach(new (std::nothrow) ZKRSoftedgeEffect());
    if (!copy)
        return E_OUTOFMEMORY;
    copy->m_radius = m_radius;
    copy->m_options = m_options;
    if (m_ipFringe) {
        const HRESULT hr = m_ipFringe->Clone(copy->m_ipFringe.Put());
        if (FAILED(hr))
            return hr;
    }
    // The copy's fringe is an image of its own: it makes its own texture.
    *ppiCopy = static_cast<IZKRSoftedgeEffect*>(copy.Detach());
    return S_OK;
}

HRESULT ZKRSoftedgeEffect::put_Options(zoltZKRSoftedgeOptions value) {
    // Options reach the engine at each set-up: the texture stays valid.
    StoreAndMark(m_options, static_cast<uint32_t>(value));
    return S_OK;
}

HRESULT ZKRSoftedgeEffect::get_Options(zoltZKRSoftedgeOptions* pvalue) {
    ZOLT_CHECK_POINTER(pvalue);
    *pvalue = static_cast<zoltZKRSoftedgeOptions>(m_options);
    return S_OK;
}

HRESULT ZKRSoftedgeEffect::get_Fringe(IZKRImage** ppiImage) {
    ZOLT_CHECK_POINTER(ppiImage);
    return m_ipFringe.CopyTo(ppiImage);
}

HRESULT ZKRSoftedgeEffect::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRSoftedgeEffect;
    return S_OK;
}

HRESULT ZKRSoftedgeEffect::Save(IStream* piStream, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(piStream);
    // Each write runs only if the one before succeeded, so the first failure is the code that
    // reaches SaveCompleted.
    HRESULT hr = Qon::QonStreamWrite(piStream, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(piStream, m_radius);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(piStream, m_options);
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(piStream, m_ipFringe.Get(), fClearDirty);
    return SaveCompleted(hr, fClearDirty);
}

HRESULT ZKRSoftedgeEffect::Load(IStream* piStream) {
    ZOLT_CHECK_POINTER(piStream);
    // The shared default fringe stays: only this effect's texture is stale.
    ClearCache();
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(piStream, c_Version, &version);
    if (FAILED(hr))
        return hr;
    // Everything is read into locals and stored only after the last read succeeds. A broken stream
    // therefore leaves the radius, options and fringe as they were, and only the cached texture
    // has to be made again.
    double radius = 0.0;
    uint32_t options = 0;
    ComPtr<IZKRImage> fringe;
    hr = Qon::QonStreamReadExact(piStream, &radius);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(piStream, &options);
    if (SUCCEEDED(hr))
        hr = Qon::LoadObjectAs<IZKRImage>(piStream, fringe.Put());
    if (FAILED(hr))
        return hr;
    m_radius = radius;
    m_options = options;
    m_ipFringe = std::move(fringe);
    // The object now matches the stream, so it no longer counts as changed.
    SetDirty(false);
    return S_OK;
}

}  // namespace ZKR
