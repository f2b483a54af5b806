// Tagged text converted end to end by both forward converter generations:
// the preparation of list layout, paragraph formats, lists and bullets,
// childless elements, comments, processing instructions and CDATA, an
// inner root name and links. Both generations must make the same calls on
// the formatted text; the result is read back from its runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/canvas/CanvasCallRecord.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/TextCreation.h"
#include "support/ModuleTest.h"
#include "symbols/SolidFillSymbols.h"
#include "tagtext/DocumentWalk.h"
#include "tagtext/ZKRTagTextConverterAB.h"
#include "tagtext/ZKRTagTextConverterAB2.h"

namespace zolt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Line breaks and bullets spelled out: "\n" as "|", U+2022 "*", U+25E6
// "o", U+25AA "#", U+2029 "P".
std::string Show(std::u16string_view text) {
    // A plain letter and a mapped character can print alike, so expected strings are read by
    // position: in "*a|ob|c" the "o" is the circle bullet in front of the second item's "b".
    std::string out;
    for (char16_t c : text) {
        switch (c) {
            case u'\n':
                out += '|';
                break;
            case u'\u2022':
                out += '*';
                break;
            case u'\u25E6':
                out += 'o';
                break;
            case u'\u25AA':
                out += '#';
                break;
            case u'\u2029':
                out += 'P';
                break;
            default:
                // Only the low byte of the code unit is kept, which is exact for ASCII. A test
                // whose text holds some other character needs its own case above to be
                // recognisable in the output.
                out += static_cast<char>(c);
        }
    }
    return out;
}

// What the conversion left in the formatted text, one line per run:
// "text ...", "font@start style size", "para@start align leading",
// "list@start level item value type", "mark@position flag",
// "link@start flag url kind".
std::vector<std::string> Describe(IZKRFormattedText* text) {
    // Lines are appended in a fixed order: text, fonts, paragraphs, list paragraphs, marks, links.
    // The expected vectors in the table follow that order and are compared element by element, so
    // moving a block here means reordering the rows as well. A kind with no runs adds no line.
    std::vector<std::string> lines;
    Bstr value;
    text->get_Text(value.Put());
    lines.push_back("text " + Show(value.View()));
    // One variable serves all the loops: each count query overwrites it just before the loop that
    // uses it, so a query and its loop must stay together.
    LONG count = 0;
    text->Query16(&count);
    // A run gives only its start and lasts until the next start or the end of the text.
    // Neighbouring runs with equal formatting are listed separately: "abc" from a bold element
    // with an inner element inside shows font@0 and font@1, both Bold 10.
    for (LONG i = 0; i < count; ++i) {
        LONG start = 0;
        ComPtr<IZKRFont> font;
        text->QueryRun17(i, &start, font.Put());
        Bstr style;
        double size = 0.0;
        font->get_Style(style.Put());
        font->get_Size(&size);
        // Default stream formatting prints a whole double without decimals, so size 10.0 appears
        // as "10" and leading 2.0 as "2", as the expected lines spell them.
        std::ostringstream s;
        s << "font@" << start << ' ' << Show(style.View()) << ' ' << size;
        lines.push_back(s.str());
    }
    // Paragraph runs start on the character after a break. In "a|b|c" the breaks sit at 1 and 3,
    // which gives starts 0, 2 and 4.
    text->Query13(&count);
    for (LONG i = 0; i < count; ++i) {
        LONG start = 0;
        ComPtr<IZKRParagraphFormat> format;
        text->QueryRun14(i, &start, format.Put());
        LONG alignment = 0;
        double leading = 0.0;
        format->get_Alignment(&alignment);
        format->get_Leading(&leading);
        std::ostringstream s;
        s << "para@" << start << " align " << alignment << " leading " << leading;
        lines.push_back(s.str());
    }
    // Levels count from 1 and items from 0 within their list. Text that follows a list gets an
    // entry with level and item -1, which closes it: "*a|b" yields "list@3 -1 -1 0 0" for the
    // paragraph holding "b".
    text->get_ListParagraphCount(&count);
    for (LONG i = 0; i < count; ++i) {
        LONG start = 0, level = 0, item = 0, type = 0;
        double listValue = 0.0;
        text->GetListParagraph(i, &start, &level, &item, &listValue, &type);
        std::ostringstream s;
        s << "list@" << start << ' ' << level << ' ' << item << ' ' << listValue << ' ' << type;
        lines.push_back(s.str());
    }
    // Marks come in pairs around an inserted bullet: flag -1 where it begins and 0 just past its
    // end. In "*one|*two" the bullets occupy 0 and 5, hence marks at 0, 1, 5 and 6. With the
    // bullet "+-+" the first pair is 0 and 3.
    text->Query45(&count);
    for (LONG i = 0; i < count; ++i) {
        LONG position = 0;
        SHORT flag = 0;
        // The value is fetched because the call returns it, but it is left out of the line, so the
        // table does not check it.
        double markValue = 0.0;
        text->QueryList46(i, &position, &flag, &markValue);
        std::ostringstream s;
        s << "mark@" << position << ' ' << flag;
        lines.push_back(s.str());
    }
    // A link range is likewise two entries, flag -1 at its start and 0 at its end. For "ab" with
    // "b" linked these are 1 and 2, the second being the length of the text.
    text->Query39(&count);
    for (LONG i = 0; i < count; ++i) {
        LONG start = 0, kind = 0;
        SHORT flag = 0;
        // Declared inside the loop so that every entry begins with a null string. An entry without
        // an address, such as the end of a range, then prints "null" instead of the address before
        // it.
        Bstr url;
        text->QueryLink40(i, &start, &flag, url.Put(), &kind);
        std::ostringstream s;
        s << "link@" << start << ' ' << flag << ' '
          << (url.Get() != nullptr ? Show(url.View()) : "null") << ' ' << kind;
        lines.push_back(s.str());
    }
    return lines;
}

