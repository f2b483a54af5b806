// The label text mapper: words, lines, paragraphs and the character map of
// multipart text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbols/LabelTextMapper.h"

namespace {

using Mapper = ZKR::LabelTextMapper;
using Range = Mapper::text_range;
using Entry = Mapper::char_map;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Lengths and positions are counted in UTF-16 units. The paragraph separator is one unit, while CR
// LF is two.
LONG Length(const std::u16string& text) {
    return static_cast<LONG>(text.size());
}

// Copies the mapper's array into a vector for the matchers. The round brackets matter: with
// braces, deduction would give a vector holding the two iterators.
template <class Array>
auto ToVector(const Array& array) {
    return std::vector(array.begin(), array.end());
}

// The ranges are half open, [start, end), so "abc" as a whole is {0, 3}. The text in what only
// labels a failure.
struct RangeCase {
    const char* what;
    std::u16string text;
    std::vector<Range> expected;
};

TEST(LabelTextMapperTest, WordsAreTheRunsBetweenBlanks) {
    const RangeCase cases[] = {
        {"spaces and a tab", u"  ab c\td  ", {{2, 4}, {5, 6}, {7, 8}}},
        {"one word", u"abc", {{0, 3}}},
        {"line breaks and the paragraph separator",
         u"a\u2029b\r\nc\rd\ne",
         {{0, 1}, {2, 3}, {5, 6}, {7, 8}, {9, 10}}},
        {"other spaces belong to words", u"a\u00a0b", {{0, 3}}},
        {"only blanks", u" \t\r\n\u2029 ", {}},
        {"empty", u"", {}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag has no influence on the words found. It is only remembered, and LastWordsFlag
        // reads it back after the call, so the value belongs to the latest call and not to the
        // array.
        for (const BOOL flag : {TRUE, FALSE}) {
            Mapper::Ranges words;
            words.PushBack({9, 9});  // emptied first
            ASSERT_EQ(Mapper::GetWords(c.text.data(), Length(c.text), flag, words), S_OK);
            EXPECT_THAT(ToVector(words), ElementsAreArray(c.expected)) << flag;
            EXPECT_EQ(Mapper::LastWordsFlag(), flag);
        }
    }
}

TEST(LabelTextMapperTest, WordsStopAtTheLengthAndRefuseBadArguments) {
    const std::u16string text = u"ab cd";
    Mapper::Ranges words;
    // A length of 4 cuts "ab cd" inside its second word, which then ends at the length: [3, 4) and
    // not [3, 5).
    ASSERT_EQ(Mapper::GetWords(text.data(), 4, FALSE, words), S_OK);
    EXPECT_THAT(ToVector(words), ElementsAre(Range{0, 2}, Range{3, 4}));

    // The array still holds the two words of the call above, so this also shows that a refused
    // call leaves no old ranges behind.
    EXPECT_EQ(Mapper::GetWords(text.data(), -1, FALSE, words), E_INVALIDARG);
    EXPECT_THAT(ToVector(words), IsEmpty());
    // Null text is an error only when there is something to read; with length 0 it is an empty
    // text and succeeds.
    EXPECT_EQ(Mapper::GetWords(nullptr, 3, FALSE, words), E_POINTER);
    EXPECT_EQ(Mapper::GetWords(nullptr, 0, FALSE, words), S_OK);
}

TEST(LabelTextMapperTest, WordsGrowPastTheInlineArray) {
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"w ";
    // Word i starts at 2 x i and is one unit long, so the last one, i = 199, is [398, 399).
    Mapper::Ranges words;
    ASSERT_EQ(Mapper::GetWords(text.data(), Length(text), TRUE, words), S_OK);
    ASSERT_EQ(words.Count(), 200u);
    EXPECT_EQ(words[199], (Range{398, 399}));
}

// The count is the number of breaks plus one, so an empty text has one line and a final break
// opens another. CR LF counts once but LF CR twice, which makes "a\n\rb" three lines.
TEST(LabelTextMapperTest, LinesCountTheBreaks) {
    const struct {
        std::u16string text;
        LONG lines;
    } cases[] = {
        {u"", 1},       {u"abc", 1},      {u"a\nb", 2},   {u"a\rb", 2},
        {u"a\r\nb", 2}, {u"a\u2029b", 2}, {u"a\n\nb", 3}, {u"a\n", 2},
        {u"a\n\rb", 3}, {u"\r\n\r\n", 3}, {u"a\tb c", 1}, {u"\u2029\r", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mapper::CountLines(c.text.data(), Length(c.text)), c.lines)
            << std::string(c.text.begin(), c.text.end());
    // Null text counts as one line whatever length comes with it. There is no error code, unlike
    // in GetWords and GetParagraphs.
    EXPECT_EQ(Mapper::CountLines(nullptr, 5), 1);
    // Only the given length counts.
    const std::u16string text = u"a\nb\nc";
    // The first three units are "a\nb", so the second break is not seen.
    EXPECT_EQ(Mapper::CountLines(text.data(), 3), 2);
}

TEST(LabelTextMapperTest, ParagraphsEndAfterEachBreak) {
    // Each range includes the break that ends it, so the ranges join without gaps: "ab\r\ncd"
    // gives [0, 4) and [4, 6). The number of ranges can be smaller than CountLines: "ab\n" is one
    // paragraph but two lines, and an empty text is no paragraph but one line.
    const RangeCase cases[] = {
        {"line feed", u"ab\ncd", {{0, 3}, {3, 5}}},
        {"carriage return", u"ab\rcd", {{0, 3}, {3, 5}}},
        {"CR LF is one break", u"ab\r\ncd", {{0, 4}, {4, 6}}},
        {"paragraph separator", u"ab\u2029cd", {{0, 3}, {3, 5}}},
        {"LF CR is two breaks", u"a\n\rb", {{0, 2}, {2, 3}, {3, 4}}},
        {"no empty range after a final break", u"ab\n", {{0, 3}}},
        {"a final CR LF", u"ab\r\n", {{0, 4}}},
        {"empty lines", u"\n\n", {{0, 1}, {1, 2}}},
        {"no break", u"abc", {{0, 3}}},
        {"empty", u"", {}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Mapper::Ranges ranges;
        ranges.PushBack({7, 7});
        ASSERT_EQ(Mapper::GetParagraphs(c.text.data(), Length(c.text), ranges), S_OK);
        EXPECT_THAT(ToVector(ranges), ElementsAreArray(c.expected));
    }
    Mapper::Ranges ranges;
    EXPECT_EQ(Mapper::GetParagraphs(nullptr, 2, ranges), E_POINTER);
    EXPECT_EQ(Mapper::GetParagraphs(u"a", -2, ranges), E_INVALIDARG);
}

// "ab cd e": three words, [0, 2), [3, 5), [6, 7).
class CharacterMap : public testing::Test {
protected:
    // The expected maps below name words by index, so they mean something only when exactly three
    // words were found. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        ASSERT_EQ(Mapper::GetWords(m_text.data(), Length(m_text), TRUE, m_words), S_OK);
        ASSERT_EQ(m_words.Count(), 3u);
    }

    // Builds the part list in the given order and returns the whole map. Direction 0 is left to
    // right, 1 is right to left. An entry reads character, word, part, glyph flag: {6, 2, 0, 1} is
    // character 6 of word 2 on part 0, as a glyph. The blanks at 2 and 5 belong to no word and get
    // no entry.
    std::vector<Entry> Map(LONG direction, std::vector<Mapper::textPart> values) {
        Mapper::TextParts parts;
        for (Mapper::textPart value : values)
            parts.PushBack(value);
        Mapper::CharacterMap map;
        EXPECT_EQ(Mapper::CalculateCharacterMap(m_text.data(), Length(m_text), direction, nullptr,
                                                m_words, parts, false, map),
                  S_OK);
        return ToVector(map);
    }

    const std::u16string m_text = u"ab cd e";
    Mapper::Ranges m_words;
};

TEST_F(CharacterMap, WordsLieOnTheirPartsAndTheLastPartTakesTheRest) {
    // Word 2 has no part of its own: it goes on part 1.
    EXPECT_THAT(Map(0, {Mapper::textPartWord, Mapper::textPartFirstWord}),
                ElementsAre(Entry{0, 0, 0, 0}, Entry{1, 0, 0, 0}, Entry{3, 1, 1, 0},
                            Entry{4, 1, 1, 0}, Entry{6, 2, 1, 0}));
}

TEST_F(CharacterMap, RightToLeftTakesTheWordsInReverse) {
    // Word 2 comes first (part 0), words 1 and 0 share the last part; the
    // map is sorted by part, then by character.
    EXPECT_THAT(Map(1, {Mapper::textPartWord, Mapper::textPartWord}),
                ElementsAre(Entry{6, 2, 0, 0}, Entry{0, 0, 1, 0}, Entry{1, 0, 1, 0},
                            Entry{3, 1, 1, 0}, Entry{4, 1, 1, 0}));
}

TEST_F(CharacterMap, AOneLetterWordOnAGlyphPartIsAGlyph) {
    // Right to left: "e" lies on part 0, a glyph part.
    EXPECT_THAT(Map(1, {Mapper::textPartGlyph, Mapper::textPartWord}),
                ElementsAre(Entry{6, 2, 0, 1}, Entry{0, 0, 1, 0}, Entry{1, 0, 1, 0},
                            Entry{3, 1, 1, 0}, Entry{4, 1, 1, 0}));
    // Left to right on the parts {word, glyph}: "cd" is two letters long,
    // "e" alone is a glyph; "ab" on a word part is not.
    EXPECT_THAT(Map(0, {Mapper::textPartWord, Mapper::textPartGlyph}),
                ElementsAre(Entry{0, 0, 0, 0}, Entry{1, 0, 0, 0}, Entry{3, 1, 1, 0},
                            Entry{4, 1, 1, 0}, Entry{6, 2, 1, 1}));
}

TEST_F(CharacterMap, WithoutPartsEachWordKeepsItsOwnIndex) {
    // With an empty part list there is no last part to share, so word 2 gets part 2 here, where
    // two parts would have put it on part 1.
    EXPECT_THAT(Map(0, {}), ElementsAre(Entry{0, 0, 0, 0}, Entry{1, 0, 0, 0}, Entry{3, 1, 1, 0},
                                        Entry{4, 1, 1, 0}, Entry{6, 2, 2, 0}));
}

TEST_F(CharacterMap, WordsOutsideTheTextAreRefused) {
    Mapper::TextParts parts;
    parts.PushBack(Mapper::textPartWord);
    // The text has 7 units: the first range ends past it, the second starts before it and the
    // third ends before it starts.
    for (const Range bad : {Range{5, 9}, Range{-1, 1}, Range{4, 3}}) {
        Mapper::Ranges words;
        // A good word comes first, so the bad one is found only if the check goes beyond the first
        // word.
        words.PushBack({0, 2});
        words.PushBack(bad);
        Mapper::CharacterMap map;
        // The entry put in beforehand shows that a refused call empties the map and does not just
        // leave it as it was.
        map.PushBack({});
        EXPECT_EQ(
            Mapper::CalculateCharacterMap(m_text.data(), 7, 0, nullptr, words, parts, true, map),
            E_INVALIDARG)
            << bad.start << " " << bad.end;
        EXPECT_EQ(map.Count(), 0u);
    }
}

}  // namespace
