#include "figuron/Operator_simplify.h"

#include "figuron/Polygon.h"
#include "figuron/detail/Boost_form.h"

namespace ZOLT::Figuron {

const Operator_simplify& Operator_simplify::local() {
    static const Operator_simplify instance;
    return instance;
}

Ref<Geometry> Operator_simplify::execute(const Geometry& geometry, const Spatial_reference* /*sr*/,
                                         bool /*force*/) const {
    if (!geometry.is_area())
        return geometry.clone();
    // The built form already holds the resolved area; the result gets a copy
    // of it (not the index), so the two geometries stay independent.
    auto form = std::make_shared<detail::Boost_form>();
    form->areas = geometry.get_boost_form().areas;
    form->finish(2);
    return Polygon::from_form(std::move(form));
}

}  // namespace ZOLT::Figuron
