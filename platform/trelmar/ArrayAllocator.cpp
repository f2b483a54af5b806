/*
 * Wraps malloc and free, so storage from Allocate must be returned through Free.
 */
#include "trelmar/ArrayAllocator.h"

#include <cstdlib>

namespace Trelmar {

void* ArrayAllocator::Allocate(size_t bytes) noexcept {
    // malloc(0) may give a non-null pointer; this makes the answer null everywhere.
    if (bytes == 0)
        return nullptr;
    return std::malloc(bytes);
}

void ArrayAllocator::Free(void* p) noexcept {
    std::free(p);
}

}  // namespace Trelmar
