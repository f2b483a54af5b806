// Whether two geometries share no point. Under a spatial reference with a
// tolerance they are disjoint only when farther apart than the tolerance.
#pragma once

#include "figuron/Geometry.h"
#include "figuron/Spatial_reference.h"

namespace ZOLT::Figuron {

enum class Geometry_acceleration_degree : int {
    none = 0,
    mild = 1,
    medium = 2,
    hot = 3,
};

class Operator_disjoint {
public:
    static const Operator_disjoint& local();

    // An empty geometry is disjoint from everything.
    bool execute(const Geometry& a, const Geometry& b, const Spatial_reference* sr) const;

    // Prepares `geometry` for repeated relation tests (disjoint and
    // contains): its segments are indexed so that a test against a small
    // geometry looks only at the segments near it. False when the degree
    // asks for nothing.
    bool accelerate_geometry(const Geometry& geometry, const Spatial_reference* sr,
                             Geometry_acceleration_degree degree) const;
};

}  // namespace ZOLT::Figuron
