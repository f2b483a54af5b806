// The text marker graphics' stream block (version 1):
//   i16 version; the painter (object, null allowed); the geometry (object,
//   null allowed); i32 geometry type.
#include "core/nesting/NestingGuard.h"
#include "engine/persist/BlockVersion.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"
#include "text/ZKRTextMarkerGraphics.h"

namespace ZKR {

namespace {

// Saves and restores the element's painter, geometry and geometry type as one block, Save and Load
// walking the same fields in the same order. A field is written or read only while everything
// before it succeeded, so the first failure ends the block. Load replaces members as it reads, so
// a failure midway can leave new and old values side by side.
constexpr int16_t c_Version = 1;

}  // namespace

HRESULT ZKRTextMarkerGraphics::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRTextMarkerGraphics;
    return S_OK;
}

HRESULT ZKRTextMarkerGraphics::Save(IStream* piStream, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(piStream);
    const NestingGuard nesting;
    // Refused nesting returns before the first write, so the stream stays as it was.
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(piStream, c_Version);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(piStream, m_ipTextPainter.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(piStream, m_ipGeometry.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, static_cast<int32_t>(m_geometryType));
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRTextMarkerGraphics::Load(IStream* piStream) {
    ZOLT_CHECK_POINTER(piStream);
    return Qon::CallAtBoundary([&] {
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(piStream, c_Version, &version);
        if (FAILED(hr))
            return hr;
        m_ipTextPainter = nullptr;
        hr = Qon::LoadObjectAs<IZKRTextPainter>(piStream, m_ipTextPainter.Put());
        if (SUCCEEDED(hr)) {
            m_ipGeometry = nullptr;
            hr = Qon::LoadObjectAs<IZKRGeometry>(piStream, m_ipGeometry.Put());
        }
        int32_t type = 0;
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(piStream, &type);
        if (SUCCEEDED(hr))
            m_geometryType = static_cast<zoltGeometryType>(type);
        // Runs ahead of the failure check because the painter or the geometry may already have
        // been replaced when a later read fails.
        UpdateCachedInterfaces();
        if (FAILED(hr))
            return hr;
        // Reached only after the whole block was read; a failed load leaves the dirty flag alone.
        SetDirty(false);
        return S_OK;
    });
}

}  // namespace ZKR
