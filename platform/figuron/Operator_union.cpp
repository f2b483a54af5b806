/*
 * Passes both operands to the shared overlay routine in union mode; no state is kept, and the
 * spatial reference is ignored.
 */
#include "figuron/Operator_union.h"

#include "figuron/detail/Overlay.h"

namespace ZOLT::Figuron {

const Operator_union& Operator_union::local() {
    static const Operator_union instance;
    return instance;
}

Ref<Geometry> Operator_union::execute(const Geometry& a, const Geometry& b,
                                      const Spatial_reference* /*sr*/) const {
    return detail::overlay(a, b, detail::Overlay::union_);
}

}  // namespace ZOLT::Figuron
