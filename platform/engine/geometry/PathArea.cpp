// GCC 12 at -O2 reports Boost.Geometry's envelope state as maybe
// uninitialised (a false positive inside the library); silenced for this file.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "engine/geometry/PathArea.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "engine/geometry/CurveMath.h"

namespace zolt::engine {

using Trelmar::DPoint;

namespace {

// Turns flattened path figures into filled or stroked areas with Boost.Geometry, combines areas
// and writes the result back as a path. For a fill, figures are cleaned and clamped, cut into
// simple loops that remember their direction, and merged by the fill rule; for a stroke, lines and
// rings are buffered and united. The coordinate limit should come from CoordinateLimit over the
// paths involved. The Overlay passed along carries a work budget shared by its operations, and
// exceeding it throws AreaTooComplex, which callers must expect.
constexpr double kCoordinateLimit = 1e100;
// Above this a coordinate no longer describes a shape but an unbounded reach.
constexpr double kModerate = 1e15;
// Rings longer than this are not searched for self-crossings (the search
// is quadratic); such rings go to Boost.Geometry as they are.
constexpr size_t kMaxSplitRing = 4000;
// Segment pairs the cutting of one ring may try in all.
constexpr uint64_t kSplitBudget = 50'000'000;

double Clamp(double v, double limit) {
    return std::clamp(v, -limit, limit);
}

double Cross(const DPoint& a, const DPoint& b) {
    return a.x * b.y - a.y * b.x;
}

// Shoelace sum with the last point joined back to the first. The square (0,0), (1,0), (1,1), (0,1)
// gives (0+1+1+0)/2 = 1; listed the other way round it gives -1.
double SignedArea(const std::vector<DPoint>& ring) {
    double s = 0.0;
    for (size_t i = 0, n = ring.size(); i < n; ++i)
        s += Cross(ring[i], ring[(i + 1) % n]);
    return s / 2.0;
}

// Finite points, clamped, without consecutive repeats or a closing repeat.
std::vector<DPoint> CleanRing(const std::vector<DPoint>& pts, double limit) {
    std::vector<DPoint> out;
    out.reserve(pts.size());
    for (const DPoint& p : pts) {
        // Dropping a non-finite point joins its two neighbours directly.
        if (!p.IsFinite())
            continue;
        const DPoint q{Clamp(p.x, limit), Clamp(p.y, limit)};
        // Compared after clamping, because distinct far-away points can fall on the same clamped
        // position.
        if (out.empty() || !(out.back() == q))
            out.push_back(q);
    }
    // Loops because several points at the end may equal the first; one point is always left.
    while (out.size() > 1 && out.front() == out.back())
        out.pop_back();
    return out;
}

void DropRepeats(std::vector<DPoint>& r) {
    std::vector<DPoint> out;
    out.reserve(r.size());
    for (const DPoint& p : r)
        if (out.empty() || !(out.back() == p))
            out.push_back(p);
    while (out.size() > 1 && out.front() == out.back())
        out.pop_back();
    r = std::move(out);
}

// Where segment ab meets segment cd (crossing or touching); collinear
// overlaps are not reported.
bool SegmentsMeet(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d, DPoint* x) {
    const DPoint r = b - a;
    const DPoint s = d - c;
    const double denom = Cross(r, s);
    // Parallel and zero-length segments give zero here and would divide by zero below.
    if (denom == 0.0)
        return false;
    // For (0,0)-(2,2) against (0,2)-(2,0) the denominator is -8 and both numerators are -4, so t =
    // u = 0.5 and the meeting point is (1,1).
    const double t = Cross(c - a, s) / denom;
    const double u = Cross(c - a, r) / denom;
    // Written as a negated range test so that NaN from overflowing products counts as no meeting.
    if (!(t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0))
        return false;
    *x = a + r * t;
    return true;
}

BPolygon MakePolygon(const std::vector<DPoint>& ring) {
    BPolygon poly;
    for (const DPoint& p : ring)
        poly.outer().push_back(BPoint(p.x, p.y));
    // Correcting may reverse the ring to suit the polygon type, so the original direction is lost
    // here. Callers that need it take the sign from SignedArea of the points.
    bg::correct(poly);
    return poly;
}

// A segment with its bounding box worked out in advance, since the sweep compares boxes far more
// often than it computes crossings. Segments with the same group are not tested against each
// other.
struct Segment {
    DPoint p, q;
    double x0, x1, y0, y1;
    size_t group;
};

template <class Ring>
void CollectRing(const Ring& r, size_t group, std::vector<Segment>& out) {
    // Takes consecutive pairs without wrapping round, so it relies on the ring repeating its first
    // point at the end.
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        const DPoint p{r[i].x(), r[i].y()};
        const DPoint q{r[i + 1].x(), r[i + 1].y()};
        out.push_back({p, q, std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y),
                       std::max(p.y, q.y), group});
    }
}

