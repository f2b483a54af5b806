// Do: one request on the background at the owner's point: the reset, the
// answers without a marker, the matrix the marker is given, what each
// request kind passes and returns, the failures after the reset, and the
// nesting bound for a background that reaches itself again.
#include "BackgroundTestSupport.h"
#include "core/nesting/NestingGuard.h"
#include "core/request/DrawRequestArgs.h"
#include "core/request/GetOutlineRequestArgs.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "engine/Results.h"
#include "engine/geometry/Engine.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Matrix = Trelmar::Transformation2D;

// Both coordinates are nonzero and differ, so a matrix that leaves out the point or swaps its axes
// fails the comparisons below.
constexpr Trelmar::DPoint c_point{100, 50};

class BackgroundDoTest : public BackgroundTest {
protected:
    // The canvas and the point are fixed here. A null transform means the request brings no matrix
    // of its own, so the marker gets just the fit, the owner's transformation and the point.
    HRESULT Do(ZKR::PaintOpRequestArgs& request, const Matrix* transform = nullptr) {
        return owner->Do(canvas.Get(), c_point, transform, 0, request);
    }
    // Attached at 20 x 10, owner now 40 x 10, fitted independently: (2, 1).
    void AttachWide(IZKRBasicMarkerSymbol* marker) { Attach(marker, 20, 10, 40, 10, 2); }
    // A wrapper of a small square for the intersection requests.
    static ComPtr<IFiguronWrapper> TestWrapper() {
        // The tests compare the wrapper's pointer or run without a marker, so the square's size
        // and place do not affect their results.
        ComPtr<IZKRPath> path;
        zolt::engine::CreatePath(nullptr, path.Put());
        const Trelmar::DRect r{0, 0, 1, 1};
        path->Query74(&r);
        return ZKR::ConvertToFiguronWrapper(path.Get(), VARIANT_TRUE, 0.0);
    }
};

