// The marker placement op's stream block (version 4):
//   i16 version; u8 enabled, save canvas state, colour lock; the
//   op-collection block of the markers (i16 1, i16 1, u32 count, each marker
//   as an object); the placement (object); the geometric effect (object).
// Versions below 4 hold one more u32 after the three flags, which nothing
// uses any more: it is read and dropped.
#include "core/collections/ZKRSimplePaintingOpCollection.h"
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "painting/ops/ZKRMarkerPlacementOp.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 4;

HRESULT ReadByte(IStream* stream, uint8_t* value) {
    return Qon::QonStreamReadExact(stream, value);
}

}  // namespace

HRESULT ZKRMarkerPlacementOp::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRMarkerPlacementOp;
    return S_OK;
}

HRESULT ZKRMarkerPlacementOp::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
        for (const uint8_t flag :
             {static_cast<uint8_t>(m_bEnabled != 0 ? 1 : 0), m_bSaveCanvasState, m_bColorLock}) {
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamWrite(pStm, flag);
        }
        if (SUCCEEDED(hr))
            hr = ZKRSimplePaintingOpCollection::Save(&m_Markers, pStm, fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipPlacement.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipEffect.Get(), fClearDirty);
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRMarkerPlacementOp::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
        if (FAILED(hr))
            return hr;
        uint8_t enabled = 0;
        hr = ReadByte(pStm, &enabled);
        if (FAILED(hr))
            return hr;
        m_bEnabled = enabled != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        uint8_t flag = 0;
        hr = ReadByte(pStm, &flag);
        if (FAILED(hr))
            return hr;
        m_bSaveCanvasState = flag != 0 ? 1 : 0;
        hr = ReadByte(pStm, &flag);
        if (FAILED(hr))
            return hr;
        m_bColorLock = flag != 0 ? 1 : 0;
        if (version < 4) {
            uint32_t dropped = 0;
            hr = Qon::QonStreamReadExact(pStm, &dropped);
            if (FAILED(hr))
                return hr;
        }
        hr = ZKRSimplePaintingOpCollection::Load(&m_Markers, pStm);
        if (FAILED(hr))
            return hr;
        m_ipPlacement = nullptr;
        hr = Qon::LoadObjectAs<IZKRMarkerPlacement>(pStm, m_ipPlacement.Put());
        if (FAILED(hr))
            return hr;
        m_ipEffect = nullptr;
        hr = Qon::LoadObjectAs<IZKRGeometricEffect>(pStm, m_ipEffect.Put());
        // What was just read is what a save would write.
        if (SUCCEEDED(hr))
            SetDirty(false);
        return hr;
    });
}

}  // namespace ZKR
