#include "figuron/Spatial_reference.h"

namespace ZOLT::Figuron {

void Spatial_reference_precision_descriptor::initialize_2D(const Envelope_2D& extent,
                                                           double xy_tolerance) {
    m_extent = extent;
    m_tolerance = xy_tolerance > 0.0 ? xy_tolerance : 0.0;  // NaN fails the test too
}

}  // namespace ZOLT::Figuron
