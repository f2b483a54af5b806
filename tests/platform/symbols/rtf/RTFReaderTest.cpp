// The RTF reader bound to a formatted text: the text and font runs it
// leaves, the destinations it skips and the texts it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/ComObject.h"
#include "com/OleAuto.h"
#include "engine/text/TextCreation.h"
#include "ostrivel/IZKRTextDraw.h"
#include "symbols/RTFToZKRConverter.h"

namespace {

using zolt::Bstr;

// A font run as "start:style", the style spelt with B, I and U.
struct FontRun {
    // The index of the run's first character in the resulting text, not in the RTF source. In
    // "Bold it un" the italic run starts at 5.
    LONG start;
    std::string style;
    // Lets whole vectors of runs be compared by EXPECT_EQ, while the stream operator below makes a
    // mismatch readable.
    bool operator==(const FontRun&) const = default;
};
std::ostream& operator<<(std::ostream& os, const FontRun& r) {
    return os << r.start << ":" << r.style;
}

// Bold and italic come from one set of bits, underline from a property of its own. The letters are
// added in a fixed order, so bold italic is "BI" and never "IB", and a plain font gives an empty
// string.
std::string StyleOf(IZKRFont* font) {
    LONG bits = 0;
    VARIANT_BOOL underline = VARIANT_FALSE;
    font->Query25(&bits);
    font->get_Underline(&underline);
    std::string s;
    if (bits & ZKRFontStyleBold)
        s += 'B';
    if (bits & ZKRFontStyleItalic)
        s += 'I';
    if (underline != VARIANT_FALSE)
        s += 'U';
    return s;
}

// The reader only hands the text draw on.
class InertTextDraw final : public ComObject<InertTextDraw, IZKRTextDraw> {
public:
    // The calls that act succeed without doing anything; those that return something answer
    // E_NOTIMPL and leave their output untouched.
    HRESULT SetupCanvas(IZKRCanvas*) override { return S_OK; }
    HRESULT DrawText(IZKRCanvas*) override { return S_OK; }
    HRESULT QueryModifiedGSFlags(LONG*) override { return E_NOTIMPL; }
    HRESULT QueryInflateCoefs(double*, double*) override { return E_NOTIMPL; }
    HRESULT DuplicateTextDraw(IZKRTextDraw**) override { return E_NOTIMPL; }
    HRESULT Scale(double) override { return S_OK; }
    HRESULT HasClipping(SHORT*) override { return E_NOTIMPL; }
    HRESULT ApplyColor(IZKRColor*) override { return S_OK; }
    HRESULT QueryColor(IZKRColor**) override { return E_NOTIMPL; }
};

class RTFReaderTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test starts with an unstyled base font
    // and a formatted text of its own.
    RTFReaderTest() {
        ZKR::CreateFont(font.Put());
        ZKR::CreateParagraphFormat(format.Put());
        ZKR::CreateFormattedText(text.Put());
    }
    // A new reader for each call keeps group depth and style from carrying over, but the text
    // object is shared by all the reads of one test. The result is false when the RTF is refused.
    bool Read(const char16_t* rtf) {
        ZKR::RTFToZKRConverter reader(font.Get(), format.Get(), draw.Get(), text.Get());
        return reader.Convert(rtf, nullptr);
    }
    std::u16string Text() {
        Bstr value;
        text->get_Text(value.Put());
        // The view points into value, which is released on return, so the characters are copied
        // out.
        return std::u16string(value.View());
    }
    std::vector<FontRun> Runs() {
        std::vector<FontRun> runs;
        LONG count = 0;
        text->Query16(&count);
        for (LONG i = 0; i < count; ++i) {
            LONG start = 0;
            ComPtr<IZKRFont> run;
            text->QueryRun17(i, &start, run.Put());
            // A run without a font is recorded as "null", so it shows up as a mismatch in the
            // comparison and not as a crash in StyleOf.
            runs.push_back({start, run ? StyleOf(run.Get()) : "null"});
        }
        return runs;
    }

    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRTextDraw> draw = MakeComObject<InertTextDraw>();
    ComPtr<IZKRFormattedText> text;
};

struct ReadCase {
    const char* name;
    const char16_t* rtf;
    std::u16string text;
    std::vector<FontRun> runs;
};

