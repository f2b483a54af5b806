// The engine path's own snapping (IZKRPath::VisualSnap); the rules are
// listed beside the declaration in PathObject.h.
#include <cmath>
#include <vector>

#include "engine/Results.h"
#include "engine/geometry/PathFigures.h"
#include "engine/geometry/PathObject.h"
#include "host/CancelTracker.h"
#include "ostrivel/IZKRSnapSystem2D.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace zolt::engine {

namespace {

using Trelmar::DPoint;

double Dot(const DPoint& a, const DPoint& b) {
    return a.x * b.x + a.y * b.y;
}

// Zero when the vectors are parallel or one of them is zero, which OfferCrossings relies on.
double Cross(const DPoint& a, const DPoint& b) {
    return a.x * b.y - a.y * b.x;
}

double DistanceSquared(const DPoint& a, const DPoint& b) {
    return Dot(a - b, a - b);
}

// The point of the segment a-b nearest to p.
DPoint NearestOnSegment(const DPoint& p, const DPoint& a, const DPoint& b) {
    const DPoint d = b - a;
    const double dd = Dot(d, d);
    // A segment of zero length has no direction, and the division below would be by zero.
    if (dd == 0.0)
        return a;
    double t = Dot(p - a, d) / dd;
    // Keeps the foot on the segment. For a = (0,0), b = (10,0) and p = (12,3), t is 120 / 100 =
    // 1.2 and is cut to 1, which gives b.
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return a + d * t;
}

// What one snap asks of the path, read once from the snap system.
struct SnapQuery {
    // Not owned: the ComPtr in VisualSnap keeps the object alive while the query is used.
    IZKRSnapSystem2DInternal* snap = nullptr;
    ULONG types = 0;
    // Kept squared, to be compared with squared distances without taking a root.
    double toleranceSquared = 0.0;
    DPoint cursor;
    bool constrained = false;
    // 1 is a line through anchor along direction, 2 a circle of the given radius around anchor.
    // Other values yield no crossings.
    ULONG constraintType = 0;
    DPoint anchor;
    DPoint direction;
    double radius = 0.0;

    // Pushes the point when it lies strictly within the tolerance.
    HRESULT Offer(const DPoint& p, zoltZKRSnapType type) const {
        const double d2 = DistanceSquared(p, cursor);
        // Written as a negation so that a NaN distance is dropped too. With a tolerance of zero
        // nothing passes, not even a point right on the cursor.
        if (!(d2 < toleranceSquared))
            return S_OK;
        const HRESULT hr = snap->PushCandidate(p, 0.0, VARIANT_FALSE, type, d2);
        return FAILED(hr) ? hr : S_OK;
    }

    // Every crossing of the segment a-b with the constraint line or circle;
    // b itself only when asked, so that a vertex two segments share counts once.
    HRESULT OfferCrossings(const DPoint& a, const DPoint& b, bool withEnd) const {
        // Where segments share a vertex, the first reaches it at t = 1 and the next at t = 0, so
        // the half-open range leaves it to the second.
        const auto within = [withEnd](double t) {
            return t >= 0.0 && (withEnd ? t <= 1.0 : t < 1.0);
        };
        const DPoint d = b - a;
        if (constraintType == 1) {
            const double across = Cross(d, direction);
            // Segments parallel to the line offer nothing, even when they lie along it; this also
            // covers segments of zero length.
            if (across == 0.0)
                return S_OK;
            // Crossing both sides of a + t d = anchor + s direction with direction removes s. With
            // a = (0,0), d = (10,0), anchor (4,5) and direction (0,1), t = 4 / 10 and the crossing
            // is (4,0).
            const double t = Cross(anchor - a, direction) / across;
            if (!within(t))
                return S_OK;
            return Offer(a + d * t, zoltZKRSnapTypeConstraint);
        }
        if (constraintType == 2) {
            // |a + t d - anchor|^2 = radius^2 for t in [0, 1].
            const DPoint w = a - anchor;
            const double qa = Dot(d, d);
            if (qa == 0.0)
                return S_OK;
            const double qb = 2.0 * Dot(w, d);
            const double qc = Dot(w, w) - radius * radius;
            // Negative when the segment's line misses the circle. From (-10,0) to (10,0) with
            // radius 5 around the origin, qa = 400, qb = -400 and qc = 75, so disc = 40000, root =
            // 200 and t is 0.25 and 0.75: the points (-5,0) and (5,0).
            const double disc = qb * qb - 4.0 * qa * qc;
            if (disc < 0.0)
                return S_OK;
            const double root = std::sqrt(disc);
            const double t1 = (-qb - root) / (2.0 * qa);
            const double t2 = (-qb + root) / (2.0 * qa);
            // A touching line crosses once.
            const int crossings = root == 0.0 ? 1 : 2;
            for (int k = 0; k < crossings; ++k) {
                const double t = k == 0 ? t1 : t2;
                if (!within(t))
                    continue;
                const HRESULT hr = Offer(a + d * t, zoltZKRSnapTypeConstraint);
                if (FAILED(hr))
                    return hr;
            }
        }
        return S_OK;
    }
};

// The segments of a figure, the closing one of a closed figure included.
std::vector<std::pair<DPoint, DPoint>> SegmentsOf(const Figure& figure) {
    std::vector<std::pair<DPoint, DPoint>> segments;
    const std::vector<DPoint>& p = figure.points;
    for (size_t i = 1; i < p.size(); ++i)
        segments.emplace_back(p[i - 1], p[i]);
    // A closed figure that already repeats its first point needs no closing segment; adding one
    // would give a segment of zero length. Three distinct points give three segments when closed
    // and two when open.
    if (figure.closed && p.size() > 1 && !(p.back() == p.front()))
        segments.emplace_back(p.back(), p.front());
    return segments;
}

}  // namespace

