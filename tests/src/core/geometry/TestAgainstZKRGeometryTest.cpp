// TestAgainstZKRGeometry: the path taken as a line, and the caller's path
// left exactly as it was.
#include <gtest/gtest.h>

#include "WrapperTestSupport.h"

namespace {

using namespace wraptest;

// The fixture holds one wrapped test square, and each case varies the engine path it is tested
// against. The mode picks the question: 0 asks whether path and square meet, 1 whether the path
// lies inside the square.
class TestAgainstZKRGeometry : public zolt::test::ModuleTest {
protected:
    // Covers (4,4)-(6,6), so the paths below are chosen by how they run past these four sides.
    ComPtr<IFiguronWrapper> m_test = Wrap(RectPath(4, 4, 6, 6).Get());

    HRESULT Test(IZKRPath* path, short mode, VARIANT_BOOL* result) {
        return Impl(m_test.Get())->TestAgainstZKRGeometry(path, 0.01, mode, result);
    }
};

TEST_F(TestAgainstZKRGeometry, PathIsALine) {
    struct {
        const char* name;
        ComPtr<IZKRPath> path;
        short mode;
        bool answer;
    } cases[] = {
        // A square around the test square: its outline runs clear of it.
        {"OutlineAround", RectPath(0, 0, 10, 10), 0, false},
        {"OutlineCrossing", RectPath(5, 5, 8, 8), 0, true},
        {"LineThrough", LinePath({{0, 5}, {10, 5}}), 0, true},
        {"LineInside", LinePath({{4.5, 4.5}, {5.5, 5.5}}), 1, true},
        {"LinePartlyOutside", LinePath({{4.5, 4.5}, {7, 7}}), 1, false},
        {"OutlineInside", RectPath(4.5, 4.5, 5.5, 5.5), 1, true},
    };
    for (const auto& c : cases) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the result
        // unwritten fails the check below.
        VARIANT_BOOL result = 7;
        EXPECT_EQ(Test(c.path.Get(), c.mode, &result), c.answer ? S_OK : S_FALSE) << c.name;
        EXPECT_EQ(result, c.answer ? VARIANT_TRUE : VARIANT_FALSE) << c.name;
        // The result pointer is optional: with null the answer still comes back as S_OK or
        // S_FALSE.
        EXPECT_EQ(Test(c.path.Get(), c.mode, nullptr), c.answer ? S_OK : S_FALSE) << c.name;
    }
}

TEST_F(TestAgainstZKRGeometry, CallersPathIsLeftAlone) {
    // A closed straight-segment path, a closed vertex-list path and a curved one.
    ComPtr<IZKRPath> linear = RectPath(0, 0, 10, 10);
    ASSERT_EQ(linear->put_Kind49(1), S_OK);
    ComPtr<IZKRPath> simple = RectPath(0, 0, 10, 10);
    ComPtr<IZKRPath> curved = NewPath();
    const Trelmar::DPoint s(0, 5), c1(3, 9), c2(7, 9), e(10, 5);
    curved->MoveTo(&s);
    curved->BezierTo(&c1, &c2, &e);
    curved->CloseFigure();

    for (IZKRPath* path : {linear.Get(), simple.Get(), curved.Get()}) {
        LONG kindBefore = -1, pointsBefore = -1;
        path->get_Kind48(&kindBefore);
        path->get_PointCount(&pointsBefore);
        // Called with a null argument, so the answer compared later is the return code itself.
        const HRESULT curvesBefore = path->HasCurves(nullptr);
        VARIANT_BOOL result = 7;
        // Just success is asked for here, since S_OK and S_FALSE both pass; the point of the loop
        // is what the call leaves behind.
        EXPECT_TRUE(SUCCEEDED(Test(path, 0, &result)));
        LONG kindAfter = -1, pointsAfter = -1;
        path->get_Kind48(&kindAfter);
        path->get_PointCount(&pointsAfter);
        EXPECT_EQ(kindAfter, kindBefore);
        EXPECT_EQ(pointsAfter, pointsBefore);
        EXPECT_EQ(path->HasCurves(nullptr), curvesBefore);
        EXPECT_EQ(path->Query88(0), S_OK);  // still every figure closed
    }
    // The curve was flattened on the copy: its arc at y 8 passes over the test square.
    VARIANT_BOOL result = 7;
    // At the middle of the curve y is (5 + 3*9 + 3*9 + 5) / 8 = 8 and x is 5, so its top touches
    // this box. The straight closing side at y 5 stays clear of it, so a hit can come from the arc
    // alone.
    ComPtr<IFiguronWrapper> high = Wrap(RectPath(4, 7.5, 6, 8).Get());
    EXPECT_EQ(Impl(high.Get())->TestAgainstZKRGeometry(curved.Get(), 0.01, 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
}

TEST_F(TestAgainstZKRGeometry, InterfaceFormTakesGeometries) {
    VARIANT_BOOL result = 7;
    ComPtr<IZKRPath> line = LinePath({{0, 5}, {10, 5}});
    EXPECT_EQ(
        ZKR::FiguronWrapper::TestAgainstZKRGeometry(m_test.Get(), line.Get(), 0.01, 0, &result),
        S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // Points form no line, so the form that takes a general geometry has to refuse them with an
    // error code and not answer S_FALSE.
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    EXPECT_EQ(
        ZKR::FiguronWrapper::TestAgainstZKRGeometry(m_test.Get(), points.Get(), 0.01, 0, &result),
        ZKR_E_UNSUPPORTEDGEOMETRY);
}

}  // namespace
