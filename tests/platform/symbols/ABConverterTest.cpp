// The host-to-engine geometry converter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/geometry/Engine.h"
#include "host/HostEnvelope.h"
#include "host/HostGeometryCollection.h"
#include "host/HostLine.h"
#include "host/HostMultiPart.h"
#include "host/HostPoint.h"
#include "symbols/ABConverter.h"
#include "symbols/PathToGeometryConverter.h"
#include "trelmar/SimplePath.h"

namespace {

using ZKR::ABConverter;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Keeps the code and the geometry of one conversion. The accessors return zero or a default
// rectangle when there is no geometry, so a test that expected one fails on a comparison and does
// not crash on a null pointer.
struct Converted {
    HRESULT code = E_FAIL;
    ComPtr<IZKRGeometry> geometry;
    LONG kind() const {
        LONG k = 0;
        if (geometry)
            geometry->get_GeometryType(&k);
        return k;
    }
    Trelmar::DRect bounds() const {
        Trelmar::DRect r;
        if (geometry)
            geometry->QueryBounds(&r);
        return r;
    }
    LONG figures() const {
        LONG n = 0;
        // A geometry that is not a path has no IZKRPath to query and counts as zero figures, which
        // is what the point rows of the table below expect.
        if (ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry.Get()))
            path->get_FigureCount(&n);
        return n;
    }
};

// Each call uses a new converter, so no state carries over from one conversion to the next. A
// converter made with false refuses a null engine, as the last test shows, so the process engine
// is passed.
Converted Convert(IGeometry* host, const Trelmar::DRect* clip = nullptr, BYTE* buffer = nullptr,
                  LONG size = 0, zoltZKRFillMode mode = zoltZKRFillModeAlternate) {
    Converted out;
    out.code = ABConverter(false).PlexorGeometryToZKR(zolt::engine::ProcessEngine(), host, clip,
                                                      buffer, size, mode, out.geometry.Put());
    return out;
}

