// The canvas image a canvas makes from an engine image (IZKRCanvas::
// CreateImage): a copy of the image's pixels at its size, made for a device
// resolution. It is valid for every canvas of that resolution, except a
// reference canvas set to refuse every image (ReferenceCanvas::RefuseImages).
#pragma once

#include <vector>

#include "com/ComObject.h"
#include "engine/raster/IZKRCanvasImage.h"

namespace ZKR {

// A canvas image holding a copy of an engine image's (IZKRImage) pixels, for
// a canvas of `deviceResolution`. An image that is empty, of no acceptable
// size or whose pixel buffer is too small for its size: E_INVALIDARG.
HRESULT CreateCanvasImage(IUnknown* image, double deviceResolution, IZKRCanvasImage** result);

class CanvasImage : public ComObject<CanvasImage, IZKRCanvasImage> {
public:
    HRESULT QuerySize(double* width, double* height) override;
    // S_OK and VARIANT_TRUE when valid, else S_FALSE and VARIANT_FALSE; the
    // flag may be null. A null canvas: E_POINTER.
    HRESULT IsValidFor(IZKRCanvas* canvas, VARIANT_BOOL* valid) override;

    LONG Width() const { return m_width; }
    LONG Height() const { return m_height; }
    double DeviceResolution() const { return m_deviceResolution; }
    // RGBA, rows from the top.
    const std::vector<BYTE>& Pixels() const { return m_pixels; }

private:
    friend HRESULT CreateCanvasImage(IUnknown* image, double deviceResolution,
                                     IZKRCanvasImage** result);

    LONG m_width = 0;
    LONG m_height = 0;
    double m_deviceResolution = 0.0;
    std::vector<BYTE> m_pixels;
};

}  // namespace ZKR
