// Curve and tangent snapping on host geometries: which hit steps run, the
// page mapping of the path, z from the hit points, the tangent tolerance,
// cancellation and the kept work objects.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "com/ClassProvider.h"
#include "engine/Results.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "host/HostBezier.h"
#include "host/HostCancelTracker.h"
#include "host/HostMultiPart.h"
#include "host/HostMultiPartClasses.h"
#include "host/HostPoint.h"
#include "host/HostPointList.h"
#include "support/ScopedClassOverride.h"
#include "snapping/ZKRSnapResult.h"
#include "snapping/ZKRSnapSystem2D.h"
#include "support/ModuleTest.h"

namespace {

using Trelmar::DPoint;
using Trelmar::Transformation2D;
using zolt::test::ScopedClassOverride;

struct Pushed {
    DPoint point;
    double z;
    SHORT hasZ;
    ULONG type;
    double distance;
};

// The real snap system, with every candidate also written down as pushed
// (in page units) before it goes on into the current result.
class RecordingSnapSystem final : public ZKR::ZKRSnapSystem2D {
public:
    HRESULT PushCandidate(DPoint point, double z, SHORT hasZ, zoltZKRSnapType type,
                          double distance) override {
        pushed.push_back({point, z, hasZ, ULONG(type), distance});
        ComPtr<IZKRSnapResult> result;
        if (get_CurrentSnapResult(result.Put()) != S_OK || !result)
            return S_FALSE;
        return static_cast<ZKR::ZKRSnapResult*>(result.Get())
            ->Push(this, -1, -1, point, z, hasZ, type, distance);
    }

    std::vector<Pushed> pushed;
};

// A host polyline that leaves z on its hit points: the real one does the
// work, and this one makes each hit z-aware with its z.
class ZPolyline final : public ComObject<ZPolyline, IGeometry, IHostHitTest> {
public:
    explicit ZPolyline(double z) : m_z(z) {
        m_inner = ZKR::HostPolyline::Create();
        m_geometry = QueryAs<IGeometry>(m_inner->GetUnknown());
    }

    HRESULT QueryExtra(REFIID iid, void** ppv) { return m_inner->QueryInterface(iid, ppv); }

    HRESULT get_GeometryType(LONG* type) override { return m_geometry->get_GeometryType(type); }
    HRESULT get_IsEmpty(VARIANT_BOOL* empty) override { return m_geometry->get_IsEmpty(empty); }
    HRESULT get_SpatialReference(ISpatialReference** reference) override {
        return m_geometry->get_SpatialReference(reference);
    }
    HRESULT putref_SpatialReference(ISpatialReference* reference) override {
        return m_geometry->putref_SpatialReference(reference);
    }
    HRESULT Reserved7() override { return m_geometry->Reserved7(); }
    HRESULT Call8() override { return m_geometry->Call8(); }
    HRESULT get_Envelope(IHostEnvelope** envelope) override {
        return m_geometry->get_Envelope(envelope);
    }

