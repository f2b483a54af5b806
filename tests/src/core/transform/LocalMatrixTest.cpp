// The local matrices of the marker transformation: frame to marker coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "TestMarker.h"

using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::Transformation2D;
using ZKRTest::TestMarker;

namespace {

// Compares member by member with a tolerance, for products that may carry rounding. Where the
// numbers come out exact, the tests use EXPECT_EQ instead.
void ExpectNear(const Transformation2D& actual, const Transformation2D& expected) {
    constexpr double eps = 1e-12;
    EXPECT_NEAR(actual.m11, expected.m11, eps);
    EXPECT_NEAR(actual.m12, expected.m12, eps);
    EXPECT_NEAR(actual.dx, expected.dx, eps);
    EXPECT_NEAR(actual.m21, expected.m21, eps);
    EXPECT_NEAR(actual.m22, expected.m22, eps);
    EXPECT_NEAR(actual.dy, expected.dy, eps);
}

// A matrix no builder would produce, to see whether one was left alone.
constexpr Transformation2D c_Sentinel{7.0, 7.0, 7.0, 7.0, 7.0, 7.0};

struct AnchorCase {
    const char* name;
    DPoint anchor;
    zoltZKRUnits units;
    Transformation2D expected;
};

class LocalMatrixAnchor : public testing::TestWithParam<AnchorCase> {};

TEST_P(LocalMatrixAnchor, CentresScalesAndMovesTheAnchor) {
    const AnchorCase& c = GetParam();
    TestMarker marker;
    DPoint anchor = c.anchor;
    marker.SetAnchorPoint(&anchor, c.units);
    const DRect frame{0.0, 0.0, 20.0, 10.0};
    Transformation2D m = c_Sentinel;
    // The frame's centre (10, 5) goes to the origin and the 20 x 10 frame is scaled to the 10 x 10
    // marker by (0.5, 1), which gives the translation (-5, -5) before the anchor is taken off.
    ASSERT_EQ(marker.CalculateLocalMatrix(&frame, &m), S_OK);
    EXPECT_EQ(m, c.expected);
}

// A relative anchor is a fraction of the marker size: 0.5 * 10 takes 5 off dx, from -5 to -10. An
// absolute one is taken as it is, so dx becomes -5.5.
INSTANTIATE_TEST_SUITE_P(
    Frame20x10, LocalMatrixAnchor,
    testing::Values(
        AnchorCase{"Centre", {0.0, 0.0}, zoltZKRUnitsRelative, {0.5, 0, -5, 0, 1, -5}},
        AnchorCase{"Relative", {0.5, 0.0}, zoltZKRUnitsRelative, {0.5, 0, -10, 0, 1, -5}},
        AnchorCase{"Absolute", {0.5, 0.0}, zoltZKRUnitsAbsolute, {0.5, 0, -5.5, 0, 1, -5}},
        // Only 1 means absolute; any other value is relative.
        AnchorCase{
            "OtherUnits", {0.5, 0.0}, static_cast<zoltZKRUnits>(7), {0.5, 0, -10, 0, 1, -5}}),
    [](const testing::TestParamInfo<AnchorCase>& info) { return info.param.name; });

TEST(LocalMatrix, EmptyFrameGivesIdentityWithoutAskingTheSize) {
    TestMarker marker;
    // Rotation and offset are set so that the identity shows the whole placement being dropped for
    // an empty frame, not only the scale.
    marker.put_Rotation(1.0);
    marker.put_OffsetX(3.0);
    Transformation2D m = c_Sentinel;
    const DRect empty;
    ASSERT_EQ(marker.CalculateLocalMatrix(&empty, &m), S_OK);
    EXPECT_TRUE(m.IsIdentity());
}

TEST(LocalMatrix, ZeroExtentKeepsScaleOne) {
    TestMarker marker;
    const DRect line{5.0, 0.0, 5.0, 10.0};  // zero width
    Transformation2D m;
    ASSERT_EQ(marker.CalculateLocalMatrix(&line, &m), S_OK);
    // A frame without width but with height 10 is not treated as empty: its centre x = 5 is still
    // moved to the origin, and the x scale stays 1 where 10 / 0 would be infinite.
    EXPECT_EQ(m, Transformation2D(1, 0, -5, 0, 1, -5));
    EXPECT_TRUE(std::isfinite(m.m11));
}

TEST(LocalMatrix, ShearRotationAndOffsetsFollowTheScale) {
    TestMarker marker;
    marker.put_ShearX(1.0);
    marker.put_Rotation(std::numbers::pi / 2);
    marker.put_OffsetX(3.0);
    marker.put_OffsetY(4.0);
    const DRect frame{0.0, 0.0, 10.0, 10.0};
    Transformation2D m;
    ASSERT_EQ(marker.CalculateLocalMatrix(&frame, &m), S_OK);
    // (10, 10): centred (5, 5), sheared (10, 5), turned a quarter (-5, 10), offset (-2, 14).
    const DPoint p = m.Apply({10.0, 10.0});
    EXPECT_EQ(p.x, -2.0);
    EXPECT_EQ(p.y, 14.0);
    // The quarter turn is built exactly: no rounding residue on the axes.
    EXPECT_EQ(m.m11, 0.0);
    // The shear puts the 1 here: the quarter turn with rows (0, -1) and (1, 0), times the shear
    // with rows (1, 1) and (0, 1), gives the rows (0, -1) and (1, 1).
    EXPECT_EQ(m.m22, 1.0);
}

TEST(LocalMatrix, HalfTurnHasExactAxes) {
    TestMarker marker;
    marker.put_Rotation(std::numbers::pi);
    EXPECT_EQ(marker.Cos(), -1.0);
    // std::sin of the double nearest to pi is about 1.2e-16, so an exact 0 needs the axis angles
    // to be treated apart from the library call.
    EXPECT_EQ(marker.Sin(), 0.0);
    const DRect frame{-5.0, -5.0, 5.0, 5.0};
    Transformation2D m;
    marker.CalculateLocalMatrix(&frame, &m);
    EXPECT_EQ(m, Transformation2D(-1, -0.0, 0, 0, -1, 0));
    // As doubles -0.0 and 0.0 compare equal, so the sign of m12, the negated sine, needs a check
    // of its own.
    EXPECT_TRUE(std::signbit(m.m12));
}

TEST(LocalMatrix, RotationTermsFollowEverySetEvenWithoutAChange) {
    TestMarker marker;
    marker.put_Rotation(0.25);
    marker.ClearChanged();
    marker.SpoilRotationTerms();
    // The angle is the same as before, so no change is flagged, yet cosine and sine must be
    // computed again or the spoiled terms would remain.
    marker.put_Rotation(0.25);
    EXPECT_FALSE(marker.IsChanged());
    EXPECT_EQ(marker.Cos(), std::cos(0.25));
    EXPECT_EQ(marker.Sin(), std::sin(0.25));
}

TEST(LocalMatrixWithReference, EitherRectangleEmptyLeavesTheMatrix) {
    TestMarker marker;
    const DRect frame{0.0, 0.0, 20.0, 10.0};
    const DRect empty;
    // The sentinel must survive in both argument orders. The plain form differs here: for an empty
    // frame it writes the identity.
    Transformation2D m = c_Sentinel;
    EXPECT_EQ(marker.CalculateLocalMatrixWithReference(&empty, &frame, &m), S_OK);
    EXPECT_EQ(m, c_Sentinel);
    EXPECT_EQ(marker.CalculateLocalMatrixWithReference(&frame, &empty, &m), S_OK);
    EXPECT_EQ(m, c_Sentinel);
}

TEST(LocalMatrixWithReference, FlagSetScalesPerAxisLikeThePlainMatrix) {
    TestMarker marker;
    const DRect frame{0.0, 0.0, 20.0, 10.0};
    const DRect reference{0.0, 0.0, 40.0, 40.0};
    Transformation2D withRef, plain;
    ASSERT_EQ(marker.CalculateLocalMatrixWithReference(&frame, &reference, &withRef), S_OK);
    marker.CalculateLocalMatrix(&frame, &plain);
    // The 40 x 40 reference has no influence while the flag is set: both matrices scale by (10 /
    // 20, 10 / 10). Scaling by the reference height would give 10 / 40 on both axes.
    EXPECT_EQ(withRef, plain);
}

struct ReferenceCase {
    const char* name;
    DRect reference;
    double factor;
};

class LocalMatrixUniformScale : public testing::TestWithParam<ReferenceCase> {};

TEST_P(LocalMatrixUniformScale, FlagClearScalesByHeightOverReferenceHeight) {
    TestMarker marker;
    marker.put_TransformationFlag(0);
    const DRect frame{0.0, 0.0, 20.0, 10.0};
    const DRect reference = GetParam().reference;
    Transformation2D m;
    ASSERT_EQ(marker.CalculateLocalMatrixWithReference(&frame, &reference, &m), S_OK);
    const double k = GetParam().factor;
    // One factor serves both axes, and the frame's centre (10, 5) is scaled with it, hence -10k
    // and -5k.
    EXPECT_EQ(m, Transformation2D(k, 0, -10 * k, 0, k, -5 * k));
}

// The factor is the marker height 10 over the reference height: 10 / 40 = 0.25 and 10 / 5 = 2. The
// reference width takes no part, as the 1 wide case shows.
INSTANTIATE_TEST_SUITE_P(
    Height10, LocalMatrixUniformScale,
    testing::Values(ReferenceCase{"Taller", {0.0, 0.0, 20.0, 40.0}, 0.25},
                    ReferenceCase{"Shorter", {0.0, 0.0, 1.0, 5.0}, 2.0},
                    // A flat reference keeps scale 1 instead of dividing by zero.
                    ReferenceCase{"Flat", {0.0, 3.0, 20.0, 3.0}, 1.0}),
    [](const testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

TEST(FramelessLocalMatrix, AnchorShearRotationOffsetsOnly) {
    TestMarker marker;
    DPoint anchor{0.5, 0.25};
    marker.SetAnchorPoint(&anchor, zoltZKRUnitsRelative);
    // Width and height count here through the relative anchor alone: (0.5 * 4, 0.25 * 8) gives the
    // (2, 2) that is taken off.
    marker.put_Width(4.0);
    marker.put_Height(8.0);
    marker.put_ShearY(2.0);
    marker.put_OffsetX(1.0);
    const DRect frame{0.0, 0.0, 100.0, 100.0};
    Transformation2D m = c_Sentinel;
    ASSERT_EQ(marker.CalculateFramelessLocalMatrix(&frame, &m), S_OK);
    // T(1, 0) * Sh(0, 2) * T(-2, -2): no centring and no scale to the frame.
    ExpectNear(m, Transformation2D(1, 0, -1, 2, 1, -6));

    const DRect empty;
    Transformation2D fromEmpty;
    marker.CalculateFramelessLocalMatrix(&empty, &fromEmpty);
    // The result does not depend on the frame, so an empty one is no special case here, unlike in
    // the other two forms.
    EXPECT_EQ(fromEmpty, m);
}

}  // namespace
