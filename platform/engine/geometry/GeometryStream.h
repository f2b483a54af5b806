// Stream helpers shared by the geometries' persisted blocks.
#pragma once

#include <cstdint>

#include "com/Unknown.h"
#include "qoncore/Stream.h"

namespace zolt::engine {

// The bytes after the stream's current position; false when the stream
// cannot tell (no Seek or Stat).
bool BytesRemaining(IStream* stream, uint64_t* remaining);

// Reads a u32 element count and checks it before anything is allocated: at
// most 0x7FFFFFFF, and no more elements of `elementBytes` than the stream
// still holds when it can tell. A bad count is E_FAIL.
HRESULT ReadCount(IStream* stream, uint64_t elementBytes, uint32_t* count);

// A complete fixed-size read: a short one is E_FAIL.
template <class T>
HRESULT ReadValue(IStream* stream, T* value) {
    return Qon::QonStreamReadExact(stream, value);
}

}  // namespace zolt::engine
