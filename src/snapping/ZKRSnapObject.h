// A snap object the snap system keeps until the next ClearSnapObjects: a
// path, a point, an axis line or a grid gathered for one request or for all.
#pragma once

#include <cstdint>

#include "com/ComPtr.h"
#include "engine/geometry/Geometry.h"
#include "trelmar/DPoint.h"

namespace ZKR {

enum ZKRSnapObjectKind : ULONG {
    ZKRSnapObjectNone = 0,
    ZKRSnapObjectPath = 1,
    ZKRSnapObjectPoint = 2,
    ZKRSnapObjectAxisLine = 3,
    ZKRSnapObjectGrid = 4,
};

// A value record: copying it adds a reference to Path, destroying it
// releases that reference. The member defaults are where every adding
// operation starts.
struct ZKRSnapObject {
    ULONG Kind = ZKRSnapObjectNone;
    // The request the object was gathered for; -1 (and, at run time, any
    // index outside the request array) means every request.
    LONG RequestIndex = -1;
    // Path is in map units and goes to page units before curve snapping.
    bool PathInMapUnits = false;
    // Stored while the current snap request type was 1; always set for axis lines and grids.
    bool AddedForGeometry = false;
    ULONG SnapTypes = 0;  // zoltZKRSnapType mask the object may give
    ComPtr<IZKRGeometry> Path;
    Trelmar::DPoint Point{0.0, 0.0};  // page units
    double Z = 0.0;
    SHORT HasZ = 0;
    double AxisCoordinate = 0.0;  // map units
    // Horizontal: y equals the coordinate; otherwise x does.
    bool AxisHorizontal = true;
    Trelmar::DPoint GridOrigin{0.0, 0.0};  // map units
    double GridOriginZ = 0.0;
    double GridSpacing = 0.0;  // map units, both grid directions
    double GridAngle = 0.0;    // radians
    // The angle alone turns the grid; otherwise the grid frame also turns
    // with the state's secondary transformation.
    bool GridAngleAbsolute = false;
    LONG Id1 = -1;
    int64_t Id2 = -1;
};

}  // namespace ZKR
