// The image description made by class identifier (CLSID_ZKRImageDescription):
// stores what it is given.
#pragma once

#include "com/ComObject.h"
#include "engine/raster/IZKRImageDescription.h"

namespace ZKR {

// Carries size, resolution and format words to the code that makes an image's buffers, one object
// answering both interfaces. A fresh one is 0 by 0, which IsRasterSize refuses, so SetPixelSize
// has to come before the description goes to PrepareBuffers.
class ImageDescription : public ComObject<ImageDescription, IZKRImageDescription, IZKRImageFormat> {
public:
    HRESULT put_Resolution(double resolution) override;
    HRESULT get_Resolution(double* resolution) override;
    HRESULT SetPixelSize(double width, double height) override;
    HRESULT QueryPixelSize(double* width, double* height) override;
    HRESULT SetFormat(LONG format, LONG setting9, LONG setting10, LONG option) override;
    HRESULT QueryFormat(LONG* format, LONG* setting9, LONG* setting10, LONG* option) override;

private:
    double m_resolution = 96.0;
    double m_width = 0.0;
    double m_height = 0.0;
    LONG m_format[4] = {0, 0, 0, 0};
};

}  // namespace ZKR
