/*
 * Reduces a geometry to its outer boundary, optionally buffered. Its rings are compared pairwise,
 * those found within another are dropped, and the rest are united, buffered by `value` and
 * converted back with the engine of the input. When nothing is left the result is S_FALSE with a
 * null outline; since S_FALSE passes SUCCEEDED, callers have to check the pointer.
 */
#include "symbols/PolygonExternalOutline.h"

#include <new>

#include "com/ComPtr.h"
#include "figuron/Buffer.h"
#include "figuron/Interop.h"
#include "figuron/Multi_path.h"
#include "figuron/Operator_simplify.h"
#include "figuron/Polygon.h"

namespace ZKR {

using namespace ZOLT::Figuron;

namespace {

// Even-odd test of the point against one ring.
bool RingContains(const Multi_path& rings, size_t ring, const Trelmar::DPoint& p) {
    const size_t start = rings.get_path_start(ring);
    const size_t size = rings.get_path_size(ring);
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too.
    for (size_t i = 0, j = size - 1; i < size; j = i++) {
        const Trelmar::DPoint& a = rings.get_xy(start + i);
        const Trelmar::DPoint& b = rings.get_xy(start + j);
        // Only edges that cross the height of p pass the first test, so b.y - a.y is never 0 in
        // the division. For p = (1, 2) in the square from (0, 0) to (4, 4), only the edge at x = 4
        // lies to the right: one flip, inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

}  // namespace

HRESULT QueryPolygonExternalOutline(IZKRGeometry* geometry, double value, ICancelTracker*,
                                    double tolerance, IZKRGeometry** outline) {
    if (geometry == nullptr || outline == nullptr)
        return E_POINTER;
    *outline = nullptr;
    ComPtr<IZKREngine> engine;
    HRESULT hr = geometry->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    try {
        const Ref<Geometry> read =
            Interop::Converter::ZKRGeometryToFiguron(geometry, true, false, false);
        const auto* rings = dynamic_cast<const Multi_path*>(read.get());
        if (rings == nullptr)
            return E_FAIL;
        // A ring lying wholly within another ring is a hole (or covered by
        // that ring anyway); rings that only overlap are both outer.
        const auto within = [&](size_t ring, size_t other) {
            const size_t start = rings->get_path_start(ring);
            for (size_t i = 0; i < rings->get_path_size(ring); ++i)
                if (!RingContains(*rings, other, rings->get_xy(start + i)))
                    return false;
            return true;
        };
        Ref<Polygon> outer(new Polygon());
        for (size_t ring = 0; ring < rings->get_path_count(); ++ring) {
            const size_t size = rings->get_path_size(ring);
            if (size < 3)
                continue;
            bool hole = false;
            // Stops at the first ring that contains this one. An island in a hole also lies within
            // the outermost ring, so it is dropped as well and the hole is filled.
            for (size_t other = 0; other < rings->get_path_count() && !hole; ++other)
                hole = other != ring && rings->get_path_size(other) >= 3 && within(ring, other);
            if (!hole)
                outer->add_path(&rings->get_xy(rings->get_path_start(ring)), size, true);
        }
        if (outer->is_empty())
            return S_FALSE;
        // Where two kept rings turning the same way overlap, the winding count is 2 and the area
        // stays filled; an even-odd rule would make it a hole.
        outer->set_fill_rule(fill_rule_winding);
        const Ref<Geometry> united = Operator_simplify::local().execute(*outer, nullptr, true);
        // A value of 0 skips the buffer and takes the united shape as it is; if that is no
        // polygon, the cast gives null and the call ends in S_FALSE.
        const Ref<Polygon> grown = value != 0.0
                                       ? buffer(*united, value, Buffer_style(), tolerance)
                                       : Ref<Polygon>(dynamic_cast<Polygon*>(united.get()));
        if (!grown || grown->is_empty())
            return S_FALSE;
        return Interop::Converter::FiguronToZKRGeometry(grown.get(), engine.Get(), nullptr, 0, 0,
                                                        false, outline);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const Geometry_exception&) {
        return E_FAIL;
    }
}

}  // namespace ZKR
