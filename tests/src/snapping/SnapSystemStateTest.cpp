// The per-map-scale states and the page mapping of the current request.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SnapSystemTestSupport.h"
#include "engine/canvas/ReferenceCanvas.h"

namespace zolt::test {
namespace {

using Trelmar::DPoint;
using Trelmar::Transformation2D;

// The tests check how the snap system turns the current request into page units.
// UpdateInternalState keeps one state per map scale: the first call at a scale records the canvas
// matrices, and later calls put them back on the canvas. UpdateCurrentRequest then applies the
// inverse edit matrix and the map-to-page matrix of the current scale, and writes the result into
// the page fields of the stored request. It therefore needs an earlier UpdateInternalState and a
// valid current index. Values that go through roots or division are compared with a small
// tolerance, others exactly.
void ExpectNear(const DPoint& got, const DPoint& expected) {
    EXPECT_NEAR(got.x, expected.x, 1e-12);
    EXPECT_NEAR(got.y, expected.y, 1e-12);
}

// Adds short readers for the two page matrices and the current request, and a request whose
// numbers work out by hand, so that the tests can state expected page values directly.
class SnapStateTest : public SnapSystemTest {
protected:
    Transformation2D MapToPage() {
        // Seeded with nines, so a getter that succeeds without writing cannot pass for an identity
        // or for a recorded matrix.
        Transformation2D matrix(9, 9, 9, 9, 9, 9);
        EXPECT_EQ(Internal2()->get_MapToPageMatrix(&matrix), S_OK);
        return matrix;
    }
    Transformation2D PageToMap() {
        Transformation2D matrix(9, 9, 9, 9, 9, 9);
        EXPECT_EQ(Internal2()->get_PageToMapMatrix(&matrix), S_OK);
        return matrix;
    }
    ZKRSnapRequest* Current() {
        ZKRSnapRequest* request = nullptr;
        EXPECT_EQ(Snap()->get_CurrentSnapRequest(&request), S_OK);
        return request;
    }
    // The worked request: cursor (3, 4), tolerance 0.5, a line constraint
    // through (1, 1) along (3, 4) of length 10.
    ZKRSnapRequest* AddWorkedRequest() {
        // After the add the snap system owns the record. The returned pointer stays usable for
        // editing inputs and reading page fields until the requests are cleared.
        ZKRSnapRequest* request = NewRequest({3, 4}, 0.5);
        request->ConstraintEnabled = -1;
        request->ConstraintAnchor = {1, 1};
        request->ConstraintDirection = {3, 4};
        request->ConstraintLength = 10;
        request->ConstraintType = 1;
        EXPECT_EQ(Snap()->AddSnapRequest(request), S_OK);
        return request;
    }
};

TEST_F(SnapStateTest, WithoutAStateTheMatricesAreRefused) {
    // One expected report for each of the two getter calls below, as both look up the state of the
    // current scale.
    ExpectReport("itr != m_SnapSystemStateMap.end()");
    ExpectReport("itr != m_SnapSystemStateMap.end()");
    Transformation2D matrix(9, 9, 9, 9, 9, 9);
    EXPECT_EQ(Internal2()->get_MapToPageMatrix(&matrix), S_FALSE);
    EXPECT_EQ(Internal2()->get_PageToMapMatrix(&matrix), S_FALSE);
    // A refused call leaves the caller's matrix untouched, so the nines are still there.
    EXPECT_EQ(matrix.m11, 9.0);
    EXPECT_STREQ(Reports().Records().back().message, "Call put_MapScale first");
}

TEST_F(SnapStateTest, WithoutACanvasEveryStateIsTheIdentity) {
    EXPECT_EQ(Snap()->put_MapScale(5000), S_OK);
    // With no canvas to read, the update still creates a state for scale 5000, and that state
    // holds identity matrices. No request is needed for this step.
    EXPECT_EQ(Snap()->UpdateInternalState(), S_OK);
    EXPECT_TRUE(MapToPage().IsIdentity());
    EXPECT_TRUE(PageToMap().IsIdentity());

    // Page coordinates are then the edit inverse of map coordinates.
    const Transformation2D edit(2, 0, 1, 0, 4, -2);
    EXPECT_EQ(Snap()->put_EditTransformMatrix(&edit), S_OK);
    // Worked through: x = (5 - 1) / 2 = 2 and y = (6 + 2) / 4 = 2, which gives the page cursor (2,
    // 2).
    ZKRSnapRequest* request = NewRequest({5, 6}, 1.0);
    EXPECT_EQ(Snap()->AddSnapRequest(request), S_OK);
    EXPECT_EQ(Object()->UpdateCurrentRequest(), S_OK);
    // Inverse of x' = 2x + 1, y' = 4y - 2.
    ExpectNear(request->CursorPositionPage, {2, 2});
    // s of the inverse (0.5, 0; 0, 0.25): sqrt((0.25 + 0.0625) / 2).
    EXPECT_NEAR(request->TolerancePage, std::sqrt(0.3125 / 2), 1e-15);
    // Scale is not the averaged factor used for the tolerance, about 0.395 here, but 0.5, the
    // factor of the inverse along x. The two agree only when both axes scale alike.
    EXPECT_EQ(request->Scale, 0.5);
}

TEST_F(SnapStateTest, TheFirstUpdateRecordsTheCanvasAndLaterOnesPutItBack) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    const Transformation2D first(2, 0, 10, 0, 2, 0);
    // A matrix unlike the first one, so that a mix-up between the canvas's two transformations
    // would show.
    const Transformation2D marker(0, -1, 0, 1, 0, 0);
    ASSERT_EQ(canvas->put_Transformation(&first), S_OK);
    ASSERT_EQ(canvas->put_Transformation133(&marker), S_OK);
    EXPECT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(Snap()->put_MapScale(1000), S_OK);
    EXPECT_EQ(Snap()->UpdateInternalState(), S_OK);
    Transformation2D m = MapToPage();
    EXPECT_EQ(m.m11, 2.0);
    EXPECT_EQ(m.dx, 10.0);
    Transformation2D back = PageToMap();
    EXPECT_EQ(back.m11, 0.5);
    // The inverse of x' = 2x + 10 is x = 0.5x' - 5.
    EXPECT_EQ(back.dx, -5.0);

