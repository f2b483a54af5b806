// The pattern of one colour. Fills and strokes recognise it by its type
// word and put its colour on the canvas brush or pen; it never paints.
//
// The pattern owns its colour object: SetColor stores a copy and Duplicate
// copies it again, so no two patterns share a colour; GetColor hands out the
// held object itself.
#pragma once

#include "base/Implements.h"
#include "engine/color/ColorInterfaces.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKR {

class ZKRSolidPattern : public zolt::Implements<ZKRSolidPattern, ZKRClone, ZKRFTMarshaller,
                                                IZKRSolidPattern, IZKRVisitable> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSolidPattern)

    explicit ZKRSolidPattern(IUnknown* outer = nullptr) : Implements(outer) {}

    // IZKRPattern
    HRESULT get_Type(zoltZKRPatternType* pType) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    // Visible also without a colour; the pointer may be null.
    HRESULT IsVisible(short* pbVisible) override;
    HRESULT Scale(double factor) override;
    HRESULT Duplicate(IZKRPattern** ppiCopy) override;

    // IZKRSolidPattern
    HRESULT SetColor(IZKRColor* color) override;
    HRESULT GetColor(IZKRColor** ppiColor) override;

    // IZKRVisitable: the pattern has no children.
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

private:
    ComPtr<IZKRColor> m_ipColor;
};

}  // namespace ZKR
