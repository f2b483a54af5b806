// The reference marker placement: where it puts markers along lines and in
// areas, how it talks to the callback (batches, Skip, stop, EndPlacement,
// failures, references), its settings, persistence and creation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "com/Instance.h"
#include "engine/canvas/CanvasCallRecord.h"
#include "engine/geometry/Engine.h"
#include "engine/persist/MemoryStream.h"
#include "engine/placement/ReferenceMarkerPlacement.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"
#include "support/markers/RecordingPlacementCallback.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using ZKR::ReferenceMarkerPlacement;
using ZKRTest::RecordingPlacementCallback;

// The first point starts the figure and each later one adds a straight segment. An empty list
// gives a path without any figure.
ComPtr<IZKRPath> Polyline(std::initializer_list<Trelmar::DPoint> points, bool closed = false) {
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    bool first = true;
    for (const Trelmar::DPoint& p : points) {
        if (first)
            path->MoveTo(&p);
        else
            path->LineTo(&p);
        first = false;
    }
    // Closing adds the segment from the last point back to the first, so callers do not repeat the
    // start point in the list.
    if (closed)
        path->CloseFigure();
    return path;
}

// The step stays at its default of 10. No walk in these tests that uses the default batch size
// reaches 16 positions, so such a walk reports a single batch.
ComPtr<ReferenceMarkerPlacement> Placement(LONG batchSize = 16) {
    ComPtr<ReferenceMarkerPlacement> placement = ReferenceMarkerPlacement::Create();
    EXPECT_EQ(placement->SetBatchSize(batchSize), S_OK);
    return placement;
}

// Positions are compared as text, which keeps expected values readable: [a b c; d e f] holds the
// rotation in the first two columns and the offset in the third. A marker at (20, 0) heading north
// reads [0 -1 20; 1 0 0].
std::vector<std::string> Matrices(const std::vector<Trelmar::Transformation2D>& positions) {
    std::vector<std::string> out;
    for (const Trelmar::Transformation2D& t : positions)
        out.push_back(ZKR::CanvasFormat::Matrix(&t));
    return out;
}

HRESULT PlaceOn(ReferenceMarkerPlacement* placement, IZKRPath* path,
                RecordingPlacementCallback* callback) {
    // The rectangle contains every shape the tests pass to this helper, so it gives no reason to
    // leave a position out.
    Trelmar::DRect interest(-100, -100, 100, 100);
    return placement->PlaceOnPath(path, &interest, 0.0, 0.0, callback);
}

// --- along lines -------------------------------------------------------------

struct BatchCase {
    // One batch size with the exact callback calls expected for the 30 long line below.
    LONG batchSize;
    std::vector<std::string> lines;
};

class AlongALine : public testing::TestWithParam<BatchCase> {};

// At step 10 a line of 30 has positions at 0, 10, 20 and 30, its end included. The batch size may
// change only how these four are grouped, so the positions are compared with the same list for
// every parameter.
TEST_P(AlongALine, ReportsEveryStepInBatchesOfTheSetSize) {
    ComPtr<ReferenceMarkerPlacement> placement = Placement(GetParam().batchSize);
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    ComPtr<IZKRPath> line = Polyline({{0, 0}, {30, 0}});
    ASSERT_EQ(PlaceOn(placement.Get(), line.Get(), callback.Get()), S_OK);
    EXPECT_EQ(callback->Lines(), GetParam().lines);
    EXPECT_THAT(Matrices(callback->Positions()), ElementsAre("[1 0 0; 0 1 0]", "[1 0 10; 0 1 0]",
                                                             "[1 0 20; 0 1 0]", "[1 0 30; 0 1 0]"));
    // The count must return to 0 once the walk is over, while the peak checked next shows that a
    // reference was really taken in between.
    EXPECT_EQ(callback->HeldReferences(), 0) << "every reference is given back";
    EXPECT_GE(callback->MostHeldReferences(), 1) << "the callback is held during the walk";
}

