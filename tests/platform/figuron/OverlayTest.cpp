// Intersection, union, difference and simplify of areas.
#include <gtest/gtest.h>

#include "FiguronTestShapes.h"
#include "figuron/Operator_contains.h"
#include "figuron/Operator_difference.h"
#include "figuron/Operator_intersection.h"
#include "figuron/Operator_simplify.h"
#include "figuron/Operator_union.h"

namespace {

using namespace figtest;

// Two squares of area 16 share the 2 x 2 square from (2, 2) to (4, 4). That gives 4 for the
// intersection, 16 + 16 - 4 = 28 for the union and 16 - 4 = 12 for the difference.
TEST(Overlay, SetOperationsOfOverlappingSquares) {
    Ref<Polygon> a = Rect(0, 0, 4, 4);
    Ref<Polygon> b = Rect(2, 2, 6, 6);
    Ref<Geometry> both = Operator_intersection::local().execute(*a, *b, nullptr);
    Ref<Geometry> either = Operator_union::local().execute(*a, *b, nullptr);
    Ref<Geometry> rest = Operator_difference::local().execute(*a, *b, nullptr);
    EXPECT_EQ(both->get_type(), Geometry_type::polygon);
    EXPECT_DOUBLE_EQ(Area(*both), 4.0);
    EXPECT_DOUBLE_EQ(Area(*either), 28.0);
    EXPECT_DOUBLE_EQ(Area(*rest), 12.0);
    Envelope_2D e;
    both->query_envelope_2D(e);
    EXPECT_EQ(e.xmin, 2.0);
    EXPECT_EQ(e.xmax, 4.0);
    // The result's rings stand on their own: rebuilt from its vertices under
    // either fill rule they give the same area.
    for (int rule : {0, 1}) {
        // The rule is set on a clone, so each pass starts from the untouched difference.
        Ref<Polygon> copy(static_cast<Polygon*>(rest->clone().get()));
        copy->set_fill_rule(rule);
        EXPECT_DOUBLE_EQ(Area(*copy), 12.0);
    }
}

TEST(Overlay, DifferenceCanCutAHole) {
    Ref<Polygon> outer = Rect(0, 0, 10, 10);
    // 100 - 16 = 84. The hole is a second path of the same polygon, and the probe (5, 5) lies at
    // its centre.
    Ref<Geometry> ring = Operator_difference::local().execute(*outer, *Rect(3, 3, 7, 7), nullptr);
    EXPECT_DOUBLE_EQ(Area(*ring), 84.0);
    EXPECT_EQ(static_cast<Polygon&>(*ring).get_path_count(), 2u);
    EXPECT_FALSE(Operator_contains::local().execute(*ring, Point(5, 5), nullptr));
    // Squares that do not meet give an empty geometry, which can still be asked is_empty, and not
    // a null one.
    Ref<Geometry> nothing =
        Operator_intersection::local().execute(*outer, *Rect(20, 20, 21, 21), nullptr);
    EXPECT_TRUE(nothing->is_empty());
}

TEST(Overlay, RefusesOperandsThatAreNotAreas) {
    Ref<Polygon> a = Rect(0, 0, 4, 4);
    Ref<Polyline> line = Line({{0, 0}, {4, 4}});
    // The line is the second operand here and the first one below, so both positions are checked.
    EXPECT_THROW(Operator_union::local().execute(*a, *line, nullptr), Geometry_exception);
    EXPECT_THROW(Operator_intersection::local().execute(*line, *a, nullptr), Geometry_exception);
}

TEST(Simplify, ResolvesOverlappingRingsByTheFillRule) {
    Ref<Polygon> p(new Polygon());
    AddRect(*p, 0, 0, 4, 4);
    AddRect(*p, 2, 2, 6, 6);
    p->set_fill_rule(fill_rule_winding);
    // Simplifying must apply the winding rule and leave rings that no longer depend on it. Read as
    // odd-even, the source rings would lose the shared 2 x 2 square and give 24; the simplified
    // ones still give 28.
    Ref<Geometry> clean = Operator_simplify::local().execute(*p, nullptr, true);
    Ref<Polygon> asOddEven(static_cast<Polygon*>(clean->clone().get()));
    asOddEven->set_fill_rule(fill_rule_odd_even);
    EXPECT_DOUBLE_EQ(Area(*asOddEven), 28.0);
    EXPECT_DOUBLE_EQ(Area(*p), 28.0);  // the source is left alone
}

TEST(MultiPath, PartsAreAddedAsAsked) {
    Ref<Polyline> line(new Polyline());
    const Trelmar::DPoint first[] = {{0, 0}, {4, 0}, {4, 4}};
    line->add_path(first, 3, true);
    line->close_path_with_line();
    // The closing segment runs from (4, 4) back to (0, 0).
    EXPECT_TRUE(Operator_contains::local().execute(*line, Point(2, 2), nullptr));

    Ref<Polygon> area(new Polygon());
    area->add(*line, /*reverse_paths=*/true);
    // Source and target are the same object, so the paths to copy must be those present at the
    // start: one path becomes two, not more.
    area->add(*area, false);  // adding itself doubles the ring
    ASSERT_EQ(area->get_path_count(), 2u);
    EXPECT_EQ(area->get_xy(0).x, 4.0);  // reversed: (4, 4) first
    EXPECT_EQ(area->get_xy(0).y, 4.0);
    EXPECT_DOUBLE_EQ(Area(*area), 0.0);  // the ring twice cancels under even-odd
    area->set_fill_rule(fill_rule_winding);
    // The triangle (0, 0), (4, 0), (4, 4) has area 8. Both copies run the same way, so its inside
    // is wound twice, which is not zero, and counts once.
    EXPECT_DOUBLE_EQ(Area(*area), 8.0);
}

}  // namespace
