// The outline that markers of a placement clipped by its geometry collected,
// cut to that geometry.
#pragma once

#include "com/ComPtr.h"
#include "engine/geometry/Geometry.h"

namespace ZKR {

// `cut` is the part of `collected` inside `geometry`, made by the collected
// outline's engine; null when nothing is inside. E_FAIL when the geometry
// cannot be read.
HRESULT CutOutlineToGeometry(IZKRGeometry* geometry, IZKRMultiPath* collected,
                             ComPtr<IZKRMultiPath>* cut);

}  // namespace ZKR
