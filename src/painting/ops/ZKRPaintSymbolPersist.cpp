// The paint symbol's stream block.
//
//   i16 version (1; version 0 has the same layout)
//   symbol base block (enabled flag, geometric effect)
//   op-collection block (i16 1, i16 1, u32 op count, each op as an object)
#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "painting/ops/ZKRPaintSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {
constexpr int16_t c_Version = 1;
}  // namespace

HRESULT ZKRPaintSymbol::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRPaintSymbol;
    return S_OK;
}

HRESULT ZKRPaintSymbol::IsDirty() {
    return m_ops.IsDirty();
}

HRESULT ZKRPaintSymbol::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
        if (SUCCEEDED(hr))
            hr = SaveSymbolBase(pStm, fClearDirty);
        if (SUCCEEDED(hr))
            hr = m_ops.SaveBlock(pStm, fClearDirty);
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRPaintSymbol::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
        if (FAILED(hr))
            return hr;
        // The cached pair belongs to the ops being replaced.
        CacheOptimizer(nullptr);
        hr = LoadSymbolBase(pStm);
        if (FAILED(hr))
            return hr;
        return m_ops.LoadBlock(pStm);
    });
}

}  // namespace ZKR
