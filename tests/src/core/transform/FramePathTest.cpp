// The frame as a path in marker coordinates.
#include <gtest/gtest.h>

#include "TestMarker.h"
#include "engine/geometry/Engine.h"

using Trelmar::DPoint;
using Trelmar::DRect;
using ZKRTest::TestMarker;

namespace {

// The triangle and kind 1 are leftovers to look for afterwards: they show whether the query
// replaced the path, kept it or emptied it.
ComPtr<IZKRPath> PathWithATriangle() {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    const DPoint points[] = {{100, 100}, {200, 100}, {150, 200}};
    path->Query73(points, 3);
    path->put_Kind49(1);
    return path;
}

TEST(FramePath, ReplacesThePathByTheMappedFrame) {
    TestMarker marker;  // frame (0, 0, 20, 10) to a 10 x 10 marker
    marker.put_OffsetX(1.0);
    ComPtr<IZKRPath> path = PathWithATriangle();
    ASSERT_EQ(marker.QueryFramePath(path.Get()), S_OK);

    LONG count = 0, kind = -1;
    path->get_PointCount(&count);
    path->get_Kind48(&kind);
    EXPECT_EQ(kind, 0);
    // Four corners are read below, so fewer points must stop the test here.
    ASSERT_GE(count, 4);
    std::vector<DPoint> points(count);
    path->QueryPoints(points.data(), nullptr, count);
    // Corner (0, 0) is centred to (-10, -5), halved in x to (-5, -5) and moved by the x offset to
    // (-4, -5).
    EXPECT_EQ(points[0], DPoint(-4, -5));
    EXPECT_EQ(points[1], DPoint(6, -5));
    EXPECT_EQ(points[2], DPoint(6, 5));
    EXPECT_EQ(points[3], DPoint(-4, 5));
    DRect bounds;
    path->QueryBounds(&bounds);
    EXPECT_EQ(bounds, DRect(-4, -5, 6, 5));
}

TEST(FramePath, FailedFrameLeavesThePath) {
    TestMarker marker;
    marker.naturalFrameResult = E_OUTOFMEMORY;
    ComPtr<IZKRPath> path = PathWithATriangle();
    EXPECT_EQ(marker.QueryFramePath(path.Get()), E_OUTOFMEMORY);
    LONG count = 0;
    path->get_PointCount(&count);
    // Three points are the triangle's, so a failed frame must be noticed before the path is
    // cleared.
    EXPECT_EQ(count, 3);
}

TEST(FramePath, EmptyFrameGivesAnEmptyPath) {
    TestMarker marker;
    marker.naturalFrame = DRect();
    ComPtr<IZKRPath> path = PathWithATriangle();
    EXPECT_EQ(marker.QueryFramePath(path.Get()), S_OK);
    // Unlike a failed frame, an empty one counts as success and still clears the triangle.
    EXPECT_EQ(path->IsEmpty(nullptr), S_OK);
}

}  // namespace
