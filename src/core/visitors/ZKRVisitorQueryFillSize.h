// Reads the fill pattern size of a symbol tree: marker-pattern marker
// heights, hatch stroke widths, tile heights and the marker heights of area
// placements (heights as absolute values). Disabled symbols do not count;
// disabled ops do. The answer is Size() after the walk.
#pragma once

#include "core/visitors/ZKRVisitorApplyFillSize.h"

namespace ZKR {

class ZKRVisitorQueryFillSize : public ZKRVisitorApplyFillSize {
public:
    ZKRVisitorQueryFillSize() : ZKRVisitorApplyFillSize(0.0, 0.0) {}

    const OLECHAR* GetClassName() override { return u"ZKRVisitorQueryFillSize"; }

    HRESULT VisitPattern(IZKRPattern* pattern, short* pbVisitChildren, short* pbStop) override;
    HRESULT VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren, short* pbStop) override;
    HRESULT VisitPaintSymbol(IZKRBasicPaintSymbol* symbol, short* pbVisitChildren,
                             short* pbStop) override;

    // Takes the marker heights of an area placement into the result.
    static void QueryPlacementMarkerSize(ZKRVisitorQueryFillSize* visitor,
                                         IZKRMarkerPlacementOp* op);

    double Size() const noexcept { return m_size; }
};

}  // namespace ZKR
