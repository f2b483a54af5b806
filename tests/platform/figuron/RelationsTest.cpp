// Disjoint and contains on every kind of geometry, each answer checked with
// and without the segment index of an accelerated geometry.
#include <gtest/gtest.h>

#include <functional>

#include "FiguronTestShapes.h"
#include "figuron/Operator_contains.h"
#include "figuron/Operator_disjoint.h"

namespace {

using namespace figtest;

// Both rectangles go into one polygon, and the second lies wholly inside the first, so it cuts a
// hole from 3 to 7 in x and y. The cases below rely on these numbers: the square (4, 4)-(6, 6)
// falls in the hole, (1, 1)-(2, 2) lies in the rim, and (2, 4)-(4, 6) straddles the hole's edge at
// x = 3.
Ref<Geometry> WithHole() {
    Ref<Polygon> p(new Polygon());
    AddRect(*p, 0, 0, 10, 10);
    AddRect(*p, 3, 3, 7, 7);
    return p;
}

// The two answers differ in symmetry: disjoint must hold with a and b in either order, while
// a_contains_b speaks only of a around b.
struct RelationCase {
    const char* name;
    // Factories instead of ready geometries, because accelerate_geometry works on the object it is
    // given. A geometry shared between runs would carry one run's index into the next, and the
    // plain run would no longer be plain.
    std::function<Ref<Geometry>()> a;
    std::function<Ref<Geometry>()> b;
    bool disjoint;
    bool a_contains_b;
};

// CaseName uses the value as an index into its table of suffixes, so the order here and the order
// there must change together.
enum class Accelerate { none, first, second, both };

class Relations : public testing::TestWithParam<std::tuple<RelationCase, Accelerate>> {};

// Builds fresh geometries, accelerates the chosen ones and then asks both operators. The expected
// answers do not depend on the acceleration, so an index that changes a result fails here under
// the name of its case.
TEST_P(Relations, AnswerTheUsualMeaning) {
    const auto& [c, accelerate] = GetParam();
    Ref<Geometry> a = c.a();
    Ref<Geometry> b = c.b();
    const auto& disjoint = Operator_disjoint::local();
    const auto degree = Geometry_acceleration_degree::medium;
    // The assertion also runs for points, lines and empty geometries, so accelerate_geometry has
    // to return true for those kinds as well.
    if (accelerate == Accelerate::first || accelerate == Accelerate::both) {
        ASSERT_TRUE(disjoint.accelerate_geometry(*a, nullptr, degree));
    }
    if (accelerate == Accelerate::second || accelerate == Accelerate::both) {
        ASSERT_TRUE(disjoint.accelerate_geometry(*b, nullptr, degree));
    }
    // Asked both ways round, so that an index on either geometry is met both as the first and as
    // the second operand.
    EXPECT_EQ(disjoint.execute(*a, *b, nullptr), c.disjoint);
    EXPECT_EQ(disjoint.execute(*b, *a, nullptr), c.disjoint);
    // The index was requested through the disjoint operator; contains has to give the right answer
    // on the same accelerated geometries.
    EXPECT_EQ(Operator_contains::local().execute(*a, *b, nullptr), c.a_contains_b);
}

// Touching is enough to end disjointness, as SquaresSharingAnEdge shows. Containing allows a
// shared boundary (InsideSharingAnEdge) but needs more than boundary contact, so PointOnEdge is
// neither disjoint nor contained. An empty geometry is disjoint from the square and neither
// contains it nor is contained in it.
const RelationCase kCases[] = {
    {"OverlappingSquares", [] { return Rect(0, 0, 4, 4); }, [] { return Rect(2, 2, 6, 6); }, false,
     false},
    {"FarSquares", [] { return Rect(0, 0, 1, 1); }, [] { return Rect(5, 5, 6, 6); }, true, false},
    {"SquaresSharingAnEdge", [] { return Rect(0, 0, 2, 2); }, [] { return Rect(2, 0, 4, 2); },
     false, false},
    {"SmallInsideLarge", [] { return Rect(0, 0, 10, 10); }, [] { return Rect(4, 4, 5, 5); }, false,
     true},
    {"LargeAroundSmall", [] { return Rect(4, 4, 5, 5); }, [] { return Rect(0, 0, 10, 10); }, false,
     false},
    {"InsideSharingAnEdge", [] { return Rect(0, 0, 10, 10); }, [] { return Rect(0, 4, 5, 5); },
     false, true},
    {"SquareInTheHole", WithHole, [] { return Rect(4, 4, 6, 6); }, true, false},
    {"SquareAcrossTheHoleEdge", WithHole, [] { return Rect(2, 4, 4, 6); }, false, false},
    {"SquareInTheRim", WithHole, [] { return Rect(1, 1, 2, 2); }, false, true},
    {"HoleInsideSquare", [] { return Rect(2, 2, 8, 8); }, WithHole, false, false},
    {"CrossingOutlines",
     [] {
         // A flat bar and an upright one that overlap in x 4 to 5 and y 0 to 1. No corner of
         // either lies inside the other, so a test of corners alone would call them disjoint; only
         // the crossing edges give the overlap away.
         return Ring({{0, 0}, {10, 0}, {10, 1}, {0, 1}});
     },
     [] {
         return Ring({{4, -5}, {5, -5}, {5, 5}, {4, 5}});
     },
     false, false},
    {"LineCrossingSquare", [] { return Rect(0, 0, 4, 4); },
     [] {
         // Both ends lie outside the square, at x = -1 and x = 5, so the meeting has to be found
         // along the segment and not at its ends.
         return Line({{-1, 2}, {5, 2}});
     },
     false, false},
    {"LineInsideSquare", [] { return Rect(0, 0, 4, 4); },
     [] {
         return Line({{1, 1}, {3, 3}});
     },
     false, true},
    {"LineInTheHole", WithHole,
     [] {
         // Within the outer ring but wholly inside the hole, so looking at the outer ring alone
         // would answer wrongly.
         return Line({{4, 4}, {6, 6}});
     },
     true, false},
    {"LineBesideSquare", [] { return Rect(0, 0, 4, 4); },
     [] {
         return Line({{5, 0}, {5, 4}});
     },
     true, false},
    {"LinesCrossing",
     [] {
         return Line({{0, 0}, {4, 4}});
     },
     [] {
         // The two lines share the single point (2, 2), which ends disjointness but is far from
         // containment.
         return Line({{0, 4}, {4, 0}});
     },
     false, false},
    {"LineOnLine",
     [] {
         return Line({{0, 0}, {4, 0}});
     },
     [] {
         // Runs from 1 to 2 along a line that runs from 0 to 4. It shares no vertex with that
         // line, so containment has to come from overlapping segments.
         return Line({{1, 0}, {2, 0}});
     },
     false, true},
    {"PointInSquare", [] { return Rect(0, 0, 4, 4); },
     [] { return Ref<Geometry>(new Point(1, 1)); }, false, true},
    {"PointOnEdge", [] { return Rect(0, 0, 4, 4); }, [] { return Ref<Geometry>(new Point(4, 1)); },
     false, false},
    {"PointOutside", [] { return Rect(0, 0, 4, 4); }, [] { return Ref<Geometry>(new Point(1, 5)); },
     true, false},
    {"PointsPartlyOutside", [] { return Rect(0, 0, 4, 4); },
     [] {
         // (1, 1) inside is enough to end disjointness, and (9, 9) outside is enough to end
         // containment.
         return Points({{1, 1}, {9, 9}});
     },
     false, false},
    {"PointsAllInside", [] { return Rect(0, 0, 4, 4); },
     [] {
         return Points({{1, 1}, {2, 3}});
     },
     false, true},
    {"PointsInTheHole", WithHole,
     [] {
         return Points({{4, 4}, {5, 6}});
     },
     true, false},
    {"EmptyPoint", [] { return Rect(0, 0, 4, 4); }, [] { return Ref<Geometry>(new Point()); }, true,
     false},
    {"EmptyPolygon", [] { return Ref<Geometry>(new Polygon()); }, [] { return Rect(0, 0, 4, 4); },
     true, false},
    {"SquareAgainstLine",
     [] {
         // The line passes right through the square from (1, 1) to (2, 2), but a line has no area
         // and so cannot contain one.
         return Line({{0, 0}, {4, 4}});
     },
     [] { return Rect(1, 1, 2, 2); }, false, false},
};

// Makes names such as EmptyPoint_AccelBoth. GoogleTest needs them unique and made of letters,
// digits and underscores, which limits what a new row may use as its name.
std::string CaseName(const testing::TestParamInfo<std::tuple<RelationCase, Accelerate>>& info) {
    static const char* const kAccel[] = {"Plain", "AccelFirst", "AccelSecond", "AccelBoth"};
    return std::string(std::get<0>(info.param).name) + "_" +
           kAccel[static_cast<int>(std::get<1>(info.param))];
}

// Combine pairs each row with each of the four modes, so a new row in kCases adds four tests.
INSTANTIATE_TEST_SUITE_P(Shapes, Relations,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values(Accelerate::none, Accelerate::first,
                                                          Accelerate::second, Accelerate::both)),
                         CaseName);

