/*
 * Keeps the computing form that the geometry kinds share: the subclass builds it on first request,
 * and it stays until it is dropped or replaced.
 */
#include "figuron/Geometry.h"

#include "figuron/detail/Boost_form.h"

namespace ZOLT::Figuron {

Geometry::~Geometry() = default;

// A copy is a new geometry: its own count, no built form, not accelerated.
Geometry::Geometry(const Geometry& /*other*/)
    : boost::intrusive_ref_counter<Geometry, boost::thread_safe_counter>() {}

int Geometry::get_dimension() const {
    switch (get_type()) {
        case Geometry_type::point:
        case Geometry_type::multi_point:
            return 0;
        case Geometry_type::polyline:
            return 1;
        case Geometry_type::polygon:
            return 2;
    }
    // Reached only by a type value outside the enumeration.
    return 0;
}

// When build_form throws, nothing is stored and the next call tries again. Do not keep the
// reference across a change of the vertices.
const detail::Boost_form& Geometry::get_boost_form() const {
    if (!m_form)
        m_form = build_form();
    return *m_form;
}

void Geometry::set_acceleration_degree(int degree) const {
    m_acceleration = degree;
}

void Geometry::invalidate_form() const {
    m_form.reset();
}

void Geometry::adopt_form(std::shared_ptr<detail::Boost_form> form) const {
    m_form = std::move(form);
}

}  // namespace ZOLT::Figuron
