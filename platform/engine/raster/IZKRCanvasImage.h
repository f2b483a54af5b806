// The image a canvas makes from an engine image (IZKRCanvas::CreateImage)
// and draws (IZKRCanvas::DrawImage).
#pragma once

#include "com/Unknown.h"

struct IZKRCanvas;

struct IZKRCanvasImage : IUnknown {
    // The pixel size.
    virtual HRESULT QuerySize(double* width, double* height) = 0;
    // Whether the image can still be drawn on the canvas: -1 (S_OK) or 0 (S_FALSE).
    virtual HRESULT IsValidFor(IZKRCanvas* canvas, VARIANT_BOOL* valid) = 0;
};
ZOLT_DECLARE_IID(IZKRCanvasImage, "A6AFA6BD-9490-4600-A865-D1C9C0F52132");