// One conversion to check: `what` labels failures through the scoped trace, `markup` is the input,
// and `result` must equal the lines of Describe, in order, for both generations.
struct WalkCase {
    const char* what;
    const char16_t* markup;
    std::vector<std::string> result;
};

// The base font is "Regular" at 10, the base paragraph format left
// aligned (0) with leading 0.
const WalkCase kCases[] = {
    {"a list over several lines: one bullet per item, no blank line",
     u"<LST>\n  <ITM>one</ITM>\n  <ITM>two</ITM>\n</LST>",
     {"text *one|*two", "font@0 Regular 10", "para@0 align 0 leading 0", "list@0 1 0 -1 1",
      "list@5 1 1 -1 1", "mark@0 -1", "mark@1 0", "mark@5 -1", "mark@6 0"}},
    {"an item ending in a bare line feed keeps it",
     u"<LST><ITM>one\n</ITM><ITM>two</ITM></LST>",
     {"text *one|*two", "font@0 Regular 10", "para@0 align 0 leading 0", "list@0 1 0 -1 1",
      "list@5 1 1 -1 1", "mark@0 -1", "mark@1 0", "mark@5 -1", "mark@6 0"}},
    {"an item ending in a line break and blanks loses them",
     u"<LST><ITM>one\n \t</ITM><ITM>two</ITM></LST>",
     {"text *one|*two", "font@0 Regular 10", "para@0 align 0 leading 0", "list@0 1 0 -1 1",
      "list@5 1 1 -1 1", "mark@0 -1", "mark@1 0", "mark@5 -1", "mark@6 0"}},
    {"automatic bullets by depth: disc, circle, none",
     u"<LST><ITM>a<LST><ITM>b<LST><ITM>c</ITM></LST></ITM></LST></ITM></LST>",
     {"text *a|ob|c", "font@0 Regular 10", "para@0 align 0 leading 0", "list@0 1 0 -1 1",
      "list@3 2 0 -1 2", "list@6 3 0 -1 0", "mark@0 -1", "mark@1 0", "mark@3 -1", "mark@4 0"}},
    {"square bullets at every depth",
     u"<LST type='square'><ITM>a<LST type='square'><ITM>b</ITM></LST></ITM></LST>",
     {"text #a|#b", "font@0 Regular 10", "para@0 align 0 leading 0", "list@0 1 0 -1 3",
      "list@3 2 0 -1 3", "mark@0 -1", "mark@1 0", "mark@3 -1", "mark@4 0"}},
    {"a custom bullet of three characters moves later positions by three",
     u"<LST bullet='+-+'><ITM>a</ITM><ITM>b</ITM></LST>",
     // A bullet text makes the list's type 0, none: only the text is inserted.
     {"text +-+a|+-+b", "font@0 Regular 10", "para@0 align 0 leading 0", "list@0 1 0 -1 0",
      "list@5 1 1 -1 0", "mark@0 -1", "mark@3 0", "mark@5 -1", "mark@8 0"}},
    {"an item after text without a break gets a line feed",
     u"x<LST><ITM>a</ITM></LST>",
     {"text x|*a", "font@0 Regular 10", "para@0 align 0 leading 0", "list@2 1 0 -1 1", "mark@2 -1",
      "mark@3 0"}},
    {"an item after a break gets none",
     u"x\n<LST><ITM>a</ITM></LST>",
     {"text x|*a", "font@0 Regular 10", "para@0 align 0 leading 0", "list@2 1 0 -1 1", "mark@2 -1",
      "mark@3 0"}},
    {"text after the list ends it on a new line",
     u"<LST><ITM>a</ITM></LST>b",
     {"text *a|b", "font@0 Regular 10", "para@0 align 0 leading 0", "list@0 1 0 -1 1",
      "list@3 -1 -1 0 0", "mark@0 -1", "mark@1 0"}},
    {"ALIGN off a paragraph start without a break changes nothing",
     u"ab<ALIGN horizontal='center'>cd</ALIGN>",
     {"text abcd", "font@0 Regular 10", "para@0 align 0 leading 0"}},
    {"ALIGN after a break formats that paragraph",
     u"ab\n<ALIGN horizontal='center'>cd</ALIGN>",
     {"text ab|cd", "font@0 Regular 10", "para@0 align 0 leading 0", "para@3 align 2 leading 0"}},
    {"LIN at the start and after its own break; the base comes back after it",
     u"<LIN leading='2'>a\nb</LIN>\nc",
     {"text a|b|c", "font@0 Regular 10", "para@0 align 0 leading 2", "para@2 align 0 leading 2",
      "para@4 align 0 leading 0"}},
    {"an empty BOL element changes nothing",
     u"a<BOL></BOL>b",
     {"text ab", "font@0 Regular 10", "para@0 align 0 leading 0"}},
    {"a comment does not end the walk",
     u"<BOL>a</BOL><!--c-->b",
     {"text ab", "font@0 Bold 10", "font@1 Regular 10", "para@0 align 0 leading 0"}},
    {"a processing instruction does not end the walk",
     u"<BOL>a</BOL><?p x?>b",
     {"text ab", "font@0 Bold 10", "font@1 Regular 10", "para@0 align 0 leading 0"}},
    {"CDATA is text",
     u"<BOL><![CDATA[a<b]]></BOL>c",
     {"text a<bc", "font@0 Bold 10", "font@3 Regular 10", "para@0 align 0 leading 0"}},
    {"leaving an inner ZKR element ends the walk",
     u"<BOL>a<ZKR>b</ZKR></BOL>c",
     {"text abc", "font@0 Bold 10", "font@1 Bold 10", "para@0 align 0 leading 0"}},
    {"another inner element does not",
     u"<BOL>a<X>b</X></BOL>c",
     {"text abc", "font@0 Bold 10", "font@1 Bold 10", "font@2 Regular 10",
      "para@0 align 0 leading 0"}},
    {"a LINK closing last ends its range at the end of the text",
     u"a<LINK url='http://x.org'>b</LINK>",
     {"text ab", "font@0 Regular 10", "para@0 align 0 leading 0", "link@1 -1 http://x.org 0",
      "link@2 0 null 0"}},
    {"a NOLINK closing last",
     u"a<NOLINK>b</NOLINK>",
     {"text ab", "font@0 Regular 10", "para@0 align 0 leading 0", "link@1 -1 null 1",
      "link@2 0 null 1"}},
};

