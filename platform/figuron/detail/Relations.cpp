#include "figuron/detail/Relations.h"

namespace ZOLT::Figuron::detail {

namespace {

template <class F>
decltype(auto) visit2(const Boost_form& a, const Boost_form& b, F&& f) {
    return visit(
        a, [&](const auto& ga) { return visit(b, [&](const auto& gb) { return f(ga, gb); }); });
}

// One point on each connected part of the geometry: each point, the first
// point of each line, the first point of each outer ring.
std::vector<BPoint> part_points(const Boost_form& form) {
    std::vector<BPoint> out;
    switch (form.dimension) {
        case 0:
            out.assign(form.points.begin(), form.points.end());
            break;
        case 1:
            for (const BLinestring& line : form.lines)
                out.push_back(line.front());
            break;
        case 2:
            for (const BPolygon& polygon : form.areas)
                out.push_back(polygon.outer().front());
            break;
        default:
            break;
    }
    return out;
}

// Whether some segment of the indexed form `a` meets `b`.
bool boundary_meets(const Boost_form& a, const Boost_form& b) {
    const auto& tree = a.segments().tree;
    for (auto it = tree.qbegin(bgi::intersects(b.box)); it != tree.qend(); ++it) {
        const BSegment& segment = *it;
        if (!visit(b, [&](const auto& gb) { return bg::disjoint(segment, gb); }))
            return true;
    }
    return false;
}

enum class Contact { none, touches, crosses_area };

// How the outline of the indexed area `a` meets `b`. An outline point inside
// the interior of an area `b` has points outside `a` right beside it, so
// `b` cannot lie within `a`.
Contact boundary_contact(const Boost_form& a, const Boost_form& b) {
    static const bg::de9im::mask interiors_meet("T********");
    Contact contact = Contact::none;
    const auto& tree = a.segments().tree;
    for (auto it = tree.qbegin(bgi::intersects(b.box)); it != tree.qend(); ++it) {
        const BSegment& segment = *it;
        if (visit(b, [&](const auto& gb) { return bg::disjoint(segment, gb); }))
            continue;
        contact = Contact::touches;
        if (b.dimension == 2 &&
            bg::relate(BLinestring{segment.first, segment.second}, b.areas, interiors_meet))
            return Contact::crosses_area;
    }
    return contact;
}

// Disjointness through the segment index of `a` (a line or area): when no
// segment of `a` meets `b`, every part of `b` lies wholly inside or wholly
// outside `a`, and one point per part decides.
bool disjoint_accelerated(const Boost_form& a, const Boost_form& b) {
    if (boundary_meets(a, b))
        return false;
    if (a.dimension != 2)
        return true;
    for (const BPoint& p : part_points(b))
        if (bg::covered_by(p, a.areas))
            return false;
    if (b.dimension == 2)
        for (const BPoint& p : part_points(a))
            if (bg::covered_by(p, b.areas))
                return false;
    return true;
}

}  // namespace

bool disjoint(const Boost_form& a, bool a_accelerated, const Boost_form& b, bool b_accelerated,
              double tolerance) {
    if (a.is_empty() || b.is_empty())
        return true;
    if (tolerance > 0.0) {
        BBox grown = a.box;
        bg::set<bg::min_corner, 0>(grown, bg::get<bg::min_corner, 0>(grown) - tolerance);
        bg::set<bg::min_corner, 1>(grown, bg::get<bg::min_corner, 1>(grown) - tolerance);
        bg::set<bg::max_corner, 0>(grown, bg::get<bg::max_corner, 0>(grown) + tolerance);
        bg::set<bg::max_corner, 1>(grown, bg::get<bg::max_corner, 1>(grown) + tolerance);
        if (bg::disjoint(grown, b.box))
            return true;
        return visit2(a, b, [](const auto& ga, const auto& gb) { return bg::distance(ga, gb); }) >
               tolerance;
    }
    if (bg::disjoint(a.box, b.box))
        return true;
    if (a_accelerated && a.dimension > 0)
        return disjoint_accelerated(a, b);
    if (b_accelerated && b.dimension > 0)
        return disjoint_accelerated(b, a);
    return visit2(a, b, [](const auto& ga, const auto& gb) { return bg::disjoint(ga, gb); });
}

bool contains(const Boost_form& a, bool a_accelerated, const Boost_form& b) {
    if (a.is_empty() || b.is_empty())
        return false;
    if (b.dimension > a.dimension)
        return false;
    if (!bg::covered_by(b.box, a.box))
        return false;
    if (a_accelerated && a.dimension == 2) {
        switch (boundary_contact(a, b)) {
            case Contact::none:
                // No part of `b` touches the outline of `a`: each lies inside or outside.
                for (const BPoint& p : part_points(b))
                    if (!bg::covered_by(p, a.areas))
                        return false;
                return true;
            case Contact::crosses_area:
                return false;
            case Contact::touches:
                break;  // decided by the full relation below
        }
    }
    return visit2(a, b, [](const auto& ga, const auto& gb) {
        using A = std::decay_t<decltype(ga)>;
        using B = std::decay_t<decltype(gb)>;
        // Lower dimensions never contain higher ones (checked above); only
        // the combinations that can hold are handed to Boost.
        if constexpr ((std::is_same_v<A, BMulti_point> && !std::is_same_v<B, BMulti_point>) ||
                      (std::is_same_v<A, BMulti_linestring> && std::is_same_v<B, BMulti_polygon>))
            return false;
        else
            return bg::within(gb, ga);
    });
}

}  // namespace ZOLT::Figuron::detail
