// Size, frame, anchor and flag behaviour of the marker transformation.
#include <gtest/gtest.h>

#include <functional>

#include "TestMarker.h"
#include "qoncore/Assert.h"

using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::Transformation2D;
using ZKRTest::TestMarker;

namespace {

// Checks how a marker's size, offsets, anchor, flags and frame act on one another. A test puts
// values in through the setters, runs one operation and reads the outcome back through the
// getters. The frame tests steer the marker through naturalFrame and naturalFrameResult, which
// InternalQueryFrame hands out when the marker has to ask for its natural frame. Many expected
// numbers rest on the state of a new marker: 10 x 10, transformation flag set, no frame assigned,
// and already counted as changed. A different default there would break tests that never mention
// it.
struct ResizeCase {
    const char* name;
    double height, width, offset;
    double newHeight;
    double expHeight, expWidth, expOffset;
};

class Resize : public testing::TestWithParam<ResizeCase> {};

// Offset y gets the opposite sign of offset x, so each case also shows that both offsets scale by
// one factor and keep their own signs.
TEST_P(Resize, KeepsTheAspectAndScalesOffsets) {
    const ResizeCase& c = GetParam();
    TestMarker marker;
    marker.put_Height(c.height);
    marker.put_Width(c.width);
    marker.put_OffsetX(c.offset);
    marker.put_OffsetY(-c.offset);
    EXPECT_EQ(marker.Resize(c.newHeight), S_OK);
    double h = 0, w = 0, ox = 0, oy = 0;
    marker.get_Height(&h);
    marker.get_Width(&w);
    marker.get_OffsetX(&ox);
    marker.get_OffsetY(&oy);
    // Exact comparison holds because the ratios in the table are 2 or 0.5, which scale these
    // doubles without rounding.
    EXPECT_EQ(h, c.expHeight);
    EXPECT_EQ(w, c.expWidth);
    EXPECT_EQ(ox, c.expOffset);
    EXPECT_EQ(oy, -c.expOffset);
}

// Double has the factor 20 / 10 = 2, so width 5 becomes 10 and offset 1.5 becomes 3.
// NegativeTarget has |-5 / 10| = 0.5, giving width 2.5 and offset 0.5. With a zero height there is
// no ratio, so the offsets stay at 2; a zero width then goes the same way as a negative one and
// becomes -20.
INSTANTIATE_TEST_SUITE_P(
    Cases, Resize,
    testing::Values(ResizeCase{"Double", 10, 5, 1.5, 20, 20, 10, 3},
                    // The factor is |new / old|: a flipped height keeps the width's sign.
                    ResizeCase{"NegativeTarget", 10, 5, 1, -5, -5, 2.5, 0.5},
                    ResizeCase{"NegativeHeight", -4, 8, 2, 2, 2, 4, 1},
                    // From a zero height the width takes the new height with its own sign.
                    ResizeCase{"ZeroHeightNegativeWidth", 0, -3, 2, 20, 20, -20, 2},
                    ResizeCase{"ZeroHeightPositiveWidth", 0, 3, 2, 20, 20, 20, 2},
                    ResizeCase{"ZeroHeightZeroWidth", 0, 0, 2, 20, 20, -20, 2}),
    [](const testing::TestParamInfo<ResizeCase>& info) { return info.param.name; });

// Going from the default height 10 to 30 gives the factor 3. The absolute anchor (1, -2) moves to
// (3, -6), while the relative one keeps its numbers.
TEST(Resize, ScalesAnAbsoluteAnchorOnly) {
    TestMarker absolute, relative;
    DPoint anchor{1.0, -2.0};
    absolute.SetAnchorPoint(&anchor, zoltZKRUnitsAbsolute);
    relative.SetAnchorPoint(&anchor, zoltZKRUnitsRelative);
    absolute.Resize(30.0);
    relative.Resize(30.0);
    DPoint a;
    zoltZKRUnits units;
    absolute.GetAnchorPoint(&a, &units);
    EXPECT_EQ(a, DPoint(3.0, -6.0));
    relative.GetAnchorPoint(&a, &units);
    EXPECT_EQ(a, DPoint(1.0, -2.0));
}

// The height is left at its default, so 0.5 turns 10 into 5 along with width 4 into 2 and offset 2
// into 1.
TEST(ScaleOffsetImpl, ScalesSizeOffsetsAndAbsoluteAnchor) {
    TestMarker marker;
    DPoint anchor{1.0, 1.0};
    marker.SetAnchorPoint(&anchor, zoltZKRUnitsAbsolute);
    marker.put_Width(4.0);
    marker.put_OffsetY(2.0);
    marker.ScaleOffsetImpl(0.5);
    double w = 0, h = 0, oy = 0;
    marker.get_Width(&w);
    marker.get_Height(&h);
    marker.get_OffsetY(&oy);
    EXPECT_EQ(w, 2.0);
    EXPECT_EQ(h, 5.0);
    EXPECT_EQ(oy, 1.0);
    DPoint a;
    zoltZKRUnits units;
    marker.GetAnchorPoint(&a, &units);
    EXPECT_EQ(a, DPoint(0.5, 0.5));
}

// Each setter runs twice with the same value: the first call differs from the default and must
// raise the flag, the second must leave it down. A setter added to the list needs a value other
// than its default, or the first half fails.
TEST(ChangedFlag, SetOnlyWhenAValueDiffers) {
    using Setter = std::function<void(TestMarker&)>;
    const std::vector<std::pair<const char*, Setter>> setters = {
        {"Rotation", [](TestMarker& m) { m.put_Rotation(0.5); }},
        {"ShearX", [](TestMarker& m) { m.put_ShearX(0.5); }},
        {"ShearY", [](TestMarker& m) { m.put_ShearY(0.5); }},
        {"OffsetX", [](TestMarker& m) { m.put_OffsetX(0.5); }},
        {"OffsetY", [](TestMarker& m) { m.put_OffsetY(0.5); }},
        {"Width", [](TestMarker& m) { m.put_Width(0.5); }},
        {"Height", [](TestMarker& m) { m.put_Height(0.5); }},
        {"Flag", [](TestMarker& m) { m.put_TransformationFlag(0); }},
    };
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        TestMarker marker;
        EXPECT_TRUE(marker.IsChanged());  // a new transformation counts as changed
        marker.ClearChanged();
        set(marker);
        EXPECT_TRUE(marker.IsChanged());
        marker.ClearChanged();
        set(marker);
        EXPECT_FALSE(marker.IsChanged());
    }
    // Any non-zero value is the same set flag.
    TestMarker marker;
    // The flag of a new marker is already set, so 5 is no change once it is reduced to true or
    // false.
    marker.ClearChanged();
    marker.put_TransformationFlag(5);
    EXPECT_FALSE(marker.IsChanged());
    // The anchor does not count as a change of look.
    DPoint anchor{1.0, 1.0};
    marker.SetAnchorPoint(&anchor, zoltZKRUnitsAbsolute);
    EXPECT_FALSE(marker.IsChanged());
}

