// The host geometry model: envelopes, points, point lists, parts, bags.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "com/Instance.h"
#include "host/HostEnvelope.h"
#include "host/HostGeometryCollection.h"
#include "host/HostMultiPart.h"
#include "host/HostPoint.h"
#include "host/HostSpatialReference.h"

namespace {

using ZKR::HostEnvelope;
using ZKR::HostGeometryCollection;
using ZKR::HostMultipoint;
using ZKR::HostPath;
using ZKR::HostPoint;
using ZKR::HostPolygon;
using ZKR::HostPolyline;
using ZKR::HostRing;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Reads the envelope through its interface and puts the corners in order, so the tests can compare
// with a rectangle however the corners were stored.
Trelmar::DRect EnvelopeOf(IGeometry* geometry) {
    ComPtr<IHostEnvelope> envelope;
    EXPECT_EQ(geometry->get_Envelope(envelope.Put()), S_OK);
    Trelmar::DRect r;
    envelope->QueryCoords(&r.xmin, &r.ymin, &r.xmax, &r.ymax);
    r.Normalize();
    return r;
}

// This is how automation passes an optional argument that was left out: an error variant with
// DISP_E_PARAMNOTFOUND, which differs from an empty variant.
VARIANT Missing() {
    VARIANT v{};
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

TEST(HostEnvelopeTest, KeepsItsCoordinatesAsGivenAndBoundsThemInOrder) {
    // Both axes are given backwards, x from 10 to 0 and y from 20 to 5. QueryCoords must return
    // them untouched, while Bounds sorts them into (0, 5, 10, 20).
    ComPtr<HostEnvelope> envelope = HostEnvelope::Create(10, 20, 0, 5);
    double x0, y0, x1, y1;
    ASSERT_EQ(envelope->QueryCoords(&x0, &y0, &x1, &y1), S_OK);
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(y1, 5);
    EXPECT_EQ(envelope->Bounds(), Trelmar::DRect(0, 5, 10, 20));
    VARIANT_BOOL empty = VARIANT_TRUE;
    envelope->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_FALSE);
    LONG type = 0;
    envelope->get_GeometryType(&type);
    EXPECT_EQ(type, zoltGeometryEnvelope);

    envelope->PutCoords(0, NaN, 1, 1);
    envelope->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE) << "a NaN corner leaves nothing";
    // Valid corners are put back first, so that it is Call8 and not the earlier NaN that empties
    // the envelope.
    envelope->PutCoords(0, 0, 1, 1);
    envelope->Call8();
    EXPECT_TRUE(envelope->Bounds().IsEmpty());
}

TEST(HostPointTest, CoordinatesZAndEnvelope) {
    ComPtr<HostPoint> point = HostPoint::Create();
    VARIANT_BOOL empty = VARIANT_FALSE;
    point->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE) << "a new point has no position";

    point->put_X(3);
    point->put_Y(4);
    point->put_Value22(9);
    // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE, yet it must read back as exactly
    // VARIANT_TRUE. Callers that compare with VARIANT_TRUE depend on this.
    point->put_Aware4(5);
    double x = 0, y = 0, z = 0;
    point->QueryCoords(&x, &y);
    point->Query21(&z);
    EXPECT_EQ(Trelmar::DPoint(x, y), Trelmar::DPoint(3, 4));
    EXPECT_EQ(z, 9);
    VARIANT_BOOL aware = 0;
    point->get_Aware3(&aware);
    EXPECT_EQ(aware, VARIANT_TRUE);

    ComPtr<ZKR::HostSpatialReference> reference = ZKR::HostSpatialReference::Create();
    point->putref_SpatialReference(reference.Get());
    ComPtr<IHostEnvelope> envelope;
    point->get_Envelope(envelope.Put());
    ComPtr<IGeometry> asGeometry = QueryAs<IGeometry>(envelope.Get());
    ComPtr<ISpatialReference> carried;
    asGeometry->get_SpatialReference(carried.Put());
    // The envelope must hand on the same reference object that the point was given.
    EXPECT_EQ(carried.Get(), static_cast<ISpatialReference*>(reference.Get()));
    // A single point has an envelope of no width or height, which still has a place and is not
    // empty.
    EXPECT_EQ(EnvelopeOf(point.Get()), Trelmar::DRect(3, 4, 3, 4));
}

