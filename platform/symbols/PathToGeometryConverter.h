// The symbol support library's engine-to-host path converter: turns an
// engine path into host geometries. Bezier segments stay Bezier segments of
// the host paths and rings; z values are not carried (engine paths have
// none).
//
// By default the closed figures of the path become the rings of one host
// polygon and the open figures the parts of one host polyline, so a path
// gives one geometry, or two when it mixes areas and lines (in the order of
// their first figures), or none when it has no figures. Polygons and
// polylines are made by class identifier (CLSID_HostPolygon,
// CLSID_HostPolyline); a failure to make one is returned.
#pragma once

#include <vector>

#include "com/ComPtr.h"
#include "engine/geometry/Geometry.h"
#include "host/HostGeometry.h"

namespace ZKR {

class PathToGeometryConverter {
public:
    // Appends the host geometries of `path` to `geometries`, each given the
    // spatial reference (which may be null). On failure nothing is appended.
    //   splitFigures   every figure becomes a polygon or polyline of its own;
    //   closedAsLines  closed figures become closed polyline parts (their
    //                  first point repeated at the end) instead of rings.
    // A figure of one point is left out; a closed figure of fewer than three
    // points is taken as an open line.
    HRESULT ZKRPathToPlexorGeometry(IZKRPath* path, bool splitFigures, bool closedAsLines,
                                    ISpatialReference* reference,
                                    std::vector<ComPtr<IGeometry>>* geometries) const;
};

}  // namespace ZKR
