// The snap run: buckets and requests, cancellation and missing states,
// points, axis lines, grids and their data, constraints, the push forms
// and the engine path's own snapping.
#include <cmath>
#include <limits>

#include "SnapGatherSupport.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "host/HostCancelTracker.h"
#include "ostrivel/IZKRSnapResult.h"
#include "ostrivel/SnapIntersectionRecord.h"
#include "snapping/SnapCheck.h"

namespace zolt::test {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A candidate reduced to what the tests compare.
struct Found {
    ULONG type;
    double x;
    double y;
    // Squared, and in page units: a point 0.5 away gives 0.25. Where the page is twice the map,
    // 0.1 map units off gives 0.2 * 0.2.
    double distance;
    LONG id1;
    int64_t id2;
    // Type and ids must match exactly, while coordinates and distance may differ by less than 1e-9
    // to absorb rounding. A NaN in either record makes them unequal.
    bool operator==(const Found& o) const {
        return type == o.type && std::fabs(x - o.x) < 1e-9 && std::fabs(y - o.y) < 1e-9 &&
               std::fabs(distance - o.distance) < 1e-9 && id1 == o.id1 && id2 == o.id2;
    }
};

// Lets the test framework print a candidate readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << "{type " << f.type << " (" << f.x << ", " << f.y << ") d " << f.distance
               << " ids " << f.id1 << ' ' << f.id2 << '}';
}

class SnapRunTest : public SnapSystemTest {
protected:
    // The state is stored for scale 1, the scale most tests stay at. No canvas is set here, so
    // page and map units coincide unless a test brings its own canvas.
    void SetUp() override {
        SnapSystemTest::SetUp();
        ASSERT_TRUE(tracker);
        ASSERT_EQ(Snap()->putref_CancelTracker(tracker.Get()), S_OK);
        ASSERT_EQ(Snap()->put_MapScale(1.0), S_OK);
        ASSERT_EQ(Snap()->UpdateInternalState(), S_OK);
    }
    // Detaches the tracker and any canvas a test attached before the base teardown, so the snap
    // system does not keep using objects that belong to a single test.
    void TearDown() override {
        Snap()->putref_CancelTracker(nullptr);
        Snap()->putref_ZKRCanvas(nullptr);
        SnapSystemTest::TearDown();
    }

    // Adds a request and makes it current (page units as the state gives).
    ZKRSnapRequest* Request(Trelmar::DPoint cursor, double tolerance, ULONG types = 0xFF,
                            ULONG kind = 3) {
        ZKRSnapRequest* request = NewRequest(cursor, tolerance);
        request->SnapTypes = types;
        request->RequestKind = kind;
        // The count before the add is the index the new request will get. The page units are
        // worked out for the current request, so UpdateCurrentRequest must come after the index is
        // set.
        LONG count = 0;
        Snap()->GetSnapRequestCount(&count);
        EXPECT_EQ(Snap()->AddSnapRequest(request), S_OK);
        EXPECT_EQ(Snap()->put_CurrentSnapRequestIndex(count), S_OK);
        EXPECT_EQ(Object()->UpdateCurrentRequest(), S_OK);
        return request;
    }
    // Type 1 is a line through the anchor along the direction. Type 2 is a circle about the anchor
    // with the length as its radius. Only -1 for enabled turns the constraint on; a 1 counts as
    // off.
    static void Constrain(ZKRSnapRequest* request, SHORT enabled, ULONG type,
                          Trelmar::DPoint anchor, Trelmar::DPoint direction, double length = 0) {
        request->ConstraintEnabled = enabled;
        request->ConstraintType = type;
        request->ConstraintAnchor = anchor;
        request->ConstraintDirection = direction;
        request->ConstraintLength = length;
    }
    // The result's candidates, popped in rank order.
    std::vector<SnapCandidate> Popped(LONG index = 0) {
        ComPtr<IZKRSnapResult> result;
        EXPECT_EQ(Snap()->GetSnapResultAt(index, result.Put()), S_OK);
        std::vector<SnapCandidate> all;
        SnapCandidate candidate{};
        // Reading consumes: a second call for the same index gives an empty list unless another
        // run has pushed in between. The result is tested first because a failed fetch leaves it
        // null.
        while (result && result->Pop(&candidate) == S_OK)
            all.push_back(candidate);
        return all;
    }
    // Empties the result just as Popped does, so a test can use one or the other after a run, not
    // both.
    std::vector<Found> Candidates(LONG index = 0) {
        std::vector<Found> found;
        for (const SnapCandidate& c : Popped(index))
            found.push_back({ULONG(c.SnapType), c.Point.x, c.Point.y, c.Distance, c.Id1, c.Id2});
        return found;
    }
    // Objects are grouped by the map scale in force when they were added. The reference leads into
    // the live store, so tests can change ids, types or kind after adding.
    ZKR::SnapObjectVector& Bucket(double scale = 1.0) { return Object()->SnapObjects()[scale]; }
    // The point is stored for the request that is current at this moment, so call Request first.
    void AddPoint(Trelmar::DPoint p, double z = 0, SHORT hasZ = 0) {
        ASSERT_EQ(Internal2()->AddPoint(&p, z, hasZ), S_OK);
    }
    // The z travels as the third origin coordinate, and candidates of the grid carry it with HasZ
    // set.
    void AddGrid(double spacing, Trelmar::DPoint origin = {0, 0}, double angle = 0,
                 VARIANT_BOOL absolute = VARIANT_FALSE, double z = 0) {
        const double xyz[3] = {origin.x, origin.y, z};
        ASSERT_EQ(Snap()->AddSnapGrid(xyz, spacing, angle, absolute), S_OK);
    }

