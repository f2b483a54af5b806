// The back converter's run analysis: records per character from each kind
// of run, links that repeat their text, bullet ranges, list levels and their
// close masks, the run starts against the base format, the information
// canvas, and the bound on list levels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/color/ColorCreation.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRFormattedText.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/IZKRTextFormatting.h"
#include "engine/text/TextCreation.h"
#include "host/HostPropertySet.h"
#include "ostrivel/IZKRTextDraw.h"
#include "support/ModuleTest.h"
#include "symbols/CreateInfoCanvas.h"
#include "symbols/SolidFillSymbols.h"
#include "tagtext/ZKRTagTextConverterBA.h"

namespace zolt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZKR::CharInfo;
using Converter = ZKR::ZKRTagTextConverterBA;

// Each fixture test builds a text in one font, paragraph format and text draw, lays further runs
// over it by character position, and has the converter turn it into one record per character plus
// a list of run starts. SetText has to come first, since the setters then work on its positions,
// and an entry holds until the next entry of its kind or the end. The converter is kept between
// analyses in one test, so a second analysis also shows that the first left nothing behind. The
// ListLevels tests need no text: they drive the level stack directly, paragraph by paragraph.
class BackConverterAnalysisTest : public ModuleTest {
protected:
    BackConverterAnalysisTest() {
        ZKR::CreateFont(font.Put());
        font->put_Name(Qon::BString(u"Serif"));
        font->put_Size(10.0);
        ZKR::CreateParagraphFormat(format.Put());
        ZKR::CreateSolidFillSymbol8(0, 0, 0, 255, symbol.Put());
        draw = QueryAs<IZKRTextDraw>(symbol.Get());
        ZKR::CreateFormattedText(text.Put());
    }
    // Disarms a canvas failure that a test armed and did not use up, so that it cannot strike in
    // the next test. The destructor runs even when the test body stopped at a failed assertion.
    ~BackConverterAnalysisTest() override { ZKR::FailNextInfoCanvas(S_OK); }
    // The text lets go of the symbols a test gave it before the module count
    // is checked.
    void TearDown() override {
        text = nullptr;
        ModuleTest::TearDown();
    }

    // The text in the fixture's font, paragraph format and text draw.
    void SetText(const char16_t* characters) {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_EQ(text->SetText(Qon::BString(characters), font.Get(), format.Get(), draw.Get()),
                  S_OK);
    }
    // A test alters the copy and leaves the font the text was set in as it was. An unaltered copy
    // is a different object with equal values, which shows that formats are compared by value.
    ComPtr<IZKRFont> FontCopy() {
        ComPtr<IZKRFont> copy;
        font->Clone(copy.Put());
        return copy;
    }
    // Only the font varies here. The paragraph format and the text draw are the objects the text
    // itself was set with, so any difference from the base format comes from `f`.
    ComPtr<IZKRTextFormatting> Formatting(IZKRFont* f) {
        ComPtr<IZKRTextFormatting> formatting;
        ZKR::CreateTextFormatting(formatting.Put());
        formatting->putref_Font(f);
        formatting->putref_ParagraphFormat(format.Get());
        formatting->putref_TextDraw(draw.Get());
        return formatting;
    }
    // Without a text formatting there is no base run, and the run starts begin at 0; with one they
    // begin at -1. The null last argument declines the information canvas.
    HRESULT Analyze(IZKRTextFormatting* formatting = nullptr) {
        return converter->AnalyzeRuns(text.Get(), formatting, nullptr);
    }
    const std::vector<CharInfo>& Records() const { return converter->CharInfos(); }

    // Attach takes over the reference the new object is born with; a plain assignment would add a
    // second one that nobody releases.
    ComPtr<Converter> converter = ComPtr<Converter>::Attach(new Converter());
    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRPaintSymbol> symbol;
    ComPtr<IZKRTextDraw> draw;
    ComPtr<IZKRFormattedText> text;
};

