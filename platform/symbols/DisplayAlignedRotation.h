// The symbol support library's display-aligned rotation: the angle by which
// the canvas shows the map rotated. Patterns subtract it so that their
// hatch lines, grids and tiles keep their angle on the map page rather
// than on the screen.
#pragma once

#include "engine/canvas/IZKRCanvas.h"

namespace ZKR {

// The rotation in radians (counter-clockwise) of the canvas's map
// transformation; 0 for a null canvas, when the transformation cannot be
// read or when it has no rotation part.
double GetDisplayAlignedRotation(IZKRCanvas* canvas);

}  // namespace ZKR
