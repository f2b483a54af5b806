// The engine-to-host geometry converter, called directly on a local object
// as snapping does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/converters/ZKRGeometryConverterBA.h"
#include "engine/geometry/Engine.h"
#include "host/HostMultiPartClasses.h"
#include "host/HostSpatialReference.h"
#include "platform/symbols/converters/HostGeometryText.h"
#include "support/ScopedClassOverride.h"
#include "src/core/converters/ConverterDoubles.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One figure of a path. It needs at least one point, because MakePath moves to points[0]
// unconditionally. A closed figure does not repeat its first point; CloseFigure adds the last
// edge.
struct TestFigure {
    std::vector<Trelmar::DPoint> points;
    bool closed = false;
};

// The figures differ in their coordinates, so a text shows which of them arrived and in what
// order.
const TestFigure c_Line{{{0, 0}, {5, 0}}};
const TestFigure c_Line2{{{7, 7}, {9, 9}}};
// Three corners and closed: its last edge runs from 4 4 back to 0 0.
const TestFigure c_Square{{{0, 0}, {4, 0}, {4, 4}}, true};
constexpr const char* c_LineText = "polyline(0 0,5 0)";
constexpr const char* c_SquareText = "polygon(0 0,4 0,4 4)";

// An empty list gives a path without figures, which some cases below rely on.
ComPtr<IZKRPath> MakePath(const std::vector<TestFigure>& figures) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    for (const TestFigure& figure : figures) {
        // MoveTo starts a new figure, so the lines that follow do not join the previous one.
        path->MoveTo(&figure.points[0]);
        for (size_t i = 1; i < figure.points.size(); ++i)
            path->LineTo(&figure.points[i]);
        if (figure.closed)
            path->CloseFigure();
    }
    return path;
}

// The index -1 appends, which keeps the paths in the order of the list. An empty inner list adds a
// path without figures, and an empty outer list leaves the multipath without paths.
ComPtr<IZKRMultiPath> MakeMultiPath(const std::vector<std::vector<TestFigure>>& paths) {
    ComPtr<IZKRMultiPath> multiPath;
    EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multiPath.Put()), S_OK);
    for (const auto& figures : paths)
        multiPath->InsertPath(-1, MakePath(figures).Get());
    return multiPath;
}

// Points (i, -i), with z = i / 2 when z-aware.
ComPtr<IZKRMultiPoint> MakeMultiPoint(LONG count, bool zAware) {
    ComPtr<IZKRMultiPoint> multiPoint;
    EXPECT_EQ(zolt::engine::CreateMultiPoint(nullptr, multiPoint.Put()), S_OK);
    // Points go in one by one, so batches seen on the host side come from the converter and not
    // from how the source was filled. Point 3 is (3, -3), with z 1.5 when z-aware.
    for (LONG i = 0; i < count; ++i) {
        if (zAware) {
            const double xyz[3] = {double(i), double(-i), i / 2.0};
            multiPoint->AddPointsZ(xyz, 1);
        } else {
            const Trelmar::DPoint p{double(i), double(-i)};
            multiPoint->Query26(&p, 1);
        }
    }
    return multiPoint;
}

// The lambda holds its own reference, so the object lives as long as the override. Each creation
// hands out this same object, which lets a test examine what the converter did to it.
ScopedClassOverride::Creator Hand(IUnknown* object) {
    return [object = ComPtr<IUnknown>(object)](REFIID iid, void** ppv) {
        return object->QueryInterface(iid, ppv);
    };
}

