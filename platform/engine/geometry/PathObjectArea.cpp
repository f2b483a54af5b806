// PathObject's area and outline operations (point tests, rectangle test,
// stroke outlines, boolean combination), on PathArea.
#include <algorithm>
#include <cmath>

#include "engine/canvas/IZKRPen.h"
#include "engine/geometry/CurveMath.h"
#include "engine/geometry/PathArea.h"
#include "engine/geometry/PathObject.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace zolt::engine {

using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::SimplePath;

// Runs compute on a fresh area and takes the result over only when that succeeds, so a failure
// leaves both the path and its dirty state as they were. The callers' lambdas read m_data through
// references, so m_data must not be replaced until compute has returned.
template <class Compute>
HRESULT PathObject::ReplaceByArea(Compute compute) {
    return Qon::CallAtBoundary([&]() -> HRESULT {
        BMultiPolygon area;
        const HRESULT hr = compute(area);
        if (FAILED(hr))
            return hr;
        SimplePath out;
        AreaToPath(area, &out);
        m_data.ReplaceSimple(std::move(out));
        SetDirty();
        return S_OK;
    });
}

// Answers through the return value, S_OK for inside and S_FALSE for outside, and repeats the
// answer in the optional inside. Nonzero options are refused before inside is written.
HRESULT PathObject::IsPointInside(const DPoint* point, double tolerance, LONG options,
                                  VARIANT_BOOL* inside) {
    ZOLT_CHECK_POINTER(point);
    ZOLT_CHECK(options == 0, E_INVALIDARG);
    if (inside)
        *inside = VARIANT_FALSE;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        // The comparison also turns a NaN tolerance into 0, not only a negative one.
        const double band = tolerance > 0.0 ? tolerance : 0.0;
        const SimplePath& s = m_data.Simple();
        const DRect bounds = PathBounds(s, nullptr);
        DRect reach = bounds;
        reach.Inflate(band);
        // Cheap rejection before any flattening: a point outside the box grown by the band can be
        // neither inside nor within the band of the outline.
        if (!point->IsFinite() || !reach.Contains(*point))
            return S_FALSE;
        // Asks for a quarter of the band, so that the flattening error stays small beside it: a
        // band of 2 asks for 0.5.
        const std::vector<Figure> figures =
            FlattenToFigures(s, EffectiveTolerance(band / 4.0, bounds));
        const bool winding = (s.flags & Trelmar::PathWindingFill) != 0;
        // A point counts when the fill rule puts it inside or when it lies within the band of the
        // outline, so points slightly outside are accepted too.
        const bool in = PointInLoops(FiguresToLoops(figures, kPointTestLimit), *point, winding) ||
                        DistanceToFigures(figures, *point, true) <= band;
        if (inside)
            *inside = in ? VARIANT_TRUE : VARIANT_FALSE;
        return in ? S_OK : S_FALSE;
    });
}

// Uses the same band and early rejection as IsPointInside, but the fill plays no part: a point
// deep inside a polygon misses unless the outline is within the band.
HRESULT PathObject::HitTestOutline(const DPoint* point, double tolerance, VARIANT_BOOL* hit) {
    ZOLT_CHECK_POINTER(point);
    if (hit)
        *hit = VARIANT_FALSE;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        const double band = tolerance > 0.0 ? tolerance : 0.0;
        const SimplePath& s = m_data.Simple();
        const DRect bounds = PathBounds(s, nullptr);
        DRect reach = bounds;
        reach.Inflate(band);
        if (!point->IsFinite() || !reach.Contains(*point))
            return S_FALSE;
        const std::vector<Figure> figures =
            FlattenToFigures(s, EffectiveTolerance(band / 4.0, bounds));
        const bool in = DistanceToFigures(figures, *point, false) <= band;
        if (hit)
            *hit = in ? VARIANT_TRUE : VARIANT_FALSE;
        return in ? S_OK : S_FALSE;
    });
}

