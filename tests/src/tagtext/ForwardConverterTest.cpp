// Convert of both forward tag converter generations: argument checks, the
// engine's failures, the markup test and plain-text fallback, the root
// text, the switches handed to the formatted text, font fallback, the
// nesting bound, allocation failures and exceptions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TagTextDoubles.h"
#include "engine/canvas/CanvasCallRecord.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/TextCreation.h"
#include "ostrivel/IZKRSymbol.h"
#include "support/ModuleTest.h"
#include "symbols/SolidFillSymbols.h"
#include "tagtext/TagTextConvert.h"
#include "tagtext/ZKRTagTextConverterAB.h"
#include "tagtext/ZKRTagTextConverterAB2.h"

namespace zolt::test {
namespace {

using ::testing::ElementsAre;

// Runs the conversion of either converter generation against an engine factory double and checks
// the formatted text that comes out and the calls made on it. The fixture's constructor installs
// the factory before SetUp makes the converter; the Convert helper switches recording on around
// the conversion, and the tests then read the shared record through Setters or LinesOf. Factory,
// recorder and extended-interface switch are set through free functions and outlast a fixture, so
// its destructor puts them back. Tests of the first generation's document derive from the same
// fixture and run for that generation alone.
enum class Generation { First, Second };

// Both classes come back as the one interface they share, so a test body written against it runs
// for either generation.
ComPtr<IZKRTagTextConverter> MakeConverter(Generation generation) {
    if (generation == Generation::First)
        return ComPtr<IZKRTagTextConverter>::Attach(new ZKR::ZKRTagTextConverterAB());
    return ComPtr<IZKRTagTextConverter>::Attach(new ZKR2::ZKRTagTextConverterAB2());
}

// Repeat(u"<a>", 3) gives "<a><a><a>"; a count of zero or less gives the empty string.
std::u16string Repeat(std::u16string_view part, int times) {
    std::u16string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

class ForwardConverterTest : public ModuleTest, public ::testing::WithParamInterface<Generation> {
protected:
    ForwardConverterTest() {
        ZKR::CreateFont(font.Put());
        ZKR::CreateParagraphFormat(format.Put());
        ZKR::CreateSolidFillSymbol8(0, 0, 255, 255, draw.Put());
        // gtest runs the constructor before SetUp, so the double is in place when the converter is
        // made and can count what it asks for.
        ZKR::ReplaceZKRClassFactory(factory.Get());
        record->Name(font.Get(), "font");
        record->Name(format.Get(), "format");
        record->Name(draw.Get(), "draw");
    }
    // The links test leaves the extended interface switched off, and without this reset the next
    // test would start that way. The body runs before the members are destroyed, so the factory is
    // withdrawn while the fixture still holds it.
    ~ForwardConverterTest() override {
        ZKR::RecordFormattedTextCalls(nullptr);
        ZKR::ReplaceZKRClassFactory(nullptr);
        ZKR::OfferFormattedTextEx(true);
    }
    // The converter and what it keeps (its default text draw) are counted
    // from the start of each test to its end.
    void SetUp() override {
        ModuleTest::SetUp();
        converter = MakeConverter(GetParam());
    }
    void TearDown() override {
        // Let go before the base's TearDown, the reverse of SetUp; otherwise the converter would
        // still be alive when the base finishes.
        converter = nullptr;
        ModuleTest::TearDown();
    }

    HRESULT Convert(std::u16string_view text, ComPtr<IZKRFormattedText>* out,
                    zoltZKRBlockProgression progression = zoltZKRBlockProgression(0),
                    LONG option = 0, SHORT links = 0) {
        // The markup is built from a view with its length, so a NUL inside a test text reaches the
        // converter instead of cutting the text short.
        Bstr markup(text);
        ZKR::RecordFormattedTextCalls(record);
        const HRESULT hr = converter->Convert(markup.Get(), font.Get(), format.Get(), DrawAsText(),
                                              progression, option, links, out->Put());
        // Recording stops before the caller looks at the result, so what a check calls on the text
        // does not mix with the conversion's own calls.
        ZKR::RecordFormattedTextCalls(nullptr);
        return hr;
    }
    // The smart pointer from QueryAs is gone when this returns. The raw pointer relies on the
    // fixture's draw to keep the object alive, so callers neither release it nor keep it beyond
    // the fixture.
    IZKRTextDraw* DrawAsText() { return QueryAs<IZKRTextDraw>(draw.Get()).Get(); }

    // The names of the text-setting calls the conversion made.
    std::vector<std::string> Setters() const {
        std::vector<std::string> names;
        for (const std::string& line :
             record->LinesOf({"FormattedText.SetText", "FormattedText.SetPlainText"}))
            names.push_back(line.substr(0, line.find('(')));
        return names;
    }
    static std::u16string TextOf(IZKRFormattedText* text) {
        Bstr value;
        text->get_Text(value.Put());
        return std::u16string(value.View());
    }
    // The cast is unchecked: it holds for texts of the reference class, which is what the
    // conversions in these tests give back.
    static ZKR::ReferenceFormattedText* Reference(IZKRFormattedText* text) {
        return static_cast<ZKR::ReferenceFormattedText*>(text);
    }

    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRPaintSymbol> draw;
    ComPtr<ConverterFactory> factory = MakeComObject<ConverterFactory>();
    ComPtr<IZKRTagTextConverter> converter;
    std::shared_ptr<ZKR::CanvasCallRecord> record = std::make_shared<ZKR::CanvasCallRecord>();
};

TEST_P(ForwardConverterTest, NullArgumentsAreRefusedInOrderWithoutAFormattedText) {
    Bstr text(u"a</b>");
    IZKRTextDraw* textDraw = DrawAsText();
    // An address that is never dereferenced. Finding it unchanged afterwards shows that a refused
    // call did not write to the out parameter, not even a null.
    IZKRFormattedText* sentinel = reinterpret_cast<IZKRFormattedText*>(0x10);
    IZKRFormattedText* out = sentinel;
    const zoltZKRBlockProgression p{};
    EXPECT_EQ(converter->Convert(nullptr, nullptr, nullptr, nullptr, p, 0, 0, nullptr), E_POINTER);
    EXPECT_EQ(converter->Convert(text.Get(), nullptr, format.Get(), textDraw, p, 0, 0, &out),
              E_POINTER);
    EXPECT_EQ(converter->Convert(text.Get(), font.Get(), nullptr, textDraw, p, 0, 0, &out),
              E_POINTER);
    EXPECT_EQ(converter->Convert(text.Get(), font.Get(), format.Get(), nullptr, p, 0, 0, &out),
              E_POINTER);
    // All inputs are valid here and just the out pointer is null, so the count of 0 below proves
    // that it is checked before the formatted text is made.
    EXPECT_EQ(converter->Convert(text.Get(), font.Get(), format.Get(), textDraw, p, 0, 0, nullptr),
              E_POINTER);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(factory->textsMade, 0) << "a null ppiFT makes no formatted text";
}

TEST_P(ForwardConverterTest, AFormattedTextTheEngineCannotMakeGivesItsCode) {
    // The factory's own code must come back from Convert. Plain text is no way out here, since
    // there is no formatted text to put it in.
    factory->textFailure = E_OUTOFMEMORY;
    IZKRFormattedText* sentinel = reinterpret_cast<IZKRFormattedText*>(0x10);
    IZKRFormattedText* out = sentinel;
    Bstr text(u"a<b>c</b>");
    EXPECT_EQ(converter->Convert(text.Get(), font.Get(), format.Get(), DrawAsText(),
                                 zoltZKRBlockProgression(0), 0, 0, &out),
              E_OUTOFMEMORY);
    EXPECT_EQ(out, sentinel);
}

// One input with the setter it must end in and the text read back. SetText rows lose their tags
// and have entities resolved; SetPlainText rows get the whole input back, tags included.
struct TextCase {
    const char* name;
    std::u16string text;
    const char* setter;
    std::u16string expected;
    bool parsed;  // passes the markup test and reaches the parser
};

// The two sides of the nesting bound: 255 open elements around one x still parse to "x", one more
// makes the whole markup plain text. Both must be defined before the table below, which copies
// them while the file's globals are initialised in order.
const std::u16string kDeep255 = Repeat(u"<a>", 255) + u"x" + Repeat(u"</a>", 255);
const std::u16string kDeep256 = Repeat(u"<a>", 256) + u"x" + Repeat(u"</a>", 256);

// The rows that contain "</" are the ones that reach the parser, even where it stands behind a
// NUL. The explicit lengths keep that NUL in the string: "<b>x", NUL and "</b>" make 4 + 1 + 4 = 9
// units. Its parse ends with b still open and falls back, while in the 14-unit row the element is
// closed before the NUL, so the rest is dropped and x remains.
const TextCase kTextCases[] = {
    {"empty", u"", "FormattedText.SetPlainText", u"", false},
    {"empty-element tags only", u"a<b/>c<BOL/>", "FormattedText.SetPlainText", u"a<b/>c<BOL/>",
     false},
    {"not well-formed", u"a</b>c", "FormattedText.SetPlainText", u"a</b>c", true},
    {"ends in </", u"abc</", "FormattedText.SetPlainText", u"abc</", true},
    {"DOCTYPE", u"<!DOCTYPE x [<!ENTITY e 'boom'>]><b>&e;</b>", "FormattedText.SetPlainText",
     u"<!DOCTYPE x [<!ENTITY e 'boom'>]><b>&e;</b>", true},
    {"embedded NUL ends the parse", std::u16string(u"<b>x\0</b>", 9), "FormattedText.SetPlainText",
     std::u16string(u"<b>x\0</b>", 9), true},
    {"text after a NUL is not parsed", std::u16string(u"<b>x</b>\0y</c>", 14),
     "FormattedText.SetText", u"x", true},
    {"well-formed", u"a<BOL>b<ITA> c </ITA></BOL>&amp;d", "FormattedText.SetText", u"ab c &d",
     true},
    {"255 deep", kDeep255, "FormattedText.SetText", u"x", true},
    {"256 deep", kDeep256, "FormattedText.SetPlainText", kDeep256, true},
};

TEST_P(ForwardConverterTest, TextsBecomePlainTextOrTheirTextNodes) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.name);
        record->Clear();
        // The first generation keeps its document from one conversion to the next, so with a
        // shared converter the later parsed rows would count 0 new documents instead of 1.
        converter = MakeConverter(GetParam());
        const int documents = factory->Documents().made;
        ComPtr<IZKRFormattedText> out;
        ASSERT_EQ(Convert(c.text, &out), S_OK);
        // Checked for the first generation alone, because the second makes no documents through
        // the factory.
        if (GetParam() == Generation::First) {
            EXPECT_EQ(factory->Documents().made - documents, c.parsed ? 1 : 0);
        }
        ASSERT_TRUE(out);
        EXPECT_THAT(Setters(), ElementsAre(c.setter));
        EXPECT_EQ(TextOf(out.Get()), c.expected);
        // The base formats run from the start.
        LONG start = -1;
        ComPtr<IZKRFont> runFont;
        EXPECT_EQ(out->QueryRun17(0, &start, runFont.Put()), S_OK);
        EXPECT_EQ(runFont.Get(), font.Get());
        ComPtr<IZKRParagraphFormat> runFormat;
        EXPECT_EQ(out->QueryRun14(0, &start, runFormat.Put()), S_OK);
        EXPECT_EQ(runFormat.Get(), format.Get());
        ComPtr<IZKRTextDraw> runDraw;
        EXPECT_EQ(out->get_TextDraw(0, &start, runDraw.Put()), S_OK);
        EXPECT_EQ(runDraw.Get(), DrawAsText());
        EXPECT_EQ(start, 0);
    }
}

