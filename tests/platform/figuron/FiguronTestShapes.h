// Shapes shared by the geometry library tests.
#pragma once

#include <initializer_list>

#include "figuron/Multi_point.h"
#include "figuron/Point.h"
#include "figuron/Polygon.h"
#include "figuron/Polyline.h"
#include "figuron/detail/Boost_form.h"

namespace figtest {

using namespace ZOLT::Figuron;

// Adds the rectangle as a ring, counter-clockwise unless `clockwise`.
inline void AddRect(Multi_path& path, double x0, double y0, double x1, double y1,
                    bool clockwise = false) {
    // For (0, 0, 10, 10) the default order is (0, 0), (10, 0), (10, 10), (0, 10). Passing
    // `clockwise` walks the same corners the other way, which makes an inner rectangle a hole
    // under the winding rule too.
    path.start_path(x0, y0);
    if (clockwise) {
        path.line_to(x0, y1);
        path.line_to(x1, y1);
        path.line_to(x1, y0);
    } else {
        path.line_to(x1, y0);
        path.line_to(x1, y1);
        path.line_to(x0, y1);
    }
    path.close_path_with_line();
}

inline Ref<Polygon> Rect(double x0, double y0, double x1, double y1) {
    Ref<Polygon> p(new Polygon());
    AddRect(*p, x0, y0, x1, y1);
    return p;
}

inline Ref<Polygon> Ring(std::initializer_list<Trelmar::DPoint> points, int fill_rule = 0) {
    Ref<Polygon> p(new Polygon());
    // The points go in as given, so crossings and retraced edges survive until the Boost form is
    // built under the fill rule.
    p->add_path(points.begin(), points.size(), true);
    p->set_fill_rule(fill_rule);
    return p;
}

inline Ref<Polyline> Line(std::initializer_list<Trelmar::DPoint> points) {
    Ref<Polyline> p(new Polyline());
    p->add_path(points.begin(), points.size(), true);
    return p;
}

inline Ref<Multi_point> Points(std::initializer_list<Trelmar::DPoint> points) {
    Ref<Multi_point> p(new Multi_point());
    for (const auto& q : points)
        p->add(q);
    return p;
}

inline double Area(const Geometry& g) {
    // Measured after the fill rule has been applied: a 2 x 2 square nested the same way in a 10 x
    // 10 one gives 96 under odd-even and 100 under winding.
    return boost::geometry::area(g.get_boost_form().areas);
}

}  // namespace figtest