class GeometryConverterBATest : public ModuleTest {
protected:
    // Through a local converter, as snapping makes one.
    HRESULT Convert(IZKRGeometry* geometry, ComPtr<IGeometry>* result, short splitFigures = 0,
                    short closedAsLines = 0) {
        // The converter is gone when this returns, so the result must stand on its own. Both flags
        // are 0 unless a test sets them, which leaves figures together and closed ones as areas.
        ZKR::ZKRGeometryConverterBA converter;
        return converter.ConvertImpl(geometry, splitFigures, closedAsLines, m_reference.Get(),
                                     result->Put());
    }
    std::string Text(IGeometry* geometry) { return HostGeometryText(geometry); }
    // False for a null geometry, so a test can pass a result without checking it first. The
    // reference must be the same object, not an equal one.
    bool CarriesReference(IGeometry* geometry) {
        ComPtr<ISpatialReference> got;
        return geometry && SUCCEEDED(geometry->get_SpatialReference(got.Put())) &&
               got.Get() == static_cast<ISpatialReference*>(m_reference.Get());
    }

    ComPtr<ZKR::HostSpatialReference> m_reference = ZKR::HostSpatialReference::Create();
};

TEST_F(GeometryConverterBATest, OnePointBecomesAHostPoint) {
    for (const bool zAware : {false, true}) {
        ComPtr<IZKRMultiPoint> multiPoint;
        ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, multiPoint.Put()), S_OK);
        const double xyz[3] = {3, 4, 7};
        const Trelmar::DPoint p{3, 4};
        // The two calls fill the same x and y; only AddPointsZ brings the z of 7, so the flat case
        // must print without one.
        zAware ? multiPoint->AddPointsZ(xyz, 1) : multiPoint->Query26(&p, 1);
        ComPtr<IGeometry> result;
        ASSERT_EQ(Convert(multiPoint.Get(), &result), S_OK);
        EXPECT_EQ(Text(result.Get()), zAware ? "point(3 4 z7)" : "point(3 4)");
        EXPECT_TRUE(CarriesReference(result.Get()));
    }
}

// With 600 points neither kind fits in one batch: 512 + 88 and 341 + 259. A full flat batch is 512
// * 2 = 1024 doubles, and 341 is the most z points that fit in as many, since 341 * 3 = 1023.
TEST_F(GeometryConverterBATest, ManyPointsMoveInBatchesOfTheBuffer) {
    struct Case {
        bool zAware;
        std::vector<std::string> batches;
    };
    const Case cases[] = {
        {false, {"xy 512", "xy 88"}},
        {true, {"xyz 341", "xyz 259"}},
    };
    for (const Case& c : cases) {
        ComPtr<RecordingMultipoint> host = RecordingMultipoint::Create();
        // Replaces the class until the end of this pass, so the next case installs its own
        // recorder.
        ScopedClassOverride multipoints(CLSID_HostMultipoint, Hand(host->GetUnknown()));
        ComPtr<IGeometry> result;
        ASSERT_EQ(Convert(MakeMultiPoint(600, c.zAware).Get(), &result), S_OK);
        // The converter must return the object it created and filled, not a copy of it.
        EXPECT_TRUE(IsSameObject(result.Get(), host->GetUnknown()));
        EXPECT_THAT(host->batches, ElementsAreArray(c.batches));
        // Compared as truth values, because a true VARIANT_BOOL is -1 and not 1.
        EXPECT_EQ(host->zAware != 0, c.zAware);
        EXPECT_TRUE(CarriesReference(result.Get()));
        ASSERT_EQ(host->Points().size(), 600u);
        // Checking each index catches a point lost or repeated where batches meet, such as 511 and
        // 512 in the flat case. The flat case must leave z at 0.
        for (size_t i = 0; i < 600; ++i) {
            const ZKR::HostVertex& v = host->Points()[i];
            ASSERT_EQ(v.x, double(i)) << i;
            ASSERT_EQ(v.y, -double(i)) << i;
            ASSERT_EQ(v.z, c.zAware ? i / 2.0 : 0.0) << i;
        }
    }
}

