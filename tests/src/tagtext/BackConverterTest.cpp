// The back converter's Convert: argument checks, the text of one run, the
// closing and opening of tags run by run (fonts returning to an earlier
// one, the inverted underline, superscript and subscript tags, capitals),
// lists and items, colours and backgrounds the markup cannot name, a first
// run with its own properties and no text formatting, the result string
// running out of memory, and the class through the object table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/color/ColorCreation.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/IZKRFormattedText.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/IZKRTextFormatting.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/TextCreation.h"
#include "host/HostPropertySet.h"
#include "module/ModuleEntry.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRTagTextConverterBA.h"
#include "ostrivel/IZKRTextDraw.h"
#include "support/ModuleTest.h"
#include "symbols/CreateInfoCanvas.h"
#include "symbols/SolidFillSymbols.h"
#include "tagtext/ZKRTagTextConverterBA.h"

namespace zolt::test {
namespace {

using Converter = ZKR::ZKRTagTextConverterBA;

// Characters from 0x80 up become '?', one per UTF-16 unit, so the result keeps the length of the
// input and compares with plain string literals. In the list tests, a bullet that Convert failed
// to skip would show up as '?' in the markup.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

class BackConverterTest : public ModuleTest {
protected:
    // The defaults are an upright 10-unit Serif, one paragraph format and opaque black. Tests
    // build their variations from copies of this font, so a tag in the expected markup comes from
    // a difference the test itself has set.
    BackConverterTest() {
        ZKR::CreateFont(font.Put());
        font->put_Name(Qon::BString(u"Serif"));
        font->put_Style(Qon::BString(u""));
        font->put_Size(10.0);
        ZKR::CreateParagraphFormat(format.Put());
        ZKR::CreateSolidFillSymbol8(0, 0, 0, 255, symbol.Put());
        // This is a second interface of the object that symbol holds, not a second object.
        draw = QueryAs<IZKRTextDraw>(symbol.Get());
        ZKR::CreateFormattedText(text.Put());
    }
    // Puts the injected canvas result back to S_OK, so a failure armed by one test cannot reach
    // the next.
    ~BackConverterTest() override { ZKR::FailNextInfoCanvas(S_OK); }
    // The text is released before the base class tears down, while the font, format and ink
    // members live on until the fixture is destroyed.
    void TearDown() override {
        text = nullptr;
        ModuleTest::TearDown();
    }

    // Gives the whole string one font, one paragraph format and one ink. Several tests call it
    // again halfway to start over with a fresh text. The ASSERT leaves this helper alone, so after
    // a failure the calling test still runs on.
    void SetText(const char16_t* characters) {
        ASSERT_EQ(text->SetText(Qon::BString(characters), font.Get(), format.Get(), draw.Get()),
                  S_OK);
    }
    // A clone has equal values but is another object. Tests can change it without touching the
    // font the text already uses, and the converter has to compare fonts by value to see that both
    // are alike.
    ComPtr<IZKRFont> FontCopy() {
        ComPtr<IZKRFont> copy;
        font->Clone(copy.Put());
        return copy;
    }
    // Differs from the fixture's font in its name alone. Against the base format the tag therefore
    // carries just that attribute, as in FNT with name="X" and no size.
    ComPtr<IZKRFont> Named(const char16_t* name) {
        ComPtr<IZKRFont> f = FontCopy();
        f->put_Name(Qon::BString(name));
        return f;
    }
    // Builds the base format the runs are measured against. Paragraph format and ink are the
    // text's own objects, so unless a test changes them in the text, the font is what can differ.
    ComPtr<IZKRTextFormatting> Formatting(IZKRFont* f) {
        ComPtr<IZKRTextFormatting> formatting;
        ZKR::CreateTextFormatting(formatting.Put());
        formatting->putref_Font(f);
        formatting->putref_ParagraphFormat(format.Get());
        formatting->putref_TextDraw(draw.Get());
        return formatting;
    }
    // The temporary font copy lives until the end of this statement, by which time putref_Font has
    // already been given it.
    ComPtr<IZKRTextFormatting> BaseFormatting() { return Formatting(FontCopy().Get()); }

