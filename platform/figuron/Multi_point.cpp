/*
 * Fills, copies and maps a list of points and builds the points-only form from it.
 */
#include "figuron/Multi_point.h"

#include "figuron/detail/Boost_form.h"

namespace ZOLT::Figuron {

void Multi_point::add(double x, double y) {
    m_points.emplace_back(x, y);
    invalidate_form();
}

void Multi_point::query_envelope_2D(Envelope_2D& envelope) const {
    envelope.set_empty();
    for (const Trelmar::DPoint& p : m_points)
        envelope.merge(p.x, p.y);
}

Ref<Geometry> Multi_point::clone() const {
    // The new object starts with a count of zero, and the returned Ref takes the first reference.
    return Ref<Geometry>(new Multi_point(*this));
}

void Multi_point::apply_transformation(const Trelmar::Transformation2D& transformation) {
    for (Trelmar::DPoint& p : m_points)
        p = transformation.Apply(p);
    invalidate_form();
}

std::shared_ptr<detail::Boost_form> Multi_point::build_form() const {
    auto form = std::make_shared<detail::Boost_form>();
    form->points.reserve(m_points.size());
    for (const Trelmar::DPoint& p : m_points) {
        // NaN and infinite coordinates are accepted by add and refused only here, when the form is
        // first needed.
        if (!p.IsFinite())
            throw Geometry_exception("non-finite coordinate");
        form->points.emplace_back(p.x, p.y);
    }
    form->finish(0);
    return form;
}

}  // namespace ZOLT::Figuron
