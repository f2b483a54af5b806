// The text painter object: construction, the text, the accessors, copy,
// the predicates, visiting, the frame slots that answer without a layout,
// and its record in the object table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "TextPainterTestSupport.h"
#include "engine/ClassFactory.h"
#include "engine/background/ReferenceBackground.h"
#include "engine/color/ColorCreation.h"
#include "module/ModuleEntry.h"
#include "ostrivel/IZKRSymbol.h"
#include "support/ForwardingClassFactory.h"
#include "support/painting/RecordingVisitor.h"
#include "symbols/SolidFillSymbols.h"
#include "text/TextSettings.h"

namespace {

using ::testing::ElementsAre;
using ZKRTest::FlagTextDraw;

// Compares unequal to every number, zero included, so the shadow table below can use it as an
// offset that is not zero and yet has no size.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Tests start from a painter fresh out of Fresh() and reach it by three roads: P() for the text
// painter itself, Area() for the area settings and Marker() for the marker transformation. The
// class pointer serves for what no interface offers, such as ParserKind() or the held formatted
// text.
class TextPainterObjectTest : public ZKRTest::TextPainterTest {
protected:
    // Made and given up inside the counted span, with what it holds.
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
    }
    void TearDown() override {
        // The smart pointers local to a test are gone when its body ends, so this member is the
        // one reference left to give up by hand before the base class does its own tear-down.
        painter = nullptr;
        TextPainterTest::TearDown();
    }

    ComPtr<ZKR::ZKRTextPainter> painter;
    // The pointer is borrowed from the member and holds good only as long as the painter it was
    // taken from.
    IZKRTextPainter* P() { return Itf(painter.Get()); }
};

// A text formatting whose copy cannot be made.
class UncopyableFormatting : public ComObject<UncopyableFormatting, IZKRTextFormatting> {
public:
    HRESULT get_Font(IZKRFont**) override { return E_NOTIMPL; }
    HRESULT putref_Font(IZKRFont*) override { return E_NOTIMPL; }
    HRESULT get_ParagraphFormat(IZKRParagraphFormat**) override { return E_NOTIMPL; }
    HRESULT Query6(LONG*) override { return E_NOTIMPL; }
    HRESULT putref_ParagraphFormat(IZKRParagraphFormat*) override { return E_NOTIMPL; }
    HRESULT get_TextDraw(IZKRTextDraw**) override { return E_NOTIMPL; }
    HRESULT putref_TextDraw(IZKRTextDraw*) override { return E_NOTIMPL; }
    HRESULT get_Vertical(LONG*) override { return E_NOTIMPL; }
    HRESULT put_Vertical(LONG) override { return E_NOTIMPL; }
    HRESULT put_Option(LONG) override { return E_NOTIMPL; }
    // The code differs from the E_NOTIMPL of the other methods, so a caller that passes on
    // E_OUTOFMEMORY shows that it was the copy that failed and not a read of some member.
    HRESULT CopyTo(IZKRTextFormatting**) override { return E_OUTOFMEMORY; }
};