    // The markup of the fixture's text; fails the test when Convert does.
    std::string Back(IZKRTextFormatting* formatting = nullptr,
                     IHostPropertySet* properties = nullptr) {
        // With no formatting passed, the first run's font acts as the base: a plain first run
        // opens no tag, and later runs are written as differences from it.
        Bstr markup;
        const HRESULT hr = converter->Convert(text.Get(), formatting, markup.Put(), properties);
        // These are EXPECT checks because the fatal ASSERT macros of GoogleTest need a function
        // returning void, and this one returns a string.
        EXPECT_EQ(hr, S_OK);
        EXPECT_NE(markup.Get(), nullptr);
        return Narrow(markup.View());
    }

    // Attach takes over the reference that new created without adding one, which would otherwise
    // never be released. Tests call Back several times on this one object, so nothing from one
    // conversion may leak into the next.
    ComPtr<Converter> converter = ComPtr<Converter>::Attach(new Converter());
    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRPaintSymbol> symbol;
    ComPtr<IZKRTextDraw> draw;
    ComPtr<IZKRFormattedText> text;
};

// ---------------------------------------------------------------------------
// Arguments, empty and one-run texts

TEST_F(BackConverterTest, NullTextOrResultIsRefusedWithoutWriting) {
    SetText(u"abc");
    // An address no allocation would give. It is compared and never dereferenced, so any write
    // through the out parameter shows.
    BSTR untouched = reinterpret_cast<BSTR>(0x10);
    EXPECT_EQ(converter->Convert(nullptr, nullptr, &untouched, nullptr), E_INVALIDARG);
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x10));
    ComPtr<ZKR::HostPropertySet> properties = ZKR::HostPropertySet::Create();
    // The text is valid here, so the refusal is due to the null result alone. It has to come
    // before the analysis and before the base properties are handed over, as the two checks below
    // confirm.
    EXPECT_EQ(converter->Convert(text.Get(), nullptr, nullptr, properties.Get()), E_INVALIDARG);
    // Starting at -1 keeps a get_Count that writes nothing from passing as an empty set.
    LONG count = -1;
    properties->get_Count(&count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(converter->RunStarts().empty());  // no analysis ran
}

TEST_F(BackConverterTest, AnEmptyTextGivesAnEmptyStringAndNoProperties) {
    SetText(u"");
    ComPtr<ZKR::HostPropertySet> properties = ZKR::HostPropertySet::Create();
    Bstr markup;
    ASSERT_EQ(
        converter->Convert(text.Get(), BaseFormatting().Get(), markup.Put(), properties.Get()),
        S_OK);
    // By convention a null BSTR also reads as an empty string, so pointer and length are checked
    // separately: the caller must get a real string of length 0.
    ASSERT_NE(markup.Get(), nullptr);
    EXPECT_EQ(markup.Length(), 0u);
    LONG count = -1;
    properties->get_Count(&count);
    // The base format was supplied, yet an empty text hands none of it over.
    EXPECT_EQ(count, 0);
}

TEST_F(BackConverterTest, OneFormatIsCopiedUnescapedAndHandsOverTheBase) {
    SetText(u"a<b & 'c'");
    // The single run equals the base, so no tag is needed and the characters come back raw. Once
    // any tag is written the text counts as markup and is escaped, as the next tests show.
    EXPECT_EQ(Back(), "a<b & 'c'");
    ComPtr<ZKR::HostPropertySet> properties = ZKR::HostPropertySet::Create();
    EXPECT_EQ(Back(BaseFormatting().Get(), properties.Get()), "a<b & 'c'");
    zolt::Variant name;
    // One property is enough to prove the handover took place; the names, order and types of the
    // whole set are tested with WriteBaseProperties.
    ASSERT_EQ(properties->GetProperty(Qon::BString(u"[TEXT_FNT_NAME]"), &name), S_OK);
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(Narrow(Qon::BString(name.bstrVal).View()), "Serif");
}

TEST_F(BackConverterTest, AnotherFontOverTheWholeTextIsOneEscapedRun) {
    SetText(u"x & y");
    ComPtr<IZKRFont> base = Named(u"Mono");
    base->put_Size(12.0);
    // Name and size both differ from the base of Mono 12, so the tag carries both with the run's
    // values. The empty style is equal on both sides and is left out. With a tag around it, the
    // ampersand is escaped.
    EXPECT_EQ(Back(Formatting(base.Get()).Get()), R"(<FNT name="Serif" size="10">x &amp; y</FNT>)");
}

TEST_F(BackConverterTest, SeveralRunsEscapeEveryRun) {
    SetText(u"R&D <ok>");
    ComPtr<IZKRFont> underlined = FontCopy();
    underlined->put_Underline(VARIANT_TRUE);
    // The new font holds from index 4, the '<', to the end of the text. The first run gets no tag
    // of its own, but its ampersand is escaped too, because escaping is decided for the whole
    // text.
    text->SetRange15(4, underlined.Get());
    EXPECT_EQ(Back(), "R&amp;D <UND>&lt;ok&gt;</UND>");
}

// ---------------------------------------------------------------------------
// Fonts

TEST_F(BackConverterTest, AReturnToAnEarlierFontClosesInsteadOfOpening) {
    SetText(u"ABC");
    // The first and third run use two separate copies named X. The match with the open X entry is
    // therefore made by value: at C only the Y tag closes and no new tag opens.
    text->SetRange15(0, Named(u"X").Get());
    text->SetRange15(1, Named(u"Y").Get());
    text->SetRange15(2, Named(u"X").Get());
    EXPECT_EQ(Back(BaseFormatting().Get()), R"(<FNT name="X">A<FNT name="Y">B</FNT>C</FNT>)");

    SetText(u"AB");
    text->SetRange15(0, Named(u"X").Get());
    text->SetRange15(1, Named(u"Y").Get());
    // At the end of the text the tags still open are closed from the innermost outwards.
    EXPECT_EQ(Back(BaseFormatting().Get()), R"(<FNT name="X">A<FNT name="Y">B</FNT></FNT>)");

    // Back to the base font closes everything down to the base entry.
    SetText(u"ABC");
    text->SetRange15(1, Named(u"Y").Get());
    // A fresh copy equal to the base font. The third run matches the bottom entry of the stack, so
    // the Y tag closes and C stands outside any tag.
    text->SetRange15(2, FontCopy().Get());
    EXPECT_EQ(Back(BaseFormatting().Get()), R"(A<FNT name="Y">B</FNT>C)");
}

TEST_F(BackConverterTest, ANamedInstanceAloneOpensNoFontTag) {
    // Both at weight 700; the second cannot fetch its instances, so only
    // the first is found to be "Bold". A run started by the underline must
    // not open a font tag for the instance.
    const auto variable = [] {
        // The width axis is left unset in both fonts, so after the axis defaults are filled in
        // their coordinates agree.
        ComPtr<ZKR::ReferenceFont> f = ZKR::ReferenceFont::Create();
        f->put_Name(Qon::BString(u"Zolt Variable"));
        f->put_Style(Qon::BString(u""));
        f->SetVariationCoordinate(Qon::BString(u"wght"), 700.0);
        return f;
    };
    ComPtr<ZKR::ReferenceFont> bold = variable();
    ComPtr<ZKR::ReferenceFont> unnamed = variable();
    unnamed->put_Underline(VARIANT_TRUE);
    auto record = std::make_shared<ZKR::CanvasCallRecord>();
    unnamed->RecordCalls(record);
    // The failure is armed on the second font's own record, so the lookup on the first font still
    // succeeds.
    record->FailCall("Font.GetNamedInstance", 1, E_FAIL, 1000);
    ASSERT_EQ(text->SetText(Qon::BString(u"AB"), bold.Get(), format.Get(), draw.Get()), S_OK);
    text->SetRange15(1, unnamed.Get());
    ComPtr<IZKRTextFormatting> formatting = Formatting(bold.Get());
    // The analysis is run on its own first, to prove the setup: equal coordinates, an instance
    // name on one side only. Without these checks the markup below could be right merely because
    // both fonts had been read alike.
    ASSERT_EQ(converter->AnalyzeRuns(text.Get(), formatting.Get(), nullptr), S_OK);
    const auto& records = converter->CharInfos();
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0].variationCoords, records[1].variationCoords);
    ASSERT_EQ(records[0].namedInstance.View(), u"Bold");
    ASSERT_TRUE(records[1].namedInstance.IsEmpty());
    // The instance name alone differs besides the underline, so the second run opens the underline
    // tag and nothing else.
    EXPECT_EQ(Back(formatting.Get()), "A<UND>B</UND>");
    unnamed->RecordCalls(nullptr);
}

