// The symbol support library's classification of host geometry types: one
// flag word per type code 0 to 17 (IGeometry::get_GeometryType), telling
// callers what a geometry of that type is made of and which interfaces it
// answers.
#pragma once

#include "com/Types.h"

namespace ZKR {

class GeometryHelper {
public:
    enum : ULONG {
        c_OneDimensional = 0x01,   // a line
        c_SingleSegment = 0x02,    // one segment: IHostTransform::Query33 gives its end points
        c_PathParts = 0x10,        // made of path parts (paths or rings)
        c_Area = 0x20,             // encloses an area
        c_ZeroDimensional = 0x40,  // points
        c_HasParts = 0x80,         // answers IHostGeometryParts
    };

    static constexpr LONG c_TypeCount = 18;

    // Indexed by the host type: point and multipoint 0x40; polyline and
    // path 0x91; polygon and ring 0xB1; envelope 0x21; the line segment
    // (13) and the curved segments (14 to 16) 0x03; the bag and every
    // other type 0.
    static const ULONG c_flags[c_TypeCount];

    // The flag word of a type, 0 for a type outside the table (a host may
    // report any number).
    static ULONG FlagsOf(LONG type) { return type >= 0 && type < c_TypeCount ? c_flags[type] : 0; }
};

}  // namespace ZKR