TEST_P(ForwardConverterTest, BlockProgressionOptionAndTextLinksReachTheText) {
    ComPtr<IZKRFormattedText> out;
    // Three different values, 2, 37 and 5, so that arguments passed on in the wrong order would
    // show.
    ASSERT_EQ(Convert(u"a<b>c</b>", &out, zoltZKRBlockProgression(2), 37, 5), S_OK);
    EXPECT_EQ(Reference(out.Get())->BlockProgression(), 2);
    EXPECT_EQ(Reference(out.Get())->Option10(), 37);
    EXPECT_NE(Reference(out.Get())->TextLinks(), 0);
    EXPECT_THAT(record->LinesOf({"FormattedText.put_EnableTextLinks"}),
                ElementsAre("FormattedText.put_EnableTextLinks(5)"));

    // A formatted text without the extended interface converts all the same.
    ZKR::OfferFormattedTextEx(false);
    record->Clear();
    // Links are asked for with 1, yet the text's switch stays 0 and no call is recorded: without
    // the extended interface the request is dropped and the conversion still succeeds.
    ASSERT_EQ(Convert(u"a<b>c</b>", &out, zoltZKRBlockProgression(1), 4, 1), S_OK);
    EXPECT_EQ(TextOf(out.Get()), u"ac");
    EXPECT_EQ(Reference(out.Get())->TextLinks(), 0);
    EXPECT_THAT(record->LinesOf({"FormattedText.put_EnableTextLinks"}), ::testing::IsEmpty());
}

