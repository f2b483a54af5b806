/*
 * Passes both operands, in the order given, to the shared overlay routine in difference mode. The
 * order matters because a difference is not symmetric.
 */
#include "figuron/Operator_difference.h"

#include "figuron/detail/Overlay.h"

namespace ZOLT::Figuron {

const Operator_difference& Operator_difference::local() {
    static const Operator_difference instance;
    return instance;
}

Ref<Geometry> Operator_difference::execute(const Geometry& a, const Geometry& b,
                                           const Spatial_reference* /*sr*/) const {
    return detail::overlay(a, b, detail::Overlay::difference);
}

}  // namespace ZOLT::Figuron
