// The engine-to-host path converter: figures into polygons and polylines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/geometry/Engine.h"
#include "host/HostCurveInterfaces.h"
#include "host/HostMultiPartClasses.h"
#include "host/HostPoint.h"
#include "host/HostSpatialReference.h"
#include "platform/symbols/converters/HostGeometryText.h"
#include "support/ScopedClassOverride.h"
#include "qoncore/Assert.h"
#include "symbols/PathToGeometryConverter.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using zolt::test::HostGeometryText;
using zolt::test::ScopedClassOverride;

// closed defaults to false, so a figure written with its points alone is an open one.
struct TestFigure {
    std::vector<Trelmar::DPoint> points;
    bool closed = false;
};

// Gives one path holding all the figures in the order listed. A figure without points adds no
// vertex. The creation check is an EXPECT and not an ASSERT because gtest's fatal assertions can
// only be used in functions that return void.
ComPtr<IZKRPath> MakePath(const std::vector<TestFigure>& figures) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    for (const TestFigure& figure : figures) {
        for (size_t i = 0; i < figure.points.size(); ++i) {
            // Each figure needs its own MoveTo: continuing with LineTo would join it to the figure
            // before it, and the grouping cases would have nothing to group.
            if (i == 0)
                path->MoveTo(&figure.points[i]);
            else
                path->LineTo(&figure.points[i]);
        }
        // The start point is not passed a second time; closing is a separate call. c_Square
        // therefore hands over four points, and a repeated 0 0 in an expected text comes from the
        // conversion.
        if (figure.closed)
            path->CloseFigure();
    }
    return path;
}

// Keeps the order of the geometries, so one comparison checks their number, kind, order and points
// together. Within a text, a bar separates the parts of one geometry, as in "polyline(0 0,5 0,5
// 5|7 7,9 9)".
std::vector<std::string> Texts(const std::vector<ComPtr<IGeometry>>& geometries) {
    std::vector<std::string> texts;
    for (const ComPtr<IGeometry>& g : geometries)
        texts.push_back(HostGeometryText(g.Get()));
    return texts;
}

const TestFigure c_Line1{{{0, 0}, {5, 0}, {5, 5}}};
const TestFigure c_Line2{{{7, 7}, {9, 9}}};
// Only the four corners are listed; the edge from 0 4 back to 0 0 exists through the closed flag
// alone.
const TestFigure c_Square{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true};

// One row of the table. The two flags go to the converter in the order they stand here, and
// expected has one text for each geometry, not for each figure.
struct FigureCase {
    const char* what;
    std::vector<TestFigure> figures;
    bool splitFigures;
    bool closedAsLines;
    std::vector<std::string> expected;
};

class PathToGeometryFigures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(PathToGeometryFigures, GroupsFiguresIntoHostGeometries) {
    const FigureCase& c = GetParam();
    ComPtr<IZKRPath> path = MakePath(c.figures);
    std::vector<ComPtr<IGeometry>> geometries;
    // Success is asserted first, so that a failed conversion is reported by its HRESULT and not as
    // a list of missing texts.
    ASSERT_EQ(ZKR::PathToGeometryConverter().ZKRPathToPlexorGeometry(
                  path.Get(), c.splitFigures, c.closedAsLines, nullptr, &geometries),
              S_OK);
    EXPECT_THAT(Texts(geometries), ElementsAreArray(c.expected));
}

// Without splitting there is at most one polyline and one polygon, placed by whichever kind comes
// first: line, square, line gives a two-part polyline and then the polygon, while splitting gives
// three geometries. closedAsLines repeats the start, so the square becomes five points ending in 0
// 0. In the degenerate case the single point 2 2 vanishes, and the closed two-point figure
// encloses nothing, so it becomes the open part 0 0,1 1 without a return to its start.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathToGeometryFigures,
    ::testing::Values(
        FigureCase{"OpenFigure", {c_Line1}, false, false, {"polyline(0 0,5 0,5 5)"}},
        FigureCase{"ClosedFigure", {c_Square}, false, false, {"polygon(0 0,4 0,4 4,0 4)"}},
        FigureCase{"MixedInOrderOfFirstFigure",
                   {c_Line1, c_Square, c_Line2},
                   false,
                   false,
                   {"polyline(0 0,5 0,5 5|7 7,9 9)", "polygon(0 0,4 0,4 4,0 4)"}},
        FigureCase{"AreaFirst",
                   {c_Square, c_Line2},
                   false,
                   false,
                   {"polygon(0 0,4 0,4 4,0 4)", "polyline(7 7,9 9)"}},
        FigureCase{"SplitFigures",
                   {c_Line1, c_Square, c_Line2},
                   true,
                   false,
                   {"polyline(0 0,5 0,5 5)", "polygon(0 0,4 0,4 4,0 4)", "polyline(7 7,9 9)"}},
        FigureCase{"ClosedAsLines", {c_Square}, false, true, {"polyline(0 0,4 0,4 4,0 4,0 0)"}},
        FigureCase{"ClosedAsLinesJoinsTheOpenOnes",
                   {c_Square, c_Line2},
                   false,
                   true,
                   {"polyline(0 0,4 0,4 4,0 4,0 0|7 7,9 9)"}},
        FigureCase{"NoFigures", {}, false, false, {}},
        FigureCase{"DegenerateFigures",
                   {TestFigure{{{2, 2}}}, TestFigure{{{0, 0}, {1, 1}}, true}, c_Line2},
                   false,
                   false,
                   {"polyline(0 0,1 1|7 7,9 9)"}}),
    [](const auto& info) { return std::string(info.param.what); });

