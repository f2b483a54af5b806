// The rich-text converter's front end: argument checks and their reports,
// the engine's failures, the switches handed to the formatted text, the
// reader's answer, its object-table record and calls from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "TagTextDoubles.h"
#include "com/Instance.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/TextCreation.h"
#include "module/ModuleEntry.h"
#include "ostrivel/IClassID.h"
#include "ostrivel/IZKRSymbol.h"
#include "src/base/TestObjects.h"
#include "support/ModuleTest.h"
#include "symbols/SolidFillSymbols.h"
#include "tagtext/ZKRTagTextConverterRB.h"

namespace zolt::test {
namespace {

// One text covers four checks, so a report does not say which argument was null; the test below
// nulls them one at a time.
constexpr const char* kArgumentsReport = "pText && piFont && piParagraphFormat && piTextDraw";

// Each test gets inputs made by the engine and a converter that runs against a counting class
// factory. The factory member is built before the constructor body, so it is ready when it
// replaces the engine's own. Font, format and draw symbol are made ahead of that replacement.
class RichTextConverterTest : public ModuleTest {
protected:
    RichTextConverterTest() {
        ZKR::CreateFont(font.Put());
        ZKR::CreateParagraphFormat(format.Put());
        ZKR::CreateSolidFillSymbol8(0, 0, 255, 255, draw.Put());
        ZKR::ReplaceZKRClassFactory(factory.Get());
    }
    // Runs after TearDown, so the converter member is already empty. Both settings outlive a test:
    // without the reset, a test that hides the extended interface would change the ones after it.
    // The factory member is still alive here, because members are destroyed after this body.
    ~RichTextConverterTest() override {
        ZKR::ReplaceZKRClassFactory(nullptr);
        ZKR::OfferFormattedTextEx(true);
    }
    void SetUp() override {
        ModuleTest::SetUp();
        // Attach adopts the reference the new object starts with instead of adding one, so
        // clearing the member in TearDown gives up the fixture's hold on it.
        converter = ComPtr<IZKRTagTextConverter>::Attach(new ZKR::ZKRTagTextConverterRB());
    }
    void TearDown() override {
        converter = nullptr;
        ModuleTest::TearDown();
    }
    // The pointer is borrowed: the reference QueryAs took is gone on return, and the draw member
    // keeps the object alive. Callers must not release it.
    IZKRTextDraw* Draw() { return QueryAs<IZKRTextDraw>(draw.Get()).Get(); }
    HRESULT Convert(const char16_t* rtf, IZKRFormattedText** out,
                    zoltZKRBlockProgression progression = zoltZKRBlockProgression(0),
                    LONG option = 0, SHORT links = 0) {
        // The string must outlive the call, so it is held in a local rather than made inside the
        // argument list. The defaults are all zero, which lets a test name only the switches it
        // cares about.
        Bstr text(rtf);
        return converter->Convert(text.Get(), font.Get(), format.Get(), Draw(), progression, option,
                                  links, out);
    }
    static std::u16string TextOf(IZKRFormattedText* text) {
        Bstr value;
        text->get_Text(value.Put());
        return std::u16string(value.View());
    }
    // An unchecked cast. It holds because ConverterFactory gets its texts from the engine; a
    // double handing out another class would break it.
    static ZKR::ReferenceFormattedText* Reference(IZKRFormattedText* text) {
        return static_cast<ZKR::ReferenceFormattedText*>(text);
    }

    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRPaintSymbol> draw;
    ComPtr<ConverterFactory> factory = MakeComObject<ConverterFactory>();
    ComPtr<IZKRTagTextConverter> converter;
};

// The other pointers are null as well, so getting this report rather than the four-argument one
// proves which check comes first.
TEST_F(RichTextConverterTest, ANullResultPointerIsReportedBeforeAnythingElse) {
    ExpectReport("ppiFT");
    EXPECT_EQ(converter->Convert(nullptr, nullptr, nullptr, nullptr, zoltZKRBlockProgression(0), 0,
                                 0, nullptr),
              E_POINTER);
    EXPECT_EQ(factory->textsMade, 0);
}

TEST_F(RichTextConverterTest, EachNullArgumentIsReportedAndLeavesTheResultNull) {
    Bstr text(u"{\\rtf1 a}");
    struct Case {
        BSTR text;
        IZKRFont* font;
        IZKRParagraphFormat* format;
        IZKRTextDraw* draw;
    };
    // Exactly one argument is null in each row, so no row can pass because of a neighbour's check.
    const Case cases[] = {{nullptr, font.Get(), format.Get(), Draw()},
                          {text.Get(), nullptr, format.Get(), Draw()},
                          {text.Get(), font.Get(), nullptr, Draw()},
                          {text.Get(), font.Get(), format.Get(), nullptr}};
    for (const Case& c : cases) {
        ExpectReport(kArgumentsReport);
        // A made-up non-null address that is never dereferenced. It makes the null check below
        // meaningful, since an untouched result would still read 0x10.
        IZKRFormattedText* out = reinterpret_cast<IZKRFormattedText*>(0x10);
        EXPECT_EQ(converter->Convert(c.text, c.font, c.format, c.draw, zoltZKRBlockProgression(0),
                                     0, 0, &out),
                  E_POINTER);
        EXPECT_EQ(out, nullptr);
    }
    // Still zero after four calls: the arguments are checked before the engine is asked for a
    // text.
    EXPECT_EQ(factory->textsMade, 0);
}

TEST_F(RichTextConverterTest, AFormattedTextTheEngineCannotMakeGivesItsCode) {
    // The double returns this code without writing its out pointer, so the null seen below is the
    // converter's own doing.
    factory->textFailure = E_OUTOFMEMORY;
    IZKRFormattedText* out = reinterpret_cast<IZKRFormattedText*>(0x10);
    EXPECT_EQ(Convert(u"{\\rtf1 a}", &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
}

TEST_F(RichTextConverterTest, ReadTextIsHandedOutWithItsSwitches) {
    ComPtr<IZKRFormattedText> out;
    // The values 2, 7 and 1 differ from each other and from the zero defaults, so a swapped or
    // dropped switch would show.
    ASSERT_EQ(Convert(u"{\\rtf1 a\\b b}", out.Put(), zoltZKRBlockProgression(2), 7, 1), S_OK);
    ASSERT_TRUE(out);
    // The blank after an RTF control word only ends that word. The blanks after rtf1 and b are
    // therefore not text, and "ab" remains.
    EXPECT_EQ(TextOf(out.Get()), u"ab");
    EXPECT_EQ(Reference(out.Get())->BlockProgression(), 2);
    EXPECT_EQ(Reference(out.Get())->Option10(), 7);
    EXPECT_EQ(Reference(out.Get())->TextLinks(), 1);
    LONG runs = 0;
    out->Query16(&runs);
    EXPECT_EQ(runs, 2) << "the bold stretch is a font run of its own";
    EXPECT_EQ(factory->textsMade, 1);
}

TEST_F(RichTextConverterTest, ARejectedTextGivesEFailWithTheFormattedText) {
    // In turn: no RTF header at all, a group that is never closed, and one closing brace too many.
    for (const char16_t* rejected : {u"plain words", u"{\\rtf1 a", u"{\\rtf1 a}}"}) {
        IZKRFormattedText* out = nullptr;
        EXPECT_EQ(Convert(rejected, &out), E_FAIL);
        // Unlike a null argument or a factory failure, a rejected text still hands out an object,
        // so a caller that ignores it on E_FAIL would leak it.
        ASSERT_NE(out, nullptr);
        out->Release();  // the caller's to release
    }
}

TEST_F(RichTextConverterTest, ATextWithoutTheExtendedInterfaceConvertsAllTheSame) {
    ZKR::OfferFormattedTextEx(false);
    ComPtr<IZKRFormattedText> out;
    // Links are requested with 1 here, yet the call must succeed and the text must keep 0, so a
    // missing extension is not an error.
    ASSERT_EQ(Convert(u"{\\rtf1 x}", out.Put(), zoltZKRBlockProgression(0), 0, 1), S_OK);
    EXPECT_EQ(TextOf(out.Get()), u"x");
    EXPECT_EQ(Reference(out.Get())->TextLinks(), 0) << "links pass only through the extension";
}

TEST_F(RichTextConverterTest, CallsOnOneObjectFromSeveralThreadsAllSucceed) {
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    // Each thread captures its number by value, as the loop variable moves on while the threads
    // run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Every thread converts a letter of its own, a to d, so text leaking from one call
                // into another fails the comparison.
                const std::u16string expected(1, static_cast<char16_t>(u'a' + t));
                const std::u16string rtf = u"{\\rtf1\\i " + expected + u"}";
                ComPtr<IZKRFormattedText> out;
                if (Convert(rtf.c_str(), out.Put()) == S_OK && TextOf(out.Get()) == expected)
                    ++good;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Four threads of 25 conversions each. Failures are counted as missing successes and judged
    // once, after the join.
    EXPECT_EQ(good.load(), 100);
}

TEST_F(RichTextConverterTest, RecordEighteenMakesTheConverter) {
    ComPtr<IClassFactory> classFactory;
    // Goes through the module's class objects instead of new, so the table entry itself is tested.
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRTagTextConverterRB, iid_of<IClassFactory>(),
                                         classFactory.PutVoid()),
              S_OK);
    ComPtr<IZKRTagTextConverter> made;
    ASSERT_EQ(classFactory->CreateInstance(nullptr, iid_of<IZKRTagTextConverter>(), made.PutVoid()),
              S_OK);
    EXPECT_TRUE(QueryAs<IMarshal>(made.Get()));
    ComPtr<IClassID> identity = QueryAs<IClassID>(made.Get());
    ASSERT_TRUE(identity);
    CLSID clsid{};
    EXPECT_EQ(identity->GetCLSID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRTagTextConverterRB);
    // The cast to the concrete class relies on the object coming straight from this class's
    // factory.
    EXPECT_EQ(
        std::u16string_view(static_cast<ZKR::ZKRTagTextConverterRB*>(made.Get())->GetClassName()),
        u"ZKRTagTextConverterRB");
}

TEST_F(RichTextConverterTest, AnAggregatedConverterHandsOutItsInnerUnknown) {
    ComPtr<TestAggregator> outer = MakeComObject<TestAggregator>();
    // COM lets an aggregating caller ask for IUnknown only, hence the interface requested here.
    ASSERT_EQ(CoCreateInstance(CLSID_ZKRTagTextConverterRB, outer->GetUnknown(),
                               CLSCTX_INPROC_SERVER, iid_of<IUnknown>(), outer->m_inner.PutVoid()),
              S_OK);
    ASSERT_TRUE(outer->m_inner);
    // The inner object's own unknown must stay distinct, because it is the one pointer that
    // controls the inner object's lifetime.
    EXPECT_NE(outer->m_inner.Get(), outer->GetUnknown());
    ComPtr<IZKRTagTextConverter> inner = QueryAs<IZKRTagTextConverter>(outer.Get());
    ASSERT_TRUE(inner);
    // COM identity: asking an inner interface for IUnknown has to lead back to the outer object.
    EXPECT_EQ(QueryAs<IUnknown>(inner.Get()).Get(), outer->GetUnknown());
    // The interface pointer delegates its Release to the outer object, so it goes first, and the
    // inner unknown is dropped while the outer still lives.
    inner = nullptr;
    outer->m_inner = nullptr;
}

}  // namespace
}  // namespace zolt::test
