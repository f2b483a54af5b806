// The outline of a marker with a halo, shared by the marker classes: each
// path of the marker's outline followed by a copy of it widened by twice
// the halo size.
#pragma once

#include "com/ComPtr.h"
#include "engine/geometry/Geometry.h"

namespace ZKR {

// A new, empty multipath of the model's engine.
HRESULT CreateMultiPathLike(IZKRMultiPath* model, ComPtr<IZKRMultiPath>* created);

// Appends each path of `paths` to `target`, each followed by its copy
// widened with IZKRPath::Call39(2 * haloSize, 0, 0, 10, tolerance). The
// first failure ends the walk and is returned.
HRESULT AppendWithHaloCopies(IZKRMultiPath* paths, IZKRMultiPath* target, double haloSize,
                             double tolerance);

}  // namespace ZKR
