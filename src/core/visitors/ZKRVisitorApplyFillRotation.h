// Adds an angle to the rotation of the fill patterns of a symbol tree (marker,
// hatch and tiled patterns of fill ops) and of the markers of area
// placements.
#pragma once

#include "core/visitors/ZKRVisitorBaseImpl.h"

namespace ZKR {

class ZKRVisitorApplyFillRotation : public ZKRVisitorBaseImpl {
public:
    explicit ZKRVisitorApplyFillRotation(double angle) : m_angle(angle) {}

    const OLECHAR* GetClassName() override { return u"ZKRVisitorApplyFillRotation"; }

    HRESULT VisitPattern(IZKRPattern* pattern, short* pbVisitChildren, short* pbStop) override;
    HRESULT VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren, short* pbStop) override;

private:
    double m_angle;
};

}  // namespace ZKR
