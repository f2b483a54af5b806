// A single point; empty until it is given coordinates.
#pragma once

#include "figuron/Geometry.h"
#include "trelmar/DPoint.h"

namespace ZOLT::Figuron {

// Emptiness lives in the coordinates themselves, so passing a NaN to the constructor or to set_xy
// also gives an empty point.
class Point final : public Geometry {
public:
    Point();
    Point(double x, double y);
    Point(const Point& other) = default;

    Geometry_type get_type() const override { return Geometry_type::point; }
    bool is_empty() const override;
    void query_envelope_2D(Envelope_2D& envelope) const override;
    Ref<Geometry> clone() const override;
    void apply_transformation(const Trelmar::Transformation2D& transformation) override;

    void set_xy(double x, double y);
    void set_empty();
    // NaN coordinates while empty.
    Trelmar::DPoint get_xy() const { return m_xy; }

private:
    std::shared_ptr<detail::Boost_form> build_form() const override;

    // Follow each change with invalidate_form(), or a form built earlier would go on describing
    // the old position.
    Trelmar::DPoint m_xy;
};

}  // namespace ZOLT::Figuron