// A Bezier has to arrive as a curve segment, not as a row of short lines. The test looks at it
// from three sides: the stored points, the segments one by one, and the envelope.
TEST(PathToGeometryConverterTest, KeepsCurves) {
    ComPtr<IZKRPath> path;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    // Both control points lie at y = 10 and both ends at y = 0, so the height along the curve is
    // 30t(1 - t), which is 7.5 at t = 0.5. The tail adds a straight segment after the curve for
    // comparison.
    const Trelmar::DPoint start{0, 0}, c1{0, 10}, c2{10, 10}, end{10, 0}, tail{12, 0};
    path->MoveTo(&start);
    path->BezierTo(&c1, &c2, &end);
    path->LineTo(&tail);
    std::vector<ComPtr<IGeometry>> geometries;
    ASSERT_EQ(ZKR::PathToGeometryConverter().ZKRPathToPlexorGeometry(path.Get(), false, false,
                                                                     nullptr, &geometries),
              S_OK);
    ASSERT_EQ(geometries.size(), 1u);
    // End points only, and the curve's control points on its segment.
    ComPtr<IHostPointCollection> points = QueryAs<IHostPointCollection>(geometries[0].Get());
    LONG count = 0;
    points->get_PointCount(&count);
    // Flattening would give many more points, and counting the control points would give five. The
    // check must also be fatal, since count sets how much is written into the three-element buffer
    // below.
    ASSERT_EQ(count, 3);
    std::vector<Trelmar::DPoint> xy(3);
    ASSERT_EQ(points->Query18(0, count, xy.data()), S_OK);
    EXPECT_EQ(xy, (std::vector<Trelmar::DPoint>{start, end, tail}));

    ComPtr<IUnknown> unknown;
    // The enumerator comes back as a plain IUnknown and has to be queried for its segment
    // interface before use.
    ASSERT_EQ(QueryAs<IHostGeometryParts>(geometries[0].Get())->Query19(unknown.Put()), S_OK);
    ComPtr<IHostSegmentEnum> segments = QueryAs<IHostSegmentEnum>(unknown.Get());
    ComPtr<IUnknown> first, second;
    // Next moves on by one segment at each call, so the order matters: first is the curve from
    // start to end, second the line from end to tail.
    ASSERT_EQ(segments->Next(first.Put(), nullptr, nullptr), S_OK);
    ASSERT_EQ(segments->Next(second.Put(), nullptr, nullptr), S_OK);
    Trelmar::DPoint a, b;
    EXPECT_EQ(QueryAs<IHostSegment>(first.Get())->QueryControlPoints(&a, &b), S_OK);
    EXPECT_EQ(a, c1);
    EXPECT_EQ(b, c2);
    // A straight segment answers S_FALSE, which is a success code, so a caller has to compare with
    // S_OK to learn whether a and b hold control points.
    EXPECT_EQ(QueryAs<IHostSegment>(second.Get())->QueryControlPoints(&a, &b), S_FALSE);

    // The curve peaks at y = 7.5 and never reaches its control points.
    ComPtr<IHostEnvelope> envelope;
    // The envelope separates a true curve from its control polygon: bounds taken over the control
    // points would give ymax = 10. The 12 in xmax comes from the tail.
    ASSERT_EQ(geometries[0]->get_Envelope(envelope.Put()), S_OK);
    double xmin, ymin, xmax, ymax;
    envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    EXPECT_DOUBLE_EQ(ymax, 7.5);
    EXPECT_DOUBLE_EQ(ymin, 0.0);
    EXPECT_DOUBLE_EQ(xmax, 12.0);
    // HasCurves gives its answer in the HRESULT. S_OK here means that the source path still has
    // its Bezier after the conversion.
    EXPECT_EQ(path->HasCurves(nullptr), S_OK) << "the caller's path was changed";
}

