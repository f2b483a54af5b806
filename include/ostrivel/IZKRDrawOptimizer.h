// The fill-and-stroke combination of a paint symbol: a fill directly
// followed by a stroke, both answering CanBeBundled with S_OK, is painted by
// one canvas call with paint op 3 through the stroke's FillAndStroke
// operations, after both ops' SetupCanvas left the brush and the pen on the
// canvas.
#pragma once

#include "com/Unknown.h"

struct IZKRCanvas;
struct IZKRPath;
struct IZKRMultiPath;

struct IZKRDrawOptimizer : IUnknown {
    // S_OK when the op can take part in a combined paint; S_FALSE when not.
    virtual HRESULT CanBeBundled(IZKRCanvas* piCanvas) = 0;                         // 3
    virtual HRESULT FillAndStrokePath(IZKRCanvas* piCanvas, IZKRPath* piPath) = 0;  // 4
    virtual HRESULT FillAndStrokeMultiPath(IZKRCanvas* piCanvas,
                                           IZKRMultiPath* piMultiPath) = 0;  // 5
    virtual HRESULT FillAndStrokeText(IZKRCanvas* piCanvas) = 0;             // 6
};
ZOLT_DECLARE_IID(IZKRDrawOptimizer, "C952E07A-723C-4252-BFD3-166A1560ABDD");