    // The canvas moves on; the next update at the same scale restores it.
    const Transformation2D later = Transformation2D::Scaling(7, 7);
    ASSERT_EQ(canvas->put_Transformation(&later), S_OK);
    ASSERT_EQ(canvas->put_Transformation133(&later), S_OK);
    EXPECT_EQ(Snap()->UpdateInternalState(), S_OK);
    // Still 2, not 7: a state is recorded once per scale, and a later update does not refresh it
    // from the canvas.
    EXPECT_EQ(MapToPage().m11, 2.0);
    Transformation2D local, secondary;
    canvas->get_Transformation(&local);
    canvas->QueryTransformation132(&secondary);
    // Both canvas matrices are written back, so whatever the canvas was given since the recording
    // is lost after an update at a known scale.
    EXPECT_EQ(local.m11, 2.0);
    EXPECT_EQ(local.dx, 10.0);
    EXPECT_EQ(secondary.m12, -1.0);
    EXPECT_EQ(secondary.m11, 0.0);

    // A new scale records the canvas as it stands now.
    ASSERT_EQ(canvas->put_Transformation(&later), S_OK);
    EXPECT_EQ(Snap()->put_MapScale(2000), S_OK);
    EXPECT_EQ(Snap()->UpdateInternalState(), S_OK);
    EXPECT_EQ(MapToPage().m11, 7.0);
    EXPECT_EQ(Snap()->put_MapScale(1000), S_OK);
    // No update in between: the getters look up the state by the scale set at the moment, so
    // changing the scale back is enough to get its matrix.
    EXPECT_EQ(MapToPage().m11, 2.0);
}

TEST_F(SnapStateTest, PlusAndMinusZeroScalesShareOneState) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    const Transformation2D first = Transformation2D::Scaling(3, 3);
    ASSERT_EQ(canvas->put_Transformation(&first), S_OK);
    EXPECT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    // The scale was never set, so this state is stored under the default 0.0.
    EXPECT_EQ(Snap()->UpdateInternalState(), S_OK);
    const Transformation2D later = Transformation2D::Scaling(8, 8);
    ASSERT_EQ(canvas->put_Transformation(&later), S_OK);
    // -0.0 and 0.0 compare equal, so both find the same entry. The matrix stays at 3 although the
    // canvas is now at 8, and the update that follows restores instead of recording.
    EXPECT_EQ(Snap()->put_MapScale(-0.0), S_OK);
    EXPECT_EQ(MapToPage().m11, 3.0);
    EXPECT_EQ(Snap()->UpdateInternalState(), S_OK);
    EXPECT_EQ(MapToPage().m11, 3.0);
}

TEST_F(SnapStateTest, ANanScaleMakesNoState) {
    // Storing NaN succeeds; the trouble starts at the lookup, because NaN is not equal to
    // anything, itself included.
    EXPECT_EQ(Snap()->put_MapScale(std::numeric_limits<double>::quiet_NaN()), S_OK);
    ExpectReport("itr2 != m_SnapSystemStateMap.end()");
    ExpectReport("itr2 != m_SnapSystemStateMap.end()");
    ExpectReport("itr != m_SnapSystemStateMap.end()");
    EXPECT_EQ(Snap()->UpdateInternalState(), S_FALSE);
    // The second call fails just like the first, so the first left nothing behind that a later
    // lookup could find.
    EXPECT_EQ(Snap()->UpdateInternalState(), S_FALSE);
    Transformation2D matrix;
    EXPECT_EQ(Internal2()->get_MapToPageMatrix(&matrix), S_FALSE);
}

