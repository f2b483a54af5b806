// An ordered set of points.
#pragma once

#include <vector>

#include "figuron/Geometry.h"
#include "trelmar/DPoint.h"

namespace ZOLT::Figuron {

// Stores points in the order they were added, duplicates included, and offers them to the
// operators as a form of dimension 0. Adding or mapping points drops the cached form, which is
// rebuilt on the next request.
class Multi_point final : public Geometry {
public:
    Multi_point() = default;
    Multi_point(const Multi_point& other) = default;

    Geometry_type get_type() const override { return Geometry_type::multi_point; }
    bool is_empty() const override { return m_points.empty(); }
    void query_envelope_2D(Envelope_2D& envelope) const override;
    Ref<Geometry> clone() const override;
    void apply_transformation(const Trelmar::Transformation2D& transformation) override;

    // Leaves the points as they are, so the built form can stay.
    void reserve(size_t point_count) { m_points.reserve(point_count); }
    void add(double x, double y);
    void add(const Trelmar::DPoint& point) { add(point.x, point.y); }
    size_t get_point_count() const { return m_points.size(); }
    // Throws std::out_of_range past the end.
    const Trelmar::DPoint& get_xy(size_t index) const { return m_points.at(index); }

private:
    std::shared_ptr<detail::Boost_form> build_form() const override;

    std::vector<Trelmar::DPoint> m_points;
};

}  // namespace ZOLT::Figuron
