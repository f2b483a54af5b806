/*
 * Builds halo fringes as pixels in memory, from a computed alpha ramp or from an image, and
 * encodes both the same way, clearing the outputs first so that a failure to get the pixels leaves
 * a null stream and size 0.
 */
#include "symbols/HaloFringe.h"

#include <cmath>

#include "engine/raster/RasterPixels.h"
#include "engine/raster/ZkrbEncoding.h"

namespace ZKR {

namespace {
constexpr uint32_t c_FringeWidth = 64;
}  // namespace

HRESULT CreateHaloFringeRGBA8(IStream** stream, ULONGLONG* byteSize) {
    if (!stream || !byteSize)
        return E_POINTER;
    *stream = nullptr;
    *byteSize = 0;
    RasterPixels fringe;
    HRESULT hr = MakeRasterPixels(c_FringeWidth, 1, &fringe);
    if (FAILED(hr))
        return hr;
    for (uint32_t x = 0; x < c_FringeWidth; ++x) {
        BYTE* pixel = fringe.At(x, 0);
        pixel[0] = pixel[1] = pixel[2] = 255;
        // Dividing by 63 rather than 64 lets the ramp reach both ends: x = 0 gives 255, x = 1
        // gives 250.95, stored as 251, and x = 63 gives 0.
        pixel[3] = static_cast<BYTE>(
            std::lround(255.0 * (c_FringeWidth - 1 - x) / double(c_FringeWidth - 1)));
    }
    return EncodeZkrb(fringe, stream, byteSize);
}

HRESULT CreateHaloFringeFromImage(IZKREngine*, IZKRImage* image, bool, IStream** stream,
                                  ULONGLONG* byteSize) {
    if (!stream || !byteSize)
        return E_POINTER;
    *stream = nullptr;
    *byteSize = 0;
    if (!image)
        return E_POINTER;
    RasterPixels pixels;
    const HRESULT hr = ReadImagePixels(image, &pixels);
    return SUCCEEDED(hr) ? EncodeZkrb(pixels, stream, byteSize) : hr;
}

}  // namespace ZKR
