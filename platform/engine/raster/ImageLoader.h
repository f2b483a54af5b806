// The engine's image loader (IZKRClassFactory::CreateImageLoader): an empty
// image until its buffers are prepared from a description; then an image of
// the description's size and resolution whose pixels are what was written
// into its first buffer.
#pragma once

#include "com/ComObject.h"
#include "engine/raster/IZKRImage.h"
#include "engine/raster/ImageBuffer.h"

namespace ZKR {

HRESULT CreateImageLoader(IZKRImage** image);

class ImageLoader : public ComObject<ImageLoader, IZKRImage> {
public:
    HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
    HRESULT QuerySize(double* width, double* height) override;
    HRESULT QueryResolution(double* x, double* y) override;
    HRESULT PrepareBuffers(IUnknown* description, IZKRImageBuffer** first,
                           IZKRImageBuffer** second) override;
    HRESULT GetBuffer(LONG index, IZKRImageBuffer** buffer) override;

    // The description's format words, as given (format, two settings, option).
    const LONG* Format() const { return m_format; }

private:
    double m_width = 0.0;
    double m_height = 0.0;
    double m_resolution = 0.0;
    LONG m_format[4] = {0, 0, 0, 0};
    ComPtr<ImageBuffer> m_buffers[2];
};

}  // namespace ZKR
