// The marker graphics collection's stream block (version 2; version 1 has
// the same layout):
//   i16 version; i16 collection version 1; u32 slot count; each slot as an
//   object (an empty slot as the null object); u8 frame assigned; the frame
//   (f64 xmin, ymin, xmax, ymax) only when that flag is set.
#include "core/nesting/NestingGuard.h"
#include "engine/persist/BlockVersion.h"
#include "markers/ZKRMarkerGraphicsCollection.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 2;
constexpr int16_t c_CollectionVersion = 1;

}  // namespace

HRESULT ZKRMarkerGraphicsCollection::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRMarkerGraphicsCollection;
    return S_OK;
}

HRESULT ZKRMarkerGraphicsCollection::IsDirty() {
    if (Dirty() || Modified())
        return S_OK;
    return ZKRMarkerGraphicsList::IsDirty();
}

HRESULT ZKRMarkerGraphicsCollection::Save(IStream* piStream, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(piStream);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(piStream, c_Version);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, c_CollectionVersion);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, static_cast<uint32_t>(Count()));
        for (LONG i = 0; SUCCEEDED(hr) && i < Count(); ++i)
            hr = Qon::SaveObject(piStream, At(i), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(piStream, m_bFrameAssigned);
        if (SUCCEEDED(hr) && m_bFrameAssigned) {
            const double frame[4] = {m_frame.xmin, m_frame.ymin, m_frame.xmax, m_frame.ymax};
            for (double value : frame) {
                if (SUCCEEDED(hr))
                    hr = Qon::QonStreamWrite(piStream, value);
            }
        }
        if (SUCCEEDED(hr) && fClearDirty)
            SetModified(false);
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRMarkerGraphicsCollection::Load(IStream* piStream) {
    ZOLT_CHECK_POINTER(piStream);
    return Qon::CallAtBoundary([&] {
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(piStream, c_Version, &version);
        if (SUCCEEDED(hr))
            hr = LoadImpl(piStream);
        uint8_t assigned = 0;
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(piStream, &assigned);
        if (FAILED(hr))
            return hr;
        // A clear flag leaves the stored rectangle as it was: it is not in force.
        if (assigned != 0) {
            double frame[4] = {0.0, 0.0, 0.0, 0.0};
            for (double& value : frame) {
                hr = Qon::QonStreamReadExact(piStream, &value);
                if (FAILED(hr))
                    return hr;
            }
            m_frame = Trelmar::DRect(frame[0], frame[1], frame[2], frame[3]);
        }
        m_bFrameAssigned = assigned != 0 ? 1 : 0;
        SetModified(false);
        SetDirty(false);
        return S_OK;
    });
}

}  // namespace ZKR
