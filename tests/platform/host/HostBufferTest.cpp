// The buffer of host polygons and polylines: areas shrink and grow with
// their holes doing the opposite, lines become bands, what vanishes is an
// empty polygon.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "host/HostMultiPart.h"
#include "host/HostSpatialReference.h"

namespace {

using ZKR::HostPolygon;
using ZKR::HostPolyline;

// The area of a polygon from its rings: outer rings and holes run opposite
// ways, so the signed sum is the area.
double AreaOf(IGeometry* geometry) {
    ComPtr<IGeometryCollection> rings = QueryAs<IGeometryCollection>(geometry);
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return
    // one. The NAN returned instead fails the EXPECT_NEAR of the caller.
    EXPECT_TRUE(rings);
    if (!rings)
        return NAN;
    // An empty polygon leaves the count at 0, so the loop is skipped and the area comes out as 0.
    LONG count = 0;
    rings->get_GeometryCount(&count);
    double sum = 0.0;
    for (LONG r = 0; r < count; ++r) {
        ComPtr<IGeometry> ring;
        rings->get_Geometry(r, ring.Put());
        ComPtr<IHostPointCollection> points = QueryAs<IHostPointCollection>(ring.Get());
        LONG n = 0;
        points->get_PointCount(&n);
        std::vector<Trelmar::DPoint> p(static_cast<size_t>(n));
        if (n > 0)
            points->Query18(0, n, p.data());
        for (size_t i = 0; i < p.size(); ++i) {
            const Trelmar::DPoint& a = p[i];
            // The modulo leads from the last point back to the first, which closes a ring that
            // doesn't repeat its start. If the start is repeated, the extra step adds nothing.
            const Trelmar::DPoint& b = p[(i + 1) % p.size()];
            // Each ring adds twice its signed area. For the framed polygon below, the outline
            // gives -20000 and the hole +800; the sum of -19200 becomes 9600.
            sum += a.x * b.y - b.x * a.y;
        }
    }
    return std::abs(sum) / 2.0;
}

// Gives back a null pointer when the interface is missing, which is why the tests assert the
// result before they use it.
ComPtr<IGeometry> Buffered(IGeometry* geometry, double distance) {
    ComPtr<IGeometryBuffer> buffer = QueryAs<IGeometryBuffer>(geometry);
    EXPECT_TRUE(buffer);
    ComPtr<IGeometry> result;
    if (buffer) {
        EXPECT_EQ(buffer->Buffer(distance, result.Put()), S_OK);
    }
    return result;
}

// The code returned by the call is not checked. Starting from zoltGeometryNull, a call that writes
// nothing fails the comparison with the expected type.
LONG TypeOf(IGeometry* geometry) {
    LONG type = zoltGeometryNull;
    geometry->get_GeometryType(&type);
    return type;
}

TEST(HostBufferTest, ARectangleShrinksGrowsAndVanishes) {
    ComPtr<HostPolygon> rectangle = HostPolygon::Create({{{0, 0}, {40, 0}, {40, 100}, {0, 100}}});
    // Each side moves by the distance, so the area is (40 + 2d) x (100 + 2d). At -19 that leaves 2
    // x 62; at -25 the width would be -10, so nothing is left.
    struct Case {
        double distance;
        double area;
    } cases[] = {
        {-5, 30 * 90}, {0, 40 * 100}, {5, 50 * 110},  // mitred corners stay square
        {-19, 2 * 62}, {-25, 0},
    };
    for (const Case& c : cases) {
        ComPtr<IGeometry> result = Buffered(static_cast<IGeometry*>(rectangle.Get()), c.distance);
        ASSERT_TRUE(result) << c.distance;
        EXPECT_EQ(TypeOf(result.Get()), zoltGeometryPolygon) << c.distance;
        EXPECT_NEAR(AreaOf(result.Get()), c.area, 1e-6) << c.distance;
        VARIANT_BOOL empty = VARIANT_FALSE;
        result->get_IsEmpty(&empty);
        // A polygon that vanishes is still a successful result: a polygon object that reports
        // itself empty, not a null pointer.
        EXPECT_EQ(empty != VARIANT_FALSE, c.area == 0) << c.distance;
    }
    // The source is left as it was.
    EXPECT_NEAR(AreaOf(static_cast<IGeometry*>(rectangle.Get())), 4000, 1e-9);
}

TEST(HostBufferTest, AHoleGrowsWhenThePolygonShrinks) {
    // The outline is given clockwise and the hole counter-clockwise. AreaOf depends on that: with
    // both running the same way it would add the 400 instead of taking it off.
    ComPtr<HostPolygon> framed = HostPolygon::Create(
        {{{0, 0}, {0, 100}, {100, 100}, {100, 0}}, {{40, 40}, {60, 40}, {60, 60}, {40, 60}}});
    ASSERT_NEAR(AreaOf(static_cast<IGeometry*>(framed.Get())), 10000 - 400, 1e-9);
    // A shrinking polygon moves each of its rings into the material, so the outline loses 5 on
    // each side while the hole gains 5 on each side, from 20 to 30.
    ComPtr<IGeometry> shrunk = Buffered(static_cast<IGeometry*>(framed.Get()), -5);
    ASSERT_TRUE(shrunk);
    // Outline 90 x 90, hole 30 x 30.
    EXPECT_NEAR(AreaOf(shrunk.Get()), 8100 - 900, 1e-6);
    ComPtr<IGeometryCollection> rings = QueryAs<IGeometryCollection>(shrunk.Get());
    LONG count = 0;
    rings->get_GeometryCount(&count);
    // The hole must survive as a ring of its own beside the outline.
    EXPECT_EQ(count, 2);
}

TEST(HostBufferTest, ALineBecomesAFlatEndedBand) {
    ComPtr<HostPolyline> line = HostPolyline::Create({{{0, 0}, {40, 0}}});
    // For a line the sign of the distance makes no difference: both values give a band 3 wide on
    // each side. Flat ends add no length, so the area is 40 x 6 = 240; square caps would make it
    // 46 x 6 = 276.
    for (const double distance : {3.0, -3.0}) {
        ComPtr<IGeometry> band = Buffered(static_cast<IGeometry*>(line.Get()), distance);
        ASSERT_TRUE(band);
        EXPECT_EQ(TypeOf(band.Get()), zoltGeometryPolygon);
        EXPECT_NEAR(AreaOf(band.Get()), 40 * 6, 1e-6) << distance;
    }
}

TEST(HostBufferTest, TheResultKeepsTheSpatialReferenceAndBadArgumentsAreRefused) {
    ComPtr<HostPolygon> rectangle = HostPolygon::Create({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}});
    ComPtr<ZKR::HostSpatialReference> reference = ZKR::HostSpatialReference::Create();
    rectangle->putref_SpatialReference(reference.Get());
    ComPtr<IGeometry> result = Buffered(static_cast<IGeometry*>(rectangle.Get()), 1);
    ASSERT_TRUE(result);
    ComPtr<ISpatialReference> kept;
    result->get_SpatialReference(kept.Put());
    // Compares pointers: the result must refer to the very same reference object, not to an equal
    // one.
    EXPECT_EQ(kept.Get(), static_cast<ISpatialReference*>(reference.Get()));

    ComPtr<IGeometryBuffer> buffer =
        QueryAs<IGeometryBuffer>(static_cast<IGeometry*>(rectangle.Get()));
    EXPECT_EQ(buffer->Buffer(1, nullptr), E_POINTER);
    ComPtr<IGeometry> none;
    // An infinite distance is refused before any result is handed out, so the output pointer stays
    // null.
    EXPECT_EQ(buffer->Buffer(std::numeric_limits<double>::infinity(), none.Put()), E_INVALIDARG);
    EXPECT_FALSE(none);
}

}  // namespace