// ---------------------------------------------------------------------------
// Underline, superscript, subscript and capitals against the base format

struct ToggleCase {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*set)(IZKRFont*, bool);
    const char* off;  // base off, middle on
    const char* on;   // base on, middle off
};

// Each setter stores a whole value, so switching off writes 0 and leaves no other effect behind.
// Underline, superscript and subscript have an inverse tag with a leading underscore for a base
// that is already on; both kinds of capitals have none.
const ToggleCase c_toggles[] = {
    {"underline", [](IZKRFont* f, bool on) { f->put_Underline(on ? VARIANT_TRUE : VARIANT_FALSE); },
     "a<UND>b</UND>c", "a<_UND>b</_UND>c"},
    {"superscript", [](IZKRFont* f, bool on) { f->put_Effects(on ? 1 : 0); }, "a<SUP>b</SUP>c",
     "a<_SUP>b</_SUP>c"},
    {"subscript", [](IZKRFont* f, bool on) { f->put_Effects(on ? 2 : 0); }, "a<SUB>b</SUB>c",
     "a<_SUB>b</_SUB>c"},
    // The markup cannot switch capitals off: a stretch without them is
    // wrapped in capitals all the same, and the capitals after it, which
    // no longer match the top entry, in another.
    {"capitals", [](IZKRFont* f, bool on) { f->put_Case(on ? 2 : 0); }, "a<ACP>b</ACP>c",
     "a<ACP>b<ACP>c</ACP></ACP>"},
    {"smallCapitals", [](IZKRFont* f, bool on) { f->put_Effects(on ? 4 : 0); }, "a<SCP>b</SCP>c",
     "a<SCP>b<SCP>c</SCP></SCP>"},
};

