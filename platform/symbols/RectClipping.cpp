/*
 * Clips segments and rings against the four sides of a rectangle. ClipSegment narrows a parameter
 * range along the segment, while ClipRing cuts the ring by one side after another, feeding each
 * pass the previous result. Points on an edge count as inside in both.
 */
#include "symbols/RectClipping.h"

namespace ZKR {

std::optional<std::pair<double, double>> ClipSegment(const Trelmar::DPoint& a,
                                                     const Trelmar::DPoint& b,
                                                     const Trelmar::DRect& rect) {
    // Each side of the rectangle bounds the parameter range from one end.
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // For each side, p tells whether the segment heads outwards (positive) or inwards (negative),
    // and q is the distance of a inside that side. From (-5, 5) to (15, 5) in a rectangle from 0
    // to 10, left gives -5 / -20 = 0.25 and right 15 / 20 = 0.75, so the result is 0.25 to 0.75.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - rect.xmin, rect.xmax - a.x, a.y - rect.ymin, rect.ymax - a.y};
    double t0 = 0.0;
    double t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return std::nullopt;  // parallel to this side and outside it
            continue;
        }
        const double t = q[i] / p[i];
        // Heading inwards raises the start, heading outwards lowers the end; once they pass each
        // other nothing is left.
        if (p[i] < 0.0) {
            if (t > t1)
                return std::nullopt;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return std::nullopt;
            if (t < t1)
                t1 = t;
        }
    }
    return std::make_pair(t0, t1);
}

namespace {

enum class Side { left, right, bottom, top };

bool Inside(const Trelmar::DPoint& p, Side side, const Trelmar::DRect& r) {
    switch (side) {
        case Side::left:
            return p.x >= r.xmin;
        case Side::right:
            return p.x <= r.xmax;
        case Side::bottom:
            return p.y >= r.ymin;
        case Side::top:
            return p.y <= r.ymax;
    }
    return false;
}

// Where a-b crosses the side's line (a and b lie on different sides of it).
Trelmar::DPoint Crossing(const Trelmar::DPoint& a, const Trelmar::DPoint& b, Side side,
                         const Trelmar::DRect& r) {
    // The differing sides of a and b keep the divisor from being zero. The side's own coordinate
    // is returned as it is, so rounding cannot move the point off the edge.
    if (side == Side::left || side == Side::right) {
        const double x = side == Side::left ? r.xmin : r.xmax;
        const double t = (x - a.x) / (b.x - a.x);
        return {x, a.y + t * (b.y - a.y)};
    }
    const double y = side == Side::bottom ? r.ymin : r.ymax;
    const double t = (y - a.y) / (b.y - a.y);
    return {a.x + t * (b.x - a.x), y};
}

}  // namespace

std::vector<Trelmar::DPoint> ClipRing(const std::vector<Trelmar::DPoint>& ring,
                                      const Trelmar::DRect& rect) {
    // One pass per side: the rectangle is convex, so the cut ring stays one ring.
    std::vector<Trelmar::DPoint> current = ring;
    for (Side side : {Side::left, Side::right, Side::bottom, Side::top}) {
        if (current.empty())
            break;
        std::vector<Trelmar::DPoint> next;
        next.reserve(current.size() + 4);
        // Starting from the last point makes the closing edge part of the pass.
        Trelmar::DPoint previous = current.back();
        bool previousInside = Inside(previous, side, rect);
        for (const Trelmar::DPoint& p : current) {
            const bool inside = Inside(p, side, rect);
            // The crossing goes in before p to keep the ring's order. Cutting (-5, 0), (5, 0), (5,
            // 10), (-5, 10) at xmin 0 gives (0, 0), (5, 0), (5, 10), (0, 10).
            if (inside != previousInside)
                next.push_back(Crossing(previous, p, side, rect));
            if (inside)
                next.push_back(p);
            previous = p;
            previousInside = inside;
        }
        current.swap(next);
    }
    return current;
}

}  // namespace ZKR
