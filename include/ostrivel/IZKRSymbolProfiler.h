// The symbol profiler's interface: two process-wide drawing switches.
#pragma once

#include "com/Unknown.h"

struct IZKRSymbolProfiler : IUnknown {
    // Whether symbols draw the engine geometries converted from host geometries.
    virtual HRESULT put_DrawEnabled(VARIANT_BOOL enabled) = 0;
    // Whether marker patterns test each grid marker against the clip geometry.
    virtual HRESULT put_FilterPatternMarkers(VARIANT_BOOL filter) = 0;
};
ZOLT_DECLARE_IID(IZKRSymbolProfiler, "22DB02E3-BEAE-44A4-9ABC-C332565D6B7F");