void CollectArea(const BMultiPolygon& area, size_t group, std::vector<Segment>& out) {
    for (const BPolygon& poly : area) {
        CollectRing(poly.outer(), group, out);
        for (const auto& inner : poly.inners())
            CollectRing(inner, group, out);
    }
}

// Proper crossings (inside both segments, not at their ends; collinear
// overlaps and touching ends do not count) between segments of different
// groups, found by a sweep over x; the count stops once past `limit`.
uint64_t ProperCrossings(std::vector<Segment> segs, uint64_t limit) {
    // Sorting by left edge lets the sweep drop a segment for good once its right edge lies behind
    // the current left edge. The vector is this function's own copy and does not grow afterwards,
    // so the pointers in active stay valid.
    std::sort(segs.begin(), segs.end(),
              [](const Segment& l, const Segment& r) { return l.x0 < r.x0; });
    std::vector<const Segment*> active;
    uint64_t crossings = 0;
    for (const Segment& s : segs) {
        size_t keep = 0;
        for (const Segment* o : active) {
            if (o->x1 < s.x0)
                continue;  // left behind for good
            // Survivors are packed to the front of the same vector while it is read; keep never
            // passes the read position.
            active[keep++] = o;
            if (o->group == s.group || o->y1 < s.y0 || o->y0 > s.y1)
                continue;
            const DPoint r = s.q - s.p;
            const DPoint t = o->q - o->p;
            const double denom = Cross(r, t);
            if (denom == 0.0)
                continue;
            const double u = Cross(o->p - s.p, t) / denom;
            const double v = Cross(o->p - s.p, r) / denom;
            // Strict bounds leave out meetings at segment ends. On overrun the result is limit +
            // 1, so callers have to test for greater than the limit, not for equality.
            if (u > 0.0 && u < 1.0 && v > 0.0 && v < 1.0 && ++crossings > limit)
                return crossings;
        }
        active.resize(keep);
        active.push_back(&s);
    }
    return crossings;
}

// Whether two segments of the ring that are not neighbours meet (cross or
// touch), by a sweep over x that stops at the first meeting.
bool RingMeetsItself(const std::vector<DPoint>& r) {
    const size_t n = r.size();
    // In a triangle all edges are neighbours, so there is no pair to test.
    if (n < 4)
        return false;
    // Keeps the ring index of each edge, which sorting would otherwise lose and which the
    // neighbour test needs.
    struct Edge {
        size_t i;
        double x0, x1, y0, y1;
    };
    std::vector<Edge> edges(n);
    for (size_t i = 0; i < n; ++i) {
        const DPoint& p = r[i];
        const DPoint& q = r[(i + 1) % n];
        edges[i] = {i, std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y),
                    std::max(p.y, q.y)};
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.x0 < b.x0; });
    std::vector<const Edge*> active;
    for (const Edge& e : edges) {
        size_t keep = 0;
        for (const Edge* o : active) {
            if (o->x1 < e.x0)
                continue;
            active[keep++] = o;
            // The sort mixes the ring order, so the distance is taken in either direction. With 5
            // edges, 0 and 4 are 4 apart, which is n - 1, and share the ring's first point.
            const size_t gap = e.i > o->i ? e.i - o->i : o->i - e.i;
            if (gap == 1 || gap == n - 1)
                continue;  // neighbours share an end
            if (o->y1 < e.y0 || o->y0 > e.y1)
                continue;
            DPoint x;
            if (SegmentsMeet(r[e.i], r[(e.i + 1) % n], r[o->i], r[(o->i + 1) % n], &x))
                return true;
        }
        active.resize(keep);
        active.push_back(&e);
    }
    return false;
}

