#include "figuron/Operator_contains.h"

#include "figuron/detail/Relations.h"

namespace ZOLT::Figuron {

const Operator_contains& Operator_contains::local() {
    static const Operator_contains instance;
    return instance;
}

// The tolerance of a spatial reference widens only the disjoint relation.
bool Operator_contains::execute(const Geometry& a, const Geometry& b,
                                const Spatial_reference* /*sr*/) const {
    return detail::contains(a.get_boost_form(), a.get_acceleration_degree() > 0,
                            b.get_boost_form());
}

}  // namespace ZOLT::Figuron
