// The one buffer of the host polylines and polygons (IGeometryBuffer), on
// the geometry library's buffer function.
#pragma once

#include <vector>

#include "host/HostGeometry.h"
#include "host/HostSegmentData.h"

namespace ZKR {

// The buffer of `parts` (rings when `area`, else lines) by `distance` as a
// new host polygon with the spatial reference `reference` (may be null).
HRESULT BufferHostParts(const std::vector<HostPartSegments>& parts, bool area, double distance,
                        ISpatialReference* reference, IGeometry** buffer);

}  // namespace ZKR
