// Engine geometries to geometry-library geometries. Each converter throws
// FiguronConversionError with its message when the geometry cannot be read;
// the wrapper turns that into a report and E_FAIL.
#pragma once

#include <stdexcept>

#include "engine/geometry/Geometry.h"
#include "figuron/Geometry.h"
#include "figuron/Multi_path.h"
#include "trelmar/SimplePath.h"

namespace ZKR {

class FiguronConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A polygon (when `polygon`) or a polyline of a path without curves, read
// from whichever storage form the path currently holds.
ZOLT::Figuron::Ref<ZOLT::Figuron::Multi_path> ZKRPathToFiguron(bool polygon, IZKRPath* path);

// A polygon or a polyline of the vertices of a vertex-list path.
ZOLT::Figuron::Ref<ZOLT::Figuron::Multi_path> SimplePathToFiguron(const Trelmar::SimplePath& path,
                                                                  bool polygon);

// A point (none or one vertex) or a multipoint of a multipoint's vertices.
ZOLT::Figuron::Ref<ZOLT::Figuron::Geometry> ZKRMultipointToFiguron(IZKRMultiPoint* multipoint);

}  // namespace ZKR
