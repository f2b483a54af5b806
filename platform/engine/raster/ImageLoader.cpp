/*
 * Holds one image as a pixel buffer and a mask buffer, with its size, resolution and format words.
 * PrepareBuffers sets them all together; until it first succeeds the buffers are null, which is
 * how get_IsEmpty and GetBuffer recognise an empty image. The buffers handed out are the image's
 * own, so bytes written through them become its pixels.
 */
#include "engine/raster/ImageLoader.h"

#include "engine/raster/IZKRImageDescription.h"
#include "engine/raster/RasterSize.h"

namespace ZKR {

HRESULT CreateImageLoader(IZKRImage** image) {
    if (!image)
        return E_POINTER;
    *image = MakeComObject<ImageLoader>().Detach();
    return *image ? S_OK : E_OUTOFMEMORY;
}

HRESULT ImageLoader::get_IsEmpty(VARIANT_BOOL* empty) {
    const bool isEmpty = !m_buffers[0];
    if (empty)
        *empty = isEmpty ? VARIANT_TRUE : VARIANT_FALSE;
    return isEmpty ? S_OK : S_FALSE;
}

HRESULT ImageLoader::QuerySize(double* width, double* height) {
    if (!width || !height)
        return E_POINTER;
    *width = m_width;
    *height = m_height;
    return S_OK;
}

HRESULT ImageLoader::QueryResolution(double* x, double* y) {
    if (!x || !y)
        return E_POINTER;
    *x = m_resolution;
    *y = m_resolution;
    return S_OK;
}

HRESULT ImageLoader::PrepareBuffers(IUnknown* description, IZKRImageBuffer** first,
                                    IZKRImageBuffer** second) {
    if (!first || !second)
        return E_POINTER;
    *first = nullptr;
    *second = nullptr;
    const ComPtr<IZKRImageDescription> size = QueryAs<IZKRImageDescription>(description);
    if (!size)
        return E_INVALIDARG;
    double width = 0.0;
    double height = 0.0;
    double resolution = 0.0;
    HRESULT hr = size->QueryPixelSize(&width, &height);
    if (SUCCEEDED(hr))
        hr = size->get_Resolution(&resolution);
    if (FAILED(hr))
        return hr;
    if (!IsRasterSize(width, height))
        return E_INVALIDARG;
    // The format interface is optional: a description without it still makes buffers, and the four
    // words stay 0.
    LONG format[4] = {0, 0, 0, 0};
    if (const ComPtr<IZKRImageFormat> words = QueryAs<IZKRImageFormat>(description))
        words->QueryFormat(&format[0], &format[1], &format[2], &format[3]);

    // Both sides are whole and at most 16384 by now, so the casts lose nothing. A 640 by 480 image
    // has 307200 pixels: 1228800 bytes for the pixel buffer and 307200 for the mask.
    const auto pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    ComPtr<ImageBuffer> pixelBuffer = ImageBuffer::Create(pixels * c_RasterBytesPerPixel);
    ComPtr<ImageBuffer> maskBuffer = ImageBuffer::Create(pixels);
    if (!pixelBuffer || !maskBuffer)
        return E_OUTOFMEMORY;

    // Members change only after both allocations have succeeded, so a failed call leaves the
    // earlier size and buffers in place and matching each other.
    m_width = width;
    m_height = height;
    m_resolution = resolution;
    for (int i = 0; i < 4; ++i)
        m_format[i] = format[i];
    m_buffers[0] = pixelBuffer;
    m_buffers[1] = maskBuffer;
    *first = pixelBuffer.Detach();
    *second = maskBuffer.Detach();
    return S_OK;
}

HRESULT ImageLoader::GetBuffer(LONG index, IZKRImageBuffer** buffer) {
    if (!buffer)
        return E_POINTER;
    *buffer = nullptr;
    if (index != 0 && index != 1)
        return E_INVALIDARG;
    if (!m_buffers[index])
        return E_UNEXPECTED;
    return ComPtr<IZKRImageBuffer>(m_buffers[index].Get()).CopyTo(buffer);
}

}  // namespace ZKR
