// Whether a geometry contains another: no point of the other lies outside
// it and their interiors meet. Empty geometries contain nothing and are
// contained by nothing.
#pragma once

#include "figuron/Geometry.h"
#include "figuron/Spatial_reference.h"

namespace ZOLT::Figuron {

class Operator_contains {
public:
    static const Operator_contains& local();

    // Whether `a` contains `b`.
    bool execute(const Geometry& a, const Geometry& b, const Spatial_reference* sr) const;
};

}  // namespace ZOLT::Figuron
