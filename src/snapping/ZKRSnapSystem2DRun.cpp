// The snap run: every stored object becomes candidates in the result of
// its request (or of every request), measured in page units against the
// request's cursor. Every comparison with the tolerance is strict.
#include <cmath>

#include "engine/Results.h"
#include "ostrivel/SnapIntersectionRecord.h"
#include "snapping/SnapCheck.h"
#include "snapping/ZKRSnapResult.h"
#include "snapping/ZKRSnapSystem2D.h"

namespace ZKR {

namespace {

// Below this a cross product or discriminant counts as zero.
constexpr double c_Epsilon = 2.220446049250313e-16;

double Dot(const Trelmar::DPoint& a, const Trelmar::DPoint& b) {
    return a.x * b.x + a.y * b.y;
}

// Zero for parallel vectors. With a unit b, its size is the distance of a from the line through
// the origin along b: (0, 3) and (1, 0) give -3, a distance of 3.
double Cross(const Trelmar::DPoint& a, const Trelmar::DPoint& b) {
    return a.x * b.y - a.y * b.x;
}

double DistanceSquared(const Trelmar::DPoint& a, const Trelmar::DPoint& b) {
    const Trelmar::DPoint d = a - b;
    return Dot(d, d);
}

// The foot of p on the line through b along d; b itself for a zero d.
Trelmar::DPoint Foot(const Trelmar::DPoint& p, const Trelmar::DPoint& b, const Trelmar::DPoint& d) {
    const double dd = Dot(d, d);
    if (dd == 0.0 || (p.x == b.x && p.y == b.y))
        return b;
    // Dividing by the squared length lets d have any length but zero. For p (3, 4), b (0, 0) and d
    // (2, 0) the factor is 6 / 4 = 1.5, and the foot is (3, 0).
    return b + d * (Dot(p - b, d) / dd);
}

// The grid's two line directions: the angle's, turned by the secondary
// transformation's first column unless the angle is absolute, and that
// direction a quarter turn on.
struct GridFrame {
    Trelmar::DPoint e1;
    Trelmar::DPoint e2;
};

GridFrame FrameOf(const SnapSystemState& state, const ZKRSnapObject& grid) {
    const double c = std::cos(grid.GridAngle);
    const double s = std::sin(grid.GridAngle);
    Trelmar::DPoint e1{c, s};
    if (!grid.GridAngleAbsolute) {
        // The first column is read as cosine and sine of a turn that is taken off the grid angle.
        // A grid angle of 90 degrees with cp 0 and sp 1 gives e1 = (1, 0). A column that is not of
        // unit length scales e1, and e2 with it.
        const double cp = state.SecondaryTransformation.m11;
        const double sp = state.SecondaryTransformation.m21;
        e1 = {sp * s + cp * c, cp * s - sp * c};
    }
    return {e1, {-e1.y, e1.x}};
}

// Saves the request's types and kind, sets them for one point or path
// object, and puts them back at the end of the scope.
class RequestFieldsGuard {
public:
    RequestFieldsGuard(ZKRSnapRequest* request, const ZKRSnapObject& object)
        : m_request(request), m_types(request->SnapTypes), m_kind(request->RequestKind) {
        // The snapping code reads its types from the current request, so this is how an object's
        // own types reach SnapToCurve and the path's VisualSnap.
        request->SnapTypes = object.SnapTypes;
        request->RequestKind = object.AddedForGeometry ? 1u : 2u;
    }
    // Runs on every way out of the scope, early returns included, so the next object of the same
    // request starts from the full types again. The request is not owned and must stay where it is
    // until then.
    ~RequestFieldsGuard() {
        m_request->SnapTypes = m_types;
        m_request->RequestKind = m_kind;
    }
    // A copy would put the fields back a second time, perhaps while another object's values are
    // set.
    RequestFieldsGuard(const RequestFieldsGuard&) = delete;
    RequestFieldsGuard& operator=(const RequestFieldsGuard&) = delete;

private:
    ZKRSnapRequest* m_request;
    ULONG m_types;
    ULONG m_kind;
};

}  // namespace

// Without a tracker nothing cancels. stop is preset to false, so a tracker that writes nothing
// counts as "go on".
bool ZKRSnapSystem2D::Canceled() const {
    if (!m_ipCancelTracker)
        return false;
    VARIANT_BOOL stop = VARIANT_FALSE;
    m_ipCancelTracker->Continue(&stop);
    return stop != VARIANT_FALSE;
}

// Walks the stored objects scale by scale and leaves m_MapScale, the request index and the ids at
// the last values used. Candidates pushed before a cancellation or failure stay in their results.
HRESULT ZKRSnapSystem2D::Snap() {
    if (m_SnapObjectMap.empty())
        return S_OK;
    for (auto& bucket : m_SnapObjectMap) {
        if (Canceled())
            return ZKR_E_CANCELED;
        // Must be set before the objects are snapped, because SnapToCurve and the tangent search
        // find their state through it.
        m_MapScale = bucket.first;
        const auto itr = m_SnapSystemStateMap.find(m_MapScale);
        if (itr == m_SnapSystemStateMap.end())
            return E_FAIL;
        SnapSystemState& state = itr->second;
        // The page positions of the tangent points hold for one map scale only, so they are
        // computed anew for each bucket before its first object.
        if (m_ipTangentData)
            m_ipTangentData->Transform(&state.MapToPage);
        SnapObjectVector& objects = bucket.second;
        for (ZKRSnapObject& object : objects) {
            if (Canceled())
                return ZKR_E_CANCELED;
            // An index that names no request is the mark of an object for all of them. AddSnapLine
            // and AddSnapGrid set no index of their own, while NewRequestObject copies the current
            // one.
            m_CurrentSnapRequestIndex = object.RequestIndex;
            if (HasCurrentRequest()) {
                UpdateCurrentRequest();
                // The result is not looked at, so one object that fails does not keep the others
                // from being snapped.
                SnapImpl(state, CurrentRequest(), object);
                continue;
            }
            // An object of every request.
            for (size_t i = 0; i < m_SnapRequestArray.size(); ++i) {
                m_CurrentSnapRequestIndex = static_cast<int>(i);
                UpdateCurrentRequest();
                SnapImpl(state, CurrentRequest(), object);
            }
        }
    }
    return S_OK;
}

HRESULT ZKRSnapSystem2D::SnapImpl(SnapSystemState& state, ZKRSnapRequest* request,
                                  ZKRSnapObject& object) {
    ZKR_SNAP_CHECK(request, "request");
    // Pushes that take no id read these two members, so they must name this object before anything
    // is pushed. The grid and constraint steps overwrite m_Id2 later.
    m_Id1 = object.Id1;
    m_Id2 = object.Id2;
    const double tolerance = request->TolerancePage;
    const double toleranceSquared = tolerance * tolerance;
    const Trelmar::DPoint cursor = request->CursorPositionPage;
    switch (object.Kind) {
        case ZKRSnapObjectPath: {
            const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(object.Path.Get());
            if (!path)
                return S_FALSE;
            VARIANT_BOOL curves = VARIANT_FALSE;
            path->HasCurves(&curves);
            RequestFieldsGuard fields(request, object);
            HRESULT hr = S_OK;
            // Curves go to the host only when the cursor is free and more than crossings is asked
            // for. Straight paths, constrained requests and the crossing copy made by
            // AddSnapObject go through the path's own VisualSnap, which gets this system to call
            // back.
            if (curves && request->ConstraintEnabled == 0 &&
                object.SnapTypes != zoltZKRSnapTypeConstraint)
                hr = SnapToCurve(path.Get(), object.PathInMapUnits);
            else
                hr = path->VisualSnap(static_cast<IZKRSnapSystem2DInternal*>(this));
            return FAILED(hr) ? hr : S_OK;
        }
        case ZKRSnapObjectPoint: {
            RequestFieldsGuard fields(request, object);
            const double d2 = DistanceSquared(object.Point, cursor);
            if (d2 < toleranceSquared)
                PushCandidate(object.Point, object.Z, object.HasZ, zoltZKRSnapTypePoint, d2);
            return S_OK;
        }
        case ZKRSnapObjectAxisLine: {
            const Trelmar::Transformation2D& m = state.MapToPage;
            const double c = object.AxisCoordinate;
            const bool horizontal = object.AxisHorizontal;
            // Uses only the scale and offset of the axis concerned, so the line stays parallel to
            // a page axis. With m22 = -2 and dy = 100, a horizontal line at 10 lies at page y 80.
            const Trelmar::DPoint point = horizontal ? Trelmar::DPoint{0.0, m.m22 * c + m.dy}
                                                     : Trelmar::DPoint{m.m11 * c + m.dx, 0.0};
            const Trelmar::DPoint direction =
                horizontal ? Trelmar::DPoint{1, 0} : Trelmar::DPoint{0, 1};
            const int64_t id2 = horizontal ? 0 : 1;
            // Axis lines follow only a constraint that is exactly on.
            if (request->ConstraintEnabled == VARIANT_TRUE)
                return SnapLineToConstraint(request, &point, &direction, 0.0, VARIANT_FALSE,
                                            toleranceSquared, id2);
            const double d = horizontal ? point.y - cursor.y : point.x - cursor.x;
            // The foot keeps the cursor's free coordinate. For a line at page y 80 and the cursor
            // at (12, 78), d is 2 and (12, 80) is pushed with 4.
            if (d * d < toleranceSquared) {
                const Trelmar::DPoint foot = horizontal ? Trelmar::DPoint{cursor.x, point.y}
                                                        : Trelmar::DPoint{point.x, cursor.y};
                PushCandidate(foot, zoltZKRSnapTypeEdge, d * d, id2);
            }
            return S_OK;
        }
        case ZKRSnapObjectGrid:
            return SnapGrid(state, request, object);
        default:
            ZOLT_REPORT("false");
            return S_OK;
    }
}

// Turns the cursor into the grid's frame, rounds to the nearest node, turns that node back and
// snaps to it. After that, crossings of the grid lines through the node and through the grid data
// points are tried as further nodes.
HRESULT ZKRSnapSystem2D::SnapGrid(SnapSystemState& state, ZKRSnapRequest* request,
                                  const ZKRSnapObject& grid) {
    const double spacing = grid.GridSpacing;
    // Node indices of a zero or non-finite spacing are no numbers.
    if (spacing == 0.0 || !std::isfinite(spacing))
        return S_FALSE;
    const double ca = std::cos(grid.GridAngle);
    const double sa = std::sin(grid.GridAngle);
    const double cp = state.SecondaryTransformation.m11;
    const double sp = state.SecondaryTransformation.m21;
    // The cursor as the host gave it, in the grid's frame.
    const Trelmar::DPoint offset = request->CursorPosition - grid.GridOrigin;
    // Turns the offset back by the grid angle. For a grid that is not absolute, the step below
    // adds the secondary turn, which together is the inverse of the direction FrameOf builds.
    const double u = ca * offset.x + sa * offset.y;
    const double v = ca * offset.y - sa * offset.x;
    double U = u;
    double V = v;
    if (!grid.GridAngleAbsolute) {
        U = cp * u - sp * v;
        V = sp * u + cp * v;
    }
    // Nearest node, halves to even, kept in double: no 32-bit conversion to overflow.
    const double i = std::nearbyint(U / spacing);
    const double j = std::nearbyint(V / spacing);
    if (!std::isfinite(i) || !std::isfinite(j))
        return S_FALSE;
    // With a spacing of 10, a U of 26 gives index 3 and NU 30, while 25 is a half and goes to the
    // even index 2 and NU 20.
    const double NU = i * spacing;
    const double NV = j * spacing;
    // Undoes the two turns in reverse order: first the grid angle, then the secondary turn. A
    // change to one side must be mirrored on the other, or the node leaves the grid.
    double X = NU * ca - NV * sa;
    double Y = NU * sa + NV * ca;
    if (!grid.GridAngleAbsolute) {
        const double x = X;
        X = cp * x + sp * Y;
        Y = cp * Y - sp * x;
    }
    // Node and origin are added in the units of the host's cursor; only the sum goes to page
    // units, where tolerances are measured.
    const Trelmar::DPoint node = state.MapToPage.Apply(grid.GridOrigin + Trelmar::DPoint{X, Y});

    const HRESULT r = SnapToGridNode(state, request, grid, &node, 0);
    if (FAILED(r))
        return r;
    LONG count = 0;
    if (!m_ipGridData || FAILED(m_ipGridData->get_Count(&count)) || count <= 0)
        return r;
    // GetTransformedPoint below reads page positions, so they must first be brought to this
    // state's scale.
    m_ipGridData->Transform(&state.MapToPage);
    const GridFrame frame = FrameOf(state, grid);
    // Crossings count as nodes' own when the node itself snapped.
    const int64_t base = r == S_OK ? 0 : 2;
    HRESULT hr = r;
    // The foot of p on a grid line through another point is where that line meets p's own line of
    // the other direction. In an unturned grid, p (7, 9) and a node at (20, 30) give (7, 30) and
    // (20, 9). Only a failure stops the walk; a foot out of reach does not.
    const auto snapFeet = [&](const Trelmar::DPoint& p, const Trelmar::DPoint& through) {
        for (const Trelmar::DPoint& direction : {frame.e1, frame.e2}) {
            const Trelmar::DPoint foot = Foot(p, through, direction);
            hr = SnapToGridNode(state, request, grid, &foot, base);
            if (FAILED(hr))
                return false;
        }
        return true;
    };
    for (LONG a = 0; a < count; ++a) {
        Trelmar::DPoint p;
        m_ipGridData->GetTransformedPoint(a, &p);
        if (!snapFeet(p, node))
            return hr;
        // Pairs the points among themselves in both orders. Three points give 6 feet on the node's
        // lines and 12 on each other's, so the work grows with the square of the count.
        for (LONG b = 0; b < count; ++b) {
            if (b == a)
                continue;
            Trelmar::DPoint q;
            m_ipGridData->GetTransformedPoint(b, &q);
            if (!snapFeet(p, q))
                return hr;
        }
    }
    return hr;
}

// Tries the node first, then the nearer of its two grid lines, and pushes at most one candidate
// when no constraint is on. The id tells them apart: id2Base + 1 for the node, id2Base for a line.
HRESULT ZKRSnapSystem2D::SnapToGridNode(SnapSystemState& state, ZKRSnapRequest* request,
                                        const ZKRSnapObject& grid, const Trelmar::DPoint* nodePage,
                                        int64_t id2Base) {
    ZKR_SNAP_CHECK(request && nodePage, "request && nodePage");
    const double tolerance = request->TolerancePage;
    const double toleranceSquared = tolerance * tolerance;
    const double length = state.MapToPage.LengthScale() * grid.GridSpacing;
    // A z of the origin that is not finite stands for a grid without z: candidates then carry 0
    // and no z flag.
    const bool hasOriginZ = std::isfinite(grid.GridOriginZ);
    const double z = hasOriginZ ? grid.GridOriginZ : 0.0;
    const SHORT hasZ = hasOriginZ ? VARIANT_TRUE : VARIANT_FALSE;
    const GridFrame frame = FrameOf(state, grid);
    const Trelmar::DPoint node = *nodePage;

    // Grids follow only a constraint that is exactly on.
    if (request->ConstraintEnabled == VARIANT_TRUE) {
        // Both directions are run before the results are joined, so a crossing on the first line
        // does not keep the second from pushing its own.
        const HRESULT a =
            SnapLineToConstraint(request, &node, &frame.e1, z, hasZ, toleranceSquared, id2Base);
        const HRESULT b =
            SnapLineToConstraint(request, &node, &frame.e2, z, hasZ, toleranceSquared, id2Base);
        return a == S_OK || b == S_OK ? S_OK : S_FALSE;
    }
    const Trelmar::DPoint cursor = request->CursorPositionPage;
    const double d2 = DistanceSquared(node, cursor);
    if (d2 < toleranceSquared) {
        m_Id2 = id2Base + 1;
        const HRESULT hr = PushCandidate(node, z, hasZ, zoltZKRSnapTypeGrid, d2);
        return FAILED(hr) ? hr : S_OK;
    }
    const Trelmar::DPoint f1 = Foot(cursor, node, frame.e1);
    const Trelmar::DPoint f2 = Foot(cursor, node, frame.e2);
    const double d1Squared = DistanceSquared(f1, cursor);
    const double d2Squared = DistanceSquared(f2, cursor);
    Trelmar::DPoint start;
    Trelmar::DPoint end;
    HRESULT hr = S_OK;
    // The nearer line wins, and a tie goes to the second. With tolerance 5, node (0, 0), cursor
    // (3, 4) and an unturned grid, the node's 25 is not below 25; the feet (3, 0) and (0, 4) have
    // 16 and 9, so (0, 4) is pushed.
    if (d1Squared < toleranceSquared && d1Squared < d2Squared) {
        hr = PushCandidate(f1, z, hasZ, zoltZKRSnapTypeGrid, d1Squared, id2Base);
        // The piece handed to the intersection data reaches one page spacing to each side of the
        // foot when the frame has unit length.
        start = f1 - frame.e1 * length;
        end = f1 + frame.e1 * length;
    } else if (d2Squared < toleranceSquared) {
        hr = PushCandidate(f2, z, hasZ, zoltZKRSnapTypeGrid, d2Squared, id2Base);
        start = f2 - frame.e2 * length;
        end = f2 + frame.e2 * length;
    } else {
        return S_FALSE;
    }
    if (FAILED(hr))
        return hr;
    // The grid line near the cursor takes part in crossings with other geometry.
    if ((request->SnapTypes & zoltZKRSnapTypeConstraint) && m_ipIntersectionData) {
        SnapIntersectionRecord record{};
        record.Kind = 1;
        record.Start[0] = start.x;
        record.Start[1] = start.y;
        record.Start[2] = z;
        record.End[0] = end.x;
        record.End[1] = end.y;
        record.End[2] = z;
        m_ipIntersectionData->Add(&record);
    }
    return S_OK;
}

// Crosses a line with the request's constraint, a straight line for type 1 and a circle around the
// anchor for type 2, and pushes the crossings near the cursor. Other types give S_FALSE.
HRESULT ZKRSnapSystem2D::SnapLineToConstraint(ZKRSnapRequest* request,
                                              const Trelmar::DPoint* linePoint,
                                              const Trelmar::DPoint* lineDirection, double z,
                                              SHORT hasZ, double toleranceSquared, int64_t id2) {
    ZKR_SNAP_CHECK(request && linePoint && lineDirection, "request && linePoint && lineDirection");
    if (request->ConstraintEnabled == 0)
        return S_FALSE;
    const Trelmar::DPoint P = *linePoint;
    const Trelmar::DPoint anchor = request->ConstraintAnchorPage;
    const Trelmar::DPoint cursor = request->CursorPositionPage;
    const auto pushWithin = [&](const Trelmar::DPoint& x) {
        const double d2 = DistanceSquared(x, cursor);
        if (!(d2 < toleranceSquared))
            return false;
        // The push below takes its ids from the members, so id2 has to be stored first; m_Id1
        // stays the object's.
        m_Id2 = id2;
        PushCandidate(x, z, hasZ, zoltZKRSnapTypeConstraint, d2);
        return true;
    };
    Trelmar::DPoint crossing;
    if (request->ConstraintType == 1) {
        const Trelmar::DPoint D = *lineDirection;
        const Trelmar::DPoint E = request->ConstraintDirectionPage;
        const double across = Cross(D, E);
        if (!(std::fabs(across) > c_Epsilon))
            return S_FALSE;  // parallel
        // Solves for the point of the line that also lies on the constraint. With P (0, 0), D (1,
        // 0), anchor (4, 3) and E (0, 1), the factor is 4 / 1 and the crossing is (4, 0).
        crossing = P + D * (Cross(anchor - P, E) / across);
    } else if (request->ConstraintType == 2) {
        // The discriminant needs a unit direction; a grid's frame need not be one.
        const double length = std::hypot(lineDirection->x, lineDirection->y);
        if (!(length > 0.0) || !std::isfinite(length))
            return S_FALSE;
        const Trelmar::DPoint D{lineDirection->x / length, lineDirection->y / length};
        const double radius = request->ConstraintLengthPage;
        const Trelmar::DPoint w = P - anchor;
        const double b = Dot(w, D);
        const double across = Cross(w, D);
        const double q = radius * radius - across * across;
        if (std::fabs(q) < c_Epsilon) {
            crossing = P - D * b;  // the line touches the circle
        } else if (q <= 0.0) {
            return S_FALSE;
        } else {
            const double root = std::sqrt(q);
            // Both crossings are tried before the results are joined, since both can lie within
            // tolerance.
            const bool first = pushWithin(P + D * (root - b));
            const bool second = pushWithin(P + D * (-b - root));
            return first || second ? S_OK : S_FALSE;
        }
    } else {
        return S_FALSE;
    }
    return pushWithin(crossing) ? S_OK : S_FALSE;
}

HRESULT ZKRSnapSystem2D::SnapToCurve(IZKRPath*, bool) {
    return S_FALSE;
}

// --- pushes ---

ZKRSnapResult* ZKRSnapSystem2D::CurrentResultForPush() {
    // Tests against the result array, not the request array, as the result is what gets indexed
    // here. Callers answer a null pointer with S_FALSE, so a lost candidate does not count as a
    // failure.
    if (!(m_CurrentSnapRequestIndex >= 0 &&
          static_cast<size_t>(m_CurrentSnapRequestIndex) < m_SnapResultArray.size())) {
        ZOLT_REPORT(
            "m_CurrentSnapRequestIndex >= 0 && m_CurrentSnapRequestIndex < "
            "m_SnapResultArray.size()");
        return nullptr;
    }
    IZKRSnapResult* result = m_SnapResultArray[m_CurrentSnapRequestIndex].Get();
    if (!result) {
        // A request whose result could not be made collects nothing.
        ZOLT_REPORT("pResult");
        return nullptr;
    }
    // The system makes every result itself, by the result's class identifier.
    return static_cast<ZKRSnapResult*>(result);
}

// Pushes under the ids of the object being snapped. The callers here pass squared page distances,
// and new ones must do the same.
HRESULT ZKRSnapSystem2D::PushCandidate(Trelmar::DPoint point, double z, SHORT hasZ,
                                       zoltZKRSnapType type, double distance) {
    ZKRSnapResult* result = CurrentResultForPush();
    if (!result)
        return S_FALSE;
    return result->Push(this, m_Id1, m_Id2, point, z, hasZ, type, distance);
}

HRESULT ZKRSnapSystem2D::PushCandidateWithNormal(Trelmar::DPoint point, double z,
                                                 Trelmar::DPoint normal, double normalValue,
                                                 zoltZKRSnapType type, double distance) {
    ZKRSnapResult* result = CurrentResultForPush();
    if (!result)
        return S_FALSE;
    return result->PushEx(this, m_Id1, m_Id2, point, z, normal, normalValue, type, distance);
}

// Pushes with -1 in place of m_Id1 and leaves both id members untouched, so the given id2 reaches
// only this candidate.
HRESULT ZKRSnapSystem2D::PushCandidate(Trelmar::DPoint point, double z, SHORT hasZ,
                                       zoltZKRSnapType type, double distance, int64_t id2) {
    ZKRSnapResult* result = CurrentResultForPush();
    if (!result)
        return S_FALSE;
    return result->Push(this, -1, id2, point, z, hasZ, type, distance);
}

HRESULT ZKRSnapSystem2D::PushCandidate(Trelmar::DPoint point, zoltZKRSnapType type, double distance,
                                       int64_t id2) {
    ZKRSnapResult* result = CurrentResultForPush();
    if (!result)
        return S_FALSE;
    return result->Push(this, -1, id2, point, 0.0, VARIANT_FALSE, type, distance);
}

}  // namespace ZKR
