#include "symbols/DisplayAlignedRotation.h"

#include <cmath>

namespace ZKR {

double GetDisplayAlignedRotation(IZKRCanvas* canvas) {
    if (!canvas)
        return 0.0;
    Trelmar::Transformation2D map;
    if (FAILED(canvas->get_MapTransformation(&map)))
        return 0.0;
    // The image of the x axis gives the angle; a degenerate matrix has none.
    if (map.m11 == 0.0 && map.m21 == 0.0)
        return 0.0;
    const double angle = std::atan2(map.m21, map.m11);
    return std::isfinite(angle) ? angle : 0.0;
}

}  // namespace ZKR
