// The symbol support library's host-to-engine geometry converter: turns a
// host geometry into the engine geometry that symbols draw and test, cut to
// a clip rectangle when one is given.
//
//   host type                      engine geometry
//   point, multipoint              multipoint (z kept when the host's is z-aware)
//   polyline, path                 path, one open figure per visible run of a part
//   line segment                   path of one segment (cut to the clip)
//   polygon, ring, envelope        path of closed figures (rings cut to the rectangle)
//   bag                            multipath of its line and area elements, or
//                                  multipoint of its point elements (nested bags
//                                  are opened); points mixed with lines or areas
//                                  are refused with ZKR_E_UNSUPPORTEDGEOMETRY
//
// Bezier segments of host paths and rings come back as engine Bezier
// segments; a part the clip rectangle cuts is flattened first and cut as
// straight lines.
//
// Points with a NaN or infinite coordinate are left out. When nothing is
// left (an empty geometry, or everything outside the clip) the result is
// S_OK with a null geometry. An empty clip rectangle clips nothing.
#pragma once

#include "com/Unknown.h"
#include "engine/geometry/Geometry.h"
#include "host/HostGeometry.h"
#include "trelmar/DRect.h"

// How the areas of converted polygons are filled: the fill rule of the
// engine paths made (even-odd, or non-zero winding).
enum zoltZKRFillMode : ULONG {
    zoltZKRFillModeAlternate = 0,
    zoltZKRFillModeWinding = 1,
};

namespace ZKR {

class ABConverter {
public:
    // With `useProcessEngine` a conversion that is given no engine makes its
    // geometries with the process's engine; without it a missing engine is
    // E_INVALIDARG.
    explicit ABConverter(bool useProcessEngine) : m_useProcessEngine(useProcessEngine) {}

    // `clip` (null: none) is in the host geometry's coordinates. `buffer`
    // (null, or `bufferSize` bytes the caller lends) is used as working
    // memory for the points read from the host geometry. `result` receives
    // the new geometry, or null when nothing is left.
    HRESULT PlexorGeometryToZKR(IZKREngine* engine, IGeometry* geometry, const Trelmar::DRect* clip,
                                BYTE* buffer, LONG bufferSize, IZKRGeometry** result) const;
    HRESULT PlexorGeometryToZKR(IZKREngine* engine, IGeometry* geometry, const Trelmar::DRect* clip,
                                BYTE* buffer, LONG bufferSize, zoltZKRFillMode fillMode,
                                IZKRGeometry** result) const;

private:
    bool m_useProcessEngine;
};

}  // namespace ZKR