TEST_F(BackConverterAnalysisTest, AnEmptyTextLeavesNothingAndMakesNoCanvas) {
    SetText(u"");
    ComPtr<IZKRCanvas> canvas;
    // A text formatting is passed on purpose: even then an empty text gets no -1 entry for the
    // base run.
    EXPECT_EQ(converter->AnalyzeRuns(text.Get(), Formatting(font.Get()).Get(), canvas.Put()), S_OK);
    EXPECT_EQ(converter->TextLength(), 0u);
    EXPECT_THAT(Records(), IsEmpty());
    EXPECT_THAT(converter->RunStarts(), IsEmpty());
    EXPECT_FALSE(canvas);
}

// Three analyses of the same text differ only in the base: none gives 0, an equal one gives -1, a
// different one gives -1 and 0. The -1 stands for the base format as a run before the first
// character, and 0 follows it only if character 0 differs from that base.
TEST_F(BackConverterAnalysisTest, OneFormatGivesOneRunAgainstTheBaseFormat) {
    SetText(u"abc");
    ComPtr<IZKRCanvas> canvas;
    ASSERT_EQ(converter->AnalyzeRuns(text.Get(), nullptr, canvas.Put()), S_OK);
    EXPECT_EQ(converter->TextLength(), 3u);
    ASSERT_EQ(Records().size(), 3u);
    EXPECT_THAT(converter->RunStarts(), ElementsAre(0));
    EXPECT_TRUE(canvas);
    EXPECT_EQ(Records()[2].fontName.View(), u"Serif");
    EXPECT_EQ(Records()[2].fontSize, 10.0);

    // The same format in the text formatting: the base run covers it all.
    ASSERT_EQ(Analyze(Formatting(FontCopy().Get()).Get()), S_OK);
    EXPECT_THAT(converter->RunStarts(), ElementsAre(-1));
    EXPECT_EQ(converter->BaseInfo().fontName.View(), u"Serif");

    // The base now has size 12 while the text has 10, so character 0 starts a run of its own after
    // the base run. BaseInfo is read from the text formatting, not from the text.
    ComPtr<IZKRFont> larger = FontCopy();
    larger->put_Size(12.0);
    ASSERT_EQ(Analyze(Formatting(larger.Get()).Get()), S_OK);
    EXPECT_THAT(converter->RunStarts(), ElementsAre(-1, 0));
    EXPECT_EQ(converter->BaseInfo().fontSize, 12.0);
}

TEST_F(BackConverterAnalysisTest, AnUnderlinedStretchStartsARunWithMaskUnderline) {
    SetText(u"abc");
    ComPtr<IZKRFont> underlined = FontCopy();
    underlined->put_Underline(VARIANT_TRUE);
    // No later font entry follows, so the underline covers characters 1 and 2.
    text->SetRange15(1, underlined.Get());
    ComPtr<IZKRCanvas> canvas;
    ASSERT_EQ(converter->AnalyzeRuns(text.Get(), nullptr, canvas.Put()), S_OK);
    EXPECT_THAT(converter->RunStarts(), ElementsAre(0, 1));
    EXPECT_FALSE(Records()[0].underline);
    EXPECT_TRUE(Records()[1].underline);
    EXPECT_TRUE(Records()[2].underline);
    // The comparison needs the canvas that the analysis handed out. The mask being exactly 0x4
    // also says that nothing but the underline changed between the two characters.
    EXPECT_EQ(CharInfo::DifferenceMask(Records()[0], Records()[1], canvas.Get()), 0x4u);
}

