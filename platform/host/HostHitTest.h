// The hit test and segment gathering the host's paths, rings, polylines,
// polygons and bags share.
#pragma once

#include <vector>

#include "host/HostCurveInterfaces.h"
#include "host/HostSegmentData.h"

namespace ZKR {

// IHostHitTest::HitTest over the given parts (see there).
HRESULT HostHitTestParts(const std::vector<HostPartSegments>& parts, IHostPoint* query,
                         double radius, LONG partCode, IHostPoint* hitPoint, double* distance,
                         LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide,
                         VARIANT_BOOL* hit);

// Appends the parts of any geometry that answers IHostGeometryParts, read
// through its segment enumerator; other geometries add nothing.
HRESULT AppendHostParts(IUnknown* geometry, std::vector<HostPartSegments>& parts);

}  // namespace ZKR