TEST_P(ForwardConverterTest, FontFallbackIsSwitchedOffForTheWalkAndRestored) {
    factory->fallbackOn = true;
    ComPtr<IZKRFormattedText> out;
    ASSERT_EQ(Convert(u"a<b>c</b>", &out), S_OK);
    EXPECT_EQ(Reference(out.Get())->FontFallback(), 1);
    EXPECT_EQ(Reference(out.Get())->FinishCount(), 1);
    // The order is the point: off before the walk, on again after it, and the finishing call last,
    // once fallback is back.
    EXPECT_THAT(record->LinesOf({"FormattedText.put_Option63", "FormattedText.Finish53"}),
                ElementsAre("FormattedText.put_Option63(1)",  // the double's, at creation
                            "FormattedText.put_Option63(0)", "FormattedText.put_Option63(1)",
                            "FormattedText.Finish53"));

    factory->fallbackOn = false;
    record->Clear();
    // With fallback off from the start there is nothing to restore, and the finishing call must
    // not be made at all.
    ASSERT_EQ(Convert(u"a<b>c</b>", &out), S_OK);
    EXPECT_EQ(Reference(out.Get())->FontFallback(), 0);
    EXPECT_EQ(Reference(out.Get())->FinishCount(), 0);
    EXPECT_THAT(record->LinesOf({"FormattedText.Finish53"}), ::testing::IsEmpty());
}

