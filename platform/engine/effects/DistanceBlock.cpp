/*
 * Reads, writes and checks a single finite distance; NaN and infinities are refused as E_FAIL when
 * they come from a stream and as E_INVALIDARG when they come from a caller.
 */
#include "engine/effects/DistanceBlock.h"

#include <cmath>

#include "engine/persist/BlockVersion.h"
#include "qoncore/Stream.h"

namespace ZKR::DistanceBlock {

HRESULT Load(IStream* stream, int16_t version, double* distance) {
    int16_t read = 0;
    HRESULT hr = ReadBlockVersion(stream, version, &read);
    if (FAILED(hr))
        return hr;
    double value = 0.0;
    hr = Qon::QonStreamReadExact(stream, &value);
    if (FAILED(hr))
        return hr;
    if (!std::isfinite(value))
        return E_FAIL;
    *distance = value;
    return S_OK;
}

HRESULT Save(IStream* stream, int16_t version, double distance) {
    // Version first, then distance, as Load expects. The value is not checked here, so callers
    // store it through Put.
    HRESULT hr = Qon::QonStreamWrite(stream, version);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, distance);
    return hr;
}

HRESULT Put(double value, double* distance) {
    if (!std::isfinite(value))
        return E_INVALIDARG;
    *distance = value;
    return S_OK;
}

}  // namespace ZKR::DistanceBlock
