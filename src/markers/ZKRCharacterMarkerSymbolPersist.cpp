// The character marker's stream block (version 3):
//   i16 version; symbol base block; marker transformation block; glyph text
//   (object); u8 colour lock; u32 marker options (version 2 on);
//   u8 SaveCanvasState (version 3 on).
#include "engine/persist/BlockVersion.h"
#include "markers/ZKRCharacterMarkerSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 3;
constexpr int16_t c_MarkerOptionsVersion = 2;
constexpr int16_t c_SaveCanvasStateVersion = 3;

}  // namespace

HRESULT ZKRCharacterMarkerSymbol::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRCharacterMarkerSymbol;
    return S_OK;
}

HRESULT ZKRCharacterMarkerSymbol::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
        if (SUCCEEDED(hr))
            hr = SaveSymbolBase(pStm, fClearDirty);
        if (SUCCEEDED(hr))
            hr = SaveTransformation(pStm);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipGlyphText.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_bColorLock);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_markerOptions);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_bSaveCanvasState);
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRCharacterMarkerSymbol::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        // Older blocks leave these as a new marker has them.
        m_markerOptions = 0;
        m_bSaveCanvasState = 0;
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
        if (SUCCEEDED(hr))
            hr = LoadSymbolBase(pStm);
        if (SUCCEEDED(hr))
            hr = LoadTransformation(pStm);
        if (SUCCEEDED(hr)) {
            // The former glyph goes before the new one is read, and its box
            // with it.
            m_ipSymbol = nullptr;
            MarkGlyphBoxStale();
            hr = Qon::LoadObjectAs<IZKRFormattedTextEx>(pStm, m_ipGlyphText.Put());
            if (SUCCEEDED(hr) && !m_ipGlyphText)
                hr = E_FAIL;
        }
        uint8_t flag = 0;
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &flag);
        if (SUCCEEDED(hr))
            put_ColorLock(flag);
        if (SUCCEEDED(hr) && version >= c_MarkerOptionsVersion) {
            uint32_t options = 0;
            hr = Qon::QonStreamReadExact(pStm, &options);
            if (SUCCEEDED(hr))
                m_markerOptions = options;
            else
                hr = E_FAIL;
        }
        if (SUCCEEDED(hr) && version >= c_SaveCanvasStateVersion) {
            hr = Qon::QonStreamReadExact(pStm, &flag);
            if (SUCCEEDED(hr))
                put_SaveCanvasState(flag);
        }
        if (SUCCEEDED(hr) && m_ipGlyphText)
            hr = SymbolOfText(m_ipGlyphText.Get(), &m_ipSymbol);
        return FAILED(hr) ? hr : S_OK;
    });
}

}  // namespace ZKR