TEST(ABConverterTest, EachHostTypeGivesItsEngineKind) {
    struct Case {
        const char* what;
        ComPtr<IGeometry> host;
        LONG kind;
        Trelmar::DRect bounds;
        LONG figures;
    };
    // A single point has no kind of its own and becomes a multipoint with one member, its bounds
    // shrunk to that position. The envelope is given its corners in reverse, (6, 8) then (1, 2),
    // and still comes out with bounds from (1, 2) to (6, 8).
    const Case cases[] = {
        {"point",
         ComPtr<IGeometry>(ZKR::HostPoint::Create(3, 4).Get()),
         zoltZKRGeometryTypeMultiPoint,
         {3, 4, 3, 4},
         0},
        {"multipoint",
         ComPtr<IGeometry>(ZKR::HostMultipoint::Create({{0, 0}, {5, 1}}).Get()),
         zoltZKRGeometryTypeMultiPoint,
         {0, 0, 5, 1},
         0},
        {"polyline",
         ComPtr<IGeometry>(ZKR::HostPolyline::Create({{{0, 0}, {5, 0}}, {{0, 1}, {0, 9}}}).Get()),
         zoltZKRGeometryTypePath,
         {0, 0, 5, 9},
         2},
        {"polygon",
         ComPtr<IGeometry>(ZKR::HostPolygon::Create({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}).Get()),
         zoltZKRGeometryTypePath,
         {0, 0, 4, 4},
         1},
        {"envelope",
         ComPtr<IGeometry>(ZKR::HostEnvelope::Create(6, 8, 1, 2).Get()),
         zoltZKRGeometryTypePath,
         {1, 2, 6, 8},
         1},
        {"path",
         ComPtr<IGeometry>(ZKR::HostPath::Create({{1, 1}, {2, 3}}).Get()),
         zoltZKRGeometryTypePath,
         {1, 1, 2, 3},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Converted out = Convert(c.host.Get());
        ASSERT_EQ(out.code, S_OK);
        EXPECT_EQ(out.kind(), c.kind);
        EXPECT_EQ(out.bounds(), c.bounds);
        EXPECT_EQ(out.figures(), c.figures);
    }
}

// Both inputs have the same three points and neither repeats the first one at the end, so the host
// type alone decides whether the figure is closed.
TEST(ABConverterTest, PolygonsAreClosedAndPolylinesOpen) {
    const Converted area = Convert(ZKR::HostPolygon::Create({{{0, 0}, {4, 0}, {4, 4}}}).Get());
    ComPtr<IZKRPath> path = QueryAs<IZKRPath>(area.geometry.Get());
    // The answer is the HRESULT itself: S_OK for closed, S_FALSE for open. Both count as success,
    // so a SUCCEEDED test could not tell them apart.
    EXPECT_EQ(path->Query88(0), S_OK) << "every figure closed";
    const Converted line = Convert(ZKR::HostPolyline::Create({{{0, 0}, {4, 0}, {4, 4}}}).Get());
    EXPECT_EQ(QueryAs<IZKRPath>(line.geometry.Get())->Query88(0), S_FALSE);
}

// An empty result is a success: S_OK together with a null geometry. Callers therefore have to
// check the pointer as well as the code.
TEST(ABConverterTest, NothingLeftGivesNoGeometry) {
    const Trelmar::DRect clip(0, 0, 10, 10);
    // Entries 1, 6 and 8 lie wholly outside the clip. The others yield nothing on their own
    // account: no content, a NaN coordinate, a line of one point or a ring of two.
    const ComPtr<IGeometry> nothing[] = {
        ComPtr<IGeometry>(ZKR::HostPoint::Create().Get()),
        ComPtr<IGeometry>(ZKR::HostPoint::Create(20, 20).Get()),
        ComPtr<IGeometry>(ZKR::HostMultipoint::Create({{NaN, 1}}).Get()),
        ComPtr<IGeometry>(ZKR::HostPolyline::Create().Get()),
        ComPtr<IGeometry>(ZKR::HostPolyline::Create({{{1, 1}}}).Get()),
        ComPtr<IGeometry>(ZKR::HostPolygon::Create({{{0, 0}, {5, 5}}}).Get()),
        ComPtr<IGeometry>(ZKR::HostPolyline::Create({{{20, 0}, {20, 30}}}).Get()),
        ComPtr<IGeometry>(ZKR::HostEnvelope::Create(Trelmar::DRect()).Get()),
        ComPtr<IGeometry>(ZKR::HostEnvelope::Create(11, 11, 12, 12).Get()),
        ComPtr<IGeometry>(ZKR::HostGeometryCollection::Create().Get()),
    };
    for (size_t i = 0; i < std::size(nothing); ++i) {
        const Converted out = Convert(nothing[i].Get(), &clip);
        EXPECT_EQ(out.code, S_OK) << i;
        EXPECT_EQ(out.geometry.Get(), nullptr) << i;
    }
}

TEST(ABConverterTest, LinesAreCutIntoTheFiguresThatShow) {
    // In, out through the right side, back in from the top, out again.
    ComPtr<ZKR::HostPolyline> line =
        ZKR::HostPolyline::Create({{{5, 5}, {20, 5}, {20, 20}, {5, 20}, {5, 8}}});
    const Trelmar::DRect clip(0, 0, 10, 10);
    const Converted out = Convert(line.Get(), &clip);
    ASSERT_EQ(out.code, S_OK);
    EXPECT_EQ(out.figures(), 2);
    EXPECT_EQ(out.bounds(), Trelmar::DRect(5, 5, 10, 10));
    ComPtr<IZKRPath> path = QueryAs<IZKRPath>(out.geometry.Get());
    LONG count = 0;
    path->get_PointCount(&count);
    std::vector<Trelmar::DPoint> points(count);
    path->QueryPoints(points.data(), nullptr, count);
    // The first leg is cut at (10, 5), the next two run outside and leave nothing, and the last
    // enters at (5, 10) and ends inside at (5, 8). The re-entry has to start a new figure, or a
    // false line would join (10, 5) to (5, 10).
    EXPECT_THAT(points, ::testing::ElementsAre(Trelmar::DPoint(5, 5), Trelmar::DPoint(10, 5),
                                               Trelmar::DPoint(5, 10), Trelmar::DPoint(5, 8)));
}

TEST(ABConverterTest, AreasAreCutToTheClip) {
    ComPtr<ZKR::HostPolygon> square =
        ZKR::HostPolygon::Create({{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}});
    const Trelmar::DRect clip(0, 0, 10, 10);
    // The square spans -5 to 5 and the clip 0 to 10 on both axes, so the shared part is 0 to 5.
    // The envelope below covers the same area and must be cut alike.
    const Converted out = Convert(square.Get(), &clip);
    EXPECT_EQ(out.bounds(), Trelmar::DRect(0, 0, 5, 5));
    ComPtr<ZKR::HostEnvelope> envelope = ZKR::HostEnvelope::Create(-5, -5, 5, 5);
    EXPECT_EQ(Convert(envelope.Get(), &clip).bounds(), Trelmar::DRect(0, 0, 5, 5));
    // An empty clip rectangle clips nothing.
    const Trelmar::DRect none;
    // An empty rectangle thus acts like a null clip, and cannot be used to ask for an empty
    // result.
    EXPECT_EQ(Convert(square.Get(), &none).bounds(), Trelmar::DRect(-5, -5, 5, 5));
}

// The two arrays run in parallel: flags[i] describes points[i].
struct Vertices {
    std::vector<Trelmar::DPoint> points;
    std::vector<LONG> flags;
};

// Returns empty arrays for a geometry that is not a path or has no points, so callers check the
// size before they index.
Vertices VerticesOf(IZKRGeometry* geometry) {
    Vertices v;
    ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry);
    LONG count = 0;
    if (!path || FAILED(path->get_PointCount(&count)) || count <= 0)
        return v;
    // QueryPoints is told one count for both arrays, so both must have that size before the call.
    v.points.resize(count);
    v.flags.resize(count);
    path->QueryPoints(v.points.data(), v.flags.data(), count);
    return v;
}

