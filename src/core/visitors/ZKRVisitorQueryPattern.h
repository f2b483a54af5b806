// Reads the colour of a symbol tree: the walk stops at the first solid
// pattern (its colour), at the first tiled pattern or picture marker whose
// colour map has a colour in its second list (a copy of it), or at the first
// taking-part stroke or fill op without a pattern (no colour). Simple
// markers write their colour without stopping. After the walk Color() holds
// the answer, or null.
#pragma once

#include "core/visitors/ZKRVisitorApplyPattern.h"

namespace ZKR {

class ZKRVisitorQueryPattern : public ZKRVisitorApplyPattern {
public:
    explicit ZKRVisitorQueryPattern(ZKRApplyType applyType);

    const OLECHAR* GetClassName() override { return u"ZKRVisitorQueryPattern"; }

    HRESULT VisitPattern(IZKRPattern* pattern, short* pbVisitChildren, short* pbStop) override;
    // Disabled ops are skipped.
    HRESULT VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren, short* pbStop) override;
    // A disabled symbol is not looked into.
    HRESULT VisitPaintSymbol(IZKRBasicPaintSymbol* symbol, short* pbVisitChildren,
                             short* pbStop) override;
    HRESULT VisitMarkerSymbol(IZKRBasicMarkerSymbol* marker, short* pbVisitChildren,
                              short* pbStop) override;
};

}  // namespace ZKR
