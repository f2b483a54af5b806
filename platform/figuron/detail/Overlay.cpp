/*
 * Runs the chosen Boost.Geometry set operation on the `areas` of two geometries and wraps the
 * newly built form as a polygon, leaving both operands unmodified.
 */
#include "figuron/detail/Overlay.h"

#include "figuron/Polygon.h"
#include "figuron/detail/Boost_form.h"

namespace ZOLT::Figuron::detail {

Ref<Geometry> overlay(const Geometry& a, const Geometry& b, Overlay operation) {
    // Checked before either form is fetched, so a point or line operand throws early.
    if (!a.is_area() || !b.is_area())
        throw Geometry_exception("set operations need two areas");
    const Boost_form& fa = a.get_boost_form();
    const Boost_form& fb = b.get_boost_form();
    auto result = std::make_shared<Boost_form>();
    switch (operation) {
        case Overlay::intersection:
            bg::intersection(fa.areas, fb.areas, result->areas);
            break;
        case Overlay::union_:
            bg::union_(fa.areas, fb.areas, result->areas);
            break;
        // The one case where order matters: `b` is cut out of `a`.
        case Overlay::difference:
            bg::difference(fa.areas, fb.areas, result->areas);
            break;
    }
    result->finish(2);
    return Polygon::from_form(std::move(result));
}

}  // namespace ZOLT::Figuron::detail
