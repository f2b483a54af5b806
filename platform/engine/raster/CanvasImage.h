// The canvas image the raster canvas makes from an engine image: a copy of
// the image's pixels at its size. It is valid for every canvas.
#pragma once

#include <vector>

#include "com/ComObject.h"
#include "engine/raster/IZKRCanvasImage.h"

namespace ZKR {

// A canvas image holding a copy of an engine image's (IZKRImage) pixels. An
// image that is empty, of no acceptable size or whose pixel buffer is too
// small for its size: E_INVALIDARG.
HRESULT CreateCanvasImage(IUnknown* image, IZKRCanvasImage** result);

class CanvasImage : public ComObject<CanvasImage, IZKRCanvasImage> {
public:
    HRESULT QuerySize(double* width, double* height) override;
    HRESULT IsValidFor(IZKRCanvas* canvas, VARIANT_BOOL* valid) override;

    LONG Width() const { return m_width; }
    LONG Height() const { return m_height; }
    // RGBA, rows from the top.
    const std::vector<BYTE>& Pixels() const { return m_pixels; }

private:
    friend HRESULT CreateCanvasImage(IUnknown* image, IZKRCanvasImage** result);

    LONG m_width = 0;
    LONG m_height = 0;
    std::vector<BYTE> m_pixels;
};

}  // namespace ZKR
