/*
 * Offers a snap system the displaced position of a marker, and does nothing when the marker has no
 * displacement.
 */
#include "markers/MarkerSnapPoint.h"

#include "com/ComPtr.h"
#include "ostrivel/IZKRSnapSystem2D.h"

namespace ZKR {

HRESULT AddMarkerSnapPoint(IZKRSnapSystem2D* snapSystem, const Trelmar::DPoint& at,
                           const MarkerDisplacement& displacement,
                           const Trelmar::Transformation2D* transform, double pointValue,
                           SHORT hasPointValue, SHORT* pbSnapped) {
    // The shears only decide whether a point is offered; the position comes from the offsets
    // alone. A point (10, 20) with offsets (2, -1) gives (12, 19), before the transformation.
    if (displacement.offsetX == 0.0 && displacement.offsetY == 0.0 && displacement.shearX == 0.0 &&
        displacement.shearY == 0.0)
        return S_FALSE;
    // The translation of the shear matrix placed at the displaced point.
    Trelmar::DPoint snapPoint{at.x + displacement.offsetX, at.y + displacement.offsetY};
    if (transform)
        snapPoint = transform->Apply(snapPoint);
    const ComPtr<IZKRSnapSystem2DInternal2> internal =
        QueryAs<IZKRSnapSystem2DInternal2>(snapSystem);
    if (!internal)
        return E_NOINTERFACE;
    // The flag is written only after this succeeds.
    const HRESULT hr = internal->AddPoint(&snapPoint, pointValue, hasPointValue);
    if (FAILED(hr))
        return hr;
    *pbSnapped = VARIANT_TRUE;
    return S_OK;
}

}  // namespace ZKR
