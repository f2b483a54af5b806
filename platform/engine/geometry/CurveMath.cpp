/*
 * Evaluates cubic Bezier curves, turns them into straight segments and measures their extent.
 * Flattening first derives a segment count from the tolerance, then samples the curve at equal
 * parameter steps; the extent comes from the end points and the parameters where one coordinate
 * turns. The functions keep no state.
 */
#include "engine/geometry/CurveMath.h"

#include <algorithm>
#include <cmath>

namespace zolt::engine {

using Trelmar::DPoint;
using Trelmar::DRect;

// The four weights add up to 1, so the point is a weighted mean of the control points for t from 0
// to 1; t = 0 gives p0 and t = 1 gives p3.
DPoint BezierPoint(const DPoint& p0, const DPoint& c1, const DPoint& c2, const DPoint& p3,
                   double t) {
    const double u = 1.0 - t;
    const double a = u * u * u;
    const double b = 3.0 * u * u * t;
    const double c = 3.0 * u * t * t;
    const double d = t * t * t;
    return {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
}

int BezierSegmentCount(const DPoint& p0, const DPoint& c1, const DPoint& c2, const DPoint& p3,
                       double tolerance) {
    // With n equal steps the chord error is at most max|B''| / (8 n^2), and
    // max|B''| <= 6 max(|p0 - 2c1 + c2|, |c1 - 2c2 + p3|).
    const double d1 = std::hypot(p0.x - 2.0 * c1.x + c2.x, p0.y - 2.0 * c1.y + c2.y);
    const double d2 = std::hypot(c1.x - 2.0 * c2.x + p3.x, c1.y - 2.0 * c2.y + p3.y);
    const double l = std::max(d1, d2);
    // The negated comparison also catches a NaN tolerance, which `tolerance <= 0.0` would let
    // through.
    if (!std::isfinite(l) || !(tolerance > 0.0))
        return 1;
    // Solves 6 l / (8 n^2) <= tolerance for n: l = 12 with tolerance 1 gives sqrt(9) = 3 segments.
    const double n = std::ceil(std::sqrt(0.75 * l / tolerance));
    // Evenly spaced control points on a line give l = 0 and so n = 0, but one segment is still
    // needed.
    if (!(n >= 1.0))
        return 1;
    // Compared while still a double, because converting a value too large for int is undefined.
    if (n >= kMaxCurveSegments)
        return kMaxCurveSegments;
    return static_cast<int>(n);
}

void AppendFlattenedBezier(std::vector<DPoint>& out, const DPoint& p0, const DPoint& c1,
                           const DPoint& c2, const DPoint& p3, double tolerance) {
    const int n = BezierSegmentCount(p0, c1, c2, p3, tolerance);
    for (int i = 1; i < n; ++i)
        out.push_back(BezierPoint(p0, c1, c2, p3, double(i) / n));
    // The end is appended as given, not evaluated, so the next curve starts on exactly the same
    // point. With n = 1 it is the only point added.
    out.push_back(p3);
}

namespace {
// Parameters in (0, 1) where the derivative of one coordinate vanishes.
int CoordinateExtrema(double a, double b, double c, double d, double t[2]) {
    // B'(t)/3 = (b - a)(1-t)^2 + 2(c - b)(1-t)t + (d - c)t^2 = A t^2 + B t + C
    const double qa = (b - a) - 2.0 * (c - b) + (d - c);
    const double qb = 2.0 * ((c - b) - (b - a));
    const double qc = b - a;
    int n = 0;
    auto keep = [&](double v) {
        // The ends are left out because the caller adds them itself. The quadratic has at most two
        // roots, so `t` cannot overflow.
        if (v > 0.0 && v < 1.0)
            t[n++] = v;
    };
    // When the square term is negligible the derivative is taken as linear, since dividing by 2 qa
    // would be unstable. The values 0, 1, 1, 0 give qa = 0, qb = -2, qc = 1 and so t = 0.5. The
    // separate test for 0 covers the case where all three are 0.
    if (std::fabs(qa) < 1e-12 * (std::fabs(qb) + std::fabs(qc)) || qa == 0.0) {
        if (qb != 0.0)
            keep(-qc / qb);
        return n;
    }
    const double disc = qb * qb - 4.0 * qa * qc;
    // Without a real root the coordinate runs one way only, and its extremes are the end points.
    if (disc < 0.0)
        return 0;
    const double s = std::sqrt(disc);
    keep((-qb + s) / (2.0 * qa));
    keep((-qb - s) / (2.0 * qa));
    return n;
}
}  // namespace

void ExtendByBezier(DRect& bounds, const DPoint& p0, const DPoint& c1, const DPoint& c2,
                    const DPoint& p3) {
    bounds.Extend(p0);
    bounds.Extend(p3);
    double t[2];
    int n = CoordinateExtrema(p0.x, c1.x, c2.x, p3.x, t);
    // The whole point is added though only x turns here; it lies on the curve, so the bounds do
    // not grow too far.
    for (int i = 0; i < n; ++i)
        bounds.Extend(BezierPoint(p0, c1, c2, p3, t[i]));
    n = CoordinateExtrema(p0.y, c1.y, c2.y, p3.y, t);
    for (int i = 0; i < n; ++i)
        bounds.Extend(BezierPoint(p0, c1, c2, p3, t[i]));
}

double EffectiveTolerance(double tolerance, const DRect& bounds) {
    double extent = 0.0;
    if (!bounds.IsEmpty())
        extent = std::hypot(bounds.Width(), bounds.Height());
    // An infinite or NaN extent is treated as unknown, so that it cannot become a limit below.
    if (!std::isfinite(extent))
        extent = 0.0;
    if (tolerance > 0.0 && std::isfinite(tolerance)) {
        // For bounds of 30 by 40 the extent is 50: a tolerance of 5 is lowered to 0.5, and a
        // tolerance of 0 takes the fallback below, 0.005.
        if (extent > 0.0)
            return std::clamp(tolerance, extent * 1e-9, extent * 1e-2);
        return tolerance;
    }
    if (extent > 0.0)
        return extent * 1e-4;
    return 1e-9;
}

}  // namespace zolt::engine
