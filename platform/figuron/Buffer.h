// The buffer of a geometry: the area within a distance of it. Every caller
// that grows or shrinks a shape (the engine's buffer and offset effects,
// outer outlines, the host geometry's buffer) goes through this one
// function, built on Boost.Geometry's buffer.
#pragma once

#include "figuron/Geometry.h"
#include "figuron/Polygon.h"

namespace ZOLT::Figuron {

enum class Buffer_join : int {
    round = 0,  // arcs around convex corners
    miter = 1,  // the sides extended until they meet (up to the miter limit)
};
enum class Buffer_end : int {
    round = 0,  // half circles past the ends of lines
    flat = 1,   // cut square at the ends
};

struct Buffer_style {
    Buffer_join join = Buffer_join::round;
    Buffer_end end = Buffer_end::round;
    // A mitred corner reaches at most this many distances from the vertex.
    double miter_limit = 5.0;
};

// The buffer of `geometry` by `distance`, arcs approximated within
// `tolerance` (no point of an arc's chords lies farther than that inside the
// true arc; a tolerance that is not positive means a thousandth of the
// distance). Areas grow by a positive distance and shrink by a negative one
// (their holes then grow; an area narrower than twice the distance
// vanishes); lines become bands and points discs of the absolute distance,
// both of which vanish at distance 0. A distance of 0 leaves an area as it
// is. The result is a resolved area (outer rings clockwise, each followed by
// its holes), empty when nothing remains. Throws Geometry_exception for a
// distance that is not finite or unusable vertices.
Ref<Polygon> buffer(const Geometry& geometry, double distance, const Buffer_style& style,
                    double tolerance);

// The points per full circle that keep chords of radius |distance| within
// `tolerance` (at least 8, at most 720).
int buffer_points_per_circle(double distance, double tolerance);

}  // namespace ZOLT::Figuron