// The HRESULT carries the answer as well as the out value: S_OK for set, S_FALSE for clear.
// Callers that test only for success cannot tell the two apart.
TEST(TransformationFlag, AnswersMinusOneAndOkWhenSet) {
    TestMarker marker;
    short flag = 0;
    EXPECT_EQ(marker.get_TransformationFlag(&flag), S_OK);
    EXPECT_EQ(flag, -1);
    marker.put_TransformationFlag(0);
    // Starting from 7 proves that the getter writes the 0 itself.
    flag = 7;
    EXPECT_EQ(marker.get_TransformationFlag(&flag), S_FALSE);
    EXPECT_EQ(flag, 0);
    // A null pointer still gets the answer, and nothing is written.
    EXPECT_EQ(marker.get_TransformationFlag(nullptr), S_FALSE);
}

// The text in each pair is the asserted expression, here the parameter's name, so renaming a
// parameter in the marker breaks this table. Note that width and height report pX and pY.
TEST(NullPointers, ReportTheArgumentAndGiveEPointer) {
    using Call = std::function<HRESULT(TestMarker&)>;
    const std::vector<std::pair<const char*, Call>> calls = {
        {"pRad", [](TestMarker& m) { return m.get_Rotation(nullptr); }},
        {"pTangent", [](TestMarker& m) { return m.get_ShearX(nullptr); }},
        {"pTangent", [](TestMarker& m) { return m.get_ShearY(nullptr); }},
        {"pOffset", [](TestMarker& m) { return m.get_OffsetX(nullptr); }},
        {"pOffset", [](TestMarker& m) { return m.get_OffsetY(nullptr); }},
        {"pX", [](TestMarker& m) { return m.get_Width(nullptr); }},
        {"pY", [](TestMarker& m) { return m.get_Height(nullptr); }},
        {"pPoint", [](TestMarker& m) { return m.SetAnchorPoint(nullptr, zoltZKRUnitsAbsolute); }},
        {"pPoint",
         [](TestMarker& m) {
             zoltZKRUnits u;
             return m.GetAnchorPoint(nullptr, &u);
         }},
        {"pUnits",
         [](TestMarker& m) {
             DPoint p;
             return m.GetAnchorPoint(&p, nullptr);
         }},
        {"pFrame", [](TestMarker& m) { return m.QueryFrame(nullptr); }},
        {"pFrame", [](TestMarker& m) { return m.AssignFrame(nullptr, 0); }},
        {"pPoints", [](TestMarker& m) { return m.QueryFramePoints(nullptr); }},
        {"pPath", [](TestMarker& m) { return m.QueryFramePath(nullptr); }},
    };
    for (const auto& [text, call] : calls) {
        SCOPED_TRACE(text);
        TestMarker marker;
        // The capture has to exist before the call, and a new one per round keeps the list down to
        // the single expression expected.
        zolt::AssertCapture capture;
        EXPECT_EQ(call(marker), E_POINTER);
        EXPECT_EQ(capture.Expressions(), std::vector<std::string>{text});
    }
}