TEST_F(GeometryConverterBATest, ZValuesReachTheHostMultipoint) {
    ComPtr<IGeometry> result;
    ASSERT_EQ(Convert(MakeMultiPoint(3, true).Get(), &result), S_OK);
    // The text shows no z for a multipoint, so the heights are read through QueryZ below.
    EXPECT_EQ(Text(result.Get()), "multipoint(0 0,1 -1,2 -2)");
    ComPtr<IHostPointCollection> points = QueryAs<IHostPointCollection>(result.Get());
    double z[3] = {};
    ASSERT_EQ(points->QueryZ(0, 3, z), S_OK);
    // MakeMultiPoint sets z to half the index: 0, 0.5 and 1.
    EXPECT_THAT(z, ElementsAre(0.0, 0.5, 1.0));
    VARIANT_BOOL aware = VARIANT_FALSE;
    QueryAs<IHostGeometryFlags>(result.Get())->get_Aware3(&aware);
    EXPECT_TRUE(aware);
}

// No points still produce an object that carries the reference, while a multipath without paths
// produces none.
TEST_F(GeometryConverterBATest, NoPointsGiveAnEmptyHostMultipoint) {
    ComPtr<IGeometry> result;
    ASSERT_EQ(Convert(MakeMultiPoint(0, false).Get(), &result), S_OK);
    EXPECT_EQ(Text(result.Get()), "multipoint()");
    EXPECT_TRUE(CarriesReference(result.Get()));
}

TEST_F(GeometryConverterBATest, AFetchWithoutAPointIsReportedAndNotAppended) {
    struct Case {
        // What the enumerator promises against what it gives.
        LONG claimed, yielded;
        const char* expected;
    };
    // With 5 promised and 3 given, the multipoint ends after the third point. With 1 promised and
    // none given, the result is still a host point, but its coordinates print as nan. In neither
    // text does the -99 of the enumerator appear.
    const Case cases[] = {
        {5, 3, "multipoint(0 0,1 0,2 0)"},
        {1, 0, "point(nan nan)"},
    };
    for (const Case& c : cases) {
        // Announced inside the loop because each conversion is expected to report the missing
        // point; the conversion itself still succeeds.
        ExpectReport("vb");
        ComPtr<ShortMultiPoint> multiPoint = MakeComObject<ShortMultiPoint>(c.claimed, c.yielded);
        ComPtr<IGeometry> result;
        ASSERT_EQ(Convert(multiPoint.Get(), &result), S_OK);
        EXPECT_EQ(Text(result.Get()), c.expected);
    }
}

TEST_F(GeometryConverterBATest, APointCountBeyondTheLimitFails) {
    // The count of -1 becomes 4294967295 as an unsigned number, above the limit of 2147483647. The
    // enumerator yields nothing, so the count alone decides this case.
    ExpectReport("nPoints <= 0x7FFFFFFF");
    ComPtr<ShortMultiPoint> multiPoint = MakeComObject<ShortMultiPoint>(-1, 0);
    ComPtr<IGeometry> result;
    EXPECT_EQ(Convert(multiPoint.Get(), &result), E_FAIL);
    EXPECT_FALSE(result);
}

TEST_F(GeometryConverterBATest, HostPointClassesThatCannotBeMadeGiveE_FAIL) {
    struct Case {
        const CLSID* clsid;
        LONG points;
    };
    // One point asks for the point class and two ask for the multipoint class, so each case hits a
    // different creation. Both turn the factory's E_OUTOFMEMORY into E_FAIL, unlike collections
    // and polygons, whose codes come through.
    for (const Case& c : {Case{&CLSID_HostPoint, 1}, Case{&CLSID_HostMultipoint, 2}}) {
        ScopedClassOverride refusing(*c.clsid, FailWith(E_OUTOFMEMORY));
        ComPtr<IGeometry> result;
        EXPECT_EQ(Convert(MakeMultiPoint(c.points, false).Get(), &result), E_FAIL) << c.points;
        EXPECT_FALSE(result);
    }
}

