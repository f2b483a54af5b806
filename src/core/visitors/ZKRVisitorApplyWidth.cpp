/*
 * Rescales a symbol's line sizes in place by the ratio of m_width to m_reference, two values that
 * stay fixed for the whole walk. The painting-op visit deals with strokes and marker placement ops
 * itself and closes their children to the walk, so the effects, placements and markers they own
 * are scaled there and not a second time by the other two visits. Those two serve effects and
 * placements that the walk hands over directly.
 */
#include "core/visitors/ZKRVisitorApplyWidth.h"

#include "core/visitors/VisitorSupport.h"
#include "ostrivel/IZKRFillOp.h"
#include "ostrivel/IZKRGeometricEffect.h"
#include "ostrivel/IZKRMarkerPlacementOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRStrokeOp.h"

namespace ZKR {

ZKRVisitorApplyWidth::ZKRVisitorApplyWidth(double width, double reference)
    : m_width(width), m_reference(reference) {}

HRESULT ZKRVisitorApplyWidth::VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren,
                                              short* pbStop) {
    SetVisitFlag(pbVisitChildren, true);
    SetVisitFlag(pbStop, false);
    if (op == nullptr) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    // The 0.0 stands for "no usable reference"; the uses of ratio below repeat the test on
    // m_reference, so nothing is scaled to nothing.
    const double ratio = m_reference > 0 ? m_width / m_reference : 0.0;
    if (QueryAs<IZKRStrokeOp>(op)) {
        SetVisitFlag(pbVisitChildren, false);
        const auto stroke = QueryAs<IZKRSimpleStrokeOp>(op);
        if (!stroke)
            return S_OK;
        // The walk does not enter the stroke, so its effect is scaled here, even when the width
        // below stays as it is.
        ComPtr<IZKRGeometricEffect> effect;
        stroke->get_GeometricEffect(effect.Put());
        if (effect && m_reference > 0)
            effect->Scale(ratio);
        // A negative new width is written unscaled, also over a stroke whose own width is
        // negative.
        if (m_width < 0) {
            stroke->put_Width(m_width);
            return S_OK;
        }
        // With width 6 and reference 3 a stroke of 1.5 becomes 3; with reference 0 it becomes 6. A
        // width that cannot be read is left alone.
        double current = 0.0;
        // A negative width is the stroke's own setting and stays.
        if (SUCCEEDED(stroke->get_Width(&current)) && !(current < 0))
            stroke->put_Width(Visitors::ScaledValue(m_width, m_reference, current));
        return S_OK;
    }
    if (QueryAs<IZKRFillOp>(op)) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    if (const auto placementOp = QueryAs<IZKRMarkerPlacementOp>(op)) {
        SetVisitFlag(pbVisitChildren, false);
        // The paint op is a set of bits: a placement that has the stroke bit among others is
        // scaled too.
        if (!(Visitors::PlacementPaintOp(placementOp.Get()) & zoltZKRPaintOpStroke))
            return S_OK;
        ComPtr<IZKRMarkerPlacement> placement;
        placementOp->get_MarkerPlacement(placement.Put());
        ComPtr<IZKRGeometricEffect> effect;
        placementOp->get_GeometricEffect(effect.Put());
        if (m_reference > 0) {
            if (placement)
                placement->Scale(ratio);
            if (effect)
                effect->Scale(ratio);
        }
        // Markers are resized even without a reference and then get m_width as their height, while
        // the placement and effect above keep their sizes.
        Visitors::ForEachPlacementMarker(placementOp.Get(), [&](IZKRMarkerTransformation* marker) {
            double height = 0.0;
            if (SUCCEEDED(marker->get_Height(&height)))
                marker->Resize(Visitors::ScaledValue(m_width, m_reference, height));
        });
        return S_OK;
    }
    // Any other op (the clipped painting-op group): its ops are visited.
    return S_OK;
}

HRESULT ZKRVisitorApplyWidth::VisitGeometricEffect(IZKRGeometricEffect* effect,
                                                   short* pbVisitChildren, short* pbStop) {
    SetVisitFlag(pbVisitChildren, false);
    SetVisitFlag(pbStop, false);
    if (effect != nullptr && m_reference > 0)
        return effect->Scale(m_width / m_reference);
    return S_OK;
}

HRESULT ZKRVisitorApplyWidth::VisitMarkerPlacement(IZKRMarkerPlacement* placement, short*, short*) {
    if (placement != nullptr && m_reference > 0)
        return placement->Scale(m_width / m_reference);
    return S_OK;
}

}  // namespace ZKR
