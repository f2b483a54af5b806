// The marker placement op: hands its marker symbols to a placement strategy,
// which reports each position through the op's callback.
#pragma once

#include "ostrivel/Collections.h"
#include "ostrivel/IZKRMarkerPlacement.h"
#include "ostrivel/IZKRSimplePaintingOp.h"

struct IZKRMarkerPlacementOp : IZKRSimplePaintingOp {
    virtual HRESULT get_MarkerCollection(
        IZKRMarkerSymbolCollection** ppiMarkerSymbolCollection) = 0;
    virtual HRESULT putref_MarkerPlacement(IZKRMarkerPlacement* piPlacement) = 0;
    virtual HRESULT get_MarkerPlacement(IZKRMarkerPlacement** ppiMarkerPlacement) = 0;
};
ZOLT_DECLARE_IID(IZKRMarkerPlacementOp, "19B9861A-567E-49A1-8167-EE5C27D83A76",
                 IZKRSimplePaintingOp);
