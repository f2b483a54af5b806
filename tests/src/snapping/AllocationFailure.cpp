// Replaces the program's operator new and delete; in a file of its own so
// that no caller sees both halves inlined.
#include "AllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Successful requests left before the failing one; -1 when none is armed.
std::atomic<int> g_skip{-1};

void* Allocate(size_t size) noexcept {
    const int skip = g_skip.load();
    if (skip >= 0) {
        g_skip = skip - 1;
        if (skip == 0)
            return nullptr;
    }
    return std::malloc(size ? size : 1);
}

}  // namespace

namespace zolt::test {

void FailAllocation(int skip) {
    g_skip = skip;
}

bool DisarmAllocationFailure() {
    return g_skip.exchange(-1) >= 0;
}

}  // namespace zolt::test

// Every plain form, so that no allocation made through one is freed
// through another's allocator (the aligned forms stay the library's).
void* operator new(size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
