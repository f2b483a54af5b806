// The graphic collection's stream block:
//   i16 collection version 1; i16 op-collection version 1; u32 slot count;
//   each slot as an object (an empty slot as the null object).
#include "core/nesting/NestingGuard.h"
#include "engine/persist/BlockVersion.h"
#include "graphics/ZKRGraphicCollection.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 1;

}  // namespace

HRESULT ZKRGraphicCollection::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRGraphicCollection;
    return S_OK;
}

HRESULT ZKRGraphicCollection::IsDirty() {
    if (Dirty() || Modified())
        return S_OK;
    return ZKRGraphicList::IsDirty();
}

HRESULT ZKRGraphicCollection::Save(IStream* piStream, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(piStream);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(piStream, c_Version);
        if (SUCCEEDED(hr))
            hr = SaveImpl(piStream, fClearDirty);
        if (SUCCEEDED(hr) && fClearDirty)
            SetModified(false);
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRGraphicCollection::Load(IStream* piStream) {
    ZOLT_CHECK_POINTER(piStream);
    return Qon::CallAtBoundary([&] {
        // A newer collection version is refused before the list changes.
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(piStream, c_Version, &version);
        if (SUCCEEDED(hr))
            hr = LoadImpl(piStream);
        if (FAILED(hr))
            return hr;
        SetModified(false);
        SetDirty(false);
        return S_OK;
    });
}

}  // namespace ZKR
