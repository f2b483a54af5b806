// The generic marker's stream block (version 3):
//   i16 version; symbol base block; marker transformation block; content
//   (object, IZKRMarker); u32 marker options; f64 halo size; halo colour
//   (object); u8 colour lock; u8 SaveCanvasState (from version 2); u8
//   complex halo (from version 3).
#include "core/nesting/NestingGuard.h"
#include "engine/persist/BlockVersion.h"
#include "markers/ZKRMarkerSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// The version Save writes and the one Load gives ReadBlockVersion. A field added at the end of the
// block needs a higher value here and its own threshold like the two below, or older blocks would
// be read past their end.
constexpr int16_t c_Version = 3;
constexpr int16_t c_SaveCanvasStateVersion = 2;
constexpr int16_t c_ComplexHaloVersion = 3;

}  // namespace

HRESULT ZKRMarkerSymbol::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRMarkerSymbol;
    return S_OK;
}

HRESULT ZKRMarkerSymbol::Save(IStream* piStream, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(piStream);
    // Saving the content can save further symbols nested in it, so the depth is checked before the
    // first write; a refusal leaves the stream untouched.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // The block has no field tags, so these writes must keep the order and widths of the reads
        // in Load. The first failure skips the later writes and is the code SaveCompleted
        // receives.
        HRESULT hr = Qon::QonStreamWrite(piStream, c_Version);
        if (SUCCEEDED(hr))
            hr = SaveSymbolBase(piStream, fClearDirty);
        if (SUCCEEDED(hr))
            hr = SaveTransformation(piStream);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(piStream, m_ipContent.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, static_cast<uint32_t>(m_markerOptions));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_haloSize);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(piStream, m_ipHaloColor.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_bColorLock);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_bSaveCanvasState);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_bComplexHalo);
        // SaveTransformation is not given fClearDirty, so the transformation's changed flag is
        // cleared here, once the whole block has been written.
        if (SUCCEEDED(hr) && fClearDirty)
            ClearChanged();
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRMarkerSymbol::Load(IStream* piStream) {
    ZOLT_CHECK_POINTER(piStream);
    return Qon::CallAtBoundary([&] {
        // Blocks before version 2 do not save the canvas state.
        m_bSaveCanvasState = 0;
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(piStream, c_Version, &version);
        if (FAILED(hr))
            return hr;
        hr = LoadSymbolBase(piStream);
        if (SUCCEEDED(hr))
            hr = LoadTransformation(piStream);
        if (FAILED(hr))
            return hr;
        m_ipContent = nullptr;
        hr = Qon::LoadObjectAs<IZKRMarker>(piStream, m_ipContent.Put());
        if (FAILED(hr))
            return hr;
        uint32_t options = 0;
        hr = Qon::QonStreamReadExact(piStream, &options);
        // Any failure to read the options comes back as E_FAIL; the other steps pass their own
        // code on.
        if (FAILED(hr))
            return E_FAIL;
        m_markerOptions = static_cast<LONG>(options);
        hr = Qon::QonStreamReadExact(piStream, &m_haloSize);
        if (FAILED(hr))
            return hr;
        m_ipHaloColor = nullptr;
        hr = Qon::LoadObjectAs<IZKRColor>(piStream, m_ipHaloColor.Put());
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadFlag(piStream, &m_bColorLock);
        // A version 1 block ends at the colour lock, so reading on would eat the bytes of whatever
        // follows it in the stream. A version 2 block passes this test but not the next.
        if (SUCCEEDED(hr) && version >= c_SaveCanvasStateVersion)
            hr = Qon::QonStreamReadFlag(piStream, &m_bSaveCanvasState);
        if (SUCCEEDED(hr) && version >= c_ComplexHaloVersion)
            hr = Qon::QonStreamReadFlag(piStream, &m_bComplexHalo);
        // Success codes other than S_OK are folded into S_OK.
        return FAILED(hr) ? hr : S_OK;
    });
}

}  // namespace ZKR