// Cuts a ring at its self-crossings into simple loops. The search is
// bounded: once kSplitBudget segment pairs have been tried, what is left
// goes out uncut.
void SplitRing(std::vector<DPoint> ring, std::vector<std::vector<DPoint>>& out) {
    // One budget serves all the pieces cut from this ring. Scanning a 4000-point ring once takes
    // about 8 million pairs, so it covers roughly six such scans.
    uint64_t budget = kSplitBudget;
    std::vector<std::vector<DPoint>> stack;
    stack.push_back(std::move(ring));
    while (!stack.empty()) {
        std::vector<DPoint> r = std::move(stack.back());
        stack.pop_back();
        // Has to come before the size test, since a cut through a vertex can leave repeats that
        // hide a degenerate piece.
        DropRepeats(r);
        const size_t n = r.size();
        // Fewer than three distinct points enclose nothing, so the piece is dropped.
        if (n < 3)
            continue;
        bool split = false;
        if (n <= kMaxSplitRing) {
            for (size_t i = 0; i < n && !split && budget > 0; ++i) {
                // Starting at i + 2 skips the following neighbour and also keeps r[i + 1] in range
                // without wrapping.
                for (size_t j = i + 2; j < n && !split && budget > 0; ++j) {
                    --budget;
                    if (i == 0 && j == n - 1)
                        continue;  // neighbours across the wrap
                    DPoint x;
                    if (!SegmentsMeet(r[i], r[i + 1], r[j], r[(j + 1) % n], &x))
                        continue;
                    // Both parts are shorter than r, so the cutting ends.
                    std::vector<DPoint> a{x};
                    // Part a runs from the crossing over points i+1 to j, part b over j+1 round to
                    // i. The ring (0,0), (2,2), (2,0), (0,2) crosses at (1,1) and gives (1,1),
                    // (2,2), (2,0) and (1,1), (0,2), (0,0), with areas -1 and +1.
                    a.insert(a.end(), r.begin() + static_cast<long>(i) + 1,
                             r.begin() + static_cast<long>(j) + 1);
                    std::vector<DPoint> b{x};
                    b.insert(b.end(), r.begin() + static_cast<long>(j) + 1, r.end());
                    b.insert(b.end(), r.begin(), r.begin() + static_cast<long>(i) + 1);
                    DropRepeats(a);
                    DropRepeats(b);
                    if (a.size() < n && b.size() < n) {
                        // Either part may still cross itself, so both go back on the stack to be
                        // searched again.
                        stack.push_back(std::move(a));
                        stack.push_back(std::move(b));
                        split = true;
                    }
                }
            }
        }
        // Reached by simple pieces, by rings too long to search and by whatever remains when the
        // budget is used up.
        if (!split)
            out.push_back(std::move(r));
    }
}

}  // namespace

