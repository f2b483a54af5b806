// An image's pixels as plain values: the size, the resolution and the RGBA
// bytes (4 a pixel, rows from the top). What the engine image stores, the
// "zkrb" encoding carries and the support library's encoders compute.
#pragma once

#include <cstdint>
#include <vector>

#include "com/Unknown.h"
#include "engine/raster/RasterSize.h"

namespace ZKR {

constexpr double c_DefaultImageResolution = 96.0;

struct RasterPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    double resolutionX = c_DefaultImageResolution;
    double resolutionY = c_DefaultImageResolution;
    std::vector<BYTE> rgba;

    // Whether width and height pass IsRasterSize; (0, 0) is an empty image.
    bool HasRasterSize() const { return IsRasterSize(width, height); }
    // width x height x 4.
    uint64_t ByteCount() const { return uint64_t(width) * height * c_RasterBytesPerPixel; }
    // The four bytes of pixel (x, y); x < width and y < height.
    BYTE* At(uint32_t x, uint32_t y) { return rgba.data() + (size_t(y) * width + x) * 4; }
    const BYTE* At(uint32_t x, uint32_t y) const {
        return rgba.data() + (size_t(y) * width + x) * 4;
    }
};

// A raster of the size, every byte 0 (E_INVALIDARG for a size IsRasterSize
// refuses, E_OUTOFMEMORY when memory runs out).
HRESULT MakeRasterPixels(uint32_t width, uint32_t height, RasterPixels* raster);

// A copy of the pixels of an engine image (IZKRImage): its size, its
// resolution (96 in each direction when the image cannot tell) and the first
// width x height x 4 bytes of its pixel buffer. An empty image, one of no
// acceptable size, or one whose buffer is too small for its size: E_INVALIDARG.
HRESULT ReadImagePixels(IUnknown* image, RasterPixels* raster);

}  // namespace ZKR