// Reads the request's settings first, then walks the path's figures and pushes candidates to the
// snap system. Without a current request there is nothing to do, and the answer is S_FALSE.
HRESULT PathObject::VisualSnap(IUnknown* snapSystem) {
    ZOLT_CHECK_POINTER(snapSystem);
    const ComPtr<IZKRSnapSystem2DInternal> snap = QueryAs<IZKRSnapSystem2DInternal>(snapSystem);
    if (!snap)
        return E_NOINTERFACE;
    ZKRSnapRequest* request = nullptr;
    if (snap->get_CurrentSnapRequest(&request) != S_OK || !request)
        return S_FALSE;
    SnapQuery query;
    query.snap = snap.Get();
    query.types = request->SnapTypes;
    double tolerance = 0.0;
    snap->get_TolerancePage(&tolerance);
    query.toleranceSquared = tolerance * tolerance;
    snap->get_CursorPositionPage(&query.cursor);
    query.constrained = request->ConstraintEnabled != 0;
    // The anchor, direction and radius are fetched only under an enabled constraint, the one case
    // in which OfferCrossings is called.
    if (query.constrained) {
        query.constraintType = request->ConstraintType;
        snap->get_ConstraintAnchorPage(&query.anchor);
        snap->get_ConstraintDirectionPage(&query.direction);
        snap->get_ConstraintLengthPage(&query.radius);
    }
    ComPtr<ICancelTracker> tracker;
    snap->get_CancelTracker(tracker.Put());

    return Qon::CallAtBoundary([&]() -> HRESULT {
        Trelmar::SimplePath simple;
        HRESULT hr = ReadSimple(this, &simple);
        if (FAILED(hr))
            return hr;
        // Curves are snapped on their flattened copy, finer than the tolerance.
        const std::vector<Figure> figures = FlattenToFigures(simple, tolerance / 8.0);
        // The nearest edge point is carried across all figures, so the path offers at most one
        // edge candidate, while the other types are offered as they are found.
        bool haveNearest = false;
        DPoint nearest;
        double nearestSquared = 0.0;
        for (const Figure& figure : figures) {
            // Polled once per figure. Cancelling does not withdraw candidates already pushed.
            if (tracker) {
                VARIANT_BOOL stop = VARIANT_FALSE;
                tracker->Continue(&stop);
                if (stop)
                    return ZKR_E_CANCELED;
            }
            const std::vector<DPoint>& points = figure.points;
            if (points.empty())
                continue;
            if (query.types & zoltZKRSnapTypeEnd) {
                if (FAILED(hr = query.Offer(points.front(), zoltZKRSnapTypeEnd)))
                    return hr;
                // A figure of one point has the same front and back, and offers it once.
                if (points.size() > 1 &&
                    FAILED(hr = query.Offer(points.back(), zoltZKRSnapTypeEnd)))
                    return hr;
            }
            // The first and last points are offered again here when both End and Vertex are
            // requested, each time under its own type.
            if (query.types & zoltZKRSnapTypeVertex)
                for (const DPoint& p : points)
                    if (FAILED(hr = query.Offer(p, zoltZKRSnapTypeVertex)))
                        return hr;
            const auto segments = SegmentsOf(figure);
            for (size_t k = 0; k < segments.size(); ++k) {
                const auto& [a, b] = segments[k];
                if (query.types & zoltZKRSnapTypeMidpoint)
                    if (FAILED(hr = query.Offer((a + b) * 0.5, zoltZKRSnapTypeMidpoint)))
                        return hr;
                if (query.types & zoltZKRSnapTypeEdge) {
                    const DPoint foot = NearestOnSegment(query.cursor, a, b);
                    const double d2 = DistanceSquared(foot, query.cursor);
                    // The strict comparison keeps the first of equally near points.
                    if (!haveNearest || d2 < nearestSquared) {
                        haveNearest = true;
                        nearest = foot;
                        nearestSquared = d2;
                    }
                }
                // Only the last segment of an open figure includes its end. For open A, B, C the
                // segment A-B leaves B to B-C, which takes both B and C; in a closed figure the
                // last end is the first segment's start.
                if ((query.types & zoltZKRSnapTypeConstraint) && query.constrained)
                    if (FAILED(hr = query.OfferCrossings(
                                   a, b, !figure.closed && k + 1 == segments.size())))
                        return hr;
            }
        }
        // Offer still applies the tolerance, so a nearest point too far from the cursor is not
        // pushed.
        if (haveNearest)
            return query.Offer(nearest, zoltZKRSnapTypeEdge);
        return S_OK;
    });
}

}  // namespace zolt::engine
