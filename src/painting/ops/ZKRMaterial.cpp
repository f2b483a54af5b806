#include "painting/ops/ZKRMaterial.h"

#include <new>
#include <utility>

#include "engine/canvas/IZKRCanvas.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 1;

}  // namespace

void ZKRMaterial::NotifyChanged() {
    // Types 0 and 1 do not use the light; every other type is lit. The light
    // is not saved, so its changes leave the persisted state clean.
    if (m_type != zoltZKRMaterialHaloFringe && m_type != zoltZKRMaterialBumpMap)
        m_dirty = true;
}

HRESULT ZKRMaterial::put_Type(zoltZKRMaterialType type) {
    // A pending rebuild stays pending.
    if (StoreAndMark(m_type, static_cast<uint32_t>(type)))
        m_dirty = true;
    return S_OK;
}

HRESULT ZKRMaterial::get_Type(zoltZKRMaterialType* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = static_cast<zoltZKRMaterialType>(m_type);
    return S_OK;
}

HRESULT ZKRMaterial::putref_Pattern(IZKRBrushPattern* piPattern) {
    ZOLT_CHECK_POINTER(piPattern);
    m_dirty = true;
    if (!QueryAs<IZKRTiledPattern>(piPattern)) {
        ZOLT_REPORT("IZKRTiledPatternPtr(piPattern)");
        return E_FAIL;
    }
    StoreAndMark(m_ipPattern, piPattern);
    return S_OK;
}

HRESULT ZKRMaterial::get_Pattern(IZKRBrushPattern** ppiPattern) {
    ZOLT_CHECK_POINTER(ppiPattern);
    return m_ipPattern.CopyTo(ppiPattern);
}

HRESULT ZKRMaterial::put_ImageFlag(short flag) {
    if (StoreAndMark(m_imageFlag, flag != 0))
        m_dirty = true;
    return S_OK;
}

HRESULT ZKRMaterial::get_ImageFlag(short* pFlag) {
    if (pFlag != nullptr)
        *pFlag = m_imageFlag ? VARIANT_TRUE : VARIANT_FALSE;
    return m_imageFlag ? S_OK : S_FALSE;
}

HRESULT ZKRMaterial::ResetCanvas(IZKRCanvas* piCanvas, LONG hBracket) {
    ZOLT_CHECK_POINTER(piCanvas);
    const HRESULT hr = piCanvas->RestoreState(hBracket);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ZKRMaterial::Duplicate(IZKRMaterial** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    ComPtr<ZKRMaterial> copy = ComPtr<ZKRMaterial>::Attach(new (std::nothrow) ZKRMaterial());
    if (!copy)
        return E_OUTOFMEMORY;
    copy->m_type = m_type;
    copy->m_imageFlag = m_imageFlag;
    // The light too: a lit copy must look like its source.
    CopyTo(*copy);
    if (m_ipPattern) {
        ComPtr<IZKRPattern> duplicate;
        const HRESULT hr = m_ipPattern->Duplicate(duplicate.Put());
        if (FAILED(hr))
            return hr;
        copy->m_ipPattern = QueryAs<IZKRBrushPattern>(duplicate.Get());
        if (!copy->m_ipPattern)
            return E_NOINTERFACE;
    }
    // The copy builds its own texture on its first set-up.
    *ppiCopy = copy.Detach();
    return S_OK;
}

HRESULT ZKRMaterial::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRMaterial;
    return S_OK;
}

HRESULT ZKRMaterial::Save(IStream* piStream, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(piStream);
    HRESULT hr = Qon::QonStreamWrite(piStream, c_Version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(piStream, m_type);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(piStream, static_cast<uint8_t>(m_imageFlag ? 1 : 0));
    // The pattern is always saved clean, whatever the caller asked.
    if (SUCCEEDED(hr))
        hr = Qon::SaveObject(piStream, m_ipPattern.Get(), TRUE);
    return SaveCompleted(hr, fClearDirty);
}

HRESULT ZKRMaterial::Load(IStream* piStream) {
    ZOLT_CHECK_POINTER(piStream);
    DropTexture();
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(piStream, c_Version, &version);
    if (FAILED(hr))
        return hr;
    uint32_t type = 0;
    uint8_t flag = 0;
    ComPtr<IZKRBrushPattern> pattern;
    hr = Qon::QonStreamReadExact(piStream, &type);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(piStream, &flag);
    // Not tested for being tiled here: a set-up without a tiled pattern
    // applies no material.
    if (SUCCEEDED(hr))
        hr = Qon::LoadObjectAs<IZKRBrushPattern>(piStream, pattern.Put());
    if (FAILED(hr))
        return hr;
    m_type = type;
    m_imageFlag = flag != 0;
    m_ipPattern = std::move(pattern);
    SetDirty(false);
    return S_OK;
}

}  // namespace ZKR
