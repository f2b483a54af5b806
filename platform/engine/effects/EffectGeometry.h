// What the engine's own geometric effects share: reading the paths of a
// geometry into the geometry library, writing areas back as engine paths,
// and the common end of Apply (clip, no output, the enumerator).
#pragma once

#include <functional>
#include <vector>

#include "com/ComPtr.h"
#include "engine/geometry/Geometry.h"
#include "figuron/Polygon.h"
#include "figuron/Polyline.h"
#include "trelmar/DPoint.h"

namespace ZKR::EffectGeometry {

// One figure of a path, its curves flattened.
struct Figure {
    std::vector<Trelmar::DPoint> points;
    bool closed = false;
};

// The figures of `path` with curves flattened within `tolerance`; the path
// itself is left as it is. `winding` (optional) receives whether the path
// fills by the non-zero winding rule.
HRESULT ReadFigures(IZKRPath* path, double tolerance, std::vector<Figure>* figures,
                    bool* winding = nullptr);

// The closed figures as one area under the path's fill rule, and the open
// ones as lines.
HRESULT ReadShapes(IZKRPath* path, double tolerance, ZOLT::Figuron::Polygon* area,
                   ZOLT::Figuron::Polyline* lines);

// Calls `each` with the geometry when it is a path, with every path of a
// multipath in order; stops at the first failure. Other kinds:
// ZKR_E_UNSUPPORTEDGEOMETRY.
HRESULT ForEachPath(IZKRGeometry* geometry, const std::function<HRESULT(IZKRPath*)>& each);

// Appends one new path of `engine` per outer ring of the area, holding that
// ring and its holes.
HRESULT AppendPolygons(IZKREngine* engine, const ZOLT::Figuron::Polygon& area,
                       std::vector<ComPtr<IZKRGeometry>>* output);

// Polls the tracker (may be null): a stop gives ZKR_E_CANCELED.
HRESULT Poll(ICancelTracker* tracker);

// The end of Apply: leaves out geometries whose bounds miss the clip (null
// or empty: none), then answers E_INVALIDARG when nothing is left, else the
// enumerator over what is.
HRESULT FinishApply(std::vector<ComPtr<IZKRGeometry>> output, const Trelmar::DRect* clip,
                    IZKRGeometryEnumerator** result);

}  // namespace ZKR::EffectGeometry
