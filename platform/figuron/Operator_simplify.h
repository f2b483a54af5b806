// Makes a geometry topologically clean: a polygon becomes the rings of the
// area its fill rule describes (overlaps merged, self-intersections
// resolved, outer rings and holes oriented), so that either fill rule then
// gives the same area; lines and points are copied.
#pragma once

#include "figuron/Geometry.h"
#include "figuron/Spatial_reference.h"

namespace ZOLT::Figuron {

class Operator_simplify {
public:
    static const Operator_simplify& local();

    // `force` is accepted for every value: the rings are always rebuilt.
    Ref<Geometry> execute(const Geometry& geometry, const Spatial_reference* sr, bool force) const;
};

}  // namespace ZOLT::Figuron