    HRESULT HitTest(IHostPoint* query, double radius, LONG partCode, IHostPoint* hitPoint,
                    double* distance, LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide,
                    VARIANT_BOOL* hit) override {
        const HRESULT hr = QueryAs<IHostHitTest>(m_inner->GetUnknown())
                               ->HitTest(query, radius, partCode, hitPoint, distance, partIndex,
                                         segmentIndex, rightSide, hit);
        if (hr == S_OK) {
            QueryAs<IHostGeometryFlags>(hitPoint)->put_Aware4(VARIANT_TRUE);
            hitPoint->put_Value22(m_z);
        }
        return hr;
    }

private:
    const double m_z;
    ComPtr<ZKR::HostPolyline> m_inner;
    ComPtr<IGeometry> m_geometry;
};

// Counts the objects made by one class identifier and keeps them, so a
// test can look at them afterwards.
struct MadeObjects {
    std::vector<ComPtr<IUnknown>> objects;
};

template <class T>
ScopedClassOverride::Creator Counting(MadeObjects& made, bool startZAware = false) {
    return [&made, startZAware](REFIID iid, void** ppv) {
        ComPtr<T> object = MakeComObject<T>();
        if (!object)
            return E_OUTOFMEMORY;
        if (startZAware)
            QueryAs<IHostGeometryFlags>(object->GetUnknown())->put_Aware4(VARIANT_TRUE);
        made.objects.push_back(ComPtr<IUnknown>(object->GetUnknown()));
        return object->QueryInterface(iid, ppv);
    };
}

// y = x^2 for x in [-1, 1] as one Bezier segment.
const DPoint c_From{-1, 1}, c_C1{-1.0 / 3, -1.0 / 3}, c_C2{1.0 / 3, -1.0 / 3}, c_To{1, 1};

class SnapCurveTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        m_system = ComPtr<RecordingSnapSystem>::Attach(new RecordingSnapSystem());
        m_canvas = ZKR::ReferenceCanvas::Create();
        ASSERT_EQ(m_system->get_ZKRSnapTangentData(m_tangents.Put()), S_OK);
        ASSERT_TRUE(m_tangents);
    }
    void TearDown() override {
        m_tangents = nullptr;
        m_system = nullptr;
        m_canvas = nullptr;
        ModuleTest::TearDown();
    }

    // One request at map scale 1000 under `mapToPage`, with the page cursor,
    // page tolerance and snap types given directly.
    void Prepare(ULONG types, DPoint cursorPage, double tolerancePage,
                 const Transformation2D& mapToPage = {}) {
        m_mapToPage = mapToPage;
        ASSERT_EQ(m_canvas->put_Transformation(&mapToPage), S_OK);
        ASSERT_EQ(m_system->putref_ZKRCanvas(m_canvas.Get()), S_OK);
        ASSERT_EQ(m_system->put_MapScale(1000), S_OK);
        ASSERT_EQ(m_system->UpdateInternalState(), S_OK);
        void* memory = std::malloc(sizeof(ZKRSnapRequest));
        m_request = new (memory) ZKRSnapRequest{};
        m_request->RequestKind = 1;
        ASSERT_EQ(m_system->AddSnapRequest(m_request), S_OK);
        ASSERT_EQ(m_system->put_CurrentSnapRequestIndex(0), S_OK);
        m_request->SnapTypes = types;
        m_request->CursorPositionPage = cursorPage;
        m_request->TolerancePage = tolerancePage;
    }
    // Tangent points in map units, moved into page units as the run does.
    void SetTangentPoints(std::initializer_list<DPoint> points) {
        ASSERT_EQ(m_tangents->Clear(), S_OK);
        for (const DPoint& p : points)
            ASSERT_EQ(m_tangents->AddPoint(&p), S_OK);
        ASSERT_EQ(m_tangents->Transform(&m_mapToPage), S_OK);
    }

    static ComPtr<IZKRPath> NewPath() {
        ComPtr<IZKRPath> path;
        EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
        return path;
    }
    // (0, 0) - (10, 0) - (10, 10), straight.
    static ComPtr<IZKRPath> Corner() {
        ComPtr<IZKRPath> path = NewPath();
        EXPECT_EQ(path->MoveToXY(0, 0), S_OK);
        EXPECT_EQ(path->LineToXY(10, 0), S_OK);
        EXPECT_EQ(path->LineToXY(10, 10), S_OK);
        return path;
    }
    // The parabola followed by two straight segments: three segments.
    static ComPtr<IZKRPath> ParabolaAndTail(bool tail) {
        ComPtr<IZKRPath> path = NewPath();
        EXPECT_EQ(path->MoveTo(&c_From), S_OK);
        EXPECT_EQ(path->BezierTo(&c_C1, &c_C2, &c_To), S_OK);
        if (tail) {
            EXPECT_EQ(path->LineToXY(2, 1), S_OK);
            EXPECT_EQ(path->LineToXY(3, 1), S_OK);
        }
        return path;
    }
    std::vector<SnapCandidate> PopAll() {
        std::vector<SnapCandidate> out;
        ComPtr<IZKRSnapResult> result;
        EXPECT_EQ(m_system->get_CurrentSnapResult(result.Put()), S_OK);
        SnapCandidate c{};
        while (result && result->Pop(&c) == S_OK)
            out.push_back(c);
        return out;
    }
    std::vector<ULONG> PushedTypes() const {
        std::vector<ULONG> types;
        for (const Pushed& p : m_system->pushed)
            types.push_back(p.type);
        return types;
    }

    ComPtr<RecordingSnapSystem> m_system;
    ComPtr<ZKR::ReferenceCanvas> m_canvas;
    ComPtr<IZKRSnapTangentData> m_tangents;
    ZKRSnapRequest* m_request = nullptr;
    Transformation2D m_mapToPage;
};

