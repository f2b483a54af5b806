// The library's array allocator: raw, suitably aligned storage for growable
// arrays. Allocation failure answers null; nothing here throws.
#pragma once

#include <cstddef>

namespace Trelmar {

struct ArrayAllocator {
    // `bytes` of storage aligned for any fundamental type; null on failure or for 0 bytes.
    static void* Allocate(size_t bytes) noexcept;
    // Gives back storage from Allocate; null is ignored.
    static void Free(void* p) noexcept;
};

}  // namespace Trelmar