// Five toggles times two base states give ten conversions. In each one the middle character is the
// opposite of the base, and the third returns to it.
TEST_F(BackConverterTest, TogglesOpenTheirTagOrItsInverseAgainstTheBase) {
    for (const ToggleCase& t : c_toggles) {
        SCOPED_TRACE(t.name);
        for (const bool baseOn : {false, true}) {
            ComPtr<IZKRFont> base = FontCopy();
            t.set(base.Get(), baseOn);
            ComPtr<IZKRFont> middle = FontCopy();
            t.set(middle.Get(), !baseOn);
            // The same font object serves as the text's font and as the base of the formatting, so
            // the first character never needs a tag.
            ASSERT_EQ(text->SetText(Qon::BString(u"abc"), base.Get(), format.Get(), draw.Get()),
                      S_OK);
            text->SetRange15(1, middle.Get());
            text->SetRange15(2, base.Get());
            EXPECT_EQ(Back(Formatting(base.Get()).Get()), baseOn ? t.on : t.off);
        }
    }
}

// ---------------------------------------------------------------------------
// Lists

TEST_F(BackConverterTest, TwoItemsOfADiscListSkipTheirBullets) {
    // The first bullet is at index 0 and its text starts at 1. The line break at 4 still belongs
    // to the first item, the second bullet is at 5 and its text starts at 6. The list calls below
    // use these indices.
    SetText(u"\u2022one\n\u2022two");
    text->SetList41(0, 1, 0, 0.0, 1);
    // Passing -1 at the bullet's index and 0 at the index after it marks the stretch between as a
    // bullet. These characters are left out of the markup, since the list tag already implies
    // them.
    text->SetList44(0, -1, 0.0);
    text->SetList44(1, 0, 0.0);
    text->SetList41(5, 1, 1, 0.0, 1);
    text->SetList44(5, -1, 0.0);
    text->SetList44(6, 0, 0.0);
    // The line break stays inside the item it ends, before the closing ITM. Both items share one
    // LST because level and type do not change between them.
    const std::string expected = "<LST type=\"disc\"><ITM>one\n</ITM><ITM>two</ITM></LST>";
    EXPECT_EQ(Back(BaseFormatting().Get()), expected);
    // Without a text formatting the first run's list is opened all the same.
    EXPECT_EQ(Back(), expected);
}

