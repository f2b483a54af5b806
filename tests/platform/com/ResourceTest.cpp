// Resource tables by module handle.
#include <gtest/gtest.h>

#include "com/Resource.h"

namespace {

const BYTE c_One[] = {1, 2, 3};
const BYTE c_Two[] = {9};
// Id 7 occurs twice with different types, so a lookup that ignored the type would return the wrong
// bytes.
const zolt::ModuleResource c_Table[] = {
    {7, u"DATA", c_One, sizeof c_One},
    {8, u"DATA", c_Two, sizeof c_Two},
    {7, u"OTHER", c_Two, sizeof c_Two},
};

TEST(ResourceTest, FoundByHandleIdAndType) {
    // The address serves only as a unique handle value. anchor + 1 gives a second, different one
    // that is never dereferenced.
    static int anchor = 0;
    const HMODULE module = reinterpret_cast<HMODULE>(&anchor);
    const HMODULE other = reinterpret_cast<HMODULE>(&anchor + 1);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(7), u"DATA"), nullptr);
    zolt::RegisterModuleResources(module, c_Table, 3);

    HRSRC one = FindResourceW(module, MAKEINTRESOURCEW(7), u"DATA");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(SizeofResource(module, one), 3u);
    // The same pointer comes back, so the data is handed out in place and not copied.
    EXPECT_EQ(LockResource(LoadResource(module, one)), c_One);
    HRSRC typed = FindResourceW(module, MAKEINTRESOURCEW(7), u"OTHER");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(LockResource(LoadResource(module, typed)), c_Two);
    // A shorter and a longer type name both fail, so the whole name has to match and not just a
    // prefix.
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(7), u"DAT"), nullptr);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(7), u"DATAX"), nullptr);
    EXPECT_EQ(FindResourceW(other, MAKEINTRESOURCEW(7), u"DATA"), nullptr);

    // A second table for the same handle replaces the first.
    zolt::RegisterModuleResources(module, c_Table + 1, 1);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(7), u"DATA"), nullptr);
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(8), u"DATA"), nullptr);
    zolt::UnregisterModuleResources(module);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(8), u"DATA"), nullptr);
}

}  // namespace
