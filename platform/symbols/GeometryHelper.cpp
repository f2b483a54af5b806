/*
 * Defines a constant table that gives the trait bits of a geometry type by its number, with 0 for
 * types that have none.
 */
#include "symbols/GeometryHelper.h"

namespace ZKR {

namespace {
constexpr ULONG c_Point = GeometryHelper::c_ZeroDimensional;
constexpr ULONG c_Line =
    GeometryHelper::c_HasParts | GeometryHelper::c_PathParts | GeometryHelper::c_OneDimensional;
// A polygon has each bit of a line plus the area bit, so a test for lines alone must also check
// that c_Area is clear.
constexpr ULONG c_Polygon = c_Line | GeometryHelper::c_Area;
constexpr ULONG c_Envelope = GeometryHelper::c_Area | GeometryHelper::c_OneDimensional;
constexpr ULONG c_Segment = GeometryHelper::c_SingleSegment | GeometryHelper::c_OneDimensional;
}  // namespace

// The position is the type number, so unused numbers keep their 0 rows to hold later types in
// place.
const ULONG GeometryHelper::c_flags[c_TypeCount] = {
    0,           // 0 null
    c_Point,     // 1 point
    c_Point,     // 2 multipoint
    c_Line,      // 3 polyline
    c_Polygon,   // 4 polygon
    c_Envelope,  // 5 envelope
    c_Line,      // 6 path
    c_Polygon,   // 7 ring
    0,           // 8
    0,           // 9
    0,           // 10
    0,           // 11
    0,           // 12
    c_Segment,   // 13 line segment
    c_Segment,   // 14 curved segments
    c_Segment,   // 15
    c_Segment,   // 16
    0,           // 17 bag
};

}  // namespace ZKR
