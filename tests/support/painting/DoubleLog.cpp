/*
 * Turns a geometry into short log text: null gives "none", otherwise a kind word and the bounding
 * box, with "geometry" standing for kinds other than path and multipath.
 */
#include "support/painting/DoubleLog.h"

namespace ZKRTest {

std::string DescribeGeometry(IZKRGeometry* geometry) {
    if (!geometry)
        return "none";
    LONG type = 0;
    geometry->get_GeometryType(&type);
    Trelmar::DRect bounds;
    geometry->QueryBounds(&bounds);
    const char* kind = type == zoltZKRGeometryTypePath        ? "path"
                       : type == zoltZKRGeometryTypeMultiPath ? "multipath"
                                                              : "geometry";
    return std::string(kind) + " " + ZKR::CanvasFormat::Rect(&bounds);
}

}  // namespace ZKRTest
