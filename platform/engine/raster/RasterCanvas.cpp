/*
 * Builds off-screen canvases that join ReferenceCanvas to a block of RGBA bytes. A static
 * initialiser gives MakeRasterCanvas to the engine; that function takes the size from a canvas
 * description, makes the canvas, copies the device settings and sets the engine before handing it
 * out. The bytes are reached by querying the canvas for IZKRCanvasPixels and calling QueryPixels.
 */
#include "engine/raster/RasterCanvas.h"

#include "engine/color/ColorInterfaces.h"
#include "engine/geometry/Engine.h"
#include "engine/raster/IZKRDeviceSettingsEdit.h"
#include "engine/raster/RasterSize.h"

namespace ZKR {

ComPtr<RasterCanvas> RasterCanvas::Create(LONG width, LONG height) noexcept {
    if (!IsRasterSize(width, height))
        return nullptr;
    // The constructor allocates the pixel vector and may throw. MakeRasterCanvas checks the size
    // beforehand, so it can report null from here as E_OUTOFMEMORY.
    try {
        return MakeComObject<RasterCanvas>(width, height);
    } catch (...) {
        return nullptr;
    }
}

RasterCanvas::RasterCanvas(LONG width, LONG height)
    : m_width(width),
      m_height(height),
      m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * c_RasterBytesPerPixel) {}

HRESULT RasterCanvas::QueryInterface(REFIID iid, void** ppv) {
    // IZKRCanvasPixels is a second base, so its pointer needs its own cast here. Other
    // identifiers, and a null ppv, go on to ReferenceCanvas, which also keeps the one reference
    // count for both bases.
    if (ppv && iid == iid_of<IZKRCanvasPixels>()) {
        *ppv = static_cast<IZKRCanvasPixels*>(this);
        AddRef();
        return S_OK;
    }
    return ReferenceCanvas::QueryInterface(iid, ppv);
}

HRESULT RasterCanvas::QueryPixels(ZKRPixelBlock* block) {
    if (!block)
        return E_POINTER;
    // The block borrows the vector's storage: the pointer holds only while the canvas lives and
    // the vector returned by Pixels() is not resized.
    block->bits = m_pixels.data();
    // Rows are packed with no padding, so a canvas 100 pixels wide has 400 bytes a row.
    block->rowBytes = static_cast<LONGLONG>(m_width) * c_RasterBytesPerPixel;
    block->width = m_width;
    block->bytesPerPixel = static_cast<LONG>(c_RasterBytesPerPixel);
    block->height = m_height;
    block->reserved = 0;
    return S_OK;
}

HRESULT MakeRasterCanvas(IZKREngine* engine, IUnknown* description, IZKRCanvas** canvas) {
    if (!canvas)
        return E_POINTER;
    *canvas = nullptr;
    const ComPtr<IZKRCanvasDescription> source = QueryAs<IZKRCanvasDescription>(description);
    if (!source)
        return E_INVALIDARG;
    LONG width = 0;
    LONG height = 0;
    HRESULT hr = source->QueryPixelSize(&width, &height);
    if (FAILED(hr))
        return hr;
    if (!IsRasterSize(width, height))
        return E_INVALIDARG;
    ComPtr<RasterCanvas> made = RasterCanvas::Create(width, height);
    if (!made)
        return E_OUTOFMEMORY;
    ComPtr<IZKRDeviceSettings> settings;
    // Settings are optional; without them the canvas keeps the values it was made with.
    if (SUCCEEDED(source->get_DeviceSettings(settings.Put())) && settings) {
        DeviceSettingsValues& values = made->DeviceSettings();
        settings->QueryResolution(&values.resolution);
        settings->get_DeviceKind(&values.deviceKind);
        settings->get_ColorConversionRule(&values.colorConversionRule);
        settings->get_Setting6(&values.setting6);
        settings->get_Setting7(&values.setting7);
        settings->QueryColorTransform(&values.colorTransform[0], &values.colorTransform[1],
                                      &values.colorTransform[2], &values.colorTransform[3]);
        settings->get_Setting9(&values.setting9);
        settings->get_Setting10(&values.setting10);
        settings->get_Setting11(values.setting11.Put());
        settings->get_Setting12(&values.setting12);
        settings->get_Setting13(&values.setting13);
        settings->get_Setting14(&values.setting14);
        settings->get_Setting19(&values.setting19);
        settings->get_Setting20(&values.setting20);
    }
    if (engine)
        made->SetEngine(engine);
    IZKRCanvas* result = made.Detach();
    *canvas = result;
    return S_OK;
}

namespace {
// The engine makes its off-screen canvases here from the moment the
// platform library is loaded.
[[maybe_unused]] const bool g_installed = [] {
    zolt::engine::SetCanvasMaker(&MakeRasterCanvas);
    return true;
}();
}  // namespace

}  // namespace ZKR