TEST(ABConverterTest, CurvesComeBackAsCurvesUnlessTheClipCutsThem) {
    // An open curve followed by a line, and a tear drop closed by a curve.
    ComPtr<IZKRPath> engine;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, engine.Put()), S_OK);
    // The curve runs from a to b with c1 and c2 as control points, and the line goes on from b to
    // tail.
    const Trelmar::DPoint a{0, 0}, c1{0, 10}, c2{10, 10}, b{10, 0}, tail{12, 0};
    engine->MoveTo(&a);
    engine->BezierTo(&c1, &c2, &b);
    engine->LineTo(&tail);
    std::vector<ComPtr<IGeometry>> hosts;
    // The host curve comes from the converter for the opposite direction, so the comparison below
    // is a full round trip and a mismatch can stem from either side.
    ASSERT_EQ(ZKR::PathToGeometryConverter().ZKRPathToPlexorGeometry(engine.Get(), false, false,
                                                                     nullptr, &hosts),
              S_OK);
    ASSERT_EQ(hosts.size(), 1u);
    const Vertices before = VerticesOf(engine.Get());

    const Converted back = Convert(hosts[0].Get());
    ASSERT_EQ(back.code, S_OK);
    const Vertices after = VerticesOf(back.geometry.Get());
    EXPECT_EQ(after.points, before.points);
    // The flags matter as much as the points: without them the control points would read as
    // ordinary corners of a line.
    EXPECT_EQ(after.flags, before.flags);

    // A clip that holds the whole curve keeps it; one that cuts it
    // flattens it: no control points, and none of the cut part beyond.
    const Trelmar::DRect roomy(-1, -1, 20, 20);
    EXPECT_EQ(VerticesOf(Convert(hosts[0].Get(), &roomy).geometry.Get()).points, before.points);
    // The curve's height is 30t(1 - t), which peaks at 7.5 for t = 0.5 and passes 5 at about t =
    // 0.21 and t = 0.79. The top at 5 therefore removes the middle and leaves one arc on each
    // side, the right one with the tail still attached.
    const Trelmar::DRect cutting(-1, -1, 20, 5);
    const Converted cut = Convert(hosts[0].Get(), &cutting);
    ASSERT_EQ(cut.code, S_OK);
    const Vertices flat = VerticesOf(cut.geometry.Get());
    // Also keeps the loop below from passing on an empty result.
    ASSERT_GT(flat.points.size(), 4u);
    for (size_t i = 0; i < flat.points.size(); ++i) {
        EXPECT_FALSE(flat.flags[i] & Trelmar::VertexControl) << i;
        // The small slack allows for rounding where a crossing with the clip edge is computed.
        EXPECT_LE(flat.points[i].y, 5.0 + 1e-9) << i;
    }
    EXPECT_EQ(cut.figures(), 2);  // the curve leaves the clip and comes back
}

