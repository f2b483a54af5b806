// The leading 16-bit version of a persisted block.
#pragma once

#include "engine/Results.h"
#include "qoncore/Stream.h"

namespace ZKR {

// Reads a block's version: a short read fails with E_FAIL, a version newer
// than `newest` (what the caller writes) with ZKR_E_STREAMVERSION.
inline HRESULT ReadBlockVersion(IStream* stream, int16_t newest, int16_t* version) {
    const HRESULT hr = Qon::QonStreamReadExact(stream, version);
    if (FAILED(hr))
        return hr;
    return *version > newest ? ZKR_E_STREAMVERSION : S_OK;
}

}  // namespace ZKR