TEST_F(TextPainterObjectTest, ANewPainterHoldsTheDefaults) {
    EXPECT_EQ(TextOf(painter.Get()), u"");
    // 7 is neither -1 nor 0, the two values a flag is answered with, so a getter that reports
    // success without writing would be noticed.
    SHORT flag = 7;
    EXPECT_EQ(P()->get_IsEmpty(&flag), S_OK);
    EXPECT_EQ(flag, -1);

    // The text draw is an opaque black solid fill.
    ComPtr<IZKRTextFormatting> formatting;
    ASSERT_EQ(P()->get_TextFormatting(formatting.Put()), S_OK);
    ASSERT_TRUE(formatting);
    ComPtr<IZKRTextDraw> draw;
    ASSERT_EQ(formatting->get_TextDraw(draw.Put()), S_OK);
    ASSERT_TRUE(QueryAs<IZKRPaintSymbol>(draw.Get()));
    ComPtr<IZKRColor> color;
    ASSERT_EQ(draw->QueryColor(color.Put()), S_OK);
    ASSERT_TRUE(color);
    // The bytes start at 1, which is neither 255 nor 0, so the match needs all four to be written.
    // The alpha comes first: 255, 0, 0, 0 is opaque black.
    BYTE argb[4] = {1, 1, 1, 1};
    ASSERT_EQ(color->Query8(argb), S_OK);
    EXPECT_THAT(argb, ElementsAre(255, 0, 0, 0));

    LONG count = 0;
    double value = -1.0;
    EXPECT_EQ(Area(painter.Get())->get_AreaCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Area(painter.Get())->get_AreaValue2(&value), S_OK);
    EXPECT_EQ(value, 12.0);
    EXPECT_EQ(Area(painter.Get())->get_AreaValue1(&value), S_OK);
    EXPECT_EQ(value, 0.0);
    // The flag getters come in two kinds. This one, PainterFlagA and C, ShowLinkIcons,
    // LayoutOption and Wrap give the state in the result, S_OK for on and S_FALSE for off. Those
    // further down, such as FontFallback and PainterFlagB, succeed either way and leave the state
    // in the out value alone.
    EXPECT_EQ(Area(painter.Get())->get_AreaFlag(&flag), S_FALSE);
    EXPECT_EQ(P()->get_PainterFlagC(&flag), S_OK);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(P()->get_PainterFlagA(&flag), S_FALSE);
    EXPECT_EQ(P()->get_ShowLinkIcons(&flag), S_FALSE);
    EXPECT_EQ(P()->get_LayoutOption(&flag), S_FALSE);
    EXPECT_EQ(P()->get_Wrap(&flag), S_FALSE);
    LONG mode = 0;
    EXPECT_EQ(P()->get_PainterMode(&mode), S_OK);
    EXPECT_EQ(mode, 1);
    // The defaults of font fallback and text links follow the current settings and are not
    // constants, so the expected -1 or 0 is worked out from them.
    const ZKR::TextSettings& settings = ZKR::CurrentTextSettings();
    EXPECT_EQ(P()->get_FontFallback(&flag), S_OK);
    EXPECT_EQ(flag, settings.fontFallback ? -1 : 0);
    EXPECT_EQ(P()->get_EnableTextLinks(&flag), S_OK);
    EXPECT_EQ(flag, settings.enableTextLinks ? -1 : 0);
    EXPECT_EQ(P()->get_PainterFlagB(&flag), S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(P()->get_CanvasTextOption(&flag), S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(P()->get_TextDrawn(&flag), S_OK);
    EXPECT_EQ(flag, 0);
    ComPtr<IZKRBackground> background;
    EXPECT_EQ(P()->get_Background(background.Put()), S_OK);
    EXPECT_FALSE(background);
    EXPECT_EQ(painter->ParserKind(), 0u);
    EXPECT_TRUE(painter->IsExtentModified());
    EXPECT_EQ(painter->PostConstructionCheck(), S_OK);
}

// The text painter and the marker transformation both have an OffsetX, an OffsetY and a Rotation
// under the same names. They are separate values: a put through one interface must not show
// through the other, in either direction.
TEST_F(TextPainterObjectTest, TheTextOffsetsAndRotationAreApartFromTheMarkerTransformation) {
    EXPECT_EQ(P()->put_OffsetX(3.0), S_OK);
    EXPECT_EQ(P()->put_OffsetY(-4.0), S_OK);
    EXPECT_EQ(P()->put_Rotation(M_PI / 2), S_OK);
    double value = 0.0;
    P()->get_OffsetX(&value);
    EXPECT_EQ(value, 3.0);
    P()->get_OffsetY(&value);
    EXPECT_EQ(value, -4.0);
    P()->get_Rotation(&value);
    EXPECT_EQ(value, M_PI / 2);
    EXPECT_DOUBLE_EQ(painter->TextRotationSin(), 1.0);
    // The double nearest to half pi is not exactly half pi, so its cosine comes out at about
    // 6e-17. The comparison therefore needs an absolute tolerance, while the sine rounds to 1.
    EXPECT_NEAR(painter->TextRotationCos(), 0.0, 1e-15);

    Marker(painter.Get())->get_OffsetX(&value);
    EXPECT_EQ(value, 0.0);
    Marker(painter.Get())->get_Rotation(&value);
    EXPECT_EQ(value, 0.0);
    Marker(painter.Get())->put_OffsetX(9.0);
    P()->get_OffsetX(&value);
    EXPECT_EQ(value, 3.0);
}

// The kind is 2 for text that is not marked plain, is long enough and holds "</". Six characters
// are too few, as abc</d shows, and eight are enough, as abcdef</ shows. An opening tag or <br/>
// alone does not count, whatever the length.
TEST_F(TextPainterObjectTest, PutTextKeepsTheTextWithItsNulAndDerivesTheParserKind) {
    struct Case {
        const char16_t* text;  // null: a null string
        bool plain;
        uint32_t kind;
    } cases[] = {
        {nullptr, false, 0},
        {u"ab</c", false, 0},               // five characters: too short
        {u"abc</d", false, 0},              // six characters: too short
        {u"<b>x</b>", false, 2},            // eight with "</"
        {u"<b>x</b>", true, 0},             // plain
        {u"abcdef</", false, 2},            // "</" at the very end
        {u"<BOL>text<br/>more", false, 0},  // tags, but no closing one
    };
    for (const Case& c : cases) {
        // The texts are plain ASCII, so narrowing them character by character gives a readable
        // trace.
        SCOPED_TRACE(c.text
                         ? std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
                         : std::string("null"));
        if (c.text) {
            SetText(painter.Get(), c.text, c.plain);
        } else {
            // The painter is given a text first, because a new one is empty already and a null
            // string that was simply ignored would pass unseen.
            SetText(painter.Get(), u"something");
            EXPECT_EQ(P()->put_Text(nullptr, 0), S_OK);
        }
        const std::u16string expected = c.text ? c.text : u"";
        EXPECT_EQ(TextOf(painter.Get()), expected);
        // The stored count includes the terminating NUL: <b>x</b> has eight characters and counts
        // 9, and a null string leaves a count of 1 and not 0.
        EXPECT_EQ(painter->Text().Count(), expected.size() + 1);
        EXPECT_EQ(painter->Text()[expected.size()], u'\0');
        EXPECT_EQ(painter->ParserKind(), c.kind);
        // The answer lies in the result, S_OK for empty, so the call works without an out pointer.
        EXPECT_EQ(P()->get_IsEmpty(nullptr), expected.empty() ? S_OK : S_FALSE);
    }
}

// What happens to the held formatted text depends on the kind of both the old and the new text.
// Plain after plain writes the new words into the same object, so whoever else holds it sees them
// too; if either side is tagged, the object is let go.
TEST_F(TextPainterObjectTest, PlainTextGoesIntoTheFormattedTextTaggedTextDropsIt) {
    ComPtr<IZKRFormattedText> text = FormattedText(u"old");
    ASSERT_EQ(P()->putref_FormattedText(text.Get()), S_OK);
    SetText(painter.Get(), u"new words");
    EXPECT_EQ(painter->FormattedText(), text.Get()) << "plain to plain: the same object";
    EXPECT_EQ(TextOf(text.Get()), u"new words");
    SetText(painter.Get(), u"again, plain");
    EXPECT_EQ(painter->FormattedText(), text.Get());
    EXPECT_EQ(TextOf(text.Get()), u"again, plain");

    SetText(painter.Get(), u"<b>bold</b>");
    EXPECT_EQ(painter->FormattedText(), nullptr);
    // From tagged back to plain: there is nothing to update.
    ASSERT_EQ(P()->putref_FormattedText(text.Get()), S_OK);
    // The painter's own text is still the tagged one here, although a formatted text has been
    // handed in since. The old kind decides, so the object is dropped and not filled with the new
    // words.
    SetText(painter.Get(), u"plain");
    EXPECT_EQ(painter->FormattedText(), nullptr);
}

TEST_F(TextPainterObjectTest, HaloSizeRefusesNegativeSizes) {
    double size = 0.0;
    EXPECT_EQ(P()->put_HaloSize(2.5), S_OK);
    // A refused size leaves the earlier 2.5 in place. Zero is accepted, and it is the way to
    // switch the halo off.
    EXPECT_EQ(P()->put_HaloSize(-0.5), E_INVALIDARG);
    P()->get_HaloSize(&size);
    EXPECT_EQ(size, 2.5);
    EXPECT_EQ(P()->put_HaloSize(0.0), S_OK);
    P()->get_HaloSize(&size);
    EXPECT_EQ(size, 0.0);
}

TEST_F(TextPainterObjectTest, LayoutOptionDropsTheFormattedTextOnlyWhenItChanges) {
    ComPtr<IZKRFormattedText> text = FormattedText(u"x");
    // Set before the formatted text is handed in, because this first put is itself a change from
    // off to on and would drop it.
    ASSERT_EQ(P()->put_LayoutOption(-1), S_OK);
    P()->putref_FormattedText(text.Get());
    ASSERT_EQ(P()->put_LayoutOption(-1), S_OK);
    EXPECT_EQ(painter->FormattedText(), text.Get());
    ASSERT_EQ(P()->put_LayoutOption(5), S_OK) << "any non-zero value is the same switch";
    EXPECT_EQ(painter->FormattedText(), text.Get());
    ASSERT_EQ(P()->put_LayoutOption(0), S_OK);
    EXPECT_EQ(painter->FormattedText(), nullptr);
    EXPECT_EQ(P()->get_LayoutOption(nullptr), S_FALSE);
}

// The flags are those of the formatted text, here 0x60 from its text draw, with bit 0x01 added
// when the glyph shadow is real. That takes a colour and at least one offset that is not zero: (2,
// 0) without a colour stays 0x60, and (0, -1) with one gives 0x61.
TEST_F(TextPainterObjectTest, GraphicStateFlagsAddTheBrushOnlyForARealGlyphShadow) {
    LONG flags = 7;
    EXPECT_EQ(P()->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0) << "without formatted text";

    ComPtr<FlagTextDraw> draw = MakeComObject<FlagTextDraw>();
    draw->flags = 0x60;
    ComPtr<IZKRFormattedText> text = FormattedText(u"shadowed", draw.Get());
    P()->putref_FormattedText(text.Get());
    ComPtr<IZKRColor> color;
    ZKR::CreateRGBColor8(10, 20, 30, 255, color.Put());
    struct Case {
        double dx, dy;
        bool color;
        LONG flags;
    } cases[] = {
        {0, 0, false, 0x60}, {0, 0, true, 0x60},  {2, 0, false, 0x60},
        {2, 0, true, 0x61},  {0, -1, true, 0x61}, {kNaN, 0, true, 0x61},
    };
    // Each round sets both offsets and the colour anew, so nothing is carried over and the cases
    // may stand in any order.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << ", colour " << c.color);
        P()->put_GlyphShadowOffsetX(c.dx);
        P()->put_GlyphShadowOffsetY(c.dy);
        P()->putref_GlyphShadowColor(c.color ? color.Get() : nullptr);
        EXPECT_EQ(painter->HasGlyphShadow(), (c.flags & 1) != 0);
        EXPECT_EQ(P()->QueryModifiedGSFlags(&flags), S_OK);
        EXPECT_EQ(flags, c.flags);
    }
}

TEST_F(TextPainterObjectTest, ClippingIsTheFormattedTextsAnswer) {
    SHORT clips = 7;
    // Without a formatted text the call still writes 0 over the 7 and answers S_FALSE. With one
    // that clips, it answers S_OK and -1.
    EXPECT_EQ(P()->HasClipping(&clips), S_FALSE);
    EXPECT_EQ(clips, 0);
    ComPtr<FlagTextDraw> draw = MakeComObject<FlagTextDraw>();
    draw->clips = true;
    ComPtr<IZKRFormattedText> text = FormattedText(u"clip", draw.Get());
    P()->putref_FormattedText(text.Get());
    EXPECT_EQ(P()->HasClipping(&clips), S_OK);
    EXPECT_EQ(clips, -1);
}

TEST_F(TextPainterObjectTest, HaloNeedsASizeASymbolAndItsVisibility) {
    ComPtr<IZKRPaintSymbol> halo;
    ASSERT_EQ(ZKR::CreateSolidFillSymbol8(255, 255, 255, 255, halo.Put()), S_OK);
    EXPECT_FALSE(painter->HasHalo());
    P()->put_HaloSize(1.0);
    EXPECT_FALSE(painter->HasHalo()) << "no symbol";
    P()->putref_HaloSymbol(halo.Get());
    EXPECT_TRUE(painter->HasHalo());
    // The symbol is switched off after it was handed over, without a new put. The painter holds
    // this very object and asks it at the time of the call, so HasHalo may change although nothing
    // was done to the painter.
    QueryAs<IZKRSymbol>(halo.Get())->put_Enabled(0);
    EXPECT_FALSE(painter->HasHalo()) << "an invisible symbol";
    QueryAs<IZKRSymbol>(halo.Get())->put_Enabled(-1);
    P()->put_HaloSize(0.0);
    EXPECT_FALSE(painter->HasHalo()) << "size 0";
}

// The expected answers hold for a new painter only. Getters that give their state in the result do
// so without an out pointer too: get_IsEmpty says S_OK because there is no text, get_PainterFlagC
// because it starts switched on, and get_Wrap says S_FALSE because it starts off. The others
// refuse null with E_POINTER or E_INVALIDARG, and some of them also report the name of the
// argument.
TEST_F(TextPainterObjectTest, NullOutPointersGetTheirOwnAnswers) {
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT result;
        const char* report;  // null: none
    } cases[] = {
        {"get_Text", [&] { return P()->get_Text(nullptr); }, E_POINTER, nullptr},
        {"get_SimplifiedText", [&] { return P()->get_SimplifiedText(nullptr); }, E_POINTER,
         nullptr},
        {"GetTextFormatting", [&] { return P()->GetTextFormatting(nullptr); }, E_POINTER, nullptr},
        {"putref_TextFormatting", [&] { return P()->putref_TextFormatting(nullptr); }, E_POINTER,
         "pTextFormatting"},
        {"get_TextFormatting", [&] { return P()->get_TextFormatting(nullptr); }, E_POINTER,
         nullptr},
        {"get_OffsetX", [&] { return P()->get_OffsetX(nullptr); }, E_POINTER, "pOffset"},
        {"get_OffsetY", [&] { return P()->get_OffsetY(nullptr); }, E_POINTER, "pOffset"},
        {"get_Rotation", [&] { return P()->get_Rotation(nullptr); }, E_POINTER, "pv"},
        {"get_Wrap", [&] { return P()->get_Wrap(nullptr); }, S_FALSE, nullptr},
        {"get_DrawGlyphsAsGeometry", [&] { return P()->get_DrawGlyphsAsGeometry(nullptr); },
         S_FALSE, nullptr},
        {"get_ExtrapolateCurveBaselines",
         [&] { return P()->get_ExtrapolateCurveBaselines(nullptr); }, S_FALSE, nullptr},
        {"get_GlyphShadowColor", [&] { return P()->get_GlyphShadowColor(nullptr); }, E_POINTER,
         "ppColor"},
        {"get_GlyphShadowOffsetX", [&] { return P()->get_GlyphShadowOffsetX(nullptr); }, E_POINTER,
         "pValue"},
        {"get_GlyphShadowOffsetY", [&] { return P()->get_GlyphShadowOffsetY(nullptr); }, E_POINTER,
         "pValue"},
        {"get_HaloSize", [&] { return P()->get_HaloSize(nullptr); }, E_POINTER, "pValue"},
        {"get_HaloSymbol", [&] { return P()->get_HaloSymbol(nullptr); }, E_POINTER, nullptr},
        {"get_FlipAngle", [&] { return P()->get_FlipAngle(nullptr); }, E_POINTER, "pValue"},
        {"get_Background", [&] { return P()->get_Background(nullptr); }, E_POINTER, nullptr},
        {"get_LayoutOption", [&] { return P()->get_LayoutOption(nullptr); }, S_FALSE, nullptr},
        {"Duplicate", [&] { return P()->Duplicate(nullptr); }, E_POINTER, nullptr},
        {"get_IsEmpty", [&] { return P()->get_IsEmpty(nullptr); }, S_OK, nullptr},
        {"QueryModifiedGSFlags", [&] { return P()->QueryModifiedGSFlags(nullptr); }, E_POINTER,
         "pGraphicStateMask"},
        {"HasClipping", [&] { return P()->HasClipping(nullptr); }, E_POINTER, "pbYesNo"},
        {"putref_FormattedText", [&] { return P()->putref_FormattedText(nullptr); }, E_POINTER,
         "pFormattedText"},
        {"get_FormattedText", [&] { return P()->get_FormattedText(nullptr); }, E_POINTER, nullptr},
        {"get_ShowLinkIcons", [&] { return P()->get_ShowLinkIcons(nullptr); }, S_FALSE, nullptr},
        {"get_FontFallback", [&] { return P()->get_FontFallback(nullptr); }, E_INVALIDARG, nullptr},
        {"get_PainterFlagA", [&] { return P()->get_PainterFlagA(nullptr); }, S_FALSE, nullptr},
        {"get_TextDrawn", [&] { return P()->get_TextDrawn(nullptr); }, E_POINTER, nullptr},
        {"get_PainterFlagB", [&] { return P()->get_PainterFlagB(nullptr); }, E_INVALIDARG, nullptr},
        {"get_PainterFlagC", [&] { return P()->get_PainterFlagC(nullptr); }, S_OK, nullptr},
        {"get_EnableTextLinks", [&] { return P()->get_EnableTextLinks(nullptr); }, E_INVALIDARG,
         nullptr},
        {"get_CanvasTextOption", [&] { return P()->get_CanvasTextOption(nullptr); }, E_POINTER,
         nullptr},
        {"get_PainterMode", [&] { return P()->get_PainterMode(nullptr); }, E_POINTER, nullptr},
        {"get_AreaValue1", [&] { return Area(painter.Get())->get_AreaValue1(nullptr); }, E_POINTER,
         nullptr},
        {"get_AreaCount", [&] { return Area(painter.Get())->get_AreaCount(nullptr); }, E_POINTER,
         nullptr},
        {"get_AreaValue2", [&] { return Area(painter.Get())->get_AreaValue2(nullptr); }, E_POINTER,
         nullptr},
        {"get_AreaFlag", [&] { return Area(painter.Get())->get_AreaFlag(nullptr); }, S_FALSE,
         nullptr},
        {"Accept", [&] { return painter->Accept(nullptr, nullptr); }, E_POINTER, "pbStop"},
        {"GetClassID", [&] { return Persist(painter.Get())->GetClassID(nullptr); }, E_POINTER,
         "pClassID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number is taken before the call and compared after it, so a case is judged by the
        // reports it adds and not by those of earlier cases.
        const size_t before = Reports().Expressions().size();
        EXPECT_EQ(c.call(), c.result);
        const auto& made = Reports().Expressions();
        if (c.report) {
            // This has to end the test on a mismatch, since back() on an empty list would be
            // undefined.
            ASSERT_EQ(made.size(), before + 1);
            EXPECT_EQ(made.back(), c.report);
            ExpectReport(c.report);
        } else {
            EXPECT_EQ(made.size(), before);
        }
    }
}

TEST_F(TextPainterObjectTest, AccessorsStoreTheirValuesAsTheyAreOrAsFlags) {
    // A count below 1 is not refused but raised to 1, and the put still succeeds: 0 and -3 both
    // read back as 1, while 4 is kept. The two area values behave otherwise, answering
    // E_INVALIDARG to a negative number and keeping what they had.
    EXPECT_EQ(Area(painter.Get())->put_AreaCount(0), S_OK);
    LONG count = 0;
    Area(painter.Get())->get_AreaCount(&count);
    EXPECT_EQ(count, 1);
    Area(painter.Get())->put_AreaCount(-3);
    Area(painter.Get())->get_AreaCount(&count);
    EXPECT_EQ(count, 1);
    Area(painter.Get())->put_AreaCount(4);
    Area(painter.Get())->get_AreaCount(&count);
    EXPECT_EQ(count, 4);

    double value = 0.0;
    EXPECT_EQ(Area(painter.Get())->put_AreaValue2(0.0), S_OK);
    EXPECT_EQ(Area(painter.Get())->put_AreaValue2(-1.0), E_INVALIDARG);
    Area(painter.Get())->get_AreaValue2(&value);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(Area(painter.Get())->put_AreaValue1(2.0), S_OK);
    EXPECT_EQ(Area(painter.Get())->put_AreaValue1(-0.1), E_INVALIDARG);
    Area(painter.Get())->get_AreaValue1(&value);
    EXPECT_EQ(value, 2.0);
    // Non-zero values are normalised here, so 3 reads back as -1.
    Area(painter.Get())->put_AreaFlag(3);
    SHORT flag = 0;
    EXPECT_EQ(Area(painter.Get())->get_AreaFlag(&flag), S_OK);
    EXPECT_EQ(flag, -1);

    // Stored unchanged.
    P()->put_FontFallback(5);
    // The accessors get different numbers, 5 to 8 and -9, so two of them sharing one field would
    // give a wrong answer below.
    P()->put_PainterFlagB(6);
    P()->put_EnableTextLinks(7);
    P()->put_CanvasTextOption(8);
    P()->put_PainterMode(-9);
    EXPECT_EQ(P()->get_FontFallback(&flag), S_OK);
    EXPECT_EQ(flag, 5);
    P()->get_PainterFlagB(&flag);
    EXPECT_EQ(flag, 6);
    P()->get_EnableTextLinks(&flag);
    EXPECT_EQ(flag, 7);
    P()->get_CanvasTextOption(&flag);
    EXPECT_EQ(flag, 8);
    LONG mode = 0;
    P()->get_PainterMode(&mode);
    EXPECT_EQ(mode, -9);
    // Stored as flags.
    P()->put_ShowLinkIcons(5);
    EXPECT_EQ(P()->get_ShowLinkIcons(&flag), S_OK);
    EXPECT_EQ(flag, -1);
    P()->put_PainterFlagA(2);
    EXPECT_EQ(P()->get_PainterFlagA(&flag), S_OK);
    EXPECT_EQ(flag, -1);
    // This flag starts switched on, so putting 0 is the change that shows; the two flags before it
    // start off and are switched on.
    P()->put_PainterFlagC(0);
    EXPECT_EQ(P()->get_PainterFlagC(&flag), S_FALSE);
    EXPECT_EQ(flag, 0);

    // None of them makes the text stale or drops it.
    ComPtr<IZKRFormattedText> text = FormattedText(u"kept");
    P()->putref_FormattedText(text.Get());
    P()->put_FontFallback(0);
    Area(painter.Get())->put_AreaValue1(1.0);
    P()->put_ShowLinkIcons(0);
    // In contrast to the layout option, whose change drops the text, these settings leave the same
    // object in place.
    EXPECT_EQ(painter->FormattedText(), text.Get());
}

// The copy is made before anything held is touched. If it fails, both the old formatting and the
// formatted text stay; once it succeeds, the new formatting takes over and the formatted text
// goes.
TEST_F(TextPainterObjectTest, SetTextFormattingKeepsTheHeldOneUnlessACopyWasMade) {
    ComPtr<IZKRTextFormatting> held;
    P()->get_TextFormatting(held.Put());
    ComPtr<IZKRFormattedText> text = FormattedText(u"x");
    P()->putref_FormattedText(text.Get());

    EXPECT_EQ(P()->SetTextFormatting(nullptr), E_POINTER);
    ComPtr<UncopyableFormatting> uncopyable = MakeComObject<UncopyableFormatting>();
    EXPECT_EQ(P()->SetTextFormatting(uncopyable.Get()), E_OUTOFMEMORY);
    ComPtr<IZKRTextFormatting> now;
    P()->get_TextFormatting(now.Put());
    EXPECT_EQ(now.Get(), held.Get());
    EXPECT_EQ(painter->FormattedText(), text.Get());

    ComPtr<IZKRTextFormatting> other;
    held->CopyTo(other.Put());
    // The kept formatting is a different object from the one handed in, so its content has to
    // prove where it came from: the vertical setting is 1 here and must be found again in the
    // copy.
    other->put_Vertical(1);
    EXPECT_EQ(P()->SetTextFormatting(other.Get()), S_OK);
    now = nullptr;
    P()->get_TextFormatting(now.Put());
    EXPECT_NE(now.Get(), other.Get()) << "the painter keeps a copy";
    LONG vertical = 0;
    now->get_Vertical(&vertical);
    EXPECT_EQ(vertical, 1);
    EXPECT_EQ(painter->FormattedText(), nullptr);

    // putref stores the very object.
    ASSERT_EQ(P()->putref_TextFormatting(other.Get()), S_OK);
    now = nullptr;
    P()->get_TextFormatting(now.Put());
    EXPECT_EQ(now.Get(), other.Get());
    ComPtr<IZKRTextFormatting> copy;
    // get_TextFormatting lends the held object, so changes made through it reach the painter.
    // GetTextFormatting hands out a copy, which the caller may change without that effect.
    EXPECT_EQ(P()->GetTextFormatting(copy.Put()), S_OK);
    EXPECT_NE(copy.Get(), other.Get());
}

TEST_F(TextPainterObjectTest, TheFormattedTextHandedInIsKeptAndAnswered) {
    ComPtr<IZKRFormattedText> text = FormattedText(u"outside");
    EXPECT_EQ(P()->putref_FormattedText(text.Get()), S_OK);
    ComPtr<IZKRFormattedText> answer;
    EXPECT_EQ(P()->get_FormattedText(answer.Put()), S_OK);
    EXPECT_EQ(answer.Get(), text.Get());
    // Taking over a text from outside does not settle the extent; it still counts as modified.
    EXPECT_TRUE(painter->IsExtentModified());
    EXPECT_EQ(P()->ResetFormattedText(), S_OK);
    EXPECT_EQ(painter->FormattedText(), nullptr);
}

// The fields get values unlike those of a new painter where its defaults are fixed, such as 3 for
// an area count of 1 and 4.0 for an AreaValue2 of 12.0. A field that was skipped in copying would
// otherwise look the same on both sides.
TEST_F(TextPainterObjectTest, DuplicateCopiesTheListedFieldsAndNothingElse) {
    ComPtr<IZKRColor> shadow;
    ZKR::CreateRGBColor8(1, 2, 3, 255, shadow.Put());
    ComPtr<IZKRPaintSymbol> halo;
    ZKR::CreateSolidFillSymbol8(9, 9, 9, 255, halo.Put());
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    background->SetMargins(1, 2, 3, 4);
    SetText(painter.Get(), u"<b>tagged</b>");
    P()->put_OffsetX(1.5);
    P()->put_OffsetY(2.5);
    P()->put_Rotation(0.25);
    P()->put_Wrap(-1);
    P()->put_DrawGlyphsAsGeometry(-1);
    P()->put_ExtrapolateCurveBaselines(-1);
    P()->putref_GlyphShadowColor(shadow.Get());
    P()->put_GlyphShadowOffsetX(0.5);
    P()->put_GlyphShadowOffsetY(-0.5);
    P()->put_HaloSize(3.0);
    P()->putref_HaloSymbol(halo.Get());
    P()->put_FlipAngle(1.25);
    P()->putref_Background(background.Get());
    P()->put_LayoutOption(-1);
    Area(painter.Get())->put_AreaCount(3);
    Area(painter.Get())->put_AreaValue2(4.0);
    Area(painter.Get())->put_AreaValue1(5.0);
    Area(painter.Get())->put_AreaFlag(-1);
    P()->put_ShowLinkIcons(-1);
    P()->put_PainterFlagC(0);
    P()->put_PainterFlagB(-1);
    P()->put_PainterFlagA(-1);
    P()->put_FontFallback(0);
    P()->put_EnableTextLinks(-1);
    P()->put_CanvasTextOption(-1);
    P()->put_PainterMode(3);
    Marker(painter.Get())->put_OffsetX(8.0);
    Marker(painter.Get())->put_ShearX(0.5);
    // Handed in last, because setting the tagged text and switching the layout option both drop
    // the formatted text. The source must really hold one for its absence in the copy to mean
    // something.
    ComPtr<IZKRFormattedText> text = FormattedText(u"outside");
    P()->putref_FormattedText(text.Get());

    ComPtr<IZKRTextPainter> copyItf;
    ASSERT_EQ(P()->Duplicate(copyItf.Put()), S_OK);
    // Duplicate answers with the interface, but the parser kind, the rotation's cosine and the
    // held formatted text are reached through the class.
    auto* copy = static_cast<ZKR::ZKRTextPainter*>(copyItf.Get());

    // Field by field, the copy's stream block is the source's.
    EXPECT_EQ(Saved(copy), Saved(painter.Get()));
    EXPECT_EQ(TextOf(copy), u"<b>tagged</b>");
    EXPECT_EQ(copy->ParserKind(), 2u);
    // The cosine is derived from the rotation, so the copy has to carry it along or work it out
    // again for its 0.25.
    EXPECT_DOUBLE_EQ(copy->TextRotationCos(), std::cos(0.25));
    // Deep copies.
    ComPtr<IZKRColor> copiedShadow;
    copy->get_GlyphShadowColor(copiedShadow.Put());
    // A missing copy would also differ from the source's pointer, so it is checked that there is
    // one at all.
    EXPECT_TRUE(copiedShadow && copiedShadow.Get() != shadow.Get());
    ComPtr<IZKRPaintSymbol> copiedHalo;
    copy->get_HaloSymbol(copiedHalo.Put());
    EXPECT_TRUE(copiedHalo && copiedHalo.Get() != halo.Get());
    ComPtr<IZKRBackground> copiedBackground;
    copy->get_Background(copiedBackground.Put());
    EXPECT_TRUE(copiedBackground &&
                copiedBackground.Get() != static_cast<IZKRBackground*>(background.Get()));
    ComPtr<IZKRTextFormatting> a, b;
    P()->get_TextFormatting(a.Put());
    copy->get_TextFormatting(b.Put());
    EXPECT_NE(a.Get(), b.Get());
    // Not copied: the formatted text and the marker transformation.
    EXPECT_EQ(copy->FormattedText(), nullptr);
    double value = -1.0;
    Marker(copy)->get_OffsetX(&value);
    EXPECT_EQ(value, 0.0);
    Marker(copy)->get_ShearX(&value);
    EXPECT_EQ(value, 0.0);
}

TEST_F(TextPainterObjectTest, DuplicateGivesUpOnTheFirstCopyThatFails) {
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    background->FailCall("Clone", 1, E_OUTOFMEMORY);
    P()->putref_Background(background.Get());
    // Counted once the background exists, so any difference afterwards comes from objects that
    // Duplicate made and kept.
    const LONG before = zolt::ModuleObjectCount();
    // A raw pointer with a made-up address shows that a failure overwrites it with null. A smart
    // pointer would try to release such an address.
    IZKRTextPainter* copy = reinterpret_cast<IZKRTextPainter*>(0x10);
    EXPECT_EQ(P()->Duplicate(&copy), E_OUTOFMEMORY);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(zolt::ModuleObjectCount(), before) << "the half-made copy is released";
}

// The formatted text is dropped only when the visitor goes on to the text draw, since it might
// change what the text was made with. A visitor that stays at the painter, by its own choice or by
// a stop, leaves the text alone.
TEST_F(TextPainterObjectTest, VisitingTheTextDrawDropsTheFormattedText) {
    ComPtr<IZKRFormattedText> text = FormattedText(u"x");
    P()->putref_FormattedText(text.Get());
    ComPtr<ZKRTest::RecordingVisitor> visitor = MakeComObject<ZKRTest::RecordingVisitor>();
    visitor->descend = false;
    SHORT stop = 7;
    EXPECT_EQ(painter->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, 0);
    EXPECT_THAT(visitor->seen, ElementsAre("painter", "leave"));
    EXPECT_EQ(painter->FormattedText(), text.Get());

    visitor->seen.clear();
    visitor->descend = true;
    EXPECT_EQ(painter->Accept(visitor.Get(), &stop), S_OK);
    // Only the first two entries and the last are fixed, because the paint symbol may bring in
    // further visits of its own before the walk leaves the painter.
    ASSERT_GE(visitor->seen.size(), 3u);
    EXPECT_EQ(visitor->seen[0], "painter");
    EXPECT_EQ(visitor->seen[1], "paint symbol");
    EXPECT_EQ(visitor->seen.back(), "leave");
    EXPECT_EQ(painter->FormattedText(), nullptr);

    // A stop raised at the painter ends the walk there.
    P()->putref_FormattedText(text.Get());
    visitor->seen.clear();
    // The visitor is still willing to descend from the round before, so the stop alone keeps it
    // away from the text draw. The painter is left all the same, and the stop is no error: the
    // result stays S_OK.
    visitor->stopAt = "painter";
    EXPECT_EQ(painter->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_THAT(visitor->seen, ElementsAre("painter", "leave"));
    EXPECT_EQ(painter->FormattedText(), text.Get());
}

// The result alone does not tell a caller that nothing was set: four of the six calls answer S_OK,
// SetAnchorPoint S_FALSE, and only AssignFrame fails. The report with the name of the call is the
// sign they share, and the saved state must be the same before and after.
TEST_F(TextPainterObjectTest, AFrameOfItsOwnCannotBeSetOnThePainter) {
    IZKRMarkerTransformation* m = Marker(painter.Get());
    Trelmar::DRect frame(0, 0, 10, 10);
    Trelmar::DPoint point(1, 1);
    struct Case {
        const char* report;
        std::function<HRESULT()> call;
        HRESULT result;
    } cases[] = {
        {"AssignFrame", [&] { return m->AssignFrame(&frame, 0); }, E_NOTIMPL},
        {"RecalculateFrame", [&] { return m->RecalculateFrame(); }, S_OK},
        {"ResetFrame", [&] { return m->ResetFrame(); }, S_OK},
        {"SetAnchorPoint", [&] { return m->SetAnchorPoint(&point, zoltZKRUnitsAbsolute); },
         S_FALSE},
        {"put_Height", [&] { return m->put_Height(20.0); }, S_OK},
        {"put_Width", [&] { return m->put_Width(20.0); }, S_OK},
    };
    const std::vector<uint8_t> before = Saved(painter.Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_EQ(c.call(), c.result);
        ExpectReport(c.report);
    }
    EXPECT_EQ(Saved(painter.Get()), before);
}

// COM asks that a query for IUnknown gives the same pointer from any interface of an object,
// because callers compare those pointers to tell whether two interfaces belong together.
TEST_F(TextPainterObjectTest, ItAnswersItsInterfacesWithOneIdentity) {
    const ComPtr<IUnknown> identity = QueryAs<IUnknown>(P());
    for (const GUID& iid :
         {iid_of<IZKRTextPainter>(), iid_of<IZKRAreaTextPainter>(), iid_of<IMarshal>(),
          iid_of<IZKRVisitable>(), iid_of<IZKRMarkerTransformation>(), iid_of<IPersistStream>(),
          iid_of<IPersist>(), iid_of<IClone>()}) {
        ComPtr<IUnknown> answer;
        ASSERT_EQ(P()->QueryInterface(iid, answer.PutVoid()), S_OK);
        // The answered pointers themselves may differ from interface to interface, so each is
        // taken back to IUnknown before it is compared.
        EXPECT_EQ(QueryAs<IUnknown>(answer.Get()).Get(), identity.Get());
    }
    ComPtr<IUnknown> none;
    EXPECT_EQ(P()->QueryInterface(iid_of<IZKRSymbol>(), none.PutVoid()), E_NOINTERFACE);
}

TEST_F(TextPainterObjectTest, ACloneIsAnEqualPainter) {
    // The text and the halo size are moved away from their defaults, so a clone that was merely a
    // new painter would not compare equal.
    SetText(painter.Get(), u"cloned text");
    P()->put_HaloSize(2.0);
    ComPtr<IClone> clone;
    ASSERT_EQ(QueryAs<IClone>(P())->Clone(clone.Put()), S_OK);
    VARIANT_BOOL equal = 0;
    // The result says that the comparison could be made, and the verdict is in the out value, so
    // both are needed.
    EXPECT_EQ(QueryAs<IClone>(P())->IsEqual(clone.Get(), &equal), S_OK);
    EXPECT_NE(equal, 0);
    ComPtr<IZKRTextPainter> cloned = QueryAs<IZKRTextPainter>(clone.Get());
    ASSERT_TRUE(cloned);
    zolt::Bstr text;
    cloned->get_Text(text.Put());
    EXPECT_EQ(text.View(), u"cloned text");
}

class FailingTextFormattings : public zolt::test::ForwardingClassFactory<FailingTextFormattings> {
public:
    // A new painter starts with a text formatting of its own, so refusing this one creation is
    // enough to make its construction fail.
    HRESULT CreateTextFormatting(IZKRTextFormatting**) override { return E_ACCESSDENIED; }
};

TEST_F(TextPainterObjectTest, RecordThirtyEightMakesPaintersUnlessTheEngineFails) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRTextPainter, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRTextPainter> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRTextPainter>(), made.PutVoid()), S_OK);
    CLSID clsid{};
    QueryAs<IPersistStream>(made.Get())->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_ZKRTextPainter);
    // Released before the objects are counted again, and emptied so that the later check for null
    // speaks of the failed creation.
    made = nullptr;

    ComPtr<FailingTextFormattings> failing = MakeComObject<FailingTextFormattings>();
    ComPtr<IZKRClassFactory> previous;
    ZKR::ReplaceZKRClassFactory(failing.Get(), previous.Put());
    const LONG before = zolt::ModuleObjectCount();
    // The result is kept and the previous class factory put back before anything is checked. The
    // replacement holds for the whole process, and later tests would fail to make painters if it
    // stayed.
    const HRESULT hr = factory->CreateInstance(nullptr, iid_of<IZKRTextPainter>(), made.PutVoid());
    ZKR::ReplaceZKRClassFactory(previous.Get());
    EXPECT_EQ(hr, E_ACCESSDENIED);
    EXPECT_FALSE(made);
    // The count is back where it was, so the painter whose construction failed has been released
    // together with what it had made so far.
    EXPECT_EQ(zolt::ModuleObjectCount(), before);
}

}  // namespace
