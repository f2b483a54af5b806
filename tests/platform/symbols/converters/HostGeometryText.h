// Host geometries written as short text, so that tests compare whole
// results at once:
//   point(3 4)   point(3 4 z7)   multipoint(0 0,1 2)
//   polyline(0 0,5 0|0 1,0 9)    polygon(0 0,4 0,4 4)    bag[...; ...]
// A geometry that does not answer what its type promises reads "broken".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "host/HostGeometry.h"

namespace zolt::test {

// %g keeps six significant digits and drops trailing zeros, so 3.0 reads "3" and 0.1 + 0.2 reads
// "0.3". Expected texts stay short and tiny rounding errors vanish, but so do real differences
// beyond the sixth digit: 1234567 reads "1.23457e+06".
inline std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Takes IUnknown so that it serves a multipoint as well as the single parts of a polyline or
// polygon. Without points it returns an empty text, which differs from "broken".
inline std::string PointsText(IUnknown* geometry) {
    ComPtr<IHostPointCollection> points = QueryAs<IHostPointCollection>(geometry);
    LONG count = 0;
    if (!points || FAILED(points->get_PointCount(&count)))
        return "broken";
    std::vector<Trelmar::DPoint> xy(static_cast<size_t>(count));
    // An empty vector may have a null data pointer, so with no points the query is skipped.
    if (count > 0 && FAILED(points->Query18(0, count, xy.data())))
        return "broken";
    std::string text;
    for (const Trelmar::DPoint& p : xy)
        text += (text.empty() ? "" : ",") + Number(p.x) + " " + Number(p.y);
    return text;
}

// Picks the form of the text by the geometry type. A bag calls this function again for each part,
// so bags may be nested. A failure inside a part shows up in its place, as in "polyline(broken)",
// and does not replace the whole text.
inline std::string HostGeometryText(IGeometry* geometry) {
    if (!geometry)
        return "null";
    LONG type = zoltGeometryNull;
    if (FAILED(geometry->get_GeometryType(&type)))
        return "broken";
    switch (type) {
        case zoltGeometryPoint: {
            ComPtr<IHostPoint> point = QueryAs<IHostPoint>(geometry);
            ComPtr<IHostGeometryFlags> flags = QueryAs<IHostGeometryFlags>(geometry);
            double x = 0, y = 0, z = 0;
            VARIANT_BOOL aware = VARIANT_FALSE;
            // The z value is read even when the point is not z aware and it will not be printed,
            // so a point that cannot answer Query21 is reported in either case.
            if (!point || !flags || FAILED(point->QueryCoords(&x, &y)) ||
                FAILED(flags->get_Aware3(&aware)) || FAILED(point->Query21(&z)))
                return "broken";
            return "point(" + Number(x) + " " + Number(y) + (aware ? " z" + Number(z) : "") + ")";
        }
        case zoltGeometryMultipoint:
            return "multipoint(" + PointsText(geometry) + ")";
        case zoltGeometryPolyline:
        case zoltGeometryPolygon:
        case zoltGeometryBag: {
            ComPtr<IGeometryCollection> parts = QueryAs<IGeometryCollection>(geometry);
            LONG count = 0;
            if (!parts || FAILED(parts->get_GeometryCount(&count)))
                return "broken";
            std::string inner;
            for (LONG i = 0; i < count; ++i) {
                ComPtr<IGeometry> part;
                if (FAILED(parts->get_Geometry(i, part.Put())))
                    return "broken";
                // The index decides about the separator and not whether inner is empty: a first
                // part without points adds no text but must still be seen, as in "polyline(|0 0,1
                // 1)".
                if (i > 0)
                    inner += type == zoltGeometryBag ? "; " : "|";
                inner +=
                    type == zoltGeometryBag ? HostGeometryText(part.Get()) : PointsText(part.Get());
            }
            if (type == zoltGeometryBag)
                return "bag[" + inner + "]";
            return (type == zoltGeometryPolyline ? "polyline(" : "polygon(") + inner + ")";
        }
        default:
            return "type " + std::to_string(type);
    }
}

}  // namespace zolt::test
