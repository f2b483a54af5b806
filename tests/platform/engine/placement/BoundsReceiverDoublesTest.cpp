// The bounds receiver doubles the placement op's tests hand to the op: what
// they record, and AddMarkerPosition failing on demand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qoncore/Assert.h"
#include "support/markers/RecordingBoundsReceiver.h"
#include "support/markers/RecordingBoundsReceiver2.h"

namespace {

using testing::ElementsAre;
using ZKRTest::RecordingBoundsReceiver;
using ZKRTest::RecordingBoundsReceiver2;

// Any object stands in for the op: the receiver keeps its identity only.
IZKRMarkerPlacementOp* SomeOp() {
    // Being static, the variable gives the same address on every call, so a recorded op can be
    // compared with a later SomeOp(). The result is no real op, and calling a method on it would
    // be undefined.
    static int anything = 0;
    return reinterpret_cast<IZKRMarkerPlacementOp*>(&anything);
}

TEST(BoundsReceiverDoublesTest, TheFirstReceiverRecordsBoxesWithTheirTransformations) {
    ComPtr<RecordingBoundsReceiver> receiver = RecordingBoundsReceiver::Create();
    const Trelmar::Transformation2D move = Trelmar::Transformation2D::Translation(3, 4);
    EXPECT_EQ(receiver->AddMarkerBounds(Trelmar::DRect(-1, -1, 1, 1), move), S_OK);
    // The scripted answer changes the result only: the second box is still recorded, which makes
    // the count below 2.
    receiver->AnswerAddMarkerBounds(E_FAIL);
    EXPECT_EQ(receiver->AddMarkerBounds(Trelmar::DRect(0, 0, 2, 2), {}), E_FAIL);
    ASSERT_EQ(receiver->Received().size(), 2u);
    EXPECT_EQ(receiver->Received()[0].box, Trelmar::DRect(-1, -1, 1, 1));
    EXPECT_EQ(receiver->Received()[0].transformation, move);
    EXPECT_EQ(receiver->ClearMarkerBounds(), S_OK);
    EXPECT_TRUE(receiver->Received().empty());
    EXPECT_EQ(receiver->ClearCalls(), 1);
}

TEST(BoundsReceiverDoublesTest, TheSecondReceiverRecordsInOrderAndFailsOnDemand) {
    ComPtr<RecordingBoundsReceiver2> receiver = RecordingBoundsReceiver2::Create();
    // The failure applies to the second call alone; the third one succeeds again.
    receiver->FailAddMarkerPosition(E_ABORT, 2);
    const Trelmar::Transformation2D at = Trelmar::Transformation2D::Translation(10, 0);
    EXPECT_EQ(receiver->SetGeometryBounds(Trelmar::DRect(0, 0, 30, 20)), S_OK);
    EXPECT_EQ(receiver->AddMarkerPosition(SomeOp(), at, VARIANT_TRUE), S_OK);
    EXPECT_EQ(receiver->AddMarkerPosition(SomeOp(), at, VARIANT_FALSE), E_ABORT);
    EXPECT_EQ(receiver->AddMarkerPosition(SomeOp(), {}, VARIANT_FALSE), S_OK);
    // Lines keeps the failed call too. In the text the third column of the matrix is the offset,
    // so a move by (10, 0) reads [1 0 10; 0 1 0], and VARIANT_TRUE prints as -1.
    EXPECT_THAT(receiver->Lines(), ElementsAre("SetGeometryBounds({0 0 30 20})",
                                               "AddMarkerPosition([1 0 10; 0 1 0], -1)",
                                               "AddMarkerPosition([1 0 10; 0 1 0], 0)",
                                               "AddMarkerPosition([1 0 0; 0 1 0], 0)"));
    ASSERT_EQ(receiver->Positions().size(), 2u) << "the failed position is not kept";
    EXPECT_EQ(receiver->Positions()[0].op, SomeOp());
    // With the failed second call left out, index 1 is the third call.
    EXPECT_EQ(receiver->Positions()[1].visible, VARIANT_FALSE);

    // The capture starts after the valid calls, and the list below must hold exactly one report,
    // for the null op.
    zolt::AssertCapture reports;
    EXPECT_EQ(receiver->AddMarkerPosition(nullptr, at, VARIANT_TRUE), E_POINTER);
    EXPECT_THAT(reports.Expressions(), ElementsAre("op"));
}

}  // namespace