TEST_F(BackgroundDoTest, WithoutAMarkerTheRequestIsOnlyReset) {
    // The outputs start with the opposite of what the reset writes: true for the flag here, a
    // filled rectangle below. An untouched output would therefore fail.
    VARIANT_BOOL hit = VARIANT_TRUE;
    ZKR::HitTestRequestArgs hitRequest({1, 1}, 1.0, &hit);
    EXPECT_EQ(Do(hitRequest), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);

    Trelmar::DRect rect{1, 2, 3, 4};
    ZKR::QueryBoundsRequestArgs boundsRequest(&rect, 0);
    EXPECT_EQ(Do(boundsRequest), S_OK);
    EXPECT_TRUE(rect.IsEmpty());

    // An intersection flag goes back to its option: "contains" is still true.
    ComPtr<IFiguronWrapper> wrapper = TestWrapper();
    for (short option : {0, 1}) {
        SCOPED_TRACE(option);
        // Option 1 starts from false and must end as 1 with S_OK; option 0 starts from true and
        // must end as 0 with S_FALSE. The flag is compared with the option itself, so a reset that
        // wrote VARIANT_TRUE, which is -1, would fail.
        VARIANT_BOOL flag = option ? VARIANT_FALSE : VARIANT_TRUE;
        ZKR::IntersectTestRequestArgs request(wrapper.Get(), 0.0, option, &flag);
        EXPECT_EQ(Do(request), option ? S_OK : S_FALSE);
        EXPECT_EQ(flag, option);
    }

    // A draw has no output to reset, so the empty canvas log is what shows that nothing happened.
    ZKR::DrawRequestArgs draw;
    EXPECT_EQ(Do(draw), S_OK);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(BackgroundDoTest, ADrawSetsTheMarkerUpAndDrawsItAtTheOriginUnderTheFittedMatrix) {
    AttachWide(recorder->Marker());
    // The offset has to come after the fit. Added before it, the 3 would be doubled and the last
    // matrix entry would be 56, not 53.
    owner->Transformation()->put_OffsetX(3.0);
    // The marker's failures do not reach the owner.
    recorder->Answer(E_FAIL);
    const Matrix turn = Matrix::Rotation(M_PI / 2);
    ZKR::DrawRequestArgs draw;
    // Two failures are swallowed here: the scripted E_FAIL of DrawMarker and the E_FAIL that the
    // recorder's SetupCanvas returns. A failed setup must not stop the draw either.
    EXPECT_EQ(Do(draw, &turn), S_OK);
    EXPECT_THAT(recorder->SetupCanvases(), ElementsAre(canvas.Get()));
    // This is an assertion because the next line indexes the first call.
    ASSERT_EQ(recorder->Calls().size(), 1u);
    const RecordingMarker::Call& call = recorder->Calls()[0];
    EXPECT_STREQ(call.name, "DrawMarker");
    EXPECT_EQ(call.canvas, canvas.Get());
    // The owner's point is already in the matrix. Passing it as the position as well would apply
    // it twice.
    EXPECT_EQ(call.at.x, 0.0);
    EXPECT_EQ(call.at.y, 0.0);
    EXPECT_EQ(call.layer, -1);
    // Fit (2, 1), owner offset 3, then the quarter turn, then the point:
    // (1, 0) -> (2, 0) -> (5, 0) -> (0, 5) -> (100, 55).
    ExpectMatrixNear(call.transform, {0, -1, 100, 2, 0, 53});
}

// The attached size 20 x 10 and the later 40 x 10 give the ratios 2 and 1. Type 2 uses each on its
// own axis, while types 1 and 0 both end at 1 here, so this size tells type 2 from the other two
// but not those from each other.
TEST_F(BackgroundDoTest, ARealMarkerIsDrawnUnderTheMatrixOfEachScaleType) {
    struct Case {
        LONG type;
        const char* multiply;
    } cases[] = {
        {2, "Multiply61([2 0 100; 0 1 50], 0)"},
        {1, "Multiply61([1 0 100; 0 1 50], 0)"},
        {0, "Multiply61([1 0 100; 0 1 50], 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The canvas log grows over the loop. Without clearing it, the second case would also find
        // the first case's Multiply61.
        canvas->ClearCalls();
        Attach(SimpleMarker().Get(), 20, 10, 40, 10, c.type);
        ZKR::DrawRequestArgs draw;
        EXPECT_EQ(Do(draw), S_OK);
        EXPECT_THAT(canvas->CallsOf({"Multiply61"}), ElementsAre(c.multiply));
        EXPECT_EQ(canvas->CallsOf({"DrawSimpleMarker"}).size(), 1u);
    }
}

TEST_F(BackgroundDoTest, AHitTestPassesTheRequestAndReturnsTheMarkersAnswer) {
    AttachWide(recorder->Marker());
    struct Case {
        HRESULT answer;
        SHORT flag;
    } cases[] = {{S_OK, VARIANT_TRUE}, {S_FALSE, VARIANT_FALSE}, {E_OUTOFMEMORY, VARIANT_FALSE}};
    // The result must come back unchanged, S_FALSE and failures included. A hit test differs in
    // this from a draw, which hides its marker's failures.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        recorder->Answer(c.answer, c.flag);
        VARIANT_BOOL hit = VARIANT_TRUE;
        // The tested point reaches the marker as given and is not mapped through the matrix. Only
        // the marker's own place is expressed by the matrix.
        ZKR::HitTestRequestArgs request({7, 8}, 1.5, &hit);
        EXPECT_EQ(Do(request), c.answer);
        EXPECT_EQ(hit, c.flag);
        // Calls pile up over the cases, so the last one belongs to this case.
        const RecordingMarker::Call& call = recorder->Calls().back();
        EXPECT_STREQ(call.name, "HitTestMarker");
        EXPECT_EQ(call.point.x, 7.0);
        EXPECT_EQ(call.point.y, 8.0);
        EXPECT_EQ(call.tolerance, 1.5);
        EXPECT_EQ(call.canvas, canvas.Get());
        EXPECT_EQ(call.at.x, 0.0);
        EXPECT_EQ(call.at.y, 0.0);
        EXPECT_EQ(call.layer, -1);
        // The marker gets the caller's own flag and writes straight into it, with no copy in
        // between.
        EXPECT_EQ(call.flag, &hit);
        // With no request matrix and no offset, (1, 1) goes to (2, 1) by the fit and to (102, 51)
        // by the point.
        ExpectMatrixNear(call.transform, {2, 0, 100, 0, 1, 50});
    }
}

TEST_F(BackgroundDoTest, AnIntersectionTestPassesTheRequestAndReturnsTheMarkersAnswer) {
    AttachWide(recorder->Marker());
    ComPtr<IFiguronWrapper> wrapper = TestWrapper();
    recorder->Answer(S_OK, VARIANT_TRUE);
    VARIANT_BOOL flag = VARIANT_FALSE;
    ZKR::IntersectTestRequestArgs request(wrapper.Get(), 0.25, 1, &flag);
    EXPECT_EQ(Do(request), S_OK);
    // With option 1 the reset leaves 1 in the flag, so VARIANT_TRUE, which is -1, can only have
    // been written by the marker.
    EXPECT_EQ(flag, VARIANT_TRUE);
    const RecordingMarker::Call& call = recorder->Calls().back();
    EXPECT_STREQ(call.name, "IntersectTestMarker");
    EXPECT_EQ(call.test, wrapper.Get());
    EXPECT_EQ(call.tolerance, 0.25);
    EXPECT_EQ(call.option, 1);
    EXPECT_EQ(call.flag, &flag);
    EXPECT_EQ(call.layer, -1);
    ExpectMatrixNear(call.transform, {2, 0, 100, 0, 1, 50});

    recorder->Answer(E_INVALIDARG);
    // The same request can be run again, because Do resets its output at the start.
    EXPECT_EQ(Do(request), E_INVALIDARG);
}

TEST_F(BackgroundDoTest, ABoundsRequestPassesItsRectangleAndType) {
    AttachWide(recorder->Marker());
    // The recorder never writes the rectangle, so finding it empty at the end proves the reset,
    // and the failing answer shows that bounds errors are returned.
    recorder->Answer(E_ACCESSDENIED);
    Trelmar::DRect rect{1, 2, 3, 4};
    ZKR::QueryBoundsRequestArgs request(&rect, 3);
    EXPECT_EQ(Do(request), E_ACCESSDENIED);
    const RecordingMarker::Call& call = recorder->Calls().back();
    EXPECT_STREQ(call.name, "QueryMarkerBounds");
    EXPECT_EQ(call.rect, &rect);
    EXPECT_EQ(call.boundsType, zoltZKRBoundsType(3));
    EXPECT_EQ(call.layer, -1);
    // Emptied first.
    EXPECT_TRUE(rect.IsEmpty());
}

// The fit's factor 2 moves the origin nowhere and does not widen the result: xmax - xmin is 10,
// not 20. The offset of 3 does shift the centre.
TEST_F(BackgroundDoTest, ARealMarkersBoundsAreCentredWhereTheMatrixPutsTheOrigin) {
    AttachWide(SimpleMarker().Get());
    owner->Transformation()->put_OffsetX(3.0);
    Trelmar::DRect rect{1, 2, 3, 4};
    ZKR::QueryBoundsRequestArgs request(&rect, 0);
    EXPECT_EQ(Do(request), S_OK);
    // The origin goes to (103, 50); the size-10 marker reaches 5 around it.
    EXPECT_NEAR(rect.xmin, 98, 1e-9);
    EXPECT_NEAR(rect.ymin, 45, 1e-9);
    EXPECT_NEAR(rect.xmax, 108, 1e-9);
    EXPECT_NEAR(rect.ymax, 55, 1e-9);
}

// The background has no marker request to forward an outline to. It reports the error and leaves
// the marker alone, even though one is attached.
TEST_F(BackgroundDoTest, AnOutlineRequestIsUnexpected) {
    AttachWide(recorder->Marker());
    ComPtr<IZKRMultiPath> outline;
    zolt::engine::CreateMultiPath(nullptr, outline.Put());
    ZKR::GetOutlineRequestArgs request(outline.Get());
    ExpectReport("RETURN_ERROR");
    EXPECT_EQ(Do(request), E_UNEXPECTED);
    EXPECT_THAT(recorder->Calls(), IsEmpty());
}

TEST_F(BackgroundDoTest, FailuresOfTheTransformAreReturnedAfterTheReset) {
    AttachWide(recorder->Marker());
    // The matrix is worked out before the marker is asked, so a failing frame ends the request
    // there. The flag is false all the same, because the reset ran earlier.
    owner->FailQueryFrame(E_ACCESSDENIED);
    VARIANT_BOOL hit = VARIANT_TRUE;
    ZKR::HitTestRequestArgs hitRequest({1, 1}, 1.0, &hit);
    EXPECT_EQ(Do(hitRequest), E_ACCESSDENIED);
    EXPECT_EQ(hit, VARIANT_FALSE);
    // S_OK makes QueryFrame answer the frame again, so the next failure can come from the engine.
    owner->FailQueryFrame(S_OK);

    // A frame stretch without a canvas whose engine cannot be had.
    owner->Background()->put_ScaleType(zoltZKRMarkerBackgroundScaleFrameStretch);
    // The replaced class factory is put back when this object leaves scope, so later tests get the
    // usual engine.
    ScopedEngineFactory factory;
    factory->engineResult = E_OUTOFMEMORY;
    Trelmar::DRect rect{1, 2, 3, 4};
    ZKR::QueryBoundsRequestArgs boundsRequest(&rect, 0);
    // The helper would pass the fixture's canvas, so the owner is called directly to leave it
    // null.
    EXPECT_EQ(owner->Do(nullptr, c_point, nullptr, 0, boundsRequest), E_OUTOFMEMORY);
    EXPECT_TRUE(rect.IsEmpty());
    // This covers both failures above: neither request reached the marker.
    EXPECT_THAT(recorder->Calls(), IsEmpty());
}

TEST_F(BackgroundDoTest, ABackgroundThatReachesItselfAgainEndsAtTheNestingBound) {
    AttachWide(recorder->Marker());
    int depth = 0;
    VARIANT_BOOL hit = VARIANT_FALSE;
    ZKR::HitTestRequestArgs hitRequest({1, 1}, 1.0, &hit);
    ZKR::DrawRequestArgs draw;
    ZKR::PaintOpRequestArgs* current = &hitRequest;
    // The action calls Do on the same owner, which asks the same marker, which runs the action
    // again. It captures locals by reference while the recorder lives until TearDown, so the
    // marker must not be asked anything after the test body ends.
    recorder->OnRequest([&] {
        ++depth;
        return owner->Do(canvas.Get(), c_point, nullptr, 0, *current);
    });
    ExpectReport("nesting depth");
    EXPECT_EQ(Do(hitRequest), E_FAIL);
    // The counter rises when a Do gets through to the marker. The refused Do never gets there, so
    // exactly kMaxNestingDepth calls pass and the next one fails.
    EXPECT_EQ(depth, ZKR::kMaxNestingDepth);
    // Each level must give its count back while unwinding, or later requests on this thread of
    // calls would start with less room.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);

    // A draw ignores its marker's failures, but not the bound.
    depth = 0;
    // The action reads this pointer at each call, so the same recursion now runs with the draw.
    current = &draw;
    ExpectReport("nesting depth");
    // E_FAIL from a marker alone would turn into S_OK, as the draw test shows. The bound's failure
    // has to be told apart from it and carried out through every nested draw.
    EXPECT_EQ(Do(draw), E_FAIL);
    EXPECT_EQ(depth, ZKR::kMaxNestingDepth);
}

}  // namespace
}  // namespace ZKRTest