// gtest finds this overload by argument lookup and prints the case name in place of the raw bytes
// of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// Uses WithParamInterface because the fixture already derives from Test; TestWithParam would bring
// in a second Test base.
class RTFReadTable : public RTFReaderTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RTFReadTable, ReadsTextAndFontRuns) {
    const ReadCase& c = GetParam();
    ASSERT_TRUE(Read(c.rtf));
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(Runs(), c.runs);
    EXPECT_EQ(StyleOf(font.Get()), "") << "the base font is cloned, never changed";
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RTFReadTable,
    ::testing::Values(
        ReadCase{"StylesBreaksEscapesAndCharacters",
                 u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                 u"\\b Bold\\b0  \\i it\\i0  \\ul un\\ulnone\\par \\{x\\} caf\\'e9 \\u8364?}",
                 u"Bold it un\n{x} caf\u00e9 \u20ac",
                 {{0, "B"}, {4, ""}, {5, "I"}, {7, ""}, {8, "U"}, {10, ""}}},
        ReadCase{"GroupEndsRestoreTheEnclosingStyle",
                 u"{\\rtf1 a{\\b b{\\i c}d}e}",
                 u"abcde",
                 {{0, ""}, {1, "B"}, {2, "BI"}, {3, "B"}, {4, ""}}},
        ReadCase{"PlainReturnsToTheBaseFont",
                 u"{\\rtf1\\b\\i x\\plain y\\ul1 z\\ul0 w}",
                 u"xyzw",
                 {{0, "BI"}, {1, ""}, {2, "U"}, {3, ""}}},
        ReadCase{"DestinationsLeaveNoText",
                 u"{\\rtf1{\\*\\generator Writer 1;}{\\info{\\title T}{\\author A}}"
                 u"{\\stylesheet{\\s0 Normal;}}{\\fonttbl\\f0 F;}{\\colortbl;}z}",
                 u"z",
                 {{0, ""}}},
        ReadCase{"TabLineAndUnknownWords",
                 u"{\\rtf1\\pard\\fs24\\cf1 a\\tab b\\line c\\~d}",
                 u"a\tb\nc"
                 u"d",
                 {{0, ""}}},
        ReadCase{"UnicodeFallbackCounts",
                 u"{\\rtf1\\uc2\\u233ab c{\\uc0\\u-3985 d}\\u233\\'e9xy}",
                 u"\u00e9 c\uF06Fd\u00e9y",
                 {{0, ""}}},
        ReadCase{"WhiteSpaceBeforeTheDocument", u" \r\n\t{\\rtf1 ok}\r\n", u"ok", {{0, ""}}},
        ReadCase{"EmptyDocument", u"{\\rtf1}", u"", {{0, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// groups includes the outer {\rtf1 group, which is why the opening loop starts at 1 and the
// closing one at 0. Nested(2) is "{\rtf1 {x}}".
std::u16string Nested(int groups) {
    std::u16string s = u"{\\rtf1 ";
    for (int i = 1; i < groups; ++i)
        s += u"{";
    s += u"x";
    for (int i = 0; i < groups; ++i)
        s += u"}";
    return s;
}

TEST_F(RTFReaderTest, RefusesWhatIsNotBalancedRTF) {
    // Balanced, but one level deeper than the reader accepts. It is a named variable because the
    // table keeps a pointer into it.
    const std::u16string tooDeep = Nested(257);
    const char16_t* refused[] = {
        u"",
        u"rtf1 x}",
        u"x{\\rtf1 a}",
        u"{\\rtf1 a",
        u"{\\rtf1 a}}",
        u"{\\rtf1 a}b",
        u"{\\rtf1 a}{b}",
        u"{\\rtf1 \\'zz}",
        u"{\\rtf1 a\\",
        tooDeep.c_str(),
    };
    // The message narrows each unit to char, which loses nothing for these ASCII inputs, and keeps
    // 20 characters so that the deep case stays readable.
    for (const char16_t* rtf : refused)
        EXPECT_FALSE(Read(rtf))
            << std::string(rtf, rtf + std::char_traits<char16_t>::length(rtf)).substr(0, 20);
}

// Together with the refusal of 257 levels this fixes the limit at exactly 256, the outer group
// included.
TEST_F(RTFReaderTest, TwoHundredFiftySixGroupsAreRead) {
    const std::u16string deepest = Nested(256);
    ASSERT_TRUE(Read(deepest.c_str()));
    EXPECT_EQ(Text(), u"x");
}

// With a bold base, \b0 has to switch bold off explicitly, and \plain means a return to the base
// font, not to a font without styles.
TEST_F(RTFReaderTest, ABoldBaseFontIsClearedByItsOffFormAndRestoredByPlain) {
    // Must come before Read, because the runs take their style from the base font as it is when
    // the text is read.
    font->SetBoldItalic(ZKRFontFlagOn, ZKRFontFlagOff);
    ASSERT_TRUE(Read(u"{\\rtf1 a\\b0 b\\plain c}"));
    EXPECT_EQ(Runs(), (std::vector<FontRun>{{0, "B"}, {1, ""}, {2, "B"}}));
    LONG start = 0;
    ComPtr<IZKRFont> last;
    text->QueryRun17(2, &start, last.Put());
    EXPECT_EQ(last.Get(), font.Get()) << "the base style is given as the base font itself";
}

}  // namespace
