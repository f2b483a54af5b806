// The picture paint symbol's queries, all on the area the geometry fills:
// hit tests in local coordinates (straight paths) or on a flattened copy
// (curved ones), intersection tests in device space, bounds and outlines.
#include "PicturePaintTestSupport.h"
#include "core/geometry/FiguronWrapper.h"

namespace ZKRTest {
namespace {

class PicturePaintQueryTest : public PicturePaintTest {
protected:
    void Scale(double s) {
        const Trelmar::Transformation2D t = Trelmar::Transformation2D::Scaling(s, s);
        ASSERT_EQ(canvas->put_Transformation(&t), S_OK);
    }
    HRESULT Hit(IZKRPath* path, double x, double y, double tolerance, SHORT* result) {
        Trelmar::DPoint p{x, y};
        return symbol->HitTest(&p, tolerance, canvas.Get(), path, -1, result);
    }
    ComPtr<IFiguronWrapper> Wrapper(double x0, double y0, double x1, double y1) {
        ComPtr<IFiguronWrapper> wrapper;
        EXPECT_EQ(CreateInstanceAs(CLSID_FiguronWrapper, wrapper.Put()), S_OK);
        EXPECT_EQ(wrapper->CreateFrom(Box(x0, y0, x1, y1).Get(), VARIANT_TRUE, 0.01), S_OK);
        return wrapper;
    }
    HRESULT Intersect(IFiguronWrapper* test, SHORT option, SHORT* result) {
        return symbol->IsIntersecting(test, 0.5, canvas.Get(), square.Get(), -1, option, result);
    }
};

TEST_F(PicturePaintQueryTest, AHitOnAScaledCanvasUsesTheToleranceInLocalUnits) {
    Scale(2.0);
    // Device (210, 100) is local (105, 50), 5 from the square's right edge.
    SHORT hit = VARIANT_FALSE;
    EXPECT_EQ(Hit(square.Get(), 210, 100, 12, &hit), S_OK);  // 6 in local units
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_EQ(Hit(square.Get(), 210, 100, 8, &hit), S_FALSE);  // 4 in local units
    EXPECT_EQ(hit, VARIANT_FALSE);
    // Well inside, in device units.
    EXPECT_EQ(Hit(square.Get(), 150, 150, 0, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_EQ(Hit(square.Get(), 0, 0, -1, &hit), E_INVALIDARG);
}

TEST_F(PicturePaintQueryTest, ACurvedPathIsTestedOnAFlattenedCopy) {
    ComPtr<IZKRPath> arch;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, arch.Put()), S_OK);
    arch->MoveToXY(0, 0);
    const Trelmar::DPoint c1{0, 100};
    const Trelmar::DPoint c2{100, 100};
    const Trelmar::DPoint end{100, 0};
    arch->BezierTo(&c1, &c2, &end);
    arch->CloseFigure();
    canvas->Name(arch.Get(), "arch");
    SHORT hit = VARIANT_FALSE;
    EXPECT_EQ(Hit(arch.Get(), 50, 50, 0, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // The curve peaks at 75: above it is outside.
    EXPECT_EQ(Hit(arch.Get(), 50, 90, 0, &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
    EXPECT_EQ(canvas->CallsOf({"FlattenPath"}).size(), 2u);
    EXPECT_EQ(arch->HasCurves(nullptr), S_OK);  // the caller's path is untouched
}

TEST_F(PicturePaintQueryTest, IntersectionAsksTheAreaInDeviceSpaceInBothOptions) {
    Scale(2.0);  // the square covers 0..200 on the device
    SHORT result = VARIANT_FALSE;
    EXPECT_EQ(Intersect(Wrapper(150, 150, 160, 160).Get(), 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(Intersect(Wrapper(250, 250, 260, 260).Get(), 0, &result), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
    // Option 1: does the test geometry hold all of it?
    EXPECT_EQ(Intersect(Wrapper(-10, -10, 210, 210).Get(), 1, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(Intersect(Wrapper(-10, -10, 150, 210).Get(), 1, &result), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
}

TEST_F(PicturePaintQueryTest, BoundsOfALayerAreReportedAndStillAnswered) {
    Scale(2.0);
    Trelmar::DRect bounds;
    ExpectReport("layer < 0");
    EXPECT_EQ(symbol->QueryBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), 0, &bounds),
              S_OK);
    EXPECT_EQ(bounds.xmin, 0.0);
    EXPECT_EQ(bounds.ymin, 0.0);
    EXPECT_EQ(bounds.xmax, 200.0);
    EXPECT_EQ(bounds.ymax, 200.0);
}

TEST_F(PicturePaintQueryTest, TheOutlineIsThePathItselfOrATransformedCopy) {
    ComPtr<IZKRMultiPath> outline = Several({});
    ASSERT_EQ(symbol->QueryOutline(outline.Get(), canvas.Get(), triangle.Get(), nullptr), S_OK);
    const Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(10, 0);
    Trelmar::Transformation2D moved = shift;
    ASSERT_EQ(symbol->QueryOutline(outline.Get(), canvas.Get(), triangle.Get(), &moved), S_OK);
    LONG count = 0;
    outline->get_PathCount(&count);
    ASSERT_EQ(count, 2);
    Trelmar::DRect first;
    Trelmar::DRect second;
    ComPtr<IZKRPath> path;
    outline->get_Path(0, path.Put());
    path->QueryBounds(&first);
    outline->get_Path(1, path.Put());
    path->QueryBounds(&second);
    EXPECT_EQ(first.xmin, 0.0);
    EXPECT_EQ(second.xmin, 10.0);
    EXPECT_EQ(second.xmax, 110.0);
    // The caller's path stays where it was.
    Trelmar::DRect original;
    triangle->QueryBounds(&original);
    EXPECT_EQ(original.xmin, 0.0);
}

}  // namespace
}  // namespace ZKRTest
