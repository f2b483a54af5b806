// The symbol support library's memory stream maker: the engine library's
// memory stream with room made for a first block of bytes.
#pragma once

#include "com/Unknown.h"

namespace ZKR {

// An empty stream positioned at 0 that holds `initialSize` bytes before it
// needs to grow. Room that cannot be had: E_OUTOFMEMORY.
HRESULT CreateZKRMemoryStream(ULONG initialSize, IStream** stream);

}  // namespace ZKR