    ComPtr<ZKR::HostCancelTracker> tracker = ZKR::HostCancelTracker::Create();
};

// --- the run over buckets and requests ---

TEST_F(SnapRunTest, AnEmptyStoreDoesNotPoll) {
    // Polling starts with the first bucket, and without objects there is no bucket.
    EXPECT_EQ(Snap()->Snap(), S_OK);
    EXPECT_EQ(tracker->Polls(), 0);
}

TEST_F(SnapRunTest, WithoutATrackerTheRunGoesOn) {
    ASSERT_EQ(Snap()->putref_CancelTracker(nullptr), S_OK);
    Request({0, 0}, 1);
    AddPoint({0.5, 0});
    EXPECT_EQ(Snap()->Snap(), S_OK);
    EXPECT_THAT(Candidates(), ElementsAre(Found{0x01, 0.5, 0, 0.25, -1, -1}));
}

TEST_F(SnapRunTest, AnObjectOfEveryRequestRunsOncePerRequest) {
    Request({5.3, 7}, 0.5);
    Request({4.9, 1}, 0.5);
    // The line is added while request 1 is current, yet it serves both requests: each gets the
    // foot of its own cursor on x = 5. A point, by contrast, belongs to one request.
    ASSERT_EQ(Snap()->AddSnapLine(5, VARIANT_FALSE), S_OK);  // x = 5
    EXPECT_EQ(Snap()->Snap(), S_OK);
    EXPECT_THAT(Candidates(0), ElementsAre(Found{0x08, 5, 7, 0.3 * 0.3, -1, 1}));
    EXPECT_THAT(Candidates(1), ElementsAre(Found{0x08, 5, 1, 0.1 * 0.1, -1, 1}));
    LONG index = -1;
    // The run walks through both requests. Index 1 was current before it and must be current after
    // it.
    Snap()->get_CurrentSnapRequestIndex(&index);
    EXPECT_EQ(index, 1);
}

TEST_F(SnapRunTest, ObjectsOfOneRequestGoToItsResultOnly) {
    Request({0, 0}, 1);
    Request({0, 0}, 1);
    AddPoint({0.5, 0});  // stored for request 1
    EXPECT_EQ(Snap()->Snap(), S_OK);
    EXPECT_THAT(Candidates(0), IsEmpty());
    EXPECT_THAT(Candidates(1), ElementsAre(Found{0x01, 0.5, 0, 0.25, -1, -1}));
}

TEST_F(SnapRunTest, CancellationStopsAtThePollAndKeepsWhatWasPushed) {
    Request({0, 0}, 1);
    for (double x : {0.1, 0.2, 0.3})
        AddPoint({x, 0});
    // No poll may answer "go on", so the one made for the bucket already stops the run, before any
    // point is looked at.
    tracker->SetContinueAnswers(0);
    EXPECT_EQ(Snap()->Snap(), ZKR_E_CANCELED);
    EXPECT_EQ(tracker->Polls(), 1);
    EXPECT_THAT(Candidates(), IsEmpty());

    // The bucket and two objects go on; the poll before the third stops.
    tracker->SetContinueAnswers(3);
    EXPECT_EQ(Snap()->Snap(), ZKR_E_CANCELED);
    EXPECT_THAT(Candidates(), ElementsAre(Found{0x01, 0.1, 0, 0.1 * 0.1, -1, -1},
                                          Found{0x01, 0.2, 0, 0.2 * 0.2, -1, -1}));
}

