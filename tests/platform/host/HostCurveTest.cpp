// Curved host geometries: Bezier segments in paths and rings, the segment
// enumerator, hit tests by part, the nearest point and tangent points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/HostBezier.h"
#include "host/HostCurveInterfaces.h"
#include "host/HostGeometryCollection.h"
#include "host/HostLine.h"
#include "host/HostMultiPart.h"
#include "host/HostPoint.h"
#include "host/HostPointList.h"
#include "support/VtableSlot.h"

namespace {

using Trelmar::DPoint;
using ZKR::HostPolygon;
using ZKR::HostPolyline;

// y = x^2 for x in [-1, 1]: x(t) = 2t - 1 runs evenly, so the middle by
// length is the vertex (0, 0).
const DPoint c_From{-1, 1}, c_C1{-1.0 / 3, -1.0 / 3}, c_C2{1.0 / 3, -1.0 / 3}, c_To{1, 1};

// The path starts with the single point c_From, and AddBezier continues from the last point, so
// only the two control points and the end are passed on.
ComPtr<HostPolyline> Parabola() {
    ComPtr<HostPolyline> line = HostPolyline::Create({{c_From}});
    EXPECT_TRUE(line->Parts()[0]->AddBezier(c_C1, c_C2, c_To));
    return line;
}

// The starting values are ones that a successful hit test would not leave behind, so an output
// that was never written shows up in the comparisons.
struct Hit {
    HRESULT code = E_FAIL;
    DPoint at;
    double distance = -1;
    LONG part = -2;
};

// Runs one hit test and gathers its outputs. A geometry without the interface comes back with
// E_FAIL, which matches neither the hit (S_OK) nor the miss (S_FALSE) the tests look for. The
// position in the result means something only when the code is S_OK.
Hit HitTestOf(IUnknown* geometry, DPoint q, double radius, LONG code) {
    Hit hit;
    ComPtr<IHostHitTest> test = QueryAs<IHostHitTest>(geometry);
    if (!test)
        return hit;
    ComPtr<ZKR::HostPoint> query = ZKR::HostPoint::Create(q.x, q.y);
    ComPtr<ZKR::HostPoint> found = ZKR::HostPoint::Create();
    VARIANT_BOOL flag = VARIANT_FALSE;
    // The two null outputs are left out on purpose: the call must work without them.
    hit.code = test->HitTest(query.Get(), radius, code, found.Get(), &hit.distance, &hit.part,
                             nullptr, nullptr, &flag);
    found->QueryCoords(&hit.at.x, &hit.at.y);
    // The flag and the return code say the same thing twice and must agree, on a miss as well as
    // on a hit.
    EXPECT_EQ(flag == VARIANT_TRUE, hit.code == S_OK);
    return hit;
}

// The distance serves twice: as the expected result and, slightly widened or narrowed, as the
// search radius.
struct HitCase {
    LONG code;
    DPoint query;
    DPoint expected;
    double distance;
};

// Pins each distance from both sides. For 0.25 the search with radius 0.250000001 must hit and the
// one with 0.249999 must miss. A failed ASSERT leaves only this helper, so the calling test
// carries on with its own checks.
void RunHitTable(IUnknown* geometry, const std::vector<HitCase>& cases) {
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << c.code << " from (" << c.query.x << ", " << c.query.y << ")");
        // The extra 1e-9 absorbs rounding: the distance between -1.1 and -1 is not exactly 0.1 in
        // floating point, and a bare radius could miss.
        const Hit hit = HitTestOf(geometry, c.query, c.distance + 1e-9, c.code);
        ASSERT_EQ(hit.code, S_OK);
        EXPECT_NEAR(hit.at.x, c.expected.x, 1e-9);
        EXPECT_NEAR(hit.at.y, c.expected.y, 1e-9);
        EXPECT_NEAR(hit.distance, c.distance, 1e-9);
        // Just beyond the radius it misses.
        EXPECT_EQ(HitTestOf(geometry, c.query, c.distance - 1e-6, c.code).code, S_FALSE);
    }
}