TEST(HostPointListTest, RangesAreCheckedAndZIsKept) {
    ComPtr<HostMultipoint> points = HostMultipoint::Create({{0, 0}, {1, 2}});
    // Only this third point is given a z, so the 7 read back below cannot have come from another
    // point.
    points->AddPoint(5, 6, 7);
    LONG count = 0;
    points->get_PointCount(&count);
    EXPECT_EQ(count, 3);

    Trelmar::DPoint read[2];
    EXPECT_EQ(points->Query18(1, 2, read), S_OK);
    EXPECT_EQ(read[1], Trelmar::DPoint(5, 6));
    double z[1] = {};
    EXPECT_EQ(points->QueryZ(2, 1, z), S_OK);
    EXPECT_EQ(z[0], 7);
    // With three points, (2, 2) runs one past the end, and a negative start or count is refused
    // too. In the last pair the sum of index and count overflows a LONG, so a check that simply
    // adds them could wrap round to a negative number and let it through.
    for (auto [index, n] : {std::pair<LONG, LONG>{2, 2}, {-1, 1}, {0, -1}, {0x7FFFFFFF, 2}})
        EXPECT_EQ(points->Query18(index, n, read), E_INVALIDARG) << index << " " << n;

    ComPtr<HostPoint> copy = HostPoint::Create();
    // Fills the caller's point, z included. Valid indices run from 0 to 2, so 3 is refused.
    EXPECT_EQ(points->get_Point(2, copy.Get()), S_OK);
    double zc = 0;
    copy->Query21(&zc);
    EXPECT_EQ(zc, 7);
    EXPECT_EQ(points->get_Point(3, copy.Get()), E_INVALIDARG);

    points->AddPoint(NaN, 100);
    EXPECT_EQ(EnvelopeOf(points.Get()), Trelmar::DRect(0, 0, 5, 6)) << "NaN points have no place";
}

TEST(HostMultiPartTest, PartsAndPointsOverAllParts) {
    // Parts of two and three points. Point indices run on across them: 0 and 1 lie in the first
    // part, 2 to 4 in the second, so the range of three from index 1 gives (1, 0), (5, 5) and (6,
    // 6).
    ComPtr<HostPolyline> line = HostPolyline::Create({{{0, 0}, {1, 0}}, {{5, 5}, {6, 6}, {7, 5}}});
    LONG parts = 0;
    line->get_GeometryCount(&parts);
    EXPECT_EQ(parts, 2);
    ComPtr<IGeometry> part;
    ASSERT_EQ(line->get_Geometry(1, part.Put()), S_OK);
    LONG type = 0;
    part->get_GeometryType(&type);
    // The parts of a polyline are paths; a polygon takes rings instead, as the next test shows.
    EXPECT_EQ(type, zoltGeometryPath);
    EXPECT_EQ(line->get_Geometry(2, part.Put()), E_INVALIDARG);

    LONG count = 0;
    line->get_PointCount(&count);
    EXPECT_EQ(count, 5);
    Trelmar::DPoint read[3];
    ASSERT_EQ(line->Query18(1, 3, read), S_OK) << "a range across two parts";
    EXPECT_EQ(read[0], Trelmar::DPoint(1, 0));
    EXPECT_EQ(read[2], Trelmar::DPoint(6, 6));
    EXPECT_EQ(EnvelopeOf(line.Get()), Trelmar::DRect(0, 0, 7, 6));
}