// The point lies 0.5 to the right of the square's edge at x = 4. A tolerance of 0.25 leaves the
// gap open, and 0.5 already closes it, so a distance equal to the tolerance counts as meeting.
TEST(DisjointWithTolerance, MeetsWithinTheTolerance) {
    Ref<Polygon> square = Rect(0, 0, 4, 4);
    const Point near(4.5, 2);
    struct {
        double tolerance;
        bool disjoint;
    } cases[] = {{0.0, true}, {0.25, true}, {0.5, false}, {1.0, false}};
    for (const auto& c : cases) {
        Spatial_reference_precision_descriptor precision;
        Envelope_2D extent;
        // The extent is that of the square alone, 0 to 4; the point at x = 4.5 lies outside it and
        // must still be judged by the tolerance.
        square->query_envelope_2D(extent);
        precision.initialize_2D(extent, c.tolerance);
        const Spatial_reference sr(precision);
        EXPECT_EQ(Operator_disjoint::local().execute(*square, near, &sr), c.disjoint)
            << c.tolerance;
    }
}

// An index is tied to the coordinates it was built from, so a change to the geometry must not
// leave the old answers behind.
TEST(Acceleration, FollowsTheGeometryThroughChanges) {
    Ref<Polygon> square = Rect(0, 0, 4, 4);
    const auto& disjoint = Operator_disjoint::local();
    // Asking for the degree none is answered with false, unlike the request for medium that
    // follows.
    EXPECT_FALSE(
        disjoint.accelerate_geometry(*square, nullptr, Geometry_acceleration_degree::none));
    ASSERT_TRUE(
        disjoint.accelerate_geometry(*square, nullptr, Geometry_acceleration_degree::medium));
    // The probe spans 10 to 11 and the square 0 to 4, so they start apart. After the move by 9 the
    // square spans 9 to 13 and holds the whole probe, which turns both answers round.
    Ref<Polygon> probe = Rect(10, 10, 11, 11);
    EXPECT_TRUE(disjoint.execute(*square, *probe, nullptr));
    // Moving the accelerated square onto the probe must not answer from a stale index.
    square->apply_transformation(Trelmar::Transformation2D::Translation(9, 9));
    EXPECT_FALSE(disjoint.execute(*square, *probe, nullptr));
    EXPECT_TRUE(Operator_contains::local().execute(*square, *probe, nullptr));
}

}  // namespace
