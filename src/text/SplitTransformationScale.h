// Separates the scale from a transformation, for the painter's layout and
// queries: the estimated text bounds are scaled by the scale part and the
// background outlines mapped by the rest.
#pragma once

#include "trelmar/Transformation2D.h"

namespace ZKR {

// t = (m11, m12, dx, m21, m22, dy): scale = (sx, 0, 0, 0, sy, 0) with the
// row norms sx = |(m11, m12)| and sy = |(m21, m22)|; rest = t with its
// first column divided by sx and its second by sy, so that rest applied
// after scale gives t back. The pair separates scale from rotation exactly
// only without rotation or with a uniform scale. A zero row is not guarded
// against: its factor is 0 and rest gets non-finite entries.
void SplitTransformationScale(const Trelmar::Transformation2D& t, Trelmar::Transformation2D& scale,
                              Trelmar::Transformation2D& rest);

}  // namespace ZKR