TEST_F(SnapCurveTest, TypesWithoutCurveSnappingConvertNothing) {
    for (const ULONG types : {0x01u, 0x20u, 0x21u}) {
        SCOPED_TRACE(types);
        MadeObjects polylines, points;
        ScopedClassOverride lines(CLSID_HostPolyline, Counting<ZKR::HostPolyline>(polylines));
        ScopedClassOverride hostPoints(CLSID_HostPoint, Counting<ZKR::HostPoint>(points));
        Prepare(types, {0, 0}, 1.0);
        EXPECT_EQ(m_system->SnapToCurve(Corner().Get(), false), S_FALSE);
        EXPECT_TRUE(polylines.objects.empty());
        EXPECT_TRUE(points.objects.empty());
        EXPECT_TRUE(m_system->pushed.empty());
        ASSERT_EQ(m_system->ClearSnapRequests(), S_OK);
    }
}

// The hit steps on the corner path: the end finishes, a vertex or midpoint
// keeps the edge away, tangents that find nothing let it back.
TEST_F(SnapCurveTest, HitStepsRunInOrder) {
    struct Case {
        ULONG types;
        DPoint cursor;
        std::vector<Pushed> expected;  // z 0, no z
    };
    const std::vector<Case> cases = {
        {0x02 | 0x04, {0.1, 0.2}, {{{0, 0}, 0, 0, 0x02, 0.05}}},
        {0x04 | 0x08, {10, 0.3}, {{{10, 0}, 0, 0, 0x04, 0.09}}},
        {0x04 | 0x40 | 0x08, {10, 0.3}, {{{10, 0}, 0, 0, 0x04, 0.09}, {{10, 0.3}, 0, 0, 0x08, 0}}},
        {0x10 | 0x08, {5, 0.5}, {{{5, 0}, 0, 0, 0x10, 0.25}}},
        {0x08, {4, 0.5}, {{{4, 0}, 0, 0, 0x08, 0.25}}},
        {0x02 | 0x04 | 0x10, {4, 0.5}, {}},  // nothing that near
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        Prepare(c.types, c.cursor, 1.0);
        SetTangentPoints({{5, -20}});
        m_system->pushed.clear();
        EXPECT_EQ(m_system->SnapToCurve(Corner().Get(), false), S_OK);
        ASSERT_EQ(m_system->pushed.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const Pushed& got = m_system->pushed[i];
            EXPECT_EQ(got.type, c.expected[i].type);
            EXPECT_NEAR(got.point.x, c.expected[i].point.x, 1e-12);
            EXPECT_NEAR(got.point.y, c.expected[i].point.y, 1e-12);
            EXPECT_NEAR(got.distance, c.expected[i].distance, 1e-12);
            EXPECT_EQ(got.z, 0.0);
            EXPECT_EQ(got.hasZ, 0);
        }
        ASSERT_EQ(m_system->ClearSnapRequests(), S_OK);
    }
}

