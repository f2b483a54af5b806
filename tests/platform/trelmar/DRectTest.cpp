/*
 * Checks how a rectangle with NaN coordinates stands for "empty" and how that state passes through
 * extending, uniting, intersecting, inflating and overlap tests. The table cases copy their first
 * rectangle, change the copy in place and compare it through a shared helper. That helper asks for
 * four NaN values whenever an empty result is expected, so an operation may not leave a
 * half-emptied rectangle behind. Touching edges count as contact throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "trelmar/DRect.h"

using Trelmar::DPoint;
using Trelmar::DRect;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Stricter than IsEmpty, which looks at xmin alone.
bool AllNaN(const DRect& r) {
    return std::isnan(r.xmin) && std::isnan(r.ymin) && std::isnan(r.xmax) && std::isnan(r.ymax);
}

// NaN is not equal to itself, so two empty rectangles would fail a comparison by value; the
// expected one therefore chooses which check is made.
void ExpectRect(const DRect& actual, const DRect& expected) {
    if (expected.IsEmpty()) {
        EXPECT_TRUE(AllNaN(actual))
            << actual.xmin << " " << actual.ymin << " " << actual.xmax << " " << actual.ymax;
        return;
    }
    EXPECT_DOUBLE_EQ(actual.xmin, expected.xmin);
    EXPECT_DOUBLE_EQ(actual.ymin, expected.ymin);
    EXPECT_DOUBLE_EQ(actual.xmax, expected.xmax);
    EXPECT_DOUBLE_EQ(actual.ymax, expected.ymax);
}

// A NaN coordinate in the point makes Extend do nothing, even though its y is valid. The first
// real point sets both corners, giving a rectangle of zero size that is not empty.
TEST(DRectTest, EmptyRectangleIsFourNaNAndExtendsToThePoint) {
    DRect r;
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_TRUE(AllNaN(r));
    r.Extend({kNaN, 3.0});  // a point without position changes nothing
    EXPECT_TRUE(AllNaN(r));
    r.Extend({2.0, 3.0});
    ExpectRect(r, {2.0, 3.0, 2.0, 3.0});
    r.Extend({-1.0, 5.0});
    ExpectRect(r, {-1.0, 3.0, 2.0, 5.0});
    // Only xmin decides emptiness.
    EXPECT_TRUE(DRect(kNaN, 0.0, 1.0, 1.0).IsEmpty());
    EXPECT_FALSE(DRect(0.0, kNaN, 1.0, 1.0).IsEmpty());
}

struct PairCase {
    const char* name;
    DRect a, b, expected;
};

// Empty is the neutral element of the union. In the disjoint case each side comes from whichever
// rectangle reaches further: ymin -2 from b, ymax 1 from a.
TEST(DRectTest, UnionWithEmptyYieldsTheOther) {
    const PairCase cases[] = {
        {"empty with rect", DRect(), {0, 0, 2, 2}, {0, 0, 2, 2}},
        {"rect with empty", {0, 0, 2, 2}, DRect(), {0, 0, 2, 2}},
        {"both empty", DRect(), DRect(), DRect()},
        {"disjoint", {0, 0, 1, 1}, {3, -2, 4, 0.5}, {0, -2, 4, 1}},
        {"nested", {0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        DRect r = c.a;
        r.Union(c.b);
        ExpectRect(r, c.expected);
    }
}

// An empty B is not treated as the empty set: A stays as it was. Otherwise the larger minimum and
// smaller maximum are taken, so x in 0..1 against 2..3 gives 2..1, which is inverted. An inversion
// in y alone must clear xmin too, or the result would not count as empty. Zero width, as on a
// shared edge, is kept.
TEST(DRectTest, IntersectionLeavesAWhenEitherIsEmptyAndEmptiesWhenInverted) {
    const PairCase cases[] = {
        {"empty A stays empty", DRect(), {0, 0, 2, 2}, DRect()},
        {"empty B leaves A", {0, 0, 2, 2}, DRect(), {0, 0, 2, 2}},
        {"overlap", {0, 0, 4, 4}, {2, 1, 6, 3}, {2, 1, 4, 3}},
        {"shared edge gives a line", {0, 0, 2, 2}, {2, 0, 3, 2}, {2, 0, 2, 2}},
        {"disjoint in x", {0, 0, 1, 1}, {2, 0, 3, 1}, DRect()},
        {"disjoint in y only", {0, 0, 5, 1}, {0, 2, 5, 3}, DRect()},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        DRect r = c.a;
        r.Intersect(c.b);
        ExpectRect(r, c.expected);
    }
}

// With factor 3 and value 0.5, dx = 10 and dy = 4, so the sides move by 10.5 and 4.5. A shrink by
// 3 leaves x at 3..7 but turns y into 3..1, and one inverted axis empties the whole rectangle.
TEST(DRectTest, GrowthByInflatePairEmptiesWhenInverted) {
    struct Case {
        const char* name;
        DRect r;
        double factor, value;
        DRect expected;
    };
    // (0,0,10,4): dx = 10 (F - 1) / 2, dy = 4 (F - 1) / 2, each side moves by d + V.
    const Case cases[] = {
        {"empty stays empty", DRect(), 3.0, 1.0, DRect()},
        {"factor 2", {0, 0, 10, 4}, 2.0, 0.0, {-5, -2, 15, 6}},
        {"value only", {0, 0, 10, 4}, 1.0, 1.0, {-1, -1, 11, 5}},
        {"factor and value", {0, 0, 10, 4}, 3.0, 0.5, {-10.5, -4.5, 20.5, 8.5}},
        {"half size", {0, 0, 10, 4}, 0.5, 0.0, {2.5, 1, 7.5, 3}},
        {"factor 0 collapses to the centre", {0, 0, 10, 4}, 0.0, 0.0, {5, 2, 5, 2}},
        {"negative factor inverts", {0, 0, 10, 4}, -1.0, 0.0, DRect()},
        {"shrink past the height", {0, 0, 10, 4}, 1.0, -3.0, DRect()},
        {"NaN value", {0, 0, 10, 4}, 1.0, kNaN, DRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DRect r = c.r;
        r.Inflate(c.factor, c.value);
        ExpectRect(r, c.expected);
    }
}

// The comparison is inclusive, and each pair is tested both ways round because the result must not
// depend on the order. An empty rectangle overlaps nothing, not even another empty one.
TEST(DRectTest, OverlapIncludesEdgesAndNeverEmpty) {
    const DRect base(0, 0, 2, 2);
    struct Case {
        const char* name;
        DRect other;
        bool overlaps;
    };
    const Case cases[] = {
        {"inside", {0.5, 0.5, 1, 1}, true},      {"shared edge", {2, 0, 3, 2}, true},
        {"shared corner", {2, 2, 3, 3}, true},   {"just apart", {2.0000001, 0, 3, 2}, false},
        {"apart in y", {0, -3, 2, -0.5}, false}, {"empty", DRect(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base.IsIntersectingEx(c.other), c.overlaps);
        EXPECT_EQ(c.other.IsIntersectingEx(base), c.overlaps);
    }
    EXPECT_FALSE(DRect().IsIntersectingEx(DRect()));
    // x = 2 lies on the right edge, so the edges belong to the rectangle here as well.
    EXPECT_TRUE(base.Contains({2, 1}));
    EXPECT_FALSE(DRect().Contains({0, 0}));
}

}  // namespace
