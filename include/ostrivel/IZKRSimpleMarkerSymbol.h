// The simple marker symbol: a plain shape with a fill colour and an outline.
#pragma once

#include "ostrivel/IZKRBasicMarkerSymbol.h"

// The shape code; stored, copied and persisted.
enum zoltZKRSimpleMarkerSymbolType : LONG;

struct IZKRSimpleMarkerSymbol : IZKRBasicMarkerSymbol {
    // The fill colour (null allowed).
    virtual HRESULT putref_Color(IZKRColor* color) = 0;                 // 43
    virtual HRESULT get_Color(IZKRColor** color) = 0;                   // 44
    virtual HRESULT putref_StrokeColor(IZKRColor* color) = 0;           // 45
    virtual HRESULT get_StrokeColor(IZKRColor** color) = 0;             // 46
    virtual HRESULT put_StrokeWidth(double width) = 0;                  // 47
    virtual HRESULT get_StrokeWidth(double* width) = 0;                 // 48
    virtual HRESULT put_Type(zoltZKRSimpleMarkerSymbolType type) = 0;   // 49
    virtual HRESULT get_Type(zoltZKRSimpleMarkerSymbolType* type) = 0;  // 50
};
ZOLT_DECLARE_IID(IZKRSimpleMarkerSymbol, "105B6D76-F10C-4D7D-9A9F-E6416E87A678",
                 IZKRBasicMarkerSymbol);