// The kinds are staggered so that something changes at every character: the background starts at
// 1, the colour at 2, the offsets at 3 where the background ends, the part at 4, and the alignment
// at 5 where the offsets end. That is why the run starts are 0 to 5.
TEST_F(BackConverterAnalysisTest, EachKindOfRunFillsItsStretch) {
    SetText(u"abcdef");
    ComPtr<IZKRPaintSymbol> red;
    ZKR::CreateSolidFillSymbol8(255, 0, 0, 255, red.Put());
    text->SetRange22(2, QueryAs<IZKRTextDraw>(red.Get()).Get());
    ComPtr<IZKRColor> blue;
    ZKR::CreateRGBColor8(0, 0, 255, 255, blue.Put());
    ComPtr<IZKRPaintSymbol> background;
    ZKR::CreateSolidFillAndStrokeSymbol(blue.Get(), blue.Get(), 2.0, zoltZKRCaps{}, zoltZKRJoins{},
                                        background.Put());
    text->SetRange25(1, QueryAs<IZKRTextDraw>(background.Get()).Get());
    // A null text draw ends the background opened at 1, so it covers characters 1 and 2.
    text->SetRange25(3, nullptr);
    ComPtr<ZKR::HostPropertySet> part = ZKR::HostPropertySet::Create();
    VARIANT top;
    VariantInit(&top);
    top.vt = VT_BSTR;
    // Detach hands the string over to the VARIANT, and the VariantClear below frees it.
    top.bstrVal = Qon::BString(u"top").Detach();
    part->SetProperty(Qon::BString(u"position"), top);
    VariantClear(&top);
    text->SetRange28(4, part.Get());
    ComPtr<IZKRParagraphFormat> centred;
    ZKR::CreateParagraphFormat(centred.Put());
    centred->put_Alignment(2);
    text->SetParagraphFormat12(5, centred.Get());
    text->SetRange31(3, 1.5, -2.0);
    // This position is the last character the offsets cover, not the first one after them: record
    // 4 still carries 1.5 and -2.0, and record 5 has none.
    text->SetRange32(4);

    ASSERT_EQ(Analyze(), S_OK);
    const auto& r = Records();
    // Record 1 may hold no colour or another one; both pass, as long as it is not the red that
    // starts at 2.
    EXPECT_FALSE(r[1].color && r[1].color.Get() == r[2].color.Get());
    ASSERT_TRUE(r[2].color);
    // The same pointer, not just an equal colour: the characters of one colour stretch share the
    // object.
    EXPECT_EQ(r[2].color.Get(), r[5].color.Get());
    EXPECT_FALSE(r[0].backgroundFill);
    EXPECT_TRUE(r[1].backgroundFill);
    EXPECT_EQ(r[2].backgroundWidth, 2.0);
    EXPECT_FALSE(r[3].backgroundFill);
    EXPECT_FALSE(r[3].hasPart);
    EXPECT_TRUE(r[4].hasPart);
    EXPECT_EQ(r[5].part.position, 2u);
    EXPECT_EQ(r[4].alignment, 0u);
    EXPECT_EQ(r[5].alignment, 2u);
    EXPECT_FALSE(r[2].hasVmc);
    EXPECT_TRUE(r[3].hasVmc);
    EXPECT_EQ(r[4].vmcOffsetX, 1.5);
    EXPECT_EQ(r[4].vmcOffsetY, -2.0);
    EXPECT_FALSE(r[5].hasVmc);
    EXPECT_THAT(converter->RunStarts(), ElementsAre(0, 1, 2, 3, 4, 5));
}

// The address takes ten characters, 4 to 13, and the entry at 14 ends the link. Since the URL
// equals exactly the linked text, each record keeps hasLink but has an empty linkUrl, so code that
// looks for a link must test the flag and not the URL.
TEST_F(BackConverterAnalysisTest, ALinkWhoseUrlIsItsTextLosesTheUrl) {
    SetText(u"see http://a.b now");
    text->SetParagraph38(4, VARIANT_TRUE, Qon::BString(u"http://a.b"), 0);
    text->SetParagraph38(14, VARIANT_FALSE, nullptr, 0);
    ASSERT_EQ(Analyze(), S_OK);
    for (int i = 4; i < 14; ++i) {
        EXPECT_TRUE(Records()[i].hasLink) << i;
        EXPECT_TRUE(Records()[i].linkUrl.IsEmpty()) << i;
    }
    EXPECT_FALSE(Records()[14].hasLink);
}

// The URL is compared with the text case by case, so HTTP against http counts as different and the
// URL stays on the whole stretch, first character to last.
TEST_F(BackConverterAnalysisTest, ALinkUrlDifferingFromItsTextInCaseIsKept) {
    SetText(u"http://a.b");
    text->SetParagraph38(0, VARIANT_TRUE, Qon::BString(u"HTTP://a.b"), 0);
    ASSERT_EQ(Analyze(), S_OK);
    EXPECT_EQ(Records()[0].linkUrl.View(), u"HTTP://a.b");
    EXPECT_EQ(Records()[9].linkUrl.View(), u"HTTP://a.b");
}