TEST(HostMultiPartTest, AddGeometryCopiesPartsOfTheRightType) {
    ComPtr<HostPolygon> polygon = HostPolygon::Create();
    ComPtr<HostRing> ring = HostRing::Create({{0, 0}, {4, 0}, {4, 4}});
    VARIANT missing = Missing();
    // A missing variant and a null pointer both mean that no position was asked for, and the part
    // is added at the end.
    ASSERT_EQ(polygon->AddGeometry(ring.Get(), &missing, nullptr), S_OK);
    ring->AddPoint(100, 100);
    EXPECT_EQ(EnvelopeOf(polygon.Get()), Trelmar::DRect(0, 0, 4, 4)) << "the part was copied";

    ComPtr<HostPath> path = HostPath::Create({{0, 0}, {1, 1}});
    EXPECT_EQ(polygon->AddGeometry(path.Get(), nullptr, nullptr), E_INVALIDARG);
    // A real index is refused, even 0. Only the two ways of leaving it out are accepted.
    VARIANT index{};
    index.vt = VT_I4;
    index.lVal = 0;
    EXPECT_EQ(polygon->AddGeometry(ring.Get(), &index, nullptr), E_INVALIDARG);
    LONG parts = 0;
    polygon->get_GeometryCount(&parts);
    // Neither refused call may leave a part behind.
    EXPECT_EQ(parts, 1);
}

// Unlike a polygon, which copies its parts, the bag holds the very objects it is given.
// IsSameObject therefore has to find the original point again.
TEST(HostGeometryCollectionTest, KeepsElementsAndBoundsTheirUnion) {
    ComPtr<HostGeometryCollection> bag = HostGeometryCollection::Create();
    ComPtr<HostPoint> point = HostPoint::Create(10, 10);
    ComPtr<HostPolyline> line = HostPolyline::Create({{{0, 0}, {2, 1}}});
    bag->AddGeometry(point.Get(), nullptr, nullptr);
    bag->AddGeometry(line.Get(), nullptr, nullptr);
    ComPtr<IGeometry> first;
    bag->get_Geometry(0, first.Put());
    EXPECT_TRUE(IsSameObject(first.Get(), static_cast<IGeometry*>(point.Get())));
    EXPECT_EQ(EnvelopeOf(bag.Get()), Trelmar::DRect(0, 0, 10, 10));
    // A bag inside itself is refused outright. The longer way round, through a second bag, is
    // accepted, so the envelope has to cope with the cycle and still give the union of the real
    // members.
    EXPECT_EQ(bag->AddGeometry(bag.Get(), nullptr, nullptr), E_INVALIDARG);

    // Bags holding each other: bounds give up instead of recursing for ever.
    ComPtr<HostGeometryCollection> other = HostGeometryCollection::Create();
    other->AddGeometry(bag.Get(), nullptr, nullptr);
    bag->AddGeometry(other.Get(), nullptr, nullptr);
    EXPECT_EQ(EnvelopeOf(bag.Get()), Trelmar::DRect(0, 0, 10, 10));
    bag->Call8();  // breaks the reference cycle
}

// Creates objects by class identifier and asks for an interface at once, without the typed Create
// functions the other tests use.
TEST(HostClassesTest, CreatableByClassIdentifier) {
    ComPtr<IHostPoint> point;
    EXPECT_EQ(CreateInstanceAs(CLSID_HostPoint, point.Put()), S_OK);
    ComPtr<IHostPointCollection> points;
    EXPECT_EQ(CreateInstanceAs(CLSID_HostMultipoint, points.Put()), S_OK);
    ComPtr<IGeometryCollection> bag;
    EXPECT_EQ(CreateInstanceAs(CLSID_HostGeometryCollection, bag.Put()), S_OK);
    ComPtr<IGeometry> geometry = QueryAs<IGeometry>(bag.Get());
    LONG type = 0;
    geometry->get_GeometryType(&type);
    // The type tells a bag from the other geometries that also offer IGeometryCollection, such as
    // polygons and polylines.
    EXPECT_EQ(type, zoltGeometryBag);
}

}  // namespace
