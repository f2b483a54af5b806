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

// One row of a slot table: the operation's name, its slot, the slot it must have.
struct SlotCase {
    const char* name;
    ptrdiff_t actual;
    ptrdiff_t expected;
};

}  // namespace zolt::test

// A SlotCase for Itf::op expected in slot n.
#define ZOLT_SLOT(Itf, op, n)                                \
    ::zolt::test::SlotCase {                                 \
#Itf "::" #op, ::zolt::test::VtableSlot(&Itf::op), n \
    }