// Derives the clamp for far-away coordinates from the ordinary ones, so that one huge value does
// not set the scale for the rest.
double CoordinateLimit(const std::vector<const Trelmar::SimplePath*>& paths) {
    double moderate = 0.0, largest = 0.0;
    for (const Trelmar::SimplePath* path : paths) {
        for (const Trelmar::PathVertex& v : path->vertices) {
            for (double c : {std::fabs(v.point.x), std::fabs(v.point.y)}) {
                if (!std::isfinite(c))
                    continue;
                largest = std::max(largest, c);
                if (c <= kModerate)
                    moderate = std::max(moderate, c);
            }
        }
    }
    // Huge values count only if no nonzero moderate coordinate exists.
    const double base = moderate > 0.0 ? moderate : largest;
    // A largest moderate coordinate of 5000 gives 5e7, and one of 10 gives 1e5, which is raised to
    // 1e6. Paths without usable coordinates also get 1e6.
    return std::clamp(base * 1e4, 1e6, kCoordinateLimit);
}

// Treats every figure as closed, whatever its closed flag says, as filling needs.
std::vector<Loop> FiguresToLoops(const std::vector<Figure>& figures, double limit) {
    std::vector<Loop> loops;
    for (const Figure& figure : figures) {
        std::vector<DPoint> ring = CleanRing(figure.points, limit);
        if (ring.size() < 3)
            continue;
        std::vector<std::vector<DPoint>> parts;
        // The sweep is a cheap first test, so simple rings avoid the quadratic search in
        // SplitRing.
        if (RingMeetsItself(ring))
            SplitRing(std::move(ring), parts);
        else
            parts.push_back(std::move(ring));
        for (const std::vector<DPoint>& part : parts) {
            // The sign must be read before MakePolygon, which may turn the ring round. Parts with
            // zero or non-finite area are dropped because they have no usable direction.
            const double area = SignedArea(part);
            if (!(area != 0.0) || !std::isfinite(area))
                continue;
            loops.push_back({MakePolygon(part), area > 0.0 ? 1 : -1});
        }
    }
    return loops;
}

BMultiPolygon BuildArea(const std::vector<Figure>& figures, bool winding, double limit,
                        Overlay& overlay) {
    const std::vector<Loop> loops = FiguresToLoops(figures, limit);
    // The loops' crossings bound the pieces their combination makes: too
    // many fail at once rather than after the work.
    std::vector<Segment> segs;
    // Each loop is its own group, so only crossings between different loops count.
    for (size_t i = 0; i < loops.size(); ++i)
        CollectRing(loops[i].polygon.outer(), i, segs);
    if (ProperCrossings(std::move(segs), Overlay::kMaxTotalCrossings) > Overlay::kMaxTotalCrossings)
        throw AreaTooComplex();
    std::vector<BMultiPolygon> parts;
    parts.reserve(loops.size());
    // Tracks whether all loops turn the same way, which decides if the cheaper union is enough
    // below.
    bool oneWay = true;
    for (const Loop& loop : loops) {
        parts.push_back(BMultiPolygon{loop.polygon});
        oneWay = oneWay && loop.sign == loops.front().sign;
    }
    // Without winding the rule is even-odd: a spot is filled if an odd number of loops cover it,
    // which is what repeated symmetric difference yields.
    if (!winding)
        return overlay.XorAll(std::move(parts));
    // With a single direction coverage counts cannot cancel, so anything covered at all is filled.
    if (oneWay)
        return overlay.UnionAll(std::move(parts));

    // Pieces of the plane keyed by how often the loops, signed by their
    // orientation, cover them; pieces covered 0 times are not kept. Each
    // loop only cuts the pieces whose boxes meet its own.
    using Box = bg::model::box<BPoint>;
    struct Piece {
        int k;
        BPolygon polygon;
        Box box;
    };
    std::vector<Piece> pieces;
    // Dropping pieces with count 0 loses nothing: a later loop over that spot finds it outside the
    // touched pieces and adds it with its own sign, which is 0 plus that sign.
    auto add = [](std::vector<Piece>& to, int k, const BMultiPolygon& area) {
        if (k == 0)
            return;
        for (const BPolygon& poly : area)
            to.push_back({k, poly, bg::return_envelope<Box>(poly)});
    };
    for (const Loop& loop : loops) {
        const Box box = bg::return_envelope<Box>(loop.polygon);
        const BMultiPolygon shape{loop.polygon};
        std::vector<Piece> next;
        std::vector<BMultiPolygon> touched;
        for (Piece& piece : pieces) {
            if (!bg::intersects(piece.box, box)) {
                next.push_back(std::move(piece));
                continue;
            }
            const BMultiPolygon area{piece.polygon};
            // Splits the piece into the part outside the loop, which keeps its count, and the part
            // inside, which changes by the loop's sign. For a +1 square around a -1 square, the
            // inside becomes 0 and turns into a hole.
            add(next, piece.k, overlay.Difference(area, shape));
            add(next, piece.k + loop.sign, overlay.Intersection(area, shape));
            touched.push_back(area);
        }
        // The rest of the loop, outside the existing pieces it could meet, is covered by this loop
        // alone. For the first loop nothing is touched and the whole shape is added.
        add(next, loop.sign, overlay.Difference(shape, overlay.UnionAll(std::move(touched))));
        pieces = std::move(next);
    }
    parts.clear();
    for (const Piece& piece : pieces)
        parts.push_back(BMultiPolygon{piece.polygon});
    // Neighbouring pieces with different counts are merged here, since only filled or not filled
    // matters from now on.
    return overlay.UnionAll(std::move(parts));
}