// The ring has a single corner, and the curve leads from it back to itself. Three corners are not
// needed when a curve encloses the area, whereas a straight ring of two points gives nothing. At t
// = 0.5 each control point weighs 3/8, so the top is 0.375 * 10 + 0.375 * 10 = 7.5; bounds taken
// from the control points would say 10.
TEST(ABConverterTest, ARingClosedByACurveComesBackClosed) {
    ComPtr<ZKR::HostPolygon> drop = ZKR::HostPolygon::Create({{{0, 0}}});
    ASSERT_TRUE(drop->Parts()[0]->AddBezier({0, 10}, {10, 10}, {0, 0}));
    const Converted out = Convert(drop.Get());
    ASSERT_EQ(out.code, S_OK);
    const Vertices v = VerticesOf(out.geometry.Get());
    // Start, two control points and end. The end carries the closing flag itself, so no extra
    // closing vertex is added.
    ASSERT_EQ(v.points.size(), 4u);
    EXPECT_EQ(v.points[1], Trelmar::DPoint(0, 10));
    EXPECT_TRUE(v.flags[1] & Trelmar::VertexControl);
    EXPECT_TRUE(v.flags[3] & Trelmar::VertexCloses);
    // The drop peaks at y = 7.5, well below its control points.
    EXPECT_DOUBLE_EQ(out.bounds().ymax, 7.5);
}

// The second point falls to the clip and the third to its NaN y. The two that stay keep their
// order, and each keeps its own z.
TEST(ABConverterTest, PointsKeepTheirZAndOnlyThoseInsideTheClipStay) {
    ComPtr<ZKR::HostMultipoint> points = ZKR::HostMultipoint::Create();
    points->AddPoint(1, 1, 7);
    points->AddPoint(50, 50, 8);
    points->AddPoint(2, NaN, 9);
    points->AddPoint(3, 3, 10);
    points->put_Aware4(VARIANT_TRUE);
    const Trelmar::DRect clip(0, 0, 10, 10);
    const Converted out = Convert(points.Get(), &clip);
    ComPtr<IZKRMultiPoint> converted = QueryAs<IZKRMultiPoint>(out.geometry.Get());
    ASSERT_TRUE(converted);
    LONG count = 0;
    converted->Query25(&count);
    // Stops the test on a wrong count, because the array below has room for exactly two points of
    // three values each.
    ASSERT_EQ(count, 2);
    double xyz[6] = {};
    converted->QueryPointsZ(xyz, 2);
    EXPECT_THAT(xyz, ::testing::ElementsAre(1, 1, 7, 3, 3, 10));
    VARIANT_BOOL aware = 0;
    converted->get_ZAware(&aware);
    EXPECT_TRUE(aware);
}

TEST(ABConverterTest, ALentBufferGivesTheSameResult) {
    ComPtr<ZKR::HostMultipoint> points = ZKR::HostMultipoint::Create();
    for (int i = 0; i < 1000; ++i)
        points->AddPoint(i, i % 7);
    // The fixed alignment makes buffer + 1 certain to be misaligned for doubles.
    alignas(16) static BYTE buffer[8192];
    // The runs lend no memory, an aligned block, a misaligned one and one of just 100 bytes. A
    // thousand pairs of doubles take 16000 bytes, more than even the full 8192, so a lent buffer
    // must be an aid and never a limit on the result.
    for (auto [data, size] : {std::pair<BYTE*, LONG>{nullptr, 0},
                              {buffer, sizeof(buffer)},
                              {buffer + 1, sizeof(buffer) - 1},
                              {buffer, 100}}) {
        const Converted out = Convert(points.Get(), nullptr, data, size);
        ComPtr<IZKRMultiPoint> converted = QueryAs<IZKRMultiPoint>(out.geometry.Get());
        LONG count = 0;
        converted->Query25(&count);
        EXPECT_EQ(count, 1000);
        EXPECT_EQ(out.bounds(), Trelmar::DRect(0, 0, 999, 6));
    }
}