// Four positions split as 1+1+1+1, 2+2, 3+1 and 4. Where the size divides them evenly,
// EndPlacement follows directly, without an empty batch in between.
INSTANTIATE_TEST_SUITE_P(
    BatchSizes, AlongALine,
    testing::Values(BatchCase{1,
                              {"PlaceMarkers(1)", "PlaceMarkers(1)", "PlaceMarkers(1)",
                               "PlaceMarkers(1)", "EndPlacement(-1)"}},
                    BatchCase{2, {"PlaceMarkers(2)", "PlaceMarkers(2)", "EndPlacement(-1)"}},
                    BatchCase{3, {"PlaceMarkers(3)", "PlaceMarkers(1)", "EndPlacement(-1)"}},
                    BatchCase{16, {"PlaceMarkers(4)", "EndPlacement(-1)"}}));

TEST(ReferenceMarkerPlacementTest, TransformationsTurnWithTheSegment) {
    ComPtr<ReferenceMarkerPlacement> placement = Placement();
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    // 20 east, 10 north, 15 west: 45 long, so the end is no step away.
    ComPtr<IZKRPath> line = Polyline({{0, 0}, {20, 0}, {20, 10}, {5, 10}});
    ASSERT_EQ(PlaceOn(placement.Get(), line.Get(), callback.Get()), S_OK);
    // The steps fall at 0, 10, 20, 30 and 40. Distance 20 is the vertex (20, 0), 30 is the vertex
    // (20, 10), and 40 lies 10 into the westward segment, at x = 20 - 10 = 10.
    EXPECT_THAT(Matrices(callback->Positions()),
                ElementsAre("[1 0 0; 0 1 0]", "[1 0 10; 0 1 0]",
                            "[0 -1 20; 1 0 0]",    // a vertex takes the segment starting there
                            "[-1 0 20; 0 -1 10]",  // turned back west
                            "[-1 0 10; 0 -1 10]"));
}

// The line is 30 long, so the step at 30 falls on the end point (20, 10). No segment starts there,
// and the marker keeps the northward direction of the last one.
TEST(ReferenceMarkerPlacementTest, EndsAnOpenFigureOnItsLastSegment) {
    ComPtr<ReferenceMarkerPlacement> placement = Placement();
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    ComPtr<IZKRPath> line = Polyline({{0, 0}, {20, 0}, {20, 10}});
    ASSERT_EQ(PlaceOn(placement.Get(), line.Get(), callback.Get()), S_OK);
    EXPECT_THAT(
        Matrices(callback->Positions()),
        ElementsAre("[1 0 0; 0 1 0]", "[1 0 10; 0 1 0]", "[0 -1 20; 1 0 0]", "[0 -1 20; 1 0 10]"));
}

// The perimeter is 40, and a step at 40 would land on the start again, so only 0, 10, 20 and 30
// are reported. The marker at (0, 10) takes the direction of the closing segment, which runs down
// to the start.
TEST(ReferenceMarkerPlacementTest, AClosedFigureDoesNotRepeatItsStart) {
    ComPtr<ReferenceMarkerPlacement> placement = Placement();
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    ComPtr<IZKRPath> square = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    ASSERT_EQ(PlaceOn(placement.Get(), square.Get(), callback.Get()), S_OK);
    EXPECT_THAT(Matrices(callback->Positions()),
                ElementsAre("[1 0 0; 0 1 0]", "[0 -1 10; 1 0 0]", "[-1 0 10; 0 -1 10]",
                            "[0 1 0; -1 0 10]"));
}

// The first path gives distances 0 and 10. The second is 15 long and gives 0 and 10 as well: its
// walk starts afresh, and the remaining 5 is dropped. With a batch size of 3, the first batch
// holds both positions of the first path and one of the second.
TEST(ReferenceMarkerPlacementTest, WalksEveryPathOfAMultipathFromItsOwnStart) {
    ComPtr<ReferenceMarkerPlacement> placement = Placement(3);
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    ComPtr<IZKRMultiPath> paths;
    zolt::engine::CreateMultiPath(nullptr, paths.Put());
    // The index -1 appends, as the order of the positions below shows.
    paths->InsertPath(-1, Polyline({{0, 0}, {10, 0}}).Get());
    paths->InsertPath(-1, Polyline({{0, 5}, {15, 5}}).Get());
    Trelmar::DRect interest(0, 0, 50, 50);
    ASSERT_EQ(placement->PlaceOnMultiPath(paths.Get(), &interest, 0.5, callback.Get()), S_OK);
    EXPECT_THAT(callback->Lines(),
                ElementsAre("PlaceMarkers(3)", "PlaceMarkers(1)", "EndPlacement(-1)"))
        << "batches run on across the paths";
    EXPECT_THAT(Matrices(callback->Positions()), ElementsAre("[1 0 0; 0 1 0]", "[1 0 10; 0 1 0]",
                                                             "[1 0 0; 0 1 5]", "[1 0 10; 0 1 5]"));
    EXPECT_EQ(callback->HeldReferences(), 0);
}

