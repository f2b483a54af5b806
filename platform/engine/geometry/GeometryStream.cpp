/*
 * Works out how many bytes a stream still holds and uses that to refuse an impossible element
 * count before a caller reserves memory.
 */
#include "engine/geometry/GeometryStream.h"

namespace zolt::engine {

bool BytesRemaining(IStream* stream, uint64_t* remaining) {
    LARGE_INTEGER zero{};
    ULARGE_INTEGER position{};
    // A zero move from the current position reports the position without changing it.
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &position)))
        return false;
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return false;
    *remaining =
        stat.cbSize.QuadPart > position.QuadPart ? stat.cbSize.QuadPart - position.QuadPart : 0;
    return true;
}

HRESULT ReadCount(IStream* stream, uint64_t elementBytes, uint32_t* count) {
    HRESULT hr = ReadValue(stream, count);
    if (FAILED(hr))
        return hr;
    if (*count > 0x7FFFFFFFu)
        return E_FAIL;
    uint64_t remaining = 0;
    // Dividing avoids the overflow a product could have: 100 bytes left at 23 each allow 4
    // elements, so 5 fail.
    if (elementBytes > 0 && BytesRemaining(stream, &remaining) && *count > remaining / elementBytes)
        return E_FAIL;
    return S_OK;
}

}  // namespace zolt::engine
