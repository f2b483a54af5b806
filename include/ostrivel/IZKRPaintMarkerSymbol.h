// The paint marker symbol: its geometric effect turns the marker point into
// shapes, which its paint symbol paints.
#pragma once

#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRBasicPaintSymbol.h"

struct IZKRPaintMarkerSymbol : IZKRBasicMarkerSymbol {
    // Keeps the argument's IZKRSymbol (none when it answers none, or for
    // null); S_OK.
    virtual HRESULT putref_Symbol(IZKRBasicPaintSymbol* symbol) = 0;  // 43
    // The paint symbol as IZKRBasicPaintSymbol (that query's result); null
    // and S_OK without one.
    virtual HRESULT get_Symbol(IZKRBasicPaintSymbol** symbol) = 0;  // 44
};
ZOLT_DECLARE_IID(IZKRPaintMarkerSymbol, "17E79549-A78C-4177-AF29-9B9C33749A5C",
                 IZKRBasicMarkerSymbol);
