/*
 * Rescales area fills through the one rule in Scaled, which every size passes before it is written
 * back. A fill op opens its children so that its pattern arrives in VisitPattern; that method
 * handles marker, hatch and tiled patterns itself and does not descend. Placements, whether met in
 * the tree or among a hatch's strokes, go through ResizePlacementMarkers.
 */
#include "core/visitors/ZKRVisitorApplyFillSize.h"

#include <cmath>

#include "core/visitors/HatchStrokes.h"
#include "core/visitors/VisitorSupport.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRFillOp.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"

namespace ZKR {

ZKRVisitorApplyFillSize::ZKRVisitorApplyFillSize(double size, double reference)
    : m_size(size), m_reference(reference) {}

// With size 10 and reference 5 a value of 3 becomes 6. With reference 0 it becomes 10, whatever it
// was, so steps, separations and heights then all get the same number.
double ZKRVisitorApplyFillSize::Scaled(double value) const {
    return Visitors::ScaledValue(m_size, m_reference, value);
}

void ZKRVisitorApplyFillSize::ResizePlacementMarkers(ZKRVisitorApplyFillSize* visitor,
                                                     IZKRMarkerPlacementOp* op) {
    // A placement without the fill bit, such as markers along a line, keeps its sizes.
    if (!(Visitors::PlacementPaintOp(op) & zoltZKRPaintOpFill))
        return;
    Visitors::ForEachPlacementMarker(op, [&](IZKRMarkerTransformation* marker) {
        double height = 0.0;
        // The sign is dropped before scaling: a height of -4 at ratio 2 asks for 8.
        if (SUCCEEDED(marker->get_Height(&height)))
            marker->Resize(visitor->Scaled(std::fabs(height)));
    });
}

HRESULT ZKRVisitorApplyFillSize::VisitPattern(IZKRPattern* pattern, short* pbVisitChildren,
                                              short* pbStop) {
    SetVisitFlag(pbVisitChildren, false);
    SetVisitFlag(pbStop, false);
    if (pattern == nullptr)
        return S_OK;
    if (const auto markerPattern = QueryAs<IZKRMarkerPattern>(pattern)) {
        ComPtr<IZKRBasicMarkerSymbol> marker;
        markerPattern->get_Marker(marker.Put());
        // Returns before the steps are touched, so a pattern without a marker keeps its spacing
        // too.
        if (!marker)
            return S_OK;
        if (const auto transformation = QueryAs<IZKRMarkerTransformation>(marker.Get())) {
            double height = 0.0;
            if (SUCCEEDED(transformation->get_Height(&height)))
                transformation->Resize(Scaled(height));
        }
        double step = 0.0;
        // Steps scale by the same ratio as the marker, which keeps the pattern's density; they do
        // so even when the marker has no transformation to resize.
        if (SUCCEEDED(markerPattern->get_StepX(&step)))
            markerPattern->put_StepX(Scaled(step));
        if (SUCCEEDED(markerPattern->get_StepY(&step)))
            markerPattern->put_StepY(Scaled(step));
        return S_OK;
    }
    if (const auto hatch = QueryAs<IZKRHatchPattern>(pattern)) {
        double separation = 0.0;
        if (SUCCEEDED(hatch->get_Separation(&separation)))
            hatch->put_Separation(Scaled(separation));
        Visitors::ForEachHatchStroke(hatch.Get(), [&](IZKRSimplePaintingOp* op) {
            if (const auto stroke = QueryAs<IZKRSimpleStrokeOp>(op)) {
                // Whatever its sign: the hatch scales as a whole.
                double width = 0.0;
                // A width of -1 at ratio 2 becomes -2. A width that can't be read is left alone.
                if (SUCCEEDED(stroke->get_Width(&width)))
                    stroke->put_Width(Scaled(width));
            } else if (const auto placementOp = QueryAs<IZKRMarkerPlacementOp>(op)) {
                // The same fill-bit test applies to a placement inside the hatch.
                ResizePlacementMarkers(this, placementOp.Get());
            }
        });
        return S_OK;
    }
    if (const auto tiled = QueryAs<IZKRTiledPattern>(pattern)) {
        // Resize keeps the tile's aspect.
        double height = 0.0;
        if (SUCCEEDED(tiled->get_Height(&height)))
            tiled->Resize(Scaled(height));
    }
    return S_OK;
}

HRESULT ZKRVisitorApplyFillSize::VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren,
                                                 short* pbStop) {
    SetVisitFlag(pbVisitChildren, false);
    SetVisitFlag(pbStop, false);
    if (op == nullptr)
        return S_OK;
    if (QueryAs<IZKRFillOp>(op)) {
        // Its pattern is visited next.
        SetVisitFlag(pbVisitChildren, true);
    } else if (const auto placementOp = QueryAs<IZKRMarkerPlacementOp>(op)) {
        ResizePlacementMarkers(this, placementOp.Get());
    }
    return S_OK;
}

}  // namespace ZKR
