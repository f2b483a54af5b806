// The clipped painting-op group: simple painting ops painted inside (type 0)
// or outside (type 1) the shape a clipping paint symbol draws.
#pragma once

#include "ostrivel/Collections.h"
#include "ostrivel/IZKRBasicPaintSymbol.h"
#include "ostrivel/IZKRPaintingOp.h"

// Where the group's ops paint with respect to the clipping symbol's shape.
// Other values are kept and persisted as they are.
enum zoltZKRSymbolClippingType : ULONG {
    zoltZKRSymbolClippingInside = 0,
    zoltZKRSymbolClippingOutside = 1,
};

struct IZKRClippedPaintingOpGroup : IZKRPaintingOp {
    virtual HRESULT get_Collection(IZKRSimplePaintingOpCollection** ppiCollection) = 0;
    virtual HRESULT putref_ClippingSymbol(IZKRBasicPaintSymbol* piSymbol) = 0;
    virtual HRESULT get_ClippingSymbol(IZKRBasicPaintSymbol** ppiClippingSymbol) = 0;
    virtual HRESULT put_ClippingType(zoltZKRSymbolClippingType type) = 0;
    virtual HRESULT get_ClippingType(zoltZKRSymbolClippingType* pType) = 0;
};
ZOLT_DECLARE_IID(IZKRClippedPaintingOpGroup, "CC32664E-46EC-4B7F-9265-993A8A92D6EB",
                 IZKRPaintingOp);
