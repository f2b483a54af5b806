// The chain record forms of the local matrix and the record's composition.
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

#include "TestMarker.h"
#include "core/transform/LocalTransformationMatrix.h"

using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::Transformation2D;
using ZKR::GetLocalTransformationMatrix;
using ZKRTest::TestMarker;

namespace {

void ExpectNear(const DPoint& actual, const DPoint& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
}

// A bytewise comparison covers members the tests never set, so a stray write to one of them is
// noticed as well.
bool SameBytes(const ZKRMarkerLocalTransformationInfo& a,
               const ZKRMarkerLocalTransformationInfo& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// A marker with every part of its placement set.
void Configure(TestMarker& marker) {
    // With the frame (2, 1, 10, 5) used below, these sizes give the scale 6 / 8 = 3 / 4 = 0.75 on
    // both axes. The relative anchor becomes (0.25 * 6, -0.5 * 3) = (1.5, -1.5).
    marker.put_Width(6.0);
    marker.put_Height(3.0);
    marker.put_ShearX(0.5);
    marker.put_Rotation(0.3);
    marker.put_OffsetX(-2.0);
    marker.put_OffsetY(7.0);
    DPoint anchor{0.25, -0.5};
    marker.SetAnchorPoint(&anchor, zoltZKRUnitsRelative);
}

// The components are chosen so that exchanging neighbours moves the result, which makes the test
// sensitive to their order and not only to their presence.
TEST(RecordComposition, AppliesComponentsInChainOrder) {
    ZKRMarkerLocalTransformationInfo record;
    record.first = Transformation2D::Translation(1, 0);
    record.frameCentre = Transformation2D::Scaling(2, 1);
    record.reference = Transformation2D::Rotation(std::numbers::pi / 2);
    record.size = Transformation2D::Translation(0, 3);
    record.placement = {1, 0.5, 0, 0, 1, 0};
    record.outer = Transformation2D::Scaling(1, 5);
    const DPoint p{1.0, 1.0};

    // Works out the expected point by applying one component after another. With the reference,
    // (1, 1) goes through (2, 1), (4, 1), (-1, 4), (-1, 7) and (2.5, 7) to (2.5, 35); without it
    // the end is (6, 20).
    auto step = [&](bool withReference) {
        DPoint q = record.first.Apply(p);
        q = record.frameCentre.Apply(q);
        if (withReference)
            q = record.reference.Apply(q);
        q = record.size.Apply(q);
        q = record.placement.Apply(q);
        return record.outer.Apply(q);
    };
    // Mode word 0 brings the reference component into the composition, and -1 leaves it out.
    record.modeWord = 0;
    ExpectNear(GetLocalTransformationMatrix(record).Apply(p), step(true));
    record.modeWord = -1;
    ExpectNear(GetLocalTransformationMatrix(record).Apply(p), step(false));
    EXPECT_NE(step(true).x, step(false).x);  // the reference really changes the result
}

TEST(LocalTransformationRecord, FreshRecordComposesToTheLocalMatrix) {
    TestMarker marker;
    Configure(marker);
    const DRect frame{2.0, 1.0, 10.0, 5.0};
    ZKRMarkerLocalTransformationInfo record;
    record.modeWord = -1;
    ASSERT_EQ(marker.CalculateLocalTransformation(&frame, &record), S_OK);
    Transformation2D m;
    marker.CalculateLocalMatrix(&frame, &m);
    // Three points that are not on one line determine an affine map, so agreement on them means
    // that the whole matrices agree.
    for (const DPoint p : {DPoint(2, 1), DPoint(10, 5), DPoint(-3, 4)})
        ExpectNear(GetLocalTransformationMatrix(record).Apply(p), m.Apply(p));
    EXPECT_EQ(record.frameCentre, Transformation2D::Translation(-6, -3));
    EXPECT_EQ(record.size, Transformation2D::Scaling(0.75, 0.75));
    // The rotation is stored by itself although placement already contains it. The composition
    // must not apply this member too, or the marker would turn by 0.6 instead of 0.3.
    EXPECT_EQ(record.rotation, Transformation2D::Rotation(0.3));
}

TEST(LocalTransformationRecord, MultipliesIntoWhatTheChainGave) {
    TestMarker marker;
    Configure(marker);
    const DRect frame{2.0, 1.0, 10.0, 5.0};
    ZKRMarkerLocalTransformationInfo record;
    const Transformation2D givenSize{2, 0, 1, 0, 2, 1};
    const Transformation2D givenPlacement = Transformation2D::Translation(10, 20);
    record.frameCentre = Transformation2D::Scaling(9, 9);  // replaced, not multiplied
    record.size = givenSize;
    record.placement = givenPlacement;
    ASSERT_EQ(marker.CalculateLocalTransformation(&frame, &record), S_OK);

    EXPECT_EQ(record.frameCentre, Transformation2D::Translation(-6, -3));
    // The new scale is applied after the given matrix, so the given offset 1 shrinks to 0.75. In
    // the opposite order it would stay 1.
    EXPECT_EQ(record.size, Transformation2D::Scaling(0.75, 0.75) * givenSize);
    // The anchor (1.5, -1.5) is taken off the given translation before shear,
    // rotation and the offsets.
    Transformation2D expected = Transformation2D::Translation(8.5, 21.5);
    expected.Append({1, 0.5, 0, 0, 1, 0});
    expected.Append(Transformation2D::Rotation(0.3));
    // Adding to dx and dy moves the result after everything else. An offset put in before the
    // rotation would be turned along with the marker.
    expected.dx += -2.0;
    expected.dy += 7.0;
    const DPoint p{1.0, 2.0};
    ExpectNear(record.placement.Apply(p), expected.Apply(p));
}

TEST(LocalTransformationRecord, EmptyFramesLeaveTheRecord) {
    TestMarker marker;
    Configure(marker);
    const DRect frame{0, 0, 1, 1};
    const DRect empty;
    ZKRMarkerLocalTransformationInfo record;
    // A size other than the identity makes a reset of the record visible, not only a
    // multiplication into it.
    record.size = Transformation2D::Scaling(3, 4);
    const ZKRMarkerLocalTransformationInfo before = record;
    EXPECT_EQ(marker.CalculateLocalTransformation(&empty, &record), S_OK);
    EXPECT_TRUE(SameBytes(record, before));
    EXPECT_EQ(marker.CalculateLocalTransformationWithReference(&empty, &frame, &record), S_OK);
    EXPECT_TRUE(SameBytes(record, before));
    EXPECT_EQ(marker.CalculateLocalTransformationWithReference(&frame, &empty, &record), S_OK);
    EXPECT_TRUE(SameBytes(record, before));
}

struct ReferenceCase {
    const char* name;
    DRect reference;
    double factor;  // frame height / reference height
};

class LocalTransformationReference : public testing::TestWithParam<ReferenceCase> {};

TEST_P(LocalTransformationReference, ScalesTheReferenceAndAddsTheCentring) {
    TestMarker marker;
    Configure(marker);
    const DRect frame{2.0, 1.0, 10.0, 5.0};  // height 4
    const DRect reference = GetParam().reference;
    ZKRMarkerLocalTransformationInfo record;
    // Six different values show that the factor reaches each member, the translation included.
    record.reference = {1, 2, 3, 4, 5, 6};
    record.frameCentre = Transformation2D::Translation(1, 1);
    ASSERT_EQ(marker.CalculateLocalTransformationWithReference(&frame, &reference, &record), S_OK);
    const double k = GetParam().factor;
    EXPECT_EQ(record.reference, Transformation2D(k, 2 * k, 3 * k, 4 * k, 5 * k, 6 * k));
    // The centring (-6, -3) is added to the given translation (1, 1), whereas the form without a
    // reference replaces what was there.
    EXPECT_EQ(record.frameCentre, Transformation2D::Translation(-5, -2));
    // The size still comes from the frame and the marker, 6 / 8 and 3 / 4, and does not vary with
    // the reference.
    EXPECT_EQ(record.size, Transformation2D::Scaling(0.75, 0.75));
}

// The factors are the frame height 4 over the reference height: 4 / 16 = 0.25 and 4 / 2 = 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalTransformationReference,
    testing::Values(ReferenceCase{"Taller", {0, 0, 1, 16}, 0.25},
                    ReferenceCase{"Shorter", {0, 0, 1, 2}, 2.0},
                    // A flat reference leaves the component as it is instead of dividing by zero.
                    ReferenceCase{"Flat", {0, 3, 1, 3}, 1.0}),
    [](const testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

TEST(LocalTransformationReference, UniformFormMatchesTheMatrixInY) {
    // With the flag clear a marker's record keeps its reference component
    // and scales the frame's height to the marker height over the reference.
    TestMarker marker;
    marker.put_TransformationFlag(0);
    const DRect frame{0, 0, 4, 4};
    const DRect reference{0, 0, 4, 20};
    ZKRMarkerLocalTransformationInfo record;
    // The reference component takes part in the composition here, so it must have stayed the
    // identity. Scaled by 4 / 20 as well, it would shrink the marker twice.
    record.modeWord = 0;
    ASSERT_EQ(marker.CalculateLocalTransformationWithReference(&frame, &reference, &record), S_OK);
    Transformation2D m;
    marker.CalculateLocalMatrixWithReference(&frame, &reference, &m);
    // The point (0, 4) is centred to (-2, 2) and scaled by 0.5, so both ways must arrive at (-1,
    // 1).
    ExpectNear(GetLocalTransformationMatrix(record).Apply({0, 4}), m.Apply({0, 4}));
    EXPECT_EQ(m.m22, 0.5);  // 10 / 20
}

}  // namespace
