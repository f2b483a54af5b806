// Rings to area. Each ring is first split where it crosses or touches
// itself, so that every piece is a simple loop winding one way; the loops
// are then combined by Boost.Geometry's set operations: even-odd as the
// symmetric difference of all loops, winding by tracking the winding number
// of every region the loops cut the plane into.
#include <algorithm>
#include <cmath>
#include <map>

#include "figuron/Geometry.h"
#include "figuron/detail/Boost_form.h"

namespace ZOLT::Figuron::detail {

namespace {

struct Loop {
    BPolygon polygon;  // oriented as Boost expects (clockwise)
    int winding;       // +1 counter-clockwise, -1 clockwise
};

bool same(const BPoint& a, const BPoint& b) {
    return a.x() == b.x() && a.y() == b.y();
}

// The ring without repeated consecutive points and without a closing copy of
// its first point.
std::vector<BPoint> clean_ring(const std::vector<BPoint>& points) {
    std::vector<BPoint> out;
    out.reserve(points.size());
    for (const BPoint& p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            throw Geometry_exception("non-finite coordinate");
        if (out.empty() || !same(out.back(), p))
            out.push_back(p);
    }
    while (out.size() > 1 && same(out.front(), out.back()))
        out.pop_back();
    return out;
}

// A loop of the points, or nothing when they enclose no area.
void add_loop(const std::vector<BPoint>& points, std::vector<Loop>& loops) {
    if (points.size() < 3)
        return;
    Loop loop;
    BRing& ring = loop.polygon.outer();
    ring.assign(points.begin(), points.end());
    ring.push_back(points.front());
    const double area = bg::area(ring);  // positive when clockwise
    if (!(area != 0.0) || !std::isfinite(area))
        return;
    loop.winding = area > 0.0 ? -1 : 1;
    if (area < 0.0)
        bg::reverse(ring);
    loops.push_back(std::move(loop));
}

// Moves a crossing point that lies within rounding distance of a segment end
// onto that end, so that a ring passing through one of its own vertices is
// split exactly there.
BPoint snap_to_ends(const BPoint& q, const BSegment& a, const BSegment& b) {
    const BPoint ends[4] = {a.first, a.second, b.first, b.second};
    for (const BPoint& e : ends) {
        const double scale = std::max({std::fabs(e.x()), std::fabs(e.y()), 1.0});
        if (std::fabs(q.x() - e.x()) <= 1e-12 * scale && std::fabs(q.y() - e.y()) <= 1e-12 * scale)
            return e;
    }
    return q;
}

// Splits a ring that crosses or touches itself into simple loops: the
// crossing points are inserted into both segments they lie on, then every
// return to a point already visited closes a loop.
void split_loops(const std::vector<BPoint>& ring, std::vector<Loop>& loops) {
    const size_t n = ring.size();
    std::vector<BSegment> segments(n);
    using Entry = std::pair<BBox, size_t>;
    std::vector<Entry> boxes(n);
    for (size_t i = 0; i < n; ++i) {
        segments[i] = BSegment(ring[i], ring[(i + 1) % n]);
        boxes[i] = {bg::return_envelope<BBox>(segments[i]), i};
    }
    bgi::rtree<Entry, bgi::quadratic<16>> tree(boxes.begin(), boxes.end());

    std::vector<std::vector<BPoint>> inserted(n);
    std::vector<Entry> near;
    std::vector<BPoint> crossings;
    for (size_t i = 0; i < n; ++i) {
        near.clear();
        tree.query(bgi::intersects(boxes[i].first), std::back_inserter(near));
        for (const Entry& e : near) {
            const size_t j = e.second;
            if (j <= i)
                continue;
            crossings.clear();
            bg::intersection(segments[i], segments[j], crossings);
            for (BPoint q : crossings) {
                q = snap_to_ends(q, segments[i], segments[j]);
                if (!same(q, segments[i].first) && !same(q, segments[i].second))
                    inserted[i].push_back(q);
                if (!same(q, segments[j].first) && !same(q, segments[j].second))
                    inserted[j].push_back(q);
            }
        }
    }

    std::vector<BPoint> walk;
    walk.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        walk.push_back(ring[i]);
        std::vector<BPoint>& on = inserted[i];
        const BPoint start = ring[i];
        std::sort(on.begin(), on.end(), [&](const BPoint& a, const BPoint& b) {
            return bg::comparable_distance(start, a) < bg::comparable_distance(start, b);
        });
        for (const BPoint& q : on)
            if (!same(walk.back(), q))
                walk.push_back(q);
    }

