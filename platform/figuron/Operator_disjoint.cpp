/*
 * Tests whether two geometries are apart, and prepares one for repeated tests. Preparing builds
 * the segment index on the geometry's form and records a degree on the geometry; a later test
 * reads that degree, for each operand separately, and passes it on as a yes or no.
 */
#include "figuron/Operator_disjoint.h"

#include "figuron/detail/Relations.h"

namespace ZOLT::Figuron {

const Operator_disjoint& Operator_disjoint::local() {
    static const Operator_disjoint instance;
    return instance;
}

bool Operator_disjoint::execute(const Geometry& a, const Geometry& b,
                                const Spatial_reference* sr) const {
    // Without a spatial reference the tolerance is 0.
    const double tolerance = sr ? sr->get_tolerance() : 0.0;
    return detail::disjoint(a.get_boost_form(), a.get_acceleration_degree() > 0, b.get_boost_form(),
                            b.get_acceleration_degree() > 0, tolerance);
}

bool Operator_disjoint::accelerate_geometry(const Geometry& geometry, const Spatial_reference*,
                                            Geometry_acceleration_degree degree) const {
    // Returns before touching the geometry, so a degree set earlier stays in force.
    if (degree == Geometry_acceleration_degree::none)
        return false;
    const detail::Boost_form& form = geometry.get_boost_form();
    // Points and empty forms have no segments to index, yet they still get the degree below.
    if (form.dimension > 0)
        form.segments();  // build the index now rather than in the first test
    geometry.set_acceleration_degree(static_cast<int>(degree));
    return true;
}

}  // namespace ZOLT::Figuron