// --- talking to the callback -------------------------------------------------

struct ScriptCase {
    // gtest uses this as the suffix of the test's name, so it must be unique within the table and
    // made of letters, digits and underscores.
    const char* name;
    // With 0 the callback gets no Skip call at all.
    LONG skipCount;
    // Prepares the callback before the walk. A plain function pointer is enough because the
    // lambdas in the table capture nothing.
    void (*script)(RecordingPlacementCallback*);
    HRESULT result;
    std::vector<std::string> lines;
};

class CallbackTalk : public testing::TestWithParam<ScriptCase> {};

// Each script runs on the same walk: four positions in batches of 2, which is two PlaceMarkers
// calls if nothing interferes. References must be given back on every way out, the failing ones
// included.
TEST_P(CallbackTalk, SkipStopEndAndFailures) {
    const ScriptCase& c = GetParam();
    ComPtr<ReferenceMarkerPlacement> placement = Placement(2);
    placement->SetSkipCount(c.skipCount);
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    c.script(callback.Get());
    ComPtr<IZKRPath> line = Polyline({{0, 0}, {30, 0}});
    EXPECT_EQ(PlaceOn(placement.Get(), line.Get(), callback.Get()), c.result);
    EXPECT_EQ(callback->Lines(), c.lines);
    EXPECT_EQ(callback->HeldReferences(), 0);
}

// A stop is no error: the walk ends early, but EndPlacement still comes and the result is S_OK. A
// failure in PlaceMarkers or Skip is passed on with its own code, and EndPlacement is left out.
// Skip also follows the last batch, not just those between two batches.
INSTANTIATE_TEST_SUITE_P(
    Scripts, CallbackTalk,
    testing::Values(
        ScriptCase{
            "SkipAfterEveryBatch",
            3,
            [](RecordingPlacementCallback*) {},
            S_OK,
            {"PlaceMarkers(2)", "Skip(3)", "PlaceMarkers(2)", "Skip(3)", "EndPlacement(-1)"}},
        ScriptCase{"StopAtTheFirstBatch",
                   0,
                   [](RecordingPlacementCallback* cb) { cb->StopAt("PlaceMarkers", 1); },
                   S_OK,
                   {"PlaceMarkers(2)", "EndPlacement(-1)"}},
        ScriptCase{"StopAtSkip",
                   1,
                   [](RecordingPlacementCallback* cb) { cb->StopAt("Skip", 1); },
                   S_OK,
                   {"PlaceMarkers(2)", "Skip(1)", "EndPlacement(-1)"}},
        ScriptCase{"PlaceMarkersFails",
                   0,
                   [](RecordingPlacementCallback* cb) { cb->FailAt("PlaceMarkers", 2, E_ABORT); },
                   E_ABORT,
                   {"PlaceMarkers(2)", "PlaceMarkers(2)"}},
        ScriptCase{"SkipFails",
                   1,
                   [](RecordingPlacementCallback* cb) { cb->FailAt("Skip", 1, E_UNEXPECTED); },
                   E_UNEXPECTED,
                   {"PlaceMarkers(2)", "Skip(1)"}},
        ScriptCase{"EndPlacementFails",
                   0,
                   [](RecordingPlacementCallback* cb) { cb->FailAt("EndPlacement", 1, E_FAIL); },
                   E_FAIL,
                   {"PlaceMarkers(2)", "PlaceMarkers(2)", "EndPlacement(-1)"}}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(ReferenceMarkerPlacementTest, RecordsWhatEachCallWasGiven) {
    ComPtr<ReferenceMarkerPlacement> placement = Placement();
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    ComPtr<IZKRPath> line = Polyline({{1, 2}, {5, 2}});
    Trelmar::DRect interest(0, 0, 8, 8);
    ASSERT_EQ(placement->PlaceOnPath(line.Get(), &interest, 0.25, 3.5, callback.Get()), S_OK);
    // The rectangle of interest may be null; the record then has no value for it instead of an
    // empty rectangle.
    ASSERT_EQ(placement->PlaceOnPath(line.Get(), nullptr, -1.0, 0.0, callback.Get()), S_OK);
    ComPtr<IZKRMultiPath> paths;
    zolt::engine::CreateMultiPath(nullptr, paths.Put());
    paths->InsertPath(-1, line.Get());
    ASSERT_EQ(placement->PlaceOnMultiPath(paths.Get(), &interest, 2.0, callback.Get()), S_OK);

    // One record is kept for each placement call, in call order: two on the path, then one on the
    // multipath.
    const auto& calls = placement->PlacementCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].multiPath);
    // The line runs level from (1, 2) to (5, 2), so its bounds have no height and top and bottom
    // are both 2.
    EXPECT_EQ(calls[0].geometryBounds, Trelmar::DRect(1, 2, 5, 2));
    EXPECT_EQ(calls[0].rectOfInterest, interest);
    EXPECT_EQ(calls[0].rotation, 0.25);
    EXPECT_EQ(calls[0].value, 3.5);
    EXPECT_FALSE(calls[1].rectOfInterest.has_value());
    EXPECT_EQ(calls[1].rotation, -1.0);
    EXPECT_TRUE(calls[2].multiPath);
    EXPECT_EQ(calls[2].rotation, 2.0);
    // The multipath holds just this one line, so its bounds are the same.
    EXPECT_EQ(calls[2].geometryBounds, Trelmar::DRect(1, 2, 5, 2));
}

