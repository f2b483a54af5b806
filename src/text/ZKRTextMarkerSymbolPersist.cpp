// The text marker's stream block (version 2; version 1 lacks the last field):
//   i16 version; symbol base block; transformation base block; background
//   block (i16 version 1, background marker object, u32 scale type, f64
//   reference width, reference height); f64 width, height; f64 anchor x, y;
//   u32 anchor units; u32 size options; u32 anchor point options; text
//   properties block; u8 SaveCanvasState.
#include "engine/persist/BlockVersion.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"
#include "text/ZKRTextMarkerSymbol.h"

namespace ZKR {

namespace {

// Save writes this number and Load passes it to ReadBlockVersion. A new field belongs at the end
// of the block, with a higher version here and a version test in Load; inserting one earlier would
// shift the fields that follow it in existing streams.
constexpr int16_t c_Version = 2;
// Counted apart from the marker's own version, so the background's part can change its layout
// without raising the number above.
constexpr int16_t c_BackgroundVersion = 1;
// The first version that stores SaveCanvasState.
constexpr int16_t c_SaveCanvasStateVersion = 2;

// Reads through a 32-bit temporary because the stream holds four bytes per enum, whatever size the
// enum has in memory. If the read fails, the target keeps its former value.
template <class Enum>
HRESULT ReadEnum(IStream* stream, Enum* value) {
    uint32_t raw = 0;
    const HRESULT hr = Qon::QonStreamReadExact(stream, &raw);
    if (SUCCEEDED(hr))
        *value = static_cast<Enum>(raw);
    return hr;
}

}  // namespace

HRESULT ZKRTextMarkerSymbol::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRTextMarkerSymbol;
    return S_OK;
}

// Each step runs only if the one before it succeeded, so the first failure stops the writing and
// its code is the one passed on. The order of the steps is the file format and must match Load
// step for step.
HRESULT ZKRTextMarkerSymbol::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
        if (SUCCEEDED(hr))
            hr = SaveSymbolBase(pStm, fClearDirty);
        if (SUCCEEDED(hr))
            hr = SaveTransformationBase(pStm);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, c_BackgroundVersion);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipBackgroundMarker.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, static_cast<uint32_t>(m_eScaleType));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_dReferenceWidth);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_dReferenceHeight);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_width);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_height);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_anchor.x);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_anchor.y);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, static_cast<uint32_t>(m_anchorUnits));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, static_cast<uint32_t>(m_sizeOptions));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, static_cast<uint32_t>(m_anchorOptions));
        // The qualified name matters: a plain Save here would call this method again and never
        // end.
        if (SUCCEEDED(hr))
            hr = ZKRTextPropertiesImpl::Save(pStm, fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_bSaveCanvasState);
        // Reached after a failure as well as a success, so SaveCompleted has to be given hr to
        // tell the two apart.
        return SaveCompleted(hr, fClearDirty);
    });
}

// Reads straight into the members, in the order Save wrote them. A failure part way leaves the
// earlier fields with their new values and the later ones with their old, so an object whose Load
// failed should not be used as if it were unchanged.
HRESULT ZKRTextMarkerSymbol::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        // Cleared first because a version 1 stream holds no value for it. Without this, loading
        // such a stream into an object already in use would keep the flag from before.
        m_bSaveCanvasState = 0;
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
        if (SUCCEEDED(hr))
            hr = LoadSymbolBase(pStm);
        if (SUCCEEDED(hr))
            hr = LoadTransformationBase(pStm);
        // Read to check the number and move the stream past it. There is one background layout so
        // far, so nothing below branches on the value.
        int16_t backgroundVersion = 0;
        if (SUCCEEDED(hr))
            hr = ReadBlockVersion(pStm, c_BackgroundVersion, &backgroundVersion);
        // Put() releases the former background marker before its replacement is read.
        if (SUCCEEDED(hr))
            hr = Qon::LoadObjectAs<IZKRBasicMarkerSymbol>(pStm, m_ipBackgroundMarker.Put());
        if (SUCCEEDED(hr))
            hr = ReadEnum(pStm, &m_eScaleType);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &m_dReferenceWidth);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &m_dReferenceHeight);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &m_width);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &m_height);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &m_anchor.x);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &m_anchor.y);
        if (SUCCEEDED(hr))
            hr = ReadEnum(pStm, &m_anchorUnits);
        if (SUCCEEDED(hr))
            hr = ReadEnum(pStm, &m_sizeOptions);
        if (SUCCEEDED(hr))
            hr = ReadEnum(pStm, &m_anchorOptions);
        if (SUCCEEDED(hr))
            hr = ZKRTextPropertiesImpl::Load(pStm);
        // For version 1 the test is 1 >= 2, so no byte is read and the flag stays 0. For version 2
        // one byte is read and passed to the setter. Reading it regardless would consume a byte
        // that belongs to whatever follows a version 1 block.
        if (SUCCEEDED(hr) && version >= c_SaveCanvasStateVersion) {
            uint8_t flag = 0;
            hr = Qon::QonStreamReadExact(pStm, &flag);
            if (SUCCEEDED(hr))
                put_SaveCanvasState(flag);
        }
        // Turns other success codes, such as S_FALSE from one of the reads, into a plain S_OK.
        return FAILED(hr) ? hr : S_OK;
    });
}

}  // namespace ZKR
