// Cutting lines and rings to an axis-parallel rectangle (edges included), as
// the host geometry converter does with its clip.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "trelmar/DPoint.h"
#include "trelmar/DRect.h"

namespace ZKR {

// The part of the segment a-b inside the rectangle, as parameters
// 0 <= t0 <= t1 <= 1 along it; none when it misses. The rectangle must not
// be empty.
std::optional<std::pair<double, double>> ClipSegment(const Trelmar::DPoint& a,
                                                     const Trelmar::DPoint& b,
                                                     const Trelmar::DRect& rect);

// The ring (closed implicitly) cut to the rectangle: a single ring that
// follows the rectangle's edges where the input leaves it. Fewer than three
// points when nothing of the area is left. The rectangle must not be empty.
std::vector<Trelmar::DPoint> ClipRing(const std::vector<Trelmar::DPoint>& ring,
                                      const Trelmar::DRect& rect);

}  // namespace ZKR
