// What several visitors ask of the objects they visit.
#pragma once

#include <functional>

#include "com/ComPtr.h"
#include "ostrivel/IZKRMarkerPlacementOp.h"
#include "ostrivel/MarkerTransformation.h"

namespace ZKR::Visitors {

// True when the object answers IZKRColorLock and is not locked.
bool IsColorUnlocked(IUnknown* object);

// The paint op of the op's placement (bit 1 fill: markers inside areas; bit 2
// stroke: markers along lines); 0 when the op has no placement.
LONG PlacementPaintOp(IZKRMarkerPlacementOp* op);

// Calls `each` with the marker transformation of every marker of the op's
// marker collection, in order; empty slots and markers without a marker
// transformation are skipped.
void ForEachPlacementMarker(IZKRMarkerPlacementOp* op,
                            const std::function<void(IZKRMarkerTransformation*)>& each);

// The width rule: the largest width wins while the result is not negative;
// a negative width is taken only while the result is still 0.
void TakeWidth(double width, double* result);
// The size rule: a positive value above the result replaces it.
void TakeSize(double size, double* result);

// (target / reference) * value with a positive reference, else the target.
inline double ScaledValue(double target, double reference, double value) {
    return reference > 0 ? (target / reference) * value : target;
}

}  // namespace ZKR::Visitors
