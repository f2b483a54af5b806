// Reads the line width of a symbol tree: the largest simple stroke width
// (a negative width counts only while nothing else was found) and the
// heights of the markers of line placements. Disabled symbols and ops do
// not count. The answer is Width() after the walk.
#pragma once

#include "core/visitors/ZKRVisitorApplyWidth.h"

namespace ZKR {

class ZKRVisitorQueryWidth : public ZKRVisitorApplyWidth {
public:
    // The reference stays 0, so the inherited effect and placement visits
    // scale nothing.
    ZKRVisitorQueryWidth() : ZKRVisitorApplyWidth(0.0, 0.0) {}

    const OLECHAR* GetClassName() override { return u"ZKRVisitorQueryWidth"; }

    HRESULT VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren, short* pbStop) override;
    HRESULT VisitPaintSymbol(IZKRBasicPaintSymbol* symbol, short* pbVisitChildren,
                             short* pbStop) override;

    double Width() const noexcept { return m_width; }
};

}  // namespace ZKR
