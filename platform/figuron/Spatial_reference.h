// Spatial reference: for the operators, the precision within which two
// geometries count as meeting.
#pragma once

#include "figuron/Envelope_2D.h"

namespace ZOLT::Figuron {

class Spatial_reference_precision_descriptor {
public:
    // The extent the coordinates lie in and the xy tolerance; a negative or
    // NaN tolerance counts as 0.
    void initialize_2D(const Envelope_2D& extent, double xy_tolerance);
    const Envelope_2D& get_extent() const { return m_extent; }
    double get_xy_tolerance() const { return m_tolerance; }

private:
    Envelope_2D m_extent;
    double m_tolerance = 0.0;
};

class Spatial_reference {
public:
    explicit Spatial_reference(const Spatial_reference_precision_descriptor& precision)
        : m_precision(precision) {}
    const Spatial_reference_precision_descriptor& get_precision_descriptor() const {
        return m_precision;
    }
    double get_tolerance() const { return m_precision.get_xy_tolerance(); }

private:
    Spatial_reference_precision_descriptor m_precision;
};

}  // namespace ZOLT::Figuron
