#include "engine/raster/CanvasImage.h"

#include "engine/raster/IZKRImage.h"
#include "engine/raster/RasterSize.h"
#include "qoncore/Boundary.h"

namespace ZKR {

HRESULT CreateCanvasImage(IUnknown* image, IZKRCanvasImage** result) {
    if (!result)
        return E_POINTER;
    *result = nullptr;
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
    BYTE* data = nullptr;
    ULONGLONG size = 0;
    hr = buffer->QueryData(&data, &size);
    if (FAILED(hr))
        return hr;
    const auto bytes = static_cast<ULONGLONG>(width) * static_cast<ULONGLONG>(height) *
                       static_cast<ULONGLONG>(c_RasterBytesPerPixel);
    if (!data || size < bytes)
        return E_INVALIDARG;

    ComPtr<CanvasImage> made = MakeComObject<CanvasImage>();
    if (!made)
        return E_OUTOFMEMORY;
    return Qon::CallAtBoundary([&] {
        made->m_pixels.assign(data, data + bytes);
        made->m_width = static_cast<LONG>(width);
        made->m_height = static_cast<LONG>(height);
        *result = made.Detach();
        return S_OK;
    });
}

HRESULT CanvasImage::QuerySize(double* width, double* height) {
    if (!width || !height)
        return E_POINTER;
    *width = m_width;
    *height = m_height;
    return S_OK;
}

HRESULT CanvasImage::IsValidFor(IZKRCanvas*, VARIANT_BOOL* valid) {
    if (valid)
        *valid = VARIANT_TRUE;
    return S_OK;
}

}  // namespace ZKR
