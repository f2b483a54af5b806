// Rescales the fill pattern sizes of a symbol tree: the marker, steps,
// hatch separation, hatch strokes and tile height of fill ops' patterns,
// and the markers of area placements. Every size is multiplied by the ratio
// of the new size to the reference (what the fill-size query found); without
// a positive reference the new size itself is written.
#pragma once

#include "core/visitors/ZKRVisitorBaseImpl.h"
#include "ostrivel/IZKRMarkerPlacementOp.h"

namespace ZKR {

class ZKRVisitorApplyFillSize : public ZKRVisitorBaseImpl {
public:
    ZKRVisitorApplyFillSize(double size, double reference);

    const OLECHAR* GetClassName() override { return u"ZKRVisitorApplyFillSize"; }

    HRESULT VisitPattern(IZKRPattern* pattern, short* pbVisitChildren, short* pbStop) override;
    HRESULT VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren, short* pbStop) override;

    // Resizes the markers of an area placement to abs(height) scaled.
    static void ResizePlacementMarkers(ZKRVisitorApplyFillSize* visitor, IZKRMarkerPlacementOp* op);

protected:
    double Scaled(double value) const;

    double m_size;
    double m_reference;
};

}  // namespace ZKR