BMultiPolygon BuildArea(const Trelmar::SimplePath& path, double tolerance, double limit,
                        Overlay& overlay) {
    // The path's own bounds take part in settling the tolerance, so this has to happen before the
    // curves are flattened.
    const double tol = EffectiveTolerance(tolerance, PathBounds(path, nullptr));
    return BuildArea(FlattenToFigures(path, tol), (path.flags & Trelmar::PathWindingFill) != 0,
                     limit, overlay);
}

// Applies the fill rule to one point by counting loops, without building an area. Two loops of the
// same direction over the point give 2: inside under winding, outside under even-odd. Opposite
// directions give 0 and 2, outside under both.
bool PointInLoops(const std::vector<Loop>& loops, const DPoint& p, bool winding) {
    if (!p.IsFinite())
        return false;
    const BPoint q(p.x, p.y);
    int count = 0;
    // within() is false on the border, so a point exactly on a loop's edge does not count for that
    // loop.
    for (const Loop& loop : loops)
        if (bg::within(q, loop.polygon))
            count += winding ? loop.sign : 1;
    return winding ? count != 0 : (count % 2) != 0;
}

// Measures to the outline and not to the filled area, so a point inside a closed figure still has
// a positive distance. The result is infinity if the point is not finite or no figure has a finite
// point.
double DistanceToFigures(const std::vector<Figure>& figures, const DPoint& p, bool closeAll) {
    double best = std::numeric_limits<double>::infinity();
    if (!p.IsFinite())
        return best;
    const BPoint q(p.x, p.y);
    for (const Figure& figure : figures) {
        BLine line;
        for (const DPoint& v : figure.points)
            if (v.IsFinite())
                line.push_back(BPoint(v.x, v.y));
        if (line.empty())
            continue;
        // The closing segment makes a difference only from three points on; with two it would
        // retrace the line.
        if ((figure.closed || closeAll) && line.size() > 2)
            line.push_back(line.front());
        // A single point is not a valid linestring, so it is measured as a point.
        const double d = line.size() == 1 ? bg::distance(q, line.front()) : bg::distance(q, line);
        best = std::min(best, d);
    }
    return best;
}

