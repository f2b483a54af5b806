// Realising the painter's text: reuse, rebuilds, the extent cache, the
// layout option's rewrites and first-line correction, and the operations
// that answer from the realised text (frame, size, anchor, inflate).
//
// The engine's fixed-cell glyphs: at size 10 a unit advances 6, a line is
// 10 high with an ascent of 8 and a descent of 2, so "Hello" measures
// (0, 0, 30, 10) with m1 = 8 and m2 = 2.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TextPainterTestSupport.h"
#include "engine/ClassFactory.h"
#include "engine/color/ColorCreation.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "support/ForwardingClassFactory.h"
#include "symbols/SolidFillSymbols.h"

namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

// Every test here gets its own painter and an installed call record. The tests run RealizeText
// directly or through the painter's and marker's getters, then look at two things: the values that
// come back, and how many recorded calls it took. Equal pointers show that the text object was
// kept, while the UpdateMetrics and ReplaceCharacters counts show whether it was measured or
// rebuilt along the way.
class TextPainterRealizeTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
        // Recording starts once the painter exists, so calls made while setting it up stay out of
        // the counts.
        ZKR::RecordFormattedTextCalls(record);
    }
    void TearDown() override {
        // The recorder is detached before the painter goes, so teardown adds nothing to the
        // record.
        ZKR::RecordFormattedTextCalls(nullptr);
        painter = nullptr;
        TextPainterTest::TearDown();
    }

    IZKRTextPainter* P() { return Itf(painter.Get()); }
    // Counts run from SetUp on and are not reset between steps, so a later expectation includes
    // the calls of earlier ones.
    size_t CallsOf(const std::string& name) const { return record->LinesOf({name}).size(); }

    // The result is checked with EXPECT, so a failure does not stop the test and the returned
    // pointer can be null; callers that go on to use it assert it first.
    ComPtr<IZKRFormattedText> Realize(LONG flags, Trelmar::DRect* extent = nullptr,
                                      bool measure = true, HRESULT expected = S_OK) {
        ComPtr<IZKRFormattedText> text;
        EXPECT_EQ(painter->RealizeText(text.Put(), extent, nullptr, nullptr, nullptr, flags,
                                       nullptr, 0, measure),
                  expected);
        return text;
    }
    // This hands out the format the painter itself holds, not a copy, so put_Alignment or
    // SetLeading on it changes what the next realisation reads.
    ComPtr<IZKRParagraphFormat> FormattingFormat() {
        ComPtr<IZKRTextFormatting> formatting;
        P()->get_TextFormatting(formatting.Put());
        ComPtr<IZKRParagraphFormat> format;
        formatting->get_ParagraphFormat(format.Put());
        return format;
    }
    // Asks for the run at position 0. The -1 for a missing format differs from each alignment the
    // tests expect, so it cannot pass for a real answer.
    static LONG FirstAlignment(IZKRFormattedText* text) {
        LONG start = 0;
        ComPtr<IZKRParagraphFormat> format;
        text->QueryRun14(0, &start, format.Put());
        LONG alignment = -1;
        if (format)
            format->get_Alignment(&alignment);
        return alignment;
    }
    // Exact comparison is fine here because the fixed-cell glyphs give whole numbers.
    static void ExpectRect(const Trelmar::DRect& r, double x0, double y0, double x1, double y1) {
        EXPECT_EQ(r.xmin, x0);
        EXPECT_EQ(r.ymin, y0);
        EXPECT_EQ(r.xmax, x1);
        EXPECT_EQ(r.ymax, y1);
    }

    ComPtr<ZKR::ZKRTextPainter> painter;
    std::shared_ptr<ZKR::CanvasCallRecord> record = std::make_shared<ZKR::CanvasCallRecord>();
};

