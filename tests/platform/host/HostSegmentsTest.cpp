// Segments, parts and bags of the host geometry model.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "com/Instance.h"
#include "host/HostGeometryCollection.h"
#include "host/HostGeometryParts.h"
#include "host/HostLine.h"
#include "host/HostMultiPart.h"
#include "support/VtableSlot.h"

namespace {

using ZKR::HostLine;
using ZKR::HostPath;
using ZKR::HostPolygon;
using ZKR::HostPolyline;
using zolt::test::VtableSlot;

// NaN is unequal to every number, itself included, so checks for it go through std::isnan and not
// through an equality test.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The outcome of reading a segment's two ends. It starts as a failure with NaN coordinates, so a
// read that stops early leaves nothing that looks like a real point.
struct Ends {
    HRESULT code = E_FAIL;
    Trelmar::DPoint from{NaN, NaN};
    Trelmar::DPoint to{NaN, NaN};
};

// The end points a segment hands out through IHostSegment.
Ends SegmentEnds(IUnknown* object) {
    Ends ends;
    // The object is asked for the interface at run time, so the same helper serves a line, a path
    // and a part that get_Part returned as IGeometry.
    ComPtr<IHostSegment> segment = QueryAs<IHostSegment>(object);
    if (!segment) {
        ends.code = E_NOINTERFACE;
        return ends;
    }
    ComPtr<IHostPoint> from, to;
    // Each step runs only when the one before succeeded. The code therefore keeps the first
    // failure, and from and to are dereferenced only after both getters have reported success.
    ends.code = segment->get_FromPoint(from.Put());
    if (SUCCEEDED(ends.code))
        ends.code = segment->get_ToPoint(to.Put());
    if (SUCCEEDED(ends.code))
        ends.code = from->QueryCoords(&ends.from.x, &ends.from.y);
    if (SUCCEEDED(ends.code))
        ends.code = to->QueryCoords(&ends.to.x, &ends.to.y);
    return ends;
}

TEST(HostLineTest, AnswersItsEndPointsThroughSegmentAndTransform) {
    // The second point lies right of the first but below it, so direction and extent can be told
    // apart: the end points keep their order, while the envelope has to sort the y values.
    ComPtr<HostLine> line = HostLine::Create({1, 2}, {4, -6});
    ASSERT_TRUE(line);
    LONG type = 0;
    line->get_GeometryType(&type);
    EXPECT_EQ(type, zoltGeometryLine);

    const Ends ends = SegmentEnds(line->GetUnknown());
    ASSERT_EQ(ends.code, S_OK);
    EXPECT_EQ(ends.from, Trelmar::DPoint(1, 2));
    EXPECT_EQ(ends.to, Trelmar::DPoint(4, -6));

    ComPtr<IHostTransform> transform = QueryAs<IHostTransform>(line->GetUnknown());
    ASSERT_TRUE(transform);
    Trelmar::DPoint first, second;
    ASSERT_EQ(transform->Query33(&first, &second), S_OK);
    EXPECT_EQ(first, Trelmar::DPoint(1, 2));
    EXPECT_EQ(second, Trelmar::DPoint(4, -6));
    // The first pointer alone is null here, and a valid second one does not rescue the call.
    EXPECT_EQ(transform->Query33(nullptr, &second), E_POINTER);
    EXPECT_EQ(transform->Reserved32(), E_NOTIMPL);

    ComPtr<IHostEnvelope> envelope;
    // The corners are the smaller and larger value on each axis: x runs from 1 to 4, and y from
    // -6, taken from the second point, to 2, taken from the first.
    ASSERT_EQ(line->get_Envelope(envelope.Put()), S_OK);
    Trelmar::DRect r;
    envelope->QueryCoords(&r.xmin, &r.ymin, &r.xmax, &r.ymax);
    EXPECT_EQ(r, Trelmar::DRect(1, -6, 4, 2));

    // A segment is neither a point list nor a geometry of parts.
    EXPECT_FALSE(QueryAs<IHostPointCollection>(line->GetUnknown()));
    EXPECT_FALSE(QueryAs<IHostGeometryParts>(line->GetUnknown()));

    ComPtr<IHostSegment> segment = QueryAs<IHostSegment>(line->GetUnknown());
    EXPECT_EQ(segment->get_FromPoint(nullptr), E_POINTER);
}

TEST(HostLineTest, ByClassIdentifierItStartsEmptyAndCall8EmptiesIt) {
    ComPtr<IGeometry> made;
    ASSERT_EQ(CreateInstanceAs(CLSID_HostLine, made.Put()), S_OK);
    VARIANT_BOOL empty = VARIANT_FALSE;
    made->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
    // An empty line does not refuse the query: both points are handed out with success and their
    // coordinates are NaN. The code is asserted first because Ends itself starts as NaN.
    Ends ends = SegmentEnds(made.Get());
    ASSERT_EQ(ends.code, S_OK);
    EXPECT_TRUE(std::isnan(ends.from.x) && std::isnan(ends.to.y));

    ComPtr<HostLine> line = HostLine::Create({0, 0}, {3, 4});
    line->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_FALSE);
    // Call8 empties the object in place. The line that ran from (0, 0) to (3, 4) then answers just
    // like one created without points.
    ASSERT_EQ(line->Call8(), S_OK);
    line->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
    ends = SegmentEnds(line->GetUnknown());
    EXPECT_TRUE(std::isnan(ends.from.y) && std::isnan(ends.to.x));
}

