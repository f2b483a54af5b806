// The marker pattern's stream block.
//
//   i16 version (1; version 0 has the same layout)
//   marker as an object (class identifier, then its own block; none allowed)
//   f64 rotation
//   f64 offset x, f64 offset y
//   f64 step x, f64 step y
//   f64 deviation x, f64 deviation y
//   u32 grid type, u32 seed, u32 clipping, u32 shift odd rows (0 or 1)
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "painting/patterns/ZKRMarkerPattern.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 1;

// Two doubles that lie side by side in the block, in one read.
HRESULT ReadPair(IStream* stream, double* first, double* second) {
    double pair[2] = {0.0, 0.0};
    ULONG read = 0;
    const HRESULT hr = Qon::StreamReadBytes(stream, pair, sizeof(pair), &read);
    if (FAILED(hr))
        return hr;
    if (read != sizeof(pair))
        return E_FAIL;
    *first = pair[0];
    *second = pair[1];
    return S_OK;
}

HRESULT WritePair(IStream* stream, double first, double second) {
    HRESULT hr = Qon::QonStreamWrite(stream, first);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, second);
    return hr;
}

}  // namespace

HRESULT ZKRMarkerPattern::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRMarkerPattern;
    return S_OK;
}

HRESULT ZKRMarkerPattern::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
        if (SUCCEEDED(hr))
            hr = Qon::SaveObject(pStm, m_ipMarker.Get(), fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_Rotation);
        if (SUCCEEDED(hr))
            hr = WritePair(pStm, m_OffsetX, m_OffsetY);
        if (SUCCEEDED(hr))
            hr = WritePair(pStm, m_StepX, m_StepY);
        if (SUCCEEDED(hr))
            hr = WritePair(pStm, m_StdX, m_StdY);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_GridType);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_Seed);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_Clipping);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, uint32_t(m_bShiftOddRows ? 1 : 0));
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRMarkerPattern::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
        if (FAILED(hr))
            return hr;
        m_ipMarker.Reset();
        hr = Qon::LoadObjectAs(pStm, m_ipMarker.Put());
        if (FAILED(hr))
            return hr;
        // Steps and deviations are kept as stored: FillRect refuses a grid
        // it cannot walk.
        hr = Qon::QonStreamReadExact(pStm, &m_Rotation);
        if (SUCCEEDED(hr))
            hr = ReadPair(pStm, &m_OffsetX, &m_OffsetY);
        if (SUCCEEDED(hr))
            hr = ReadPair(pStm, &m_StepX, &m_StepY);
        if (SUCCEEDED(hr))
            hr = ReadPair(pStm, &m_StdX, &m_StdY);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &m_GridType);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &m_Seed);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &m_Clipping);
        uint32_t shift = 0;
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamReadExact(pStm, &shift);
        if (FAILED(hr))
            return hr;
        m_bShiftOddRows = shift != 0;
        SetDirty(false);
        return S_OK;
    });
}

}  // namespace ZKR
