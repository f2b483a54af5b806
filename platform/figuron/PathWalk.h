// The walk that turns engine paths into geometry-library multipaths, shared
// by the geometry wrapper's converters and the interop converter. Each
// throws FiguronConversionError with its message when the path cannot be
// read.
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

ZOLT::Figuron::Ref<ZOLT::Figuron::Multi_path> ZKRPathToFiguron(bool polygon, IZKRPath* path);

ZOLT::Figuron::Ref<ZOLT::Figuron::Multi_path> SimplePathToFiguron(const Trelmar::SimplePath& path,
                                                                  bool polygon);

}  // namespace ZKR
