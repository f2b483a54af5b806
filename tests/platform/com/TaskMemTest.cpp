/*
 * Checks that zero-byte task allocations give separate non-null blocks, and that new GUIDs differ
 * and carry the right marker bits.
 */
#include <gtest/gtest.h>

#include "com/OleAuto.h"

namespace {

TEST(TaskMem, ZeroSizedBlockIsDistinctAndFreeable) {
    zolt::TaskMem<void> a(CoTaskMemAlloc(0));
    zolt::TaskMem<void> b(CoTaskMemAlloc(0));
    EXPECT_NE(a.Get(), nullptr);
    EXPECT_NE(a.Get(), b.Get());
    CoTaskMemFree(nullptr);
}

TEST(CoCreateGuid, MakesDistinctVersion4Guids) {
    GUID a{};
    GUID b{};
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_NE(a, b);
    for (const GUID& g : {a, b}) {
        EXPECT_EQ(g.Data3 >> 12, 4) << zolt::FormatGuid(g);
        // Masking with 0xC0 keeps the top two bits, which must be 10.
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80) << zolt::FormatGuid(g);
    }
    EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
}

}  // namespace