TEST_F(BackConverterTest, ALevelTwoParagraphOpensAnIntermediateList) {
    // Plain text, then a level-2 item; the later level-1 item lends the
    // intermediate list its identity and type (square).
    SetText(u"ab\n\u25E6c\n\u25AAd");
    // The bullet at 3 starts a level-2 paragraph of type 2, written as circle; the one at 6 starts
    // a level-1 paragraph of type 3, written as square.
    text->SetList41(3, 2, 0, 0.0, 2);
    text->SetList44(3, -1, 0.0);
    text->SetList44(4, 0, 0.0);
    text->SetList41(6, 1, 0, 0.0, 3);
    text->SetList44(6, -1, 0.0);
    text->SetList44(7, 0, 0.0);
    // A level-2 list has to sit inside a level-1 item, so an outer LST and ITM open first. At "d"
    // the inner list and that item close, and a new item opens in the same outer list.
    EXPECT_EQ(Back(BaseFormatting().Get()),
              "ab\n<LST type=\"square\"><ITM><LST type=\"circle\"><ITM>c\n</ITM></LST>"
              "</ITM><ITM>d</ITM></LST>");

    // Without a later level-1 character: no identity, the automatic disc.
    SetText(u"ab\n\u25E6c");
    text->SetList41(3, 2, 0, 0.0, 2);
    text->SetList44(3, -1, 0.0);
    text->SetList44(4, 0, 0.0);
    EXPECT_EQ(Back(BaseFormatting().Get()),
              "ab\n<LST type=\"disc\"><ITM><LST type=\"circle\"><ITM>c</ITM></LST></ITM></LST>");
}

TEST_F(BackConverterTest, ACustomBulletIsWrittenAsBulletWithoutType) {
    SetText(u"1.one");
    text->SetList41(0, 1, 0, 0.0, 0);
    text->SetList44(0, -1, 0.0);
    // Here the bullet covers two characters, indices 0 and 1. List type 0 has no name in the
    // markup, so the skipped text "1." goes into the bullet attribute and no type is written.
    text->SetList44(2, 0, 0.0);
    EXPECT_EQ(Back(BaseFormatting().Get()), "<LST bullet=\"1.\"><ITM>one</ITM></LST>");
}

// ---------------------------------------------------------------------------
// Colours and backgrounds the markup cannot name

ComPtr<IZKRPaintSymbol> SolidInk(IZKRColor* color) {
    ComPtr<IZKRPaintSymbol> ink;
    // The symbol gets two painting operations, the fill at index 0 and a stroke of width 0 behind
    // it. The background test below relies on that order when it erases the fill.
    ZKR::CreateSolidFillAndStrokeSymbol(color, color, 0.0, zoltZKRCaps{}, zoltZKRJoins{},
                                        ink.Put());
    return ink;
}

TEST_F(BackConverterTest, AColourWithoutAMarkupFormOpensNoTag) {
    // A spot colour rendered through a Lab alternate: it differs from the
    // black of the base, but the markup has no words for it.
    ComPtr<IZKRColor> lab;
    ZKR::CreateColorOfModel(zoltZKRColorSpaceLab, lab.Put());
    QueryAs<IZKRLabColor>(lab.Get())->put_Lab(40000, 50000, 20000, 65535);
    ComPtr<IZKRColor> spot;
    ZKR::CreateSpotColor(Qon::BString(u"S1"), 65535, 65535, lab.Get(), spot.Put());
    ComPtr<IZKRColor> black;
    ZKR::CreateRGBColor8(0, 0, 0, 255, black.Put());
    ComPtr<IZKRCanvas> canvas;
    ZKR::CreateInfoCanvas(1, 1, 96.0, nullptr, canvas.Put());
    // Guards the setup: if the two colours compared as equal, the missing tag around "b" would
    // prove nothing.
    ASSERT_FALSE(ZKR::ColorsEqual(spot.Get(), black.Get(), canvas.Get()));
    // With just the spot colour set, the formatter yields a tag without attributes. That bare form
    // is what has to be recognised and not opened.
    ASSERT_EQ(Converter::FormatColorTag([&] {
                  ZKR::CharInfo r;
                  r.color = spot;
                  return r;
              }()),
              u"<CLR>");
    ComPtr<IZKRColor> red;
    ZKR::CreateRGBColor8(255, 0, 0, 255, red.Put());
    SetText(u"abcd");
    // The four characters are black, spot, red and black. "b" follows without a tag, red opens
    // one, and the return to black closes it.
    text->SetRange22(1, QueryAs<IZKRTextDraw>(SolidInk(spot.Get()).Get()).Get());
    text->SetRange22(2, QueryAs<IZKRTextDraw>(SolidInk(red.Get()).Get()).Get());
    text->SetRange22(3, draw.Get());
    EXPECT_EQ(Back(BaseFormatting().Get()),
              R"(ab<CLR red="255" green="0" blue="0" alpha="100">c</CLR>d)");
}

