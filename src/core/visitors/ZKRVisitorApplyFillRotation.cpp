/*
 * Turns area fills by adding one angle to the rotation already stored. A fill op only opens its
 * children, so that its pattern reaches VisitPattern, where the change is made; a placement that
 * paints areas has its markers turned on the spot, with no descent into them. Other ops are left
 * alone together with what lies below them, and the walk is not stopped early.
 */
#include "core/visitors/ZKRVisitorApplyFillRotation.h"

#include "core/visitors/VisitorSupport.h"
#include "ostrivel/IZKRFillOp.h"
#include "ostrivel/IZKRMarkerPlacementOp.h"
#include "ostrivel/IZKRPattern.h"

namespace ZKR {

namespace {

// Relative, so a second walk turns the object again. A stored 350 with an angle of 20 becomes 370;
// the sum is not wrapped. When the rotation can't be read nothing is written, as the bare angle
// would otherwise replace it.
template <class Rotatable>
void AddRotation(Rotatable* object, double angle) {
    double rotation = 0.0;
    if (SUCCEEDED(object->get_Rotation(&rotation)))
        object->put_Rotation(rotation + angle);
}

}  // namespace

HRESULT ZKRVisitorApplyFillRotation::VisitPattern(IZKRPattern* pattern, short* pbVisitChildren,
                                                  short* pbStop) {
    SetVisitFlag(pbVisitChildren, false);
    SetVisitFlag(pbStop, false);
    if (pattern == nullptr)
        return S_OK;
    // The first interface answered decides, so one pattern is turned once at most.
    if (const auto markerPattern = QueryAs<IZKRMarkerPattern>(pattern))
        AddRotation(markerPattern.Get(), m_angle);
    else if (const auto hatch = QueryAs<IZKRHatchPattern>(pattern))
        AddRotation(hatch.Get(), m_angle);
    else if (const auto tiled = QueryAs<IZKRTiledPattern>(pattern))
        AddRotation(tiled.Get(), m_angle);
    return S_OK;
}

HRESULT ZKRVisitorApplyFillRotation::VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren,
                                                     short* pbStop) {
    SetVisitFlag(pbVisitChildren, false);
    SetVisitFlag(pbStop, false);
    if (op == nullptr)
        return S_OK;
    if (QueryAs<IZKRFillOp>(op)) {
        SetVisitFlag(pbVisitChildren, true);
    } else if (const auto placementOp = QueryAs<IZKRMarkerPlacementOp>(op)) {
        if (Visitors::PlacementPaintOp(placementOp.Get()) & zoltZKRPaintOpFill)
            Visitors::ForEachPlacementMarker(
                placementOp.Get(),
                [&](IZKRMarkerTransformation* marker) { AddRotation(marker, m_angle); });
    }
    return S_OK;
}

}  // namespace ZKR