// Neighbouring link entries are joined without regard to case, unlike the comparison with the
// text. Joined, the stretch reads "ab" and equals its first URL, so the URL is dropped from both
// records. Taken apart, the first stretch would read "a" and keep its URL.
TEST_F(BackConverterAnalysisTest, UrlsDifferingOnlyInCaseFormOneStretch) {
    SetText(u"ab");
    text->SetParagraph38(0, VARIANT_TRUE, Qon::BString(u"ab"), 0);
    text->SetParagraph38(1, VARIANT_TRUE, Qon::BString(u"AB"), 0);
    ASSERT_EQ(Analyze(), S_OK);
    EXPECT_TRUE(Records()[0].linkUrl.IsEmpty());
    EXPECT_TRUE(Records()[1].linkUrl.IsEmpty());
    EXPECT_TRUE(Records()[1].hasLink);
}

// A flag of -1 opens a bullet range and the next entry ends it, giving 0 to 1 for the glyph and 2
// to 4 for "1.". A known glyph is recorded by its kind, here 2, with no text; other prefixes get
// kind 0 and their characters. The length counts characters, 1 and 2.
TEST_F(BackConverterAnalysisTest, BulletRangesOfAGlyphAndOfText) {
    SetText(u"\u25E6x1.y");
    text->SetList44(0, -1, 7.0);
    text->SetList44(1, 0, 0.0);
    text->SetList44(2, -1, 8.0);
    text->SetList44(4, 0, 0.0);
    ASSERT_EQ(Analyze(), S_OK);
    const auto& r = Records();
    EXPECT_TRUE(r[0].hasBulletPrefix);
    EXPECT_EQ(r[0].bulletKind, 2);
    EXPECT_TRUE(r[0].bulletText.IsEmpty());
    EXPECT_EQ(r[0].bulletPrefixLength, 1);
    EXPECT_EQ(r[0].bulletValue, 7.0);
    EXPECT_FALSE(r[1].hasBulletPrefix);
    EXPECT_TRUE(r[2].hasBulletPrefix);
    EXPECT_EQ(r[2].bulletKind, 0);
    EXPECT_EQ(r[2].bulletText.View(), u"1.");
    EXPECT_EQ(r[2].bulletPrefixLength, 2);
    EXPECT_EQ(r[3].bulletText.View(), u"1.");  // the rest of the range
    EXPECT_EQ(r[3].bulletValue, 8.0);
    EXPECT_FALSE(r[4].hasBulletPrefix);
}

// The entry at 0 is directly followed by another flagged one and is dropped with its value. The
// prefix is then the range from 1 to 2, which is "b" with the value 2.
TEST_F(BackConverterAnalysisTest, OfTwoFlaggedBulletEntriesInARowTheFirstIsIgnored) {
    SetText(u"abc");
    text->SetList44(0, -1, 1.0);
    text->SetList44(1, -1, 2.0);
    text->SetList44(2, 0, 0.0);
    ASSERT_EQ(Analyze(), S_OK);
    EXPECT_FALSE(Records()[0].hasBulletPrefix);
    EXPECT_TRUE(Records()[1].hasBulletPrefix);
    EXPECT_EQ(Records()[1].bulletText.View(), u"b");
    EXPECT_EQ(Records()[1].bulletValue, 2.0);
    EXPECT_FALSE(Records()[2].hasBulletPrefix);
}

// The text and the value are still recorded, but the prefix flag and length stay unset. A filled
// bulletText alone therefore does not mean that there is a prefix.
TEST_F(BackConverterAnalysisTest, AFlagOtherThanMinusOneMarksNoPrefix) {
    SetText(u"ab");
    text->SetList44(0, 1, 3.0);
    text->SetList44(1, 0, 0.0);
    ASSERT_EQ(Analyze(), S_OK);
    EXPECT_FALSE(Records()[0].hasBulletPrefix);
    EXPECT_EQ(Records()[0].bulletPrefixLength, 0);
    EXPECT_EQ(Records()[0].bulletText.View(), u"a");
    EXPECT_EQ(Records()[0].bulletValue, 3.0);
}