TEST(ReferenceMarkerPlacementTest, ScriptedFailuresAnswerWithoutWalking) {
    ComPtr<ReferenceMarkerPlacement> placement = Placement();
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    // A failure is scripted by method name and does not touch other methods, so two can be pending
    // at once.
    placement->ScriptFailure("PlaceOnPath", E_OUTOFMEMORY);
    placement->ScriptFailure("get_Clipping", E_UNEXPECTED);
    ComPtr<IZKRPath> line = Polyline({{0, 0}, {30, 0}});
    EXPECT_EQ(PlaceOn(placement.Get(), line.Get(), callback.Get()), E_OUTOFMEMORY);
    EXPECT_THAT(callback->Lines(), IsEmpty());
    EXPECT_EQ(placement->PlacementCalls().size(), 1u) << "the call is still recorded";
    // Starting from a value other than None lets the last check prove that the getter wrote its
    // answer.
    zoltZKRMarkerPlacementClipping clipping = zoltZKRMarkerPlacementClippingCentre;
    EXPECT_EQ(placement->get_Clipping(&clipping), E_UNEXPECTED);
    placement->ClearScripts();
    // Once the scripts are cleared, the getter works as before and the clipping is still the
    // default.
    EXPECT_EQ(placement->get_Clipping(&clipping), S_OK);
    EXPECT_EQ(clipping, zoltZKRMarkerPlacementClippingNone);
}

// --- areas ---------------------------------------------------------------------

