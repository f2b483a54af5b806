// A snap cache page: an R-tree packed once over the boxes of one filled
// collector, the graphics stored with them, the collector's key and extent.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "snapping/SnapCacheBox.h"
#include "snapping/SnapCacheGraphic.h"
#include "trelmar/DRect.h"

namespace ZKR {

namespace SnapCacheGeometry {
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Value = std::pair<Box, uint64_t>;
using Tree = bgi::rtree<Value, bgi::rstar<16, 4, 4, 32>>;

// The tree's box of a rectangle.
inline Box ToBox(const Trelmar::DRect& r) {
    return Box(Point(r.xmin, r.ymin), Point(r.xmax, r.ymax));
}
}  // namespace SnapCacheGeometry

// Whether `extent` is not empty and holds `box`, edges included.
bool SnapCacheExtentContains(const Trelmar::DRect& extent, const Trelmar::DRect& box);

class SnapCachePage {
public:
    // Packs the tree from the boxes (an empty list gives an empty tree). May
    // throw std::bad_alloc.
    SnapCachePage(const std::vector<SnapCacheBox>& boxes, std::vector<SnapCacheGraphic> graphics,
                  const Trelmar::DRect& extent, LONG key);

    LONG Key() const { return m_key; }
    const Trelmar::DRect& Extent() const { return m_extent; }
    size_t Size() const { return m_tree.size(); }
    const SnapCacheGeometry::Tree& Tree() const { return m_tree; }
    // The stored graphic at `index`, or null when there is none (an index
    // past the list, or a graphic that could not be saved).
    const SnapCacheGraphic* Graphic(uint64_t index) const;
    // Whether the page takes part in a query for `key` and `box`.
    bool Covers(LONG key, const Trelmar::DRect& box) const {
        return m_key == key && SnapCacheExtentContains(m_extent, box);
    }

private:
    SnapCacheGeometry::Tree m_tree;
    std::vector<SnapCacheGraphic> m_graphics;
    Trelmar::DRect m_extent;
    LONG m_key;
};

}  // namespace ZKR