TEST(HostCurveHitTest, TheParabolaIsHitAtItsEndsMiddleAndBoundary) {
    ComPtr<HostPolyline> line = Parabola();
    // In the last row the squared distance from (0, 1) to (x, x^2) is u + (u - 1)^2 with u = x^2.
    // It is least at u = 1/2, where it is 3/4. Two points are equally near, and the row expects
    // the left one, which comes first along the curve.
    RunHitTable(line->GetUnknown(),
                {
                    {zoltHitEndpoint, {-1.1, 1}, {-1, 1}, 0.1},
                    {zoltHitEndpoint, {1, 1.25}, {1, 1}, 0.25},
                    {zoltHitVertex, {-1, 0.8}, {-1, 1}, 0.2},
                    {zoltHitVertex, {1.3, 1}, {1, 1}, 0.3},
                    {zoltHitMidpoint, {0, 0.3}, {0, 0}, 0.3},
                    {zoltHitMidpoint, {0, -0.2}, {0, 0}, 0.2},
                    {zoltHitBoundary, {0, -0.5}, {0, 0}, 0.5},
                    // Inside the bowl: nearest are (±sqrt(1/2), 1/2).
                    {zoltHitBoundary, {0.0, 1.0}, {-std::sqrt(0.5), 0.5}, std::sqrt(0.75)},
                });
    // The curve has no vertex but its ends, and its control points are no
    // part of it.
    EXPECT_EQ(HitTestOf(line->GetUnknown(), {0, 0}, 1.0, zoltHitVertex).code, S_FALSE);
    // This is the first control point itself. The curve passes it at a distance of about 0.39, so
    // a radius of 0.3 misses; if control points counted as boundary, it would hit at distance 0.
    EXPECT_EQ(HitTestOf(line->GetUnknown(), {-1.0 / 3, -1.0 / 3}, 0.3, zoltHitBoundary).code,
              S_FALSE);
}

TEST(HostCurveHitTest, AStraightPolylineIsHitAtItsEndsVerticesMiddlesAndBoundary) {
    // The corner (0, 0) splits the line into two segments, and each has a middle of its own:
    // (-0.5, 0.5) is that of the first. For the boundary row, (0.5, 0) projects onto the second
    // segment at (0.25, 0.25).
    ComPtr<HostPolyline> line = HostPolyline::Create({{{-1, 1}, {0, 0}, {1, 1}}});
    RunHitTable(line->GetUnknown(), {
                                        {zoltHitEndpoint, {-1.1, 1}, {-1, 1}, 0.1},
                                        {zoltHitEndpoint, {1, 1.25}, {1, 1}, 0.25},
                                        {zoltHitVertex, {0, -0.2}, {0, 0}, 0.2},
                                        {zoltHitVertex, {1.3, 1}, {1, 1}, 0.3},
                                        {zoltHitMidpoint, {-0.5, 0.2}, {-0.5, 0.5}, 0.3},
                                        {zoltHitBoundary, {0.5, 0}, {0.25, 0.25}, std::sqrt(0.125)},
                                    });
    // The middle vertex is no end.
    EXPECT_EQ(HitTestOf(line->GetUnknown(), {0, -0.2}, 0.5, zoltHitEndpoint).code, S_FALSE);
    // Or-ed codes take the nearest of either.
    const Hit both = HitTestOf(line->GetUnknown(), {0, -0.2}, 0.5, zoltHitEndpoint | zoltHitVertex);
    // The ends are more than 1.5 away, so within the radius of 0.5 only the vertex at distance 0.2
    // can answer.
    EXPECT_EQ(both.code, S_OK);
    EXPECT_EQ(both.at, DPoint(0, 0));
}

