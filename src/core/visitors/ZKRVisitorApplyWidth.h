// Rescales the line widths of a symbol tree: simple stroke ops (also inside
// clipped groups), the geometric effects the walk reaches, and the markers
// and placements of line placements. Every size is multiplied by the ratio
// of the new width to the reference (what the width query found), so the
// symbol keeps its proportions; without a positive reference the new width
// itself is written.
#pragma once

#include "core/visitors/ZKRVisitorBaseImpl.h"

namespace ZKR {

class ZKRVisitorApplyWidth : public ZKRVisitorBaseImpl {
public:
    ZKRVisitorApplyWidth(double width, double reference);

    const OLECHAR* GetClassName() override { return u"ZKRVisitorApplyWidth"; }

    HRESULT VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren, short* pbStop) override;
    // Both scale what they are given and answer the result of that Scale.
    HRESULT VisitGeometricEffect(IZKRGeometricEffect* effect, short* pbVisitChildren,
                                 short* pbStop) override;
    // Leaves both flags as the accepting object gave them.
    HRESULT VisitMarkerPlacement(IZKRMarkerPlacement* placement, short* pbVisitChildren,
                                 short* pbStop) override;

protected:
    double m_width;
    double m_reference;
};

}  // namespace ZKR