TEST_F(SnapRunTest, AMissingStateFailsAfterTheBucketsBeforeIt) {
    Request({0, 0}, 1);
    AddPoint({0.5, 0});
    // Stored in a second bucket, for a scale that has no state. The run cannot get past that
    // bucket.
    ASSERT_EQ(Snap()->put_MapScale(3.0), S_OK);  // no state at 3
    AddPoint({0.25, 0});
    // The test does not assume which bucket comes first. If the one at scale 1 does, its candidate
    // is kept although the run fails later; otherwise the run fails before pushing anything.
    bool stateFirst = Object()->SnapObjects().begin()->first == 1.0;
    EXPECT_EQ(Snap()->Snap(), E_FAIL);
    if (stateFirst)
        EXPECT_THAT(Candidates(), ElementsAre(Found{0x01, 0.5, 0, 0.25, -1, -1}));
    else
        EXPECT_THAT(Candidates(), IsEmpty());
    double scale = 0;
    Snap()->get_MapScale(&scale);
    EXPECT_EQ(scale, 3.0);
}

TEST_F(SnapRunTest, TheMapScaleIsTheLastBucketsAfterTheRun) {
    Request({0, 0}, 1);
    AddPoint({0.5, 0});
    ASSERT_EQ(Snap()->put_MapScale(2.0), S_OK);
    ASSERT_EQ(Snap()->UpdateInternalState(), S_OK);
    AddPoint({0.25, 0});
    // A scale with neither bucket nor state. The run sets the map scale for each bucket and does
    // not put this one back.
    ASSERT_EQ(Snap()->put_MapScale(9.0), S_OK);
    double last = 0;
    // Takes the last key in the store's own iteration order, so the test holds whatever that order
    // is.
    for (const auto& bucket : Object()->SnapObjects())
        last = bucket.first;
    EXPECT_EQ(Snap()->Snap(), S_OK);
    double scale = 0;
    EXPECT_EQ(Snap()->get_MapScale(&scale), S_OK);
    EXPECT_EQ(scale, last);
    // Both buckets reached the one request; the nearer point ranks first.
    EXPECT_THAT(Candidates(), ElementsAre(Found{0x01, 0.25, 0, 0.0625, -1, -1},
                                          Found{0x01, 0.5, 0, 0.25, -1, -1}));
}

TEST_F(SnapRunTest, TangentDataGoesIntoEachBucketsPageUnits) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_Transformation(&twice);
    ASSERT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    ASSERT_EQ(Snap()->put_MapScale(2.0), S_OK);
    ASSERT_EQ(Snap()->UpdateInternalState(), S_OK);
    Request({0, 0}, 1);
    // The line is far from the cursor and yields nothing. It is there so that a bucket exists at
    // scale 2, as the tangent points are transformed while a bucket is run.
    ASSERT_EQ(Snap()->AddSnapLine(100, VARIANT_TRUE), S_OK);
    ComPtr<IZKRSnapTangentData> tangents;
    ASSERT_EQ(Snap()->get_ZKRSnapTangentData(tangents.Put()), S_OK);
    const Trelmar::DPoint p{1.5, -3};
    // The points are added to the snap system's own data object, so nothing has to be handed back
    // before the run. Doubling takes (1.5, -3) to (3, -6).
    ASSERT_EQ(tangents->AddPoint(&p), S_OK);
    EXPECT_EQ(Snap()->Snap(), S_OK);
    Trelmar::DPoint page;
    ASSERT_EQ(tangents->GetTransformedPoint(0, &page), S_OK);
    EXPECT_EQ(page.x, 3.0);
    EXPECT_EQ(page.y, -6.0);
    tangents->Clear();
}

TEST_F(SnapRunTest, AnUnknownObjectKindIsReportedAndTheRunGoesOn) {
    Request({0, 0}, 1);
    AddPoint({0.5, 0});
    AddPoint({0.25, 0});
    // Spoils the nearer-to-first of the two stored points by giving it a kind the run does not
    // know. The other must still be snapped.
    Bucket()[0].Kind = 9;
    ExpectReport("false");
    EXPECT_EQ(Snap()->Snap(), S_OK);
    EXPECT_THAT(Candidates(), ElementsAre(Found{0x01, 0.25, 0, 0.0625, -1, -1}));
}

// --- points ---

TEST_F(SnapRunTest, PointsWithinTheToleranceOnlyCarryTheObjectsIds) {
    // The tolerance is exclusive: a point at 3 is left out and one at 2.999 is taken. The second
    // object's ids and z must reach the candidate unchanged.
    Request({0, 0}, 3);
    AddPoint({3, 0}, 4.5, -1);      // exactly at the tolerance
    AddPoint({2.999, 0}, 4.5, -1);  // just inside
    Bucket()[1].Id1 = 7;
    Bucket()[1].Id2 = 9;
    Bucket()[1].SnapTypes = 0x04;  // a point pushes 0x01 whatever its types
    EXPECT_EQ(Snap()->Snap(), S_OK);
    const std::vector<SnapCandidate> popped = Popped();
    ASSERT_EQ(popped.size(), 1u);
    EXPECT_EQ(popped[0].SnapType, zoltZKRSnapTypePoint);
    EXPECT_EQ(popped[0].Point.x, 2.999);
    EXPECT_EQ(popped[0].Id1, 7);
    EXPECT_EQ(popped[0].Id2, 9);
    EXPECT_EQ(popped[0].Z, 4.5);
    EXPECT_EQ(popped[0].HasZ, -1);
    EXPECT_DOUBLE_EQ(popped[0].Distance, 2.999 * 2.999);
}

