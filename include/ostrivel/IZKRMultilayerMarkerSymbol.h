// The multilayer marker symbol: marker layers drawn one over the other at
// the same point (the first at the bottom), with an optional halo around
// them and an engine background behind them.
#pragma once

#include "engine/background/IZKRBackground.h"
#include "engine/color/ColorInterfaces.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"

struct IZKRMultilayerMarkerSymbol : IZKRBasicMarkerSymbol {
    virtual HRESULT get_Collection(IZKRMarkerSymbolCollection** layers) = 0;  // 43
    virtual HRESULT get_MarkerOptions(zoltZKRMarkerOpts* options) = 0;        // 44
    // Stored only: the layers are told through ApplyMarkerOptions.
    virtual HRESULT put_MarkerOptions(zoltZKRMarkerOpts options) = 0;  // 45
    // A negative size is refused.
    virtual HRESULT put_HaloSize(double size) = 0;                      // 46
    virtual HRESULT get_HaloSize(double* size) = 0;                     // 47
    virtual HRESULT putref_HaloColor(IZKRColor* color) = 0;             // 48
    virtual HRESULT get_HaloColor(IZKRColor** color) = 0;               // 49
    virtual HRESULT get_Background(IZKRBackground** background) = 0;    // 50
    virtual HRESULT putref_Background(IZKRBackground* background) = 0;  // 51
};
ZOLT_DECLARE_IID(IZKRMultilayerMarkerSymbol, "87CC312D-DC5D-4C74-A6B7-82173E6A2FD0",
                 IZKRBasicMarkerSymbol);