TEST_F(SnapCurveTest, APathInMapUnitsIsMappedIntoAClone) {
    // Map to page: doubled and moved by (1, 0), so the end (0, 0) is at
    // page (1, 0) and (10, 0) at (21, 0).
    const Transformation2D mapToPage(2, 0, 1, 0, 2, 0);
    ComPtr<IZKRPath> path = Corner();
    Prepare(0x02, {1.1, 0}, 0.5, mapToPage);
    EXPECT_EQ(m_system->SnapToCurve(path.Get(), true), S_OK);
    ASSERT_EQ(m_system->pushed.size(), 1u);
    EXPECT_NEAR(m_system->pushed[0].point.x, 1, 1e-12);
    EXPECT_NEAR(m_system->pushed[0].distance, 0.01, 1e-12);
    // Unmapped, the same path ends at (0, 0): out of reach of (1.1, 0),
    // within reach of (0.1, 0). The path itself was left as it was.
    m_system->pushed.clear();
    EXPECT_EQ(m_system->SnapToCurve(path.Get(), false), S_OK);
    EXPECT_TRUE(m_system->pushed.empty());
    m_request->CursorPositionPage = {0.1, 0};
    EXPECT_EQ(m_system->SnapToCurve(path.Get(), false), S_OK);
    ASSERT_EQ(m_system->pushed.size(), 1u);
    EXPECT_NEAR(m_system->pushed[0].point.x, 0, 1e-12);
}

TEST_F(SnapCurveTest, CandidatesTakeZFromTheHitPoint) {
    Prepare(0x04, {10, 0.3}, 1.0);
    {
        ScopedClassOverride lines(CLSID_HostPolyline, [](REFIID iid, void** ppv) {
            ComPtr<ZPolyline> line = MakeComObject<ZPolyline>(12.5);
            return line ? line->QueryInterface(iid, ppv) : E_OUTOFMEMORY;
        });
        EXPECT_EQ(m_system->SnapToCurve(Corner().Get(), false), S_OK);
    }
    // The kept hit point must not carry the z on into the next run.
    EXPECT_EQ(m_system->SnapToCurve(Corner().Get(), false), S_OK);
    ASSERT_EQ(m_system->pushed.size(), 2u);
    EXPECT_EQ(m_system->pushed[0].z, 12.5);
    EXPECT_EQ(m_system->pushed[0].hasZ, VARIANT_TRUE);
    EXPECT_EQ(m_system->pushed[1].z, 0.0);
    EXPECT_EQ(m_system->pushed[1].hasZ, VARIANT_FALSE);
    const std::vector<SnapCandidate> candidates = PopAll();
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].HasZ + candidates[1].HasZ, VARIANT_TRUE);
}

TEST_F(SnapCurveTest, AFailedConversionIsReportedAndPushesNothing) {
    ScopedClassOverride lines(CLSID_HostPolyline, zolt::test::FailWith(E_OUTOFMEMORY));
    Prepare(0x02 | 0x04 | 0x08, {0, 0}, 1.0);
    ExpectReport("ipGeometryInPage");
    EXPECT_EQ(m_system->SnapToCurve(Corner().Get(), false), E_OUTOFMEMORY);
    EXPECT_TRUE(m_system->pushed.empty());
}

TEST_F(SnapCurveTest, WithoutStateOrRequestNothingIsSnapped) {
    ExpectReport("itr != m_SnapSystemStateMap.end()");
    EXPECT_EQ(m_system->SnapToCurve(Corner().Get(), false), S_FALSE);
    Prepare(0x04, {10, 0}, 1.0);
    ASSERT_EQ(m_system->put_CurrentSnapRequestIndex(3), S_OK);
    ExpectReport(
        "m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
        "m_SnapRequestArray.size()");
    EXPECT_EQ(m_system->SnapToCurve(Corner().Get(), false), S_FALSE);
    EXPECT_TRUE(m_system->pushed.empty());
}

TEST_F(SnapCurveTest, WithoutTangentPointsNoHostObjectIsMade) {
    MadeObjects points, multipoints;
    ScopedClassOverride hostPoints(CLSID_HostPoint, Counting<ZKR::HostPoint>(points));
    ScopedClassOverride hostMultipoints(CLSID_HostMultipoint,
                                        Counting<ZKR::HostMultipoint>(multipoints));
    Prepare(0x40, {0.5, 0.25}, 1.0);
    ComPtr<ZKR::HostPolyline> line = ZKR::HostPolyline::Create({{c_From}});
    ASSERT_TRUE(line->Parts()[0]->AddBezier(c_C1, c_C2, c_To));
    ComPtr<IGeometry> geometry = QueryAs<IGeometry>(line->GetUnknown());
    EXPECT_EQ(m_system->SnapToTangentsClassicInPage(geometry.Get()), S_FALSE);
    EXPECT_TRUE(points.objects.empty());
    EXPECT_TRUE(multipoints.objects.empty());
    // A point added after the last transformation has no page position yet
    // and is passed over.
    const DPoint from{0, -0.25};
    ASSERT_EQ(m_tangents->AddPoint(&from), S_OK);
    EXPECT_EQ(m_system->SnapToTangentsClassicInPage(geometry.Get()), S_FALSE);
    EXPECT_TRUE(m_system->pushed.empty());
}