TEST_F(TextPainterRealizeTest, TheSameFlagsReuseTheTextAndMeasureOnce) {
    SetText(painter.Get(), u"Hello");
    Trelmar::DRect extent;
    const ComPtr<IZKRFormattedText> first = Realize(0, &extent);
    ASSERT_TRUE(first);
    ExpectRect(extent, 0, 0, 30, 10);
    EXPECT_EQ(painter->CachedMetric1(), 8.0);
    EXPECT_EQ(painter->CachedMetric2(), 2.0);
    EXPECT_FALSE(painter->IsExtentModified());
    const ComPtr<IZKRFormattedText> second = Realize(0, &extent);
    EXPECT_EQ(second.Get(), first.Get());
    // Still 1 after two calls: the second extent came from the cache, not from a new measurement.
    EXPECT_EQ(CallsOf("FormattedText.UpdateMetrics"), 1u);
    EXPECT_EQ(CallsOf("FormattedText.ApplyTextFormatting"), 1u);

    // Other flags rebuild on the same object, from the simplified text.
    const ComPtr<IZKRFormattedText> third = Realize(0x8);
    // Going from flags 0 to 0x8 keeps the object but replaces its characters and measures again,
    // which takes UpdateMetrics from 1 to 2.
    EXPECT_EQ(third.Get(), first.Get());
    EXPECT_EQ(CallsOf("FormattedText.ReplaceCharacters"), 1u);
    EXPECT_EQ(CallsOf("FormattedText.UpdateMetrics"), 2u);
    EXPECT_EQ(painter->RealizedLayoutFlags(), 0x8);
}

// Repeating flags 0x10 does not give the reuse that repeating 0 does. The first call builds the
// text, the second replaces its characters and measures once more, hence 1 and 2 below. The object
// stays the same and ends up holding the whole text again.
TEST_F(TextPainterRealizeTest, MultipartTextIsRebuiltEveryTime) {
    SetText(painter.Get(), u"two words");
    const ComPtr<IZKRFormattedText> first = Realize(0x10);
    const ComPtr<IZKRFormattedText> second = Realize(0x10);
    EXPECT_EQ(second.Get(), first.Get());
    EXPECT_EQ(CallsOf("FormattedText.ReplaceCharacters"), 1u);
    EXPECT_EQ(CallsOf("FormattedText.UpdateMetrics"), 2u);
    EXPECT_EQ(TextOf(first.Get()), u"two words");
}

TEST_F(TextPainterRealizeTest, EmptyTextAndUnmeasuredTextHaveAZeroExtent) {
    Trelmar::DRect extent;
    ASSERT_TRUE(Realize(0, &extent));
    ExpectRect(extent, 0, 0, 0, 0);
    EXPECT_EQ(painter->CachedMetric1(), 0.0);
    EXPECT_EQ(painter->CachedMetric2(), 0.0);
    // A zero extent counts as a valid, cached result; it does not leave the extent marked as
    // modified.
    EXPECT_FALSE(painter->IsExtentModified());

    SetText(painter.Get(), u"Hello");
    Realize(0x8, &extent, false);
    ExpectRect(extent, 0, 0, 0, 0);
    // The count covers both calls, so the empty text was not measured either, although it was
    // realised with measuring on.
    EXPECT_EQ(CallsOf("FormattedText.UpdateMetrics"), 0u);
}

// A text given through putref_FormattedText outranks the painter's own text. The flags 0, 0x10 and
// 0x8 would each cause a rebuild of a text the painter made, yet here the same pointer returns and
// nothing is written to it.
TEST_F(TextPainterRealizeTest, AnExternalTextIsAlwaysReusedAndGivesTheSimplifiedText) {
    SetText(painter.Get(), u"ignored");
    const ComPtr<IZKRFormattedText> outside = FormattedText(u"from outside");
    P()->putref_FormattedText(outside.Get());
    for (const LONG flags : {0, 0x10, 0x8}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(Realize(flags).Get(), outside.Get());
    }
    zolt::Bstr simplified;
    EXPECT_EQ(P()->get_SimplifiedText(simplified.Put()), S_OK);
    EXPECT_EQ(simplified.View(), u"from outside");
    // These counts have to be read before the duplicate below realises a text of its own, which
    // may add calls to the same record.
    EXPECT_EQ(CallsOf("FormattedText.ApplyTextFormatting"), 0u);
    EXPECT_EQ(CallsOf("FormattedText.ReplaceCharacters"), 0u);

    // A copy realises its own text from the painter's text.
    ComPtr<IZKRTextPainter> copy;
    ASSERT_EQ(P()->Duplicate(copy.Put()), S_OK);
    ComPtr<IZKRFormattedText> own;
    ASSERT_EQ(copy->get_FormattedText(own.Put()), S_OK);
    ASSERT_TRUE(own);
    EXPECT_NE(own.Get(), outside.Get());
    EXPECT_EQ(TextOf(own.Get()), u"ignored");
}

