// The hatch pattern's stream block.
//
//   i16 version (1; version 0 has the same layout)
//   op-collection block of the strokes (i16 1, i16 1, u32 count, each op as an object)
//   f64 rotation, f64 separation, f64 offset x, f64 offset y
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/persist/BlockVersion.h"
#include "painting/patterns/ZKRHatchPattern.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr int16_t c_Version = 1;

// A double that must arrive whole.
HRESULT ReadDouble(IStream* stream, double* value) {
    return Qon::QonStreamReadExact(stream, value);
}

}  // namespace

HRESULT ZKRHatchPattern::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRHatchPattern;
    return S_OK;
}

HRESULT ZKRHatchPattern::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        HRESULT hr = Qon::QonStreamWrite(pStm, c_Version);
        if (SUCCEEDED(hr))
            hr = ZKRSimplePaintingOpCollection::Save(&m_strokes, pStm, fClearDirty);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_Rotation);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_Separation);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_OffsetX);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(pStm, m_OffsetY);
        return SaveCompleted(hr, fClearDirty);
    });
}

HRESULT ZKRHatchPattern::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    return Qon::CallAtBoundary([&] {
        int16_t version = 0;
        HRESULT hr = ReadBlockVersion(pStm, c_Version, &version);
        if (FAILED(hr))
            return hr;
        hr = ZKRSimplePaintingOpCollection::Load(&m_strokes, pStm);
        if (FAILED(hr))
            return hr;
        double rotation = 0.0;
        double separation = 0.0;
        hr = ReadDouble(pStm, &rotation);
        if (SUCCEEDED(hr))
            hr = ReadDouble(pStm, &separation);
        // The two offsets lie side by side in the block and arrive in one read.
        double offsets[2] = {0.0, 0.0};
        ULONG read = 0;
        if (SUCCEEDED(hr))
            hr = Qon::StreamReadBytes(pStm, offsets, sizeof(offsets), &read);
        if (SUCCEEDED(hr) && read != sizeof(offsets))
            hr = E_FAIL;
        if (FAILED(hr))
            return hr;
        // Kept as stored: FillRect reports a separation that is not above 0.
        m_Rotation = rotation;
        m_Separation = separation;
        m_OffsetX = offsets[0];
        m_OffsetY = offsets[1];
        SetDirty(false);
        return S_OK;
    });
}

}  // namespace ZKR
