// PNG decoding for the engine image (IZKRImage::LoadFromStream "png"), on
// libpng. Every colour type and bit depth becomes 8-bit RGBA, rows from the
// top: palettes and grey are expanded, a tRNS chunk becomes alpha, 16-bit
// samples are scaled to 8 bits, images without alpha are opaque. The
// resolution is the pHYs chunk's (pixels per metre) in pixels per inch, or
// 96 in each direction without one.
#pragma once

#include <cstddef>

#include "com/Unknown.h"
#include "engine/raster/RasterPixels.h"

namespace ZKR {

// The most bytes libpng may allocate for one chunk other than the image
// data (text, profiles and the like, also after decompression).
constexpr size_t c_MaxPngChunkBytes = size_t(8) << 20;

// Decodes the `size` bytes at the stream's position. A size beyond what the
// stream holds, bytes that are no PNG, a truncated or corrupt PNG and a
// header whose size IsRasterSize refuses (refused before any pixel memory
// is allocated): E_FAIL. `raster` is written only on success.
HRESULT ReadPng(IStream* stream, ULONGLONG size, RasterPixels* raster);

}  // namespace ZKR
