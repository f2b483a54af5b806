// The buffer function: areas grown and shrunk, lines and points widened,
// arcs within the tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "FiguronTestShapes.h"
#include "figuron/Buffer.h"

namespace {

using namespace figtest;
constexpr double kPi = std::numbers::pi;

// The area the arcs of a buffer may lose: their length times the tolerance.
double ArcLoss(double radius, double tolerance) {
    return 2.0 * kPi * radius * tolerance;
}

TEST(Buffer, SquareGrowsWithRoundCornersAndShrinksToASquare) {
    Ref<Polygon> square = Rect(0, 0, 10, 10);
    const double tol = 0.01;
    Ref<Polygon> grown = buffer(*square, 2.0, {}, tol);
    const double exact = 100.0 + 80.0 + 4.0 * kPi;
    EXPECT_NEAR(Area(*grown), exact, ArcLoss(2, tol));
    EXPECT_LE(Area(*grown), exact + 1e-9) << "chords lie inside the true arcs";
    Envelope_2D e;
    grown->query_envelope_2D(e);
    EXPECT_NEAR(e.xmin, -2.0, 1e-9);
    EXPECT_NEAR(e.ymax, 12.0, 1e-9);

    EXPECT_NEAR(Area(*buffer(*square, -2.0, {}, tol)), 36.0, 1e-9);
    EXPECT_TRUE(buffer(*square, -6.0, {}, tol)->is_empty());
    EXPECT_TRUE(buffer(*square, -5.0, {}, tol)->is_empty()) << "exactly as wide as it shrinks";
    EXPECT_NEAR(Area(*buffer(*square, 0.0, {}, tol)), 100.0, 1e-9);

    const Buffer_style mitred{Buffer_join::miter, Buffer_end::flat};
    EXPECT_NEAR(Area(*buffer(*square, 2.0, mitred, tol)), 196.0, 1e-9);
}

TEST(Buffer, HolesGrowWhenTheAreaShrinks) {
    Ref<Polygon> frame = Rect(0, 0, 20, 20);
    AddRect(*frame, 8, 8, 12, 12, true);
    const double tol = 0.001;
    Ref<Polygon> shrunk = buffer(*frame, -1.0, {}, tol);
    // Outer 18 x 18; the hole grows by 1 on each side with quarter circles
    // at its corners: 16 + 16 + pi.
    EXPECT_NEAR(Area(*shrunk), 324.0 - 32.0 - kPi, ArcLoss(1, tol));
    ASSERT_EQ(shrunk->get_path_count(), 2u) << "an outer ring and its hole";
}

TEST(Buffer, LinesBecomeBandsAndPointsDiscs) {
    Ref<Polyline> line = Line({{0, 0}, {10, 0}});
    const double tol = 0.001;
    const Buffer_style flat{Buffer_join::round, Buffer_end::flat};
    EXPECT_NEAR(Area(*buffer(*line, 1.0, flat, tol)), 20.0, 1e-9);
    EXPECT_NEAR(Area(*buffer(*line, -1.0, flat, tol)), 20.0, 1e-9) << "the absolute distance";
    EXPECT_NEAR(Area(*buffer(*line, 1.0, {}, tol)), 20.0 + kPi, ArcLoss(1, tol));
    EXPECT_TRUE(buffer(*line, 0.0, {}, tol)->is_empty());

    Ref<Polyline> corner = Line({{0, 0}, {10, 0}, {10, 10}});
    const Buffer_style mitred{Buffer_join::miter, Buffer_end::flat};
    // The mitred L (0,-1), (11,-1), (11,10), (9,10), (9,1), (0,1): 22 + 18.
    EXPECT_NEAR(Area(*buffer(*corner, 1.0, mitred, tol)), 40.0, 1e-9);

    Ref<Multi_point> points = Points({{0, 0}, {100, 0}});
    EXPECT_NEAR(Area(*buffer(*points, 2.0, {}, tol)), 2 * 4.0 * kPi, 2 * ArcLoss(2, tol));
}

TEST(Buffer, RefusesADistanceThatIsNotFinite) {
    Ref<Polygon> square = Rect(0, 0, 10, 10);
    EXPECT_THROW(buffer(*square, std::nan(""), {}, 0.1), Geometry_exception);
    EXPECT_THROW(buffer(*square, INFINITY, {}, 0.1), Geometry_exception);
    EXPECT_TRUE(buffer(Polygon(), 3.0, {}, 0.1)->is_empty());
}

TEST(Buffer, PointsPerCircleKeepChordsWithinTheTolerance) {
    // r = 2, tolerance 0.01: a chord of angle a sags 2 (1 - cos(a / 2));
    // 0.01 allows a = 0.20008, so 2 pi / a = 31.4 rounds up to 32.
    EXPECT_EQ(buffer_points_per_circle(2.0, 0.01), 32);
    EXPECT_EQ(buffer_points_per_circle(-2.0, 0.01), 32);
    EXPECT_EQ(buffer_points_per_circle(1.0, 5.0), 8) << "a coarse tolerance";
    EXPECT_EQ(buffer_points_per_circle(1000.0, 1e-9), 720) << "bounded";
    EXPECT_EQ(buffer_points_per_circle(0.0, 0.1), 8);
}

}  // namespace
