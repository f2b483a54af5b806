// The generic marker symbol: any IZKRMarker content fitted into the marker's
// size, placed at each point and optionally surrounded by a halo.
#pragma once

#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRMarker.h"

struct IZKRMarkerSymbol : IZKRBasicMarkerSymbol {
    virtual HRESULT get_MarkerOptions(zoltZKRMarkerOpts* options) = 0;  // 43
    // Stored only; ApplyMarkerOptions also hands the value to the content.
    virtual HRESULT put_MarkerOptions(zoltZKRMarkerOpts options) = 0;  // 44
    virtual HRESULT get_Marker(IZKRMarker** marker) = 0;               // 45
    // Null allowed: the marker then has no content.
    virtual HRESULT putref_Marker(IZKRMarker* marker) = 0;  // 46
    // Never negative.
    virtual HRESULT put_HaloSize(double size) = 0;           // 47
    virtual HRESULT get_HaloSize(double* size) = 0;          // 48
    virtual HRESULT putref_HaloColor(IZKRColor* color) = 0;  // 49
    virtual HRESULT get_HaloColor(IZKRColor** color) = 0;    // 50
};
ZOLT_DECLARE_IID(IZKRMarkerSymbol, "FB0A0E15-EFE3-4EC0-815F-5F334BD95048", IZKRBasicMarkerSymbol);

namespace Ostrivel {

// For native in-process callers; no result codes. The multilayer marker
// looks for a layer with a complex halo.
struct ICPPZKRMarkerSymbol : IUnknown {
    virtual void SetComplexHalo(bool complex) = 0;
    virtual bool IsComplexHalo() = 0;
};

}  // namespace Ostrivel
ZOLT_DECLARE_IID(Ostrivel::ICPPZKRMarkerSymbol, "5B342AFF-63AC-4344-8E68-F8C625244ACF");
