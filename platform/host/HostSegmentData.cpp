#include "host/HostSegmentData.h"

#include <algorithm>
#include <cmath>

#include "engine/geometry/CurveMath.h"

namespace ZKR {

namespace {

using Trelmar::DPoint;

// Samples over [0, 1] when looking for the roots of a function along a
// curve: enough that the roots of the low-degree polynomials met here
// (at most five) fall into separate intervals for any sane curve.
constexpr int c_Samples = 512;

double Dot(const DPoint& a, const DPoint& b) {
    return a.x * b.x + a.y * b.y;
}
double Cross(const DPoint& a, const DPoint& b) {
    return a.x * b.y - a.y * b.x;
}

DPoint Derivative(const HostSegmentData& s, double t) {
    if (!s.curved)
        return s.to - s.from;
    const double u = 1.0 - t;
    return (s.c1 - s.from) * (3.0 * u * u) + (s.c2 - s.c1) * (6.0 * u * t) +
           (s.to - s.c2) * (3.0 * t * t);
}

// The roots of `f` in [0, 1]: a zero at a sample, or a sign change between
// two samples narrowed by bisection until the interval is below 1e-15.
template <class F>
std::vector<double> Roots(const F& f) {
    std::vector<double> roots;
    double t0 = 0.0;
    double f0 = f(t0);
    if (f0 == 0.0)
        roots.push_back(t0);
    for (int i = 1; i <= c_Samples; ++i) {
        const double t1 = static_cast<double>(i) / c_Samples;
        const double f1 = f(t1);
        if (f1 == 0.0) {
            roots.push_back(t1);
        } else if (f0 != 0.0 && (f0 < 0.0) != (f1 < 0.0)) {
            double lo = t0, hi = t1, flo = f0;
            for (int k = 0; k < 100 && hi - lo > 1e-15; ++k) {
                const double mid = 0.5 * (lo + hi);
                const double fm = f(mid);
                if (fm == 0.0) {
                    lo = hi = mid;
                    break;
                }
                if ((fm < 0.0) == (flo < 0.0)) {
                    lo = mid;
                    flo = fm;
                } else {
                    hi = mid;
                }
            }
            roots.push_back(0.5 * (lo + hi));
        }
        t0 = t1;
        f0 = f1;
    }
    return roots;
}

// The length of the curve from 0 to t: Gauss-Legendre over pieces.
double LengthTo(const HostSegmentData& s, double t) {
    static constexpr double c_X[] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                                     0.8611363115940526};
    static constexpr double c_W[] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                                     0.3478548451374538};
    constexpr int c_Pieces = 32;
    double length = 0.0;
    const double step = t / c_Pieces;
    for (int i = 0; i < c_Pieces; ++i) {
        const double a = i * step;
        for (int k = 0; k < 4; ++k) {
            const DPoint d = Derivative(s, a + 0.5 * step * (c_X[k] + 1.0));
            length += c_W[k] * 0.5 * step * std::hypot(d.x, d.y);
        }
    }
    return length;
}

}  // namespace

DPoint HostSegmentData::PointAt(double t) const {
    if (curved)
        return zolt::engine::BezierPoint(from, c1, c2, to, t);
    return from + (to - from) * t;
}

void HostSegmentData::ExtendBounds(Trelmar::DRect& bounds) const {
    if (curved) {
        zolt::engine::ExtendByBezier(bounds, from, c1, c2, to);
        return;
    }
    bounds.Extend(from);
    bounds.Extend(to);
}

double HostSegmentData::NearestT(const DPoint& p) const {
    if (!curved) {
        const DPoint d = to - from;
        const double len2 = Dot(d, d);
        return len2 > 0.0 ? std::clamp(Dot(p - from, d) / len2, 0.0, 1.0) : 0.0;
    }
    // The candidates: the ends and every t where (B - p) . B' = 0.
    std::vector<double> ts =
        Roots([&](double t) { return Dot(PointAt(t) - p, Derivative(*this, t)); });
    ts.insert(ts.begin(), 0.0);
    ts.push_back(1.0);
    double best = 0.0;
    double bestD = INFINITY;
    for (double t : ts) {
        const DPoint d = PointAt(t) - p;
        const double dist = Dot(d, d);
        if (dist < bestD) {
            bestD = dist;
            best = t;
        }
    }
    return best;
}

double HostSegmentData::MidT() const {
    if (!curved)
        return 0.5;
    const double half = 0.5 * LengthTo(*this, 1.0);
    double lo = 0.0, hi = 1.0;
    for (int k = 0; k < 60; ++k) {
        const double mid = 0.5 * (lo + hi);
        (LengthTo(*this, mid) < half ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

std::vector<double> HostSegmentData::TangentTs(const DPoint& p) const {
    if (!curved)
        return {};
    return Roots([&](double t) { return Cross(PointAt(t) - p, Derivative(*this, t)); });
}

}  // namespace ZKR
