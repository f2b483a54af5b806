// The symbol support library's area hit test of a path.
#pragma once

#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Geometry.h"

namespace ZKR {

// Whether the device point lies in the area of the path (its fill rule,
// every figure taken as closed) or within `tolerance` device units of its
// outline. `deviceSpace` says the path is in device units already;
// otherwise a copy mapped by the canvas's current transformation is tested.
// S_OK with -1 on a hit, S_FALSE with 0 otherwise; E_POINTER for a null
// argument; failures of the canvas or the path are returned.
HRESULT HitTestPath(const Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                    IZKRPath* path, bool deviceSpace, VARIANT_BOOL* result);

}  // namespace ZKR
