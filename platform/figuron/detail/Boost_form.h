// The form the operators compute on: the geometry as Boost.Geometry
// multi-geometries, with its box and, once accelerated, an index of its
// segments. Internal to the library.
#pragma once

#include <memory>
#include <utility>
#include <vector>

// GCC 12 reports maybe-uninitialized values inside Boost.Geometry's
// envelope and rescaling code once it is inlined; the values are set on
// every path that reads them.
// Boost 1.74's geometry headers still include one of its own deprecated
// headers; the note it prints says nothing about this code.
#ifndef BOOST_ALLOW_DEPRECATED_HEADERS
#define BOOST_ALLOW_DEPRECATED_HEADERS
#endif
#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/index/rtree.hpp>
#pragma GCC diagnostic pop

namespace ZOLT::Figuron::detail {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BPoint = bg::model::d2::point_xy<double>;
using BMulti_point = bg::model::multi_point<BPoint>;
using BLinestring = bg::model::linestring<BPoint>;
using BMulti_linestring = bg::model::multi_linestring<BLinestring>;
using BRing = bg::model::ring<BPoint>;  // clockwise, closed
using BPolygon = bg::model::polygon<BPoint>;
using BMulti_polygon = bg::model::multi_polygon<BPolygon>;
using BBox = bg::model::box<BPoint>;
using BSegment = bg::model::segment<BPoint>;

// The segments of a line or area geometry, indexed by their boxes.
struct Segment_index {
    bgi::rtree<BSegment, bgi::quadratic<16>> tree;
};

struct Boost_form {
    // -1 empty, 0 points, 1 lines, 2 areas: which member holds the geometry.
    int dimension = -1;
    BMulti_point points;
    BMulti_linestring lines;
    BMulti_polygon areas;
    BBox box;

    // Built by the first accelerated test; the form is owned by one geometry
    // used by one caller at a time.
    mutable std::unique_ptr<Segment_index> index;

    bool is_empty() const { return dimension < 0; }
    // Sets the dimension from what the members hold and computes the box.
    void finish(int dim);
    const Segment_index& segments() const;
};

// Calls f with the member that holds the geometry; not for an empty form.
template <class F>
decltype(auto) visit(const Boost_form& form, F&& f) {
    switch (form.dimension) {
        case 0:
            return std::forward<F>(f)(form.points);
        case 1:
            return std::forward<F>(f)(form.lines);
        default:
            return std::forward<F>(f)(form.areas);
    }
}

// The area of rings combined by a fill rule (0 even-odd, 1 winding), as
// valid polygons with holes. Throws Geometry_exception on non-finite input.
BMulti_polygon build_area(const std::vector<std::vector<BPoint>>& rings, int fill_rule);

}  // namespace ZOLT::Figuron::detail
