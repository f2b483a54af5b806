/*
 * Builds single-colour engine images and gets back the pixels behind a texture brush.
 * MakeUniformImage fills a raster, encodes it to a stream and has the engine load that stream, so
 * its result has gone through the engine's own loader. TexturePixels relies on TextureImage to
 * find the image.
 */
#include "support/painting/TestImages.h"

#include <algorithm>

#include "engine/ClassFactory.h"
#include "engine/raster/TextureBrush.h"
#include "engine/raster/ZkrbEncoding.h"

namespace ZKRTest {

ComPtr<IZKRImage> MakeUniformImage(uint32_t width, uint32_t height, std::array<BYTE, 4> rgba) {
    ZKR::RasterPixels raster;
    if (FAILED(ZKR::MakeRasterPixels(width, height, &raster)))
        return nullptr;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            std::copy(rgba.begin(), rgba.end(), raster.At(x, y));
    ComPtr<IStream> stream;
    ULONGLONG size = 0;
    if (FAILED(ZKR::EncodeZkrb(raster, stream.Put(), &size)))
        return nullptr;
    ComPtr<IZKRClassFactory> factory;
    ComPtr<IZKRImage> image;
    // The || chain stops at the first failure, so factory and image are used only once set.
    if (FAILED(ZKR::GetZKRClassFactory(factory.Put())) ||
        FAILED(factory->CreateImageLoader(image.Put())) ||
        FAILED(image->LoadFromStream(u"zkrb", stream.Get(), size, VARIANT_TRUE)))
        return nullptr;
    return image;
}

IZKRImage* TextureImage(IUnknown* texture) {
    const ComPtr<IZKRTextureBrush> brush = QueryAs<IZKRTextureBrush>(texture);
    if (!brush)
        return nullptr;
    // The cast needs the engine's own TextureBrush; another class that answers IZKRTextureBrush
    // must not be passed.
    return static_cast<ZKR::TextureBrush*>(brush.Get())->Image();
}

ZKR::RasterPixels TexturePixels(IUnknown* texture) {
    ZKR::RasterPixels raster;
    IZKRImage* image = TextureImage(texture);
    if (image == nullptr || FAILED(ZKR::ReadImagePixels(image, &raster)))
        return {};
    return raster;
}

}  // namespace ZKRTest
