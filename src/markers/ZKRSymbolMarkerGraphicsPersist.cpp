// The symbol marker graphics' stream block (version 1):
//   i16 version; the symbol (object, null allowed); the geometry (object,
//   null allowed).
#include "core/nesting/NestingGuard.h"
#include "engine/persist/BlockVersion.h"
#include "markers/ZKRSymbolMarkerGraphics.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// The 16-bit type is part of the stream format: Save writes this value first and Load reads it
// back into the same type, so a wider one would shift both objects behind it.
constexpr int16_t c_Version = 1;

}  // namespace

HRESULT ZKRSymbolMarkerGraphics::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRSymbolMarkerGraphics;
    return S_OK;
}

HRESULT ZKRSymbolMarkerGraphics::Save(IStream* piStream, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(piStream);
    // The guard lives until Save returns, so saving the held objects counts as nested inside this
    // call. A refusal comes before the first write and leaves the stream untouched.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(piStream, c_Version);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(piStream, m_ipSymbol.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(piStream, m_ipGeometry.Get(), fClearDirty);
        // Failures pass through here too, so SaveCompleted sees the outcome of the whole block.
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRSymbolMarkerGraphics::Load(IStream* piStream) {
    ZOLT_CHECK_POINTER(piStream);
    return Qon::CallAtBoundary([&] {
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(piStream, c_Version, &version);
        if (FAILED(hr))
            return hr;
        // The old objects are dropped only once the version was accepted; a failed version read
        // leaves the graphics as they were.
        m_ipSymbol = nullptr;
        m_ipGeometry = nullptr;
        hr = Qon::LoadObjectAs<IZKRSymbol>(piStream, m_ipSymbol.Put());
        if (SUCCEEDED(hr))
            hr = Qon::LoadObjectAs<IZKRGeometry>(piStream, m_ipGeometry.Put());
        // Needed after a failed load as well: the members have already changed, and the interfaces
        // cached from the old ones must not stay in use.
        UpdateCachedInterfaces();
        if (FAILED(hr))
            return hr;
        SetDirty(false);
        return S_OK;
    });
}

}  // namespace ZKR