// The tangent from (0, -0.25) touches y = x^2 at (0.5, 0.25); the cursor
// stands straight above it, the tolerance exactly that far or just short.
TEST_F(SnapCurveTest, ATangentPointAtTheToleranceIsPushed) {
    // Where the host constructs it, found with the host alone.
    ComPtr<ZKR::HostMultipoint> work = ZKR::HostMultipoint::Create();
    ComPtr<ZKR::HostBezier> curve = ZKR::HostBezier::Create(c_From, c_C1, c_C2, c_To);
    ComPtr<ZKR::HostPoint> from = ZKR::HostPoint::Create(0, -0.25);
    ASSERT_EQ(work->Call3(QueryAs<IHostSegment>(curve->GetUnknown()).Get(), from.Get()), S_OK);
    ASSERT_EQ(work->Points().size(), 2u);
    const DPoint touch{work->Points()[1].x, work->Points()[1].y};
    ASSERT_NEAR(touch.x, 0.5, 1e-12);

    const DPoint cursor{touch.x, touch.y + 0.5};
    const double dy = cursor.y - touch.y;
    for (const bool beyond : {false, true}) {
        SCOPED_TRACE(beyond);
        const double tolerance = beyond ? std::nextafter(dy, 0.0) : dy;
        Prepare(0x40, cursor, tolerance);
        SetTangentPoints({{0, -0.25}});
        m_system->pushed.clear();
        EXPECT_EQ(m_system->SnapToCurve(ParabolaAndTail(false).Get(), false), S_OK);
        if (beyond) {
            EXPECT_TRUE(m_system->pushed.empty());
        } else {
            ASSERT_EQ(m_system->pushed.size(), 1u);
            EXPECT_EQ(m_system->pushed[0].type, 0x40u);
            EXPECT_EQ(m_system->pushed[0].point.x, touch.x);
            EXPECT_EQ(m_system->pushed[0].point.y, touch.y);
            EXPECT_EQ(m_system->pushed[0].distance, dy * dy);
            EXPECT_EQ(m_system->pushed[0].hasZ, VARIANT_FALSE);
        }
        ASSERT_EQ(m_system->ClearSnapRequests(), S_OK);
    }
}

TEST_F(SnapCurveTest, EveryTangentPointMeetsEverySegment) {
    ComPtr<ZKR::HostCancelTracker> tracker = ZKR::HostCancelTracker::Create();
    ASSERT_EQ(m_system->putref_CancelTracker(tracker.Get()), S_OK);
    Prepare(0x40, {0.5, 0.25}, 0.1);
    SetTangentPoints({{0, -0.25}, {0, -0.25}});
    EXPECT_EQ(m_system->SnapToCurve(ParabolaAndTail(true).Get(), false), S_OK);
    EXPECT_EQ(tracker->Polls(), 6);
    EXPECT_EQ(PushedTypes(), (std::vector<ULONG>{0x40, 0x40}));
    ASSERT_EQ(m_system->putref_CancelTracker(nullptr), S_OK);
}

