// The pixel block of an off-screen canvas.
#pragma once

#include <cstddef>

#include "com/Unknown.h"

// Where a canvas's pixels are: `height` rows of `rowBytes` bytes from `bits`
// (height x rowBytes bytes in all), `width` pixels of `bytesPerPixel` bytes
// a row. The block belongs to the canvas and lives as long as it.
struct ZKRPixelBlock {
    BYTE* bits = nullptr;
    LONGLONG rowBytes = 0;
    LONG width = 0;
    LONG bytesPerPixel = 0;
    LONG height = 0;
    LONG reserved = 0;
};
static_assert(offsetof(ZKRPixelBlock, rowBytes) == 8);
static_assert(offsetof(ZKRPixelBlock, height) == 24);
static_assert(sizeof(ZKRPixelBlock) == 32);

struct IZKRCanvasPixels : IUnknown {
    virtual HRESULT QueryPixels(ZKRPixelBlock* block) = 0;
};
ZOLT_DECLARE_IID(IZKRCanvasPixels, "276D277F-74E6-48EF-B916-490DB5651FB6");