// ---------------------------------------------------------------------------
// List levels

struct Levels {
    // The sentinel with id -1 stays at the bottom, so the stack holds one entry more than there
    // are open levels.
    Converter::ListLevelStack stack{Converter::c_listSentinel};
    // The first list opened gets the id after this one, which is 0.
    int32_t nextId = -1;
    // Keyed by list id. An end of -1 means that the list is still open.
    Converter::ListRanges ranges;

    // Plays one paragraph that begins at character `start`. The stack, the ids and the ranges
    // carry over from call to call, so paragraphs go in text order. The prefix flag has to be in
    // the record before the call, because it decides how the item is numbered.
    CharInfo Update(int32_t level, int32_t number, int32_t type, int32_t start,
                    bool bulletPrefix = false) {
        CharInfo r;
        r.hasBulletPrefix = bulletPrefix;
        Converter::UpdateListLevels(stack, nextId, r, level, number, type, 1.5, ranges, start);
        return r;
    }
};

// Going from no list to level 2 must open level 1 as well. No paragraph has described that level
// yet, so it becomes a placeholder with number -1, while its range starts at 10 like that of the
// real list. The item packs level and number: 2 * 65536 + 1 = 131073.
TEST(ListLevels, ADeeperParagraphOpensAPlaceholderOnTheWay) {
    Levels l;
    const CharInfo r = l.Update(2, 1, 4, 10);
    ASSERT_EQ(l.stack.size(), 3u);
    EXPECT_EQ(l.stack[1].id, 0);
    EXPECT_EQ(l.stack[1].level, 1);
    EXPECT_TRUE(l.stack[1].placeholder);
    EXPECT_EQ(l.stack[1].number, -1);
    EXPECT_EQ(l.stack[2].id, 1);
    EXPECT_EQ(l.stack[2].kind, 4);
    EXPECT_FALSE(l.stack[2].placeholder);
    ASSERT_EQ(l.ranges.size(), 2u);
    EXPECT_EQ(l.ranges.at(0).start, 10);
    EXPECT_EQ(l.ranges.at(0).end, -1);
    EXPECT_EQ(l.ranges.at(1).start, 10);
    EXPECT_EQ(r.listId, 1);
    EXPECT_EQ(r.listLevel, 2);
    EXPECT_EQ(r.listItem, 2 * 65536 + 1);
    EXPECT_EQ(r.listType, 4);
    EXPECT_EQ(r.listValue, 1.5);

    // A later paragraph at level 1 takes the placeholder over with its kind.
    const CharInfo back = l.Update(1, 3, 2, 20);
    // The return to level 1 ends the inner list where the new paragraph starts. The outer one
    // stays open and keeps id 0, now as a real list of kind 2.
    EXPECT_EQ(l.ranges.at(1).end, 20);
    EXPECT_EQ(l.ranges.at(0).end, -1);
    ASSERT_EQ(l.stack.size(), 2u);
    EXPECT_FALSE(l.stack[1].placeholder);
    EXPECT_EQ(back.listId, 0);
    EXPECT_EQ(back.listType, 2);
    EXPECT_EQ(back.listItem, 65536 + 3);
}

// A number of -1 means none was given, so prefixed items are counted: 196608 for the first at
// level 3, then 196609.
TEST(ListLevels, BulletItemsWithoutNumbersCountFromZero) {
    Levels l;
    EXPECT_EQ(l.Update(3, -1, 1, 0, true).listItem, 3 * 65536 + 0);
    EXPECT_EQ(l.Update(3, -1, 1, 5, true).listItem, 3 * 65536 + 1);
    // Without a prefix the larger number stands.
    EXPECT_EQ(l.Update(3, 7, 1, 9).listItem, 3 * 65536 + 7);
    // A number below the one already reached does not turn the count back: 2 comes after 7, and
    // the item stays at 7.
    EXPECT_EQ(l.Update(3, 2, 1, 12).listItem, 3 * 65536 + 7);
}

