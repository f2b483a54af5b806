// The fixture of the picture marker tests: a picture marker, the reference
// canvas it makes textures on, engine images of a pixel size and resolution,
// and a colour map and tint to hand it. Every test ends with a tidy canvas.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/OleAuto.h"
#include "engine/Results.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/color/ColorMap.h"
#include "engine/persist/MemoryStream.h"
#include "engine/raster/EngineImage.h"
#include "markers/ZKRPictureMarkerSymbol.h"
#include "support/ModuleTest.h"

namespace ZKRTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An opaque engine image of width x height pixels (grey 100) at the resolution.
inline ComPtr<ZKR::EngineImage> PictureOf(uint32_t width, uint32_t height, double rx = 96.0,
                                          double ry = 96.0) {
    ZKR::RasterPixels raster;
    raster.width = width;
    raster.height = height;
    raster.resolutionX = rx;
    raster.resolutionY = ry;
    // Four bytes a pixel, so 300 x 150 needs 180000; widening the width first keeps the product
    // out of 32-bit arithmetic.
    raster.rgba.assign(size_t(width) * height * 4, 100);
    ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
    // EXPECT rather than ASSERT, because a failed ASSERT returns without a value and does not
    // compile in a function that returns one.
    EXPECT_EQ(image->AssignPixels(std::move(raster)), S_OK);
    return image;
}

inline ComPtr<IZKRColor> RgbColor(BYTE r, BYTE g, BYTE b) {
    ComPtr<IZKRColor> color;
    ZKR::CreateRGBColor8(r, g, b, 255, color.Put());
    return color;
}

// A colour map drawing `found` as `drawn`.
inline ComPtr<ZKR::ColorMap> MapOf(IZKRColor* found, IZKRColor* drawn) {
    ComPtr<ZKR::ColorMap> map = ZKR::ColorMap::Create();
    zolt::SafeArrayPtr first(SafeArrayCreateVector(VT_UNKNOWN, 0, 1));
    zolt::SafeArrayPtr second(SafeArrayCreateVector(VT_UNKNOWN, 0, 1));
    LONG index = 0;
    // Putting an interface into a VT_UNKNOWN array adds a reference, which the array gives back
    // when it is destroyed, so the caller's own references are untouched.
    SafeArrayPutElement(first.Get(), &index, found);
    SafeArrayPutElement(second.Get(), &index, drawn);
    EXPECT_EQ(map->SetColors(first.Get(), second.Get()), S_OK);
    return map;
}

inline std::vector<uint8_t> BytesOf(IStream* stream) {
    ULARGE_INTEGER end{};
    LARGE_INTEGER zero{};
    // Seeking to the end is how the size is learnt; without the seek back, Read would start there
    // and find nothing.
    stream->Seek(zero, STREAM_SEEK_END, &end);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<uint8_t> bytes(end.QuadPart);
    ULONG read = 0;
    // An empty vector may have a null data pointer, so an empty stream is not read at all.
    if (!bytes.empty())
        stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    return bytes;
}

inline ComPtr<IStream> StreamOn(const std::vector<uint8_t>& bytes) {
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put());
    return stream;
}

// The block an object saves.
inline std::vector<uint8_t> Saved(IPersistStream* persist) {
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStream(stream.Put());
    EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    return BytesOf(stream.Get());
}

class PictureMarkerTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        // The base is set up first and torn down last, so the fixture's objects exist only while
        // it is up.
        ModuleTest::SetUp();
        canvas = ZKR::ReferenceCanvas::Create();
        marker = Fresh();
        // 300 pixels at 300 and 150 at 150 both give 1, so a size in pixels cannot be mistaken for
        // one that takes the resolution into account.
        image = PictureOf(300, 150, 300.0, 150.0);
        tint = RgbColor(0, 0, 200);
        // The map looks for grey 100, the value PictureOf fills with. The temporary colours live
        // until the whole call has returned.
        map = MapOf(RgbColor(100, 100, 100).Get(), RgbColor(200, 0, 0).Get());
        // The names stand for the objects in the canvas's call log. They are given for the
        // interface pointers, whose addresses can differ from that of the object.
        canvas->Name(static_cast<IZKRImage*>(image.Get()), "picture");
        canvas->Name(static_cast<IZKRColorMap*>(map.Get()), "map");
        canvas->Name(tint.Get(), "tint");
    }
    void TearDown() override {
        if (canvas) {
            EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
            EXPECT_EQ(canvas->LockDepth(), 0);
        }
        // Left to the fixture's destructor, these references would be released only after the
        // base's TearDown.
        marker = nullptr;
        image = nullptr;
        map = nullptr;
        tint = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }

    static ComPtr<ZKR::ZKRPictureMarkerSymbol> Fresh() {
        // Attach takes over the reference a new object starts with, so none is added.
        return ComPtr<ZKR::ZKRPictureMarkerSymbol>::Attach(new ZKR::ZKRPictureMarkerSymbol());
    }
    IZKRPictureMarkerSymbol* Marker() { return marker.Get(); }
    IZKRMarkerTransformation* Transformation() { return marker.Get(); }
    IPersistStream* Persist() { return marker.Get(); }
    // The marker with the fixture's picture, sized from it.
    void SetUpPicture() {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_EQ(Marker()->SetupPicture(image.Get(), map.Get(), tint.Get(), VARIANT_TRUE), S_OK);
    }
    double Width() {
        double w = 0;
        Transformation()->get_Width(&w);
        return w;
    }
    double Height() {
        double h = 0;
        Transformation()->get_Height(&h);
        return h;
    }

    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<ZKR::ZKRPictureMarkerSymbol> marker;
    ComPtr<ZKR::EngineImage> image;
    ComPtr<ZKR::ColorMap> map;
    ComPtr<IZKRColor> tint;
};

}  // namespace ZKRTest
