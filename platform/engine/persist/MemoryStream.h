// Memory streams of the engine library: growable in-memory IStreams, and
// read-only streams over given bytes. A temporary stream is a memory stream
// too.
#pragma once

#include "com/Unknown.h"

namespace ZKR {

// The most bytes a memory stream holds; writes or sizes beyond it give
// STG_E_MEDIUMFULL.
constexpr uint64_t c_MaxMemoryStreamSize = 0xFFFFFFFFu;

// An empty stream positioned at 0.
HRESULT CreateMemoryStream(IStream** stream);
HRESULT CreateTemporaryStream(IStream** stream);
// The engine library's temporary stream: a fresh growable memory stream. The
// three sizes (initial, threshold, growth) are hints a memory stream does not
// need; `flag` and `value` receive 0. Both outputs are optional.
HRESULT CreateTemporaryZKRStream(ULONG initialSize, ULONG threshold, ULONG growth, IStream** stream,
                                 BOOL* flag, ULONG* value);
// A stream holding a copy of `size` bytes at `data`, positioned at 0.
// Null data with a non-zero size: E_POINTER; a size beyond the limit: E_INVALIDARG.
HRESULT CreateMemoryStreamOnBytes(const void* data, size_t size, IStream** stream);

// A read-only stream over `size` bytes at `bytes`, positioned at 0: with
// `copy` it reads a copy of them, otherwise the bytes themselves, which must
// then outlive the stream and its clones. Read, Seek, Stat, CopyTo and Clone
// work; Write and SetSize answer STG_E_ACCESSDENIED. Null bytes with a
// non-zero size: E_POINTER.
HRESULT CreateZKRMemoryStreamOnMemory(const void* bytes, ULONG size, bool copy, IStream** stream);

}  // namespace ZKR