// A level holds one kind of list at a time. The change from kind 1 to 4 ends the first list at 6
// and opens another with its own id.
TEST(ListLevels, AnotherKindAtTheSameLevelStartsAnotherList) {
    Levels l;
    const CharInfo first = l.Update(1, 1, 1, 0);
    const CharInfo second = l.Update(1, 1, 4, 6);
    EXPECT_NE(first.listId, second.listId);
    EXPECT_EQ(l.ranges.at(first.listId).end, 6);
    EXPECT_EQ(l.ranges.at(second.listId).end, -1);
}

TEST(ListLevels, LevelZeroClosesEveryLevel) {
    Levels l;
    l.Update(1, 1, 1, 0);
    l.Update(3, 1, 1, 4);
    const CharInfo out = l.Update(0, 0, 0, 9);
    // Two paragraphs made three lists, because the step from level 1 to 3 opened a placeholder at
    // level 2. Placeholders are closed too.
    ASSERT_EQ(l.ranges.size(), 3u);
    for (const auto& [id, range] : l.ranges)
        EXPECT_EQ(range.end, 9) << id;
    EXPECT_EQ(out.listId, -1);
    EXPECT_EQ(out.listLevel, 0);
    EXPECT_EQ(out.listItem, -1);
    EXPECT_EQ(out.listType, 0);
    // The 1.5 passed in is not taken over outside a list.
    EXPECT_EQ(out.listValue, 0.0);
    ASSERT_EQ(l.stack.size(), 1u);
    EXPECT_EQ(l.stack[0].id, -1);
}

// Every level on the way is opened, so without the bound this one paragraph would open some two
// billion entries. With it there are 256 lists, and the sentinel makes 257 entries.
TEST(ListLevels, LevelsAboveTheMarkupsDepthCountAsItsDeepest) {
    Levels l;
    const CharInfo r = l.Update(0x7FFFFFFF, 0x7FFFFFFF, 1, 0, true);
    EXPECT_EQ(r.listLevel, 256);
    EXPECT_EQ(l.stack.size(), 257u);
    EXPECT_EQ(l.ranges.size(), 256u);
    EXPECT_EQ(l.stack.back().level, 256);
}

TEST_F(BackConverterAnalysisTest, ListParagraphsFillTheirRangesAndCloseMasks) {
    SetText(u"ab\u2022cd");
    ComPtr<IZKRFont> underlined = FontCopy();
    underlined->put_Underline(VARIANT_TRUE);
    text->SetRange15(1, underlined.Get());
    text->SetRange15(2, font.Get());
    text->SetList44(2, -1, 0.0);
    text->SetList44(3, 0, 0.0);
    // The types 4 and 9 given here do not reach the records: the type comes from the bullet
    // prefix, and a paragraph without one gets 0.
    text->SetList41(0, 1, 1, 0.0, 4);
    text->SetList41(2, 2, -1, 0.0, 9);
    text->SetList41(4, 0, 0, 0.0, 0);
    ASSERT_EQ(Analyze(), S_OK);
    const auto& r = Records();
    // No bullet prefix at 0: type 0; the bullet glyph's kind at 2.
    EXPECT_EQ(r[0].listType, 0);
    EXPECT_EQ(r[1].listLevel, 1);
    EXPECT_EQ(r[1].listItem, 65536 + 1);
    EXPECT_EQ(r[2].listLevel, 2);
    EXPECT_EQ(r[2].listType, 1);
    EXPECT_EQ(r[3].listItem, 2 * 65536 + 0);
    EXPECT_EQ(r[4].listId, -1);
    EXPECT_EQ(r[4].listItem, -1);
    // The list opened at 0 runs to 4: the underline of 1 and its end at 2.
    EXPECT_EQ(r[0].closeMask, 0x4u);
    // The underline ends at 2, which is the first character of the inner list; a change there is
    // not inside that list.
    EXPECT_EQ(r[2].closeMask, 0x0u);
}

