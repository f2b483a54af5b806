// Engine geometries as geometry wrappers, for intersection tests.
#pragma once

#include "com/ComPtr.h"
#include "engine/geometry/Geometry.h"
#include "ostrivel/FiguronWrapper.h"

namespace ZKR {

// A new geometry wrapper (created by class identifier) holding the geometry
// as IFiguronWrapper::CreateFrom converts it with the polygon flag and the
// tolerance; null when the geometry is null, the wrapper cannot be created
// or the conversion fails.
ComPtr<IFiguronWrapper> ConvertToFiguronWrapper(IZKRGeometry* geometry, VARIANT_BOOL polygon,
                                                double tolerance);

}  // namespace ZKR
