/*
 * Checks a 2D affine transformation stored as two rows of three terms: how it maps points, vectors
 * and rectangles, and how it is multiplied, inverted and measured. Products apply the right factor
 * first, and the tests of composition and inverse both build on that order. Some results must be
 * exact, such as quarter turns and the identity test, while a product with an inverse is compared
 * within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "trelmar/Transformation2D.h"

using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::Transformation2D;

namespace {

// Walks the six terms from m11 on, which relies on their lying next to each other as doubles. The
// absolute tolerance is needed because rounding can leave a tiny value where 0 is expected, and a
// relative comparison would reject it.
void ExpectNearTerms(const Transformation2D& t, const Transformation2D& e) {
    const double* a = &t.m11;
    const double* b = &e.m11;
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-12) << i;
}

void ExpectTerms(const Transformation2D& t, const Transformation2D& e) {
    EXPECT_DOUBLE_EQ(t.m11, e.m11);
    EXPECT_DOUBLE_EQ(t.m12, e.m12);
    EXPECT_DOUBLE_EQ(t.dx, e.dx);
    EXPECT_DOUBLE_EQ(t.m21, e.m21);
    EXPECT_DOUBLE_EQ(t.m22, e.m22);
    EXPECT_DOUBLE_EQ(t.dy, e.dy);
}

// The order is m11, m12, dx, m21, m22, dy, with each offset at the end of its row. (1,2) maps to
// (13,42) as a point; as a vector it leaves out the offsets and gives (8,29).
TEST(Transformation2DTest, TermsAreStoredInTheGivenOrderAndApplied) {
    const Transformation2D t(2, 3, 5, 7, 11, 13);
    const double* terms = &t.m11;
    const double expected[6] = {2, 3, 5, 7, 11, 13};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(terms[i], expected[i]) << i;
    const DPoint p = t.Apply({1, 2});
    EXPECT_EQ(p.x, 2 * 1 + 3 * 2 + 5);
    EXPECT_EQ(p.y, 7 * 1 + 11 * 2 + 13);
    const DPoint v = t.ApplyVector({1, 2});
    EXPECT_EQ(v.x, 8);
    EXPECT_EQ(v.y, 29);
}

TEST(Transformation2DTest, ProductAppliesTheRightFactorFirst) {
    const Transformation2D move = Transformation2D::Translation(1, 0);
    const Transformation2D scale = Transformation2D::Scaling(2, 3);
    // scale first: (1,1) -> (2,3), then move -> (3,3).
    const DPoint p = (move * scale).Apply({1, 1});
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 3);
    // move first: (1,1) -> (2,1), then scale -> (4,3).
    const DPoint q = (scale * move).Apply({1, 1});
    EXPECT_EQ(q.x, 4);
    EXPECT_EQ(q.y, 3);

    // The two in-place forms differ only in order: Multiply puts its argument on the right, so it
    // acts first, and Append puts it on the left, so it acts last.
    Transformation2D a = move;
    a.Multiply(scale);  // scale first, then the old a
    EXPECT_EQ(a, move * scale);
    Transformation2D b = move;
    b.Append(scale);  // the old b first, then scale
    EXPECT_EQ(b, scale * move);
}

// The general case has the determinant 1*5 - 2*(-1) = 7, so its inverse has rounded terms. A
// determinant of 0 gives all zeros with no error, and the offsets are cleared too, so callers can
// recognise the result.
TEST(Transformation2DTest, InverseUndoesAndSingularGivesAllZeros) {
    struct Case {
        const char* name;
        Transformation2D t;
    };
    const Case invertible[] = {
        {"translation", Transformation2D::Translation(3, -4)},
        {"scale and move", {2, 0, 1, 0, 4, -2}},
        {"general", {1, 2, 3, -1, 5, 7}},
    };
    for (const Case& c : invertible) {
        SCOPED_TRACE(c.name);
        const Transformation2D round = c.t.Inverse() * c.t;
        ExpectNearTerms(round, Transformation2D());
    }
    // det = 1*4 - 2*2 = 0
    ExpectTerms(Transformation2D(1, 2, 3, 2, 4, 5).Inverse(), {0, 0, 0, 0, 0, 0});
    ExpectTerms(Transformation2D(0, 0, 1, 0, 0, 1).Inverse(), {0, 0, 0, 0, 0, 0});
    // (2,0,1; 0,4,-2)^-1 = (0.5, 0, -0.5; 0, 0.25, 0.5)
    ExpectTerms(Transformation2D(2, 0, 1, 0, 4, -2).Inverse(), {0.5, 0, -0.5, 0, 0.25, 0.5});
}

// cos(M_PI / 2) is about 6e-17 in double arithmetic, so a matrix filled straight from sin and cos
// would fail here.
TEST(Transformation2DTest, RotationsAreExactAtQuarterTurns) {
    struct Case {
        const char* name;
        double angle;
        double c, s;
    };
    const Case cases[] = {
        {"0", 0.0, 1.0, 0.0},          {"90", M_PI / 2, 0.0, 1.0},
        {"180", M_PI, -1.0, 0.0},      {"270", 3 * M_PI / 2, 0.0, -1.0},
        {"-90", -M_PI / 2, 0.0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Transformation2D r = Transformation2D::Rotation(c.angle);
        // Exact, not approximately: quarter turns must not leave 1e-16 residues.
        EXPECT_EQ(r.m11, c.c);
        // For the angles 0 and 180 this expects -0.0, which compares equal to 0.0.
        EXPECT_EQ(r.m12, -c.s);
        EXPECT_EQ(r.m21, c.s);
        EXPECT_EQ(r.m22, c.c);
        EXPECT_EQ(r.dx, 0.0);
        EXPECT_EQ(r.dy, 0.0);
    }
    const Transformation2D r30 = Transformation2D::Rotation(M_PI / 6);
    EXPECT_DOUBLE_EQ(r30.m11, std::sqrt(3.0) / 2);
    EXPECT_DOUBLE_EQ(r30.m21, 0.5);
    // About (1,1): (2,1) turns a quarter to (1,2), exactly.
    const DPoint p = Transformation2D::Rotation(M_PI / 2, {1, 1}).Apply({2, 1});
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 2.0);
}

// The scale is the root of the larger of two values, one for each diagonal of the unit square: its
// mapped squared length divided by 2, the squared length of the diagonal itself. Offsets play no
// part, and a pure rotation gives 1.
TEST(Transformation2DTest, LengthScale) {
    struct Case {
        const char* name;
        Transformation2D t;
        double scale;
    };
    const Case cases[] = {
        {"identity", Transformation2D(), 1.0},
        {"uniform 2 with move", {2, 0, 7, 0, 2, -3}, 2.0},
        // ((3+0)^2 + (0+1)^2)/2 = 5 and ((0-3)^2 + (1-0)^2)/2 = 5
        {"scale 3 by 1", Transformation2D::Scaling(3, 1), std::sqrt(5.0)},
        {"quarter turn", Transformation2D::Rotation(M_PI / 2), 1.0},
        // ((1+1)^2 + 1)/2 = 2.5 beats ((1-1)^2 + 1)/2 = 0.5
        {"shear", {1, 1, 0, 0, 1, 0}, std::sqrt(2.5)},
        // ((1-1)^2 + (1+1)^2)/2 = 2 loses to ((-1-1)^2 + (-1-1)^2)/2 = 4
        {"mirror shear", {1, -1, 0, 1, -1, 0}, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.t.LengthScale(), c.scale);
    }
}

// No tolerance is applied: an offset of 1e-300 is enough to fail. Negative zero passes because it
// compares equal to zero.
TEST(Transformation2DTest, IdentityTestIsExact) {
    EXPECT_TRUE(Transformation2D().IsIdentity());
    EXPECT_FALSE(Transformation2D(1, 0, 1e-300, 0, 1, 0).IsIdentity());
    EXPECT_FALSE(Transformation2D(1, -0.0 + 1e-17, 0, 0, 1, 0).IsIdentity());
    EXPECT_TRUE(Transformation2D(1, -0.0, 0, 0, 1, 0).IsIdentity());
}

// The corners (0,0), (2,0), (2,1) and (0,1) go to (0,0), (0,2), (-1,2) and (-1,0). Mapping only
// the minimum and maximum corners and keeping their roles would give xmin 0 and xmax -1. An empty
// rectangle stays empty.
TEST(Transformation2DTest, RectangleMapsToTheBoundsOfItsCorners) {
    const DRect r =
        Transformation2D::Rotation(M_PI / 2).ApplyToRect(DRect(0, 0, 2, 1));  // (x,y)->(-y,x)
    EXPECT_EQ(r.xmin, -1);
    EXPECT_EQ(r.ymin, 0);
    EXPECT_EQ(r.xmax, 0);
    EXPECT_EQ(r.ymax, 2);
    EXPECT_TRUE(Transformation2D::Scaling(2, 2).ApplyToRect(DRect()).IsEmpty());
}

}  // namespace
