// Engine images for the effect and material tests: one of a single colour,
// made through the engine class factory in effect, and the pixels of the
// image an engine texture brush paints with.
#pragma once

#include <array>

#include "com/ComPtr.h"
#include "engine/raster/IZKRImage.h"
#include "engine/raster/RasterPixels.h"

namespace ZKRTest {

// A width x height image whose every pixel is `rgba`; null on failure.
ComPtr<IZKRImage> MakeUniformImage(uint32_t width, uint32_t height, std::array<BYTE, 4> rgba);

// The pixels of the image `texture` (an engine texture brush) paints with;
// empty when it is none or has no pixels.
ZKR::RasterPixels TexturePixels(IUnknown* texture);

// The image `texture` (an engine texture brush) paints with, or null.
IZKRImage* TextureImage(IUnknown* texture);

}  // namespace ZKRTest