// Bags are flattened: the envelope sits one bag deeper than the polyline, yet both count as paths
// of one multipath. A bag of points, single or in sets, merges into one multipoint.
TEST(ABConverterTest, BagsOpenIntoMultipathsOrMultipoints) {
    ComPtr<ZKR::HostGeometryCollection> lines = ZKR::HostGeometryCollection::Create();
    lines->AddGeometry(ZKR::HostPolyline::Create({{{0, 0}, {1, 0}}}).Get(), nullptr, nullptr);
    ComPtr<ZKR::HostGeometryCollection> inner = ZKR::HostGeometryCollection::Create();
    inner->AddGeometry(ZKR::HostEnvelope::Create(2, 2, 3, 3).Get(), nullptr, nullptr);
    lines->AddGeometry(inner.Get(), nullptr, nullptr);
    Converted out = Convert(lines.Get());
    ASSERT_EQ(out.code, S_OK);
    EXPECT_EQ(out.kind(), zoltZKRGeometryTypeMultiPath);
    LONG paths = 0;
    QueryAs<IZKRMultiPath>(out.geometry.Get())->get_PathCount(&paths);
    EXPECT_EQ(paths, 2);

    ComPtr<ZKR::HostGeometryCollection> points = ZKR::HostGeometryCollection::Create();
    points->AddGeometry(ZKR::HostPoint::Create(1, 1).Get(), nullptr, nullptr);
    points->AddGeometry(ZKR::HostMultipoint::Create({{2, 2}, {3, 3}}).Get(), nullptr, nullptr);
    out = Convert(points.Get());
    EXPECT_EQ(out.kind(), zoltZKRGeometryTypeMultiPoint);
    EXPECT_EQ(out.bounds(), Trelmar::DRect(1, 1, 3, 3));

    // Added to the bag that has just converted well, so the line is the only possible cause of the
    // refusal.
    points->AddGeometry(ZKR::HostPolyline::Create({{{0, 0}, {1, 0}}}).Get(), nullptr, nullptr);
    EXPECT_EQ(Convert(points.Get()).code, ZKR_E_UNSUPPORTEDGEOMETRY) << "points mixed with lines";
}

// The points of a converted path, figure starts marked by a leading '|'.
std::vector<std::string> PathPoints(IZKRGeometry* geometry) {
    std::vector<std::string> out;
    ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry);
    LONG count = 0;
    if (!path || FAILED(path->get_PointCount(&count)))
        return {"not a path"};
    std::vector<Trelmar::DPoint> points(count);
    std::vector<LONG> flags(count);
    path->QueryPoints(points.data(), flags.data(), count);
    for (LONG i = 0; i < count; ++i) {
        const bool start = (flags[i] & Trelmar::VertexFigureStart) != 0;
        out.push_back((start ? "|" : "") + std::to_string(static_cast<int>(points[i].x)) + " " +
                      std::to_string(static_cast<int>(points[i].y)));
    }
    return out;
}