// Selects the concrete converter in Make. Code that casts back to that class has to branch on the
// same value.
enum class Generation { First, Second };

// Holds the inputs and the call record shared by the conversions of one test. Both converters
// receive the same font, format and draw objects, so a difference between their recorded calls
// comes from the converters and not from the arguments.
class DocumentWalkTest : public ModuleTest {
protected:
    // The three inputs are labelled in the record once they exist; the record itself is ready by
    // then because its member initializer runs before this body.
    DocumentWalkTest() {
        ZKR::CreateFont(font.Put());
        ZKR::CreateParagraphFormat(format.Put());
        ZKR::CreateSolidFillSymbol8(0, 0, 255, 255, draw.Put());
        record->Name(font.Get(), "font");
        record->Name(format.Get(), "format");
        record->Name(draw.Get(), "draw");
    }
    // Convert already switches recording off on its normal path. Doing it again here covers a
    // conversion left by an exception, so the recorder does not stay installed for the next test.
    ~DocumentWalkTest() override { ZKR::RecordFormattedTextCalls(nullptr); }

    // Attach takes ownership of the newly created object, so the returned pointer is what keeps
    // the converter alive.
    static ComPtr<IZKRTagTextConverter> Make(Generation generation) {
        if (generation == Generation::First)
            return ComPtr<IZKRTagTextConverter>::Attach(new ZKR::ZKRTagTextConverterAB());
        return ComPtr<IZKRTagTextConverter>::Attach(new ZKR2::ZKRTagTextConverterAB2());
    }

