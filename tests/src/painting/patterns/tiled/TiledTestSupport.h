// What the tiled pattern's tests share: a pattern made by class identifier,
// engine images of a given size and resolution, and a colour.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "com/Instance.h"
#include "engine/color/ColorCreation.h"
#include "engine/color/ColorMap.h"
#include "engine/persist/MemoryStream.h"
#include "engine/raster/EngineImage.h"
#include "engine/raster/TextureBrush.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPattern.h"
#include "support/ModuleTest.h"

namespace ZKRTest {

inline ComPtr<IZKRTiledPattern> NewTiled() {
    ComPtr<IZKRTiledPattern> tiled;
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRTiledPattern, tiled.Put()), S_OK);
    return tiled;
}

// An engine image of width x height pixels, every byte 0x80.
inline ComPtr<IZKRImage> ImageOfSize(uint32_t width, uint32_t height, double rx = 96.0,
                                     double ry = 96.0) {
    ZKR::RasterPixels raster;
    EXPECT_EQ(ZKR::MakeRasterPixels(width, height, &raster), S_OK);
    std::fill(raster.rgba.begin(), raster.rgba.end(), BYTE(0x80));
    raster.resolutionX = rx;
    raster.resolutionY = ry;
    const ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
    EXPECT_EQ(image->AssignPixels(std::move(raster)), S_OK);
    return ComPtr<IZKRImage>(image);
}

inline ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, 255, color.Put()), S_OK);
    return color;
}

// The engine texture brush behind a brush the pattern handed out.
inline ZKR::TextureBrush* EngineBrush(IZKRBrush* brush) {
    return static_cast<ZKR::TextureBrush*>(static_cast<IZKRTextureBrush*>(brush));
}

inline ComPtr<IZKRBrush> Query(IZKRTiledPattern* tiled) {
    ComPtr<IZKRBrush> brush;
    EXPECT_EQ(tiled->QueryBrush(brush.Put()), S_OK);
    return brush;
}

inline ComPtr<IStream> StreamOn(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
    return stream;
}

inline void Rewind(IStream* stream) {
    LARGE_INTEGER start{};
    EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
}

class TiledTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        tiled = NewTiled();
        ASSERT_TRUE(tiled);
    }
    void TearDown() override {
        tiled = nullptr;
        ModuleTest::TearDown();
    }

    ComPtr<IZKRTiledPattern> tiled;
};

}  // namespace ZKRTest