TEST(ABConverterTest, ALineSegmentBecomesAOneSegmentPath) {
    const Trelmar::DRect clip(0, 0, 10, 10);
    // The rows point at the clip above, so it has to outlive them. In the row cut at both ends the
    // segment runs along y = 5 from x = -5 to 15 and keeps 0 to 10. The NaN row has no clip, so
    // the bad end alone makes it vanish.
    const struct {
        const char* what;
        Trelmar::DPoint from, to;
        const Trelmar::DRect* clip;
        std::vector<std::string> points;
    } cases[] = {
        {"whole", {1, 2}, {7, 9}, nullptr, {"|1 2", "7 9"}},
        {"inside the clip", {1, 2}, {7, 9}, &clip, {"|1 2", "7 9"}},
        {"cut at both ends", {-5, 5}, {15, 5}, &clip, {"|0 5", "10 5"}},
        {"outside the clip", {20, 20}, {30, 30}, &clip, {}},
        {"an end that is not finite", {1, 2}, {NaN, 9}, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<ZKR::HostLine> line = ZKR::HostLine::Create(c.from, c.to);
        const Converted out = Convert(line.Get(), c.clip);
        ASSERT_EQ(out.code, S_OK);
        // An empty list stands for no geometry at all, not for a path without points; the code was
        // still required to be S_OK.
        if (c.points.empty()) {
            EXPECT_EQ(out.geometry.Get(), nullptr);
            continue;
        }
        EXPECT_EQ(out.kind(), zoltZKRGeometryTypePath);
        EXPECT_EQ(out.figures(), 1);
        EXPECT_EQ(QueryAs<IZKRPath>(out.geometry.Get())->Query88(0), S_FALSE) << "open";
        EXPECT_EQ(PathPoints(out.geometry.Get()), c.points);
    }
    // Inside a bag it joins the other lines.
    ComPtr<ZKR::HostGeometryCollection> bag = ZKR::HostGeometryCollection::Create();
    bag->AddGeometry(ZKR::HostLine::Create({0, 0}, {3, 0}).Get(), nullptr, nullptr);
    bag->AddGeometry(ZKR::HostPolyline::Create({{{5, 5}, {6, 6}}}).Get(), nullptr, nullptr);
    const Converted out = Convert(bag.Get());
    ASSERT_EQ(out.code, S_OK);
    EXPECT_EQ(out.kind(), zoltZKRGeometryTypeMultiPath);
    // The union of both members: (0, 0) to (3, 0) and (5, 5) to (6, 6).
    EXPECT_EQ(out.bounds(), Trelmar::DRect(0, 0, 6, 6));
}

// The loop hangs 40 bags below the outer one, 41 in all. Bags within bags are allowed, as the test
// with one inner bag shows, but such a depth must end in an error and not in unbounded recursion.
TEST(ABConverterTest, DeeplyNestedBagsAreRefused) {
    ComPtr<ZKR::HostGeometryCollection> outer = ZKR::HostGeometryCollection::Create();
    ComPtr<ZKR::HostGeometryCollection> current = outer;
    for (int depth = 0; depth < 40; ++depth) {
        ComPtr<ZKR::HostGeometryCollection> next = ZKR::HostGeometryCollection::Create();
        current->AddGeometry(next.Get(), nullptr, nullptr);
        current = next;
    }
    // Without this point the chain would hold nothing, and a bag with nothing in it is a success
    // with no geometry.
    current->AddGeometry(ZKR::HostPoint::Create(1, 1).Get(), nullptr, nullptr);
    EXPECT_EQ(Convert(outer.Get()).code, E_INVALIDARG);
}

TEST(ABConverterTest, FillModeEngineAndArguments) {
    ComPtr<ZKR::HostPolygon> square = ZKR::HostPolygon::Create({{{0, 0}, {1, 0}, {1, 1}}});
    const Converted winding = Convert(square.Get(), nullptr, nullptr, 0, zoltZKRFillModeWinding);
    // Starts at -1 so that a call which sets nothing cannot pass for a fill rule.
    LONG rule = -1;
    QueryAs<IZKRPath>(winding.geometry.Get())->get_FillRule(&rule);
    EXPECT_EQ(rule, zoltZKRFillRuleWinding);
    // A mode outside the known values is refused, not replaced by a default.
    EXPECT_EQ(Convert(square.Get(), nullptr, nullptr, 0, static_cast<zoltZKRFillMode>(2)).code,
              E_INVALIDARG);

    ComPtr<IZKRGeometry> out;
    EXPECT_EQ(ABConverter(false).PlexorGeometryToZKR(nullptr, square.Get(), nullptr, nullptr, 0,
                                                     out.Put()),
              E_INVALIDARG)
        << "an engine is required";
    // The constructor flag is the only difference from the call above: with true, a null engine is
    // accepted and a geometry still comes back.
    EXPECT_EQ(ABConverter(true).PlexorGeometryToZKR(nullptr, square.Get(), nullptr, nullptr, 0,
                                                    out.Put()),
              S_OK);
    EXPECT_TRUE(out);
}

}  // namespace
