/*
 * Checks the memory layout and the length rules of BSTR strings, through both the Sys functions
 * and the owning zolt::Bstr wrapper. A string is a pointer to its text, with the byte length in
 * the four bytes before it and a zero after it. The tests go from ordinary text to embedded zeros,
 * odd byte counts and sizes that cannot be allocated.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "com/OleAuto.h"

namespace {

// Steps back four bytes from the text to the stored length; memcpy reads it without alignment or
// aliasing trouble.
uint32_t PrefixOf(BSTR text) {
    uint32_t prefix = 0;
    std::memcpy(&prefix, reinterpret_cast<const char*>(text) - sizeof prefix, sizeof prefix);
    return prefix;
}

TEST(Bstr, LengthsPrefixAndTerminator) {
    struct Case {
        const char16_t* text;
        uint32_t length;
    };
    // Lengths count UTF-16 units, not characters: the last text has three characters, but the
    // final one is a surrogate pair, giving 4 units and 8 bytes.
    for (const Case& c :
         {Case{u"", 0}, Case{u"a", 1}, Case{u"Both", 4}, Case{u"\u00e9\u4e2d\U0001F600", 4}}) {
        zolt::Bstr s(c.text);
        ASSERT_TRUE(s);
        EXPECT_EQ(SysStringLen(s.Get()), c.length);
        EXPECT_EQ(SysStringByteLen(s.Get()), c.length * 2);
        EXPECT_EQ(PrefixOf(s.Get()), c.length * 2);
        EXPECT_EQ(s.Get()[c.length], 0);
        EXPECT_EQ(s.View(), std::u16string_view(c.text));
    }
}

TEST(Bstr, KeepsEmbeddedZeros) {
    const char16_t text[] = {u'a', 0, u'b', 0, 0};
    // Takes four of the five units, so index 4 of the result is the added terminator. A copy that
    // stopped at the first zero would keep only "a".
    zolt::Bstr s = zolt::Bstr::Attach(SysAllocStringLen(text, 4));
    ASSERT_TRUE(s);
    EXPECT_EQ(s.Length(), 4u);
    EXPECT_EQ(s.View(), std::u16string_view(text, 4));
    EXPECT_EQ(s.Get()[4], 0);

    const zolt::Bstr copy(s);
    EXPECT_NE(copy.Get(), s.Get());
    EXPECT_EQ(copy.View(), s.View());
}

TEST(Bstr, NullTextGivesZeroFilledString) {
    zolt::Bstr s = zolt::Bstr::Attach(SysAllocStringLen(nullptr, 3));
    ASSERT_TRUE(s);
    EXPECT_EQ(s.View(), std::u16string_view(u"\0\0\0", 3));
}

TEST(Bstr, ByteLengthMayBeOdd) {
    BSTR s = SysAllocStringByteLen("abc", 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringByteLen(s), 3u);
    // Three bytes hold one whole unit, 3 / 2 = 1; the odd byte counts only in the byte length.
    EXPECT_EQ(SysStringLen(s), 1u);
    const char* bytes = reinterpret_cast<const char*>(s);
    EXPECT_EQ(std::memcmp(bytes, "abc\0\0", 5), 0);
    SysFreeString(s);
}

TEST(Bstr, NullAndUnrepresentableLengths) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
    constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
    EXPECT_EQ(SysAllocStringLen(nullptr, kMax), nullptr);
    // 0x7FFFFFFF units are 0xFFFFFFFE bytes, which fit in 32 bits but leave no room for the prefix
    // and terminator.
    EXPECT_EQ(SysAllocStringLen(nullptr, kMax / 2), nullptr);
    // Lengths whose byte size wraps to a small number (2 and 0 bytes).
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000001u), nullptr);
    EXPECT_EQ(SysAllocStringLen(u"ab", 0x80000000u), nullptr);
    EXPECT_EQ(SysAllocStringByteLen(nullptr, kMax), nullptr);
    // 0xFFFFFFFA bytes plus a 4-byte prefix and a 2-byte terminator is exactly 2^32, which would
    // wrap to 0.
    EXPECT_EQ(SysAllocStringByteLen(nullptr, kMax - 5), nullptr);
}

}  // namespace
