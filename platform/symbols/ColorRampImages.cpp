/*
 * Paints a colour ramp into an RGBA image, either a strip one pixel high or a square whose colours
 * run outwards from the centre. The three public functions differ only in the shape they pass to
 * MakeRampImage. That reads the colours into a flat byte array through RampColors, copies four
 * bytes per pixel from the index its position gives, and hands the finished pixels to a new
 * EngineImage. The caller's pointer stays null unless all of these steps succeed.
 */
#include "symbols/ColorRampImages.h"

#include <algorithm>
#include <cmath>

#include "engine/raster/EngineImage.h"
#include "engine/raster/RasterPixels.h"
#include "qoncore/Boundary.h"
#include "symbols/CreateColorArray.h"

namespace ZKR {

namespace {

enum class Shape { Vector, Rectangle, Circle };

struct Settings {
    zoltZKRColorRenderingIntent intent;
    bool conversionFlag;
    zoltZKRColorConversionRule rule;
    zoltZKRColorTransformQuality quality;
};

// The colours as RGBA, `size` of them.
HRESULT RampColors(IZKRColorRamp* ramp, int size, const Settings& settings,
                   std::vector<BYTE>* rgba) {
    ComPtr<IZKRColorArray> colors;
    HRESULT hr = CreateColorArray(ramp, size, settings.intent, settings.conversionFlag,
                                  settings.rule, settings.quality, colors.Put(), nullptr, 0);
    if (FAILED(hr))
        return hr;
    int count = 0;
    hr = colors->get_Count(&count);
    if (FAILED(hr))
        return hr;
    // With fewer colours some pixel indices would have nothing to read, so a short array is a
    // failure; extra colours are ignored.
    if (count < size)
        return E_FAIL;
    rgba->resize(size_t(size) * 4);
    for (int i = 0; i < size; ++i) {
        ComPtr<IZKRColor> color;
        hr = colors->GetColorAt(i, color.Put());
        if (FAILED(hr))
            return hr;
        if (!color)
            return E_FAIL;
        BYTE argb[4] = {};
        hr = color->Query8(argb);
        if (FAILED(hr))
            return hr;
        // Query8 gives alpha first and the raster wants it last, so {255, 10, 20, 30} is stored as
        // {10, 20, 30, 255}.
        BYTE* out = rgba->data() + size_t(i) * 4;
        out[0] = argb[1];
        out[1] = argb[2];
        out[2] = argb[3];
        out[3] = argb[0];
    }
    return S_OK;
}

// The ramp index of pixel (x, y) of a size x size image.
size_t IndexAt(Shape shape, int size, uint32_t x, uint32_t y) {
    const double c = (size - 1) / 2.0;
    const double d0 = c - std::floor(c);
    // Sizes 1 and 2 make c equal to d0 (0 and 0.5), and the division below would be by zero; their
    // pixels all take colour 0.
    if (c <= d0)
        return 0;
    const double dx = std::abs(x - c);
    const double dy = std::abs(y - c);
    const double d = shape == Shape::Rectangle ? std::max(dx, dy) : std::sqrt(dx * dx + dy * dy);
    // For size 5, c is 2 and d0 is 0, so a pixel at distance 1 gets round(1 / 2 x 4) = 2. For size
    // 4, c is 1.5 and d0 is 0.5, so an edge pixel at distance 1.5 gets round(1 / 1 x 3) = 3.
    const double index = std::round((d - d0) / (c - d0) * (size - 1));
    // In a circle of size 5 a corner lies at distance 2.83 and would give index 6, past the last
    // colour; the clamp brings it back to 4.
    return size_t(std::clamp(index, 0.0, double(size - 1)));
}

HRESULT MakeRampImage(Shape shape, IZKRColorRamp* ramp, int size, const Settings& settings,
                      IZKRImage** image) {
    if (!image)
        return E_POINTER;
    *image = nullptr;
    if (!ramp)
        return E_POINTER;
    const uint32_t height = shape == Shape::Vector ? 1 : uint32_t(size);
    // For the square shapes a negative size has already wrapped to a huge height here; the size <
    // 1 test rejects it before the height is used.
    if (size < 1 || !IsRasterSize(size, height))
        return E_INVALIDARG;
    return Qon::CallAtBoundary([&] {
        std::vector<BYTE> colors;
        HRESULT hr = RampColors(ramp, size, settings, &colors);
        if (FAILED(hr))
            return hr;
        RasterPixels raster;
        hr = MakeRasterPixels(uint32_t(size), height, &raster);
        if (FAILED(hr))
            return hr;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < raster.width; ++x) {
                // Either way the index is at most size - 1, so the four-byte copy stays inside the
                // size x 4 bytes that RampColors filled.
                const size_t index = shape == Shape::Vector ? x : IndexAt(shape, size, x, y);
                std::copy_n(colors.data() + index * 4, 4, raster.At(x, y));
            }
        }
        ComPtr<EngineImage> made = EngineImage::Create();
        if (!made)
            return E_OUTOFMEMORY;
        hr = made->AssignPixels(std::move(raster));
        if (FAILED(hr))
            return hr;
        *image = made.Detach();
        return S_OK;
    });
}

}  // namespace

HRESULT CreateImageVectorFromColorRamp(IZKRColorRamp* ramp, int size, bool, bool,
                                       zoltZKRColorRenderingIntent intent, bool conversionFlag,
                                       zoltZKRColorConversionRule rule,
                                       zoltZKRColorTransformQuality quality, IZKRImage** image) {
    return MakeRampImage(Shape::Vector, ramp, size, {intent, conversionFlag, rule, quality}, image);
}

HRESULT CreateImageRectangleFromColorRamp(IZKRColorRamp* ramp, int size, bool,
                                          zoltZKRColorRenderingIntent intent, bool conversionFlag,
                                          zoltZKRColorConversionRule rule,
                                          zoltZKRColorTransformQuality quality, IZKRImage** image) {
    return MakeRampImage(Shape::Rectangle, ramp, size, {intent, conversionFlag, rule, quality},
                         image);
}

HRESULT CreateImageCircleFromColorRamp(IZKRColorRamp* ramp, int size, bool,
                                       zoltZKRColorRenderingIntent intent, bool conversionFlag,
                                       zoltZKRColorConversionRule rule,
                                       zoltZKRColorTransformQuality quality, IZKRImage** image) {
    return MakeRampImage(Shape::Circle, ramp, size, {intent, conversionFlag, rule, quality}, image);
}

}  // namespace ZKR