TEST_F(GeometryConverterBATest, APathGivesItsGeometryOrACollection) {
    struct Case {
        std::vector<TestFigure> figures;
        short splitFigures, closedAsLines;
        std::string expected;
    };
    // Two open lines share one polyline, its parts divided by a bar, until splitFigures puts each
    // in a bag. A line with an area makes a bag even without that flag. Taking closed figures as
    // lines repeats the first point, 0 0, at the end. A path without figures gives an empty bag,
    // not null.
    const Case cases[] = {
        {{c_Line}, 0, 0, c_LineText},
        {{c_Square}, 0, 0, c_SquareText},
        {{c_Line, c_Square}, 0, 0, std::string("bag[") + c_LineText + "; " + c_SquareText + "]"},
        {{c_Line, c_Line2}, 0, 0, "polyline(0 0,5 0|7 7,9 9)"},
        {{c_Line, c_Line2}, 1, 0, std::string("bag[") + c_LineText + "; polyline(7 7,9 9)]"},
        {{c_Square}, 0, -1, "polyline(0 0,4 0,4 4,0 0)"},
        {{}, 0, 0, "bag[]"},
    };
    for (const Case& c : cases) {
        ComPtr<IGeometry> result;
        ASSERT_EQ(Convert(MakePath(c.figures).Get(), &result, c.splitFigures, c.closedAsLines),
                  S_OK);
        EXPECT_EQ(Text(result.Get()), c.expected);
        // Holds for the outermost geometry, a bag included; the references of its elements are not
        // examined here.
        EXPECT_TRUE(CarriesReference(result.Get())) << c.expected;
    }
}

TEST_F(GeometryConverterBATest, CollectionsAreFilledWithMissingPositions) {
    ComPtr<RecordingCollection> bag = MakeComObject<RecordingCollection>();
    ScopedClassOverride bags(CLSID_HostGeometryCollection, Hand(bag->GetUnknown()));
    ComPtr<IGeometry> result;
    ASSERT_EQ(Convert(MakePath({c_Line, c_Square}).Get(), &result), S_OK);
    EXPECT_TRUE(IsSameObject(result.Get(), bag->GetUnknown()));
    // Both positions have to be VARIANTs marked missing; a null pointer would be logged as "null"
    // and fail the comparison.
    const std::string missing = "vt 10 scode 0x80020004";
    // Two figures make two calls, each with its before and after argument.
    EXPECT_THAT(bag->positions, ElementsAre(missing + ", " + missing, missing + ", " + missing));
    EXPECT_TRUE(CarriesReference(result.Get()));
}

TEST_F(GeometryConverterBATest, ARefusedElementGivesE_FAIL) {
    // Refuses the line first, then the square after the line has gone in, so the failure is seen
    // with an empty and with a partly filled bag.
    for (const size_t refuseFrom : {size_t(0), size_t(1)}) {
        ComPtr<RecordingCollection> bag = MakeComObject<RecordingCollection>();
        bag->refuseFrom = refuseFrom;
        ScopedClassOverride bags(CLSID_HostGeometryCollection, Hand(bag->GetUnknown()));
        ComPtr<IGeometry> result;
        EXPECT_EQ(Convert(MakePath({c_Line, c_Square}).Get(), &result), E_FAIL);
        EXPECT_FALSE(result);
        // The refused call is logged too, hence the 1: for refuseFrom 0 a single entry shows that
        // the square was never offered.
        EXPECT_EQ(bag->positions.size(), refuseFrom + 1) << "the walk stops at the refusal";
    }
}

// The factory's own code must come through for a path as well as for a multipath, since both need
// a collection for two results.
TEST_F(GeometryConverterBATest, ACollectionThatCannotBeMadeGivesItsCode) {
    ScopedClassOverride bags(CLSID_HostGeometryCollection, FailWith(E_ACCESSDENIED));
    ComPtr<IGeometry> result;
    EXPECT_EQ(Convert(MakePath({c_Line, c_Square}).Get(), &result), E_ACCESSDENIED);
    EXPECT_FALSE(result);
    EXPECT_EQ(Convert(MakeMultiPath({{c_Line}, {c_Square}}).Get(), &result), E_ACCESSDENIED);
    EXPECT_FALSE(result);
}

