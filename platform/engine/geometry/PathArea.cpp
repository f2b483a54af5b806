// GCC 12 at -O2 reports Boost.Geometry's envelope state as maybe
// uninitialised (a false positive inside the library); silenced for this file.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "engine/geometry/PathArea.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "engine/geometry/CurveMath.h"

namespace zolt::engine {

using Trelmar::DPoint;

namespace {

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
        if (!p.IsFinite())
            continue;
        const DPoint q{Clamp(p.x, limit), Clamp(p.y, limit)};
        if (out.empty() || !(out.back() == q))
            out.push_back(q);
    }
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
    if (denom == 0.0)
        return false;
    const double t = Cross(c - a, s) / denom;
    const double u = Cross(c - a, r) / denom;
    if (!(t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0))
        return false;
    *x = a + r * t;
    return true;
}

BPolygon MakePolygon(const std::vector<DPoint>& ring) {
    BPolygon poly;
    for (const DPoint& p : ring)
        poly.outer().push_back(BPoint(p.x, p.y));
    bg::correct(poly);
    return poly;
}

// Cuts a ring at its self-crossings into simple loops. The search is
// bounded: once kSplitBudget segment pairs have been tried, what is left
// goes out uncut.
void SplitRing(std::vector<DPoint> ring, std::vector<std::vector<DPoint>>& out) {
    uint64_t budget = kSplitBudget;
    std::vector<std::vector<DPoint>> stack;
    stack.push_back(std::move(ring));
    while (!stack.empty()) {
        std::vector<DPoint> r = std::move(stack.back());
        stack.pop_back();
        DropRepeats(r);
        const size_t n = r.size();
        if (n < 3)
            continue;
        bool split = false;
        if (n <= kMaxSplitRing) {
            for (size_t i = 0; i < n && !split && budget > 0; ++i) {
                for (size_t j = i + 2; j < n && !split && budget > 0; ++j) {
                    --budget;
                    if (i == 0 && j == n - 1)
                        continue;  // neighbours across the wrap
                    DPoint x;
                    if (!SegmentsMeet(r[i], r[i + 1], r[j], r[(j + 1) % n], &x))
                        continue;
                    // Both parts are shorter than r, so the cutting ends.
                    std::vector<DPoint> a{x};
                    a.insert(a.end(), r.begin() + static_cast<long>(i) + 1,
                             r.begin() + static_cast<long>(j) + 1);
                    std::vector<DPoint> b{x};
                    b.insert(b.end(), r.begin() + static_cast<long>(j) + 1, r.end());
                    b.insert(b.end(), r.begin(), r.begin() + static_cast<long>(i) + 1);
                    DropRepeats(a);
                    DropRepeats(b);
                    if (a.size() < n && b.size() < n) {
                        stack.push_back(std::move(a));
                        stack.push_back(std::move(b));
                        split = true;
                    }
                }
            }
        }
        if (!split)
            out.push_back(std::move(r));
    }
}

template <class Op>
BMultiPolygon Apply(const BMultiPolygon& a, const BPolygon& b, Op op) {
    BMultiPolygon out;
    op(a, b, out);
    return out;
}

}  // namespace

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
    const double base = moderate > 0.0 ? moderate : largest;
    return std::clamp(base * 1e4, 1e6, kCoordinateLimit);
}

std::vector<Loop> FiguresToLoops(const std::vector<Figure>& figures, double limit) {
    std::vector<Loop> loops;
    for (const Figure& figure : figures) {
        std::vector<DPoint> ring = CleanRing(figure.points, limit);
        if (ring.size() < 3)
            continue;
        std::vector<std::vector<DPoint>> parts;
        const BPolygon whole = MakePolygon(ring);
        if (bg::intersects(whole.outer()))
            SplitRing(std::move(ring), parts);
        else
            parts.push_back(std::move(ring));
        for (const std::vector<DPoint>& part : parts) {
            const double area = SignedArea(part);
            if (!(area != 0.0) || !std::isfinite(area))
                continue;
            loops.push_back({MakePolygon(part), area > 0.0 ? 1 : -1});
        }
    }
    return loops;
}

BMultiPolygon BuildArea(const std::vector<Figure>& figures, bool winding, double limit) {
    const std::vector<Loop> loops = FiguresToLoops(figures, limit);
    BMultiPolygon result;
    if (!winding) {
        for (const Loop& loop : loops)
            result = Apply(result, loop.polygon, [](const auto& a, const auto& b, auto& o) {
                bg::sym_difference(a, b, o);
            });
        return result;
    }
    // Regions keyed by how often the loops cover them (0 is not kept).
    std::map<int, BMultiPolygon> regions;
    for (const Loop& loop : loops) {
        std::map<int, BMultiPolygon> next;
        auto add = [&next](int k, const BMultiPolygon& piece) {
            if (k == 0 || piece.empty())
                return;
            BMultiPolygon merged;
            bg::union_(next[k], piece, merged);
            next[k] = std::move(merged);
        };
        for (const auto& [k, region] : regions) {
            add(k, Apply(region, loop.polygon,
                         [](const auto& a, const auto& b, auto& o) { bg::difference(a, b, o); }));
            add(k + loop.sign,
                Apply(region, loop.polygon,
                      [](const auto& a, const auto& b, auto& o) { bg::intersection(a, b, o); }));
        }
        BMultiPolygon fresh;
        fresh.push_back(loop.polygon);
        add(loop.sign, Apply(fresh, loop.polygon, [&result](const auto&, const auto& b, auto& o) {
                bg::difference(b, result, o);
            }));
        BMultiPolygon covered;
        bg::union_(result, loop.polygon, covered);
        result = std::move(covered);
        regions = std::move(next);
    }
    BMultiPolygon area;
    for (const auto& [k, region] : regions) {
        BMultiPolygon merged;
        bg::union_(area, region, merged);
        area = std::move(merged);
    }
    return area;
}