// With the layout option on, flag 0x1 turns alignments 3, 4 and 5 into 5, and without that flag
// they all become 3. Alignments 1 and 2 pass through unchanged. The rewrite goes into a format for
// the text, so the painter's formatting reads back as it was set.
TEST_F(TextPainterRealizeTest, TheLayoutOptionRewritesJustifiedAlignmentsOfTheTextOnly) {
    struct Case {
        LONG alignment;
        LONG flags;
        LONG realised;
    } cases[] = {
        {3, 0x1, 5}, {4, 0x1, 5}, {5, 0x1, 5}, {1, 0x1, 1},
        {4, 0x0, 3}, {5, 0x0, 3}, {3, 0x0, 3}, {2, 0x4, 2},
    };
    P()->put_LayoutOption(-1);
    SetText(painter.Get(), u"justified");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alignment << " with flags " << c.flags);
        FormattingFormat()->put_Alignment(c.alignment);
        // Several neighbouring cases share their flags, and equal flags reuse a realised text; the
        // reset makes each case start from the alignment just set.
        P()->ResetFormattedText();
        const ComPtr<IZKRFormattedText> text = Realize(c.flags);
        ASSERT_TRUE(text);
        EXPECT_EQ(FirstAlignment(text.Get()), c.realised);
        LONG kept = -1;
        FormattingFormat()->get_Alignment(&kept);
        EXPECT_EQ(kept, c.alignment) << "the painter's own formatting is left alone";
    }
    // One option call is recorded per case, in case order, so index 0 belongs to {3, 0x1, 5} and
    // index 7 to {2, 0x4, 2}.
    const auto options = record->LinesOf({"FormattedText.put_Option10"});
    ASSERT_THAT(options, SizeIs(8));
    EXPECT_EQ(options[0], "FormattedText.put_Option10(16385)");  // 0x4001
    EXPECT_EQ(options[7], "FormattedText.put_Option10(20481)");  // 0x5001
}

TEST_F(TextPainterRealizeTest, WithFlagOneTabsAndBreaksAreDrawnAsSpaces) {
    P()->put_LayoutOption(-1);
    SetText(painter.Get(), u"a\tb\nc\rd");
    const ComPtr<IZKRFormattedText> text = Realize(0x1);
    // Tab, line feed and carriage return each become one space, so the length stays at seven
    // characters. Only the realised text changes; the simplified text below keeps the originals.
    EXPECT_EQ(TextOf(text.Get()), u"a b c d");
    zolt::Bstr simplified;
    painter->get_SimplifiedText(simplified.Put());
    EXPECT_EQ(simplified.View(), u"a\tb\nc\rd");
    // Without the layout option they stay.
    P()->put_LayoutOption(0);
    // The flags are 0x1 as before, so this passes only if changing the layout option keeps the
    // earlier text from being returned as it was.
    EXPECT_EQ(TextOf(Realize(0x1).Get()), u"a\tb\nc\rd");
}

// The shift needs both the layout option and a spacing strictly below -d. With d = 6, -6.5 shifts
// while exactly -6.0 does not, and -7.0 without the option is left alone.
TEST_F(TextPainterRealizeTest, ANegativeFirstSpacingBeyondTheLineShiftsTheFirstLine) {
    // d = ((ascent - descent) + line gap) x size / units = (800 - 200 + 0) x 10 / 1000 = 6.
    struct Case {
        bool layoutOption;
        double spacing;
        bool shift;
    } cases[] = {{true, -7.0, true},  {true, -6.5, true},   {true, -5.0, false},
                 {true, -6.0, false}, {false, -7.0, false}, {true, 2.0, false}};
    SetText(painter.Get(), u"Hello");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spacing << (c.layoutOption ? " with" : " without"));
        P()->put_LayoutOption(c.layoutOption ? -1 : 0);
        FormattingFormat()->SetLeading(c.spacing, 0);
        P()->ResetFormattedText();
        // Starts as the opposite of the expected value, so a call that never wrote the output
        // would fail.
        bool shift = !c.shift;
        ComPtr<IZKRFormattedText> text;
        ASSERT_EQ(painter->RealizeText(text.Put(), nullptr, nullptr, nullptr, &shift, 0, nullptr, 0,
                                       true),
                  S_OK);
        EXPECT_EQ(shift, c.shift);
        EXPECT_EQ(painter->FirstLineShift(), c.shift);
        double kept = 0.0;
        FormattingFormat()->get_Leading(&kept);
        EXPECT_EQ(kept, c.spacing) << "the painter's own formatting is left alone";
        if (c.shift) {
            LONG start = 0;
            ComPtr<IZKRParagraphFormat> format;
            text->QueryRun14(0, &start, format.Put());
            double corrected = 0.0;
            format->get_Leading(&corrected);
            // For -7.0 this is -(6 - 7) - 6 = -5, and for -6.5 it is 0.5 - 6 = -5.5. The corrected
            // leading is in the text's format only.
            EXPECT_DOUBLE_EQ(corrected, -(6.0 + c.spacing) - 6.0);
        }
    }
}