TEST(ReferenceMarkerPlacementTest, AreasGetTheGridPointsInsideTheBounds) {
    ComPtr<ReferenceMarkerPlacement> placement = Placement(4);
    // Filling switches the placement from walking the outline to covering the area with grid
    // points.
    placement->SetPaintOp(zoltZKRPaintOpFill);
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    // Bounds (5, -3, 32, 21): x 10, 20, 30 and y 0, 10, 20 of the step-10 grid.
    ComPtr<IZKRPath> triangle = Polyline({{5, -3}, {32, -3}, {5, 21}}, true);
    ASSERT_EQ(PlaceOn(placement.Get(), triangle.Get(), callback.Get()), S_OK);
    EXPECT_THAT(callback->Lines(), ElementsAre("PlaceMarkers(4)", "PlaceMarkers(4)",
                                               "PlaceMarkers(1)", "EndPlacement(-1)"));
    // The grid is walked row by row with x running fastest, nine points in batches of 4, 4 and 1.
    // Only the bounds count, not the outline: (30, 20) lies outside the triangle and still gets a
    // marker.
    EXPECT_THAT(Matrices(callback->Positions()),
                ElementsAre("[1 0 10; 0 1 0]", "[1 0 20; 0 1 0]", "[1 0 30; 0 1 0]",
                            "[1 0 10; 0 1 10]", "[1 0 20; 0 1 10]", "[1 0 30; 0 1 10]",
                            "[1 0 10; 0 1 20]", "[1 0 20; 0 1 20]", "[1 0 30; 0 1 20]"));

    // A multipath is placed over the bounds of all its paths; a grid line on
    // the edge counts as inside.
    ComPtr<RecordingPlacementCallback> second = RecordingPlacementCallback::Create();
    ComPtr<IZKRMultiPath> paths;
    zolt::engine::CreateMultiPath(nullptr, paths.Put());
    paths->InsertPath(-1, Polyline({{-10, 1}, {-1, 1}, {-1, 9}}, true).Get());
    paths->InsertPath(-1, Polyline({{2, 1}, {4, 1}, {4, 10}}, true).Get());
    Trelmar::DRect interest(-50, -50, 50, 50);
    ASSERT_EQ(placement->PlaceOnMultiPath(paths.Get(), &interest, 0.0, second.Get()), S_OK);
    // The joint bounds are (-10, 1, 4, 10), which leaves x = -10 and 0 and y = 10. Both -10 and 10
    // lie on an edge, and x = 0 falls in the gap between the two figures but still inside the
    // joint bounds.
    EXPECT_THAT(Matrices(second->Positions()), ElementsAre("[1 0 -10; 0 1 10]", "[1 0 0; 0 1 10]"));
}

TEST(ReferenceMarkerPlacementTest, AnAreaWithoutGridPointsEndsAtOnce) {
    ComPtr<ReferenceMarkerPlacement> placement = Placement();
    placement->SetPaintOp(zoltZKRPaintOpFill);
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    // The bounds run from 1 to 9 in both directions, so the grid lines at 0 and 10 both miss them.
    // The callback then gets no empty batch, but EndPlacement still comes.
    ComPtr<IZKRPath> small = Polyline({{1, 1}, {9, 1}, {9, 9}}, true);
    ASSERT_EQ(PlaceOn(placement.Get(), small.Get(), callback.Get()), S_OK);
    EXPECT_THAT(callback->Lines(), ElementsAre("EndPlacement(-1)"));
}

// --- settings, scaling, copies and persistence --------------------------------

TEST(ReferenceMarkerPlacementTest, ScaleMultipliesTheStep) {
    ComPtr<ReferenceMarkerPlacement> placement = Placement();
    // The default step of 10 becomes 20, so the 45 long line has positions at 0, 20 and 40, and
    // the remaining 5 is too short for another.
    EXPECT_EQ(placement->Scale(2.0), S_OK);
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    ComPtr<IZKRPath> line = Polyline({{0, 0}, {45, 0}});
    ASSERT_EQ(PlaceOn(placement.Get(), line.Get(), callback.Get()), S_OK);
    EXPECT_THAT(Matrices(callback->Positions()),
                ElementsAre("[1 0 0; 0 1 0]", "[1 0 20; 0 1 0]", "[1 0 40; 0 1 0]"));
    EXPECT_THAT(placement->ScaleCalls(), ElementsAre(2.0));
}