TEST(Frame, AssignedFrameWinsOverTheContentUntilReset) {
    TestMarker marker;
    DRect frame;
    EXPECT_EQ(marker.QueryFrame(&frame), S_OK);
    EXPECT_EQ(frame, marker.naturalFrame);

    DRect assigned{1.0, 2.0, 3.0, 4.0};
    EXPECT_EQ(marker.AssignFrame(&assigned, 0), S_OK);
    // A failing natural frame makes any query of it visible; the assigned frame must still come
    // back with S_OK.
    marker.naturalFrameResult = E_FAIL;  // no longer asked
    EXPECT_EQ(marker.QueryFrame(&frame), S_OK);
    EXPECT_EQ(frame, assigned);

    EXPECT_EQ(marker.ResetFrame(), S_OK);
    EXPECT_FALSE(marker.IsFrameAssigned());
    EXPECT_TRUE(marker.AssignedFrame().IsEmpty());
    // After the reset the failure set above shows through, which proves that the content is asked
    // again.
    EXPECT_EQ(marker.QueryFrame(&frame), E_FAIL);
}

// Without an assigned frame the recalculation returns S_OK and never calls InternalQueryFrame.
// With one, it replaces the stored rectangle by the natural frame, passes on the query's own code,
// here S_FALSE, and leaves the frame assigned.
TEST(Frame, RecalculateRefreshesOnlyAnAssignedFrame) {
    TestMarker marker;
    EXPECT_EQ(marker.RecalculateFrame(), S_OK);
    EXPECT_EQ(marker.internalFrameCalls, 0);

    DRect assigned{1.0, 2.0, 3.0, 4.0};
    marker.AssignFrame(&assigned, 0);
    marker.naturalFrame = DRect(-1.0, -1.0, 1.0, 1.0);
    marker.naturalFrameResult = S_FALSE;
    EXPECT_EQ(marker.RecalculateFrame(), S_FALSE);
    EXPECT_EQ(marker.AssignedFrame(), marker.naturalFrame);
    EXPECT_TRUE(marker.IsFrameAssigned());
}

struct AspectCase {
    const char* name;
    DRect frame;
    short keepAspect;
    // The width after the assignment; 1.0 is the starting width, so it means untouched.
    double expectedWidth;
};

class AssignFrameAspect : public testing::TestWithParam<AspectCase> {};

TEST_P(AssignFrameAspect, WidthFollowsTheFrameOnlyWhenAsked) {
    TestMarker marker;
    marker.put_Height(6.0);
    marker.put_Width(1.0);
    DRect frame = GetParam().frame;
    EXPECT_EQ(marker.AssignFrame(&frame, GetParam().keepAspect), S_OK);
    double w = 0;
    marker.get_Width(&w);
    EXPECT_EQ(w, GetParam().expectedWidth);
    EXPECT_TRUE(marker.IsFrameAssigned());
}

