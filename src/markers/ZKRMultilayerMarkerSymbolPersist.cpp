// The multilayer marker's stream block (version 5):
//   i16 version; symbol base block; marker transformation block; layers
//   (op-collection block: i16 block version 1, i16 collection version 1,
//   u32 count, the objects); u32 marker options; f64 halo size and
//   halo colour (object, IZKRColor) from version 2; background (object,
//   IZKRBackground) from version 3; clipping layers (as the layers) and u32
//   clipping type from version 4; u8 SaveCanvasState from version 5.
// A block of an older version leaves the fields it lacks as they were.
#include "core/nesting/NestingGuard.h"
#include "engine/persist/BlockVersion.h"
#include "markers/ZKRMultilayerMarkerSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 5;
constexpr int16_t c_HaloVersion = 2;
constexpr int16_t c_BackgroundVersion = 3;
constexpr int16_t c_ClippingVersion = 4;
constexpr int16_t c_SaveCanvasStateVersion = 5;

// A 32-bit field that must arrive whole.
HRESULT ReadWord(IStream* stream, uint32_t* word) {
    return FAILED(Qon::QonStreamReadExact(stream, word)) ? E_FAIL : S_OK;
}

}  // namespace

HRESULT ZKRMultilayerMarkerSymbol::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRMultilayerMarkerSymbol;
    return S_OK;
}

HRESULT ZKRMultilayerMarkerSymbol::Save(IStream* piStream, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(piStream);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(piStream, c_Version);
        if (SUCCEEDED(hr))
            hr = SaveSymbolBase(piStream, fClearDirty);
        if (SUCCEEDED(hr))
            hr = SaveTransformation(piStream);
        if (SUCCEEDED(hr))
            hr = m_layers.SaveBlock(piStream, fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, static_cast<uint32_t>(m_markerOptions));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_haloSize);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(piStream, m_ipHaloColor.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(piStream, m_ipBackground.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = m_clippingLayers.SaveBlock(piStream, fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, static_cast<uint32_t>(m_clippingType));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_bSaveCanvasState);
        if (SUCCEEDED(hr) && fClearDirty)
            ClearChanged();
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRMultilayerMarkerSymbol::Load(IStream* piStream) {
    ZOLT_CHECK_POINTER(piStream);
    return Qon::CallAtBoundary([&] {
        // Whatever was read so far is a new appearance.
        struct Renew {
            ZKRMultilayerMarkerSymbol* self;
            ~Renew() { self->RenewExportGuid(); }
        } renew{this};
        m_bSaveCanvasState = 0;
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(piStream, c_Version, &version);
        if (SUCCEEDED(hr))
            hr = LoadSymbolBase(piStream);
        if (SUCCEEDED(hr))
            hr = LoadTransformation(piStream);
        if (SUCCEEDED(hr))
            hr = m_layers.LoadBlock(piStream);
        uint32_t word = 0;
        if (SUCCEEDED(hr))
            hr = ReadWord(piStream, &word);
        if (FAILED(hr))
            return hr;
        m_markerOptions = static_cast<LONG>(word);
        if (version >= c_HaloVersion) {
            hr = Qon::QonStreamReadExact(piStream, &m_haloSize);
            if (FAILED(hr))
                return hr;
            m_ipHaloColor = nullptr;
            hr = Qon::LoadObjectAs<IZKRColor>(piStream, m_ipHaloColor.Put());
            if (FAILED(hr))
                return hr;
        }
        if (version >= c_BackgroundVersion) {
            m_ipBackground = nullptr;
            hr = Qon::LoadObjectAs<IZKRBackground>(piStream, m_ipBackground.Put());
            if (FAILED(hr))
                return hr;
        }
        if (version >= c_ClippingVersion) {
            hr = m_clippingLayers.LoadBlock(piStream);
            if (SUCCEEDED(hr))
                hr = ReadWord(piStream, &word);
            if (FAILED(hr))
                return hr;
            m_clippingType = static_cast<zoltZKRSymbolClippingType>(word);
        }
        if (version >= c_SaveCanvasStateVersion) {
            uint8_t flag = 0;
            hr = Qon::QonStreamReadExact(piStream, &flag);
            if (FAILED(hr))
                return hr;
            m_bSaveCanvasState = flag != 0 ? 1 : 0;
        }
        return S_OK;
    });
}

}  // namespace ZKR
