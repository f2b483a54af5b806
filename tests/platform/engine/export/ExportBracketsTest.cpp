// The export brackets among the canvas's own brackets, the marker-as-fill
// state, and the canvas's own engine with its marker-object flags.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/canvas/ReferenceCanvas.h"
#include "engine/export/ExportCalls.h"
#include "engine/geometry/Engine.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks how a recording canvas tracks the export brackets next to its own state, clip and group
// brackets. Free functions such as BeginMarker and EndGroup act on the canvas, which numbers its
// calls, keeps the brackets that are open and lists mismatches in BracketProblems. The fixture
// gives each test a new canvas, so the numbers in the expected messages count from #0 within that
// test. Open markers also decide what Option26 of the canvas's engine answers, while the
// marker-as-fill state and Option25 are separate from it.
constexpr GUID c_MarkerId = MakeGuid("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}");
const Trelmar::DRect c_Bounds(0, 0, 10, 10);
const Trelmar::Transformation2D c_Identity;

class ExportBracketsTest : public ::testing::Test {
protected:
    // An ASSERT that fails in SetUp keeps the test body from running, so the tests can use the
    // canvas without a check of their own.
    void SetUp() override { ASSERT_TRUE(canvas); }
    // The fixed arguments make each marker print the same text, which the expected messages spell
    // out. The member hides the free function of the same name, hence the ZKR:: in the call.
    HRESULT BeginMarker() {
        return ZKR::BeginMarker(canvas.Get(), c_Bounds, c_Identity, c_MarkerId);
    }
    // Goes through get_Engine as a caller would, so each use adds engine calls to the canvas's
    // record. The checks inside are EXPECTs because an ASSERT cannot be used in a function that
    // returns a value.
    VARIANT_BOOL Option26() {
        ComPtr<IZKREngine> engine;
        EXPECT_EQ(canvas->get_Engine(engine.Put()), S_OK);
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that wrote nothing
        // would match neither expected answer.
        VARIANT_BOOL value = 7;
        EXPECT_EQ(engine->get_Option26(&value), S_OK);
        return value;
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
};

TEST_F(ExportBracketsTest, EndMarkerWithoutBeginMarkerIsReported) {
    // An end with nothing to close fails but still takes a call number, which is why the three
    // reports run from #0 to #2.
    EXPECT_EQ(ZKR::EndMarker(canvas.Get()), E_UNEXPECTED);
    EXPECT_EQ(ZKR::EndMarkerAsFill(canvas.Get()), E_UNEXPECTED);
    EXPECT_EQ(ZKR::EndGroup(canvas.Get()), E_UNEXPECTED);
    EXPECT_THAT(canvas->BracketProblems(),
                ElementsAre("nothing to close: #0 Export.EndMarker",
                            "nothing to close: #1 Export.EndMarkerAsFill",
                            "nothing to close: #2 Export.EndGroup"));
}

TEST_F(ExportBracketsTest, GroupLeftOpenIsReported) {
    ZKR::BeginGroup(canvas.Get(), 24, 0, u"");
    ZKR::BeginGroup(canvas.Get(), 9, 0, u"A1");
    ZKR::EndGroup(canvas.Get());  // the innermost: "A1"
    // EndGroup takes no argument to pick a group, so the later one, #1, is closed and #0 remains.
    // A bracket that is still open counts as a problem at the moment the list is read.
    EXPECT_THAT(canvas->BracketProblems(),
                ElementsAre(R"(not closed: '#0 Export.BeginGroup(24, 0, "")')"));
}

TEST_F(ExportBracketsTest, MarkerEndedWhileAClipInsideItIsOpenIsReported) {
    ASSERT_EQ(BeginMarker(), S_OK);
    LONG clip = -1;
    ASSERT_EQ(canvas->BeginClip(3, &clip), S_OK);
    // Closing out of order still succeeds and still closes the marker. The mistake shows only in
    // BracketProblems, and restoring the clip afterwards adds no second entry.
    EXPECT_EQ(ZKR::EndMarker(canvas.Get()), S_OK);
    EXPECT_EQ(canvas->RestoreState(clip), S_OK);
    EXPECT_THAT(canvas->BracketProblems(),
                ElementsAre("wrong order: #2 Export.EndMarker closes '#0 Export.BeginMarker({0 0 "
                            "10 10}, [1 0 0; 0 1 0], {0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D})' "
                            "while '#1 BeginClip(3)' is open"));
}

TEST_F(ExportBracketsTest, NestedInReverseOrderWithTheCanvasBracketsIsTidy) {
    LONG saved = -1, clip = -1, group = -1;
    ASSERT_EQ(canvas->SaveState(&saved), S_OK);
    ASSERT_EQ(ZKR::BeginGroup(canvas.Get(), 24, 1, u""), S_OK);
    ASSERT_EQ(BeginMarker(), S_OK);
    ASSERT_EQ(ZKR::BeginMarkerAsFill(canvas.Get()), S_OK);
    ASSERT_EQ(canvas->BeginClip(3, &clip), S_OK);
    // This is the canvas's own group, closed through RestoreState. The export group opened above
    // is a different kind of bracket and needs ZKR::EndGroup.
    ASSERT_EQ(canvas->BeginGroup(0, &group), S_OK);
    ASSERT_EQ(canvas->RestoreState(clip), S_OK);  // closes the canvas group with the clip
    EXPECT_EQ(ZKR::EndMarkerAsFill(canvas.Get()), S_OK);
    EXPECT_EQ(ZKR::EndMarker(canvas.Get()), S_OK);
    EXPECT_EQ(ZKR::EndGroup(canvas.Get()), S_OK);
    // The saved state was opened first, so it has to be restored last. Restoring it before the
    // export ends would be reported, as the next test shows.
    EXPECT_EQ(canvas->RestoreState(saved), S_OK);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(ExportBracketsTest, RestoreStateDoesNotCloseThem) {
    LONG saved = -1;
    ASSERT_EQ(canvas->SaveState(&saved), S_OK);
    ASSERT_EQ(BeginMarker(), S_OK);
    ASSERT_EQ(ZKR::BeginGroup(canvas.Get(), 24, 0, u""), S_OK);
    // Restoring succeeds and closes the SaveState bracket, but passes over the two export brackets
    // opened since. Each of them gets its own report, the innermost (#2) before the outer one
    // (#1).
    EXPECT_EQ(canvas->RestoreState(saved), S_OK);
    EXPECT_EQ(canvas->OpenBracketCount("Export.BeginMarker"), 1u);
    EXPECT_EQ(canvas->OpenBracketCount("Export.BeginGroup"), 1u);
    EXPECT_EQ(canvas->OpenBracketCount("SaveState"), 0u);
    EXPECT_EQ(Option26(), VARIANT_TRUE) << "the marker object is still open";
    // Their own ends still close them, innermost first, without a further report.
    EXPECT_EQ(ZKR::EndGroup(canvas.Get()), S_OK);
    EXPECT_EQ(ZKR::EndMarker(canvas.Get()), S_OK);
    EXPECT_THAT(
        canvas->BracketProblems(),
        ElementsAre(
            R"(wrong order: #3 RestoreState(1) closes '#0 SaveState' while '#2 Export.BeginGroup(24, 0, "")' is open)",
            "wrong order: #3 RestoreState(1) closes '#0 SaveState' while '#1 "
            "Export.BeginMarker({0 0 10 10}, [1 0 0; 0 1 0], "
            "{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D})' is open"));
}

TEST_F(ExportBracketsTest, ExportPairsCloseInReverseOrderAmongThemselves) {
    ASSERT_EQ(ZKR::BeginGroup(canvas.Get(), 24, 0, u""), S_OK);
    ASSERT_EQ(BeginMarker(), S_OK);
    // The end is matched by kind, so it closes group #0 although marker #1 is open inside it. That
    // gives the one report; by the time EndMarker runs, the marker is the only bracket left.
    EXPECT_EQ(ZKR::EndGroup(canvas.Get()), S_OK);
    EXPECT_EQ(ZKR::EndMarker(canvas.Get()), S_OK);
    EXPECT_THAT(canvas->BracketProblems(),
                ElementsAre(::testing::StartsWith("wrong order: #2 Export.EndGroup closes '#0 "
                                                  "Export.BeginGroup(24, 0, \"\")' while '#1 "
                                                  "Export.BeginMarker(")));
}

TEST_F(ExportBracketsTest, MarkerAsFillStateIsSetAndCleared) {
    EXPECT_FALSE(canvas->MarkerAsFill());
    ASSERT_EQ(ZKR::BeginMarkerAsFill(canvas.Get()), S_OK);
    EXPECT_TRUE(canvas->MarkerAsFill());
    ASSERT_EQ(ZKR::DisableMarkerAsFill(canvas.Get()), S_OK);
    EXPECT_FALSE(canvas->MarkerAsFill());
    EXPECT_EQ(canvas->OpenBracketCount("Export.BeginMarkerAsFill"), 1u)
        << "disabling ends the state, not the bracket";
    // The end is still due after DisableMarkerAsFill and finds its bracket, though the state is
    // already off.
    ASSERT_EQ(ZKR::EndMarkerAsFill(canvas.Get()), S_OK);
    EXPECT_FALSE(canvas->MarkerAsFill());

    // This round leaves out the disabling call, to show that the end clears the state by itself.
    ASSERT_EQ(ZKR::BeginMarkerAsFill(canvas.Get()), S_OK);
    EXPECT_TRUE(canvas->MarkerAsFill());
    ASSERT_EQ(ZKR::EndMarkerAsFill(canvas.Get()), S_OK);
    EXPECT_FALSE(canvas->MarkerAsFill());
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(ExportBracketsTest, Option26AnswersWhetherAMarkerObjectIsOpen) {
    EXPECT_EQ(Option26(), VARIANT_FALSE);
    ASSERT_EQ(BeginMarker(), S_OK);
    EXPECT_EQ(Option26(), VARIANT_TRUE);
    ASSERT_EQ(BeginMarker(), S_OK);
    // Two markers are open here and this closes one. Option26 must therefore follow the number of
    // open markers; a flag cleared by the first end would answer false too early.
    ASSERT_EQ(ZKR::EndMarker(canvas.Get()), S_OK);
    EXPECT_EQ(Option26(), VARIANT_TRUE) << "the outer marker object is still open";
    ASSERT_EQ(ZKR::EndMarker(canvas.Get()), S_OK);
    EXPECT_EQ(Option26(), VARIANT_FALSE);
    // Other brackets and the deferral flag do not count.
    ASSERT_EQ(ZKR::BeginGroup(canvas.Get(), 24, 0, u""), S_OK);
    ASSERT_EQ(ZKR::BeginMarkerAsFill(canvas.Get()), S_OK);
    ASSERT_EQ(canvas->Engine().put_Option25(VARIANT_TRUE), S_OK);
    EXPECT_EQ(Option26(), VARIANT_FALSE);
    // One entry for each of the five uses of Option26() in this test; reading the option is
    // recorded even though it changes nothing.
    EXPECT_THAT(canvas->CallsOf({"Engine.get_Option26"}),
                ElementsAre("Engine.get_Option26", "Engine.get_Option26", "Engine.get_Option26",
                            "Engine.get_Option26", "Engine.get_Option26"));
}

TEST_F(ExportBracketsTest, Option25IsRecordedAndReadBack) {
    ComPtr<IZKREngine> engine;
    ASSERT_EQ(canvas->get_Engine(engine.Put()), S_OK);
    EXPECT_FALSE(canvas->Engine().MarkerObjectDeferred());
    ASSERT_EQ(engine->put_Option25(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(canvas->Engine().MarkerObjectDeferred());
    ASSERT_EQ(engine->put_Option25(VARIANT_FALSE), S_OK);
    EXPECT_FALSE(canvas->Engine().MarkerObjectDeferred());
    // The count starts here, not at the canvas's first call: two put_Option25 calls have already
    // gone through, and the next one is the first to fail.
    canvas->FailCall("Engine.put_Option25", 1, E_FAIL);
    EXPECT_EQ(engine->put_Option25(VARIANT_TRUE), E_FAIL);
    EXPECT_FALSE(canvas->Engine().MarkerObjectDeferred());
    // VARIANT_TRUE prints as -1. The failed call is recorded with its result, while the checks
    // through canvas->Engine() leave no line.
    EXPECT_THAT(canvas->Calls(),
                ElementsAre("get_Engine", "Engine.put_Option25(-1)", "Engine.put_Option25(0)",
                            "Engine.put_Option25(-1) -> E_FAIL"));
}

TEST_F(ExportBracketsTest, EachCanvasHasAnEngineOfItsOwn) {
    ComPtr<ZKR::ReferenceCanvas> other = ZKR::ReferenceCanvas::Create();
    ASSERT_TRUE(other);
    ComPtr<IZKREngine> mine, theirs;
    ASSERT_EQ(canvas->get_Engine(mine.Put()), S_OK);
    ASSERT_EQ(other->get_Engine(theirs.Put()), S_OK);
    EXPECT_FALSE(IsSameObject(mine.Get(), theirs.Get()));
    EXPECT_FALSE(IsSameObject(mine.Get(), zolt::engine::ProcessEngine()));

    VARIANT_BOOL grouping = 7;
    ASSERT_EQ(mine->get_ExportGrouping(&grouping), S_OK);
    EXPECT_EQ(grouping, VARIANT_TRUE) << "on by default";
    ASSERT_EQ(mine->put_ExportGrouping(VARIANT_FALSE), S_OK);
    ASSERT_EQ(mine->put_Option25(VARIANT_TRUE), S_OK);
    // With a marker open on this canvas, its own engine would answer true to Option26. The other
    // engine has to stay at false.
    ASSERT_EQ(BeginMarker(), S_OK);
    ASSERT_EQ(theirs->get_ExportGrouping(&grouping), S_OK);
    EXPECT_EQ(grouping, VARIANT_TRUE);
    EXPECT_FALSE(other->Engine().MarkerObjectDeferred());
    VARIANT_BOOL open = 7;
    ASSERT_EQ(theirs->get_Option26(&open), S_OK);
    EXPECT_EQ(open, VARIANT_FALSE);
    ASSERT_EQ(mine->get_ExportGrouping(&grouping), S_OK);
    EXPECT_EQ(grouping, VARIANT_FALSE);
    // Only the calls on this canvas's engine are listed: a get, the put and a get. The read
    // through the other engine does not appear in this record.
    EXPECT_THAT(canvas->CallsOf({"Engine.get_ExportGrouping", "Engine.put_ExportGrouping"}),
                ElementsAre("Engine.get_ExportGrouping", "Engine.put_ExportGrouping(0)",
                            "Engine.get_ExportGrouping"));
    ASSERT_EQ(ZKR::EndMarker(canvas.Get()), S_OK);

    // Geometries the engine makes know it; a test may hand out another engine.
    ComPtr<IZKRPath> path;
    ASSERT_EQ(mine->CreatePath(path.Put()), S_OK);
    ComPtr<IZKREngine> owner;
    ASSERT_EQ(path->get_Engine(owner.Put()), S_OK);
    EXPECT_TRUE(IsSameObject(owner.Get(), mine.Get()));
    canvas->SetEngine(theirs.Get());
    ASSERT_EQ(canvas->get_Engine(owner.Put()), S_OK);
    EXPECT_TRUE(IsSameObject(owner.Get(), theirs.Get()));
    // Null does not leave the canvas without an engine; it brings back the canvas's own one.
    canvas->SetEngine(nullptr);
    ASSERT_EQ(canvas->get_Engine(owner.Put()), S_OK);
    EXPECT_TRUE(IsSameObject(owner.Get(), mine.Get()));
}

}  // namespace
