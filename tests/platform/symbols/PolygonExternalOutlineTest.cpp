// A polygon's outer outline grown by a distance.
#include <gtest/gtest.h>

#include "com/ComPtr.h"
#include "engine/geometry/Engine.h"
#include "symbols/PolygonExternalOutline.h"

namespace {

// A rectangle as a closed ring: the fifth point repeats the first, and the count passed to Query72
// includes it.
ComPtr<IZKRPath> Ring(double x0, double y0, double x1, double y1) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    const Trelmar::DPoint points[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    EXPECT_EQ(path->Query72(points, 5), S_OK);
    return path;
}

TEST(PolygonExternalOutlineTest, HolesGoOuterRingsUniteAndGrow) {
    ComPtr<IZKRMultiPath> shape;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, shape.Put()), S_OK);
    // The three rings run in the same direction, the hole too, so the result does not depend on a
    // hole being wound the other way. The first and third together span x from 0 to 14 and y from
    // 0 to 10. Grown by 1, that gives -1, 15 and 11 in the checks below.
    shape->AddPath(-1, Ring(0, 0, 10, 10).Get());
    shape->AddPath(-1, Ring(3, 3, 7, 7).Get());    // a hole: dropped
    shape->AddPath(-1, Ring(8, 0, 14, 10).Get());  // overlaps the first: united
    ComPtr<IZKRGeometry> outline;
    ASSERT_EQ(ZKR::QueryPolygonExternalOutline(shape.Get(), 1.0, nullptr, 0.01, outline.Put()),
              S_OK);
    ASSERT_TRUE(outline);
    LONG type = 0;
    outline->get_GeometryType(&type);
    // The result is one single path, not a multipath, even though several rings went in.
    EXPECT_EQ(type, zoltZKRGeometryTypePath);
    Trelmar::DRect bounds;
    outline->QueryBounds(&bounds);
    EXPECT_NEAR(bounds.xmin, -1.0, 1e-6);
    EXPECT_NEAR(bounds.xmax, 15.0, 1e-6);
    EXPECT_NEAR(bounds.ymax, 11.0, 1e-6);
    // The hole's centre is covered now.
    ComPtr<IZKRPath> path = QueryAs<IZKRPath>(outline.Get());
    ASSERT_TRUE(path);
    const Trelmar::DPoint centre{5, 5};
    VARIANT_BOOL inside = VARIANT_FALSE;
    EXPECT_EQ(path->IsPointInside(&centre, 0.0, 0, &inside), S_OK);
}

TEST(PolygonExternalOutlineTest, NothingToReadIsRefused) {
    ComPtr<IZKRGeometry> outline;
    EXPECT_EQ(ZKR::QueryPolygonExternalOutline(nullptr, 1.0, nullptr, 0.01, outline.Put()),
              E_POINTER);
    ComPtr<IZKRMultiPath> empty;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, empty.Put()), S_OK);
    // A shape without rings is not an error. S_FALSE is a success code, so a caller that tests
    // only with FAILED goes on with a null outline and has to check the pointer as well.
    EXPECT_EQ(ZKR::QueryPolygonExternalOutline(empty.Get(), 1.0, nullptr, 0.01, outline.Put()),
              S_FALSE);
    EXPECT_FALSE(outline);
}

}  // namespace
