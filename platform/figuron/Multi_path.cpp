/*
 * Edits and reads one flat vertex array, cut into parts by two parallel lists that hold each
 * part's start and its closed flag. A part ends where the next begins, so new points can only
 * extend the last part. Starts and flags are pushed in pairs to keep the lists the same length,
 * and edits drop the built form so that operators do not compute on old vertices.
 */
#include "figuron/Multi_path.h"

#include <iterator>
#include <utility>

namespace ZOLT::Figuron {

void Multi_path::set_empty() {
    m_points.clear();
    m_starts.clear();
    m_closed.clear();
    invalidate_form();
}

void Multi_path::start_path(double x, double y) {
    // Taken before the point is appended, so it is the index of the part's first point.
    m_starts.push_back(m_points.size());
    m_closed.push_back(0);
    m_points.emplace_back(x, y);
    invalidate_form();
}

void Multi_path::line_to(double x, double y) {
    if (m_starts.empty()) {
        start_path(x, y);
        return;
    }
    m_points.emplace_back(x, y);
    invalidate_form();
}

void Multi_path::close_path_with_line() {
    if (m_closed.empty())
        return;
    // Only the flag is set; the start point is not repeated at the end.
    m_closed.back() = 1;
    invalidate_form();
}

void Multi_path::add_path(const Trelmar::DPoint* points, size_t count, bool start_new_path) {
    if (count == 0)
        return;
    if (start_new_path || m_starts.empty()) {
        m_starts.push_back(m_points.size());
        m_closed.push_back(0);
    }
    m_points.insert(m_points.end(), points, points + count);
    invalidate_form();
}

void Multi_path::add(const Multi_path& other, bool reverse_paths) {
    // Snapshots, so that a path may add itself.
    const std::vector<Trelmar::DPoint> points = other.m_points;
    const size_t parts = other.get_path_count();
    std::vector<std::pair<size_t, size_t>> ranges(parts);
    std::vector<uint8_t> closed(parts);
    for (size_t part = 0; part < parts; ++part) {
        // Sizes are read before the second loop, because a path adding itself would by then have
        // new starts and points that change its last part's size.
        ranges[part] = {other.m_starts[part], other.get_path_size(part)};
        closed[part] = other.is_closed_path(part) ? 1 : 0;
    }
    m_points.reserve(m_points.size() + points.size());
    for (size_t part = 0; part < parts; ++part) {
        const auto first = points.begin() + static_cast<std::ptrdiff_t>(ranges[part].first);
        const auto last = first + static_cast<std::ptrdiff_t>(ranges[part].second);
        m_starts.push_back(m_points.size());
        m_closed.push_back(closed[part]);
        if (reverse_paths)
            m_points.insert(m_points.end(), std::make_reverse_iterator(last),
                            std::make_reverse_iterator(first));
        else
            m_points.insert(m_points.end(), first, last);
    }
    invalidate_form();
}

// With starts 0 and 4 and 7 points, the sizes are 4 and 3. A path index out of range throws
// std::out_of_range from at().
size_t Multi_path::get_path_size(size_t path) const {
    const size_t end = path + 1 < m_starts.size() ? m_starts[path + 1] : m_points.size();
    return end - m_starts.at(path);
}

// For a polygon the stored flag is not consulted, nor is the index checked.
bool Multi_path::is_closed_path(size_t path) const {
    return get_type() == Geometry_type::polygon || m_closed.at(path) != 0;
}

void Multi_path::query_envelope_2D(Envelope_2D& envelope) const {
    envelope.set_empty();
    for (const Trelmar::DPoint& p : m_points)
        envelope.merge(p.x, p.y);
}

void Multi_path::apply_transformation(const Trelmar::Transformation2D& transformation) {
    for (Trelmar::DPoint& p : m_points)
        p = transformation.Apply(p);
    invalidate_form();
}

}  // namespace ZOLT::Figuron
