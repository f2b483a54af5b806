// The multilayer marker symbol: marker layers drawn one over the other at
// the same point (the first at the bottom), with an optional halo around
// them and an engine background behind them.
#pragma once

#include "engine/background/IZKRBackground.h"
#include "engine/color/ColorInterfaces.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRClippedPaintingOpGroup.h"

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

namespace Ostrivel {

// For native in-process callers; no result codes. Graphics and the drawing
// code ask it about the halo and the clipping layers.
struct ICPPZKRMultilayerMarkerSymbol : IUnknown {
    // The first enabled layer whose halo is complex; -1 when there is none.
    virtual LONG GetComplexHaloLayerIndex() = 0;  // 3
    // Halo size > 0 and a halo colour set.
    virtual bool HasSimpleHalo() = 0;         // 4
    virtual void SetHaloPass(LONG pass) = 0;  // 5
    // With a reference added.
    virtual IZKRMarkerSymbolCollection* GetClippingCollection() = 0;  // 6
    // -1 (0xFFFFFFFF): no clipping.
    virtual void SetClippingType(zoltZKRSymbolClippingType type) = 0;  // 7
    virtual zoltZKRSymbolClippingType GetClippingType() = 0;           // 8
};

}  // namespace Ostrivel
ZOLT_DECLARE_IID(Ostrivel::ICPPZKRMultilayerMarkerSymbol, "8D00E05F-0DFF-4589-B92C-C5BBCC47D6E7");
