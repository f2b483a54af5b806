// Memory streams of the engine library: growable in-memory IStreams. A
// temporary stream is a memory stream too.
#pragma once

#include "com/Unknown.h"

namespace ZKR {

// The most bytes a memory stream holds; writes or sizes beyond it give
// STG_E_MEDIUMFULL.
constexpr uint64_t c_MaxMemoryStreamSize = 0xFFFFFFFFu;

// An empty stream positioned at 0.
HRESULT CreateMemoryStream(IStream** stream);
HRESULT CreateTemporaryStream(IStream** stream);
// A stream holding a copy of `size` bytes at `data`, positioned at 0.
// Null data with a non-zero size: E_POINTER; a size beyond the limit: E_INVALIDARG.
HRESULT CreateMemoryStreamOnBytes(const void* data, size_t size, IStream** stream);

}  // namespace ZKR
