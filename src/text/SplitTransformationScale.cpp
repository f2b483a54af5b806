/*
 * Takes the length of each row as a scale factor and leaves the translation in the rest.
 */
#include "text/SplitTransformationScale.h"

#include <cmath>

namespace ZKR {

void SplitTransformationScale(const Trelmar::Transformation2D& t, Trelmar::Transformation2D& scale,
                              Trelmar::Transformation2D& rest) {
    const double sx = std::sqrt(t.m11 * t.m11 + t.m12 * t.m12);
    const double sy = std::sqrt(t.m21 * t.m21 + t.m22 * t.m22);
    scale = Trelmar::Transformation2D(sx, 0.0, 0.0, 0.0, sy, 0.0);
    // The rows (2, 0) and (0, 3) give the factors 2 and 3 and leave (1, 0) and (0, 1) here.
    rest = Trelmar::Transformation2D(t.m11 / sx, t.m12 / sy, t.dx, t.m21 / sx, t.m22 / sy, t.dy);
}

}  // namespace ZKR
