// The text painter's tag conversion front: what reaches the converter, the
// generation the setting picks, conversions that make nothing, and the
// effective paragraph alignment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TextPainterTestSupport.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/ReferenceParagraphFormat.h"
#include "support/text/TagConverterDouble.h"
#include "text/TextSettings.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZKR::TagParserGeneration;

// Tests of ConvertTags and GetParagraphAlignment on a fresh painter. Most put a converter double
// in place through TagConverterSeamScope, which records the generations asked for and the calls
// made, and returns a prepared result. The text settings are global, so they are copied before
// each test and put back after it.
class TextPainterTagsTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        TextPainterTest::SetUp();
        m_saved = ZKR::CurrentTextSettings();
        painter = Fresh();
    }
    void TearDown() override {
        painter = nullptr;
        ZKR::CurrentTextSettings() = m_saved;
        TextPainterTest::TearDown();
    }

    // A formatted text whose first paragraph is aligned `alignment`.
    static ComPtr<IZKRFormattedText> AlignedText(LONG alignment) {
        // The format is passed along with the characters, so a query for the first paragraph finds
        // this alignment. The other two formatting arguments stay null.
        ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
        ComPtr<ZKR::ReferenceParagraphFormat> format = ZKR::ReferenceParagraphFormat::Create();
        format->put_Alignment(alignment);
        zolt::Bstr value(u"aligned");
        text->SetPlainText(value.Get(), nullptr, format.Get(), nullptr);
        return ComPtr<IZKRFormattedText>(text.Get());
    }
    // Returns the painter's live format, so a change to it takes effect on the painter. It is null
    // while the formatting has no paragraph format, and callers here use it unchecked.
    ComPtr<IZKRParagraphFormat> FormattingParagraphFormat() {
        ComPtr<IZKRTextFormatting> formatting;
        painter->get_TextFormatting(formatting.Put());
        ComPtr<IZKRParagraphFormat> format;
        formatting->get_ParagraphFormat(format.Put());
        return format;
    }

    ComPtr<ZKR::ZKRTextPainter> painter;
    ZKR::TextSettings m_saved;
};

TEST_F(TextPainterTagsTest, TheConverterGetsTheTextTheFormattingAndTheLinkProperty) {
    ZKRTest::TagConverterSeamScope seam;
    ComPtr<IZKRFormattedText> converted = FormattedText(u"bold");
    seam.converter->result = converted;
    ComPtr<IZKRTextFormatting> formatting;
    painter->get_TextFormatting(formatting.Put());
    formatting->put_Vertical(1);
    formatting->put_Option(42);
    // The property, not the setting, reaches the converter.
    ZKR::CurrentTextSettings().enableTextLinks = true;
    // The global setting says true and the property says 0, so the 0 expected below can only come
    // from the property.
    painter->put_EnableTextLinks(0);
    SetText(painter.Get(), u"<BOL>bold</BOL>");

    const ComPtr<IZKRFormattedText> result = painter->ConvertTags();
    EXPECT_EQ(result.Get(), converted.Get());
    ASSERT_EQ(seam.converter->calls.size(), 1u);
    const auto& call = seam.converter->calls[0];
    EXPECT_EQ(call.text, u"<BOL>bold</BOL>");
    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRTextDraw> draw;
    formatting->get_Font(font.Put());
    formatting->get_ParagraphFormat(format.Put());
    formatting->get_TextDraw(draw.Put());
    // Pointers are compared, not contents: the converter is handed the painter's own font, format
    // and draw objects.
    EXPECT_EQ(call.font, font.Get());
    EXPECT_EQ(call.format, format.Get());
    EXPECT_EQ(call.draw, draw.Get());
    // The vertical value set above arrives as the progression argument.
    EXPECT_EQ(call.progression, 1);
    EXPECT_EQ(call.option, 42);
    EXPECT_EQ(call.textLinks, 0);

    painter->put_EnableTextLinks(-1);
    painter->ConvertTags();
    ASSERT_EQ(seam.converter->calls.size(), 2u);
    EXPECT_EQ(seam.converter->calls[1].textLinks, -1);
    EXPECT_EQ(painter->FormattedText(), nullptr) << "converting stores nothing";
}

// The same text is converted twice with only the setting changed between the calls. Two different
// generations show that neither the converter choice nor the setting is remembered from the first
// conversion.
TEST_F(TextPainterTagsTest, TheSettingPicksTheGenerationAtEveryConversion) {
    ZKRTest::TagConverterSeamScope seam;
    SetText(painter.Get(), u"<BOL>bold</BOL>");
    ZKR::CurrentTextSettings().enableNewTagParser = true;
    painter->ConvertTags();
    ZKR::CurrentTextSettings().enableNewTagParser = false;
    painter->ConvertTags();
    EXPECT_THAT(seam.generations,
                ElementsAre(TagParserGeneration::Second, TagParserGeneration::First));
}