namespace {

// The distance applies to both sides of the line, so the stroke is 2d wide.
template <class Join, class End>
void BufferLines(const BMultiLine& lines, double d, const Join& join, const End& end, int ppc,
                 BMultiPolygon& out) {
    namespace bs = bg::strategy::buffer;
    bg::buffer(lines, out, bs::distance_symmetric<double>(d), bs::side_straight(), join, end,
               bs::point_circle(ppc));
}

// A positive d grows the ring and a negative one shrinks it. The end strategy is only there to
// fill the parameter, as a polygon has no ends.
template <class Join>
void BufferRing(const BPolygon& ring, double d, const Join& join, int ppc, BMultiPolygon& out) {
    namespace bs = bg::strategy::buffer;
    bg::buffer(ring, out, bs::distance_symmetric<double>(d), bs::side_straight(), join,
               bs::end_flat(), bs::point_circle(ppc));
}

// Strokes all figures with one join style. Rings, lone points and lines are handled separately,
// and everything they produce is united at the end so that overlapping strokes form one area.
template <class Join>
BMultiPolygon StrokeWithJoin(const std::vector<Figure>& figures, double d, long caps,
                             const Join& join, int ppc, double limit, Overlay& overlay) {
    namespace bs = bg::strategy::buffer;
    std::vector<BMultiPolygon> parts;
    auto unite = [&parts](BMultiPolygon piece) {
        if (!piece.empty())
            parts.push_back(std::move(piece));
    };
    // Lines are gathered and buffered in one call after the loop, while rings and points yield
    // their pieces at once.
    BMultiLine open;
    for (const Figure& figure : figures) {
        std::vector<DPoint> pts = CleanRing(figure.points, limit);
        if (pts.empty())
            continue;
        // Only a closed figure with real area can be shrunk and grown as a polygon; flat ones are
        // treated as lines further down.
        if (figure.closed && pts.size() >= 3 && SignedArea(pts) != 0.0) {
            BPolygon ring = MakePolygon(pts);
            BMultiPolygon outer, inner;
            BufferRing(ring, d, join, ppc, outer);
            BufferRing(ring, -d, join, ppc, inner);
            // The stroke is the grown ring minus the shrunk one: a 10 by 10 square with d = 1
            // leaves a band from 1 outside to 1 inside. If the ring is too narrow, the shrunk one
            // is empty and Difference returns the grown ring whole.
            unite(overlay.Difference(outer, inner));
            continue;
        }
        // A closed figure without area becomes a line that returns to its start, so points A, B
        // turn into A, B, A.
        if (figure.closed && pts.size() > 1)
            pts.push_back(pts.front());
        if (pts.size() == 1) {
            // A lone point: only round and square ends give it a mark.
            const DPoint c = pts.front();
            if (caps == 0) {
                BMultiPolygon dot;
                bg::buffer(BPoint(c.x, c.y), dot, bs::distance_symmetric<double>(d),
                           bs::side_straight(), bs::join_round(ppc), bs::end_round(ppc),
                           bs::point_circle(ppc));
                unite(dot);
            } else if (caps == 2) {
                // A square of side 2d centred on the point, parallel to the axes because a lone
                // point has no direction.
                BMultiPolygon square;
                square.push_back(MakePolygon({{c.x - d, c.y - d},
                                              {c.x + d, c.y - d},
                                              {c.x + d, c.y + d},
                                              {c.x - d, c.y + d}}));
                unite(square);
            }
            continue;
        }
        if (caps == 2 && !figure.closed) {
            // Square ends: the line reaches half the width past each end.
            auto extend = [d](DPoint& end, const DPoint& towards) {
                // Moves the end outwards along its last segment. With d = 1 the line (0,0)-(10,0)
                // becomes (-1,0)-(11,0), and the flat ends used later then look square.
                const DPoint dir = end - towards;
                const double len = std::hypot(dir.x, dir.y);
                if (len > 0.0)
                    end = end + dir * (d / len);
            };
            extend(pts.front(), pts[1]);
            extend(pts.back(), pts[pts.size() - 2]);
        }
        BLine line;
        for (const DPoint& p : pts)
            line.push_back(BPoint(p.x, p.y));
        open.push_back(std::move(line));
    }
    if (!open.empty()) {
        BMultiPolygon lines;
        // Caps 2 shares the flat end with the remaining values because its lines have already been
        // lengthened.
        if (caps == 0)
            BufferLines(open, d, join, bs::end_round(ppc), ppc, lines);
        else
            BufferLines(open, d, join, bs::end_flat(), ppc, lines);
        unite(lines);
    }
    return overlay.UnionAll(std::move(parts));
}

}  // namespace

