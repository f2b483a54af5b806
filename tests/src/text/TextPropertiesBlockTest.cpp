// The text properties block: accessors, the halo and shadow conditions, the
// cached metrics, copies, the visitor walk and the stream block.
#include "TextPropertiesTestSupport.h"
#include "com/Instance.h"
#include "engine/Results.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "qoncore/Stream.h"
#include "support/painting/RecordingVisitor.h"

namespace ZKRTest {
namespace {

// Drives one text properties block from two sides: props() reaches the accessors of its interface,
// and block() the conditions, metrics, copying, visiting and streaming behind them. The fixture
// makes a new owner for each test, so every test starts from the defaults checked first. Setting a
// text or calling UpdateMetrics measures it and clears the stale mark, while turning on wrap or
// loading a stream sets that mark. The stream tests compare Save's output with bytes built by
// EmptyBlock, or feed such bytes to Load.
TEST_F(TextPropertiesTest, ANewBlockHoldsNothingAndItsSwitchesAreOff) {
    ComPtr<IZKRFormattedText> text;
    EXPECT_EQ(props()->get_FormattedText(text.Put()), S_OK);
    EXPECT_EQ(text, nullptr);
    ComPtr<IZKRColor> shadow, halo;
    EXPECT_EQ(props()->get_GlyphShadowColor(shadow.Put()), S_OK);
    EXPECT_EQ(props()->get_HaloColor(halo.Put()), S_OK);
    EXPECT_EQ(shadow, nullptr);
    EXPECT_EQ(halo, nullptr);
    // The starting values differ from the expected zeros, so a getter that returned S_OK without
    // writing would be caught.
    double x = -1, y = -1, size = -1;
    EXPECT_EQ(props()->get_GlyphShadowOffsetX(&x), S_OK);
    EXPECT_EQ(props()->get_GlyphShadowOffsetY(&y), S_OK);
    EXPECT_EQ(props()->get_HaloSize(&size), S_OK);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(size, 0.0);
    using Getter = HRESULT (IZKRTextProperties::*)(VARIANT_BOOL*);
    // All three switches share one getter signature, so a member pointer can run through them.
    // S_FALSE is a success code that means "off" here, and the flag starts as true to show that it
    // is written.
    for (Getter get : {&IZKRTextProperties::get_Wrap, &IZKRTextProperties::get_DrawGlyphsAsGeometry,
                       &IZKRTextProperties::get_ExtrapolateCurveBaselines}) {
        VARIANT_BOOL flag = VARIANT_TRUE;
        EXPECT_EQ((props()->*get)(&flag), S_FALSE);
        EXPECT_EQ(flag, VARIANT_FALSE);
    }
    // Before any measuring the extent is the empty rectangle. That is a different state from the
    // zero rectangle that measuring a null text leaves.
    EXPECT_TRUE(block().CachedExtent().IsEmpty());
    EXPECT_TRUE(block().MetricsDirty());
}

TEST_F(TextPropertiesTest, SwitchesAnswerTrueAsMinusOneAndSOk) {
    // Any non-zero value turns the switch on; the 7 is not handed back, the getter gives -1.
    ASSERT_EQ(props()->put_DrawGlyphsAsGeometry(7), S_OK);
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(props()->get_DrawGlyphsAsGeometry(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
}

TEST_F(TextPropertiesTest, NullOutPointersAreReportedByName) {
    // The names stand in the order of the calls below: the text, three switches, the shadow
    // colour, two offsets and the halo size.
    for (const char* name : {"ppiFormattedText", "pbYesNo", "pbYesNo", "pbYesNo", "ppColor",
                             "pValue", "pValue", "pValue"})
        ExpectReport(name);
    EXPECT_EQ(props()->get_FormattedText(nullptr), E_POINTER);
    EXPECT_EQ(props()->get_Wrap(nullptr), E_POINTER);
    EXPECT_EQ(props()->get_DrawGlyphsAsGeometry(nullptr), E_POINTER);
    EXPECT_EQ(props()->get_ExtrapolateCurveBaselines(nullptr), E_POINTER);
    EXPECT_EQ(props()->get_GlyphShadowColor(nullptr), E_POINTER);
    EXPECT_EQ(props()->get_GlyphShadowOffsetX(nullptr), E_POINTER);
    EXPECT_EQ(props()->get_GlyphShadowOffsetY(nullptr), E_POINTER);
    EXPECT_EQ(props()->get_HaloSize(nullptr), E_POINTER);
    // The halo colour refuses a null pointer without a report.
    EXPECT_EQ(props()->get_HaloColor(nullptr), E_POINTER);
}

TEST_F(TextPropertiesTest, ANegativeHaloSizeIsRefusedAndZeroLeavesTheHaloOff) {
    // A valid size goes in first, so that the refused -0.5 can be seen to leave 1.5 in place.
    ASSERT_EQ(props()->put_HaloSize(1.5), S_OK);
    EXPECT_EQ(props()->put_HaloSize(-0.5), E_INVALIDARG);
    double size = 0;
    props()->get_HaloSize(&size);
    EXPECT_EQ(size, 1.5);

    // The halo needs both a colour and a size above zero. The colour joins the size 1.5 and turns
    // it on, size 0 turns it off with the colour still set, and size 2 without a colour leaves it
    // off.
    ASSERT_EQ(props()->putref_HaloColor(Rgb(1, 2, 3).Get()), S_OK);
    EXPECT_TRUE(block().HasHalo());
    EXPECT_EQ(props()->put_HaloSize(0.0), S_OK);
    EXPECT_FALSE(block().HasHalo());
    ASSERT_EQ(props()->put_HaloSize(2.0), S_OK);
    ASSERT_EQ(props()->putref_HaloColor(nullptr), S_OK);
    EXPECT_FALSE(block().HasHalo());
}

TEST_F(TextPropertiesTest, AShadowNeedsAColourAndAnOffset) {
    struct Case {
        bool color;
        double dx, dy;
        bool shadow;
    };
    // A colour alone or an offset alone gives no shadow. With a colour, one non-zero axis is
    // enough, and a negative offset such as -1 counts as well.
    for (const Case& c : {Case{true, 0, 0, false}, Case{false, 3, 0, false},
                          Case{true, 0, -1, true}, Case{true, 2, 0, true}}) {
        // The block is shared by all cases, so each one sets all three values. The temporary
        // colour lives to the end of this statement, long enough for the call.
        props()->putref_GlyphShadowColor(c.color ? Rgb(0, 0, 0).Get() : nullptr);
        props()->put_GlyphShadowOffsetX(c.dx);
        props()->put_GlyphShadowOffsetY(c.dy);
        EXPECT_EQ(block().HasGlyphShadow(), c.shadow) << c.color << " " << c.dx << " " << c.dy;
    }
}

TEST_F(TextPropertiesTest, SettingATextMeasuresItAndANullTextZeroesTheExtent) {
    // "AB" at size 10: two advances of 0.6 em, one line of 1 em; the
    // first line's ascent 0.8 em.
    ASSERT_EQ(props()->putref_FormattedText(Text(u"AB").Get()), S_OK);
    // Two advances of 6 make the width 12, one line makes the height 10, and the metric is the
    // ascent, 0.8 * 10 = 8. The setter has measured by itself; no UpdateMetrics call was needed.
    EXPECT_THAT(Corners(block().CachedExtent()), ElementsAre(0.0, 0.0, 12.0, 10.0));
    EXPECT_EQ(block().CachedMetric(), 8.0);
    EXPECT_FALSE(block().MetricsDirty());

    ASSERT_EQ(props()->putref_FormattedText(nullptr), S_OK);
    // A null text counts as measured: the extent is a real rectangle at the origin and the stale
    // mark is cleared.
    EXPECT_FALSE(block().CachedExtent().IsEmpty());
    EXPECT_THAT(Corners(block().CachedExtent()), ElementsAre(0.0, 0.0, 0.0, 0.0));
    EXPECT_EQ(block().CachedMetric(), 0.0);
    EXPECT_FALSE(block().MetricsDirty());
}

TEST_F(TextPropertiesTest, WrapMarksTheMetricsStaleAndTheGeometrySwitchDoesNot) {
    // A new block starts stale, so it is measured first to give the mark a clean start. The
    // geometry switch has to come before wrap, whose mark would hide any effect of the other.
    ASSERT_EQ(block().UpdateMetrics(), S_OK);
    ASSERT_EQ(props()->put_DrawGlyphsAsGeometry(VARIANT_TRUE), S_OK);
    EXPECT_FALSE(block().MetricsDirty());
    ASSERT_EQ(props()->put_Wrap(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(block().MetricsDirty());
}

TEST_F(TextPropertiesTest, UpdateMetricsClearsTheTextsChangeFlag) {
    ComPtr<IZKRFormattedText> text = Text(u"A");
    ASSERT_EQ(props()->putref_FormattedText(text.Get()), S_OK);
    // The answer lies in the result alone, so the out pointer may be null: S_OK means changed,
    // S_FALSE unchanged. Setting the text has already measured it and cleared the flag.
    EXPECT_EQ(text->get_Modified(nullptr), S_FALSE);
    // This edit goes to the text itself, not through the block, and so the text's own flag is what
    // records it.
    text->put_Text(zolt::Bstr(u"AAA").Get());
    EXPECT_EQ(text->get_Modified(nullptr), S_OK);
    ASSERT_EQ(block().UpdateMetrics(), S_OK);
    EXPECT_EQ(text->get_Modified(nullptr), S_FALSE);
    // Three advances of 6 give 18.
    EXPECT_EQ(block().CachedExtent().xmax, 18.0);
}

TEST_F(TextPropertiesTest, CopyToMakesAnIndependentCopyWithCurrentMetrics) {
    ComPtr<IZKRFormattedText> text = Text(u"AB");
    ASSERT_EQ(props()->putref_FormattedText(text.Get()), S_OK);
    SetHalo(2.5);
    SetShadow(3, 4);
    props()->put_Wrap(VARIANT_TRUE);
    props()->put_ExtrapolateCurveBaselines(VARIANT_TRUE);
    // The text changed after it was measured: the copy gets the new extent.
    text->put_Text(zolt::Bstr(u"ABCD").Get());

    ComPtr<BlockOwner> target = BlockOwner::Create();
    // The source is out of date in two ways, by put_Wrap and by the edited text. The target must
    // still come out measured for "ABCD", 4 * 6 = 24 wide.
    ASSERT_EQ(block().CopyTo(&target->Block()), S_OK);
    ComPtr<IZKRFormattedText> copied;
    target->get_FormattedText(copied.Put());
    ASSERT_TRUE(copied);
    // Text and colour are duplicated, not shared, so the pointers must differ while the contents
    // agree.
    EXPECT_NE(copied.Get(), text.Get());
    zolt::Bstr characters;
    copied->get_Text(characters.Put());
    EXPECT_EQ(characters.View(), u"ABCD");
    ComPtr<IZKRColor> halo, ownHalo;
    target->get_HaloColor(halo.Put());
    props()->get_HaloColor(ownHalo.Put());
    ASSERT_TRUE(halo);
    EXPECT_NE(halo.Get(), ownHalo.Get());
    EXPECT_TRUE(target->Block().HasHalo());
    EXPECT_TRUE(target->Block().HasGlyphShadow());
    double size = 0;
    target->get_HaloSize(&size);
    EXPECT_EQ(size, 2.5);
    VARIANT_BOOL flag = 0;
    // The result code alone tells the switches apart: S_OK is on, S_FALSE is off. The geometry
    // switch was never set on the source and so stays off in the copy.
    EXPECT_EQ(target->get_Wrap(&flag), S_OK);
    EXPECT_EQ(target->get_ExtrapolateCurveBaselines(&flag), S_OK);
    EXPECT_EQ(target->get_DrawGlyphsAsGeometry(&flag), S_FALSE);
    EXPECT_THAT(Corners(target->Block().CachedExtent()), ElementsAre(0.0, 0.0, 24.0, 10.0));
    EXPECT_FALSE(target->Block().MetricsDirty());
}

TEST_F(TextPropertiesTest, CopyToFromABlockWithoutTextClearsTheTargetAndGivesZeros) {
    ComPtr<BlockOwner> target = BlockOwner::Create();
    // The target is filled beforehand, so that the copy has something to clear; copying absent
    // members must replace those already there.
    ASSERT_EQ(target->putref_FormattedText(Text(u"ABC").Get()), S_OK);
    ASSERT_EQ(target->putref_HaloColor(Rgb(1, 1, 1).Get()), S_OK);

    ASSERT_EQ(block().CopyTo(&target->Block()), S_OK);
    ComPtr<IZKRFormattedText> text;
    target->get_FormattedText(text.Put());
    EXPECT_EQ(text, nullptr);
    ComPtr<IZKRColor> halo;
    target->get_HaloColor(halo.Put());
    EXPECT_EQ(halo, nullptr);
    EXPECT_THAT(Corners(target->Block().CachedExtent()), ElementsAre(0.0, 0.0, 0.0, 0.0));
}

TEST_F(TextPropertiesTest, AcceptWithoutTextCallsNoVisitor) {
    ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    // Starts as true to show that Accept resets the flag even when there is nothing to visit.
    VARIANT_BOOL stop = VARIANT_TRUE;
    EXPECT_EQ(block().Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    EXPECT_THAT(visitor->seen, IsEmpty());
}

TEST_F(TextPropertiesTest, AcceptWalksTheTextDrawsWhenAskedToDescend) {
    ComPtr<IZKRPaintSymbol> symbol;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
    // The paint symbol also serves as a text draw, and so it can be both the draw of the text's
    // run and an object the visitor meets.
    ComPtr<IZKRTextDraw> draw = QueryAs<IZKRTextDraw>(symbol.Get());
    ASSERT_EQ(props()->putref_FormattedText(Text(u"A", draw.Get()).Get()), S_OK);

    struct Case {
        bool descend;
        const char* stopAt;
        std::vector<std::string> seen;
        VARIANT_BOOL stop;
    };
    // Descending visits the symbol inside the text and leaves both, inner first. Without
    // descending only the text is entered and left. A stop at the text skips the symbol but still
    // leaves the text, and it shows in the flag while the result stays S_OK.
    for (const Case& c : {Case{true, "", {"text", "paint symbol", "leave", "leave"}, 0},
                          Case{false, "", {"text", "leave"}, 0},
                          Case{true, "text", {"text", "leave"}, VARIANT_TRUE}}) {
        ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
        visitor->descend = c.descend;
        visitor->stopAt = c.stopAt;
        VARIANT_BOOL stop = 0;
        EXPECT_EQ(block().Accept(visitor.Get(), &stop), S_OK);
        EXPECT_EQ(visitor->seen, c.seen);
        EXPECT_EQ(stop, c.stop);
    }
}

// --- the stream block --------------------------------------------------------------

std::vector<uint8_t> EmptyBlock(int16_t version, uint8_t wrap, double haloSize) {
    Bytes b;
    // The two absent objects are the text and the shadow colour, 16 bytes each, followed by the
    // shadow offsets x and y. With the version in front this part is 2 + 32 + 16 = 50 bytes long.
    b.Put(version).NullObject().NullObject().Put(1.5).Put(-2.0);
    // One byte per switch: geometry off, wrap as given, extrapolation on. They end at byte 53.
    b.Put(uint8_t{0}).Put(wrap).Put(uint8_t{1});
    // Version 2 adds the halo's size and its absent colour, 8 + 16 bytes, for 77 in all; a version
    // 1 block ends at 53 and ignores the haloSize argument.
    if (version >= 2)
        b.Put(haloSize).NullObject();
    return b.Get();
}

TEST_F(TextPropertiesTest, SaveWritesVersionTwoWithTheFlagsAsOneOrZero) {
    props()->put_GlyphShadowOffsetX(1.5);
    props()->put_GlyphShadowOffsetY(-2.0);
    props()->put_ExtrapolateCurveBaselines(VARIANT_TRUE);
    props()->put_HaloSize(4.0);
    // Written to the field directly, so that the 7 reaches Save without passing through the
    // setter.
    owner->m_bWrap = 7;  // any non-zero value is written as 1
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(block().Save(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(StreamBytes(stream.Get()), EmptyBlock(2, 1, 4.0));
}

TEST_F(TextPropertiesTest, AVersionOneBlockKeepsTheHalo) {
    SetHalo(3.0);
    // The halo set above must survive, as a version 1 block has no halo fields to replace it with.
    ComPtr<IStream> stream = StreamOn(EmptyBlock(1, 1, 0.0));
    ASSERT_EQ(block().Load(stream.Get()), S_OK);
    EXPECT_TRUE(block().HasHalo());
    double size = 0, dy = 0;
    props()->get_HaloSize(&size);
    props()->get_GlyphShadowOffsetY(&dy);
    EXPECT_EQ(size, 3.0);
    EXPECT_EQ(dy, -2.0);
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(props()->get_Wrap(&flag), S_OK);
    EXPECT_EQ(props()->get_DrawGlyphsAsGeometry(&flag), S_FALSE);
    // Loading does not measure; the metrics stay stale until the next update.
    EXPECT_TRUE(block().MetricsDirty());
}

TEST_F(TextPropertiesTest, ANewerVersionIsRefusedAfterTheMetricsWereMarkedStale) {
    ASSERT_EQ(block().UpdateMetrics(), S_OK);
    ASSERT_FALSE(block().MetricsDirty());
    // Version 3 gets the same layout as version 2, so the number alone causes the refusal. The
    // stale mark shows that a failed Load does not leave the block quite as it was.
    ComPtr<IStream> stream = StreamOn(EmptyBlock(3, 0, 1.0));
    EXPECT_EQ(block().Load(stream.Get()), ZKR_E_STREAMVERSION);
    EXPECT_TRUE(block().MetricsDirty());
}

TEST_F(TextPropertiesTest, TruncatedBlocksFailToLoad) {
    const std::vector<uint8_t> whole = EmptyBlock(2, 1, 1.0);
    // The cuts fall before the version, inside it, inside the second absent object (bytes 18 to
    // 33), inside the x offset (34 to 41), right after the switches, and one byte before the end.
    // At 53 bytes a version 1 block would be whole, but the version here promises a halo.
    for (size_t size :
         {size_t{0}, size_t{1}, size_t{20}, size_t{40}, size_t{53}, whole.size() - 1}) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + long(size));
        // Each cut gets its own owner, so nothing read from an earlier part can affect the next.
        ComPtr<BlockOwner> fresh = BlockOwner::Create();
        ComPtr<IStream> stream = StreamOn(part);
        EXPECT_TRUE(FAILED(fresh->Block().Load(stream.Get()))) << size;
    }
}

TEST_F(TextPropertiesTest, ABlockWithTextAndColoursRoundTrips) {
    ASSERT_EQ(props()->putref_FormattedText(Text(u"Round").Get()), S_OK);
    SetHalo(1.25);
    SetShadow(-3, 0.5);
    props()->put_DrawGlyphsAsGeometry(VARIANT_TRUE);
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(block().Save(stream.Get(), FALSE), S_OK);
    // StreamBytes also rewinds the stream, and the Load below depends on that to start at the
    // version.
    const std::vector<uint8_t> saved = StreamBytes(stream.Get());

    ComPtr<BlockOwner> loaded = BlockOwner::Create();
    ASSERT_EQ(loaded->Block().Load(stream.Get()), S_OK);
    ComPtr<IZKRFormattedText> text;
    loaded->get_FormattedText(text.Put());
    ASSERT_TRUE(text);
    zolt::Bstr characters;
    text->get_Text(characters.Put());
    EXPECT_EQ(characters.View(), u"Round");
    EXPECT_TRUE(loaded->Block().HasHalo());
    EXPECT_TRUE(loaded->Block().HasGlyphShadow());
    // Saving the loaded block again and comparing the bytes covers every field that is written,
    // including those not checked one by one above.
    ComPtr<IStream> again;
    ASSERT_EQ(ZKR::CreateMemoryStream(again.Put()), S_OK);
    ASSERT_EQ(loaded->Block().Save(again.Get(), FALSE), S_OK);
    EXPECT_EQ(StreamBytes(again.Get()), saved);
}

TEST_F(TextPropertiesTest, TheTwoSpareOperationsAreNotImplemented) {
    EXPECT_EQ(block().Reserved22(), E_NOTIMPL);
    EXPECT_EQ(block().Reserved23(), E_NOTIMPL);
}

}  // namespace
}  // namespace ZKRTest
