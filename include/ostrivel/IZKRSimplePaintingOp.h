// The painting ops that paint on their own (fills, strokes, text ops), as
// hatch patterns and clipped painting-op groups hold them.
#pragma once

#include "ostrivel/IZKRPaintingOp.h"

struct IZKRSimplePaintingOp : IZKRPaintingOp {
    // Whether a draw is bracketed by the canvas's save and restore of state.
    virtual HRESULT put_SaveCanvasState(VARIANT_BOOL save) = 0;
    virtual HRESULT get_SaveCanvasState(VARIANT_BOOL* pbSave) = 0;
};
ZOLT_DECLARE_IID(IZKRSimplePaintingOp, "784ECFAE-6F44-42D7-AB2F-24F95E75F787", IZKRPaintingOp);