TEST(ReferenceMarkerPlacementTest, RefusesAStepOrBatchSizeThatWouldNeverEnd) {
    ComPtr<ReferenceMarkerPlacement> placement = Placement(5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A step of 0 would never advance. NaN compares false with every number, so a mere check for
    // step <= 0 would let it through.
    for (double step : {0.0, -1.0, nan, inf})
        EXPECT_EQ(placement->SetStep(step), E_INVALIDARG) << step;
    for (double factor : {0.0, -2.0, nan, inf})
        EXPECT_EQ(placement->Scale(factor), E_INVALIDARG) << factor;
    for (LONG size : {0, -3})
        EXPECT_EQ(placement->SetBatchSize(size), E_INVALIDARG) << size;
    // The refused calls must leave the settings alone: the step is still the default 10 and the
    // batch size the 5 given above.
    EXPECT_EQ(placement->GetSettings().step, 10.0);
    EXPECT_EQ(placement->GetSettings().batchSize, 5);
    EXPECT_EQ(placement->SetStep(2.5), S_OK);
    EXPECT_EQ(placement->GetSettings().step, 2.5);
}

// Paint op, flattening, inflate coefficients and step differ from the defaults that
// DefaultsPlaceAlongLinesEveryTen checks, so one that gets lost in a copy or a load shows up in
// ExpectConfigured. Change the two functions together.
ComPtr<ReferenceMarkerPlacement> Configured() {
    ComPtr<ReferenceMarkerPlacement> placement = ReferenceMarkerPlacement::Create();
    placement->SetPaintOp(zoltZKRPaintOpFill);
    placement->SetClipping(zoltZKRMarkerPlacementClippingSomeCorner);
    placement->SetFlattenCurves(true);
    placement->SetInflateCoefs(1.5, 2.25);
    placement->SetRotationMode(1);
    placement->SetAllowMarkerAsFill(true);
    placement->SetStep(7.5);
    placement->SetBatchSize(3);
    placement->SetSkipCount(2);
    return placement;
}

// It works through the interface alone, so it also serves copies and loaded objects whose concrete
// type the caller does not know. A failing ASSERT leaves only this function, and the calling test
// goes on.
void ExpectConfigured(IZKRMarkerPlacement* placement) {
    zoltZKRPaintOp paintOp = zoltZKRPaintOp(0);
    zoltZKRMarkerPlacementClipping clipping = zoltZKRMarkerPlacementClippingNone;
    // These start at 0, which differs from every number and flag expected below, so a getter that
    // succeeds without writing is noticed.
    short flatten = 0;
    short allow = 0;
    double scale = 0;
    double addend = 0;
    LONG mode = 0;
    ASSERT_EQ(placement->get_PaintOp(&paintOp), S_OK);
    ASSERT_EQ(placement->get_Clipping(&clipping), S_OK);
    ASSERT_EQ(placement->get_FlattenCurves(&flatten), S_OK);
    ASSERT_EQ(placement->QueryInflateCoefs(&scale, &addend), S_OK);
    ASSERT_EQ(placement->get_RotationMode(&mode), S_OK);
    ASSERT_EQ(placement->get_AllowMarkerAsFill(&allow), S_OK);
    EXPECT_EQ(paintOp, zoltZKRPaintOpFill);
    EXPECT_EQ(clipping, zoltZKRMarkerPlacementClippingSomeCorner);
    EXPECT_EQ(flatten, VARIANT_TRUE);
    EXPECT_EQ(scale, 1.5);
    EXPECT_EQ(addend, 2.25);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(allow, VARIANT_TRUE);
    // Step, batch size and skip count show in the walk: a 16 x 0 area on the
    // 7.5 grid has x = 0, 7.5, 15 in one batch of 3, then Skip(2).
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    // Fill placement uses the bounds, so an open line serves as an area without height; the grid
    // line y = 0 lies on its edge and counts. The next x after 15 would be 22.5, past the end at
    // 16.
    ComPtr<IZKRPath> area = Polyline({{0, 0}, {16, 0}});
    Trelmar::DRect interest(0, 0, 16, 16);
    ASSERT_EQ(placement->PlaceOnPath(area.Get(), &interest, 0, 0, callback.Get()), S_OK);
    EXPECT_THAT(callback->Lines(), ElementsAre("PlaceMarkers(3)", "Skip(2)", "EndPlacement(-1)"));
    EXPECT_THAT(Matrices(callback->Positions()),
                ElementsAre("[1 0 0; 0 1 0]", "[1 0 7.5; 0 1 0]", "[1 0 15; 0 1 0]"));
}

TEST(ReferenceMarkerPlacementTest, DefaultsPlaceAlongLinesEveryTen) {
    ComPtr<ReferenceMarkerPlacement> placement = ReferenceMarkerPlacement::Create();
    zoltZKRPaintOp paintOp = zoltZKRPaintOp(0);
    // -1 and the addend of 1 below differ from the expected defaults, so the getters have to write
    // them.
    short flatten = -1;
    double scale = 0;
    double addend = 1;
    ASSERT_EQ(placement->get_PaintOp(&paintOp), S_OK);
    ASSERT_EQ(placement->get_FlattenCurves(&flatten), S_OK);
    ASSERT_EQ(placement->QueryInflateCoefs(&scale, &addend), S_OK);
    EXPECT_EQ(paintOp, zoltZKRPaintOpStroke);
    EXPECT_EQ(flatten, VARIANT_FALSE);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(addend, 0.0);
    EXPECT_EQ(placement->GetSettings().step, 10.0);
}

TEST(ReferenceMarkerPlacementTest, DuplicateCopiesTheSettings) {
    ComPtr<ReferenceMarkerPlacement> placement = Configured();
    ComPtr<IZKRMarkerPlacement> copy;
    ASSERT_EQ(placement->Duplicate(copy.Put()), S_OK);
    ASSERT_TRUE(copy);
    // The cast brings both sides to the same interface, so the comparison is between like pointers
    // and shows that the copy is a separate object.
    EXPECT_NE(copy.Get(), static_cast<IZKRMarkerPlacement*>(placement.Get()));
    ExpectConfigured(copy.Get());
    placement->ScriptFailure("Duplicate", E_OUTOFMEMORY);
    EXPECT_EQ(placement->Duplicate(copy.Put()), E_OUTOFMEMORY);
    // copy held the first duplicate until now; after a failure the caller must be left with null
    // and not with the old object.
    EXPECT_EQ(copy.Get(), nullptr);
}

TEST(ReferenceMarkerPlacementTest, RoundTripsThroughObjectSaveAndLoad) {
    ComPtr<ReferenceMarkerPlacement> placement = Configured();
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    ASSERT_EQ(Qon::SaveObject(stream.Get(), static_cast<IZKRMarkerPlacement*>(placement.Get())),
              S_OK);
    LARGE_INTEGER zero{};
    // Saving leaves the position behind the data, so loading has to go back to the start.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ComPtr<IZKRMarkerPlacement> loaded;
    // The call is given only the stream and an interface pointer, so the stream itself has to tell
    // which class to create.
    ASSERT_EQ(Qon::LoadObjectAs(stream.Get(), loaded.Put()), S_OK);
    ASSERT_TRUE(loaded);
    ExpectConfigured(loaded.Get());

    ComPtr<IClone> clone;
    ASSERT_EQ(placement->Clone(clone.Put()), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(placement->IsEqual(clone.Get(), &equal), S_OK);
    EXPECT_TRUE(equal);
    // Changing the skip count from 2 to 0 is enough to make the two unequal. equal is still true
    // from the check before, so the second call has to write its answer.
    placement->SetSkipCount(0);
    placement->IsEqual(clone.Get(), &equal);
    EXPECT_FALSE(equal);
}

TEST(ReferenceMarkerPlacementTest, IsMadeByItsClassIdentifier) {
    ComPtr<IZKRMarkerPlacement> made;
    ASSERT_EQ(CoCreateInstance(CLSID_ReferenceMarkerPlacement, nullptr, CLSCTX_ALL,
                               iid_of<IZKRMarkerPlacement>(), made.PutVoid()),
              S_OK);
    ASSERT_TRUE(made);
    CLSID clsid{};
    // The object must report the same class identifier it was created by; otherwise a saved
    // placement would be loaded as something else.
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(made.Get());
    ASSERT_TRUE(persist);
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ReferenceMarkerPlacement);
}

// The block of Save with a chosen step and batch size.
std::vector<uint8_t> Block(int16_t version, double step, int32_t batchSize) {
    std::vector<uint8_t> bytes;
    // Copies the raw bytes of the value, so the type of the argument sets the width of the field.
    // The casts in the calls below are therefore part of the layout: 2 + 4 + 4 + 2 + 8 + 8 + 4 + 2
    // + 8 + 4 + 4 = 50 bytes in all.
    auto put = [&](const auto& value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(value));
    };
    put(version);
    // The load test below expects this 2 to come back as the stroke paint op, so a successful load
    // visibly replaces the fill set by Configured.
    put(int32_t(2));  // paint op
    put(int32_t(0));  // clipping
    put(int16_t(0));  // flatten
    put(1.0);         // inflate scale
    put(0.0);         // inflate addend
    put(int32_t(0));  // rotation mode
    put(int16_t(0));  // allow marker-as-fill
    put(step);
    put(batchSize);
    put(int32_t(0));  // skip count
    return bytes;
}

