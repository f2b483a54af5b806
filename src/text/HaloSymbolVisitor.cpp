/*
 * Judges a symbol while its painting ops are walked: a first visible plain fill records its colour
 * and sets the found mark, and whatever breaks the pattern clears the mark and stops the walk.
 */
#include "text/HaloSymbolVisitor.h"

#include "ostrivel/IZKRFillOpEffect.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRSimpleFillOp.h"

namespace ZKR {

HaloSymbolVisitor::~HaloSymbolVisitor() = default;

HRESULT HaloSymbolVisitor::VisitPaintingOp(IZKRPaintingOp* op, short* pbVisitChildren,
                                           short* pbStop) {
    Enter();
    SetVisitFlag(pbVisitChildren, true);
    SetVisitFlag(pbStop, false);
    // A null or hidden op is passed over without touching the mark, so one plain fill among hidden
    // ops still counts.
    if (op == nullptr || op->IsVisible(nullptr) == S_FALSE)
        return S_OK;

    // Anything but a single opaque solid fill needs the symbol drawn itself.
    const auto complex = [&] {
        // Zero also means nothing seen yet, so the walk has to stop here: a later plain fill would
        // set the mark back to 1.
        m_found = 0;
        SetVisitFlag(pbStop, true);
        return S_OK;
    };
    const ComPtr<IZKRSimpleFillOp> fill = QueryAs<IZKRSimpleFillOp>(op);
    if (!fill || m_found == 1)
        return complex();
    ComPtr<IZKRFillOpEffect> effect;
    fill->GetFillEffect(effect.Put());
    if (effect)
        return complex();
    ComPtr<IZKRPattern> pattern;
    fill->get_Pattern(pattern.Put());
    const ComPtr<IZKRSolidPattern> solid = QueryAs<IZKRSolidPattern>(pattern.Get());
    if (!solid)
        return complex();
    ComPtr<IZKRColor> color;
    solid->GetColor(color.Put());
    if (!color)
        return complex();
    BYTE argb[4] = {};
    color->Query8(argb);
    if (argb[0] != 255)
        return complex();
    if (m_ipColor.Get() != color.Get())
        m_ipColor = color;
    m_found = 1;
    return S_OK;
}

}  // namespace ZKR
