/*
 * Converts between a polygon's parts and its resolved area. build_form copies the parts into rings
 * and has them combined under the fill rule; from_form goes the other way, writing the rings of a
 * finished area as parts and keeping that area as the form.
 */
#include "figuron/Polygon.h"

#include "figuron/detail/Boost_form.h"

namespace ZOLT::Figuron {

Ref<Geometry> Polygon::clone() const {
    return Ref<Geometry>(new Polygon(*this));
}

void Polygon::set_fill_rule(int rule) {
    m_fill_rule = rule == fill_rule_winding ? fill_rule_winding : fill_rule_odd_even;
    // The resolved area depends on the rule, so a form built under the old one cannot be kept.
    invalidate_form();
}

std::shared_ptr<detail::Boost_form> Polygon::build_form() const {
    std::vector<std::vector<detail::BPoint>> rings(get_path_count());
    for (size_t part = 0; part < rings.size(); ++part) {
        const size_t first = get_path_start(part);
        const size_t size = get_path_size(part);
        rings[part].reserve(size);
        for (size_t i = first; i < first + size; ++i)
            rings[part].emplace_back(m_points[i].x, m_points[i].y);
    }
    auto form = std::make_shared<detail::Boost_form>();
    form->areas = detail::build_area(rings, m_fill_rule);
    form->finish(2);
    return form;
}

namespace {

void add_ring(Polygon& polygon, const detail::BRing& ring) {
    // Boost rings repeat their first point at the end; the part is closed instead.
    const size_t count = ring.size() > 1 ? ring.size() - 1 : ring.size();
    for (size_t i = 0; i < count; ++i) {
        if (i == 0)
            polygon.start_path(ring[i].x(), ring[i].y());
        else
            polygon.line_to(ring[i].x(), ring[i].y());
    }
    polygon.close_path_with_line();
}

}  // namespace

Ref<Polygon> Polygon::from_form(std::shared_ptr<detail::Boost_form> form) {
    Ref<Polygon> polygon(new Polygon());
    // This count includes the repeated end points, so it is an upper bound: a square with a square
    // hole reserves 10 and adds 8.
    size_t count = 0;
    for (const detail::BPolygon& p : form->areas) {
        count += p.outer().size();
        for (const detail::BRing& inner : p.inners())
            count += inner.size();
    }
    polygon->reserve(count);
    for (const detail::BPolygon& p : form->areas) {
        add_ring(*polygon, p.outer());
        for (const detail::BRing& inner : p.inners())
            add_ring(*polygon, inner);
    }
    // Must follow the loops, which still read form->areas; the move empties the local pointer.
    polygon->adopt_form(std::move(form));
    return polygon;
}

}  // namespace ZOLT::Figuron