HRESULT LoadBytes(ReferenceMarkerPlacement* placement, const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put());
    // Load is called directly, so the stream starts with the version field and no class identifier
    // precedes it.
    return placement->Load(stream.Get());
}

TEST(ReferenceMarkerPlacementTest, LoadRefusesBadBlocksAndKeepsItsSettings) {
    // One placement takes all five bad blocks in turn, and the ExpectConfigured after them proves
    // that none of them changed a setting, not even partly.
    ComPtr<ReferenceMarkerPlacement> placement = Configured();
    EXPECT_EQ(LoadBytes(placement.Get(), Block(1, 0.0, 4)), E_FAIL) << "a step of 0";
    EXPECT_EQ(LoadBytes(placement.Get(), Block(1, std::nan(""), 4)), E_FAIL);
    EXPECT_EQ(LoadBytes(placement.Get(), Block(1, 5.0, 0)), E_FAIL) << "a batch size of 0";
    // A version other than 1 has an error code of its own; the damaged blocks give E_FAIL.
    EXPECT_EQ(LoadBytes(placement.Get(), Block(2, 5.0, 4)), ZKR_E_STREAMVERSION);
    std::vector<uint8_t> cut = Block(1, 5.0, 4);
    // Of the 50 bytes 48 remain, so every field is complete except the skip count, which has 2 of
    // its 4 bytes. The failure comes after the other fields could be read, which tests that
    // nothing is taken over early.
    cut.resize(cut.size() - 2);
    EXPECT_EQ(LoadBytes(placement.Get(), cut), E_FAIL) << "a block cut short";
    ExpectConfigured(placement.Get());

    // The same block in full length is accepted, so the refusal above was due to the missing
    // bytes.
    EXPECT_EQ(LoadBytes(placement.Get(), Block(1, 5.0, 4)), S_OK);
    EXPECT_EQ(placement->GetSettings().step, 5.0);
    EXPECT_EQ(placement->GetSettings().batchSize, 4);
    EXPECT_EQ(placement->GetSettings().paintOp, zoltZKRPaintOpStroke);
}

