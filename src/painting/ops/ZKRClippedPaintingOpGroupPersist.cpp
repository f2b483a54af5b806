// The clipped painting-op group's stream block.
//
//   i16 version (1; version 0 has the same layout)
//   u8 enabled (0 or 1)
//   u32 clipping type
//   op-collection block (i16 1, i16 1, u32 op count, each op as an object)
//   clipping symbol as an object (GUID_NULL for none)
//
// The geometric effect is neither written nor read.
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "painting/ops/ZKRClippedPaintingOpGroup.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {
constexpr int16_t c_Version = 1;
}  // namespace

HRESULT ZKRClippedPaintingOpGroup::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRClippedPaintingOpGroup;
    return S_OK;
}

HRESULT ZKRClippedPaintingOpGroup::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, uint8_t(m_bEnabled ? 1 : 0));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, uint32_t(m_ClippingType));
        if (SUCCEEDED(hr))
            hr = ZKRSimplePaintingOpCollection::Save(&m_Ops, pStm, fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipClippingSymbol.Get(), fClearDirty);
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRClippedPaintingOpGroup::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
        if (FAILED(hr))
            return hr;
        uint8_t enabled = 0;
        hr = Qon::QonStreamReadExact(pStm, &enabled);
        if (FAILED(hr))
            return hr;
        m_bEnabled = enabled != 0;
        // An enumeration must arrive whole.
        uint32_t type = 0;
        hr = Qon::QonStreamReadExact(pStm, &type);
        if (FAILED(hr))
            return hr;
        m_ClippingType = type;
        hr = ZKRSimplePaintingOpCollection::Load(&m_Ops, pStm);
        if (FAILED(hr))
            return hr;
        m_ipClippingSymbol = nullptr;
        hr = Qon::LoadObjectAs<IZKRBasicPaintSymbol>(pStm, m_ipClippingSymbol.Put());
        if (FAILED(hr))
            return hr;
        SetDirty(false);
        return S_OK;
    });
}

}  // namespace ZKR