TEST_F(SnapStateTest, TheWorkedRequestInPageUnits) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    // Stands for x' = 2x + 10, y' = 2y: one factor for both axes, and a shift that should move
    // points but not directions or lengths.
    const Transformation2D mapToPage(2, 0, 10, 0, 2, 0);
    ASSERT_EQ(canvas->put_Transformation(&mapToPage), S_OK);
    EXPECT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(Snap()->UpdateInternalState(), S_OK);
    ZKRSnapRequest* request = AddWorkedRequest();
    EXPECT_EQ(Object()->UpdateCurrentRequest(), S_OK);
    // The cursor (3, 4) becomes (2 * 3 + 10, 2 * 4) = (16, 8), and the tolerance 0.5 * 2 = 1. The
    // anchor (1, 1) goes the same way to (12, 2).
    EXPECT_EQ(request->CursorPositionPage, DPoint(16, 8));
    EXPECT_EQ(request->TolerancePage, 1.0);
    EXPECT_EQ(request->Scale, 2.0);
    EXPECT_EQ(request->ConstraintAnchorPage, DPoint(12, 2));
    // The page direction is a unit vector: (3, 4) has length 5, which gives (0.6, 0.8), and the
    // shift by 10 plays no part.
    ExpectNear(request->ConstraintDirectionPage, {0.6, 0.8});
    // The constraint length counts in multiples of the given direction vector, not in map units:
    // 10 * 5 * 2 = 100, with 5 the length of (3, 4) and 2 the page scale.
    EXPECT_NEAR(request->ConstraintLengthPage, 100.0, 1e-12);

    // The internal getters read the same fields.
    double value = 0;
    DPoint point;
    EXPECT_EQ(Internal()->get_TolerancePage(&value), S_OK);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(Internal()->get_CursorPositionPage(&point), S_OK);
    EXPECT_EQ(point, DPoint(16, 8));
    EXPECT_EQ(Internal()->get_ConstraintAnchorPage(&point), S_OK);
    EXPECT_EQ(point, DPoint(12, 2));
    EXPECT_EQ(Internal()->get_ConstraintDirectionPage(&point), S_OK);
    ExpectNear(point, {0.6, 0.8});
    EXPECT_EQ(Internal()->get_ConstraintLengthPage(&value), S_OK);
    EXPECT_NEAR(value, 100.0, 1e-12);

    // Switched off, the constraint's page fields keep their old values.
    request->ConstraintEnabled = 0;
    request->ConstraintAnchor = {50, 50};
    request->ConstraintDirection = {1, 0};
    request->ConstraintLength = 1;
    request->CursorPosition = {0, 0};
    EXPECT_EQ(Object()->UpdateCurrentRequest(), S_OK);
    // The cursor does move to the new position, which shows that the update ran and skipped just
    // the constraint.
    EXPECT_EQ(request->CursorPositionPage, DPoint(10, 0));
    EXPECT_EQ(request->ConstraintAnchorPage, DPoint(12, 2));
    ExpectNear(request->ConstraintDirectionPage, {0.6, 0.8});
    EXPECT_NEAR(request->ConstraintLengthPage, 100.0, 1e-12);
}

TEST_F(SnapStateTest, TheEditInverseComesBeforeTheMapToPageMatrix) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    const Transformation2D mapToPage(2, 0, 10, 0, 2, 0);
    ASSERT_EQ(canvas->put_Transformation(&mapToPage), S_OK);
    EXPECT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(Snap()->UpdateInternalState(), S_OK);
    // Edit: a shift by (1, 0); its inverse takes (3, 4) to (2, 4).
    const Transformation2D edit = Transformation2D::Translation(1, 0);
    EXPECT_EQ(Snap()->put_EditTransformMatrix(&edit), S_OK);
    ZKRSnapRequest* request = AddWorkedRequest();
    EXPECT_EQ(Object()->UpdateCurrentRequest(), S_OK);
    // The edit inverse gives (2, 4), then the page matrix gives (2 * 2 + 10, 8) = (14, 8). In the
    // opposite order the result would be (15, 8), so this value pins the order down.
    EXPECT_EQ(request->CursorPositionPage, DPoint(14, 8));
    EXPECT_EQ(request->ConstraintAnchorPage, DPoint(10, 2));
    ExpectNear(request->ConstraintDirectionPage, {0.6, 0.8});
}