// Null can arise at three stages: before a converter is asked for, when the conversion fails, and
// when no converter is available. The recorded generations and calls tell these apart.
TEST_F(TextPainterTagsTest, ConversionsThatMakeNothingGiveNull) {
    {
        // Plain text never reaches a converter.
        ZKRTest::TagConverterSeamScope seam;
        // A result is ready to be returned, so the null below cannot be blamed on a converter with
        // nothing to give.
        seam.converter->result = FormattedText(u"x");
        SetText(painter.Get(), u"<BOL>bold</BOL>", true);
        EXPECT_FALSE(painter->ConvertTags());
        EXPECT_THAT(seam.generations, IsEmpty());
    }
    SetText(painter.Get(), u"<BOL>bold</BOL>");
    {
        ZKRTest::TagConverterSeamScope seam;
        seam.converter->result = FormattedText(u"x");
        // The double has both a result and a failure code; the failure must win, and the result is
        // discarded.
        seam.converter->failure = E_FAIL;
        EXPECT_FALSE(painter->ConvertTags());
        EXPECT_EQ(seam.converter->calls.size(), 1u);
    }
    {
        ZKRTest::TagConverterSeamScope noConverter(true);
        EXPECT_FALSE(painter->ConvertTags());
        // A converter was asked for once, unlike with plain text, but none came back, so no call
        // was made.
        EXPECT_EQ(noConverter.generations.size(), 1u);
        EXPECT_THAT(noConverter.converter->calls, IsEmpty());
    }
}

// No seam is set up here, so both generations run for real, and both must strip the tags and keep
// the text after them.
TEST_F(TextPainterTagsTest, TheRealConvertersTurnTagsIntoFormattedText) {
    SetText(painter.Get(), u"<BOL>bold</BOL> text");
    for (const bool second : {true, false}) {
        SCOPED_TRACE(second ? "second generation" : "first generation");
        ZKR::CurrentTextSettings().enableNewTagParser = second;
        const ComPtr<IZKRFormattedText> text = painter->ConvertTags();
        ASSERT_TRUE(text);
        EXPECT_EQ(TextOf(text.Get()), u"bold text");
    }
}

// Three sources can answer, and each gets its own number: 1 for the formatting, 2 for the
// converted text and 3 for a text the painter holds. The value returned therefore names the source
// that was used.
TEST_F(TextPainterTagsTest, AlignmentComesFromTheFirstParagraphOrTheFormatting) {
    FormattingParagraphFormat()->put_Alignment(1);
    ZKRTest::TagConverterSeamScope seam;
    seam.converter->result = AlignedText(2);

    // Tagged text without an ALIGN tag: the formatting's alignment, no conversion.
    SetText(painter.Get(), u"<BOL>bold</BOL>");
    EXPECT_EQ(painter->GetParagraphAlignment(), 1);
    EXPECT_THAT(seam.generations, IsEmpty());

    // An ALIGN tag is converted for this answer only.
    for (const char16_t* text :
         {u"<ALIGN horizontal=\"center\">c</ALIGN>", u"<align horizontal=\"center\">c</align>"}) {
        SetText(painter.Get(), text);
        EXPECT_EQ(painter->GetParagraphAlignment(), 2);
        // The converted text is thrown away after the answer, so asking again would convert again.
        EXPECT_EQ(painter->FormattedText(), nullptr);
    }
    // One conversion for each of the two spellings. The same seam lasts to the end of the test, so
    // a count that stays at 2 below means no further conversion.
    EXPECT_EQ(seam.generations.size(), 2u);
    // Another spelling is not looked for.
    SetText(painter.Get(), u"<Align horizontal=\"center\">c</Align>");
    EXPECT_EQ(painter->GetParagraphAlignment(), 1);
    EXPECT_EQ(seam.generations.size(), 2u);

    // A formatted text the painter holds answers first.
    painter->putref_FormattedText(AlignedText(3).Get());
    // The text set before still has an Align tag, but the held text's alignment is used and the
    // formatting's 1 is ignored.
    EXPECT_EQ(painter->GetParagraphAlignment(), 3);
    EXPECT_EQ(seam.generations.size(), 2u);
}

TEST_F(TextPainterTagsTest, WithoutAnyParagraphFormatTheAlignmentIsZero) {
    FormattingParagraphFormat()->put_Alignment(2);
    ComPtr<IZKRTextFormatting> formatting;
    painter->get_TextFormatting(formatting.Put());
    // Takes away the format that was just given alignment 2, so the 0 below is the value for no
    // format at all.
    formatting->putref_ParagraphFormat(nullptr);
    EXPECT_EQ(painter->GetParagraphAlignment(), 0);
    // A formatted text without a paragraph format falls back on the formatting's.
    formatting->putref_ParagraphFormat(ZKR::ReferenceParagraphFormat::Create().Get());
    // The helper would return null without the new format put in place above. Alignment 2 makes
    // the fallback distinguishable from the plain 0.
    FormattingParagraphFormat()->put_Alignment(2);
    painter->putref_FormattedText(FormattedText(u"no runs of formats").Get());
    // Holding a text is not enough to decide the answer; without a paragraph format in it, the
    // search moves on to the formatting.
    EXPECT_EQ(painter->GetParagraphAlignment(), 2);
}

}  // namespace