TEST(HostCurveHitTest, BadInputIsRefused) {
    ComPtr<HostPolyline> line = Parabola();
    ComPtr<IHostHitTest> test = QueryAs<IHostHitTest>(line->GetUnknown());
    ComPtr<ZKR::HostPoint> q = ZKR::HostPoint::Create(0, 0), out = ZKR::HostPoint::Create();
    // Starts as true, so that the refused call has to clear it; a caller that looks only at the
    // flag must not see a hit.
    VARIANT_BOOL hit = VARIANT_TRUE;
    EXPECT_EQ(test->HitTest(nullptr, 1, zoltHitBoundary, out.Get(), nullptr, nullptr, nullptr,
                            nullptr, &hit),
              E_POINTER);
    EXPECT_EQ(hit, VARIANT_FALSE);
    EXPECT_EQ(test->HitTest(q.Get(), NAN, zoltHitBoundary, out.Get(), nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              E_INVALIDARG);
    // A point created without coordinates is empty. It is a valid object with no position, so it
    // gets E_INVALIDARG and not the E_POINTER of a null query.
    ComPtr<ZKR::HostPoint> empty = ZKR::HostPoint::Create();
    EXPECT_EQ(test->HitTest(empty.Get(), 1, zoltHitBoundary, out.Get(), nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              E_INVALIDARG);
}

// The operation writes its answer into the multipoint it is called on, so a fresh one is made for
// each query. S_OK is expected even where no tangent exists: having none is an empty list, not an
// error.
std::vector<DPoint> TangentPoints(IUnknown* segment, DPoint from) {
    ComPtr<ZKR::HostMultipoint> work = ZKR::HostMultipoint::Create();
    ComPtr<IHostCurveOps> ops = QueryAs<IHostCurveOps>(work->GetUnknown());
    ComPtr<ZKR::HostPoint> p = ZKR::HostPoint::Create(from.x, from.y);
    // The temporary ComPtr lives until the end of the full expression, so the raw segment pointer
    // stays valid for the whole call.
    EXPECT_EQ(ops->Call3(QueryAs<IHostSegment>(segment).Get(), p.Get()), S_OK);
    std::vector<DPoint> points;
    for (const ZKR::HostVertex& v : work->Points())
        points.push_back({v.x, v.y});
    return points;
}

TEST(HostCurveOps, TangentPointsTouchTheCurve) {
    ComPtr<ZKR::HostBezier> curve = ZKR::HostBezier::Create(c_From, c_C1, c_C2, c_To);
    // The tangent of y = x^2 at x = a meets the y axis at -a^2. For (0, -0.25) that gives a = -0.5
    // and a = 0.5, both touching at height 0.25, and they are expected in order along the curve.
    // For (0, 1) below, -a^2 = 1 has no solution.
    const std::vector<DPoint> below = TangentPoints(curve->GetUnknown(), {0, -0.25});
    ASSERT_EQ(below.size(), 2u);
    EXPECT_NEAR(below[0].x, -0.5, 1e-12);
    EXPECT_NEAR(below[0].y, 0.25, 1e-12);
    EXPECT_NEAR(below[1].x, 0.5, 1e-12);
    EXPECT_NEAR(below[1].y, 0.25, 1e-12);
    // From inside the bowl no line touches it; a straight segment has none.
    EXPECT_TRUE(TangentPoints(curve->GetUnknown(), {0, 1}).empty());
    ComPtr<ZKR::HostLine> straight = ZKR::HostLine::Create({-1, 1}, {1, 1});
    EXPECT_TRUE(TangentPoints(straight->GetUnknown(), {0, -0.25}).empty());
    // Not a segment at all.
    ComPtr<ZKR::HostMultipoint> work = ZKR::HostMultipoint::Create();
    ComPtr<ZKR::HostPoint> p = ZKR::HostPoint::Create(0, 0);
    // A null segment is an error, unlike a straight one, which merely has no tangent points.
    EXPECT_EQ(work->Call3(nullptr, p.Get()), E_POINTER);
}

TEST(HostCurve, TheNearestPointKeepsTheSegmentsZ) {
    ComPtr<ZKR::HostBezier> curve = ZKR::HostBezier::Create(c_From, c_C1, c_C2, c_To);
    ComPtr<IHostCurve> asCurve = QueryAs<IHostCurve>(curve->GetUnknown());
    ComPtr<ZKR::HostPoint> q = ZKR::HostPoint::Create(0, -0.5), out = ZKR::HostPoint::Create();
    // The flag is set beforehand, so that finding it false afterwards proves that the query wrote
    // the segment's own state over it. This curve was made from plain x and y.
    out->put_Aware4(VARIANT_TRUE);
    ASSERT_EQ(asCurve->Query3(q.Get(), 0, out.Get()), S_OK);
    double x = NAN, y = NAN;
    out->QueryCoords(&x, &y);
    EXPECT_NEAR(x, 0.0, 1e-12);
    EXPECT_NEAR(y, 0.0, 1e-12);
    VARIANT_BOOL aware = VARIANT_TRUE;
    out->get_Aware3(&aware);
    EXPECT_EQ(aware, VARIANT_FALSE);
    // Beyond an end the end is nearest; a line projects.
    q->PutCoords(-3, 0);
    // The squared distance from (-3, 0) to the curve is (x + 3)^2 + x^4, which only grows from x =
    // -1 onwards. The end itself is therefore the answer, and it must come back exactly.
    ASSERT_EQ(asCurve->Query3(q.Get(), 0, out.Get()), S_OK);
    out->QueryCoords(&x, &y);
    EXPECT_EQ(DPoint(x, y), c_From);
    ComPtr<ZKR::HostLine> line = ZKR::HostLine::Create({0, 0}, {4, 0});
    q->PutCoords(1, 2);
    // (1, 2) drops straight down onto the line at (1, 0).
    ASSERT_EQ(QueryAs<IHostCurve>(line->GetUnknown())->Query3(q.Get(), 0, out.Get()), S_OK);
    out->QueryCoords(&x, &y);
    EXPECT_EQ(DPoint(x, y), DPoint(1, 0));
    // The same call succeeded with 0 as its second argument; 1 is refused.
    EXPECT_EQ(asCurve->Query3(q.Get(), 1, out.Get()), E_INVALIDARG);
}

TEST(HostCurveModel, EnvelopesAreExactAndCurvesAreFlagged) {
    // Peaks at 3/4 of the control height, well inside the control points.
    ComPtr<HostPolyline> bump = HostPolyline::Create({{{0, 0}}});
    // The height along this curve is 30t(1 - t), which peaks at t = 1/2 with 7.5. An envelope
    // taken from the control points would reach 10 instead.
    ASSERT_TRUE(bump->Parts()[0]->AddBezier({0, 10}, {10, 10}, {10, 0}));
    ComPtr<IHostEnvelope> envelope;
    ASSERT_EQ(bump->get_Envelope(envelope.Put()), S_OK);
    double xmin, ymin, xmax, ymax;
    envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    EXPECT_DOUBLE_EQ(xmin, 0);
    EXPECT_DOUBLE_EQ(ymin, 0);
    EXPECT_DOUBLE_EQ(xmax, 10);
    EXPECT_DOUBLE_EQ(ymax, 7.5);

    // The point collection holds end points only.
    LONG count = 0;
    bump->get_PointCount(&count);
    EXPECT_EQ(count, 2);

    VARIANT_BOOL curved = VARIANT_FALSE;
    ASSERT_EQ(bump->get_Flag21(&curved), S_OK);
    EXPECT_EQ(curved, VARIANT_TRUE);
    ComPtr<HostPolyline> straight = HostPolyline::Create({{{0, 0}, {10, 0}}});
    // The variable still holds true from the check above, so the call has to write false to pass.
    ASSERT_EQ(straight->get_Flag21(&curved), S_OK);
    EXPECT_EQ(curved, VARIANT_FALSE);

    // Copying a part into another polyline keeps its curve.
    ComPtr<HostPolyline> copy = HostPolyline::Create();
    // The copy is checked before the source is emptied; the flag has to come from the copied part,
    // not from a look at the points, which are only the two ends.
    ASSERT_EQ(copy->AddGeometry(bump->Parts()[0].Get(), nullptr, nullptr), S_OK);
    ASSERT_EQ(copy->get_Flag21(&curved), S_OK);
    EXPECT_EQ(curved, VARIANT_TRUE);
    // Emptying forgets it.
    bump->Parts()[0]->Call8();
    ASSERT_EQ(bump->get_Flag21(&curved), S_OK);
    EXPECT_EQ(curved, VARIANT_FALSE);
}

// The two lists run in step: where[i] holds the part and the index of segments[i].
struct Walked {
    std::vector<ZKR::HostSegmentData> segments;
    std::vector<std::pair<LONG, LONG>> where;
};

// Every segment the enumerator yields, read back through its interfaces.
Walked Walk(IHostSegmentEnum* e) {
    // Any code but S_OK ends the walk, so a failing enumerator cannot loop for ever, yet only
    // S_FALSE with a null segment passes as a proper end.
    Walked w;
    for (;;) {
        ComPtr<IUnknown> segment;
        // No part or index is ever -9, so a call that leaves them unwritten shows up in the
        // recorded positions.
        LONG part = -9, index = -9;
        const HRESULT hr = e->Next(segment.Put(), &part, &index);
        if (hr != S_OK) {
            EXPECT_EQ(hr, S_FALSE);
            EXPECT_FALSE(segment);
            return w;
        }
        // Straight and curved segments alike must offer the curve interface.
        EXPECT_TRUE(QueryAs<IHostCurve>(segment.Get()));
        ZKR::HostSegmentData data;
        EXPECT_EQ(ZKR::ReadHostSegment(segment.Get(), &data), S_OK);
        w.segments.push_back(data);
        w.where.push_back({part, index});
    }
}

// Query19 hands the enumerator out as a plain IUnknown, so the wanted interface has to be asked
// for separately. Callers assert that the result is not null.
ComPtr<IHostSegmentEnum> SegmentsOf(IUnknown* geometry) {
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(QueryAs<IHostGeometryParts>(geometry)->Query19(unknown.Put()), S_OK);
    return QueryAs<IHostSegmentEnum>(unknown.Get());
}

TEST(HostSegmentEnum, ARingClosedByACurveHasNoClosingLine) {
    // The first ring is only one line until the curve is added; the second is a triangle given by
    // three points without repeating the first.
    ComPtr<HostPolygon> polygon =
        HostPolygon::Create({{{0, 0}, {10, 0}}, {{0, 0}, {1, 0}, {1, 1}}});
    // The curve ends on the ring's first point, so the ring is already closed. That leaves two
    // segments here and three in the triangle, five in all.
    ASSERT_TRUE(polygon->Parts()[0]->AddBezier({10, 10}, {0, 10}, {0, 0}));
    ComPtr<IHostSegmentEnum> e = SegmentsOf(polygon->GetUnknown());
    ASSERT_TRUE(e);
    const Walked w = Walk(e.Get());
    ASSERT_EQ(w.segments.size(), 5u);
    EXPECT_FALSE(w.segments[0].curved);
    ASSERT_TRUE(w.segments[1].curved);
    EXPECT_EQ(w.segments[1].c1, DPoint(10, 10));
    EXPECT_EQ(w.segments[1].c2, DPoint(0, 10));
    EXPECT_EQ(w.segments[1].to, DPoint(0, 0));
    // The triangle's closing line is implied.
    EXPECT_EQ(w.segments[4].from, DPoint(1, 1));
    EXPECT_EQ(w.segments[4].to, DPoint(0, 0));
    // The index starts again at 0 in each part, and the implied closing line counts as a segment
    // with an index of its own, here (1, 2).
    const std::vector<std::pair<LONG, LONG>> where = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}};
    EXPECT_EQ(w.where, where);
    // A ring's only end is its start.
    EXPECT_EQ(HitTestOf(polygon->GetUnknown(), {10, 0.1}, 0.2, zoltHitEndpoint).code, S_FALSE);
    // Both queries are 0.1 away from a vertex of the first ring. Only the one near its start (0,
    // 0) counts as an end; (10, 0) is an ordinary vertex.
    EXPECT_EQ(HitTestOf(polygon->GetUnknown(), {0, -0.1}, 0.2, zoltHitEndpoint).code, S_OK);
}