TEST_F(SnapRunTest, APointOfTheSymbolTakesTheSecondBandAndTheRequestIsRestored) {
    // The run lends each object its own kind: 2 for a point stored under the symbol, 1 for one
    // under the geometry. Band 1 becomes 6 under kind 2, so the geometry's point at 0.6 beats the
    // symbol's at 0.5. Afterwards the request must have its own kind 3 and types 0x3F back.
    ZKRSnapRequest* request = Request({0, 0}, 1, 0x3F, 3);
    ASSERT_EQ(Internal2()->put_CurrentSnapRequestType(zoltZKRSnapRequestTypeSymbol), S_OK);
    AddPoint({0.5, 0});
    ASSERT_EQ(Internal2()->put_CurrentSnapRequestType(zoltZKRSnapRequestTypeGeometry), S_OK);
    AddPoint({0.6, 0});
    Bucket()[1].SnapTypes = 0x02;
    EXPECT_EQ(Snap()->Snap(), S_OK);
    const std::vector<SnapCandidate> popped = Popped();
    ASSERT_EQ(popped.size(), 2u);
    // The geometry's point ranks first though it is farther.
    EXPECT_EQ(popped[0].Point.x, 0.6);
    EXPECT_EQ(popped[0].RequestKind, 1u);
    EXPECT_EQ(popped[0].Priority, 1u);
    EXPECT_EQ(popped[1].Point.x, 0.5);
    EXPECT_EQ(popped[1].RequestKind, 2u);
    EXPECT_EQ(popped[1].Priority, 6u);
    EXPECT_EQ(request->RequestKind, 3u);
    EXPECT_EQ(request->SnapTypes, 0x3Fu);
}

// --- axis lines ---

struct AxisCase {
    const char* name;
    // An x for a vertical line and a y for a horizontal one. The candidate's second id tells them
    // apart: 1 for vertical, 0 for horizontal.
    double coordinate;
    VARIANT_BOOL horizontal;
    Trelmar::DPoint cursor;
    std::vector<Found> expected;
};

TEST_F(SnapRunTest, AxisLinesGiveTheirFootPoint) {
    // The foot keeps the cursor's other coordinate: (5.3, 7) on x = 5 gives (5, 7) at 0.3 squared.
    // A cursor exactly 0.5 away gives nothing, as the tolerance is exclusive here too.
    const AxisCase cases[] = {
        {"x = 5", 5, VARIANT_FALSE, {5.3, 7}, {{0x08, 5, 7, 0.3 * 0.3, -1, 1}}},
        {"y = 5", 5, VARIANT_TRUE, {1, 5.4}, {{0x08, 1, 5, 0.4 * 0.4, -1, 0}}},
        {"exactly at the tolerance", 5, VARIANT_FALSE, {5.5, 7}, {}},
        {"far off", 5, VARIANT_TRUE, {5, 7}, {}},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The snap system is shared by the cases. Without both clears the objects of earlier cases
        // would snap again, and the new request would not get index 0, the one Candidates reads.
        ASSERT_EQ(Snap()->ClearSnapObjects(), S_OK);
        ASSERT_EQ(Snap()->ClearSnapRequests(), S_OK);
        Request(c.cursor, 0.5);
        ASSERT_EQ(Snap()->AddSnapLine(c.coordinate, c.horizontal), S_OK);
        EXPECT_EQ(Snap()->Snap(), S_OK);
        EXPECT_EQ(Candidates(), c.expected);
    }
}

TEST_F(SnapRunTest, AxisLinesGoThroughTheMapToPageMatrix) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    // Page = 2 * map + (1, 0): the line x = 5 is x = 11 on the page.
    const Trelmar::Transformation2D m{2, 0, 1, 0, 2, 0};
    canvas->put_Transformation(&m);
    ASSERT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    // The state holds the matrices, so it is stored anew once the canvas is in place. The
    // candidate's distance stays in page units, 0.2 squared, while its point goes back to map
    // units.
    ASSERT_EQ(Snap()->put_MapScale(4.0), S_OK);
    ASSERT_EQ(Snap()->UpdateInternalState(), S_OK);
    Request({5.1, 3}, 0.5);  // page cursor (11.2, 6), tolerance 1
    ASSERT_EQ(Snap()->AddSnapLine(5, VARIANT_FALSE), S_OK);
    EXPECT_EQ(Snap()->Snap(), S_OK);
    // The page foot (11, 6) goes back to map units (5, 3).
    EXPECT_THAT(Candidates(), ElementsAre(Found{0x08, 5, 3, 0.2 * 0.2, -1, 1}));
}

