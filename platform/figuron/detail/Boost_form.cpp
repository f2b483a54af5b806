/*
 * Completes a form once its geometry is filled in, and indexes its segments on demand. The index
 * is kept after the first call, so the geometry must not change after that.
 */
#include "figuron/detail/Boost_form.h"

namespace ZOLT::Figuron::detail {

void Boost_form::finish(int dim) {
    const bool empty =
        (dim == 0 && points.empty()) || (dim == 1 && lines.empty()) || (dim == 2 && areas.empty());
    dimension = empty ? -1 : dim;
    // visit picks the member by dimension, which must therefore be set first. An empty form gets
    // no box.
    if (!empty)
        visit(*this, [&](const auto& g) { bg::envelope(g, box); });
}

namespace {

void add_segments(const BLinestring& line, std::vector<BSegment>& out) {
    for (size_t i = 1; i < line.size(); ++i)
        out.emplace_back(line[i - 1], line[i]);
}
void add_segments(const BRing& ring, std::vector<BSegment>& out) {
    // A ring's last point repeats its first, so this also yields the closing edge: five points
    // give four segments.
    for (size_t i = 1; i < ring.size(); ++i)
        out.emplace_back(ring[i - 1], ring[i]);
}

}  // namespace

const Segment_index& Boost_form::segments() const {
    if (index)
        return *index;
    // Points and empty forms add nothing here and get an empty index.
    std::vector<BSegment> all;
    if (dimension == 1) {
        for (const BLinestring& line : lines)
            add_segments(line, all);
    } else if (dimension == 2) {
        for (const BPolygon& polygon : areas) {
            add_segments(polygon.outer(), all);
            for (const BRing& inner : polygon.inners())
                add_segments(inner, all);
        }
    }
    auto built = std::make_unique<Segment_index>();
    built->tree = decltype(built->tree)(all.begin(), all.end());  // packed construction
    index = std::move(built);
    return *index;
}

}  // namespace ZOLT::Figuron::detail