TEST_F(BackConverterTest, ABackgroundWithNothingToWriteOpensNoTag) {
    // An outline of width 0 and no fill: a visible background that the
    // markup has no attribute for.
    ComPtr<IZKRColor> blue;
    ZKR::CreateRGBColor8(0, 0, 255, 255, blue.Put());
    ComPtr<IZKRPaintSymbol> outlineOnly = SolidInk(blue.Get());
    ComPtr<IZKRPaintingOpCollection> ops;
    outlineOnly->get_PaintingOpCollection(ops.Put());
    // Removes the fill and leaves the stroke, so the background has an outline colour but no fill
    // and no width.
    ASSERT_EQ(ops->Erase(0), S_OK);
    ComPtr<IZKRPaintSymbol> fill;
    ZKR::CreateSolidFillSymbol8(0, 0, 255, 255, fill.Put());
    SetText(u"abcd");
    text->SetRange25(1, QueryAs<IZKRTextDraw>(outlineOnly.Get()).Get());
    // "c" has no background at all and "d" has a plain blue fill. The tag at "d" shows that
    // passing over the unwritable background at "b" did not upset the runs after it.
    text->SetRange25(2, nullptr);
    text->SetRange25(3, QueryAs<IZKRTextDraw>(fill.Get()).Get());
    EXPECT_EQ(Back(BaseFormatting().Get()),
              R"(abc<BGD red="0" green="0" blue="255" alpha="100">d</BGD>)");
}

// ---------------------------------------------------------------------------
// The first run without a text formatting