// Works out the half width and how finely round parts are drawn, then picks the join strategy.
// Joins 1 and 2 use mitres, any other value round joins.
BMultiPolygon StrokeArea(const std::vector<Figure>& figures, double width, long caps, long joins,
                         double miterLimit, double tolerance, double limit, Overlay& overlay) {
    namespace bs = bg::strategy::buffer;
    // A negative width counts by its size and an infinite one is cut to the limit. NaN passes
    // through min and is stopped by the next test.
    const double d = std::min(std::fabs(width) / 2.0, limit);
    if (!(d > 0.0))
        return {};
    // A missing or unusable tolerance becomes a thousandth of the half width, and a larger one is
    // capped at the half width so that acos stays within a quarter turn.
    double tol = tolerance > 0.0 && std::isfinite(tolerance) ? std::min(tolerance, d) : d * 1e-3;
    tol = std::max(tol, d * 1e-6);
    // A chord over the angle 2·step strays from a circle of radius d by d·(1 - cos(step)). Setting
    // that to the tolerance gives step, and π / step chords make the full circle. With d = 1 and
    // tolerance 0.01, step is about 0.1415 and 23 points result.
    const double step = std::acos(std::clamp(1.0 - tol / d, -1.0, 1.0));
    int ppc = step > 0.0 ? static_cast<int>(std::ceil(M_PI / step)) : 720;
    // A tolerance equal to d would give just 2 points, while the smallest allowed one would give
    // over 2000; both are brought into range here.
    ppc = std::clamp(ppc, 8, 720);
    if (joins == 1)
        return StrokeWithJoin(figures, d, caps, bs::join_miter(1.0), ppc, limit, overlay);
    if (joins == 2) {
        // A limit below 1, infinite or NaN falls back to 1.0, which makes the result the same as
        // for joins 1.
        const double miter = miterLimit >= 1.0 && std::isfinite(miterLimit) ? miterLimit : 1.0;
        return StrokeWithJoin(figures, d, caps, bs::join_miter(miter), ppc, limit, overlay);
    }
    return StrokeWithJoin(figures, d, caps, bs::join_round(ppc), ppc, limit, overlay);
}

// Maps the operation number to an overlay call: 0 intersects, 1 unites, 3 subtracts b from a. Any
// other number, 2 included, clears the output and returns false. AreaTooComplex may pass through,
// and the output then keeps its former content.
bool CombineAreas(const BMultiPolygon& a, const BMultiPolygon& b, long operation,
                  BMultiPolygon* out, Overlay& overlay) {
    switch (operation) {
        case 0:
            *out = overlay.Intersection(a, b);
            return true;
        case 1:
            *out = overlay.Union(a, b);
            return true;
        case 3:
            *out = overlay.Difference(a, b);
            return true;
        default:
            out->clear();
            return false;
    }
}

// Pays for one operation before Boost.Geometry starts on it, so that an oversized one fails early.
// Points and crossings have separate budgets, and both run on over the life of this Overlay.
void Overlay::Charge(const BMultiPolygon& a, const BMultiPolygon& b) {
    const uint64_t points = bg::num_points(a) + bg::num_points(b);
    if (points > m_left)
        throw AreaTooComplex();
    m_left -= points;
    // An operation may use its own maximum or what is left of the total, whichever is smaller.
    // Since an overrun throws before anything is added, the running total stays within its maximum
    // and this subtraction does not wrap.
    const uint64_t limit = std::min(kMaxCrossings, kMaxTotalCrossings - m_crossings);
    std::vector<Segment> segs;
    // The two areas form two groups, so crossings within one area are not charged.
    CollectArea(a, 0, segs);
    CollectArea(b, 1, segs);
    const uint64_t crossings = ProperCrossings(std::move(segs), limit);
    if (crossings > limit)
        throw AreaTooComplex();
    m_crossings += crossings;
}

