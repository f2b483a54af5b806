// One stored graphic of a snap cache page: its saved block (positioned at
// its start; null when it could not be saved) and what to snap it with.
#pragma once

#include <cstdint>

#include "com/ComPtr.h"
#include "com/Unknown.h"

namespace ZKR {

struct SnapCacheGraphic {
    ComPtr<IStream> stream;
    LONG Id1 = 0;
    int64_t Id2 = 0;
    LONG TypeMask = 0;
};

// Puts a stored graphic's stream back at its start.
inline HRESULT RewindSnapCacheStream(IStream* stream) {
    LARGE_INTEGER start{};
    return stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

}  // namespace ZKR
