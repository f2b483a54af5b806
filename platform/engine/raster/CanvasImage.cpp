/*
 * Copies an engine image's pixels into a canvas image and later answers whether that copy fits a
 * given canvas. CreateCanvasImage stores the device resolution next to the pixels, and IsValidFor
 * compares that stored value with the canvas's own resolution.
 */
#include "engine/raster/CanvasImage.h"

#include "engine/canvas/ReferenceCanvas.h"
#include "engine/raster/RasterPixels.h"

namespace ZKR {

HRESULT CreateCanvasImage(IUnknown* image, double deviceResolution, IZKRCanvasImage** result) {
    if (!result)
        return E_POINTER;
    *result = nullptr;
    RasterPixels pixels;
    const HRESULT hr = ReadImagePixels(image, &pixels);
    if (FAILED(hr))
        return hr;
    ComPtr<CanvasImage> made = MakeComObject<CanvasImage>();
    if (!made)
        return E_OUTOFMEMORY;
    // Filled in before Detach hands the reference over, so the caller gets either a complete image
    // or null.
    made->m_pixels = std::move(pixels.rgba);
    made->m_width = static_cast<LONG>(pixels.width);
    made->m_height = static_cast<LONG>(pixels.height);
    made->m_deviceResolution = deviceResolution;
    *result = made.Detach();
    return S_OK;
}

HRESULT CanvasImage::QuerySize(double* width, double* height) {
    if (!width || !height)
        return E_POINTER;
    *width = m_width;
    *height = m_height;
    return S_OK;
}

HRESULT CanvasImage::IsValidFor(IZKRCanvas* canvas, VARIANT_BOOL* valid) {
    if (valid)
        *valid = VARIANT_FALSE;
    if (!canvas)
        return E_POINTER;
    bool ok = false;
    // The reference canvas is read directly: the question is the image's,
    // not a call to record on the canvas.
    if (auto* reference = dynamic_cast<ReferenceCanvas*>(canvas)) {
        // The resolutions must be exactly equal: an image made for 96.0 does not fit a canvas at
        // 96.5.
        ok = !reference->RefusesImages() &&
             reference->DeviceSettings().resolution == m_deviceResolution;
    } else {
        ComPtr<IZKRDeviceSettings> settings;
        double resolution = 0.0;
        // A failing call or null settings makes the answer S_FALSE; the error code itself is not
        // passed on.
        ok = SUCCEEDED(canvas->get_DeviceSettings(settings.Put())) && settings &&
             SUCCEEDED(settings->QueryResolution(&resolution)) && resolution == m_deviceResolution;
    }
    if (valid)
        *valid = ok ? VARIANT_TRUE : VARIANT_FALSE;
    return ok ? S_OK : S_FALSE;
}

}  // namespace ZKR
