// A polygon's outer outline grown by a distance: the holes are dropped, the
// outer rings united, and the result buffered (the one buffer function of
// the geometry library).
#pragma once

#include "engine/geometry/Geometry.h"
#include "host/CancelTracker.h"

namespace ZKR {

// The outline of `geometry` (a path or multipath taken as an area) in a new
// geometry from the geometry's engine; `tracker` may be null. E_FAIL when
// the geometry cannot be read (curves, other kinds), S_FALSE with null
// when nothing is left.
HRESULT QueryPolygonExternalOutline(IZKRGeometry* geometry, double value, ICancelTracker* tracker,
                                    double tolerance, IZKRGeometry** outline);

}  // namespace ZKR
