/*
 * Passes both operands to the shared overlay routine in intersection mode. The spatial reference
 * is ignored, so its tolerance does not affect the result.
 */
#include "figuron/Operator_intersection.h"

#include "figuron/detail/Overlay.h"

namespace ZOLT::Figuron {

const Operator_intersection& Operator_intersection::local() {
    static const Operator_intersection instance;
    return instance;
}

Ref<Geometry> Operator_intersection::execute(const Geometry& a, const Geometry& b,
                                             const Spatial_reference* /*sr*/) const {
    return detail::overlay(a, b, detail::Overlay::intersection);
}

}  // namespace ZOLT::Figuron
