// The paint symbol: paints paths and multipaths with an ordered list of
// painting ops (fills, strokes, text ops, marker placements, clipped op
// groups). The layer word of the drawing and query entries picks the ops: a
// negative value means every op, 0 to count - 1 that op alone.
#pragma once

#include "ostrivel/Collections.h"
#include "ostrivel/IZKRBasicPaintSymbol.h"

struct IZKRPaintSymbol : IZKRBasicPaintSymbol {
    // The symbol's own op collection, with a reference on the symbol: changes
    // made through it change the symbol.
    virtual HRESULT get_PaintingOpCollection(IZKRPaintingOpCollection** ppiOps) = 0;  // 35
};
ZOLT_DECLARE_IID(IZKRPaintSymbol, "AE6239D8-A090-4294-A9F4-495007EF9C1A", IZKRBasicPaintSymbol);
