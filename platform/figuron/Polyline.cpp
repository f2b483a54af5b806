/*
 * Copies polylines and turns their parts into line strings for the operators. Parts that shrink to
 * a single point are dropped, so a polyline with points can still end up with an empty form.
 */
#include "figuron/Polyline.h"

#include "figuron/detail/Boost_form.h"

namespace ZOLT::Figuron {

Ref<Geometry> Polyline::clone() const {
    return Ref<Geometry>(new Polyline(*this));
}

// Each part with at least two distinct points becomes one line string; a
// closed part ends at its start.
std::shared_ptr<detail::Boost_form> Polyline::build_form() const {
    auto form = std::make_shared<detail::Boost_form>();
    for (size_t part = 0; part < get_path_count(); ++part) {
        detail::BLinestring line;
        const size_t first = get_path_start(part);
        const size_t size = get_path_size(part);
        // The extra place is for the start point repeated at the end of a closed part.
        line.reserve(size + 1);
        for (size_t i = first; i < first + size; ++i) {
            const Trelmar::DPoint& p = m_points[i];
            if (!p.IsFinite())
                throw Geometry_exception("non-finite coordinate");
            // Compares with the last point kept, so (0,0), (0,0), (1,0) becomes two points and no
            // zero-length segment arises here.
            if (line.empty() || line.back().x() != p.x || line.back().y() != p.y)
                line.emplace_back(p.x, p.y);
        }
        if (is_closed_path(part) && line.size() > 1) {
            const detail::BPoint start = line.front();
            line.push_back(start);
        }
        if (line.size() > 1)
            form->lines.push_back(std::move(line));
    }
    form->finish(1);
    return form;
}

}  // namespace ZOLT::Figuron
