// The simple marker's stream block (version 2; version 1 lacks the last field):
//   i16 version; symbol base block; marker transformation block; fill
//   colour (object); stroke colour (object); f64 stroke width; u32 type;
//   u8 colour lock; u8 SaveCanvasState.
#include "engine/persist/BlockVersion.h"
#include "markers/ZKRSimpleMarkerSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// Save writes this number at the head of the block, and Load passes it to ReadBlockVersion. A
// further field needs a higher number, a place at the end of the block and its own version test in
// Load, as SaveCanvasState has.
constexpr int16_t c_Version = 2;
// The first version that stores SaveCanvasState.
constexpr int16_t c_SaveCanvasStateVersion = 2;

}  // namespace

HRESULT ZKRSimpleMarkerSymbol::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRSimpleMarkerSymbol;
    return S_OK;
}

// Each step runs only while the ones before it succeeded, so the first failure skips the remaining
// fields, and its code is what SaveCompleted receives. Load must read the fields in this same
// order.
HRESULT ZKRSimpleMarkerSymbol::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
        if (SUCCEEDED(hr))
            hr = SaveSymbolBase(pStm, fClearDirty);
        if (SUCCEEDED(hr))
            hr = SaveTransformation(pStm);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipColor.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipStrokeColor.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_strokeWidth);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, static_cast<uint32_t>(m_type));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_bColorLock);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_bSaveCanvasState);
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRSimpleMarkerSymbol::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        // Blocks before version 2 do not save the canvas state.
        m_bSaveCanvasState = 0;
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
        if (FAILED(hr))
            return hr;
        hr = LoadSymbolBase(pStm);
        if (SUCCEEDED(hr))
            hr = LoadTransformation(pStm);
        if (FAILED(hr))
            return hr;
        // Both colours are dropped before either is read, so a failure from here on cannot leave
        // an old colour beside newly loaded values. A failure further up returns with the old
        // colours still in place.
        m_ipColor = nullptr;
        m_ipStrokeColor = nullptr;
        hr = Qon::LoadObjectAs<IZKRColor>(pStm, m_ipColor.Put());
        if (SUCCEEDED(hr))
            hr = Qon::LoadObjectAs<IZKRColor>(pStm, m_ipStrokeColor.Put());
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &m_strokeWidth);
        if (FAILED(hr))
            return hr;
        // The stream holds the type unsigned while the member is a LONG, so it is read into a
        // local and converted. If the read fails, m_type keeps its previous value.
        uint32_t type = 0;
        hr = Qon::QonStreamReadExact(pStm, &type);
        if (FAILED(hr))
            return hr;
        m_type = static_cast<LONG>(type);
        hr = Qon::QonStreamReadFlag(pStm, &m_bColorLock);
        // A version 1 block ends with the colour lock. Reading one more flag there would consume a
        // byte of whatever follows in the stream, so the flag keeps the 0 set at the start.
        if (SUCCEEDED(hr) && version >= c_SaveCanvasStateVersion)
            hr = Qon::QonStreamReadFlag(pStm, &m_bSaveCanvasState);
        return FAILED(hr) ? hr : S_OK;
    });
}

}  // namespace ZKR
