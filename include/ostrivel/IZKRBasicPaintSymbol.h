// What every paint symbol answers beyond the symbol interface: colour,
// width, fill size and fill rotation applied to or read from all it paints.
#pragma once

#include "ostrivel/IZKRSymbol.h"

struct IZKRBasicPaintSymbol : IZKRSymbol {
    // The colour reaches the patterns of the symbol's stroke ops.
    virtual HRESULT ApplyPattern(IZKRColor* color) = 0;
    virtual HRESULT QueryPattern(IZKRColor** color) = 0;
    virtual HRESULT ApplyWidth(double width) = 0;
    virtual HRESULT QueryWidth(double* width) = 0;
    virtual HRESULT ApplyFillSize(double size) = 0;
    virtual HRESULT QueryFillSize(double* size) = 0;
    virtual HRESULT ApplyFillRotation(double angle) = 0;
};
ZOLT_DECLARE_IID(IZKRBasicPaintSymbol, "AAB4861B-16C4-4D88-9AA7-57586514D2F6", IZKRSymbol);