TEST_F(SnapCurveTest, CancellingStopsTangentsAndKeepsWhatWasPushed) {
    ComPtr<ZKR::HostCancelTracker> tracker = ZKR::HostCancelTracker::Create();
    tracker->SetContinueAnswers(3);
    ASSERT_EQ(m_system->putref_CancelTracker(tracker.Get()), S_OK);
    // The vertex (1, 1), 0.9 from the cursor, is pushed before the
    // tangents run; of the first tangent point's touches on the parabola
    // only (0.5, 0.25) is near enough (the other is 1 away). The fourth
    // poll, on the second tangent point's first segment, stops the run.
    Prepare(0x40 | 0x04, {0.5, 0.25}, 0.95);
    SetTangentPoints({{0, -0.25}, {0, -0.25}});
    EXPECT_EQ(m_system->SnapToCurve(ParabolaAndTail(true).Get(), false), ZKR_E_CANCELED);
    EXPECT_EQ(tracker->Polls(), 4);
    EXPECT_EQ(PushedTypes(), (std::vector<ULONG>{0x04, 0x40}));
    const std::vector<ULONG> types = PushedTypes();
    EXPECT_EQ(PopAll().size(), types.size());
    ASSERT_EQ(m_system->putref_CancelTracker(nullptr), S_OK);
}

TEST_F(SnapCurveTest, TangentCandidatesReturnInMapUnits) {
    // Page = 2 * map + (10, 20).
    const Transformation2D mapToPage(2, 0, 10, 0, 2, 20);
    Prepare(0x40, mapToPage.Apply(DPoint{0.52, 0.26}), 0.2, mapToPage);
    SetTangentPoints({{0, -0.25}});
    EXPECT_EQ(m_system->SnapToCurve(ParabolaAndTail(false).Get(), true), S_OK);
    const std::vector<SnapCandidate> candidates = PopAll();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].SnapType, zoltZKRSnapTypeTangent);
    EXPECT_NEAR(candidates[0].Point.x, 0.5, 1e-9);
    EXPECT_NEAR(candidates[0].Point.y, 0.25, 1e-9);
    // (0.04, 0.02) apart on the page: 0.0016 + 0.0004.
    EXPECT_NEAR(candidates[0].Distance, 0.002, 1e-9);
}

TEST_F(SnapCurveTest, TangentsToACircleOfFourArcs) {
    ComPtr<IZKRPath> circle = NewPath();
    const DPoint center{0, 0};
    ASSERT_EQ(circle->Query70(&center, 5.0), S_OK);
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        // From (10, 0) the lines touch the true circle at (2.5, +-4.330).
        Prepare(0x40, {2.5, side * 4.3}, 0.1);
        SetTangentPoints({{10, 0}});
        m_system->pushed.clear();
        EXPECT_EQ(m_system->SnapToCurve(circle.Get(), false), S_OK);
        ASSERT_EQ(m_system->pushed.size(), 1u);
        EXPECT_NEAR(m_system->pushed[0].point.x, 2.5, 0.01);
        EXPECT_NEAR(m_system->pushed[0].point.y, side * 4.330, 0.01);
        ASSERT_EQ(m_system->ClearSnapRequests(), S_OK);
    }
}

TEST_F(SnapCurveTest, WorkObjectsAreMadeOnceAndStartWithoutZ) {
    MadeObjects points, multipoints;
    // Host points that start z-aware: the work points must be made unaware.
    ScopedClassOverride hostPoints(CLSID_HostPoint, Counting<ZKR::HostPoint>(points, true));
    ScopedClassOverride hostMultipoints(CLSID_HostMultipoint,
                                        Counting<ZKR::HostMultipoint>(multipoints));
    // Tangents that find nothing near the cursor: no point for z is made.
    Prepare(0x02 | 0x40, {20, 20}, 0.1);
    SetTangentPoints({{0, -0.25}});
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(m_system->SnapToCurve(ParabolaAndTail(false).Get(), false), S_OK);
    EXPECT_EQ(points.objects.size(), 4u);
    EXPECT_EQ(multipoints.objects.size(), 1u);
    EXPECT_TRUE(m_system->pushed.empty());
    for (const ComPtr<IUnknown>& point : points.objects) {
        VARIANT_BOOL aware = VARIANT_TRUE;
        ASSERT_EQ(QueryAs<IHostGeometryFlags>(point.Get())->get_Aware3(&aware), S_OK);
        EXPECT_EQ(aware, VARIANT_FALSE);
    }
}

}  // namespace