TEST_F(SnapStateTest, ASingularEditMatrixHasAnAllZeroInverse) {
    EXPECT_EQ(Snap()->UpdateInternalState(), S_OK);
    // The determinant is 1 * 4 - 2 * 2 = 0, so no true inverse exists. The setter accepts the
    // matrix anyway and returns it unchanged.
    const Transformation2D singular(1, 2, 5, 2, 4, 6);
    EXPECT_EQ(Snap()->put_EditTransformMatrix(&singular), S_OK);
    Transformation2D got;
    EXPECT_EQ(Snap()->get_EditTransformMatrix(&got), S_OK);
    EXPECT_EQ(got.dy, 6.0);
    ZKRSnapRequest* request = NewRequest({3, 4}, 2.0);
    EXPECT_EQ(Snap()->AddSnapRequest(request), S_OK);
    // The update reports success even so. Every cursor then lands on (0, 0) with zero tolerance
    // and scale, so the return value does not tell a caller about a singular edit matrix.
    EXPECT_EQ(Object()->UpdateCurrentRequest(), S_OK);
    EXPECT_EQ(request->CursorPositionPage, DPoint(0, 0));
    EXPECT_EQ(request->TolerancePage, 0.0);
    EXPECT_EQ(request->Scale, 0.0);
}

TEST_F(SnapStateTest, AZeroConstraintDirectionIsNotFinite) {
    EXPECT_EQ(Snap()->UpdateInternalState(), S_OK);
    ZKRSnapRequest* request = AddWorkedRequest();
    // Set on the stored record after the add; the update reads the inputs when it runs, so later
    // edits count.
    request->ConstraintDirection = {0, 0};
    EXPECT_EQ(Object()->UpdateCurrentRequest(), S_OK);
    // A zero vector has no unit vector, and the update neither refuses nor substitutes one. Code
    // that uses the page direction has to allow for values that are not finite.
    EXPECT_FALSE(request->ConstraintDirectionPage.IsFinite());
    // The length is scaled by the length of the direction, so 10 * 0 = 0, while the anchor does
    // not depend on the direction and is mapped as usual.
    EXPECT_EQ(request->ConstraintLengthPage, 0.0);
    EXPECT_EQ(request->ConstraintAnchorPage, DPoint(1, 1));
}

TEST_F(SnapStateTest, AWidenedToleranceLastsUntilTheRequestIsNextMadeCurrent) {
    EXPECT_EQ(Snap()->UpdateInternalState(), S_OK);
    ZKRSnapRequest* request = AddWorkedRequest();
    EXPECT_EQ(Object()->UpdateCurrentRequest(), S_OK);
    EXPECT_EQ(request->TolerancePage, 0.5);
    EXPECT_EQ(Internal2()->IncreaseTolerancePageBy(3.0), S_OK);
    // The amount is added in page units to the page field of the current request: 0.5 + 3 = 3.5,
    // and then 3.5 - 1 = 2.5.
    EXPECT_EQ(request->TolerancePage, 3.5);
    EXPECT_EQ(Internal2()->DecreaseTolerancePageBy(1.0), S_OK);
    EXPECT_EQ(request->TolerancePage, 2.5);
    EXPECT_EQ(Object()->UpdateCurrentRequest(), S_OK);
    // The update derives the page tolerance afresh from the request's own tolerance, which the two
    // calls above did not touch, so the change is gone.
    EXPECT_EQ(request->TolerancePage, 0.5);
}

TEST_F(SnapStateTest, UpdateCurrentRequestNeedsAStateAndAValidRequest) {
    ZKRSnapRequest* request = AddWorkedRequest();
    // A marker that no update here would produce, to show that a refused update writes nothing to
    // the cursor field.
    request->CursorPositionPage = {-7, -7};
    ExpectReport("itr != m_SnapSystemStateMap.end()");
    EXPECT_EQ(Object()->UpdateCurrentRequest(), S_FALSE);
    EXPECT_EQ(request->CursorPositionPage, DPoint(-7, -7));

    // Now a state exists, so the state check passes and the next failure can come only from the
    // index.
    EXPECT_EQ(Snap()->UpdateInternalState(), S_OK);
    // With a single request, 1 is just past the end. The setter accepts it, and the update is what
    // refuses.
    EXPECT_EQ(Snap()->put_CurrentSnapRequestIndex(1), S_OK);
    ExpectReport(
        "m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < m_SnapRequestArray.size()");
    EXPECT_EQ(Object()->UpdateCurrentRequest(), S_FALSE);
    EXPECT_EQ(request->CursorPositionPage, DPoint(-7, -7));
}

}  // namespace
}  // namespace zolt::test