// The members are a straight line, a point and a parabola. The point adds neither a part nor a
// segment, so it leaves no gap in the numbering.
TEST(HostGeometryBagCurves, TheBagAnswersOverItsMembersAndTheWalkRestarts) {
    ComPtr<ZKR::HostGeometryCollection> bag = ZKR::HostGeometryCollection::Create();
    ComPtr<HostPolyline> straight = HostPolyline::Create({{{5, 5}, {6, 5}}});
    ASSERT_EQ(bag->AddGeometry(straight.Get(), nullptr, nullptr), S_OK);
    ASSERT_EQ(bag->AddGeometry(ZKR::HostPoint::Create(9, 9).Get(), nullptr, nullptr), S_OK);
    ASSERT_EQ(bag->AddGeometry(Parabola().Get(), nullptr, nullptr), S_OK);

    LONG count = 0;
    ASSERT_EQ(bag->get_PartCount(&count), S_OK);
    // Two lines make two parts; the point between them is not counted.
    EXPECT_EQ(count, 2);
    VARIANT_BOOL curved = VARIANT_FALSE;
    ASSERT_EQ(bag->get_Flag21(&curved), S_OK);
    EXPECT_EQ(curved, VARIANT_TRUE);

    const Hit onCurve = HitTestOf(bag->GetUnknown(), {0, -0.5}, 1.0, zoltHitBoundary);
    EXPECT_EQ(onCurve.code, S_OK);
    EXPECT_NEAR(onCurve.distance, 0.5, 1e-9);
    // The parabola is the third member but the second part, so its number is 1 and not 2.
    EXPECT_EQ(onCurve.part, 1);
    const Hit onLine = HitTestOf(bag->GetUnknown(), {5.5, 5.5}, 1.0, zoltHitMidpoint);
    EXPECT_EQ(onLine.at, DPoint(5.5, 5));
    EXPECT_EQ(onLine.part, 0);

    ComPtr<IHostSegmentEnum> e = SegmentsOf(bag->GetUnknown());
    ASSERT_TRUE(e);
    const Walked first = Walk(e.Get());
    ASSERT_EQ(first.segments.size(), 2u);
    EXPECT_FALSE(first.segments[0].curved);
    EXPECT_TRUE(first.segments[1].curved);
    EXPECT_EQ(first.segments[1].c1, c_C1);
    // An enumerator at its end stays there; only Reset makes the same segments come round again.
    EXPECT_TRUE(Walk(e.Get()).segments.empty());
    ASSERT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(Walk(e.Get()).where, first.where);
}

TEST(HostCurveInterfaces, NumberedOperationsSitInTheirSlots) {
    using zolt::test::VtableSlot;
    // The three methods of IUnknown take slots 0 to 2, so an interface's own first method sits in
    // slot 3. Inserting or reordering methods moves the slots and breaks callers built against the
    // old layout, which still compiles without complaint.
    EXPECT_EQ(VtableSlot(&IHostSegmentEnum::Reset), 3);
    EXPECT_EQ(VtableSlot(&IHostSegmentEnum::Next), 4);
    EXPECT_EQ(VtableSlot(&IHostCurve::Query3), 3);
    EXPECT_EQ(VtableSlot(&IHostHitTest::HitTest), 3);
    EXPECT_EQ(VtableSlot(&IHostCurveOps::Call3), 3);
    EXPECT_EQ(VtableSlot(&IHostSegment::get_SegmentKind), 5);
    EXPECT_EQ(VtableSlot(&IHostSegment::QueryControlPoints), 6);
    // This number counts the whole inherited table, so a method added to a base interface would
    // move it too.
    EXPECT_EQ(VtableSlot(&IHostGeometryParts::Query19), 19);
}

}  // namespace
