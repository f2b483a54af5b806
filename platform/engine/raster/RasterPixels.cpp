/*
 * Makes zeroed pixel blocks and copies an engine image's pixels into one. ReadImagePixels gathers
 * its result in a local raster and moves it to the caller last, so a failure leaves the caller's
 * raster as it was.
 */
#include "engine/raster/RasterPixels.h"

#include "com/ComPtr.h"
#include "engine/raster/IZKRImage.h"
#include "qoncore/Boundary.h"

namespace ZKR {

HRESULT MakeRasterPixels(uint32_t width, uint32_t height, RasterPixels* raster) {
    if (!raster)
        return E_POINTER;
    if (!IsRasterSize(width, height))
        return E_INVALIDARG;
    // The allocation may throw, and the boundary call turns that into an error code. The size is
    // set after the bytes, so a failed allocation does not put a new size on old pixels.
    return Qon::CallAtBoundary([&] {
        raster->rgba.assign(size_t(width) * height * c_RasterBytesPerPixel, 0);
        raster->width = width;
        raster->height = height;
        return S_OK;
    });
}

HRESULT ReadImagePixels(IUnknown* image, RasterPixels* raster) {
    if (!raster)
        return E_POINTER;
    const ComPtr<IZKRImage> source = QueryAs<IZKRImage>(image);
    if (!source)
        return E_INVALIDARG;
    double width = 0.0;
    double height = 0.0;
    HRESULT hr = source->QuerySize(&width, &height);
    if (FAILED(hr))
        return hr;
    if (source->get_IsEmpty(nullptr) == S_OK || !IsRasterSize(width, height))
        return E_INVALIDARG;
    ComPtr<IZKRImageBuffer> buffer;
    hr = source->GetBuffer(0, buffer.Put());
    if (FAILED(hr))
        return hr;
    if (!buffer)
        return E_INVALIDARG;
    BYTE* data = nullptr;
    ULONGLONG size = 0;
    hr = buffer->QueryData(&data, &size);
    if (FAILED(hr))
        return hr;
    RasterPixels read;
    // ByteCount works from these two fields, so they are set before the buffer is checked: 20 by
    // 10 needs 800 bytes. A longer buffer is accepted and its tail ignored.
    read.width = static_cast<uint32_t>(width);
    read.height = static_cast<uint32_t>(height);
    if (!data || size < read.ByteCount())
        return E_INVALIDARG;
    double x = 0.0;
    double y = 0.0;
    if (SUCCEEDED(source->QueryResolution(&x, &y))) {
        read.resolutionX = x;
        read.resolutionY = y;
    }
    return Qon::CallAtBoundary([&] {
        read.rgba.assign(data, data + read.ByteCount());
        *raster = std::move(read);
        return S_OK;
    });
}

}  // namespace ZKR