// The anchor is given as a fraction of the extent, measured from its centre, so 0.5 and -0.5 are
// its edges. Horizontal alignment picks x and vertical alignment picks y; for vertical text the
// pair is then turned, so the last case, with (0.5, 0.5), expects (0.5, -0.5).
TEST_F(TextPainterRealizeTest, TheAnchorFollowsTheParagraphAndTheFirstLine) {
    SetText(painter.Get(), u"Hello");
    struct Case {
        LONG h, v;
        bool vertical;
        double ax, ay;
    } cases[] = {
        {1, 1, false, 0.5, 0.0},   {2, 1, false, 0.0, 0.0},  {0, 1, false, -0.5, 0.0},
        {3, 1, false, -0.5, 0.0},  {0, 0, false, -0.5, 0.5}, {0, 3, false, -0.5, -0.5},
        {0, 2, false, -0.5, -0.3},  // 0.5 - m1 / d = 0.5 - 8 / 10
        {1, 0, true, 0.5, 0.5},     // turned: (ay, -ax)
    };
    ComPtr<IZKRTextFormatting> formatting;
    P()->get_TextFormatting(formatting.Put());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ", " << c.v << (c.vertical ? " vertical" : ""));
        FormattingFormat()->put_Alignment(c.h);
        FormattingFormat()->put_VerticalAlignment(c.v);
        formatting->put_Vertical(c.vertical ? 1 : 0);
        P()->ResetFormattedText();
        // The point and the units start at values no case expects, so both must be written by the
        // call.
        Trelmar::DPoint anchor(9, 9);
        zoltZKRUnits units = zoltZKRUnitsAbsolute;
        EXPECT_EQ(Marker(painter.Get())->GetAnchorPoint(&anchor, &units), S_OK);
        ExpectReport("GetAnchorPoint");
        EXPECT_EQ(units, zoltZKRUnitsRelative);
        EXPECT_DOUBLE_EQ(anchor.x, c.vertical ? c.ay : c.ax);
        EXPECT_DOUBLE_EQ(anchor.y, c.vertical ? -c.ax : c.ay);
    }
}

// When the first line is shifted, the vertical anchor is worked out from font units instead of the
// extent's edges. (a - b) x k gives the 6 and a x k the 8 in the formulas. If d were 10, alignment
// 0 would give 0.1 here, where an unshifted text gives 0.5. Alignment 1 stays at the centre either
// way.
TEST_F(TextPainterRealizeTest, WithTheFirstLineShiftTheAnchorUsesTheFontsAscent) {
    SetText(painter.Get(), u"Hello");
    P()->put_LayoutOption(-1);
    FormattingFormat()->SetLeading(-7.0, 0);
    for (const LONG v : {0, 1, 3, 2}) {
        SCOPED_TRACE(v);
        FormattingFormat()->put_VerticalAlignment(v);
        P()->ResetFormattedText();
        Trelmar::DRect frame;
        // QueryFrame realises the text, so it has to come before FirstLineShift is read. It also
        // supplies the height d that the expected fractions are based on.
        ASSERT_EQ(Marker(painter.Get())->QueryFrame(&frame), S_OK);
        ASSERT_TRUE(painter->FirstLineShift());
        const double d = frame.ymax - frame.ymin;
        // a = 800, b = 200, k = size / units = 0.01.
        const double expected = v == 0   ? 6.0 / d - 0.5
                                : v == 1 ? 0.0
                                : v == 3 ? 0.5 - 6.0 / d
                                         : 0.5 - 8.0 / d;
        Trelmar::DPoint anchor;
        Marker(painter.Get())->GetAnchorPoint(&anchor, nullptr);
        ExpectReport("GetAnchorPoint");
        EXPECT_DOUBLE_EQ(anchor.y, expected);
    }
}