TEST_F(GeometryConverterBATest, AMultiPathGathersItsPathsInOrder) {
    struct Case {
        std::vector<std::vector<TestFigure>> paths;
        std::string expected;
    };
    const std::string both = std::string("bag[") + c_LineText + "; " + c_SquareText + "]";
    // A lone path with one figure comes out bare. Two figures give the same flat bag whether they
    // lie in one path or in two, so bags are not nested. An empty second path adds no element, yet
    // two paths still make a bag.
    const Case cases[] = {
        {{{c_Line}}, c_LineText},
        {{{c_Line, c_Square}}, both},
        {{{c_Line}, {c_Square}}, both},
        {{{c_Line}, {}}, std::string("bag[") + c_LineText + "]"},
    };
    for (const Case& c : cases) {
        ComPtr<IGeometry> result;
        ASSERT_EQ(Convert(MakeMultiPath(c.paths).Get(), &result), S_OK);
        EXPECT_EQ(Text(result.Get()), c.expected);
        EXPECT_TRUE(CarriesReference(result.Get())) << c.expected;
    }
}

// Succeeds with a null result, so callers must test the geometry and not just the code. An empty
// path differs: it gives an empty bag.
TEST_F(GeometryConverterBATest, AMultiPathWithoutPathsGivesNothing) {
    ComPtr<IGeometry> result;
    EXPECT_EQ(Convert(MakeMultiPath({}).Get(), &result), S_OK);
    EXPECT_FALSE(result);
}

TEST_F(GeometryConverterBATest, AFailingPathFailsTheMultiPath) {
    // The second path needs a polygon, which cannot be made.
    ScopedClassOverride polygons(CLSID_HostPolygon, FailWith(E_OUTOFMEMORY));
    ComPtr<IGeometry> result;
    // The line is convertible and comes first, but the failure of the square discards it: the
    // polygon's code is returned and no partial bag is handed out.
    EXPECT_EQ(Convert(MakeMultiPath({{c_Line}, {c_Square}, {c_Line2}}).Get(), &result),
              E_OUTOFMEMORY);
    EXPECT_FALSE(result);
}

TEST_F(GeometryConverterBATest, BadArgumentsAndOtherKinds) {
    ZKR::ZKRGeometryConverterBA converter;
    ComPtr<IZKRPath> path = MakePath({c_Line});
    // Announced before the call below, which is refused for its null result pointer although the
    // path is valid.
    ExpectReport("ppiResult");
    EXPECT_EQ(converter.ConvertImpl(path.Get(), 0, 0, nullptr, nullptr), E_POINTER);

    // A non-null value that is no geometry, so the checks for null show that the converter cleared
    // it. It must not be used as an object.
    IGeometry* result = reinterpret_cast<IGeometry*>(&converter);
    EXPECT_EQ(converter.ConvertImpl(nullptr, 0, 0, nullptr, &result), E_INVALIDARG);
    EXPECT_EQ(result, nullptr);

    // The reported condition names the multipath kind, so a geometry of a kind the converter does
    // not take is caught by that check and refused.
    ExpectReport("gt == zoltZKRGeometryTypeMultiPath");
    ComPtr<OtherKindGeometry> other = MakeComObject<OtherKindGeometry>();
    EXPECT_EQ(converter.ConvertImpl(other.Get(), 0, 0, nullptr, &result), E_INVALIDARG);
    // The result was already null from the call before, so this shows that the refusal writes
    // nothing else into it.
    EXPECT_EQ(result, nullptr);
}

}  // namespace
}  // namespace zolt::test
