// Decides whether a halo symbol can be drawn as a one-colour halo: exactly
// one visible painting op, a simple fill without fill effect whose solid
// pattern has a fully opaque colour. Made on the stack for one walk.
#pragma once

#include "com/ComPtr.h"
#include "core/visitors/ZKRVisitorBaseImpl.h"
#include "engine/color/ColorInterfaces.h"

namespace ZKR {

class HaloSymbolVisitor : public ZKRVisitorBaseImpl {
public:
    HaloSymbolVisitor() = default;
    ~HaloSymbolVisitor() override;

    const OLECHAR* GetClassName() override { return u"HaloSymbolVisitor"; }

    HRESULT VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren, short* pbStop) override;

    // 1 while the ops seen so far form a one-colour halo.
    LONG Found() const noexcept { return m_found; }
    // The recorded colour; the painter takes it when Found() is 1.
    const ComPtr<IZKRColor>& Color() const noexcept { return m_ipColor; }

private:
    LONG m_found = 0;
    ComPtr<IZKRColor> m_ipColor;
};

}  // namespace ZKR