TEST_F(TextPainterRealizeTest, FrameAndSizeAreTheExtent) {
    Trelmar::DRect frame;
    double width = -1.0;
    EXPECT_EQ(Marker(painter.Get())->get_Width(&width), S_OK);
    EXPECT_EQ(width, 0.0) << "an empty text measures (0, 0, 0, 0)";
    SetText(painter.Get(), u"Hello");
    double height = -1.0;
    EXPECT_EQ(Marker(painter.Get())->get_Width(&width), S_OK);
    EXPECT_EQ(Marker(painter.Get())->get_Height(&height), S_OK);
    EXPECT_EQ(width, 30.0);
    EXPECT_EQ(height, 10.0);
    // One report is matched for each of the three size calls above, the empty text's width
    // included.
    ExpectReport("get_Width");
    ExpectReport("get_Width");
    ExpectReport("get_Height");
    EXPECT_EQ(Marker(painter.Get())->QueryFrame(&frame), S_OK);
    ExpectRect(frame, 0, 0, 30, 10);
    // An empty frame sizes the marker 10 by 10.
    const Trelmar::DRect none;
    EXPECT_EQ(painter->QuerySizeForFrame(&none, &width, &height), S_OK);
    // The variable held 30 from the text, so 10 shows that the passed rectangle decided the size,
    // not the painter's extent.
    EXPECT_EQ(width, 10.0);
    EXPECT_EQ(height, 10.0);
}

// Only the creation of formatted texts fails; other requests are left to the base class. That
// narrows the failure to the realising step.
class FailingFormattedTexts : public zolt::test::ForwardingClassFactory<FailingFormattedTexts> {
public:
    HRESULT CreateFormattedText(IZKRFormattedText**) override { return E_OUTOFMEMORY; }
};

TEST_F(TextPainterRealizeTest, WhatNeedsTheTextFailsWhenItCannotBeRealised) {
    SetText(painter.Get(), u"Hello");
    ComPtr<FailingFormattedTexts> failing = MakeComObject<FailingFormattedTexts>();
    ComPtr<IZKRClassFactory> previous;
    ZKR::ReplaceZKRClassFactory(failing.Get(), previous.Put());
    ComPtr<IZKRFormattedText> text;
    const HRESULT formatted = P()->get_FormattedText(text.Put());
    // A non-null marker value, never dereferenced or freed, that shows whether the failing call
    // resets its output.
    BSTR simplified = reinterpret_cast<BSTR>(0x10);
    const HRESULT simple = P()->get_SimplifiedText(&simplified);
    double factor = 0.0;
    double value = 0.0;
    const HRESULT inflate = P()->QueryInflateCoefs(&factor, &value);
    // Starts non-empty for the same reason: the failing QueryFrame must empty it.
    Trelmar::DRect frame(1, 1, 2, 2);
    const HRESULT framed = Marker(painter.Get())->QueryFrame(&frame);
    // The factory is shared state, so it is put back before any check runs. The results wait in
    // locals until then.
    ZKR::ReplaceZKRClassFactory(previous.Get());
    EXPECT_EQ(formatted, E_OUTOFMEMORY);
    EXPECT_FALSE(text);
    EXPECT_EQ(simple, E_OUTOFMEMORY);
    EXPECT_EQ(simplified, nullptr);
    EXPECT_EQ(inflate, E_OUTOFMEMORY);
    EXPECT_EQ(framed, E_OUTOFMEMORY);
    EXPECT_TRUE(frame.IsEmpty());
    ExpectReport("RealizeText");
    EXPECT_EQ(painter->FormattedText(), nullptr);
    // A failed realisation caches nothing: no text is held and the extent still counts as out of
    // date.
    EXPECT_TRUE(painter->IsExtentModified());
}

