// The point a marker offers a snap system for itself. A marker drawn on its
// point adds nothing the geometry does not offer; one displaced by its
// offsets, or sheared, offers the displaced point, mapped by the caller's
// transformation.
#pragma once

#include "com/Types.h"
#include "trelmar/DPoint.h"
#include "trelmar/Transformation2D.h"

struct IZKRSnapSystem2D;

namespace ZKR {

// The marker's own offsets and shears.
struct MarkerDisplacement {
    double offsetX = 0.0;
    double offsetY = 0.0;
    double shearX = 0.0;
    double shearY = 0.0;
};

// S_FALSE and nothing added for a marker without offsets or shears;
// otherwise the displaced point (mapped by `transform` when given) is added
// with the point value and its flag, *pbSnapped set, S_OK. E_NOINTERFACE
// for a snap system that takes no points; an AddPoint failure is returned.
// The caller has checked the pointers.
HRESULT AddMarkerSnapPoint(IZKRSnapSystem2D* snapSystem, const Trelmar::DPoint& at,
                           const MarkerDisplacement& displacement,
                           const Trelmar::Transformation2D* transform, double pointValue,
                           SHORT hasPointValue, SHORT* pbSnapped);

}  // namespace ZKR
