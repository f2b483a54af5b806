/*
 * Gathers a fill size into the inherited m_size and leaves the symbol unchanged. A fill op lets
 * the walk go on to its pattern, where the pattern visit picks the size to read by the kind of
 * pattern. A marker placement op is measured on the spot and its children are not visited. A
 * disabled symbol closes its whole subtree, so nothing below it is measured.
 */
#include "core/visitors/ZKRVisitorQueryFillSize.h"

#include <cmath>

#include "core/visitors/HatchStrokes.h"
#include "core/visitors/VisitorSupport.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRBasicPaintSymbol.h"
#include "ostrivel/IZKRFillOp.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"

namespace ZKR {

// Ops without the fill bit add nothing. The sign of a marker height is dropped, so -12 is handed
// on as 12. The hatch branch and the painting-op visit share this step, so both count placements
// alike.
void ZKRVisitorQueryFillSize::QueryPlacementMarkerSize(ZKRVisitorQueryFillSize* visitor,
                                                       IZKRMarkerPlacementOp* op) {
    if (!(Visitors::PlacementPaintOp(op) & zoltZKRPaintOpFill))
        return;
    Visitors::ForEachPlacementMarker(op, [&](IZKRMarkerTransformation* marker) {
        double height = 0.0;
        if (SUCCEEDED(marker->get_Height(&height)))
            Visitors::TakeSize(std::fabs(height), &visitor->m_size);
    });
}

HRESULT ZKRVisitorQueryFillSize::VisitPattern(IZKRPattern* pattern, short* pbVisitChildren,
                                              short* pbStop) {
    // A pattern is always the end of a branch here: what counts inside it is read through its
    // interfaces below, not by visiting its children.
    SetVisitFlag(pbVisitChildren, false);
    SetVisitFlag(pbStop, false);
    if (pattern == nullptr)
        return S_OK;
    if (const auto markerPattern = QueryAs<IZKRMarkerPattern>(pattern)) {
        ComPtr<IZKRBasicMarkerSymbol> marker;
        markerPattern->get_Marker(marker.Put());
        double height = 0.0;
        // The height is read through the transformation interface; a marker that does not offer it
        // adds nothing.
        const auto transformation = QueryAs<IZKRMarkerTransformation>(marker.Get());
        if (transformation && SUCCEEDED(transformation->get_Height(&height)))
            Visitors::TakeSize(std::fabs(height), &m_size);
        return S_OK;
    }
    if (const auto hatch = QueryAs<IZKRHatchPattern>(pattern)) {
        // The separation follows the strokes when applied; it is not a size
        // of its own.
        Visitors::ForEachHatchStroke(hatch.Get(), [&](IZKRSimplePaintingOp* op) {
            // The stroke width is passed on with its sign, unlike the heights, because TakeWidth
            // is given the raw value.
            if (const auto stroke = QueryAs<IZKRSimpleStrokeOp>(op)) {
                double width = 0.0;
                if (SUCCEEDED(stroke->get_Width(&width)))
                    Visitors::TakeWidth(width, &m_size);
            } else if (const auto placementOp = QueryAs<IZKRMarkerPlacementOp>(op)) {
                QueryPlacementMarkerSize(this, placementOp.Get());
            }
        });
        return S_OK;
    }
    // A tile counts by its height alone. Patterns of other kinds, a solid one for example, have no
    // size and fall through.
    if (const auto tiled = QueryAs<IZKRTiledPattern>(pattern)) {
        double height = 0.0;
        if (SUCCEEDED(tiled->get_Height(&height)))
            Visitors::TakeSize(std::fabs(height), &m_size);
    }
    return S_OK;
}

HRESULT ZKRVisitorQueryFillSize::VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren,
                                                 short* pbStop) {
    SetVisitFlag(pbVisitChildren, false);
    SetVisitFlag(pbStop, false);
    if (op == nullptr)
        return S_OK;
    // Opening the fill op is what leads the walk to VisitPattern. A stroke op keeps the closed
    // flag set above, so a pattern on a stroke does not count as a fill.
    if (QueryAs<IZKRFillOp>(op)) {
        SetVisitFlag(pbVisitChildren, true);
    } else if (const auto placementOp = QueryAs<IZKRMarkerPlacementOp>(op)) {
        QueryPlacementMarkerSize(this, placementOp.Get());
    }
    return S_OK;
}

HRESULT ZKRVisitorQueryFillSize::VisitPaintSymbol(IZKRBasicPaintSymbol* symbol,
                                                  short* pbVisitChildren, short* pbStop) {
    SetVisitFlag(pbStop, false);
    // Starting from TRUE makes a null symbol count as enabled, so it is left to the inherited
    // visit.
    SHORT enabled = VARIANT_TRUE;
    if (symbol != nullptr)
        symbol->get_Enabled(&enabled);
    if (enabled == VARIANT_FALSE) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    return ZKRVisitorApplyFillSize::VisitPaintSymbol(symbol, pbVisitChildren, pbStop);
}

}  // namespace ZKR
