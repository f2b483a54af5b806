/*
 * Reads the vertex list of an engine multipoint and builds a library point or multipoint from it,
 * throwing when no simple path can be had.
 */
#include "core/geometry/FiguronConverters.h"

#include "com/ComPtr.h"
#include "figuron/Multi_point.h"
#include "figuron/Point.h"

namespace ZKR {

using namespace ZOLT::Figuron;

Ref<Geometry> ZKRMultipointToFiguron(IZKRMultiPoint* multipoint) {
    ComPtr<IZKRSimplePathAccess> access = QueryAs<IZKRSimplePathAccess>(multipoint);
    Trelmar::SimplePath* simple = nullptr;
    if (!access || FAILED(access->QuerySimplePath(&simple)) || !simple)
        throw FiguronConversionError("error converting zkrmultipoint to figuron");
    const std::vector<Trelmar::PathVertex>& vertices = simple->vertices;
    // One vertex gives a plain point; none gives a Point whose coordinates are not set here, so
    // the result is never a null reference.
    if (vertices.size() <= 1) {
        Ref<Point> point(new Point());
        if (!vertices.empty())
            point->set_xy(vertices.front().point.x, vertices.front().point.y);
        return point;
    }
    Ref<Multi_point> points(new Multi_point());
    points->reserve(vertices.size());
    for (const Trelmar::PathVertex& v : vertices)
        points->add(v.point);
    return points;
}

}  // namespace ZKR