    // A stack of the points of the loop being walked; a point met again
    // closes the loop back to its first visit.
    std::vector<BPoint> stack;
    std::map<std::pair<double, double>, size_t> position;
    for (const BPoint& p : walk) {
        const auto key = std::make_pair(p.x(), p.y());
        const auto found = position.find(key);
        if (found == position.end()) {
            position.emplace(key, stack.size());
            stack.push_back(p);
            continue;
        }
        const size_t first = found->second;
        std::vector<BPoint> loop(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
        for (size_t k = first + 1; k < stack.size(); ++k)
            position.erase(std::make_pair(stack[k].x(), stack[k].y()));
        stack.resize(first + 1);
        add_loop(loop, loops);
    }
    add_loop(stack, loops);
}

void add_ring(const std::vector<BPoint>& points, std::vector<Loop>& loops) {
    const std::vector<BPoint> ring = clean_ring(points);
    if (ring.size() < 3)
        return;
    std::vector<Loop> single;
    add_loop(ring, single);
    if (!single.empty() && bg::is_valid(single.front().polygon)) {
        loops.push_back(std::move(single.front()));
        return;
    }
    split_loops(ring, loops);
}

// Adds `area` to the region of winding number `winding`.
void add_region(std::map<int, BMulti_polygon>& regions, int winding, const BMulti_polygon& area) {
    if (area.empty())
        return;
    BMulti_polygon& region = regions[winding];
    if (region.empty()) {
        region = area;
        return;
    }
    BMulti_polygon merged;
    bg::union_(region, area, merged);
    region = std::move(merged);
}

BMulti_polygon combine_odd_even(const std::vector<Loop>& loops) {
    BMulti_polygon result;
    for (const Loop& loop : loops) {
        BMulti_polygon next;
        bg::sym_difference(result, loop.polygon, next);
        result = std::move(next);
    }
    return result;
}

BMulti_polygon combine_winding(const std::vector<Loop>& loops) {
    std::map<int, BMulti_polygon> regions;  // winding number 0 inside `covered` included
    BMulti_polygon covered;
    for (const Loop& loop : loops) {
        std::map<int, BMulti_polygon> next;
        for (const auto& [winding, region] : regions) {
            BMulti_polygon inside, outside;
            bg::intersection(region, loop.polygon, inside);
            bg::difference(region, loop.polygon, outside);
            add_region(next, winding, outside);
            add_region(next, winding + loop.winding, inside);
        }
        BMulti_polygon fresh, grown;
        bg::difference(loop.polygon, covered, fresh);
        add_region(next, loop.winding, fresh);
        bg::union_(covered, loop.polygon, grown);
        covered = std::move(grown);
        regions = std::move(next);
    }
    BMulti_polygon result;
    for (const auto& [winding, region] : regions) {
        if (winding == 0)
            continue;
        BMulti_polygon merged;
        bg::union_(result, region, merged);
        result = std::move(merged);
    }
    return result;
}

}  // namespace

BMulti_polygon build_area(const std::vector<std::vector<BPoint>>& rings, int fill_rule) {
    std::vector<Loop> loops;
    for (const std::vector<BPoint>& ring : rings)
        add_ring(ring, loops);
    if (loops.empty())
        return {};
    if (loops.size() == 1)
        return BMulti_polygon{loops.front().polygon};
    return fill_rule == 1 ? combine_winding(loops) : combine_odd_even(loops);
}

}  // namespace ZOLT::Figuron::detail