// Accepts a path whose transformed points are the four corners of their own bounding box, in order
// around it. The box is axis-aligned, so a rectangle standing at an angle gives S_FALSE. The
// rectangle argument is written only on success.
HRESULT PathObject::QueryRectangle(const Trelmar::Transformation2D* transformation,
                                   double relativeTolerance, double absoluteTolerance,
                                   DRect* rectangle, VARIANT_BOOL* isRectangle) {
    if (isRectangle)
        *isRectangle = VARIANT_FALSE;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        const SimplePath& s = m_data.Simple();
        if (s.HasCurves() || s.FigureCount() != 1)
            return S_FALSE;
        std::vector<DPoint> pts;
        for (const Trelmar::PathVertex& v : s.vertices)
            pts.push_back(transformation ? transformation->Apply(v.point) : v.point);
        DRect box;
        for (const DPoint& p : pts) {
            if (!p.IsFinite())
                return S_FALSE;
            box.Extend(p);
        }
        // Finite coordinates can still have an infinite extent: from -1e308 to 1e308 the width
        // overflows a double.
        if (box.IsEmpty() || !std::isfinite(box.Width()) || !std::isfinite(box.Height()))
            return S_FALSE;
        // The two tolerances add up, and one that is not positive adds nothing. A 100 by 50 box
        // with relative 0.01 and absolute 0.5 gives 1 + 0.5 = 1.5.
        double tol = 0.0;
        if (relativeTolerance > 0.0)
            tol += relativeTolerance * std::max(box.Width(), box.Height());
        if (absoluteTolerance > 0.0)
            tol += absoluteTolerance;
        if (!std::isfinite(tol))
            return S_FALSE;
        auto same = [tol](const DPoint& a, const DPoint& b) {
            return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
        };
        // A ring may repeat its first point at the end; dropping the repeat leaves the four
        // corners to match.
        if (pts.size() == 5 && same(pts[0], pts[4]))
            pts.pop_back();
        // With a side no longer than the tolerance, neighbouring corners would match each other
        // and the test below would mean nothing.
        if (pts.size() != 4 || !(box.Width() > tol) || !(box.Height() > tol))
            return S_FALSE;
        // Each point sits on its own corner, and neighbours share an edge.
        int corner[4];
        // Each corner can be taken once, so two points on the same corner leave the second without
        // a match.
        bool used[4] = {false, false, false, false};
        const DPoint corners[4] = {
            {box.xmin, box.ymin}, {box.xmax, box.ymin}, {box.xmax, box.ymax}, {box.xmin, box.ymax}};
        for (int i = 0; i < 4; ++i) {
            corner[i] = -1;
            for (int c = 0; c < 4; ++c)
                if (!used[c] && same(pts[static_cast<size_t>(i)], corners[c])) {
                    corner[i] = c;
                    used[c] = true;
                    break;
                }
            if (corner[i] < 0)
                return S_FALSE;
        }
        for (int i = 0; i < 4; ++i) {
            // Corners are numbered around the box, so a step of 1 or 3 follows an edge in one
            // direction or the other, and 2 crosses the diagonal. The order 0, 2, 1, 3 is refused
            // at its first step. Adding 4 keeps the remainder from going negative: from corner 3
            // to 0 gives 1.
            const int step = (corner[(i + 1) % 4] - corner[i] + 4) % 4;
            if (step != 1 && step != 3)
                return S_FALSE;
        }
        if (rectangle)
            *rectangle = box;
        if (isRectangle)
            *isRectangle = VARIANT_TRUE;
        return S_OK;
    });
}

// Replaces the path with the outline of its own stroke. Caps and joins are range-checked before
// any geometry runs, so bad values leave the path untouched.
HRESULT PathObject::Call39(double width, LONG caps, LONG joins, float miterLimit,
                           double tolerance) {
    ZOLT_CHECK(caps >= zoltZKRCapsRound && caps <= zoltZKRCapsSquare, E_INVALIDARG);
    ZOLT_CHECK(joins >= zoltZKRJoinsRound && joins <= zoltZKRJoinsMiter, E_INVALIDARG);
    return ReplaceByArea([&](BMultiPolygon& area) {
        const SimplePath& s = m_data.Simple();
        // Resolved once from the path's bounds, so flattening and stroking work to the same
        // tolerance.
        const double tol = EffectiveTolerance(tolerance, PathBounds(s, nullptr));
        Overlay overlay;
        area = StrokeArea(FlattenToFigures(s, tol), width, caps, joins, miterLimit, tol,
                          CoordinateLimit({&s}), overlay);
        return S_OK;
    });
}

// Reads the pen's settings and leaves the range checks to Call39. The first getter that fails ends
// the chain, before the path is touched.
HRESULT PathObject::StrokeByPen(IZKRPen* pen, double tolerance) {
    ZOLT_CHECK_POINTER(pen);
    double width = 0.0;
    LONG caps = 0, joins = 0;
    float miter = 10.0f;
    HRESULT hr = pen->get_Width(&width);
    if (SUCCEEDED(hr))
        hr = pen->get_Caps(&caps);
    if (SUCCEEDED(hr))
        hr = pen->get_Joins(&joins);
    if (SUCCEEDED(hr))
        hr = pen->get_MiterLimit(&miter);
    if (FAILED(hr))
        return hr;
    return Call39(width, caps, joins, miter, tolerance);
}

// Rebuilds the path from the area BuildArea makes of it. The three options accept only zero.
HRESULT PathObject::Call79(LONG option1, double tolerance, LONG option2, LONG option3) {
    ZOLT_CHECK(option1 == 0 && option2 == 0 && option3 == 0, E_INVALIDARG);
    return ReplaceByArea([&](BMultiPolygon& area) {
        const SimplePath& s = m_data.Simple();
        Overlay overlay;
        area = BuildArea(s, tolerance, CoordinateLimit({&s}), overlay);
        return S_OK;
    });
}

HRESULT PathObject::Call80(IZKRPath* other, LONG operation, ICancelTracker*, LONG,
                           double tolerance) {
    ZOLT_CHECK_POINTER(other);
    ZOLT_CHECK(operation == zoltZKRGeometricOperationIntersection ||
                   operation == zoltZKRGeometricOperationUnion ||
                   operation == zoltZKRGeometricOperationDifference,
               E_INVALIDARG);
    return ReplaceByArea([&](BMultiPolygon& area) -> HRESULT {
        SimplePath theirs;
        const HRESULT hr = ReadSimple(other, &theirs);
        if (FAILED(hr))
            return hr;
        const SimplePath& ours = m_data.Simple();
        // One limit taken over both paths, so that both areas are built on common terms before
        // they are combined.
        const double limit = CoordinateLimit({&ours, &theirs});
        Overlay overlay;
        const BMultiPolygon a = BuildArea(ours, tolerance, limit, overlay);
        const BMultiPolygon b = BuildArea(theirs, tolerance, limit, overlay);
        // Difference depends on the order of the operands; this path's area goes first.
        CombineAreas(a, b, operation, &area, overlay);
        return S_OK;
    });
}

}  // namespace zolt::engine
