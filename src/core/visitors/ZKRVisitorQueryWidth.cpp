/*
 * Gathers a line width into the inherited m_width, which serves here as the running result and not
 * as a width to write. Strokes and line placements are read where they are met and not entered.
 * Ops of other kinds stay open to the walk, so strokes inside a clipped group are found as well. A
 * disabled symbol or op closes everything below it.
 */
#include "core/visitors/ZKRVisitorQueryWidth.h"

#include "core/visitors/VisitorSupport.h"
#include "ostrivel/IZKRBasicPaintSymbol.h"
#include "ostrivel/IZKRFillOp.h"
#include "ostrivel/IZKRMarkerPlacementOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "ostrivel/IZKRStrokeOp.h"

namespace ZKR {

HRESULT ZKRVisitorQueryWidth::VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren,
                                              short* pbStop) {
    SetVisitFlag(pbVisitChildren, true);
    SetVisitFlag(pbStop, false);
    if (op == nullptr) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    // Starting from TRUE keeps an op in the count when the getter writes nothing. A disabled group
    // hides its strokes, since its children are not visited.
    VARIANT_BOOL enabled = VARIANT_TRUE;
    op->get_Enabled(&enabled);
    if (enabled == VARIANT_FALSE) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    if (QueryAs<IZKRStrokeOp>(op)) {
        SetVisitFlag(pbVisitChildren, false);
        // Widths of 1, 3 and 2 leave 3; a -1 met first gives way to a later 2. A stroke op that is
        // not a simple one adds nothing.
        double width = 0.0;
        const auto stroke = QueryAs<IZKRSimpleStrokeOp>(op);
        if (stroke && SUCCEEDED(stroke->get_Width(&width)))
            Visitors::TakeWidth(width, &m_width);
        return S_OK;
    }
    // Closed so that hatch strokes inside a fill's pattern do not count as line widths.
    if (QueryAs<IZKRFillOp>(op)) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    if (const auto placementOp = QueryAs<IZKRMarkerPlacementOp>(op)) {
        SetVisitFlag(pbVisitChildren, false);
        // Tests one bit, so a placement that paints strokes and something else counts too.
        if (Visitors::PlacementPaintOp(placementOp.Get()) & zoltZKRPaintOpStroke) {
            // The height as it is: a negative height never counts here.
            Visitors::ForEachPlacementMarker(placementOp.Get(),
                                             [&](IZKRMarkerTransformation* marker) {
                                                 double height = 0.0;
                                                 if (SUCCEEDED(marker->get_Height(&height)))
                                                     Visitors::TakeSize(height, &m_width);
                                             });
        }
        return S_OK;
    }
    // Both flags keep their values from the top: the children are visited and the walk goes on.
    return S_OK;
}

HRESULT ZKRVisitorQueryWidth::VisitPaintSymbol(IZKRBasicPaintSymbol* symbol, short* pbVisitChildren,
                                               short* pbStop) {
    SetVisitFlag(pbStop, false);
    // A null symbol keeps TRUE and goes to the inherited visit, which also decides about the
    // children of enabled symbols.
    SHORT enabled = VARIANT_TRUE;
    if (symbol != nullptr)
        symbol->get_Enabled(&enabled);
    if (enabled == VARIANT_FALSE) {
        SetVisitFlag(pbVisitChildren, false);
        return S_OK;
    }
    return ZKRVisitorApplyWidth::VisitPaintSymbol(symbol, pbVisitChildren, pbStop);
}

}  // namespace ZKR
