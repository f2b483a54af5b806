// Conversions between engine geometries and geometry-library geometries for
// callers outside the geometry wrapper. Paths are read by the wrapper's own
// path walk (PathWalk.h).
#pragma once

#include "engine/geometry/Geometry.h"
#include "figuron/Envelope_2D.h"
#include "figuron/Geometry.h"

namespace ZOLT::Figuron::Interop {

class Converter {
public:
    // A path or multipath as one multipath, of areas when `polygon` is set,
    // else of lines; the two other switches are accepted for every value.
    // Null when the geometry cannot be read (curves, other kinds, no memory).
    static Ref<Geometry> ZKRGeometryToFiguron(IZKRGeometry* geometry, bool polygon, bool reserved1,
                                              bool reserved2);
    // A multipath back to an engine geometry made by `engine`: one outer
    // ring (with its holes) becomes a path, several a multipath with one
    // path per outer ring. The envelope, options and flags are accepted for
    // every value. An empty geometry gives S_FALSE and null.
    static HRESULT FiguronToZKRGeometry(const Geometry* geometry, IZKREngine* engine,
                                        const Envelope_2D* envelope, int options, int flags,
                                        bool reserved, IZKRGeometry** result);
};

}  // namespace ZOLT::Figuron::Interop
