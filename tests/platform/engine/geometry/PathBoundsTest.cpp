#include <cmath>
#include <limits>

#include "GeometryTestSupport.h"

using namespace geotest;

namespace {

void ExpectRect(const DRect& r, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(r.xmin, x0, 1e-12);
    EXPECT_NEAR(r.ymin, y0, 1e-12);
    EXPECT_NEAR(r.xmax, x1, 1e-12);
    EXPECT_NEAR(r.ymax, y1, 1e-12);
}

// One cubic arch from (0,0) over controls (0,1), (1,1) to (1,0): its top at
// t = 1/2 is 3/8 + 3/8 = 0.75, below the control points' height 1.
ComPtr<IZKRPath> Arch() {
    ComPtr<IZKRPath> p = NewPath();
    const DPoint start(0, 0), c1(0, 1), c2(1, 1), end(1, 0);
    EXPECT_EQ(p->MoveTo(&start), S_OK);
    EXPECT_EQ(p->BezierTo(&c1, &c2, &end), S_OK);
    return p;
}

TEST(PathBoundsTest, CurvesAreBoundedByTheirExtremaNotTheirControlPoints) {
    ComPtr<IZKRPath> arch = Arch();
    EXPECT_EQ(arch->HasCurves(nullptr), S_OK);
    ExpectRect(Bounds(arch.Get()), 0, 0, 1, 0.75);

    DRect r13, r15;
    ASSERT_EQ(arch->QueryBounds13(&r13), S_OK);
    ExpectRect(r13, 0, 0, 1, 0.75);

    // Under a transformation the mapped curve is bounded, not the mapped box:
    // a quarter turn maps (x, y) to (-y, x).
    const Transformation2D quarter = Transformation2D::Rotation(M_PI / 2);
    ExpectRect(Bounds(arch.Get(), &quarter), -0.75, 0, 0, 1);
    ASSERT_EQ(arch->QueryBounds15(&quarter, &r15), S_OK);
    ExpectRect(r15, -0.75, 0, 0, 1);
    // At 45 degrees y' = (x + y) / sqrt2, whose largest value on the curve is
    // 1 (near t = 0.7); the mapped box's corner would reach 1.75 / sqrt2.
    const Transformation2D eighth = Transformation2D::Rotation(M_PI / 4);
    EXPECT_NEAR(Bounds(arch.Get(), &eighth).ymax, 1.0, 1e-9);

    // A circle of radius 2 about (1, 1).
    ComPtr<IZKRPath> circle = NewPath();
    const DPoint c(1, 1);
    ASSERT_EQ(circle->Query70(&c, 2.0), S_OK);
    ExpectRect(Bounds(circle.Get()), -1, -1, 3, 3);
    // Four Bezier quarters overshoot the true circle's area by about 0.03 %.
    EXPECT_NEAR(NetArea(circle.Get()), 4 * M_PI, 4 * M_PI * 5e-4);
}

TEST(PathBoundsTest, NothingToBoundGivesFourNaN) {
    ComPtr<IZKRPath> empty = NewPath();
    const DRect r = Bounds(empty.Get());
    EXPECT_TRUE(std::isnan(r.xmin) && std::isnan(r.ymin) && std::isnan(r.xmax) &&
                std::isnan(r.ymax));
    EXPECT_EQ(empty->IsEmpty(nullptr), S_OK);
    ComPtr<IZKRMultiPath> none = NewMultiPath();
    EXPECT_TRUE(std::isnan(Bounds(none.Get()).ymax));
    ASSERT_EQ(none->InsertPath(-1, empty.Get()), S_OK);
    EXPECT_TRUE(std::isnan(Bounds(none.Get()).xmin));
    EXPECT_EQ(none->IsEmpty(nullptr), S_OK);
}

TEST(PathBoundsTest, MultiPathBoundsUniteItsPaths) {
    ComPtr<IZKRMultiPath> m = NewMultiPath();
    ASSERT_EQ(m->InsertPath(-1, Square(0, 0, 1).Get()), S_OK);
    ASSERT_EQ(m->InsertPath(-1, Arch().Get()), S_OK);
    ASSERT_EQ(m->InsertPath(0, Square(5, -2, 1).Get()), S_OK);
    ExpectRect(Bounds(m.Get()), 0, -2, 6, 1);
    const Transformation2D t = Transformation2D::Translation(10, 0);
    ExpectRect(Bounds(m.Get(), &t), 10, -2, 16, 1);
}

}  // namespace
