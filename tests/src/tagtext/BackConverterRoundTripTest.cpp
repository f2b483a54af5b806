// Markup read forward, written back and read forward again keeps every
// character's format, lists and bullets included; and a formatted text made
// through the engine's setters survives being written and read.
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
#include "ostrivel/IZKRTagTextConverter.h"
#include "ostrivel/IZKRTextDraw.h"
#include "support/ModuleTest.h"
#include "symbols/SolidFillSymbols.h"
#include "tagtext/ZKRTagTextConverterAB.h"
#include "tagtext/ZKRTagTextConverterAB2.h"
#include "tagtext/ZKRTagTextConverterBA.h"

namespace zolt::test {
namespace {

using ZKR::CharInfo;
using BackConverter = ZKR::ZKRTagTextConverterBA;

// Reads markup into a formatted text with either generation of forward converter, records the
// format of each character, writes the text back as markup, reads that again and compares the two
// sets of records. Records are compared rather than markup, because different markup can give the
// same format. One font, paragraph format and text draw serve as the default for reading and as
// the base for writing, so untagged text means the same both ways. The setter test enters the same
// path with a text built by hand instead of read.
enum class Generation { First, Second };

// Makes text printable for traces and comparisons. Each UTF-16 unit from 0x80 up becomes one '?',
// so the length and the positions are kept.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

class RoundTripFixture : public ModuleTest {
protected:
    RoundTripFixture() {
        ZKR::CreateFont(font.Put());
        font->put_Name(Qon::BString(u"Serif"));
        font->put_Style(Qon::BString(u""));
        font->put_Size(10.0);
        ZKR::CreateParagraphFormat(format.Put());
        ZKR::CreateSolidFillSymbol8(0, 0, 0, 255, ink.Put());
        draw = QueryAs<IZKRTextDraw>(ink.Get());
        ZKR::CreateTextFormatting(formatting.Put());
        // These must be the same three objects that Forward passes as defaults. Were they to
        // differ, a character without tags would be read in one format and written against
        // another.
        formatting->putref_Font(font.Get());
        formatting->putref_ParagraphFormat(format.Get());
        formatting->putref_TextDraw(draw.Get());
    }

    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A failed
    // conversion can thus yield null, which callers check before they go on.
    ComPtr<IZKRFormattedText> Forward(Generation generation, std::u16string_view markup) {
        ComPtr<IZKRTagTextConverter> converter =
            generation == Generation::First
                ? ComPtr<IZKRTagTextConverter>::Attach(new ZKR::ZKRTagTextConverterAB())
                : ComPtr<IZKRTagTextConverter>::Attach(new ZKR2::ZKRTagTextConverterAB2());
        Bstr text(markup);
        ComPtr<IZKRFormattedText> formatted;
        EXPECT_EQ(converter->Convert(text.Get(), font.Get(), format.Get(), draw.Get(),
                                     zoltZKRBlockProgression(0), 0, -1, formatted.Put()),
                  S_OK);
        return formatted;
    }

    std::u16string Back(IZKRFormattedText* text) {
        Bstr markup;
        EXPECT_EQ(back->Convert(text, formatting.Get(), markup.Put(), nullptr), S_OK);
        // Copied out, because the Bstr frees its characters when this returns.
        return std::u16string(markup.View());
    }

    // The records of `text` against the base format, with the text.
    struct Analysis {
        std::u16string text;
        std::vector<CharInfo> records;
    };
    // Runs on the same converter as Back, with the same base format, so the records describe the
    // differences that Back writes.
    Analysis Analyze(IZKRFormattedText* text) {
        Analysis a;
        Bstr characters;
        text->get_Text(characters.Put());
        a.text = characters.View();
        // Lets go of the canvas of the previous analysis; the comparison then uses the one made
        // last.
        canvas = nullptr;
        EXPECT_EQ(back->AnalyzeRuns(text, formatting.Get(), canvas.Put()), S_OK);
        // A copy, since the next analysis replaces the converter's records while the expected ones
        // are still needed.
        a.records = back->CharInfos();
        return a;
    }

