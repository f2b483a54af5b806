// The text marker symbol as an object: its interfaces and defaults, size
// and anchor options, the metrics cache and its lock, scaling, copies and
// the stream block.
#include "TextMarkerTestSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/Results.h"
#include "ostrivel/IZKRColorLock.h"
#include "qoncore/Lock.h"
#include "qoncore/Stream.h"
#include "text/TextSettings.h"

namespace ZKRTest {
namespace {

// The tests drive a text marker through its COM interfaces and compare return codes and values
// with numbers worked out by hand. The fixture supplies a fresh marker, and its helpers attach a
// text, usually "Hello" at 30 by 10, whose calls go into the canvas's record so that measuring can
// be counted. Size and anchor come either from the text or from stored values, so the tests choose
// the options before they call the setters. The copy tests furnish one marker and put its
// duplicate and its reloaded twin through the same checks. The stream tests work on raw block
// bytes, which they patch, cut or build by hand before loading.
TEST_F(TextMarkerTest, ANewMarkerWithoutTextIsInvisibleAndTenWide) {
    double width = 0.0;
    EXPECT_EQ(marker->Transformation()->get_Width(&width), S_OK);
    EXPECT_EQ(width, 10.0);
    // The frame starts non-empty and the flags below start true, so the empty and false answers
    // can only come from the calls.
    Trelmar::DRect frame(1, 1, 2, 2);
    EXPECT_EQ(marker->Transformation()->QueryFrame(&frame), S_FALSE);
    EXPECT_TRUE(frame.IsEmpty());
    SHORT visible = VARIANT_TRUE;
    EXPECT_EQ(marker->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
    zoltZKRTextMarkerSizeOptions size{};
    EXPECT_EQ(marker->get_SizeOptions(&size), S_OK);
    EXPECT_EQ(size, zoltZKRTextMarkerSizeFromText);
    zoltZKRTextMarkerAnchorPointOptions anchor{};
    EXPECT_EQ(marker->get_AnchorPointOptions(&anchor), S_OK);
    EXPECT_EQ(anchor, zoltZKRTextMarkerAnchorFromAlignment);
    LONG layers = 0;
    EXPECT_EQ(marker->get_LayerCount(&layers), S_OK);
    EXPECT_EQ(layers, 1);
    // The setting is the return code itself, S_FALSE for off and S_OK for on, which is why a null
    // pointer is accepted here and is no E_POINTER case.
    EXPECT_EQ(marker->get_SaveCanvasState(nullptr), S_FALSE);
    EXPECT_EQ(marker->put_MarkerAsFill(VARIANT_TRUE), E_NOTIMPL);
    EXPECT_EQ(marker->get_MarkerAsFill(nullptr), E_NOTIMPL);
    SHORT clipping = VARIANT_TRUE;
    EXPECT_EQ(marker->HasClipping(&clipping), S_FALSE);
    EXPECT_EQ(clipping, VARIANT_FALSE);
}

TEST_F(TextMarkerTest, AnswersItsPartsButNoColourLock) {
    // The marker reaches IUnknown through several interface bases, so the queries start from one
    // chosen interface to keep the conversion unambiguous.
    IUnknown* self = marker->Itf();
    EXPECT_TRUE(QueryAs<IZKRSymbol>(self));
    EXPECT_TRUE(QueryAs<IZKRBasicMarkerSymbol>(self));
    EXPECT_TRUE(QueryAs<IZKRTextMarkerSymbol>(self));
    EXPECT_TRUE(QueryAs<IZKRMarkerTransformation>(self));
    EXPECT_TRUE(QueryAs<IZKRMarkerBackground>(self));
    EXPECT_TRUE(QueryAs<IZKRTextProperties>(self));
    EXPECT_TRUE(QueryAs<IZKRVisitable>(self));
    EXPECT_TRUE(QueryAs<IPersistStream>(self));
    EXPECT_TRUE(QueryAs<IClone>(self));
    EXPECT_TRUE(QueryAs<IMarshal>(self));
    EXPECT_FALSE(QueryAs<IZKRColorLock>(self));
}

TEST_F(TextMarkerTest, ReportsNullOutPointers) {
    // The expected reports are registered before the calls and in their order: two option getters
    // and the width name pValue, the frame query pFrame and the layer count pNum.
    for (const char* check : {"pValue", "pValue", "pValue", "pFrame", "pNum"})
        ExpectReport(check);
    EXPECT_EQ(marker->get_SizeOptions(nullptr), E_POINTER);
    EXPECT_EQ(marker->get_AnchorPointOptions(nullptr), E_POINTER);
    EXPECT_EQ(marker->Transformation()->get_Width(nullptr), E_POINTER);
    EXPECT_EQ(marker->Transformation()->QueryFrame(nullptr), E_POINTER);
    EXPECT_EQ(marker->get_LayerCount(nullptr), E_POINTER);
}

TEST_F(TextMarkerTest, TheFrameIsNeitherAssignedNorReset) {
    // One report belongs to each of the two refused calls, AssignFrame and ResetFrame.
    // RecalculateFrame succeeds and has none.
    ExpectReport("0");
    ExpectReport("0");
    Trelmar::DRect frame(0, 0, 5, 5);
    EXPECT_EQ(marker->Transformation()->AssignFrame(&frame, 0), E_NOTIMPL);
    EXPECT_EQ(marker->Transformation()->ResetFrame(), E_NOTIMPL);
    EXPECT_EQ(marker->Transformation()->RecalculateFrame(), S_OK);
}

// "Hello" at size 10 is 30 by 10; scaled by (4/3, 1.2) it is 40 by 12.
TEST_F(TextMarkerTest, TheSizeFollowsTheTextAndItsSettersScaleIt) {
    SetHello(4.0 / 3.0, 1.2);
    IZKRMarkerTransformation* size = marker->Transformation();
    double width = 0.0;
    double height = 0.0;
    EXPECT_EQ(size->get_Width(&width), S_OK);
    EXPECT_EQ(size->get_Height(&height), S_OK);
    EXPECT_DOUBLE_EQ(width, 40.0);
    EXPECT_DOUBLE_EQ(height, 12.0);

    // While the size comes from the text, the setter changes the text's scale: 80 / 40 times 4/3
    // gives 8/3 in x, and y keeps its 1.2. It answers S_FALSE although it took effect, so callers
    // must not read that code as "nothing done".
    EXPECT_EQ(size->put_Width(80.0), S_FALSE);
    EXPECT_DOUBLE_EQ(Reference(text.Get())->ScaleX(), 8.0 / 3.0);
    EXPECT_DOUBLE_EQ(Reference(text.Get())->ScaleY(), 1.2);
    // The height setter works the same way, 24 / 12 times 1.2 being 2.4, but answers S_OK.
    EXPECT_EQ(size->put_Height(24.0), S_OK);
    EXPECT_DOUBLE_EQ(Reference(text.Get())->ScaleY(), 2.4);
    Trelmar::DRect frame;
    // The scale changed behind the cached extent, so the query has to measure again to reach 80 by
    // 24.
    EXPECT_EQ(size->QueryFrame(&frame), S_OK);
    EXPECT_THAT(Corners(frame),
                ElementsAre(0.0, 0.0, ::testing::DoubleEq(80.0), ::testing::DoubleEq(24.0)));
}

TEST_F(TextMarkerTest, TheSizeSettersWithoutTextAnswerAsTheyAlwaysHave) {
    // With no text there is nothing to scale, yet the two codes are the same as with a text. The
    // width afterwards is still the default 10.
    EXPECT_EQ(marker->Transformation()->put_Width(80.0), S_FALSE);
    EXPECT_EQ(marker->Transformation()->put_Height(24.0), S_OK);
    double width = 0.0;
    marker->Transformation()->get_Width(&width);
    EXPECT_EQ(width, 10.0);
}

TEST_F(TextMarkerTest, LeavingTheTextSizeStoresWhatTheTextGave) {
    SetHello(4.0 / 3.0, 1.2);
    // Switching from text size to stored size copies the current extent, 40 by 12, into the stored
    // fields. The marker therefore keeps its size at the moment of the switch, and later scaling
    // of the text no longer reaches it.
    ASSERT_EQ(marker->put_SizeOptions(zoltZKRTextMarkerSizeStored), S_OK);
    // The text changes, the stored size does not.
    ASSERT_EQ(text->Scale(2.0, 2.0, 0), S_OK);
    double width = 0.0;
    double height = 0.0;
    marker->Transformation()->get_Width(&width);
    marker->Transformation()->get_Height(&height);
    EXPECT_DOUBLE_EQ(width, 40.0);
    EXPECT_DOUBLE_EQ(height, 12.0);
    // The setters now store.
    EXPECT_EQ(marker->Transformation()->put_Width(7.0), S_OK);
    // The width is now a plain stored value, so 7 comes back as it was given and the setter's code
    // was S_OK instead of the S_FALSE of the from-text mode.
    marker->Transformation()->get_Width(&width);
    EXPECT_EQ(width, 7.0);
}

TEST_F(TextMarkerTest, LeavingTheTextSizeWithoutVisibleTextStoresTenByTen) {
    // Three spaces are a text with nothing visible in it. The switch must then store the 10 by 10
    // default, not an empty extent that would leave the marker without a size.
    SetText(Text(u"   "));
    ASSERT_EQ(marker->put_SizeOptions(zoltZKRTextMarkerSizeStored), S_OK);
    double width = 0.0;
    double height = 0.0;
    marker->Transformation()->get_Width(&width);
    marker->Transformation()->get_Height(&height);
    EXPECT_EQ(width, 10.0);
    EXPECT_EQ(height, 10.0);
}

TEST_F(TextMarkerTest, TheStoredAnchorTakesEffectOnlyWithAnchorOptionsOne) {
    SetHello();
    Trelmar::DPoint point{3.0, 4.0};
    // S_FALSE tells the caller that the point is not in use: the anchor read next still follows
    // the alignment.
    EXPECT_EQ(marker->Transformation()->SetAnchorPoint(&point, zoltZKRUnitsAbsolute), S_FALSE);
    Trelmar::DPoint anchor;
    // The units start as absolute, so the relative answer below must have been written by the
    // call.
    zoltZKRUnits units = zoltZKRUnitsAbsolute;
    ASSERT_EQ(marker->Transformation()->GetAnchorPoint(&anchor, &units), S_OK);
    // No paragraph format: left and top.
    EXPECT_EQ(anchor.x, -0.5);
    EXPECT_EQ(anchor.y, 0.5);
    EXPECT_EQ(units, zoltZKRUnitsRelative);

    // Once the option is switched the same call answers S_OK, and the point comes back unchanged
    // in the absolute units it was given with.
    ASSERT_EQ(marker->put_AnchorPointOptions(zoltZKRTextMarkerAnchorStored), S_OK);
    EXPECT_EQ(marker->Transformation()->SetAnchorPoint(&point, zoltZKRUnitsAbsolute), S_OK);
    ASSERT_EQ(marker->Transformation()->GetAnchorPoint(&anchor, &units), S_OK);
    EXPECT_EQ(anchor.x, 3.0);
    EXPECT_EQ(anchor.y, 4.0);
    EXPECT_EQ(units, zoltZKRUnitsAbsolute);
}

// One row of the alignment table: the two alignments set on the paragraph format and the relative
// anchor they must give. The anchor is a fraction of the frame measured from its centre, so x runs
// from -0.5 at the left to 0.5 at the right and y from -0.5 at the bottom to 0.5 at the top.
// Alignments 1 and 1 give (0.5, 0.0), the middle of the right edge.
struct AlignmentCase {
    LONG horizontal;
    LONG vertical;
    double x;
    double y;
};

// Joins the marker fixture with the table, so each row runs on a marker of its own.
class TextMarkerAnchorTest : public TextMarkerTest,
                             public ::testing::WithParamInterface<AlignmentCase> {};

// The baseline case (vertical alignment 2): "Hello" at 10 is 10 high with
// its first ascent 8 below the top, so y = 0.5 - 8 / 10.
INSTANTIATE_TEST_SUITE_P(Alignments, TextMarkerAnchorTest,
                         ::testing::Values(AlignmentCase{1, 1, 0.5, 0.0},
                                           AlignmentCase{2, 3, 0.0, -0.5},
                                           AlignmentCase{0, 0, -0.5, 0.5},
                                           AlignmentCase{3, 2, -0.5, 0.5 - 0.8}));

TEST_P(TextMarkerAnchorTest, TheFirstParagraphsAlignmentsGiveTheAnchor) {
    const AlignmentCase c = GetParam();
    // The marker has no alignment setter in this path; it reads the values from the paragraph
    // format that the text carries.
    SetText(AlignedText(u"Hello", c.horizontal, c.vertical));
    Trelmar::DPoint anchor;
    zoltZKRUnits units = zoltZKRUnitsAbsolute;
    ASSERT_EQ(marker->Transformation()->GetAnchorPoint(&anchor, &units), S_OK);
    // The comparison allows for rounding, because 0.5 - 0.8 and the marker's own division need not
    // end in the same last bit.
    EXPECT_DOUBLE_EQ(anchor.x, c.x);
    EXPECT_DOUBLE_EQ(anchor.y, c.y);
    EXPECT_EQ(units, zoltZKRUnitsRelative);
}

TEST_F(TextMarkerTest, AFlatFrameGivesABaselineAnchorOfZeroNotNaN) {
    SetText(AlignedText(u"Hello", 0, 2));
    // The baseline anchor divides the ascent by the frame height, so a height of zero needs its
    // own answer, which is 0. The frame is passed in directly because the text's own frame is 10
    // high and would never reach that case.
    const Trelmar::DRect flat(0, 0, 0, 0);
    Trelmar::DPoint anchor;
    zoltZKRUnits units = zoltZKRUnitsAbsolute;
    ASSERT_EQ(marker->GetAnchorPointImpl(&flat, &anchor, &units), S_OK);
    EXPECT_EQ(anchor.y, 0.0);
    Trelmar::Transformation2D local;
    // The local matrix is built from the anchor. An infinite or NaN anchor combined with the zero
    // height would end up as NaN in dy and spoil every point the matrix is applied to.
    ASSERT_EQ(marker->CalculateFramelessLocalMatrix(&flat, &local), S_OK);
    EXPECT_FALSE(std::isnan(local.dy));
}

TEST_F(TextMarkerTest, TwoRefreshesOfAnUnchangedTextMeasureItOnce) {
    SetHello();
    ASSERT_EQ(marker->Props()->put_Wrap(VARIANT_TRUE), S_OK);  // marks the metrics stale
    Trelmar::DRect frame;
    // This refresh measures the text and clears the stale mark. The frame query after it finds the
    // cache valid, so the count stays at one.
    EXPECT_EQ(marker->RefreshTextMetrics(), S_OK);
    EXPECT_EQ(marker->Transformation()->QueryFrame(&frame), S_OK);
    EXPECT_EQ(UpdateMetricsCalls(), 1u);
    // A changed text is measured again.
    ASSERT_EQ(text->Scale(2.0, 1.0, 0), S_OK);
    // Scaling the text makes the cache stale without any call on the marker. The second
    // measurement gives 30 times 2, or 60.
    EXPECT_EQ(marker->Transformation()->QueryFrame(&frame), S_OK);
    EXPECT_EQ(UpdateMetricsCalls(), 2u);
    EXPECT_DOUBLE_EQ(frame.xmax, 60.0);
}

TEST_F(TextMarkerTest, AFailedRefreshIsReturnedAndTriedAgain) {
    SetHello();
    // The stale mark is needed here, since a valid cache would answer without calling
    // UpdateMetrics and the prepared failure would never happen.
    marker->Props()->put_Wrap(VARIANT_TRUE);
    canvas->FailCall("FormattedText.UpdateMetrics", 1, E_OUTOFMEMORY);
    Trelmar::DRect frame;
    // A failed measurement goes back to the caller with an empty frame, not with the old extent.
    // The cache stays dirty, which is what makes the next query try again.
    EXPECT_EQ(marker->Transformation()->QueryFrame(&frame), E_OUTOFMEMORY);
    EXPECT_TRUE(frame.IsEmpty());
    EXPECT_TRUE(marker->Dirty());
    double width = 0.0;
    // Only the first call was set to fail, so this one measures normally and the width is the
    // text's own 30.
    EXPECT_EQ(marker->Transformation()->QueryFrame(&frame), S_OK);
    EXPECT_EQ(marker->Transformation()->get_Width(&width), S_OK);
    EXPECT_DOUBLE_EQ(width, 30.0);
}

TEST_F(TextMarkerTest, MarkersSharingATextRefreshItUnderTheTextLock) {
    SetHello();
    ComPtr<OpenTextMarker> other = OpenTextMarker::Create();
    ASSERT_EQ(other->Props()->putref_FormattedText(text.Get()), S_OK);
    // Each marker has its own cache and its own stale mark over the one shared text, so both must
    // be made stale for both threads to have work to do.
    marker->Props()->put_Wrap(VARIANT_TRUE);
    other->Props()->put_Wrap(VARIANT_TRUE);

    std::atomic<int> refreshed{0};
    std::vector<std::thread> threads;
    {
        // The lock is taken before the threads start, so neither can slip through its refresh
        // first.
        QonAutoLock hold(ZKR::TextLock().Mutex());
        for (OpenTextMarker* m : {marker.Get(), other.Get()})
            threads.emplace_back([m, &refreshed] {
                if (m->RefreshTextMetrics() == S_OK)
                    ++refreshed;
            });
        // Neither refresh can end while the lock is held here.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A slow start of the threads cannot fail this check, because the count is zero until the
        // lock is released. The pause only gives a refresh that ignores the lock time to show
        // itself.
        EXPECT_EQ(refreshed.load(), 0);
    }
    // The joins stand after the inner block because the threads need the lock it holds; joining
    // inside it would wait for ever. They also keep the raw marker pointers in the threads valid,
    // since the markers outlive the joins.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(refreshed.load(), 2);
    EXPECT_FALSE(marker->Dirty());
    EXPECT_FALSE(other->Dirty());
}

TEST_F(TextMarkerTest, ScalingScalesTheStoredPartsThatTheOptionsUse) {
    SetHello();
    // The stored options come before the setters. In the from-text mode put_Width would scale the
    // text, and the text scale checked at the end would no longer be exactly 2.
    marker->put_SizeOptions(zoltZKRTextMarkerSizeStored);
    marker->Transformation()->put_Width(20.0);
    marker->Transformation()->put_Height(8.0);
    marker->put_AnchorPointOptions(zoltZKRTextMarkerAnchorStored);
    Trelmar::DPoint point{2.0, 3.0};
    marker->Transformation()->SetAnchorPoint(&point, zoltZKRUnitsAbsolute);
    marker->Transformation()->put_OffsetX(1.0);
    SetHalo(1.5);
    SetShadow(3.0, 4.0);

    // Factor 2 takes the size from 20 by 8 to 40 by 16, the offset from 1 to 2, the halo from 1.5
    // to 3 and the absolute anchor from (2, 3) to (4, 6).
    ASSERT_EQ(marker->Scale(2.0), S_OK);
    double value = 0.0;
    marker->Transformation()->get_Width(&value);
    EXPECT_EQ(value, 40.0);
    marker->Transformation()->get_Height(&value);
    EXPECT_EQ(value, 16.0);
    marker->Transformation()->get_OffsetX(&value);
    EXPECT_EQ(value, 2.0);
    marker->Props()->get_HaloSize(&value);
    EXPECT_EQ(value, 3.0);
    // The shadow offset is the exception: it keeps its 3.0 while the halo beside it grows.
    marker->Props()->get_GlyphShadowOffsetX(&value);
    EXPECT_EQ(value, 3.0);
    Trelmar::DPoint anchor;
    zoltZKRUnits units{};
    marker->Transformation()->GetAnchorPoint(&anchor, &units);
    EXPECT_EQ(anchor.x, 4.0);
    EXPECT_EQ(anchor.y, 6.0);
    // The text is scaled too, although the marker's own size is a stored one.
    EXPECT_EQ(Reference(text.Get())->ScaleX(), 2.0);
    EXPECT_EQ(Reference(text.Get())->ScaleY(), 2.0);
}

TEST_F(TextMarkerTest, ScalingAFromTextMarkerLeavesItsRelativeAnchorAndSize) {
    SetHello();
    marker->put_AnchorPointOptions(zoltZKRTextMarkerAnchorStored);
    Trelmar::DPoint point{0.25, 0.5};
    marker->Transformation()->SetAnchorPoint(&point, zoltZKRUnitsRelative);
    // A relative anchor is a fraction of the frame and moves with it, so scaling it as well would
    // count the factor twice.
    ASSERT_EQ(marker->Scale(3.0), S_OK);
    Trelmar::DPoint anchor;
    zoltZKRUnits units{};
    marker->Transformation()->GetAnchorPoint(&anchor, &units);
    EXPECT_EQ(anchor.x, 0.25);
    EXPECT_EQ(anchor.y, 0.5);
    double width = 0.0;
    marker->Transformation()->get_Width(&width);
    EXPECT_DOUBLE_EQ(width, 90.0);  // the text itself grew
}

// Holds the source marker and the one list of checks that a duplicate and a loaded marker both
// have to pass.
class TextMarkerCopyTest : public TextMarkerTest {
protected:
    // A marker whose every persisted field differs from its default.
    void Furnish() {
        SetHello(4.0 / 3.0, 1.2);
        background = SquareBackground(6.0);
        // With the stored size chosen first, the 50 by 20 below leaves the text at 40 by 12, and
        // the two sizes can be told apart in the copy.
        marker->put_SizeOptions(zoltZKRTextMarkerSizeStored);
        marker->Transformation()->put_Width(50.0);
        marker->Transformation()->put_Height(20.0);
        marker->put_AnchorPointOptions(zoltZKRTextMarkerAnchorStored);
        Trelmar::DPoint point{1.5, -2.5};
        marker->Transformation()->SetAnchorPoint(&point, zoltZKRUnitsAbsolute);
        marker->Transformation()->put_Rotation(0.25);
        marker->Transformation()->put_OffsetY(3.0);
        ASSERT_EQ(marker->Background()->putref_BackgroundMarker(background.Get()), S_OK);
        marker->Background()->put_ScaleType(zoltZKRMarkerBackgroundScaleIndependent);
        marker->put_SaveCanvasState(VARIANT_TRUE);
        SetHalo(2.0);
        SetShadow(1.0, 2.0);
    }
    // What a copy or a loaded marker must answer.
    void ExpectFurnished(IUnknown* copy) {
        // The copy is reached through queries alone, so the checks work for an object whose
        // concrete class the test does not know.
        ComPtr<IZKRTextMarkerSymbol> m = QueryAs<IZKRTextMarkerSymbol>(copy);
        ComPtr<IZKRMarkerTransformation> t = QueryAs<IZKRMarkerTransformation>(copy);
        ComPtr<IZKRMarkerBackground> b = QueryAs<IZKRMarkerBackground>(copy);
        ComPtr<IZKRTextProperties> p = QueryAs<IZKRTextProperties>(copy);
        // Stops here if an interface is missing, since the lines below use all four pointers
        // without further tests.
        ASSERT_TRUE(m && t && b && p);
        zoltZKRTextMarkerSizeOptions size{};
        m->get_SizeOptions(&size);
        EXPECT_EQ(size, zoltZKRTextMarkerSizeStored);
        double value = 0.0;
        t->get_Width(&value);
        EXPECT_EQ(value, 50.0);
        t->get_Height(&value);
        EXPECT_EQ(value, 20.0);
        t->get_Rotation(&value);
        EXPECT_EQ(value, 0.25);
        t->get_OffsetY(&value);
        EXPECT_EQ(value, 3.0);
        Trelmar::DPoint anchor;
        zoltZKRUnits units{};
        t->GetAnchorPoint(&anchor, &units);
        EXPECT_EQ(anchor.x, 1.5);
        EXPECT_EQ(anchor.y, -2.5);
        EXPECT_EQ(units, zoltZKRUnitsAbsolute);
        EXPECT_EQ(m->get_SaveCanvasState(nullptr), S_OK);
        zoltZKRMarkerBackgroundScale scale{};
        b->get_ScaleType(&scale);
        EXPECT_EQ(scale, zoltZKRMarkerBackgroundScaleIndependent);
        ComPtr<IZKRBasicMarkerSymbol> bg;
        b->get_BackgroundMarker(bg.Put());
        ASSERT_TRUE(bg);
        // The copy must own a background of its own. A different pointer with the same side of 6
        // shows that it was cloned and not shared.
        EXPECT_NE(bg.Get(), background.Get());
        double side = 0.0;
        QueryAs<IZKRMarkerTransformation>(bg.Get())->get_Width(&side);
        EXPECT_EQ(side, 6.0);
        p->get_HaloSize(&value);
        EXPECT_EQ(value, 2.0);
        p->get_GlyphShadowOffsetY(&value);
        EXPECT_EQ(value, 2.0);
        ComPtr<IZKRFormattedText> t2;
        p->get_FormattedText(t2.Put());
        ASSERT_TRUE(t2);
        // The text must be a separate object as well, or a change made through one marker would
        // show in the other.
        EXPECT_NE(t2.Get(), text.Get());
        Trelmar::DRect frame;
        // The frame still describes the text and not the stored size: 30 times 4/3 is 40 and 10
        // times 1.2 is 12, while the width and height above are 50 and 20.
        EXPECT_EQ(t->QueryFrame(&frame), S_OK);
        EXPECT_DOUBLE_EQ(frame.xmax, 40.0);
        EXPECT_DOUBLE_EQ(frame.ymax, 12.0);
    }
    void TearDown() override {
        // The background is released before the base teardown runs, as the base fixture does with
        // its own marker and text. Left alone, the member would live on until the fixture is
        // destroyed.
        background = nullptr;
        TextMarkerTest::TearDown();
    }
    ComPtr<IZKRBasicMarkerSymbol> background;
};

TEST_F(TextMarkerCopyTest, DuplicateCopiesEveryPartWithOwnObjects) {
    Furnish();
    ComPtr<IZKRSymbol> copy;
    ASSERT_EQ(marker->Duplicate(copy.Put()), S_OK);
    ExpectFurnished(copy.Get());
}

TEST_F(TextMarkerCopyTest, TheStreamRoundTripsWithABackgroundAndAText) {
    Furnish();
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    // SaveObject goes through the object's persistence interface and LoadObjectAs creates the
    // object anew, unlike the stream tests below, which call Save and Load on a marker they
    // already have.
    ASSERT_EQ(Qon::SaveObject(stream.Get(), marker->Itf()), S_OK);
    const std::vector<uint8_t> saved = StreamBytes(stream.Get());
    ComPtr<IZKRTextMarkerSymbol> loaded;
    ASSERT_EQ(Qon::LoadObjectAs<IZKRTextMarkerSymbol>(stream.Get(), loaded.Put()), S_OK);
    ASSERT_TRUE(loaded);
    ExpectFurnished(loaded.Get());
    // Saved again, the same bytes.
    ComPtr<IStream> again;
    ASSERT_EQ(ZKR::CreateMemoryStream(again.Put()), S_OK);
    ASSERT_EQ(Qon::SaveObject(again.Get(), loaded.Get()), S_OK);
    // Equal bytes also cover fields that the checks above leave out, such as the shadow's x
    // offset: one lost on loading would be saved with its default and differ.
    EXPECT_EQ(StreamBytes(again.Get()), saved);
}

// Works on the marker's bare block, which starts with its version number, so the offsets below can
// be counted from the first byte.
class TextMarkerStreamTest : public TextMarkerTest {
protected:
    // A saved block with a distinctive background block: no marker, scale
    // type 3, reference size 123.25 by 10.
    std::vector<uint8_t> Block() {
        SetHello();
        marker->put_SizeOptions(zoltZKRTextMarkerSizeStored);
        // The width is set before the background because putref_BackgroundMarker takes the current
        // size as reference. That puts 123.25 into the background block, with the height of 10
        // that the switch to stored size took from "Hello".
        marker->Transformation()->put_Width(123.25);
        marker->Background()->putref_BackgroundMarker(nullptr);
        marker->Background()->put_ScaleType(zoltZKRMarkerBackgroundScaleFrameStretch);
        marker->put_SaveCanvasState(VARIANT_TRUE);
        ComPtr<IStream> stream;
        EXPECT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        EXPECT_EQ(marker->Save(stream.Get(), FALSE), S_OK);
        return StreamBytes(stream.Get());
    }
    // Where the background block's version lies.
    static size_t BackgroundVersionAt(const std::vector<uint8_t>& block) {
        // The pattern runs from the background's version to its reference width. The number 123.25
        // alone would not do, as the marker's own width further on has the same value.
        const std::vector<uint8_t> tail =
            Bytes().Put(int16_t(1)).NullObject().Put(uint32_t(3)).Put(123.25).Get();
        auto at = std::search(block.begin(), block.end(), tail.begin(), tail.end());
        EXPECT_NE(at, block.end());
        return size_t(at - block.begin());
    }
    HRESULT LoadInto(const std::vector<uint8_t>& bytes, OpenTextMarker* target) {
        // The temporary stream lives until the end of the full expression, so it outlasts the Load
        // call.
        return target->Load(StreamOn(bytes).Get());
    }
};

TEST_F(TextMarkerStreamTest, AVersionOneBlockLoadsWithoutSavingCanvasState) {
    std::vector<uint8_t> block = Block();
    const int16_t one = 1;
    // The version fills the first two bytes of the block. Copying the bytes keeps the write free
    // of alignment rules.
    std::memcpy(block.data(), &one, sizeof(one));
    block.pop_back();  // version 1 has no SaveCanvasState
    ComPtr<OpenTextMarker> loaded = OpenTextMarker::Create();
    // The target starts with the setting on, so the S_FALSE below proves that loading an old block
    // resets it and does not merely leave it alone.
    loaded->put_SaveCanvasState(VARIANT_TRUE);
    ASSERT_EQ(LoadInto(block, loaded.Get()), S_OK);
    EXPECT_EQ(loaded->get_SaveCanvasState(nullptr), S_FALSE);
    double width = 0.0;
    loaded->Transformation()->get_Width(&width);
    EXPECT_EQ(width, 123.25);
}

TEST_F(TextMarkerStreamTest, NewerBlocksAndBackgroundBlocksAreRefused) {
    std::vector<uint8_t> block = Block();
    const size_t at = BackgroundVersionAt(block);
    // Each damaged block is a copy with a single version raised, so each refusal has one possible
    // cause.
    std::vector<uint8_t> newer = block;
    const int16_t three = 3;
    std::memcpy(newer.data(), &three, sizeof(three));
    ComPtr<OpenTextMarker> loaded = OpenTextMarker::Create();
    EXPECT_EQ(LoadInto(newer, loaded.Get()), ZKR_E_STREAMVERSION);
    std::vector<uint8_t> background = block;
    const int16_t two = 2;
    // The outer version stays valid here. The refusal comes from the nested background block and
    // has to pass through the marker's Load unchanged.
    std::memcpy(background.data() + at, &two, sizeof(two));
    EXPECT_EQ(LoadInto(background, loaded.Get()), ZKR_E_STREAMVERSION);
}

TEST_F(TextMarkerStreamTest, AShortEnumerationFieldFailsTheLoad) {
    std::vector<uint8_t> block = Block();
    // Cut within the scale type that follows the background marker.
    const size_t at = BackgroundVersionAt(block) + 2 + 16 + 2;
    block.resize(at);
    ComPtr<OpenTextMarker> loaded = OpenTextMarker::Create();
    EXPECT_EQ(LoadInto(block, loaded.Get()), E_FAIL);
}

// The whole block, built field by field: every field off its default and
// distinct from its neighbours, so that a swapped or mis-sized field shows.
std::vector<uint8_t> HandBuiltBlock() {
    // These bytes are a reference independent of the marker's code. A round trip alone would pass
    // if saving and loading swapped two fields in the same way. Versions take 2 bytes,
    // enumerations 4, switches 1, and the numbers are doubles with exact binary values, so they
    // can be compared for equality.
    return Bytes()
        .Put(int16_t(2))
        // symbol base: version 2, enabled, no effect
        .Put(int16_t(2))
        .Put(uint8_t(0))
        .NullObject()
        // transformation base: version 3, offsets, shears, rotation, flag
        .Put(int16_t(3))
        .Put(1.5)
        .Put(-2.0)
        .Put(0.25)
        .Put(0.5)
        .Put(0.75)
        .Put(uint8_t(0))
        // background: version 1, no marker, scale type, reference size
        .Put(int16_t(1))
        .NullObject()
        .Put(uint32_t(3))
        .Put(40.5)
        .Put(12.25)
        // width, height, anchor, anchor units, size options, anchor options
        .Put(60.0)
        .Put(18.5)
        .Put(0.125)
        .Put(-0.375)
        .Put(uint32_t(1))
        .Put(uint32_t(0))
        .Put(uint32_t(1))
        // text properties: version 2, no text, no shadow colour, offsets,
        // three switches, halo size, no halo colour
        .Put(int16_t(2))
        .NullObject()
        .NullObject()
        .Put(3.0)
        .Put(4.0)
        .Put(uint8_t(1))
        .Put(uint8_t(0))
        .Put(uint8_t(1))
        .Put(2.5)
        .NullObject()
        // SaveCanvasState
        .Put(uint8_t(1))
        .Get();
}

TEST_F(TextMarkerStreamTest, TheBlockHoldsEveryFieldInItsPlace) {
    // Saved: a marker set up with the values of the hand-built block.
    ComPtr<OpenTextMarker> saved = OpenTextMarker::Create();
    IZKRMarkerTransformation* t = saved->Transformation();
    // The marker has no text, so in the from-text mode the size setters would change nothing. The
    // stored mode must come first.
    ASSERT_EQ(saved->put_SizeOptions(zoltZKRTextMarkerSizeStored), S_OK);
    t->put_Width(40.5);
    t->put_Height(12.25);
    saved->Background()->putref_BackgroundMarker(nullptr);  // takes the reference size
    saved->Background()->put_ScaleType(zoltZKRMarkerBackgroundScaleFrameStretch);
    // The size changes only after the background has taken 40.5 by 12.25 as reference. In the
    // other order both pairs in the block would be 60 by 18.5 and a swap would not show.
    t->put_Width(60.0);
    t->put_Height(18.5);
    t->put_OffsetX(1.5);
    t->put_OffsetY(-2.0);
    t->put_ShearX(0.25);
    t->put_ShearY(0.5);
    t->put_Rotation(0.75);
    t->put_TransformationFlag(0);
    // Needed before SetAnchorPoint, which answers S_FALSE while the anchor follows the alignment
    // and would stop the test at the assertion.
    saved->put_AnchorPointOptions(zoltZKRTextMarkerAnchorStored);
    Trelmar::DPoint anchor{0.125, -0.375};
    ASSERT_EQ(t->SetAnchorPoint(&anchor, zoltZKRUnitsAbsolute), S_OK);
    saved->Props()->put_GlyphShadowOffsetX(3.0);
    saved->Props()->put_GlyphShadowOffsetY(4.0);
    saved->Props()->put_DrawGlyphsAsGeometry(VARIANT_TRUE);
    // Any non-zero value counts as on, and the block must hold it as the single byte 1, not as 5.
    saved->Props()->put_ExtrapolateCurveBaselines(5);
    saved->Props()->put_HaloSize(2.5);
    saved->put_SaveCanvasState(VARIANT_TRUE);
    saved->Itf()->put_Enabled(0);
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(saved->Save(stream.Get(), FALSE), S_OK);
    EXPECT_EQ(StreamBytes(stream.Get()), HandBuiltBlock());

    // Loaded: every field comes back from its own place.
    ComPtr<OpenTextMarker> loaded = OpenTextMarker::Create();
    ASSERT_EQ(LoadInto(HandBuiltBlock(), loaded.Get()), S_OK);
    // The -1 is no valid answer, so a getter that writes nothing is noticed. The scale, size and
    // anchor variables below likewise start from values other than the expected ones.
    SHORT enabled = -1;
    loaded->Itf()->get_Enabled(&enabled);
    EXPECT_EQ(enabled, 0);
    IZKRMarkerTransformation* l = loaded->Transformation();
    double v = 0.0;
    l->get_OffsetX(&v);
    EXPECT_EQ(v, 1.5);
    l->get_OffsetY(&v);
    EXPECT_EQ(v, -2.0);
    l->get_ShearX(&v);
    EXPECT_EQ(v, 0.25);
    l->get_ShearY(&v);
    EXPECT_EQ(v, 0.5);
    l->get_Rotation(&v);
    EXPECT_EQ(v, 0.75);
    SHORT flag = -1;
    l->get_TransformationFlag(&flag);
    EXPECT_EQ(flag, 0);
    zoltZKRMarkerBackgroundScale scale = zoltZKRMarkerBackgroundScaleNone;
    loaded->Background()->get_ScaleType(&scale);
    EXPECT_EQ(scale, zoltZKRMarkerBackgroundScaleFrameStretch);
    // The reference size is read from the marker's fields, through the accessors that the test
    // class adds.
    EXPECT_EQ(loaded->ReferenceWidth(), 40.5);
    EXPECT_EQ(loaded->ReferenceHeight(), 12.25);
    zoltZKRTextMarkerSizeOptions size = zoltZKRTextMarkerSizeFromText;
    loaded->get_SizeOptions(&size);
    EXPECT_EQ(size, zoltZKRTextMarkerSizeStored);
    l->get_Width(&v);
    EXPECT_EQ(v, 60.0);
    l->get_Height(&v);
    EXPECT_EQ(v, 18.5);
    zoltZKRTextMarkerAnchorPointOptions anchorOptions = zoltZKRTextMarkerAnchorFromAlignment;
    loaded->get_AnchorPointOptions(&anchorOptions);
    EXPECT_EQ(anchorOptions, zoltZKRTextMarkerAnchorStored);
    Trelmar::DPoint point{};
    zoltZKRUnits units = zoltZKRUnitsRelative;
    ASSERT_EQ(l->GetAnchorPoint(&point, &units), S_OK);
    EXPECT_EQ(point.x, 0.125);
    EXPECT_EQ(point.y, -0.375);
    EXPECT_EQ(units, zoltZKRUnitsAbsolute);
    loaded->Props()->get_GlyphShadowOffsetX(&v);
    EXPECT_EQ(v, 3.0);
    loaded->Props()->get_GlyphShadowOffsetY(&v);
    EXPECT_EQ(v, 4.0);
    VARIANT_BOOL yes = 0;
    // These three getters give the switch in their return code, so the variable is not looked at.
    // The pattern on, off, on shows a middle switch exchanged with either neighbour.
    EXPECT_EQ(loaded->Props()->get_DrawGlyphsAsGeometry(&yes), S_OK);
    EXPECT_EQ(loaded->Props()->get_Wrap(&yes), S_FALSE);
    EXPECT_EQ(loaded->Props()->get_ExtrapolateCurveBaselines(&yes), S_OK);
    loaded->Props()->get_HaloSize(&v);
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(loaded->get_SaveCanvasState(nullptr), S_OK);
}

TEST_F(TextMarkerTest, RecordThirtyOneMakesATextMarker) {
    ComPtr<IZKRTextMarkerSymbol> made;
    // Creation goes by class identifier here and not through the test class. The object must
    // report the same identifier, because a stream names the class to create on loading by it.
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRTextMarkerSymbol, made.Put()), S_OK);
    CLSID clsid{};
    EXPECT_EQ(QueryAs<IPersistStream>(made.Get())->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRTextMarkerSymbol);
}

}  // namespace
}  // namespace ZKRTest