// --- constraints ---

TEST_F(SnapRunTest, AxisLinesCrossAConstraintThatIsExactlyOn) {
    struct Case {
        const char* name;
        SHORT enabled;
        ULONG type;
        Trelmar::DPoint anchor, direction;
        // Passed on as the constraint's length, which matters for the circle alone.
        double radius;
        double line;
        Trelmar::DPoint cursor;
        std::vector<Found> expected;
    };
    // With the constraint on, the crossing replaces the foot point and has type 0x20. The parallel
    // line shows that there is no falling back: x = 5 is just 0.1 away, yet nothing is pushed. In
    // the first case y = 7 meets x = 5 at (5, 7), 0.3 and 0.1 from the cursor, which makes 0.09 +
    // 0.01.
    const Case cases[] = {
        {"a crossing line",
         -1,
         1,
         {0, 7},
         {1, 0},
         0,
         5,
         {5.3, 7.1},
         {{0x20, 5, 7, 0.09 + 0.01, -1, 1}}},
        {"a parallel line", -1, 1, {0, 0}, {0, 1}, 0, 5, {5.1, 7}, {}},
        // The circle about the origin of radius 5 touches x = 5 at (5, 0).
        {"a touching circle",
         -1,
         2,
         {0, 0},
         {1, 0},
         5,
         5,
         {5.2, 0.1},
         {{0x20, 5, 0, 0.04 + 0.01, -1, 1}}},
        // x = 3 crosses it at (3, 4) and (3, -4); only the first is near.
        {"a crossed circle", -1, 2, {0, 0}, {1, 0}, 5, 3, {3, 3.8}, {{0x20, 3, 4, 0.04, -1, 1}}},
        {"an unknown constraint type", -1, 7, {0, 7}, {1, 0}, 0, 5, {5, 7}, {}},
        // Not exactly on: the foot point instead.
        {"constraint 1 is ignored",
         1,
         1,
         {0, 7},
         {1, 0},
         0,
         5,
         {5.3, 7.1},
         {{0x08, 5, 7.1, 0.09, -1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Snap()->ClearSnapObjects(), S_OK);
        ASSERT_EQ(Snap()->ClearSnapRequests(), S_OK);
        // Nothing here makes the request current or updates its page units; the run has to do that
        // by itself.
        ZKRSnapRequest* request = NewRequest(c.cursor, 0.5);
        request->RequestKind = 3;
        Constrain(request, c.enabled, c.type, c.anchor, c.direction, c.radius);
        ASSERT_EQ(Snap()->AddSnapRequest(request), S_OK);
        ASSERT_EQ(Snap()->AddSnapLine(c.line, VARIANT_FALSE), S_OK);
        EXPECT_EQ(Snap()->Snap(), S_OK);
        EXPECT_EQ(Candidates(), c.expected);
    }
}

// --- grids ---

struct GridCase {
    const char* name;
    double spacing;
    Trelmar::DPoint cursor;
    double tolerance;
    std::vector<Found> expected;
};

TEST_F(SnapRunTest, GridsSnapToNodesAndToTheirLines) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The nearest node is tried first and gets second id 1. If it is out of reach, the feet on the
    // two grid lines through that node are tried, with second id 0, and the nearer one is taken.
    // For (14, 4) the node is (10, 0) and both feet are 4 away, so nothing is found. An unusable
    // spacing gives no candidate and no failure.
    const GridCase cases[] = {
        // 25 / 10 rounds to 2 (halves to even): the node (20, 0) is 5 away,
        // the foot on y = 0 is the cursor itself.
        {"foot on a grid line", 10, {25, 0}, 1, {{0x80, 25, 0, 0, -1, 0}}},
        // With a wide tolerance the node is taken: 20, not 30.
        {"halves to even below", 10, {25, 0}, 6, {{0x80, 20, 0, 25, -1, 1}}},
        {"halves to even above", 10, {35, 0}, 6, {{0x80, 40, 0, 25, -1, 1}}},
        {"a node", 10, {19.5, 0.3}, 1, {{0x80, 20, 0, 0.25 + 0.09, -1, 1}}},
        // The foot on x = 20 is nearer than the one on y = 0.
        {"the nearer line", 10, {20.2, 3}, 1, {{0x80, 20, 3, 0.04, -1, 0}}},
        {"nothing near", 10, {14, 4}, 1, {}},
        // Far beyond 32-bit node indices.
        {"a far node", 1, {3e9 + 0.25, 0.25}, 1, {{0x80, 3e9, 0, 0.125, -1, 1}}},
        {"zero spacing", 0, {25, 0}, 1, {}},
        {"infinite spacing", inf, {25, 0}, 1, {}},
        {"NaN spacing", std::nan(""), {25, 0}, 1, {}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Snap()->ClearSnapObjects(), S_OK);
        ASSERT_EQ(Snap()->ClearSnapRequests(), S_OK);
        Request(c.cursor, c.tolerance);
        AddGrid(c.spacing);
        EXPECT_EQ(Snap()->Snap(), S_OK);
        EXPECT_EQ(Candidates(), c.expected);
    }
}

TEST_F(SnapRunTest, GridsIgnoreAConstraintNotExactlyOnAndCrossOneThatIs) {
    ZKRSnapRequest* request = Request({24.5, 0.2}, 1);
    // Enabled is 1, which counts as off, so the grid snaps as usual: the node (20, 0) is 4.5 away,
    // and the foot on y = 0 is taken at 0.2 squared.
    Constrain(request, 1, 1, {24, -5}, {0, 1});
    AddGrid(10);
    EXPECT_EQ(Snap()->Snap(), S_OK);
    EXPECT_THAT(Candidates(), ElementsAre(Found{0x80, 24.5, 0, 0.04, -1, 0}));

    // Exactly on: the line y = 0 through the node (20, 0) crosses x = 24 at
    // (24, 0); the line x = 20 runs parallel to it.
    request->ConstraintEnabled = -1;
    EXPECT_EQ(Snap()->Snap(), S_OK);
    EXPECT_THAT(Candidates(), ElementsAre(Found{0x20, 24, 0, 0.25 + 0.04, -1, 0}));
}

TEST_F(SnapRunTest, GridLinesJoinTheCrossingsWhenAsked) {
    ZKRSnapRequest* request = Request({25, 0.2}, 1, 0x80);
    AddGrid(10, {0, 0}, 0, VARIANT_FALSE, 3.0);
    ComPtr<IZKRSnapIntersectionData> data;
    // The data object is fetched once and stays valid over both runs, so it shows what each run
    // adds.
    ASSERT_EQ(Internal()->get_ZKRSnapIntersectionDataGeometric(data.Put()), S_OK);
    EXPECT_EQ(Snap()->Snap(), S_OK);
    LONG count = -1;
    EXPECT_EQ(data->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    // This also empties the result before the second run.
    const std::vector<SnapCandidate> popped = Popped();
    ASSERT_EQ(popped.size(), 1u);
    EXPECT_EQ(popped[0].Z, 3.0);
    EXPECT_EQ(popped[0].HasZ, -1);

    // With 0x20 the grid line through the foot, one spacing either way.
    request->SnapTypes = 0xA0;
    EXPECT_EQ(Snap()->Snap(), S_OK);
    ASSERT_EQ(data->get_Count(&count), S_OK);
    ASSERT_EQ(count, 1);
    SnapIntersectionRecord record{};
    ASSERT_EQ(data->GetAt(0, &record), S_OK);
    EXPECT_EQ(record.Kind, 1u);
    // The foot of the cursor is (25, 0) and the spacing is 10, so the segment runs from 15 to 35
    // at the grid's z.
    EXPECT_THAT(record.Start, ElementsAre(15.0, 0.0, 3.0));
    EXPECT_THAT(record.End, ElementsAre(35.0, 0.0, 3.0));
}

TEST_F(SnapRunTest, GridDataPointsGiveCrossingsOnTheSecondBaseWhenTheNodeMissed) {
    // No node, line or foot of the grid is within 1 of (13, 4).
    Request({13, 4}, 1);
    // The node is (10, 0), and its two lines pass the cursor at distances 3 and 4, so the grid
    // alone yields nothing and the data point has to supply the candidates.
    AddGrid(10);
    ComPtr<IZKRSnapTangentData> points;
    ASSERT_EQ(Snap()->get_ZKRSnapGridData(points.Put()), S_OK);
    const Trelmar::DPoint p{13, 4.5};
    ASSERT_EQ(points->AddPoint(&p), S_OK);
    EXPECT_EQ(Snap()->Snap(), S_OK);
    // p's foot on y = 0 is (13, 0), whose line x = 13 passes the cursor;
    // p's foot on x = 10 is (10, 4.5), whose line y = 4.5 passes 0.5 away.
    EXPECT_THAT(Candidates(), UnorderedElementsAre(Found{0x80, 13, 4, 0, -1, 2},
                                                   Found{0x80, 13, 4.5, 0.25, -1, 2}));
    points->Clear();
}

TEST_F(SnapRunTest, AScaledGridFrameStillCrossesACircleWhereItIs) {
    // The secondary transformation doubles: the grid's directions are (2, 0) and (0, 2).
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_Transformation133(&twice);
    ASSERT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    ASSERT_EQ(Snap()->put_MapScale(5.0), S_OK);
    ASSERT_EQ(Snap()->UpdateInternalState(), S_OK);
    // The node is the origin; the circle about (3, 4) of radius 5 passes it.
    ZKRSnapRequest* request = NewRequest({1, 1}, 1.5);
    // The circle passes the origin since 3 * 3 + 4 * 4 = 25. The cursor (1, 1) is at squared
    // distance 2 from it, inside 1.5 squared = 2.25, while (6, 0) and (0, 8) are far outside. Both
    // grid lines push the origin, and equal candidates are not merged.
    request->RequestKind = 3;
    Constrain(request, -1, 2, {3, 4}, {1, 0}, 5);
    ASSERT_EQ(Snap()->AddSnapRequest(request), S_OK);
    AddGrid(10);
    EXPECT_EQ(Snap()->Snap(), S_OK);
    // The x axis crosses at (0, 0) and (6, 0), the y axis at (0, 0) and (0, 8).
    EXPECT_THAT(Candidates(),
                ElementsAre(Found{0x20, 0, 0, 2, -1, 0}, Found{0x20, 0, 0, 2, -1, 0}));
}

// --- the push forms ---

TEST_F(SnapRunTest, PushesNeedACurrentResult) {
    Request({0, 0}, 1);
    // With one request, -1 and 1 are the nearest indices outside the range on either side. The
    // pushes answer S_FALSE and not a failure code, so a caller testing with FAILED goes on.
    for (LONG index : {-1, 1}) {
        SCOPED_TRACE(index);
        ASSERT_EQ(Snap()->put_CurrentSnapRequestIndex(index), S_OK);
        ExpectReport(
            "m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
            "m_SnapResultArray.size()");
        EXPECT_EQ(Internal()->PushCandidate({0, 0}, 0, 0, zoltZKRSnapTypePoint, 0), S_FALSE);
        ExpectReport(
            "m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
            "m_SnapResultArray.size()");
        EXPECT_EQ(
            Internal()->PushCandidateWithNormal({0, 0}, 0, {1, 0}, 2, zoltZKRSnapTypeTangent, 0),
            S_FALSE);
    }
    ASSERT_EQ(Snap()->put_CurrentSnapRequestIndex(0), S_OK);
    // Index 0 is valid again, so the normal and its value must arrive in the record as given.
    EXPECT_EQ(
        Internal()->PushCandidateWithNormal({0.5, 0}, 2, {1, 0}, 3, zoltZKRSnapTypeTangent, 0.25),
        S_OK);
    const std::vector<SnapCandidate> popped = Popped();
    ASSERT_EQ(popped.size(), 1u);
    EXPECT_EQ(popped[0].Normal.x, 1.0);
    EXPECT_EQ(popped[0].NormalValue, 3.0);
}

// --- paths ---

struct PathSnapCase {
    const char* name;
    // Selects what the path may offer, one bit in each case, so that no other kind of candidate
    // can hide a miss.
    ULONG types;
    Trelmar::DPoint cursor;
    SHORT constraint;
    ULONG constraintType;
    Trelmar::DPoint anchor, direction;
    double radius;
    std::vector<Found> expected;
};

// Bit 0x02 covers the path's ends and 0x04 its vertices, so (10, 10) is found by the second alone.
// The closing side from (0, 10) to (0, 0) counts as a segment, with midpoint (0, 5). Crossings
// need the constraint switched on: x = 3 meets the bottom side at (3, 0), 0.1 and 0.2 from the
// cursor, which makes 0.05.
TEST_F(SnapRunTest, AStraightPathSnapsItself) {
    // The square (0, 0)-(10, 10), closed; tolerance 0.5.
    const PathSnapCase cases[] = {
        {"end points", 0x02, {0.2, 9.9}, 0, 0, {}, {}, 0, {{0x02, 0, 10, 0.05, 4, 5}}},
        {"not a middle vertex as an end", 0x02, {10.1, 10.2}, 0, 0, {}, {}, 0, {}},
        {"vertices", 0x04, {10.1, 10.2}, 0, 0, {}, {}, 0, {{0x04, 10, 10, 0.05, 4, 5}}},
        {"midpoints", 0x10, {5.1, 0.2}, 0, 0, {}, {}, 0, {{0x10, 5, 0, 0.05, 4, 5}}},
        {"the closing segment's midpoint",
         0x10,
         {0.2, 5.1},
         0,
         0,
         {},
         {},
         0,
         {{0x10, 0, 5, 0.05, 4, 5}}},
        {"the nearest edge point", 0x08, {3, 0.3}, 0, 0, {}, {}, 0, {{0x08, 3, 0, 0.09, 4, 5}}},
        {"exactly at the tolerance", 0x08, {3, 0.5}, 0, 0, {}, {}, 0, {}},
        {"crossing a constraint line",
         0x20,
         {3.1, 0.2},
         -1,
         1,
         {3, -5},
         {0, 1},
         0,
         {{0x20, 3, 0, 0.05, 4, 5}}},
        {"touching a constraint circle",
         0x20,
         {5.1, 0.2},
         -1,
         2,
         {5, 5},
         {1, 0},
         5,
         {{0x20, 5, 0, 0.05, 4, 5}}},
        {"crossings need the constraint on", 0x20, {3.1, 0.2}, 0, 1, {3, -5}, {0, 1}, 0, {}},
    };
    for (const PathSnapCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Snap()->ClearSnapObjects(), S_OK);
        ASSERT_EQ(Snap()->ClearSnapRequests(), S_OK);
        ZKRSnapRequest* request = NewRequest(c.cursor, 0.5);
        request->RequestKind = 3;
        request->SnapTypes = c.types;
        Constrain(request, c.constraint, c.constraintType, c.anchor, c.direction, c.radius);
        ASSERT_EQ(Snap()->AddSnapRequest(request), S_OK);
        // AddSnapGeometry works for the current request, and the types asked for decide which
        // objects it stores, so the request must be complete and current before the geometry is
        // added.
        ASSERT_EQ(Snap()->put_CurrentSnapRequestIndex(0), S_OK);
        ASSERT_EQ(Object()->UpdateCurrentRequest(), S_OK);
        ASSERT_EQ(Internal2()->AddSnapGeometry(nullptr, Geo(Square(0, 0, 10)).Get()), S_OK);
        // The ids are written into the stored object so that each expected candidate can show they
        // were carried over.
        Bucket()[0].Id1 = 4;
        Bucket()[0].Id2 = 5;
        EXPECT_EQ(Snap()->Snap(), S_OK);
        EXPECT_EQ(Candidates(), c.expected);
    }
}

TEST_F(SnapRunTest, CurvedPathObjectsGoToCurveSnappingNotToThePath) {
    // The types 0x3F divide into the crossing bit 0x20 and the remaining 0x1F, which is why two
    // objects are stored for the one curve.
    Request({0.1, 0.1}, 1, 0x3F);
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ASSERT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    // The crossing object (0x20) and the curve object (0x1F) of an arch from (0, 0).
    ASSERT_EQ(Internal2()->AddSnapGeometry(nullptr, Geo(Arch(0, 0)).Get()), S_OK);
    ASSERT_EQ(Bucket().size(), 2u);
    EXPECT_EQ(Snap()->Snap(), S_OK);
    // Had the path snapped the curve object itself, its start (0, 0) would be a candidate.
    EXPECT_THAT(Candidates(), IsEmpty());

    // Flattened, a constrained arch crosses the line x = 5 near its top (5, 7.5).
    ZKRSnapRequest* request = nullptr;
    ASSERT_EQ(Snap()->GetSnapRequestAt(0, &request), S_OK);
    // Changes the request already in the snap system. This must precede AddSnapGeometry, which now
    // stores a single object because only 0x20 is asked for.
    request->CursorPosition = {5, 7.4};
    request->SnapTypes = 0x20;
    Constrain(request, -1, 1, {5, 0}, {0, 1});
    ASSERT_EQ(Snap()->ClearSnapObjects(), S_OK);
    ASSERT_EQ(Internal2()->AddSnapGeometry(nullptr, Geo(Arch(0, 0)).Get()), S_OK);
    ASSERT_EQ(Bucket().size(), 1u);
    EXPECT_EQ(Snap()->Snap(), S_OK);
    const std::vector<Found> found = Candidates();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].type, 0x20u);
    // The constraint line fixes x, so it must be almost exact. The height comes from a chord of
    // the flattened curve, hence the wider allowance of 0.125.
    EXPECT_THAT(found[0].x, DoubleNear(5, 1e-9));
    EXPECT_THAT(found[0].y, DoubleNear(7.5, 0.125));
}

TEST_F(SnapRunTest, ThePathPollsOncePerFigure) {
    // The tolerance of 100 puts each vertex of both figures within reach, so the number of
    // candidates shows how far the path got.
    Request({0, 0}, 100, 0x04);
    ComPtr<IZKRPath> twoFigures = Square(0, 0, 1);
    twoFigures->MoveToXY(5, 5);
    twoFigures->LineToXY(6, 5);
    // The poll for the first figure goes on and the poll for the second stops, which accounts for
    // two polls.
    tracker->SetContinueAnswers(1);
    // Calls the path directly and not through the run, so it depends on the current request that
    // Request has set up.
    EXPECT_EQ(twoFigures->VisualSnap(Internal().Get()), ZKR_E_CANCELED);
    EXPECT_EQ(tracker->Polls(), 2);
    // The first figure's four vertices were pushed before the stop.
    EXPECT_EQ(Candidates().size(), 4u);
    EXPECT_EQ(twoFigures->VisualSnap(nullptr), E_POINTER);
    ExpectReport("snapSystem");
}

}  // namespace
}  // namespace zolt::test