TEST_F(BackConverterTest, AFirstRunsLinkIsOpenedWithoutATextFormatting) {
    SetText(u"go here");
    text->SetParagraph38(0, VARIANT_TRUE, Qon::BString(u"http://a.b"), 0);
    // The link ends before index 2, so it covers "go". With no formatting the base is taken from
    // this same first run, yet the link must not vanish into the base.
    text->SetParagraph38(2, VARIANT_FALSE, nullptr, 0);
    EXPECT_EQ(Back(), R"(<LINK url="http://a.b">go</LINK> here)");
    // A text of one run with a link is markup all the same: escaped.
    SetText(u"R&D");
    text->SetParagraph38(0, VARIANT_TRUE, Qon::BString(u"http://a.b"), 0);
    EXPECT_EQ(Back(), R"(<LINK url="http://a.b">R&amp;D</LINK>)");
}

TEST_F(BackConverterTest, ResultStringOutOfMemoryIsAFailureWithNull) {
    SetText(u"abc");
    BSTR markup = reinterpret_cast<BSTR>(0x10);
    // The text is set before this line because building its strings allocates too. A count this
    // high makes the result string fail however many strings Convert allocates first.
    zolt::FailNextBstrAllocations(1000);
    const HRESULT hr = converter->Convert(text.Get(), nullptr, &markup, nullptr);
    // Switched off before the checks, so that everything after the call can allocate again.
    zolt::FailNextBstrAllocations(0);
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    // Null is written here, while the next test finds its marker untouched: a failed analysis
    // returns before the result is written at all.
    EXPECT_EQ(markup, nullptr);
}

TEST_F(BackConverterTest, AFailingAnalysisLeavesTheResultAlone) {
    SetText(u"abc");
    // An error code the conversion would hardly produce by itself, so finding it in the result
    // shows that the canvas failure is passed on unchanged.
    ZKR::FailNextInfoCanvas(E_ACCESSDENIED);
    BSTR markup = reinterpret_cast<BSTR>(0x10);
    EXPECT_EQ(converter->Convert(text.Get(), nullptr, &markup, nullptr), E_ACCESSDENIED);
    EXPECT_EQ(markup, reinterpret_cast<BSTR>(0x10));
}

// ---------------------------------------------------------------------------
// The tag stack

TEST_F(BackConverterTest, PopConditionalClosesDownToTheMatchOrNothing) {
    Converter::Markup m;
    ZKR::CharInfo base;
    base.alignment = 0;
    // The bottom entry holds the base format and writes nothing. Closing by comparison stops there
    // at the latest when the format has returned to the base.
    Converter::Push(m, ZKR::Tag::Unknown, base, {});
    ZKR::CharInfo centred = base;
    centred.alignment = 2;
    Converter::PushAlignTag(m, centred);
    ZKR::CharInfo underlined = centred;
    underlined.underline = true;
    Converter::PushTag(m, underlined, ZKR::Tag::Underline);

    ZKR::CharInfo right = base;
    right.alignment = 1;
    // Right alignment matches neither the centred entries nor the base, so nothing may be closed:
    // the output stays as it was and all three entries remain.
    Converter::PopConditional(m, right, Converter::Match::Align);  // none has it
    EXPECT_EQ(Narrow(m.output), R"(<ALIGN horizontal="center"><UND>)");
    EXPECT_EQ(m.stack.size(), 3u);

    // The match is the bottom entry, so everything above it closes, top first. The underline tag
    // goes too, although it has nothing to do with alignment, because it was opened inside the tag
    // that must close.
    Converter::PopConditional(m, base, Converter::Match::Align);  // the base entry has it
    EXPECT_EQ(Narrow(m.output), R"(<ALIGN horizontal="center"><UND></UND></ALIGN>)");
    ASSERT_EQ(m.stack.size(), 1u);
    EXPECT_EQ(m.tagStates[static_cast<size_t>(ZKR::Tag::Align)], 0u);
    EXPECT_EQ(m.tagStates[static_cast<size_t>(ZKR::Tag::Underline)], 0u);
}

TEST_F(BackConverterTest, ClosingAnUncountedTagIsReported) {
    // Announced before the call that triggers it; the text is the condition expected in the
    // report.
    ExpectReport("tagStates[t] > 0");
    Converter::Markup m;
    Converter::Push(m, ZKR::Tag::Unknown, ZKR::CharInfo(), {});
    Converter::PushTag(m, ZKR::CharInfo(), ZKR::Tag::Allcaps);
    // Makes the counter disagree with the stack, which still holds the tag. PopOne reports this
    // but goes by the stack, so the closing tag is written and the entry removed.
    m.tagStates[static_cast<size_t>(ZKR::Tag::Allcaps)] = 0;
    Converter::PopOne(m);
    EXPECT_EQ(Narrow(m.output), "<ACP></ACP>");
    EXPECT_EQ(m.stack.size(), 1u);
}

TEST_F(BackConverterTest, PopByMaskClosesTheNamedKindsOnly) {
    Converter::Markup m;
    Converter::Push(m, ZKR::Tag::Unknown, ZKR::CharInfo(), {});
    Converter::PushTag(m, ZKR::CharInfo(), ZKR::Tag::Smallcaps);
    Converter::PushTag(m, ZKR::CharInfo(), ZKR::Tag::UnUnderline);
    Converter::PushTag(m, ZKR::CharInfo(), ZKR::Tag::ListItem);
    // The item and the inverse underline close, the item first because it was opened last.
    // Smallcaps lies below them and is not named by the mask, so it stays open above the base
    // entry, which leaves two entries.
    Converter::PopByMask(m, ZKR::CharInfoUnderlineDiffers | 0x10000);
    EXPECT_EQ(Narrow(m.output), "<SCP><_UND><ITM></ITM></_UND>");
    EXPECT_EQ(m.stack.size(), 2u);
}

// ---------------------------------------------------------------------------
// The class

TEST_F(BackConverterTest, RecordNineteenMakesAWorkingConverter) {
    ComPtr<IClassFactory> factory;
    // Creation goes through the class object as for an outside client: factory first, then an
    // instance without an outer object.
    ASSERT_EQ(ModuleGetClassObject(CLSID_ZKRTagTextConverterBA, iid_of<IClassFactory>(),
                                   factory.PutVoid()),
              S_OK);
    ComPtr<IZKRTagTextConverterBA> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRTagTextConverterBA>(), made.PutVoid()),
              S_OK);
    // The class also has to answer for IMarshal, which the interface declared in the tests above
    // would not reveal.
    EXPECT_TRUE(QueryAs<IMarshal>(made.Get()));
    SetText(u"ab");
    ComPtr<IZKRFont> underlined = FontCopy();
    underlined->put_Underline(VARIANT_TRUE);
    text->SetRange15(1, underlined.Get());
    Bstr markup;
    ASSERT_EQ(made->Convert(text.Get(), nullptr, markup.Put(), nullptr), S_OK);
    EXPECT_EQ(Narrow(markup.View()), "a<UND>b</UND>");
}

}  // namespace
}  // namespace zolt::test