// Keep takes the width from the height and the frame's proportions: 6 * 20 / 10 = 12. FlatFrame
// has no height and ThinFrame no width, so neither yields a usable ratio and the width stays at 1.
// The frame is assigned in every case, even when it is empty.
INSTANTIATE_TEST_SUITE_P(Cases, AssignFrameAspect,
                         testing::Values(AspectCase{"Keep", {0, 0, 20, 10}, -1, 12.0},
                                         AspectCase{"DoNotKeep", {0, 0, 20, 10}, 0, 1.0},
                                         AspectCase{"FlatFrame", {0, 5, 20, 5}, -1, 1.0},
                                         AspectCase{"ThinFrame", {3, 0, 3, 10}, -1, 1.0},
                                         AspectCase{"EmptyFrame", {}, -1, 1.0}),
                         [](const testing::TestParamInfo<AspectCase>& info) {
                             return info.param.name;
                         });

// The frame is stretched to the marker's size and centred on the origin: x is halved and y keeps
// its scale. So (0, 0) lands on (-5, -5) and (20, 10) on (5, 5), walking round the rectangle
// rather than row by row.
TEST(FramePoints, CornersMappedInOrder) {
    TestMarker marker;  // frame (0, 0, 20, 10) to a 10 x 10 marker
    DPoint corners[4];
    ASSERT_EQ(marker.QueryFramePoints(corners), S_OK);
    EXPECT_EQ(corners[0], DPoint(-5, -5));
    EXPECT_EQ(corners[1], DPoint(5, -5));
    EXPECT_EQ(corners[2], DPoint(5, 5));
    EXPECT_EQ(corners[3], DPoint(-5, 5));
}

TEST(FramePoints, EmptyFrameFailsAndAFailedFrameIsPassedOn) {
    TestMarker marker;
    DPoint corners[4];
    marker.naturalFrame = DRect();
    EXPECT_EQ(marker.QueryFramePoints(corners), E_FAIL);
    // A usable rectangle is put back so that the next failure can come only from the query's code,
    // not from emptiness.
    marker.naturalFrame = DRect(0, 0, 1, 1);
    marker.naturalFrameResult = E_OUTOFMEMORY;
    EXPECT_EQ(marker.QueryFramePoints(corners), E_OUTOFMEMORY);
}

// The values differ from the defaults of a new marker, so a field that CopyTo forgets shows up
// either in a getter or in the matrices compared at the end.
TEST(CopyTo, CarriesEveryFieldAcross) {
    TestMarker source;
    source.put_Width(3.0);
    source.put_Height(4.0);
    source.put_Rotation(0.75);
    source.put_ShearX(0.1);
    source.put_ShearY(0.2);
    source.put_OffsetX(5.0);
    source.put_OffsetY(6.0);
    source.put_TransformationFlag(0);
    DPoint anchor{0.25, -0.5};
    source.SetAnchorPoint(&anchor, zoltZKRUnitsAbsolute);
    DRect frame{-1.0, -2.0, 3.0, 4.0};
    source.AssignFrame(&frame, 0);
    // The setters above raised the changed flag. Clearing it last lets the target, which starts
    // out as changed, show that this flag is copied too.
    source.ClearChanged();

    TestMarker target;
    ASSERT_EQ(source.CopyTo(&target), S_OK);
    EXPECT_FALSE(target.IsChanged());
    EXPECT_FALSE(target.GetTransformationFlag());
    EXPECT_EQ(target.AssignedFrame(), frame);
    EXPECT_TRUE(target.IsFrameAssigned());
    EXPECT_EQ(target.Cos(), source.Cos());
    // Same state, same placement, for the frame and a reference form alike.
    const DRect reference{0, 0, 8, 8};
    Transformation2D a, b;
    source.CalculateLocalMatrix(&frame, &a);
    target.CalculateLocalMatrix(&frame, &b);
    EXPECT_EQ(a, b);
    source.CalculateLocalMatrixWithReference(&frame, &reference, &a);
    target.CalculateLocalMatrixWithReference(&frame, &reference, &b);
    EXPECT_EQ(a, b);
}

}  // namespace
