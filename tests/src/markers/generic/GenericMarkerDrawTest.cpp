// The generic marker's drawing: one content draw per point, the halo block
// around each, the SaveCanvasState bracket, failures that end the loop and
// those that do not, the single marker with MarkerAsFill, and a content
// that leads back to the marker.
#include "GenericMarkerTestSupport.h"
#include "core/nesting/NestingGuard.h"
#include "markers/ZKRMarkerGraphicsCollection.h"
#include "markers/ZKRSymbolMarkerGraphics.h"

namespace ZKRTest {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Draws a generic marker on a canvas that records its calls, then compares that record with the
// log of the content double the marker holds. The two records together show how often the content
// was drawn, in which mode, and whether each opened block was closed. Failures are planted
// beforehand, in the canvas by call name and count or in the content by method name. Both records
// grow until cleared, so a test with several phases clears them in between. The loop tests replace
// the double with a real collection that leads back to the marker.
class GenericMarkerDrawTest : public GenericMarkerTest {
protected:
    // The layer comes back as the second value in the content's log, so the default shows as
    // "Draw(-, -1)". The row is a temporary that lives until the draw has returned.
    HRESULT DrawRow(int count, LONG layer = -1) {
        return Generic()->DrawZKRGeometry(canvas.Get(), MakeRow(count).Get(), layer);
    }
    // Keeps the four kinds of call in the order they were made, so that nesting can be checked.
    // BeginHalo is among them so that an unwanted halo would show as an extra entry.
    std::vector<std::string> Brackets() const {
        return canvas->CallsOf({"BeginHalo", "RestoreState", "SaveState", "DrawSimpleMarker"});
    }
};

TEST_F(GenericMarkerDrawTest, ANewMarkerIsInvisibleAndDrawsNothing) {
    ComPtr<ZKR::ZKRMarkerSymbol> fresh =
        ComPtr<ZKR::ZKRMarkerSymbol>::Attach(new ZKR::ZKRMarkerSymbol());
    IZKRMarkerSymbol* m = fresh.Get();
    EXPECT_EQ(m->IsVisible(nullptr), S_FALSE);
    // Starts at -1 so that the 0 below must have been written by the call.
    LONG layers = -1;
    EXPECT_EQ(m->get_LayerCount(&layers), S_OK);
    EXPECT_EQ(layers, 0);
    // Starts non-empty: the frame has to be emptied even though the answer is S_FALSE.
    Trelmar::DRect frame{1, 1, 2, 2};
    EXPECT_EQ(static_cast<IZKRMarkerTransformation*>(fresh.Get())->QueryFrame(&frame), S_FALSE);
    EXPECT_TRUE(frame.IsEmpty());
    ComPtr<IZKRMarker> collection;
    m->get_Marker(collection.Put());
    EXPECT_TRUE(QueryAs<IZKRMarkerGraphicsCollection>(collection.Get()));
    // Having nothing to draw is a success, not a failure, for the row and for the single marker.
    EXPECT_EQ(m->DrawZKRGeometry(canvas.Get(), MakeRow(3).Get(), -1), S_OK);
    EXPECT_EQ(m->DrawMarker(canvas.Get(), 1, 1, nullptr, -1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawSimpleMarker", "DrawPath"}), IsEmpty());
}

TEST_F(GenericMarkerDrawTest, EachPointDrawsTheContentOnceWithTheCallersLayer) {
    EXPECT_EQ(DrawRow(3, 1), S_OK);
    EXPECT_THAT(content->log, ElementsAre("Draw(-, 1)", "Draw(-, 1)", "Draw(-, 1)"));
    // MarkerAsFill is not handed on in the loop.
    Generic()->put_MarkerAsFill(VARIANT_TRUE);
    // Drops the three earlier draws, so that a forwarded put_MarkerAsFill during the next draw
    // would show as an extra entry.
    content->log.clear();
    EXPECT_EQ(DrawRow(1), S_OK);
    EXPECT_THAT(content->log, ElementsAre("Draw(-, -1)"));
}

TEST_F(GenericMarkerDrawTest, DisabledOrWithoutContentDrawsNothing) {
    Generic()->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(DrawRow(2), S_OK);
    Generic()->put_Enabled(VARIANT_TRUE);
    Generic()->putref_Marker(nullptr);
    EXPECT_EQ(DrawRow(2), S_OK);
    EXPECT_THAT(content->log, IsEmpty());
    // The content's log alone would not show this: the marker has to return before it pushes
    // anything onto the transformation chain.
    EXPECT_THAT(canvas->Calls(), Not(Contains(::testing::HasSubstr("Chain.Push"))));
}

TEST_F(GenericMarkerDrawTest, TheHaloBlockSurroundsEachPointAndHoldsTheContent) {
    SetHalo(2.0);
    EXPECT_EQ(DrawRow(2), S_OK);
    // Inside the block the content draws in halo mode; then it draws plainly.
    EXPECT_THAT(content->log, ElementsAre("Draw(-, -1, halo)", "Draw(-, -1)", "Draw(-, -1, halo)",
                                          "Draw(-, -1)"));
    const std::vector<std::string> halos = canvas->CallsOf({"BeginHalo"});
    ASSERT_EQ(halos.size(), 2u);
    // The 2 is the halo size set above, handed on to the canvas.
    EXPECT_THAT(halos[0], ::testing::HasSubstr("2, halo"));
    // SaveCanvasState is not set here, so the two restores are those that close the two halo
    // blocks.
    EXPECT_THAT(canvas->CallsOf({"RestoreState"}).size(), 2u);
}

TEST_F(GenericMarkerDrawTest, NoHaloWithoutSizeOrColourOrOnAPlainCanvas) {
    struct Case {
        const char* name;
        double size;
        bool colour;
        LONG modes;
    } cases[] = {
        {"size 0", 0.0, true, 0}, {"no colour", 2.0, false, 0}, {"mode 0x2", 2.0, true, 2}};
    // Each case takes away one condition and keeps the other two. Two points must then give two
    // plain draws; with a halo there would be four log entries.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Generic()->put_HaloSize(c.size);
        Generic()->putref_HaloColor(c.colour ? halo.Get() : nullptr);
        canvas->SetModes(c.modes);
        canvas->ClearCalls();
        content->log.clear();
        EXPECT_EQ(DrawRow(2), S_OK);
        EXPECT_THAT(canvas->CallsOf({"BeginHalo"}), IsEmpty());
        EXPECT_EQ(content->log.size(), 2u);
    }
}

TEST_F(GenericMarkerDrawTest, AFailingHaloEndsTheLoopWithItsCodeAndEveryBracketClosed) {
    SetHalo(1.0);
    // Adds an outer saved state, so that the failure has to unwind this bracket as well as the
    // point's own transformation.
    Generic()->put_SaveCanvasState(VARIANT_TRUE);
    // The second BeginHalo fails, which is the one for point two of four.
    canvas->FailCall("BeginHalo", 2, E_ACCESSDENIED);
    EXPECT_EQ(DrawRow(4), E_ACCESSDENIED);
    // The first point whole, nothing of the second.
    EXPECT_THAT(content->log, ElementsAre("Draw(-, -1, halo)", "Draw(-, -1)"));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    // An identity here means that each transformation pushed for a point was popped again, also on
    // the failing path.
    EXPECT_TRUE(canvas->Transformations().local.IsIdentity());
}

TEST_F(GenericMarkerDrawTest, TheHaloBlockClosesWhateverTheContentAnswersInside) {
    SetHalo(1.0);
    // Both draws of a point now fail. The log still holds two entries, so the failure inside the
    // halo block is passed over and the plain draw is still made.
    content->failures["Draw"] = E_FAIL;
    // The plain draw's failure ends the loop after the first point.
    EXPECT_EQ(DrawRow(3), E_FAIL);
    EXPECT_EQ(content->log.size(), 2u);
    EXPECT_EQ(canvas->CallsOf({"RestoreState"}).size(), 1u);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(GenericMarkerDrawTest, AFailingSaveStateDoesNotStopTheDrawingAndIsItsResult) {
    Generic()->put_SaveCanvasState(VARIANT_TRUE);
    // Nothing was saved, so nothing may be restored: a RestoreState here would close a state that
    // the marker did not open. The three points are still drawn and the error is kept until the
    // end.
    canvas->FailCall("SaveState", 1, E_OUTOFMEMORY);
    EXPECT_EQ(DrawRow(3), E_OUTOFMEMORY);
    EXPECT_EQ(content->log.size(), 3u);
    EXPECT_THAT(canvas->CallsOf({"RestoreState"}), IsEmpty());
    // A saved state is restored once after the loop.
    canvas->ClearCalls();
    EXPECT_EQ(DrawRow(3), S_OK);
    EXPECT_EQ(canvas->CallsOf({"SaveState"}).size(), 1u);
    EXPECT_EQ(canvas->CallsOf({"RestoreState"}).size(), 1u);
}

TEST_F(GenericMarkerDrawTest, OneMarkerHandsMarkerAsFillToTheContentInsideTheSavedState) {
    // 5 is neither VARIANT_TRUE nor VARIANT_FALSE, which shows that the value reaches the content
    // unchanged.
    Generic()->put_MarkerAsFill(5);
    Generic()->put_SaveCanvasState(VARIANT_TRUE);
    SetHalo(1.0);
    EXPECT_EQ(Generic()->DrawMarker(canvas.Get(), 3, 4, nullptr, 0), S_OK);
    EXPECT_THAT(content->log, ElementsAre("put_MarkerAsFill(5)", "Draw(-, 0)"));
    // No halo for a single marker.
    EXPECT_THAT(Brackets(), ElementsAre(::testing::StartsWith("SaveState"),
                                        ::testing::StartsWith("DrawSimpleMarker"),
                                        ::testing::StartsWith("RestoreState")));
    content->failures["Draw"] = E_ABORT;
    EXPECT_EQ(Generic()->DrawMarker(canvas.Get(), 3, 4, nullptr, 0), E_ABORT);
    // A success code other than S_OK from the content is turned into S_OK, while the E_ABORT above
    // is passed on as it is.
    content->failures["Draw"] = S_FALSE;
    EXPECT_EQ(Generic()->DrawMarker(canvas.Get(), 3, 4, nullptr, 0), S_OK);
    ExpectReport("piCanvas");
    EXPECT_EQ(Generic()->DrawMarker(nullptr, 3, 4, nullptr, 0), E_POINTER);
}

TEST_F(GenericMarkerDrawTest, TheChainRecordCarriesTheFlagsAndTheHalo) {
    struct Case {
        short transformationFlag;
        zoltZKRMarkerOpts options;
        double haloSize;
        int16_t mode, option, haloFlag;
    } cases[] = {{VARIANT_TRUE, zoltZKRMarkerOpts(0), 0.0, -1, 0, 0},
                 {VARIANT_FALSE, zoltZKRMarkerOpts(3), 1.5, 0, -1, -1}};
    // The record is filled directly, without a draw. Its words are 0 or -1: options 3 becomes -1,
    // and halo size 1.5 gives the word -1 next to the value 1.5.
    for (const Case& c : cases) {
        GenericTransformation()->put_TransformationFlag(c.transformationFlag);
        Generic()->put_MarkerOptions(c.options);
        SetHalo(c.haloSize);
        ZKRMarkerLocalTransformationInfo record;
        generic->PostUpdateLocalTransformation(&record);
        EXPECT_EQ(record.modeWord, c.mode);
        EXPECT_EQ(record.optionWord, c.option);
        EXPECT_EQ(record.markerWord, c.haloFlag);
        EXPECT_EQ(record.markerValue, c.haloSize);
    }
}

// A collection whose one graphics draws this same marker.
class GenericLoopTest : public GenericMarkerDrawTest {
protected:
    // The base set-up comes first because it makes the marker. The marker then holds the
    // collection, the collection the graphics, and the graphics the marker, so the three keep each
    // other alive.
    void SetUp() override {
        GenericMarkerDrawTest::SetUp();
        collection = ComPtr<ZKR::ZKRMarkerGraphicsCollection>::Attach(
            new ZKR::ZKRMarkerGraphicsCollection());
        graphics = ComPtr<ZKR::ZKRSymbolMarkerGraphics>::Attach(new ZKR::ZKRSymbolMarkerGraphics());
        auto* g = static_cast<IZKRSymbolMarkerGraphics*>(graphics.Get());
        ASSERT_EQ(g->putref_Content(static_cast<IZKRSymbol*>(Generic())), S_OK);
        // A single point gives each level one nested draw, so the recursion goes deeper without
        // branching.
        ASSERT_EQ(g->putref_Geometry(MakeMultiPoint({{1, 1}}).Get()), S_OK);
        ASSERT_EQ(collection->Add(g), S_OK);
        Generic()->putref_Marker(static_cast<IZKRMarker*>(collection.Get()));
    }
    void TearDown() override {
        // Breaks the loop so that all three are freed.
        Generic()->putref_Marker(nullptr);
        // Each level entered must have been left again, also when the walk ended in a failure.
        EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
        graphics = nullptr;
        collection = nullptr;
        GenericMarkerDrawTest::TearDown();
    }
    ComPtr<ZKR::ZKRMarkerGraphicsCollection> collection;
    ComPtr<ZKR::ZKRSymbolMarkerGraphics> graphics;
};

// Drawing, copying and saving each follow the loop by their own recursion, so each has to meet the
// bound, report it and come back with E_FAIL.
TEST_F(GenericLoopTest, DrawDuplicateAndSaveEndAtTheNestingBound) {
    ExpectReport("nesting depth");
    EXPECT_EQ(DrawRow(2), E_FAIL);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    EXPECT_TRUE(canvas->Transformations().local.IsIdentity());

    ExpectReport("nesting depth");
    ComPtr<IZKRSymbol> copy;
    EXPECT_EQ(Generic()->Duplicate(copy.Put()), E_FAIL);
    // A copy that failed part of the way down must not be handed out.
    EXPECT_FALSE(copy);

    ExpectReport("nesting depth");
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStream(stream.Put());
    EXPECT_EQ(static_cast<IPersistStream*>(generic.Get())->Save(stream.Get(), FALSE), E_FAIL);
}

}  // namespace
}  // namespace ZKRTest