BMultiPolygon BuildArea(const Trelmar::SimplePath& path, double tolerance, double limit) {
    const double tol = EffectiveTolerance(tolerance, PathBounds(path, nullptr));
    return BuildArea(FlattenToFigures(path, tol), (path.flags & Trelmar::PathWindingFill) != 0,
                     limit);
}

bool PointInLoops(const std::vector<Loop>& loops, const DPoint& p, bool winding) {
    if (!p.IsFinite())
        return false;
    const BPoint q(p.x, p.y);
    int count = 0;
    for (const Loop& loop : loops)
        if (bg::within(q, loop.polygon))
            count += winding ? loop.sign : 1;
    return winding ? count != 0 : (count % 2) != 0;
}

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
        if ((figure.closed || closeAll) && line.size() > 2)
            line.push_back(line.front());
        const double d = line.size() == 1 ? bg::distance(q, line.front()) : bg::distance(q, line);
        best = std::min(best, d);
    }
    return best;
}

namespace {

template <class Join, class End>
void BufferLines(const BMultiLine& lines, double d, const Join& join, const End& end, int ppc,
                 BMultiPolygon& out) {
    namespace bs = bg::strategy::buffer;
    bg::buffer(lines, out, bs::distance_symmetric<double>(d), bs::side_straight(), join, end,
               bs::point_circle(ppc));
}

template <class Join>
void BufferRing(const BPolygon& ring, double d, const Join& join, int ppc, BMultiPolygon& out) {
    namespace bs = bg::strategy::buffer;
    bg::buffer(ring, out, bs::distance_symmetric<double>(d), bs::side_straight(), join,
               bs::end_flat(), bs::point_circle(ppc));
}

template <class Join>
BMultiPolygon StrokeWithJoin(const std::vector<Figure>& figures, double d, long caps,
                             const Join& join, int ppc, double limit) {
    namespace bs = bg::strategy::buffer;
    BMultiPolygon result;
    auto unite = [&result](const BMultiPolygon& piece) {
        if (piece.empty())
            return;
        BMultiPolygon merged;
        bg::union_(result, piece, merged);
        result = std::move(merged);
    };
    BMultiLine open;
    for (const Figure& figure : figures) {
        std::vector<DPoint> pts = CleanRing(figure.points, limit);
        if (pts.empty())
            continue;
        if (figure.closed && pts.size() >= 3 && SignedArea(pts) != 0.0) {
            BPolygon ring = MakePolygon(pts);
            BMultiPolygon outer, inner, band;
            BufferRing(ring, d, join, ppc, outer);
            BufferRing(ring, -d, join, ppc, inner);
            bg::difference(outer, inner, band);
            unite(band);
            continue;
        }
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
        if (caps == 0)
            BufferLines(open, d, join, bs::end_round(ppc), ppc, lines);
        else
            BufferLines(open, d, join, bs::end_flat(), ppc, lines);
        unite(lines);
    }
    return result;
}

}  // namespace

BMultiPolygon StrokeArea(const std::vector<Figure>& figures, double width, long caps, long joins,
                         double miterLimit, double tolerance, double limit) {
    namespace bs = bg::strategy::buffer;
    const double d = std::min(std::fabs(width) / 2.0, limit);
    if (!(d > 0.0))
        return {};
    double tol = tolerance > 0.0 && std::isfinite(tolerance) ? std::min(tolerance, d) : d * 1e-3;
    tol = std::max(tol, d * 1e-6);
    const double step = std::acos(std::clamp(1.0 - tol / d, -1.0, 1.0));
    int ppc = step > 0.0 ? static_cast<int>(std::ceil(M_PI / step)) : 720;
    ppc = std::clamp(ppc, 8, 720);
    if (joins == 1)
        return StrokeWithJoin(figures, d, caps, bs::join_miter(1.0), ppc, limit);
    if (joins == 2) {
        const double miter = miterLimit >= 1.0 && std::isfinite(miterLimit) ? miterLimit : 1.0;
        return StrokeWithJoin(figures, d, caps, bs::join_miter(miter), ppc, limit);
    }
    return StrokeWithJoin(figures, d, caps, bs::join_round(ppc), ppc, limit);
}

bool CombineAreas(const BMultiPolygon& a, const BMultiPolygon& b, long operation,
                  BMultiPolygon* out) {
    out->clear();
    switch (operation) {
        case 0:
            bg::intersection(a, b, *out);
            return true;
        case 1:
            bg::union_(a, b, *out);
            return true;
        case 3:
            bg::difference(a, b, *out);
            return true;
        default:
            return false;
    }
}

void AreaToPath(const BMultiPolygon& area, Trelmar::SimplePath* out) {
    out->Clear();
    out->flags &= ~Trelmar::PathWindingFill;
    auto addRing = [out](const auto& ring) {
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
