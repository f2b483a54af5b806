// The picture paint symbol's stream block.
//
//   i16 version (1)
//   symbol base block (enabled flag, geometric effect)
//   the inner picture marker's own block (version 2)
//
// Anchor, preserve flag and crop margins are not stored.
#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "painting/ops/ZKRPicturePaintSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {
constexpr int16_t c_Version = 1;
}  // namespace

HRESULT ZKRPicturePaintSymbol::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRPicturePaintSymbol;
    return S_OK;
}

HRESULT ZKRPicturePaintSymbol::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        if (!m_pPictureMarkerSymbol)
            return E_OUTOFMEMORY;
        HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
        if (SUCCEEDED(hr))
            hr = SaveSymbolBase(pStm, fClearDirty);
        if (SUCCEEDED(hr))
            hr = m_pPictureMarkerSymbol->Save(pStm, fClearDirty);
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRPicturePaintSymbol::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        if (!m_pPictureMarkerSymbol)
            return E_OUTOFMEMORY;
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
        if (FAILED(hr))
            return hr;
        hr = LoadSymbolBase(pStm);
        if (FAILED(hr))
            return hr;
        // Read as the marker reads its own block: it drops its cached
        // texture under the texture lock and refuses versions above 2.
        hr = m_pPictureMarkerSymbol->Load(pStm);
        // What was just read is what a save would write.
        if (SUCCEEDED(hr))
            SetDirty(false);
        return hr;
    });
}

}  // namespace ZKR
