// The area both polygons cover. Both operands must be areas;
// the result is a polygon of resolved rings (possibly empty).
#pragma once

#include "figuron/Geometry.h"
#include "figuron/Spatial_reference.h"

namespace ZOLT::Figuron {

class Operator_intersection {
public:
    static const Operator_intersection& local();

    // Throws Geometry_exception when an operand is not an area.
    Ref<Geometry> execute(const Geometry& a, const Geometry& b, const Spatial_reference* sr) const;
};

}  // namespace ZOLT::Figuron
