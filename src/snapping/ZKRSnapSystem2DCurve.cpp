// Curve and tangent snapping: a path with curves is turned into a host
// geometry in page units, and the host's hit test and tangent construction
// find the candidates. All curve work is done by host objects.
#include "core/converters/ZKRGeometryConverterBA.h"
#include "engine/Results.h"
#include "host/HostGeometry.h"
#include "snapping/CreateByClassId.h"
#include "snapping/SnapCheck.h"
#include "snapping/ZKRSnapSystem2D.h"

namespace ZKR {

namespace {

// Finds the snap candidates of one path for the current request. SnapToCurve brings the path into
// page units, has it converted, and runs the host's hit test step by step from end points to the
// edge; between midpoints and edge it hands the converted geometry to SnapToTangentsClassicInPage.
// Both look up the state by m_MapScale and read the request through CurrentRequest, so scale and
// request index must be set first. Work points and the tangent geometry are members made on first
// use and overwritten by later calls, so one call must end before the next begins.
constexpr ULONG c_CurveSnapTypes = zoltZKRSnapTypeEnd | zoltZKRSnapTypeVertex |
                                   zoltZKRSnapTypeEdge | zoltZKRSnapTypeMidpoint |
                                   zoltZKRSnapTypeTangent;

double SquaredDistance(const Trelmar::DPoint& a, const Trelmar::DPoint& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A work point is made z-unaware, so that the z of a hit comes only from
// what the host leaves on it.
void MakeWorkPoint(ComPtr<IHostPoint>& held) {
    if (held)
        return;
    // A point that could not be made stays null and is tried again at the next call. One that
    // exists is kept with the coordinates of its last use, so callers must overwrite them.
    held = CreateByClassId<IHostPoint>(CLSID_HostPoint);
    if (!held)
        return;
    if (ComPtr<IHostGeometryFlags> flags = QueryAs<IHostGeometryFlags>(held.Get()))
        flags->put_Aware4(VARIANT_FALSE);
}

// Starts as "no z", so a caller can push it unchanged when no z could be read.
struct PointZ {
    double z = 0.0;
    SHORT hasZ = VARIANT_FALSE;
};

// The z the host left on `point`: 0 and no z unless the point is z-aware.
PointZ ReadZ(IHostPoint* point) {
    PointZ result;
    ComPtr<IHostGeometryFlags> flags = QueryAs<IHostGeometryFlags>(point);
    VARIANT_BOOL aware = VARIANT_FALSE;
    if (flags && SUCCEEDED(flags->get_Aware3(&aware)) && aware) {
        result.hasZ = VARIANT_TRUE;
        point->Query21(&result.z);
    }
    return result;
}

// One hit test step: true when the host geometry answered a hit, which is
// then pushed with `type`. A geometry without a hit test has no hits.
bool PushHit(ZKRSnapSystem2D& system, IGeometry* geometry, IHostPoint* query, IHostPoint* hit,
             const ZKRSnapRequest& request, LONG partCode, zoltZKRSnapType type) {
    ComPtr<IHostHitTest> test = QueryAs<IHostHitTest>(geometry);
    if (!test)
        return false;
    double distance = 0.0;
    VARIANT_BOOL hitFlag = VARIANT_FALSE;
    if (test->HitTest(query, request.TolerancePage, partCode, hit, &distance, nullptr, nullptr,
                      nullptr, &hitFlag) != S_OK)
        return false;
    Trelmar::DPoint at;
    hit->get_X(&at.x);
    hit->get_Y(&at.y);
    const PointZ z = ReadZ(hit);
    // The host's own distance is not passed on: candidates carry the square of the distance to the
    // cursor. A hit at (3, 4) with the cursor at (0, 0) is pushed with 25, not 5; mixing the two
    // measures would make candidates incomparable.
    system.PushCandidate(at, z.z, z.hasZ, type, SquaredDistance(at, request.CursorPositionPage));
    return true;
}

}  // namespace

HRESULT ZKRSnapSystem2D::SnapToCurve(IZKRPath* path, bool inMapUnits) {
    const auto itr = m_SnapSystemStateMap.find(m_MapScale);
    if (itr == m_SnapSystemStateMap.end()) {
        ZKR_SNAP_REPORT_NO_STATE();
        return S_FALSE;
    }
    ZKR_SNAP_CHECK(HasCurrentRequest(),
                   "m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
                   "m_SnapRequestArray.size()");
    ZKR_SNAP_CHECK(path != nullptr, "path");
    const ZKRSnapRequest& request = *CurrentRequest();
    const ULONG types = request.SnapTypes;
    // SnapImpl has put the object's own types into the request by now, so an object without a
    // curve type ends here, before any copy or conversion.
    if ((types & c_CurveSnapTypes) == 0)
        return S_FALSE;

    MakeWorkPoint(m_ipQueryPoint);
    MakeWorkPoint(m_ipHitPoint);
    // Missing points switch off only the hit test steps; tangents use other work points and are
    // still tried.
    const bool canHitTest = m_ipQueryPoint && m_ipHitPoint;
    if (m_ipQueryPoint) {
        m_ipQueryPoint->put_X(request.CursorPositionPage.x);
        m_ipQueryPoint->put_Y(request.CursorPositionPage.y);
    }

    ComPtr<IZKRGeometry> geometry(static_cast<IZKRGeometry*>(path));
    if (inMapUnits) {
        ComPtr<IZKRGeometry> clone;
        // Transform changes the geometry it is called on, while the stored path stays in the
        // object map and can be snapped again. Working on a clone keeps that path in map units.
        const HRESULT hr = path->Clone(clone.Put());
        if (FAILED(hr))
            return hr;
        if (!clone)
            return E_FAIL;
        clone->Transform(&itr->second.MapToPage);
        geometry = clone;
    }

    ComPtr<IGeometry> geometryInPage;
    {
        ZKRGeometryConverterBA converter;
        const HRESULT hr =
            converter.ConvertImpl(geometry.Get(), 0, 0, nullptr, geometryInPage.Put());
        if (!geometryInPage) {
            // Nothing to snap to: the conversion's failure, or nothing converted.
            ZOLT_REPORT("ipGeometryInPage");
            return FAILED(hr) ? hr : S_FALSE;
        }
    }

    const auto hitStep = [&](LONG partCode, zoltZKRSnapType type) {
        return canHitTest && PushHit(*this, geometryInPage.Get(), m_ipQueryPoint.Get(),
                                     m_ipHitPoint.Get(), request, partCode, type);
    };
    // An end hit finishes the search, so no other type competes with it. Vertex and midpoint do
    // not shut each other out: both are tried and both may push.
    if ((types & zoltZKRSnapTypeEnd) && hitStep(zoltHitEndpoint, zoltZKRSnapTypeEnd))
        return S_OK;
    bool found = false;
    if ((types & zoltZKRSnapTypeVertex) && hitStep(zoltHitVertex, zoltZKRSnapTypeVertex))
        found = true;
    if ((types & zoltZKRSnapTypeMidpoint) && hitStep(zoltHitMidpoint, zoltZKRSnapTypeMidpoint))
        found = true;
    if (types & zoltZKRSnapTypeTangent) {
        // Tangents decide alone whether the edge is still tried.
        const HRESULT hr = SnapToTangentsClassicInPage(geometryInPage.Get());
        if (FAILED(hr))
            return hr;
        // Replaces the earlier answer instead of adding to it. After a vertex hit without a
        // tangent, found is false again and the edge is tried too; had tangents not been
        // requested, the vertex hit would have kept the edge out.
        found = hr == S_OK;
    }
    if ((types & zoltZKRSnapTypeEdge) && !found)
        hitStep(zoltHitBoundary, zoltZKRSnapTypeEdge);
    // S_OK tells that the search ran, even when no step hit anything.
    return S_OK;
}

// Lets the host construct points for each pair of tangent point and segment, and pushes those near
// the cursor. The tangent points must already be transformed for the current scale, which Snap
// does once per bucket. S_FALSE covers both "nothing near" and "a needed object is absent".
HRESULT ZKRSnapSystem2D::SnapToTangentsClassicInPage(IGeometry* geometryInPage) {
    LONG count = 0;
    if (!m_ipTangentData || FAILED(m_ipTangentData->get_Count(&count)) || count <= 0)
        return S_FALSE;
    const auto itr = m_SnapSystemStateMap.find(m_MapScale);
    if (itr == m_SnapSystemStateMap.end()) {
        ZKR_SNAP_REPORT_NO_STATE();
        return S_FALSE;
    }
    ZKR_SNAP_CHECK(HasCurrentRequest(),
                   "m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
                   "m_SnapRequestArray.size()");
    const ZKRSnapRequest& request = *CurrentRequest();

    ComPtr<IHostGeometryParts> parts = QueryAs<IHostGeometryParts>(geometryInPage);
    if (!parts)
        return S_FALSE;
    if (!m_ipTangentGeometry)
        m_ipTangentGeometry = CreateByClassId<IHostCurveOps>(CLSID_HostMultipoint);
    MakeWorkPoint(m_ipFromPoint);
    MakeWorkPoint(m_ipTangentPoint);
    if (!m_ipTangentGeometry || !m_ipFromPoint || !m_ipTangentPoint)
        return S_FALSE;
    // work, constructed and m_ipTangentGeometry are interfaces of one host object, so the points
    // counted after Call3 are read from the object it was called on.
    ComPtr<IGeometry> work = QueryAs<IGeometry>(m_ipTangentGeometry.Get());
    ComPtr<IHostPointCollection> constructed =
        QueryAs<IHostPointCollection>(m_ipTangentGeometry.Get());
    if (!work || !constructed)
        return S_FALSE;

    const double toleranceSquared = request.TolerancePage * request.TolerancePage;
    const Trelmar::DPoint cursor = request.CursorPositionPage;
    bool found = false;
    for (LONG i = 0; i < count; ++i) {
        // A point added since the last transformation has no page position.
        Trelmar::DPoint from;
        if (FAILED(m_ipTangentData->GetTransformedPoint(i, &from)))
            continue;
        m_ipFromPoint->put_X(from.x);
        m_ipFromPoint->put_Y(from.y);

        ComPtr<IUnknown> enumerator;
        // Each tangent point gets its own enumerator, because the inner loop runs the previous one
        // to its end.
        if (FAILED(parts->Query19(enumerator.Put())))
            continue;
        ComPtr<IHostSegmentEnum> segments = QueryAs<IHostSegmentEnum>(enumerator.Get());
        if (!segments)
            continue;
        for (;;) {
            ComPtr<IUnknown> element;
            LONG partIndex = 0;
            LONG segmentIndex = 0;
            if (segments->Next(element.Put(), &partIndex, &segmentIndex) != S_OK)
                break;
            ComPtr<IHostSegment> segment = QueryAs<IHostSegment>(element.Get());
            if (!segment)
                continue;
            // Asked once per segment, so a long path can be left midway; candidates pushed before
            // that stay in the result.
            if (m_ipCancelTracker) {
                VARIANT_BOOL stop = VARIANT_FALSE;
                m_ipCancelTracker->Continue(&stop);
                if (stop)
                    return ZKR_E_CANCELED;
            }
            work->Call8();
            m_ipTangentGeometry->Call3(segment.Get(), m_ipFromPoint.Get());
            LONG made = 0;
            if (FAILED(constructed->get_PointCount(&made)))
                continue;
            for (LONG j = 0; j < made; ++j) {
                if (FAILED(constructed->get_Point(j, m_ipTangentPoint.Get())))
                    continue;
                Trelmar::DPoint at;
                m_ipTangentPoint->QueryCoords(&at.x, &at.y);
                const double distance = SquaredDistance(at, cursor);
                // The limit itself still counts here: with a tolerance of 5, a squared distance of
                // 25 is kept. The negated test also drops a distance that is not a number.
                if (!(distance <= toleranceSquared))
                    continue;
                PointZ z;
                // The z is read from a separate point that Query3 fills from the tangent point,
                // since the tangent work point was made z-unaware. If a step fails, the candidate
                // is still pushed, with z 0 and no z flag.
                if (ComPtr<IHostCurve> curve = QueryAs<IHostCurve>(element.Get())) {
                    ComPtr<IHostPoint> onSegment = CreateByClassId<IHostPoint>(CLSID_HostPoint);
                    if (onSegment &&
                        SUCCEEDED(curve->Query3(m_ipTangentPoint.Get(), 0, onSegment.Get())))
                        z = ReadZ(onSegment.Get());
                }
                found = true;
                PushCandidate(at, z.z, z.hasZ, zoltZKRSnapTypeTangent, distance);
            }
        }
    }
    return found ? S_OK : S_FALSE;
}

}  // namespace ZKR
