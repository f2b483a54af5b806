// Engine geometries to geometry-library geometries. Each converter throws
// FiguronConversionError with its message when the geometry cannot be read;
// the wrapper turns that into a report and E_FAIL.
#pragma once

#include "engine/geometry/Geometry.h"
#include "figuron/Geometry.h"
#include "figuron/PathWalk.h"

namespace ZKR {

ZOLT::Figuron::Ref<ZOLT::Figuron::Geometry> ZKRMultipointToFiguron(IZKRMultiPoint* multipoint);

}  // namespace ZKR