    // Converts with text links on; `calls` gets the formatted text's record.
    ComPtr<IZKRFormattedText> Convert(IZKRTagTextConverter* converter, std::u16string_view markup,
                                      std::vector<std::string>* calls) {
        // The record is reused, so it is emptied first; otherwise the second generation's lines
        // would follow those of the first and the comparison would fail.
        record->Clear();
        Bstr text(markup);
        ComPtr<IZKRFormattedText> out;
        // Recording is on only around the conversion. The getters that Describe calls later on the
        // same text therefore stay out of the compared lists.
        ZKR::RecordFormattedTextCalls(record);
        // The temporary from QueryAs lives until the end of the full expression, so its raw
        // pointer remains valid for the whole call.
        const HRESULT hr = converter->Convert(text.Get(), font.Get(), format.Get(),
                                              QueryAs<IZKRTextDraw>(draw.Get()).Get(),
                                              zoltZKRBlockProgression(0), 0, 1, out.Put());
        ZKR::RecordFormattedTextCalls(nullptr);
        // A fatal assertion cannot be used in a function that returns a value. After a failure the
        // returned pointer may be null, so callers that use the text must check it.
        EXPECT_EQ(hr, S_OK);
        if (calls != nullptr)
            *calls = record->Lines();
        return out;
    }

    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRPaintSymbol> draw;
    std::shared_ptr<ZKR::CanvasCallRecord> record = std::make_shared<ZKR::CanvasCallRecord>();
};

TEST_F(DocumentWalkTest, BothGenerationsConvertTheTableAlike) {
    for (const WalkCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Fresh converters and lists for each row keep one row's state from reaching the next.
        std::vector<std::string> first;
        std::vector<std::string> second;
        ComPtr<IZKRTagTextConverter> one = Make(Generation::First);
        ComPtr<IZKRTagTextConverter> two = Make(Generation::Second);
        ComPtr<IZKRFormattedText> a = Convert(one.Get(), c.markup, &first);
        ComPtr<IZKRFormattedText> b = Convert(two.Get(), c.markup, &second);
        // Describe dereferences its argument, so a null result stops the test here, including the
        // rows still to come.
        ASSERT_TRUE(a && b);
        // Comparing the calls is stricter than comparing the results: two different sequences
        // could still build the same text and runs.
        EXPECT_EQ(first, second);
        EXPECT_THAT(Describe(a.Get()), ElementsAreArray(c.result));
        EXPECT_THAT(Describe(b.Get()), ElementsAreArray(c.result));
    }
}

TEST_F(DocumentWalkTest, ListsAreNumberedFromZeroInEveryConversion) {
    for (Generation generation : {Generation::First, Generation::Second}) {
        ComPtr<IZKRTagTextConverter> converter = Make(generation);
        Convert(converter.Get(),
                u"<LST><ITM>a</ITM></LST><LST><ITM>b</ITM></LST><LST/><LST><ITM>c</ITM></LST>",
                nullptr);
        // ListCount is read through the concrete class. The static casts hold only because Make
        // picked the class from the same `generation`. The lambda asks the converter again on each
        // use, so it serves both conversions.
        auto count = [&] {
            return generation == Generation::First
                       ? static_cast<ZKR::ZKRTagTextConverterAB*>(converter.Get())->ListCount()
                       : static_cast<ZKR2::ZKRTagTextConverterAB2*>(converter.Get())->ListCount();
        };
        // A childless LST is never opened: three lists, numbered 0, 1 and 2.
        EXPECT_EQ(count(), 3u);
        // The same converter is used again on purpose: a count carried over from the first
        // conversion would make this 4 instead of 1.
        Convert(converter.Get(), u"<LST><ITM>a</ITM></LST>", nullptr);
        EXPECT_EQ(count(), 1u);
    }
}

// `trimmed` is the text expected after the call and `changed` the expected return value; where
// `changed` is false, both strings are equal.
struct TrimCase {
    const char16_t* text;
    const char16_t* trimmed;
    bool changed;
};

TEST(TrimTrailingLineBreak, DropsAFinalBreakFollowedOnlyByBlanks) {
    // Only the last break is considered: "a\nb\n " loses its final break and blank but keeps the
    // one after "a". A carriage return counts as a blank here, and U+2029 as a break.
    const TrimCase cases[] = {
        {u"ab\n  \t\r", u"ab", true},
        {u"ab\u2029 ", u"ab", true},
        {u"a\nb\n ", u"a\nb", true},
        {u"ab\n", u"ab\n", false},        // nothing after the break
        {u"ab  ", u"ab  ", false},        // no break
        {u"ab\nc  ", u"ab\nc  ", false},  // a word before the blanks
        {u"", u"", false},
        {u"\n\t", u"", true},
    };
    for (const TrimCase& c : cases) {
        // The function edits its argument in place, so each row works on a copy and the table's
        // literal stays available for the failure message.
        std::u16string text(c.text);
        EXPECT_EQ(ZKR::TrimTrailingLineBreak(text), c.changed) << Show(c.text);
        EXPECT_EQ(text, std::u16string(c.trimmed)) << Show(c.text);
    }
}

}  // namespace
}  // namespace zolt::test