TEST(ReferenceMarkerPlacementTest, NullPointersAreReportedAndRefused) {
    ComPtr<ReferenceMarkerPlacement> placement = ReferenceMarkerPlacement::Create();
    ComPtr<RecordingPlacementCallback> callback = RecordingPlacementCallback::Create();
    ComPtr<IZKRPath> line = Polyline({{0, 0}, {30, 0}});
    // The capture covers all six calls, and the list below needs exactly one report for each, in
    // call order.
    zolt::AssertCapture reports;
    // The rectangle is null here as well but is not reported, since it is optional.
    EXPECT_EQ(placement->PlaceOnPath(nullptr, nullptr, 0, 0, callback.Get()), E_POINTER);
    EXPECT_EQ(placement->PlaceOnPath(line.Get(), nullptr, 0, 0, nullptr), E_POINTER);
    EXPECT_EQ(placement->PlaceOnMultiPath(nullptr, nullptr, 0, callback.Get()), E_POINTER);
    EXPECT_EQ(placement->get_PaintOp(nullptr), E_POINTER);
    // Both pointers are null, yet only "scale" is reported: the first failed check ends the call.
    EXPECT_EQ(placement->QueryInflateCoefs(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(placement->Duplicate(nullptr), E_POINTER);
    EXPECT_THAT(reports.Expressions(),
                ElementsAre("path", "callback", "multiPath", "pPaintOp", "scale", "ppiCopy"));
    EXPECT_THAT(callback->Lines(), IsEmpty());
    // Calls refused for a null pointer are not recorded, unlike those that answer with a scripted
    // failure.
    EXPECT_THAT(placement->PlacementCalls(), IsEmpty());
}

}  // namespace