TEST_F(TextPainterRealizeTest, PutTextUpdatesARealisedPlainTextInPlace) {
    SetText(painter.Get(), u"first");
    ComPtr<IZKRFormattedText> text;
    ASSERT_EQ(P()->get_FormattedText(text.Put()), S_OK);
    SetText(painter.Get(), u"second");
    ComPtr<IZKRFormattedText> again;
    ASSERT_EQ(P()->get_FormattedText(again.Put()), S_OK);
    EXPECT_EQ(again.Get(), text.Get());
    EXPECT_EQ(TextOf(again.Get()), u"second");
    zolt::Bstr simplified;
    P()->get_SimplifiedText(simplified.Put());
    EXPECT_EQ(simplified.View(), u"second");
    // Tagged text cannot be written into the existing object as plain characters, so the held text
    // is dropped and stays null until the next realisation.
    SetText(painter.Get(), u"<b>x</b>");
    EXPECT_EQ(painter->FormattedText(), nullptr);
}

TEST_F(TextPainterRealizeTest, InflateCoefficientsReachTheFarthestCornerPlusHaloAndShadow) {
    double factor = 0.0;
    double value = -1.0;
    EXPECT_EQ(P()->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    // An empty text has no extent to reach beyond, so nothing is added.
    EXPECT_EQ(value, 0.0);

    SetText(painter.Get(), u"Hello");
    ComPtr<IZKRPaintSymbol> halo;
    ZKR::CreateSolidFillSymbol8(255, 255, 255, 255, halo.Put());
    ComPtr<IZKRColor> shadow;
    ZKR::CreateRGBColor8(0, 0, 0, 255, shadow.Put());
    P()->putref_HaloSymbol(halo.Get());
    P()->put_HaloSize(2.0);
    P()->putref_GlyphShadowColor(shadow.Get());
    // The shadow counts by the length of its offset, sqrt(3^2 + 4^2) = 5, so the sign of y makes
    // no difference.
    P()->put_GlyphShadowOffsetX(3.0);
    P()->put_GlyphShadowOffsetY(-4.0);
    Marker(painter.Get())->put_Rotation(M_PI / 2);
    // The extent (0, 0, 30, 10) centred, its top-left anchor (-15, 5) moved
    // to the origin: corners (0, -10), (30, -10), (30, 0), (0, 0); a turn
    // keeps their distances. Farthest sqrt(30^2 + 10^2), halo 2, shadow 5.
    EXPECT_EQ(P()->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    // About 31.62 + 2 + 5 = 38.62. The tolerance allows for rounding in the square root and the
    // quarter turn.
    EXPECT_NEAR(value, std::sqrt(1000.0) + 2.0 + 5.0, 1e-9);
}

}  // namespace

namespace {

TEST_F(TextPainterRealizeTest, ANewTextTakesTheFallbackLinksAndOption) {
    SetText(painter.Get(), u"Hello");
    P()->put_FontFallback(-1);
    P()->put_EnableTextLinks(-1);
    ComPtr<IZKRFormattedText> text;
    ASSERT_EQ(
        painter->RealizeText(text.Put(), nullptr, nullptr, nullptr, nullptr, 0, nullptr, 5, true),
        S_OK);
    // The cast relies on the class factory in use making ReferenceFormattedText objects; the
    // interface is not used to read these values back.
    auto* reference = static_cast<ZKR::ReferenceFormattedText*>(text.Get());
    EXPECT_EQ(reference->FontFallback(), -1);
    EXPECT_NE(reference->TextLinks(), 0);
    EXPECT_EQ(reference->Option74(), 5);
    // Reused, the text gets the option of each call.
    painter->RealizeText(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, true);
    // The call above passes no output pointer and still updates the held text, which the local
    // pointer keeps alive for this check.
    EXPECT_EQ(reference->Option74(), 0);

    P()->put_FontFallback(0);
    // The fallback is tested on a new text, so the old one is dropped first. After that and the
    // release of the local pointer, the earlier reference must not be used, and the last check
    // casts the new text instead.
    P()->ResetFormattedText();
    text = nullptr;
    painter->RealizeText(text.Put(), nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, true);
    EXPECT_EQ(static_cast<ZKR::ReferenceFormattedText*>(text.Get())->FontFallback(), 0);
}

}  // namespace