// This figure has only two end points, and they coincide. A closed straight figure of two points
// turns into a polyline, but the curve encloses an area, so a count of points alone must not
// decide the kind.
TEST(PathToGeometryConverterTest, ACurveBackToTheStartMakesARing) {
    ComPtr<IZKRPath> path;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    const Trelmar::DPoint start{0, 0}, c1{0, 10}, c2{10, 10};
    path->MoveTo(&start);
    path->BezierTo(&c1, &c2, &start);
    path->CloseFigure();
    std::vector<ComPtr<IGeometry>> geometries;
    ASSERT_EQ(ZKR::PathToGeometryConverter().ZKRPathToPlexorGeometry(path.Get(), false, false,
                                                                     nullptr, &geometries),
              S_OK);
    ASSERT_EQ(geometries.size(), 1u);
    LONG type = 0;
    geometries[0]->get_GeometryType(&type);
    EXPECT_EQ(type, zoltGeometryPolygon);
    VARIANT_BOOL curved = VARIANT_FALSE;
    // Being a polygon is not enough: the flag also has to be set, which a ring rebuilt from
    // straight edges should not pass.
    QueryAs<IHostGeometryParts>(geometries[0].Get())->get_Flag21(&curved);
    EXPECT_EQ(curved, VARIANT_TRUE);
}

// The output vector is added to, not replaced, so a caller can collect several paths in one
// vector. Only the geometries made by the call are checked for the reference.
TEST(PathToGeometryConverterTest, AppendsGeometriesCarryingTheSpatialReference) {
    ComPtr<ZKR::HostSpatialReference> reference = ZKR::HostSpatialReference::Create();
    ComPtr<IZKRPath> path = MakePath({c_Line1, c_Square});
    std::vector<ComPtr<IGeometry>> geometries;
    ComPtr<IGeometry> earlier(static_cast<IGeometry*>(ZKR::HostPoint::Create(1, 1).Get()));
    geometries.push_back(earlier);
    // Splitting is on, so the line and the square give one geometry each, and with the earlier
    // point the count is 1 + 2 = 3.
    ASSERT_EQ(ZKR::PathToGeometryConverter().ZKRPathToPlexorGeometry(path.Get(), true, false,
                                                                     reference.Get(), &geometries),
              S_OK);
    ASSERT_EQ(geometries.size(), 3u);
    EXPECT_EQ(geometries[0], earlier);
    // Starts at 1 because element 0 is the caller's own point, which was made without this
    // reference.
    for (size_t i = 1; i < geometries.size(); ++i) {
        ComPtr<ISpatialReference> got;
        ASSERT_EQ(geometries[i]->get_SpatialReference(got.Put()), S_OK);
        // Compares pointers, so an equal copy of the reference would fail. The cast picks the same
        // interface of the object that the getter returns.
        EXPECT_EQ(got.Get(), static_cast<ISpatialReference*>(reference.Get())) << i;
    }
}

// The call is all or nothing: the creation error is passed on unchanged, and a polyline that was
// already finished does not reach the caller's vector.
TEST(PathToGeometryConverterTest, AFailedCreationAppendsNothing) {
    ScopedClassOverride polygons(CLSID_HostPolygon, zolt::test::FailWith(E_OUTOFMEMORY));
    // The polyline of the first figure is made before the polygon fails.
    ComPtr<IZKRPath> path = MakePath({c_Line1, c_Square});
    std::vector<ComPtr<IGeometry>> geometries;
    EXPECT_EQ(ZKR::PathToGeometryConverter().ZKRPathToPlexorGeometry(path.Get(), false, false,
                                                                     nullptr, &geometries),
              E_OUTOFMEMORY);
    EXPECT_THAT(geometries, IsEmpty());
}

// A null path and a null output vector both give E_POINTER and an assertion report. The null
// spatial reference in the same calls is valid and adds no report.
TEST(PathToGeometryConverterTest, NullArgumentsAreReported) {
    // Has to exist before the calls, since it collects the reports they raise. They are compared
    // in call order, by the text of the failed expression.
    zolt::AssertCapture reports;
    ComPtr<IZKRPath> path = MakePath({c_Line1});
    std::vector<ComPtr<IGeometry>> geometries;
    const ZKR::PathToGeometryConverter converter;
    EXPECT_EQ(converter.ZKRPathToPlexorGeometry(nullptr, false, false, nullptr, &geometries),
              E_POINTER);
    EXPECT_EQ(converter.ZKRPathToPlexorGeometry(path.Get(), false, false, nullptr, nullptr),
              E_POINTER);
    EXPECT_THAT(reports.Expressions(), ElementsAre("path", "geometries"));
}

}  // namespace
