// The paint marker's stream block (version 2; version 1 lacks the last field):
//   i16 version; symbol base block; paint symbol (object); u8 colour lock;
//   u8 SaveCanvasState.
#include "core/nesting/NestingGuard.h"
#include "engine/persist/BlockVersion.h"
#include "markers/ZKRPaintMarkerSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 2;
// The first version that stores SaveCanvasState.
constexpr int16_t c_SaveCanvasStateVersion = 2;

}  // namespace

HRESULT ZKRPaintMarkerSymbol::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRPaintMarkerSymbol;
    return S_OK;
}

HRESULT ZKRPaintMarkerSymbol::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
        if (SUCCEEDED(hr))
            hr = SaveSymbolBase(pStm, fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipSymbol.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_bColorLock);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_bSaveCanvasState);
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRPaintMarkerSymbol::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        // Blocks before version 2 do not save the canvas state.
        m_bSaveCanvasState = 0;
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
        if (SUCCEEDED(hr))
            hr = LoadSymbolBase(pStm);
        // Put() releases the former paint symbol just before its replacement is read.
        if (SUCCEEDED(hr))
            hr = Qon::LoadObjectAs<IZKRSymbol>(pStm, m_ipSymbol.Put());
        uint8_t flag = 0;
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &flag);
        if (SUCCEEDED(hr))
            put_ColorLock(flag);
        if (SUCCEEDED(hr) && version >= c_SaveCanvasStateVersion) {
            hr = Qon::QonStreamReadExact(pStm, &flag);
            if (SUCCEEDED(hr))
                put_SaveCanvasState(flag);
        }
        return FAILED(hr) ? hr : S_OK;
    });
}

}  // namespace ZKR
