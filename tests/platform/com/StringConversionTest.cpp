/*
 * Checks the project's WideCharToMultiByte over UTF-16 input. ToUtf8 asks for the size first and
 * then converts, so its test covers both uses of the call; the refusal test calls the function
 * directly, where a result of 0 means failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "com/StringConversion.h"

namespace {

std::string ToUtf8(std::u16string_view text) {
    // The length is passed explicitly, so embedded zeros are converted and no terminator is
    // counted.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size_t(size), '\0');
    // Empty text gives size 0 and skips the second call, leaving an empty string.
    if (size > 0) {
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size,
                                      nullptr, nullptr),
                  size);
    }
    return out;
}

TEST(StringConversionTest, Utf8OfEachKindOfCharacter) {
    // U+20AC is one unit and three bytes; U+1F600 is two units and four bytes. A lone surrogate
    // becomes EF BF BD, the replacement character.
    const struct {
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {u"ZKR", "ZKR"},
        {u"\u00e9\u20ac", "\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"a\xD800"
         u"b",
         "a\xEF\xBF\xBD"
         "b"},                        // an unpaired high surrogate
        {u"\xDC00", "\xEF\xBF\xBD"},  // an unpaired low surrogate
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToUtf8(c.text), c.utf8);
}

TEST(StringConversionTest, RefusesWhatItDoesNotConvert) {
    const char16_t text[] = u"abc";
    char out[8] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 0, out, 8, nullptr, nullptr), 0);  // empty
    EXPECT_EQ(WideCharToMultiByte(1252, 0, text, 3, out, 8, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0x80, text, 3, out, 8, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, nullptr, 3, out, 8, nullptr, nullptr), 0);
    // Three bytes do not fit in two, and the result is 0, not a partial count.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 3, out, 2, nullptr, nullptr), 0);
    // -1 converts up to and including the terminating zero.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr), 4);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out, 8, nullptr, nullptr), 4);
    EXPECT_STREQ(out, "abc");
}

}  // namespace
