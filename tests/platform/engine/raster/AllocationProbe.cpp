// Replaces the program's operator new and delete to watch request sizes;
// in a file of its own so that no caller sees both halves inlined.
#include "AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> g_largest{0};
}  // namespace

namespace zolt::test {

void ResetLargestAllocation() {
    g_largest = 0;
}

size_t LargestAllocation() {
    return g_largest.load();
}

}  // namespace zolt::test

void* operator new(size_t size) {
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
