// A hit test point against the geometry of a placement that is clipped as a
// whole: the point and tolerance of the request, and the same carried by
// the inverse of the canvas's local transformation, so straight paths are
// tested where they are and curved ones after the canvas flattened them.
#pragma once

#include "com/ComPtr.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Geometry.h"
#include "trelmar/DPoint.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

// The larger length that the transformation gives the two unit diagonal
// vectors: how far a tolerance reaches through it.
double DiagonalScale(const Trelmar::Transformation2D& t);

struct ClipPointTest {
    ClipPointTest(IZKRCanvas* canvas, const Trelmar::DPoint& point, double tolerance);

    // S_OK when the point lies inside the path, S_FALSE when not, or the
    // code of a failing call.
    HRESULT TestPath(IZKRPath* path) const;

    Trelmar::Transformation2D m_transformation;
    Trelmar::Transformation2D m_inverse;
    Trelmar::DPoint m_point;
    double m_tolerance;
    Trelmar::DPoint m_mappedPoint;
    double m_mappedTolerance;
    ComPtr<IZKRCanvas> m_ipCanvas;
};

}  // namespace ZKR