TEST_P(ForwardConverterTest, EachConversionMakesANewTextAndTheFirstStaysValid) {
    ComPtr<IZKRFormattedText> first;
    ComPtr<IZKRFormattedText> second;
    ASSERT_EQ(Convert(u"<b>one</b>", &first), S_OK);
    ASSERT_EQ(Convert(u"<b>two</b>", &second), S_OK);
    EXPECT_NE(first.Get(), second.Get());
    // Read after the second conversion, so a converter that wrote into its earlier text would show
    // "two" here.
    EXPECT_EQ(TextOf(first.Get()), u"one");
    EXPECT_EQ(TextOf(second.Get()), u"two");
    // The first generation keeps its document; the second makes none there.
    EXPECT_EQ(factory->Documents().made, GetParam() == Generation::First ? 1 : 0);
}

TEST_P(ForwardConverterTest, AFailingWrapAllocationFallsBackToPlainText) {
    ComPtr<IZKRFormattedText> out;
    Bstr text(u"a<b>c</b>");
    ZKR::RecordFormattedTextCalls(record);
    // The Convert helper is not used because it builds its markup string itself and that
    // allocation would take the failure. Here the string exists already, so the failure falls
    // inside the conversion.
    zolt::FailNextBstrAllocations(1);
    const HRESULT hr = converter->Convert(text.Get(), font.Get(), format.Get(), DrawAsText(),
                                          zoltZKRBlockProgression(0), 0, 0, out.Put());
    // Back to 0 so that a failure the conversion did not use up cannot hit the strings the checks
    // below allocate.
    zolt::FailNextBstrAllocations(0);
    ZKR::RecordFormattedTextCalls(nullptr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_THAT(Setters(), ElementsAre("FormattedText.SetPlainText"));
    EXPECT_EQ(TextOf(out.Get()), u"a<b>c</b>");
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, ForwardConverterTest,
                         ::testing::Values(Generation::First, Generation::Second),
                         [](const auto& info) {
                             return info.param == Generation::First ? "First" : "Second";
                         });

// The first generation's document front end.
class FirstGenerationTest : public ForwardConverterTest {};

TEST_P(FirstGenerationTest, NoDocumentFallsBackToPlainText) {
    // Two ways to have no document: the factory does not offer the class, or offers it and yields
    // none. The same converter serves both rounds, so the first failure must leave nothing behind
    // that changes the second.
    for (bool offer : {false, true}) {
        SCOPED_TRACE(offer);
        factory->offerDocuments = offer;
        factory->Documents().kind = DocumentKind::None;
        record->Clear();
        ComPtr<IZKRFormattedText> out;
        ASSERT_EQ(Convert(u"a<b>c</b>", &out), S_OK);
        EXPECT_THAT(Setters(), ElementsAre("FormattedText.SetPlainText"));
        EXPECT_EQ(TextOf(out.Get()), u"a<b>c</b>");
    }
}

TEST_P(FirstGenerationTest, AnExceptionInsideTheConversionGivesOutOfMemory) {
    // The exception must end inside Convert and come back as a code, with the caller's pointer
    // left as it was.
    factory->Documents().kind = DocumentKind::Throwing;
    IZKRFormattedText* sentinel = reinterpret_cast<IZKRFormattedText*>(0x10);
    IZKRFormattedText* out = sentinel;
    Bstr text(u"a<b>c</b>");
    EXPECT_EQ(converter->Convert(text.Get(), font.Get(), format.Get(), DrawAsText(),
                                 zoltZKRBlockProgression(0), 0, 0, &out),
              E_OUTOFMEMORY);
    EXPECT_EQ(out, sentinel);
}

// A derived suite needs its own instantiation. It runs the tests written for this class and not
// the base's again.
INSTANTIATE_TEST_SUITE_P(First, FirstGenerationTest, ::testing::Values(Generation::First));

class DefaultTextDrawTest : public ModuleTest {};

TEST_F(DefaultTextDrawTest, IsADisabledFillAndStrokeSymbol) {
    ComPtr<IZKRTextDraw> textDraw = ZKR::tagtext::MakeDefaultTextDraw();
    ASSERT_TRUE(textDraw);
    ComPtr<IZKRSymbol> symbol = QueryAs<IZKRSymbol>(textDraw.Get());
    ASSERT_TRUE(symbol);
    SHORT enabled = -1;
    // S_FALSE is a success code, so the exact value is compared; a SUCCEEDED check could not tell
    // a disabled symbol from an enabled one. The -1 above proves that the 0 was written.
    EXPECT_EQ(symbol->get_Enabled(&enabled), S_FALSE);
    EXPECT_EQ(enabled, 0);
    LONG layers = 0;
    symbol->get_LayerCount(&layers);
    EXPECT_EQ(layers, 2) << "a fill op and a stroke op";
}

}  // namespace
}  // namespace zolt::test
