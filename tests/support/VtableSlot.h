// The vtable slot of a virtual member function, for tests that pin the slot
// of an operation callers reach by number (IUnknown's three slots counted).
#pragma once

#include <cstddef>
#include <cstring>

namespace zolt::test {

// Itanium C++ ABI: the member pointer holds 1 + the byte offset of the slot.
template <class F>
ptrdiff_t VtableSlot(F f) {
    static_assert(sizeof(F) == 2 * sizeof(ptrdiff_t));
    ptrdiff_t words[2];
    std::memcpy(words, &f, sizeof(f));
    return (words[0] - 1) / static_cast<ptrdiff_t>(sizeof(void*));
}

}  // namespace zolt::test