// An empty operand returns the other one directly, without spending any budget.
BMultiPolygon Overlay::Union(const BMultiPolygon& a, const BMultiPolygon& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    Charge(a, b);
    BMultiPolygon out;
    bg::union_(a, b, out);
    return out;
}

BMultiPolygon Overlay::Intersection(const BMultiPolygon& a, const BMultiPolygon& b) {
    if (a.empty() || b.empty())
        return {};
    Charge(a, b);
    BMultiPolygon out;
    bg::intersection(a, b, out);
    return out;
}

// With either side empty the answer is a itself; that covers an empty a as well.
BMultiPolygon Overlay::Difference(const BMultiPolygon& a, const BMultiPolygon& b) {
    if (a.empty() || b.empty())
        return a;
    Charge(a, b);
    BMultiPolygon out;
    bg::difference(a, b, out);
    return out;
}

BMultiPolygon Overlay::SymDifference(const BMultiPolygon& a, const BMultiPolygon& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    Charge(a, b);
    BMultiPolygon out;
    bg::sym_difference(a, b, out);
    return out;
}

// Combines a list with one of the member operations. Pairing changes the grouping, so only
// operations where grouping does not matter, such as union and symmetric difference, may be
// passed. A single item comes back unchanged and uncharged.
template <class Combine>
BMultiPolygon Overlay::Fold(std::vector<BMultiPolygon> items, Combine combine) {
    if (items.empty())
        return {};
    // Pairwise, level by level: every part takes part in about log2(n) operations.
    while (items.size() > 1) {
        std::vector<BMultiPolygon> next;
        next.reserve(items.size() / 2 + 1);
        for (size_t i = 0; i + 1 < items.size(); i += 2)
            next.push_back((this->*combine)(items[i], items[i + 1]));
        // The odd one out moves up a level unchanged: five items become three, then two, then one.
        if (items.size() % 2)
            next.push_back(std::move(items.back()));
        items = std::move(next);
    }
    return std::move(items.front());
}

BMultiPolygon Overlay::UnionAll(std::vector<BMultiPolygon> items) {
    return Fold(std::move(items), &Overlay::Union);
}

// What remains is covered by an odd number of the items, which is the even-odd rule.
BMultiPolygon Overlay::XorAll(std::vector<BMultiPolygon> items) {
    return Fold(std::move(items), &Overlay::SymDifference);
}

// Replaces the content of the path with the rings of the area, one closed figure per ring.
void AreaToPath(const BMultiPolygon& area, Trelmar::SimplePath* out) {
    out->Clear();
    // Holes rely on this: under even-odd a ring inside another cuts it out whatever its direction.
    out->flags &= ~Trelmar::PathWindingFill;
    auto addRing = [out](const auto& ring) {
        // The repeated last point is left out because CloseFigure draws the segment back to the
        // start.
        size_t n = ring.size();
        if (n > 1 && bg::equals(ring.front(), ring.back()))
            --n;
        if (n < 3)
            return;
        for (size_t i = 0; i < n; ++i) {
            const DPoint p{ring[i].x(), ring[i].y()};
            if (i == 0)
                out->MoveTo(p);
            else
                out->LineTo(p);
        }
        out->CloseFigure();
    };
    for (const BPolygon& poly : area) {
        addRing(poly.outer());
        for (const auto& inner : poly.inners())
            addRing(inner);
    }
}

}  // namespace zolt::engine
