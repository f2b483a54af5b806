// The common base of polylines and polygons: vertices grouped into parts
// (paths), each open or closed. A polygon's parts are its rings, always
// closed; its area follows from them by the fill rule.
#pragma once

#include <cstdint>
#include <vector>

#include "figuron/Geometry.h"
#include "trelmar/DPoint.h"

namespace ZOLT::Figuron {

class Multi_path : public Geometry {
public:
    bool is_empty() const override { return m_points.empty(); }
    void query_envelope_2D(Envelope_2D& envelope) const override;
    void apply_transformation(const Trelmar::Transformation2D& transformation) override;

    void reserve(size_t point_count) { m_points.reserve(point_count); }
    void set_empty();

    // Starts a new part at the point.
    void start_path(double x, double y);
    void start_path(const Trelmar::DPoint& point) { start_path(point.x, point.y); }
    // Continues the current part to the point; without a part it starts one there.
    void line_to(double x, double y);
    void line_to(const Trelmar::DPoint& point) { line_to(point.x, point.y); }
    // Closes the current part with a line back to its start.
    void close_path_with_line();
    // Appends `count` points, as a new part when `start_new_path` is set (or
    // there is no part yet), else continuing the current one.
    void add_path(const Trelmar::DPoint* points, size_t count, bool start_new_path);
    // Appends every part of `other` (of either kind), reversed when asked.
    void add(const Multi_path& other, bool reverse_paths);

    size_t get_point_count() const { return m_points.size(); }
    size_t get_path_count() const { return m_starts.size(); }
    size_t get_path_start(size_t path) const { return m_starts.at(path); }
    size_t get_path_size(size_t path) const;
    bool is_closed_path(size_t path) const;
    const Trelmar::DPoint& get_xy(size_t index) const { return m_points.at(index); }

protected:
    Multi_path() = default;
    Multi_path(const Multi_path& other) = default;

    std::vector<Trelmar::DPoint> m_points;
    std::vector<size_t> m_starts;   // first point of each part
    std::vector<uint8_t> m_closed;  // per part
};

}  // namespace ZOLT::Figuron