TEST_F(BackConverterAnalysisTest, ACloseMaskGathersTheChangesInsideItsListOnly) {
    SetText(u"abcde");
    ComPtr<IZKRFont> underlined = FontCopy();
    underlined->put_Underline(VARIANT_TRUE);
    ComPtr<IZKRFont> larger = FontCopy();
    // The underline stays on in the larger font, so that at 3 nothing but the size changes.
    larger->put_Underline(VARIANT_TRUE);
    larger->put_Size(12.0);
    text->SetRange15(2, underlined.Get());
    text->SetRange15(3, larger.Get());
    text->SetList41(0, 1, 1, 0.0, 0);
    text->SetList41(3, 0, 0, 0.0, 0);
    ASSERT_EQ(Analyze(), S_OK);
    // Inside 0 .. 2 only the underline changes (at 2); the size changes
    // where the list has ended.
    EXPECT_EQ(Records()[0].closeMask, 0x4u);
    EXPECT_EQ(Records()[3].closeMask, 0x0u);
}

TEST_F(BackConverterAnalysisTest, AHugeListLevelIsAnalysedAsTheDeepest) {
    SetText(u"ab");
    text->SetList41(0, 0x7FFFFFFF, 1, 0.0, 0);
    ASSERT_EQ(Analyze(), S_OK);
    EXPECT_EQ(Records()[0].listLevel, 256);
    EXPECT_EQ(Records()[1].listLevel, 256);
    // The paragraph's values reach its second character as well: 256 * 65536 + 1 = 16777217.
    EXPECT_EQ(Records()[1].listItem, 256 * 65536 + 1);
}

// ---------------------------------------------------------------------------
// The information canvas and the base format

TEST_F(BackConverterAnalysisTest, AFailingInformationCanvasDropsTheRecords) {
    SetText(u"abc");
    // The failure is used up by one canvas, so the second analysis below succeeds without a reset.
    ZKR::FailNextInfoCanvas(E_OUTOFMEMORY);
    ComPtr<IZKRCanvas> canvas;
    EXPECT_EQ(converter->AnalyzeRuns(text.Get(), nullptr, canvas.Put()), E_OUTOFMEMORY);
    EXPECT_THAT(Records(), IsEmpty());
    EXPECT_FALSE(canvas);
    // The next analysis is whole again.
    EXPECT_EQ(Analyze(), S_OK);
    EXPECT_EQ(Records().size(), 3u);
}

// One converter sees first a base font with variations and then one without. Anything left over
// from the first would make the base differ from the text and add a run at 0, so the single -1
// proves the base was cleared.
TEST_F(BackConverterAnalysisTest, TheBaseFormatIsReadAfreshForEachConversion) {
    SetText(u"abc");
    ComPtr<IZKRFont> variable;
    ZKR::CreateFont(variable.Put());
    variable->put_Name(Qon::BString(u"Zolt Variable"));
    variable->put_Size(10.0);
    ASSERT_EQ(Analyze(Formatting(variable.Get()).Get()), S_OK);
    EXPECT_TRUE(converter->BaseInfo().hasVariations);
    EXPECT_EQ(converter->BaseInfo().namedInstance.View(), u"Regular");

    ASSERT_EQ(Analyze(Formatting(font.Get()).Get()), S_OK);
    EXPECT_FALSE(converter->BaseInfo().hasVariations);
    EXPECT_TRUE(converter->BaseInfo().variationCoords.empty());
    EXPECT_TRUE(converter->BaseInfo().namedInstance.IsEmpty());
    EXPECT_THAT(converter->RunStarts(), ElementsAre(-1));
}

TEST_F(BackConverterAnalysisTest, ATextFormattingWithoutFontOrParagraphFormatSkipsThem) {
    SetText(u"abc");
    ComPtr<IZKRTextFormatting> bare;
    ZKR::CreateTextFormatting(bare.Put());
    // The nulls ensure that both are absent, whatever a new text formatting comes with.
    bare->putref_Font(nullptr);
    bare->putref_ParagraphFormat(nullptr);
    ASSERT_EQ(Analyze(bare.Get()), S_OK);
    EXPECT_EQ(converter->BaseInfo().fontName.Get(), nullptr);
    EXPECT_EQ(converter->BaseInfo().charWidth, 100.0);
    EXPECT_FALSE(converter->BaseInfo().color);
    // The base keeps its defaults, such as a width of 100 and no font name. The text's Serif
    // differs from them, so character 0 starts a run.
    EXPECT_THAT(converter->RunStarts(), ElementsAre(-1, 0));
}

}  // namespace
}  // namespace zolt::test
