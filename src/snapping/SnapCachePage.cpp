/*
 * Packs the boxes of a page into an R-tree once, at construction, and answers which pages and
 * stored graphics a query may use. Each tree value carries the index that Graphic later resolves,
 * so box and graphic lists have to come from the same collector filling.
 */
#include "snapping/SnapCachePage.h"

#include <cmath>

namespace ZKR {

namespace {

SnapCacheGeometry::Tree PackTree(const std::vector<SnapCacheBox>& boxes) {
    std::vector<SnapCacheGeometry::Value> values;
    values.reserve(boxes.size());
    for (const SnapCacheBox& entry : boxes)
        values.emplace_back(SnapCacheGeometry::ToBox(entry.box), entry.index);
    // The packing construction builds the whole tree in one piece.
    return SnapCacheGeometry::Tree(values.begin(), values.end());
}

}  // namespace

bool SnapCacheExtentContains(const Trelmar::DRect& extent, const Trelmar::DRect& box) {
    if (std::isnan(box.xmin) || extent.IsEmpty())
        return false;
    return extent.xmin <= box.xmin && box.xmax <= extent.xmax && extent.ymin <= box.ymin &&
           box.ymax <= extent.ymax;
}

SnapCachePage::SnapCachePage(const std::vector<SnapCacheBox>& boxes,
                             std::vector<SnapCacheGraphic> graphics, const Trelmar::DRect& extent,
                             LONG key)
    : m_tree(PackTree(boxes)), m_graphics(std::move(graphics)), m_extent(extent), m_key(key) {}

const SnapCacheGraphic* SnapCachePage::Graphic(uint64_t index) const {
    // A graphic without a stream still occupies its slot, which keeps the indices of those after
    // it valid.
    if (index >= m_graphics.size() || !m_graphics[index].stream)
        return nullptr;
    return &m_graphics[index];
}

}  // namespace ZKR
