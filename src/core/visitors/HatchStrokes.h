// The ops of a hatch pattern's stroke collection, in order.
#pragma once

#include <functional>

#include "com/ComPtr.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimplePaintingOp.h"

namespace ZKR::Visitors {

// Calls `each` for every op of the hatch pattern's stroke collection;
// empty slots are skipped.
void ForEachHatchStroke(IZKRHatchPattern* hatch,
                        const std::function<void(IZKRSimplePaintingOp*)>& each);

}  // namespace ZKR::Visitors
