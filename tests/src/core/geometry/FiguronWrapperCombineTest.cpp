// Combine and CombinePolygon: the area operations and what they refuse.
#include <gtest/gtest.h>

#include "WrapperTestSupport.h"

namespace {

using namespace wraptest;

// Each test wraps rectangles, runs an area operation that writes its result into the wrapper it is
// called on, and then checks that result from outside. The envelope gives the outer bounds, and
// Covers probes single spots to see what is filled inside them. Refused operations must report
// their message, return a failure code and leave the wrappers as they were.
class FiguronWrapperCombine : public zolt::test::ModuleTest {
protected:
    // Whether the wrapper covers the small square around (x, y).
    bool Covers(IFiguronWrapper* wrapper, double x, double y) {
        // The probe is 0.2 wide, so at (3, 3) it spans 2.9 to 3.1. No result pointer is passed:
        // the answer is taken from the code, and S_FALSE and failures alike count as not covered.
        ComPtr<IFiguronWrapper> probe = Wrap(RectPath(x - 0.1, y - 0.1, x + 0.1, y + 0.1).Get());
        return wrapper->Contains(probe.Get(), nullptr) == S_OK;
    }
};

TEST_F(FiguronWrapperCombine, OperationsOfOverlappingSquares) {
    struct {
        LONG operation;
        Trelmar::DRect envelope;
        // These are the expected answers of the probes at (3, 3), (1, 1) and (5, 5), in that
        // order.
        bool coversOverlap, coversFirstOnly, coversSecondOnly;
    } cases[] = {
        {zoltZKRGeometricOperationIntersection, {2, 2, 4, 4}, true, false, false},
        {zoltZKRGeometricOperationUnion, {0, 0, 6, 6}, true, true, true},
        {zoltZKRGeometricOperationDifference, {0, 0, 4, 4}, false, true, false},
    };
    for (const auto& c : cases) {
        // Combine overwrites the first wrapper, so both are built afresh for each operation.
        ComPtr<IFiguronWrapper> a = Wrap(RectPath(0, 0, 4, 4).Get());
        ComPtr<IFiguronWrapper> b = Wrap(RectPath(2, 2, 6, 6).Get());
        ASSERT_EQ(a->Combine(b.Get(), c.operation, nullptr, 0.01), S_OK) << c.operation;
        // For the difference the envelope stays {0 0 4 4}, because only the corner from 2 to 4 is
        // cut out; it takes the probes below to tell that result from an untouched square.
        EXPECT_EQ(Envelope(a.Get()), c.envelope) << c.operation;
        EXPECT_EQ(Covers(a.Get(), 3, 3), c.coversOverlap) << c.operation;
        EXPECT_EQ(Covers(a.Get(), 1, 1), c.coversFirstOnly) << c.operation;
        EXPECT_EQ(Covers(a.Get(), 5, 5), c.coversSecondOnly) << c.operation;
        EXPECT_EQ(Envelope(b.Get()), Trelmar::DRect(2, 2, 6, 6));  // the other is left alone
    }
}

TEST_F(FiguronWrapperCombine, RefusesLinesAndUnknownOperations) {
    ComPtr<IFiguronWrapper> area = Wrap(RectPath(0, 0, 4, 4).Get());
    ComPtr<IFiguronWrapper> other = Wrap(RectPath(2, 2, 6, 6).Get());
    // VARIANT_FALSE turns the same rectangle into a line instead of an area.
    ComPtr<IFiguronWrapper> line = Wrap(RectPath(2, 2, 6, 6).Get(), VARIANT_FALSE);
    // One report is expected for each of the next two calls, as the line is refused both as the
    // argument and as the wrapper called.
    ExpectReport("I bet this operation is intended for polygons");
    ExpectReport("I bet this operation is intended for polygons");
    EXPECT_EQ(area->Combine(line.Get(), zoltZKRGeometricOperationUnion, nullptr, 0.01), E_FAIL);
    EXPECT_EQ(line->Combine(area.Get(), zoltZKRGeometricOperationUnion, nullptr, 0.01), E_FAIL);
    ExpectReport("Error: unrecognized operation type");
    EXPECT_EQ(area->Combine(other.Get(), 2, nullptr, 0.01), E_FAIL);
    EXPECT_EQ(Envelope(area.Get()), Trelmar::DRect(0, 0, 4, 4));
    EXPECT_EQ(Envelope(line.Get()), Trelmar::DRect(2, 2, 6, 6));
}

TEST_F(FiguronWrapperCombine, CombinePolygonWithPathsAndMultipaths) {
    ComPtr<IFiguronWrapper> wrapper = Wrap(RectPath(0, 0, 4, 4).Get());
    // CombinePolygon is reached through the implementation object and takes an engine geometry
    // directly, with no wrapper around it.
    ZKR::FiguronWrapper* impl = Impl(wrapper.Get());
    ASSERT_EQ(impl->CombinePolygon(RectPath(2, 2, 6, 6).Get(), zoltZKRGeometricOperationUnion,
                                   nullptr, 0.01),
              S_OK);
    EXPECT_EQ(Envelope(wrapper.Get()), Trelmar::DRect(0, 0, 6, 6));

    ComPtr<IZKRMultiPath> multi;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, multi.Put()), S_OK);
    multi->InsertPath(-1, RectPath(1, 1, 2, 2).Get());
    multi->InsertPath(-1, RectPath(4.5, 4.5, 5.5, 5.5).Get());
    ASSERT_EQ(
        impl->CombinePolygon(multi.Get(), zoltZKRGeometricOperationIntersection, nullptr, 0.01),
        S_OK);
    // Both small squares lie wholly in the union of the previous step, so the intersection keeps
    // exactly these two pieces and the envelope runs from 1 to 5.5. The spot (3, 3) was inside the
    // union but lies in neither square, so it is gone.
    EXPECT_EQ(Envelope(wrapper.Get()), Trelmar::DRect(1, 1, 5.5, 5.5));
    EXPECT_TRUE(Covers(wrapper.Get(), 5, 5));
    EXPECT_FALSE(Covers(wrapper.Get(), 3, 3));

    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    ExpectReport("geometryType == path || geometryType == multipath");
    EXPECT_EQ(impl->CombinePolygon(points.Get(), zoltZKRGeometricOperationUnion, nullptr, 0.01),
              E_INVALIDARG);
}

}  // namespace
