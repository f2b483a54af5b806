// The areas and outlines of paths, on Boost.Geometry: point-in-area with a
// fill rule, distance to the outline, boolean combination, validation and
// stroke outlines.
//
// A path's area is built from its flattened figures, each taken as closed.
// A figure that crosses itself is first cut into simple loops at its
// crossings, so Boost.Geometry always receives valid rings. Loops then
// combine by the path's fill rule: even-odd takes their symmetric
// difference; non-zero winding tracks, region by region, how often the
// loops (signed by orientation) cover it and keeps what is covered a
// non-zero number of times. Points with a NaN or infinite coordinate are
// left out. Boost.Geometry's overlay rescales its input to the extent of the
// operands, so a coordinate standing for an unbounded reach (a box of
// "unlimited" height up to the largest double) would wipe out every detail:
// coordinates are clamped to a limit well beyond the operands' ordinary
// coordinates (CoordinateLimit) before overlay and buffer operations.
#pragma once

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/geometry/PathFigures.h"
#include "trelmar/SimplePath.h"

namespace zolt::engine {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BMultiPolygon = bg::model::multi_polygon<BPolygon>;
using BLine = bg::model::linestring<BPoint>;
using BMultiLine = bg::model::multi_linestring<BLine>;

// Runs Boost.Geometry's overlay operations within bounds: the points of
// all operands together, and the proper crossings between the operands of
// one operation and of all of them, are limited. An operation beyond them
// throws AreaTooComplex (E_FAIL at the interface), so a figure that crosses
// itself a quarter million times fails in moments instead of hanging.
// Sets of parts are combined pairwise, level by level.
struct AreaTooComplex : std::runtime_error {
    AreaTooComplex() : std::runtime_error("area too complex") {}
};

class Overlay {
public:
    static constexpr uint64_t kDefaultBudget = 20'000'000;
    // Boost.Geometry's traversal slows down with the square of the crossings
    // of its operands: one operation may meet kMaxCrossings of them, all
    // operations of one overlay kMaxTotalCrossings.
    static constexpr uint64_t kMaxCrossings = 2000;
    static constexpr uint64_t kMaxTotalCrossings = 8000;
    explicit Overlay(uint64_t budget = kDefaultBudget) : m_left(budget) {}

    BMultiPolygon Union(const BMultiPolygon& a, const BMultiPolygon& b);
    BMultiPolygon Intersection(const BMultiPolygon& a, const BMultiPolygon& b);
    BMultiPolygon Difference(const BMultiPolygon& a, const BMultiPolygon& b);
    BMultiPolygon SymDifference(const BMultiPolygon& a, const BMultiPolygon& b);
    BMultiPolygon UnionAll(std::vector<BMultiPolygon> items);
    BMultiPolygon XorAll(std::vector<BMultiPolygon> items);

private:
    void Charge(const BMultiPolygon& a, const BMultiPolygon& b);
    template <class Combine>
    BMultiPolygon Fold(std::vector<BMultiPolygon> items, Combine combine);

    uint64_t m_left;
    uint64_t m_crossings = 0;
};

// A simple closed loop and its orientation (+1 counter-clockwise in a y-up
// frame, -1 clockwise).
struct Loop {
    BPolygon polygon;
    int sign = 0;
};

// The clamp for area operations on these paths: 10^4 times the largest
// coordinate magnitude up to 1e15 (or, when there is none, the largest
// finite one), at least 1e6 and at most 1e100.
double CoordinateLimit(const std::vector<const Trelmar::SimplePath*>& paths);
// Coordinates up to this never overflow the loops' area sums.
constexpr double kPointTestLimit = 1e150;

// Cuts the figures, clamped to +-limit, into simple loops (degenerate ones
// are dropped).
std::vector<Loop> FiguresToLoops(const std::vector<Figure>& figures, double limit);

// The area of the path under its own fill rule (Trelmar::PathWindingFill).
BMultiPolygon BuildArea(const Trelmar::SimplePath& path, double tolerance, double limit,
                        Overlay& overlay);
BMultiPolygon BuildArea(const std::vector<Figure>& figures, bool winding, double limit,
                        Overlay& overlay);

// Whether p lies strictly inside the loops under the fill rule.
bool PointInLoops(const std::vector<Loop>& loops, const Trelmar::DPoint& p, bool winding);

// The smallest distance from p to the figures' segments; closed figures
// (and, with `closeAll`, every figure) include the segment back to their
// start. Infinity when there is no segment.
double DistanceToFigures(const std::vector<Figure>& figures, const Trelmar::DPoint& p,
                         bool closeAll);

// The outline area of the stroke of the figures: closed figures give the
// band of half the width on each side of their boundary, open ones the
// buffer of their line with the given ends. Caps and joins as zoltZKRCaps
// and zoltZKRJoins; curves are already flattened.
BMultiPolygon StrokeArea(const std::vector<Figure>& figures, double width, long caps, long joins,
                         double miterLimit, double tolerance, double limit, Overlay& overlay);

// Boolean combination (0 intersection, 1 union, 3 difference a - b).
// Returns false for any other operation.
bool CombineAreas(const BMultiPolygon& a, const BMultiPolygon& b, long operation,
                  BMultiPolygon* out, Overlay& overlay);

// Writes the area as closed figures (outer rings and holes), even-odd fill.
void AreaToPath(const BMultiPolygon& area, Trelmar::SimplePath* out);

}  // namespace zolt::engine
