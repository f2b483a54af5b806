// An axis-aligned rectangle of four doubles. A rectangle is empty when xmin
// is NaN; every operation here that empties one stores four NaN, and no
// operation leaves a partly NaN rectangle behind.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "trelmar/DPoint.h"

namespace Trelmar {

struct DRect {
    double xmin = std::numeric_limits<double>::quiet_NaN();
    double ymin = std::numeric_limits<double>::quiet_NaN();
    double xmax = std::numeric_limits<double>::quiet_NaN();
    double ymax = std::numeric_limits<double>::quiet_NaN();

    // A default rectangle is empty.
    constexpr DRect() = default;
    constexpr DRect(double x0, double y0, double x1, double y1)
        : xmin(x0), ymin(y0), xmax(x1), ymax(y1) {}

    static constexpr DRect Empty() { return DRect(); }
    // The rectangle of one point; a point with a NaN coordinate gives an empty one.
    static DRect FromPoint(const DPoint& p) {
        DRect r;
        r.Extend(p);
        return r;
    }

    bool IsEmpty() const { return std::isnan(xmin); }
    void SetEmpty() { *this = DRect(); }

    double Width() const { return IsEmpty() ? 0.0 : xmax - xmin; }
    double Height() const { return IsEmpty() ? 0.0 : ymax - ymin; }
    DPoint Center() const { return {(xmin + xmax) / 2.0, (ymin + ymax) / 2.0}; }

    // Grows the rectangle to hold p; an empty one becomes p's rectangle. A
    // point with a NaN coordinate has no position and changes nothing.
    void Extend(const DPoint& p) {
        if (std::isnan(p.x) || std::isnan(p.y))
            return;
        if (IsEmpty()) {
            *this = DRect(p.x, p.y, p.x, p.y);
            return;
        }
        xmin = std::min(xmin, p.x);
        ymin = std::min(ymin, p.y);
        xmax = std::max(xmax, p.x);
        ymax = std::max(ymax, p.y);
    }

    // Union: an empty operand yields the other one.
    void Union(const DRect& r) {
        if (r.IsEmpty())
            return;
        if (IsEmpty()) {
            *this = r;
            Normalize();
            return;
        }
        xmin = std::min(xmin, r.xmin);
        ymin = std::min(ymin, r.ymin);
        xmax = std::max(xmax, r.xmax);
        ymax = std::max(ymax, r.ymax);
        Normalize();
    }

    // Intersection: when either rectangle is empty this one is left as it
    // is; otherwise it takes the larger minima and the smaller maxima and
    // becomes empty when that is inverted.
    void Intersect(const DRect& r) {
        if (IsEmpty() || r.IsEmpty())
            return;
        xmin = std::max(xmin, r.xmin);
        ymin = std::max(ymin, r.ymin);
        xmax = std::min(xmax, r.xmax);
        ymax = std::min(ymax, r.ymax);
        Normalize();
    }

    // Growth by an inflate pair: each side moves outwards by (factor - 1) / 2
    // of the extent on its axis plus value. An empty rectangle stays empty;
    // an inverted result (a negative value or factor that shrinks past the
    // centre) becomes empty.
    void Inflate(double factor, double value) {
        if (IsEmpty())
            return;
        // A factor of 1 adds nothing, also to an infinite extent.
        const double half = (factor - 1.0) / 2.0;
        const double gx = half == 0.0 ? value : (xmax - xmin) * half + value;
        const double gy = half == 0.0 ? value : (ymax - ymin) * half + value;
        xmin -= gx;
        xmax += gx;
        ymin -= gy;
        ymax += gy;
        Normalize();
    }
    // Growth by an absolute margin on every side (negative shrinks).
    void Inflate(double margin) { Inflate(1.0, margin); }

    void Offset(double dx, double dy) {
        if (IsEmpty())
            return;
        xmin += dx;
        xmax += dx;
        ymin += dy;
        ymax += dy;
        Normalize();
    }

    // Overlap: neither rectangle is empty and they meet, edges included.
    bool IsIntersectingEx(const DRect& r) const {
        if (IsEmpty() || r.IsEmpty())
            return false;
        return xmin <= r.xmax && r.xmin <= xmax && ymin <= r.ymax && r.ymin <= ymax;
    }
    // p lies inside or on the edge.
    bool Contains(const DPoint& p) const {
        if (IsEmpty())
            return false;
        return p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax;
    }

    // Four NaN when any term is NaN or the rectangle is inverted.
    void Normalize() {
        if (std::isnan(xmin) || std::isnan(ymin) || std::isnan(xmax) || std::isnan(ymax) ||
            xmin > xmax || ymin > ymax)
            SetEmpty();
    }

    // Exact comparison; all empty rectangles are equal.
    friend bool operator==(const DRect& a, const DRect& b) {
        if (a.IsEmpty() || b.IsEmpty())
            return a.IsEmpty() && b.IsEmpty();
        return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
    }
};

static_assert(sizeof(DRect) == 32);

}  // namespace Trelmar