// A part is seen here as a segment from its first to its last stored point; the points between do
// not show. The polyline (0,0), (5,5), (9,1) is thus one pair, (0,0) to (9,1). A ring ends at its
// last given vertex, with no closing point added: the second ring of the polygon gives (1,1) to
// (1,2).
TEST(HostGeometryPartsTest, PolylinesAndPolygonsListTheirPartsAsSegments) {
    struct Case {
        const char* what;
        ComPtr<IUnknown> geometry;
        std::vector<std::pair<Trelmar::DPoint, Trelmar::DPoint>> parts;
    };
    // Holding each geometry as IUnknown lets polylines, polygons and a path share one table, and
    // leaves finding the parts interface to QueryAs.
    const Case cases[] = {
        {"one-part polyline",
         ComPtr<IUnknown>(HostPolyline::Create({{{0, 0}, {5, 5}, {9, 1}}})->GetUnknown()),
         {{{0, 0}, {9, 1}}}},
        {"two-part polyline",
         ComPtr<IUnknown>(
             HostPolyline::Create({{{0, 0}, {1, 0}}, {{7, 7}, {8, 8}, {9, 7}}})->GetUnknown()),
         {{{0, 0}, {1, 0}}, {{7, 7}, {9, 7}}}},
        {"polygon of two rings",
         ComPtr<IUnknown>(
             HostPolygon::Create({{{0, 0}, {4, 0}, {4, 4}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}})
                 ->GetUnknown()),
         {{{0, 0}, {4, 4}}, {{1, 1}, {1, 2}}}},
        {"empty polyline", ComPtr<IUnknown>(HostPolyline::Create()->GetUnknown()), {}},
        {"a path is its own part",
         ComPtr<IUnknown>(HostPath::Create({{2, 3}, {4, 5}, {6, 1}})->GetUnknown()),
         {{{2, 3}, {6, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IHostGeometryParts> parts = QueryAs<IHostGeometryParts>(c.geometry.Get());
        ASSERT_TRUE(parts);
        LONG count = -1;
        ASSERT_EQ(parts->get_PartCount(&count), S_OK);
        // This must stop the test on a mismatch, since count bounds the loop that indexes c.parts;
        // a larger count would read past the vector.
        ASSERT_EQ(count, static_cast<LONG>(c.parts.size()));
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IGeometry> part;
            ASSERT_EQ(parts->get_Part(i, part.Put()), S_OK);
            const Ends ends = SegmentEnds(part.Get());
            ASSERT_EQ(ends.code, S_OK) << i;
            EXPECT_EQ(ends.from, c.parts[i].first) << i;
            EXPECT_EQ(ends.to, c.parts[i].second) << i;
        }
        // Valid indexes run from 0 to count - 1, so both neighbours of that range are tried. For
        // the empty polyline count is 0, which makes index 0 the refused one.
        ComPtr<IGeometry> none;
        EXPECT_EQ(parts->get_Part(count, none.Put()), E_INVALIDARG);
        EXPECT_EQ(parts->get_Part(-1, none.Put()), E_INVALIDARG);
        EXPECT_FALSE(none);
        // Starting from VARIANT_TRUE makes the later VARIANT_FALSE proof that the call wrote its
        // result.
        VARIANT_BOOL curved = VARIANT_TRUE;
        ASSERT_EQ(parts->get_Flag21(&curved), S_OK);
        EXPECT_EQ(curved, VARIANT_FALSE);
        EXPECT_EQ(parts->Reserved20(), E_NOTIMPL);
    }
}

// get_Part and get_Geometry must lead to one object, not to equal copies; a caller that edits a
// part through either route edits the polyline's own part.
TEST(HostGeometryPartsTest, APartIsTheStoredPartItself) {
    ComPtr<HostPolyline> line = HostPolyline::Create({{{0, 0}, {1, 1}}});
    ComPtr<IHostGeometryParts> parts = QueryAs<IHostGeometryParts>(line->GetUnknown());
    ComPtr<IGeometry> part, element;
    ASSERT_EQ(parts->get_Part(0, part.Put()), S_OK);
    ASSERT_EQ(line->get_Geometry(0, element.Put()), S_OK);
    EXPECT_TRUE(IsSameObject(part.Get(), element.Get()));
    EXPECT_EQ(parts->get_PartCount(nullptr), E_POINTER);
    EXPECT_EQ(parts->get_Part(0, nullptr), E_POINTER);

    // An empty part hands out empty points.
    ComPtr<HostPath> empty = HostPath::Create();
    const Ends ends = SegmentEnds(empty->GetUnknown());
    ASSERT_EQ(ends.code, S_OK);
    EXPECT_TRUE(std::isnan(ends.from.x) && std::isnan(ends.to.x));
}

TEST(HostGeometryBagTest, TheBagAnswersIGeometryBagAndNothingIsAGroup) {
    ComPtr<ZKR::HostGeometryCollection> bag = ZKR::HostGeometryCollection::Create();
    ComPtr<IGeometryBag> asBag = QueryAs<IGeometryBag>(bag->GetUnknown());
    ASSERT_TRUE(asBag);
    LONG type = 0;
    ASSERT_EQ(asBag->get_GeometryType(&type), S_OK);
    EXPECT_EQ(type, zoltGeometryBag);
    // Object identity is compared, not pointer values, because two interfaces of one COM object
    // may sit at different addresses.
    EXPECT_TRUE(IsSameObject(asBag.Get(), QueryAs<IGeometry>(bag->GetUnknown()).Get()));
    // Over its members, the bag answers parts and hit tests too.
    EXPECT_TRUE(QueryAs<IHostGeometryParts>(bag->GetUnknown()));

    ComPtr<IGeometryBag> byIdentifier;
    EXPECT_EQ(CreateInstanceAs(CLSID_HostGeometryCollection, byIdentifier.Put()), S_OK);

    EXPECT_FALSE(QueryAs<IHostGeometryGroup>(bag->GetUnknown()));
    // A polyline has several parts and a line is a single segment, yet neither may pass for a bag.
    const ComPtr<IUnknown> others[] = {
        ComPtr<IUnknown>(HostPolyline::Create()->GetUnknown()),
        ComPtr<IUnknown>(HostLine::Create()->GetUnknown()),
    };
    for (const ComPtr<IUnknown>& other : others) {
        EXPECT_FALSE(QueryAs<IGeometryBag>(other.Get()));
        EXPECT_FALSE(QueryAs<IHostGeometryGroup>(other.Get()));
    }
}

// Pins the binary layout of the interfaces. Slots count from 0 and IUnknown takes the first three,
// so an interface's own first method is in slot 3. A number in a name is its slot: Query33 sits in
// 33. Adding, removing or moving a virtual method ahead of these shifts them, and callers that
// rely on the slot would then reach a different method.
TEST(HostGeometryPartsTest, NumberedOperationsSitInTheirSlots) {
    EXPECT_EQ(VtableSlot(&IHostSegment::get_FromPoint), 3);
    EXPECT_EQ(VtableSlot(&IHostSegment::get_ToPoint), 4);
    EXPECT_EQ(VtableSlot(&IHostTransform::Query33), 33);
    EXPECT_EQ(VtableSlot(&IHostGeometryParts::get_PartCount), 3);
    EXPECT_EQ(VtableSlot(&IHostGeometryParts::get_Part), 4);
    EXPECT_EQ(VtableSlot(&IHostGeometryParts::Query19), 19);
    EXPECT_EQ(VtableSlot(&IHostGeometryParts::get_Flag21), 21);
}

}  // namespace
