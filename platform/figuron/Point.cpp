/*
 * Keeps one coordinate pair in which a NaN in either coordinate means empty, so no separate flag
 * can disagree with it. Changing the coordinates invalidates the form, and build_form makes one
 * from the current values.
 */
#include "figuron/Point.h"

#include <cmath>
#include <limits>

#include "figuron/detail/Boost_form.h"

namespace ZOLT::Figuron {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

Point::Point() : m_xy(kNaN, kNaN) {}
Point::Point(double x, double y) : m_xy(x, y) {}

bool Point::is_empty() const {
    return std::isnan(m_xy.x) || std::isnan(m_xy.y);
}

void Point::set_xy(double x, double y) {
    m_xy = {x, y};
    invalidate_form();
}

void Point::set_empty() {
    set_xy(kNaN, kNaN);
}

void Point::query_envelope_2D(Envelope_2D& envelope) const {
    // Cleared first, so an empty point does not leave the caller's old envelope in place.
    envelope.set_empty();
    if (!is_empty())
        envelope.merge(m_xy.x, m_xy.y);
}

Ref<Geometry> Point::clone() const {
    return Ref<Geometry>(new Point(*this));
}

void Point::apply_transformation(const Trelmar::Transformation2D& transformation) {
    if (is_empty())
        return;
    m_xy = transformation.Apply(m_xy);
    invalidate_form();
}

std::shared_ptr<detail::Boost_form> Point::build_form() const {
    auto form = std::make_shared<detail::Boost_form>();
    if (!is_empty()) {
        // NaN was already taken as empty, so what this rejects is an infinite coordinate.
        if (!m_xy.IsFinite())
            throw Geometry_exception("non-finite coordinate");
        form->points.emplace_back(m_xy.x, m_xy.y);
    }
    form->finish(0);
    return form;
}

}  // namespace ZOLT::Figuron
