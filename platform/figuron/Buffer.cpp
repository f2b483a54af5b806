/*
 * Grows or shrinks a geometry by running Boost.Geometry's buffer on its built form. The tolerance
 * is first turned into a number of points per circle, then the form's dimension picks points,
 * lines or areas as input. Two templates turn the join and end styles into strategy types, and the
 * resulting areas lose their zero-area pieces before they are wrapped in a new polygon.
 */
#include "figuron/Buffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "figuron/detail/Boost_form.h"

namespace ZOLT::Figuron {

namespace {

namespace bs = detail::bg::strategy::buffer;
using detail::BMulti_polygon;

template <class Input, class Join, class End>
BMulti_polygon run(const Input& input, double distance, const Join& join, const End& end,
                   int points_per_circle) {
    BMulti_polygon out;
    detail::bg::buffer(input, out, bs::distance_symmetric<double>(distance), bs::side_straight(),
                       join, end, bs::point_circle(points_per_circle));
    return out;
}

// Each pair of join and end is a different strategy type, so a run-time style needs a branch per
// pair; the generic lambda lets both joins share the choice of end.
template <class Input>
BMulti_polygon run_styled(const Input& input, double distance, const Buffer_style& style,
                          int points_per_circle) {
    const auto with_end = [&](const auto& join) {
        if (style.end == Buffer_end::flat)
            return run(input, distance, join, bs::end_flat(), points_per_circle);
        return run(input, distance, join, bs::end_round(points_per_circle), points_per_circle);
    };
    if (style.join == Buffer_join::miter) {
        const double limit =
            std::isfinite(style.miter_limit) && style.miter_limit >= 1.0 ? style.miter_limit : 1.0;
        return with_end(bs::join_miter(limit));
    }
    return with_end(bs::join_round(points_per_circle));
}

}  // namespace

int buffer_points_per_circle(double distance, double tolerance) {
    const double r = std::fabs(distance);
    if (!(r > 0.0) || !std::isfinite(r))
        return 8;
    // For distance 10 and tolerance 0.1 the step is 2 acos(0.99), about 0.283, and 2 pi / 0.283 is
    // about 22.2, which rounds up to 23 points.
    const double tol = tolerance > 0.0 && std::isfinite(tolerance) ? tolerance : r * 1e-3;
    if (tol >= r)
        return 8;
    // A chord of angle a lies at most r (1 - cos(a / 2)) inside its arc.
    const double step = 2.0 * std::acos(1.0 - tol / r);
    // A tolerance tiny against r rounds the cosine to 1 and the step to 0; returning here avoids a
    // division by zero.
    if (!(step > 0.0))
        return 720;
    const double count = std::ceil(2.0 * std::numbers::pi / step);
    return static_cast<int>(std::clamp(count, 8.0, 720.0));
}

Ref<Polygon> buffer(const Geometry& geometry, double distance, const Buffer_style& style,
                    double tolerance) {
    if (!std::isfinite(distance))
        throw Geometry_exception("buffer distance is not finite");
    auto result = std::make_shared<detail::Boost_form>();
    const detail::Boost_form& form = geometry.get_boost_form();
    const int ppc = buffer_points_per_circle(distance, tolerance);
    switch (form.dimension) {
        case 0:
            // Points and lines have no inside to shrink, so -3 gives the same result as 3.
            if (distance != 0.0)
                result->areas = run_styled(form.points, std::fabs(distance), style, ppc);
            break;
        case 1:
            if (distance != 0.0)
                result->areas = run_styled(form.lines, std::fabs(distance), style, ppc);
            break;
        case 2:
            if (distance == 0.0)
                result->areas = form.areas;
            else
                result->areas = run_styled(form.areas, distance, style, ppc);
            break;
        default:
            break;
    }
    // Slivers of no area that the buffer may leave behind are not part of it.
    std::erase_if(result->areas,
                  [](const detail::BPolygon& p) { return !(detail::bg::area(p) != 0.0); });
    result->finish(2);
    return Polygon::from_form(std::move(result));
}

}  // namespace ZOLT::Figuron
