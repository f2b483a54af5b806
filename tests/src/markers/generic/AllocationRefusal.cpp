// Replaces the program's operator new and delete; in a file of its own so
// that no caller sees both halves inlined.
#include "AllocationRefusal.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> g_refusedSize{0};
std::atomic<bool> g_used{false};

void* Allocate(size_t size) noexcept {
    return std::malloc(size ? size : 1);
}
}  // namespace

namespace zolt::test {

void RefuseNextNothrowAllocation(size_t size) {
    g_used = false;
    g_refusedSize = size;
}

bool RefusalUsed() {
    return g_used.load();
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
    size_t armed = size;
    if (size != 0 && g_refusedSize.compare_exchange_strong(armed, 0)) {
        g_used = true;
        return nullptr;
    }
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