    // The text and the count are asserted first, so the loop cannot run past the shorter set. The
    // canvas is that of the latest Analyze call, which has to come before this one. List and
    // bullet fields are checked one by one so that a failure names the field.
    void ExpectSameRecords(const Analysis& expected, const Analysis& actual) {
        ASSERT_EQ(Narrow(actual.text), Narrow(expected.text));
        ASSERT_EQ(actual.records.size(), expected.records.size());
        for (size_t i = 0; i < expected.records.size(); ++i) {
            SCOPED_TRACE("character " + std::to_string(i));
            const CharInfo& e = expected.records[i];
            const CharInfo& a = actual.records[i];
            EXPECT_TRUE(CharInfo::IsSameFormat(e, a, canvas.Get()));
            EXPECT_EQ(a.listLevel, e.listLevel);
            EXPECT_EQ(a.listItem, e.listItem);
            EXPECT_EQ(a.listType, e.listType);
            EXPECT_EQ(a.listValue, e.listValue);
            EXPECT_EQ(a.hasBulletPrefix, e.hasBulletPrefix);
            EXPECT_EQ(a.bulletPrefixLength, e.bulletPrefixLength);
            EXPECT_EQ(Narrow(a.bulletText.View()), Narrow(e.bulletText.View()));
            // The kind tells bullet glyphs apart, which Narrow turns into the same '?'.
            EXPECT_EQ(a.bulletKind, e.bulletKind);
        }
    }

    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRPaintSymbol> ink;
    ComPtr<IZKRTextDraw> draw;
    ComPtr<IZKRTextFormatting> formatting;
    ComPtr<BackConverter> back = ComPtr<BackConverter>::Attach(new BackConverter());
    ComPtr<IZKRCanvas> canvas;
};

class MarkupRoundTripTest : public RoundTripFixture,
                            public ::testing::WithParamInterface<Generation> {};

// Each entry is tried with both generations. Entries written over two lines are one string joined
// by the compiler; a comma between the halves would make two broken markups of them.
const char16_t* const c_markups[] = {
    u"plain text",
    u"<FNT name=\"Mono\">a</FNT>b",
    u"<FNT size=\"12\">big</FNT> and <UND>under</UND> done",
    u"<FNT name=\"X\">A<FNT name=\"Y\">B</FNT>C</FNT>",
    u"<BOL>bold</BOL> <ITA>italic</ITA>",
    u"x<SUP>2</SUP> + y<SUB>i</SUB>",
    u"<ACP>caps</ACP> and <SCP>small</SCP>",
    u"<CLR red=\"255\" green=\"0\" blue=\"0\">red</CLR> <CLR cyan=\"100\" magenta=\"0\" "
    u"yellow=\"0\" black=\"0\">cyan</CLR>",
    u"<CHR spacing=\"5\">wide</CHR> <CHR width=\"80\">narrow</CHR> <WRD spacing=\"150\">a b</WRD>",
    u"<LIN leading=\"2\" leading_type=\"multiple\">a\nb</LIN>",
    u"<ALIGN horizontal=\"center\">middle</ALIGN>",
    u"see <LINK url=\"http://x.y/?a=1&amp;b=2\">here</LINK> or <LINK>http://a.b</LINK> "
    u"<NOLINK>none</NOLINK>",
    u"<BGD red=\"0\" green=\"0\" blue=\"255\">back</BGD>ground",
    u"<PART position=\"top\" v_align=\"baseline\">head</PART>body",
    u"<VMC x_offset=\"2\">v</VMC>w",
    u"<UND>R&amp;D</UND> &lt;x&gt; &quot;q&quot;",
    u"<LST type=\"disc\"><ITM>one</ITM><ITM>two</ITM></LST>",
    u"<LST type=\"square\"><ITM>a<LST type=\"circle\"><ITM>b</ITM><ITM>c</ITM></LST></ITM>"
    u"<ITM>d</ITM></LST>",
    u"<LST bullet=\"+-\"><ITM>a</ITM><ITM>b</ITM></LST>",
    u"x\n<LST type=\"disc\"><ITM><UND>a</UND>b</ITM></LST>",
    u"<LST type=\"disc\"><ITM>a</ITM></LST>after",
    u"<LST type=\"disc\"><ITM>a</ITM></LST><LST type=\"square\"><ITM>b</ITM></LST>",
    u"<LST type=\"circle\"><ITM><CLR red=\"0\" green=\"128\" blue=\"0\">a</CLR></ITM>"
    u"<ITM>b <FNT size=\"14\">c</FNT></ITM></LST>",
};

// The first reading sets the expectation, so this checks that nothing is lost in writing and
// reading again, not what a given tag means. Both readings use the same generation.
TEST_P(MarkupRoundTripTest, ForwardBackAndForwardKeepsEveryCharactersFormat) {
    for (const char16_t* markup : c_markups) {
        SCOPED_TRACE(Narrow(markup));
        ComPtr<IZKRFormattedText> first = Forward(GetParam(), markup);
        // A null text ends the test for this generation and skips the markups after it, whereas a
        // differing record is reported and the loop goes on.
        ASSERT_TRUE(first);
        const Analysis expected = Analyze(first.Get());
        const std::u16string written = Back(first.Get());
        SCOPED_TRACE("written: " + Narrow(written));
        ComPtr<IZKRFormattedText> second = Forward(GetParam(), written);
        ASSERT_TRUE(second);
        // The argument is evaluated before the call, so the canvas compared on belongs to the
        // second text.
        ExpectSameRecords(expected, Analyze(second.Get()));
    }
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, MarkupRoundTripTest,
                         ::testing::Values(Generation::First, Generation::Second));

class SetterRoundTripTest : public RoundTripFixture {};

TEST_F(SetterRoundTripTest, ATextMadeThroughTheSettersIsReadBackAsMade) {
    ComPtr<IZKRFormattedText> text;
    ZKR::CreateFormattedText(text.Put());
    // The words start at 0, 6, 13 and 19, with the ampersand at 11 and the line break at 18. The
    // ampersand has to be escaped on the way out and restored on the way in.
    ASSERT_EQ(text->SetText(Qon::BString(u"Alpha beta & gamma\ndelta"), font.Get(), format.Get(),
                            draw.Get()),
              S_OK);
    ComPtr<IZKRFont> mono;
    font->Clone(mono.Put());
    mono->put_Name(Qon::BString(u"Mono"));
    mono->put_Size(14.0);
    ComPtr<IZKRFont> underlined;
    font->Clone(underlined.Put());
    underlined->put_Underline(VARIANT_TRUE);
    // Mono at size 14 covers "beta", 6 to 9. The underline takes 10 to 12, the ampersand with its
    // spaces, and from 13 the base font returns.
    text->SetRange15(6, mono.Get());
    text->SetRange15(10, underlined.Get());
    text->SetRange15(13, font.Get());
    ComPtr<IZKRPaintSymbol> red;
    ZKR::CreateSolidFillSymbol8(255, 0, 0, 255, red.Put());
    text->SetRange22(0, QueryAs<IZKRTextDraw>(red.Get()).Get());
    // Puts the base text draw back after "Alpha", so red covers 0 to 4.
    text->SetRange22(5, draw.Get());
    ComPtr<IZKRParagraphFormat> centred;
    ZKR::CreateParagraphFormat(centred.Put());
    centred->put_Alignment(2);
    // The centred paragraph starts right after the line break and holds "delta".
    text->SetParagraphFormat12(19, centred.Get());
    // The link runs to the end: the kind of a stretch after a link is not
    // markup, and the forward converters give it their own.
    text->SetParagraph38(19, VARIANT_TRUE, Qon::BString(u"http://g.h"), 0);

    const Analysis expected = Analyze(text.Get());
    // The expected records are taken once, from the text as made, and both generations must read
    // the written markup back to them.
    for (const Generation generation : {Generation::First, Generation::Second}) {
        const std::u16string written = Back(text.Get());
        SCOPED_TRACE("written: " + Narrow(written));
        ComPtr<IZKRFormattedText> read = Forward(generation, written);
        ASSERT_TRUE(read);
        ExpectSameRecords(expected, Analyze(read.Get()));
    }
}

}  // namespace
}  // namespace zolt::test
