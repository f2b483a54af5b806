/*
 * Checks how segments and closed rings are cut to a rectangle, using one 10 x 10 square
 * throughout. A segment yields the part of its length that is visible, as two fractions from its
 * start to its end, or no value when it misses. A ring yields a new list of points, which is
 * judged by its bounds and not point by point, so the start point and order of the result stay
 * free.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "symbols/RectClipping.h"

namespace {

using ZKR::ClipRing;
using ZKR::ClipSegment;

TEST(RectClippingTest, SegmentRanges) {
    const Trelmar::DRect r(0, 0, 10, 10);
    struct Case {
        Trelmar::DPoint a, b;
        bool visible;
        double t0, t1;
    };
    // The edge belongs to the rectangle, so a segment along it or touching a corner is visible.
    // Across the corner, from (-5, 20) to (20, -5), y comes down to 10 at t = 10/25 = 0.4 and x
    // reaches 10 at t = 15/25 = 0.6.
    const Case cases[] = {
        {{1, 1}, {9, 9}, true, 0.0, 1.0},                                               // inside
        {{-10, 5}, {10, 5}, true, 0.5, 1.0},                                            // enters
        {{5, 5}, {5, 20}, true, 0.0, 1.0 / 3.0}, {{-5, 5}, {15, 5}, true, 0.25, 0.75},  // through
        {{0, 20}, {10, 20}, false, 0, 0},      // parallel, outside
        {{10, -5}, {10, 5}, true, 0.5, 1.0},   // along the edge
        {{20, 20}, {20, 20}, false, 0, 0},     // a point outside
        {{-5, 20}, {20, -5}, true, 0.4, 0.6},  // across the corner
        {{-5, 25}, {25, -5}, true, 0.5, 0.5},  // touching the corner (10, 10)
    };
    for (const Case& c : cases) {
        const auto range = ClipSegment(c.a, c.b, r);
        ASSERT_EQ(range.has_value(), c.visible) << c.a.x << "," << c.a.y;
        if (range) {
            EXPECT_DOUBLE_EQ(range->first, c.t0);
            EXPECT_DOUBLE_EQ(range->second, c.t1);
        }
    }
}

TEST(RectClippingTest, RingsFollowTheRectangleWhereTheyLeaveIt) {
    const Trelmar::DRect r(0, 0, 10, 10);
    const std::vector<Trelmar::DPoint> half = ClipRing({{-5, 2}, {5, 2}, {5, 8}, {-5, 8}}, r);
    Trelmar::DRect bounds;
    for (const Trelmar::DPoint& p : half)
        bounds.Extend(p);
    EXPECT_EQ(bounds, Trelmar::DRect(0, 2, 5, 8));

    // Fewer than three points enclose no area, so a caller can treat such a result as nothing to
    // draw. It need not be exactly empty.
    EXPECT_LT(ClipRing({{20, 20}, {30, 20}, {30, 30}}, r).size(), 3u) << "wholly outside";
    const std::vector<Trelmar::DPoint> around =
        ClipRing({{-100, -100}, {100, -100}, {100, 100}, {-100, 100}}, r);
    // Extend only ever grows the box, so the bounds of the first ring have to be cleared before it
    // is used again.
    bounds.SetEmpty();
    for (const Trelmar::DPoint& p : around)
        bounds.Extend(p);
    EXPECT_EQ(bounds, r) << "a ring around the rectangle becomes the rectangle";
}

}  // namespace
