// The engine image: "zkrb" loading, its persisted block, copies, texture
// brushes and creation by class identifier and by the engine class factory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "ImageTestSupport.h"
#include "com/Instance.h"
#include "engine/ClassFactory.h"
#include "engine/Results.h"
#include "engine/color/ColorCreation.h"
#include "engine/color/ColorMap.h"
#include "engine/raster/TextureBrush.h"
#include "engine/raster/ZkrbEncoding.h"
#include "qoncore/Stream.h"

namespace {

using namespace zolt::test;
using ::testing::ElementsAre;

// Two pixels of four bytes, with eight different values so that a swapped or shifted byte shows up
// in a comparison.
const std::vector<BYTE> c_TwoPixels = {1, 2, 3, 4, 5, 6, 7, 8};

// What the tests compare to tell whether an image changed. The defaulted operator== compares field
// by field, doubles exactly, which works because the tests expect the resolutions back unrounded.
struct ImageState {
    double width, height, rx, ry;
    std::vector<BYTE> pixels;
    bool operator==(const ImageState&) const = default;
};

// Starts from zeros and ignores the two query results, so a query that writes nothing leaves its
// fields at 0. PixelsOf likewise gives an empty vector when there is no pixel buffer.
ImageState StateOf(IZKRImage* image) {
    ImageState s{};
    image->QuerySize(&s.width, &s.height);
    image->QueryResolution(&s.rx, &s.ry);
    s.pixels = PixelsOf(image);
    return s;
}

// The size is passed apart from the bytes so that a test can claim more or less than the stream
// holds. The load flag is VARIANT_TRUE, which lets callers see from LoadFlag whether a load took
// effect.
HRESULT LoadZkrb(IZKRImage* image, const std::vector<BYTE>& bytes, ULONGLONG size,
                 LPCOLESTR format = u"zkrb") {
    const ComPtr<IStream> stream = StreamOn(bytes);
    return image->LoadFromStream(format, stream.Get(), size, VARIANT_TRUE);
}

TEST(EngineImageTest, LoadsAZkrbStream) {
    ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
    const std::vector<BYTE> bytes = ZkrbBytes(2, 1, 300.0, 150.0, c_TwoPixels);
    ASSERT_EQ(LoadZkrb(image.Get(), bytes, bytes.size()), S_OK);
    // The answer is in the return value, S_FALSE for an image with pixels and S_OK for an empty
    // one; the out pointer may be null.
    EXPECT_EQ(image->get_IsEmpty(nullptr), S_FALSE);
    EXPECT_EQ(StateOf(image.Get()), (ImageState{2, 1, 300, 150, c_TwoPixels}));
    EXPECT_EQ(image->LoadFlag(), VARIANT_TRUE);
    // The mask buffer comes with it, one byte a pixel.
    ComPtr<IZKRImageBuffer> mask;
    ASSERT_EQ(image->GetBuffer(1, mask.Put()), S_OK);
    BYTE* data = nullptr;
    ULONGLONG size = 0;
    mask->QueryData(&data, &size);
    EXPECT_EQ(size, 2u);

    // The encoder writes the same bytes, handing out a stream at its start.
    ZKR::RasterPixels raster;
    // Goes the other way, from the image to a raster and back to bytes. The result must be the 36
    // bytes loaded above: a tag of 4, two sizes of 4, two resolutions of 8 and 8 bytes of pixels.
    ASSERT_EQ(ZKR::ReadImagePixels(static_cast<IZKRImage*>(image.Get()), &raster), S_OK);
    ComPtr<IStream> encoded;
    ULONGLONG encodedSize = 0;
    ASSERT_EQ(ZKR::EncodeZkrb(raster, encoded.Put(), &encodedSize), S_OK);
    EXPECT_EQ(encodedSize, bytes.size());
    EXPECT_EQ(BytesOf(encoded.Get()), bytes);
}

// Each bad input is loaded over an image that already has content, which must survive with its
// size, resolution, pixels and load flag. Contradictions in the header, size or format give
// E_INVALIDARG; a stream that runs out gives E_FAIL.
TEST(EngineImageTest, RefusesBadZkrbStreamsAndStaysAsItWas) {
    const std::vector<BYTE> good = ZkrbBytes(2, 1, 96.0, 96.0, c_TwoPixels);
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        ULONGLONG size;  // 0: the bytes' own size
        LPCOLESTR format;
        HRESULT expected;
    };
    // Enough bytes for a row of 16385 pixels, so that the stream size agrees with the header and
    // the width alone is left to refuse.
    const std::vector<BYTE> wide(16385 * 4, 0);
    // The header of 2^31 x 2^31 is the overflow case. Its pixels would take 2^62 * 4 = 2^64 bytes,
    // which wraps to 0 in 64 bits, so a plain sum would give 28 bytes, just what the stream holds.
    // The sides must be checked before they are multiplied.
    const Case cases[] = {
        {"size larger than the header says", good, good.size() + 4, u"zkrb", E_INVALIDARG},
        {"size smaller than the header says", good, good.size() - 4, u"zkrb", E_INVALIDARG},
        {"size below the header", good, 20, u"zkrb", E_INVALIDARG},
        {"width 0", ZkrbBytes(0, 1, 96, 96, {}), 0, u"zkrb", E_INVALIDARG},
        {"width 16385", ZkrbBytes(16385, 1, 96, 96, wide), 0, u"zkrb", E_INVALIDARG},
        {"a header of 2^31 x 2^31", ZkrbBytes(0x80000000u, 0x80000000u, 96, 96, {}), 0, u"zkrb",
         E_INVALIDARG},
        {"another leading tag", ZkrbBytes(2, 1, 96, 96, c_TwoPixels, "zkrc"), 0, u"zkrb",
         E_INVALIDARG},
        {"an unknown format", good, 0, u"gif", E_INVALIDARG},
        {"a stream shorter than its size",
         {good.begin(), good.end() - 1},
         good.size(),
         u"zkrb",
         E_FAIL},
        {"a stream that ends in the header",
         {good.begin(), good.begin() + 10},
         good.size(),
         u"zkrb",
         E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Size, resolution and pixel values differ from those in the cases, so even a partly
        // applied load would be noticed.
        ComPtr<ZKR::EngineImage> image = ImageOf(1, 1, {9, 9, 9, 9}, 72, 72);
        EXPECT_EQ(LoadZkrb(image.Get(), c.bytes, c.size ? c.size : c.bytes.size(), c.format),
                  c.expected);
        EXPECT_EQ(StateOf(image.Get()), (ImageState{1, 1, 72, 72, {9, 9, 9, 9}}));
        // LoadZkrb passes VARIANT_TRUE, so the flag would have changed if the refused load had
        // stored it.
        EXPECT_EQ(image->LoadFlag(), VARIANT_FALSE);
    }
    ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
    // A null stream is reported as E_POINTER even with a size of 0, and the image stays empty.
    EXPECT_EQ(image->LoadFromStream(u"zkrb", nullptr, 0, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(image->get_IsEmpty(nullptr), S_OK);
}

TEST(EngineImageTest, RoundTripsThroughSaveObjectAndLoadObject) {
    // One image with pixels and one empty, since an empty image must survive saving as well.
    for (const ComPtr<ZKR::EngineImage>& image :
         {ImageOf(2, 1, c_TwoPixels, 300.0, 150.0), ZKR::EngineImage::Create()}) {
        ComPtr<IStream> stream;
        ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
        ASSERT_EQ(Qon::SaveObject(stream.Get(), static_cast<IZKRImage*>(image.Get())), S_OK);
        // BytesOf also puts the stream back at its start. LoadObjectAs depends on that, because
        // saving leaves the position behind the written object.
        const std::vector<BYTE> saved = BytesOf(stream.Get());
        ComPtr<IZKRImage> loaded;
        ASSERT_EQ(Qon::LoadObjectAs(stream.Get(), loaded.Put()), S_OK);
        ASSERT_TRUE(loaded);
        // Loading makes a new object; getting the saved one back would make the comparisons below
        // meaningless.
        EXPECT_NE(loaded.Get(), static_cast<IZKRImage*>(image.Get()));
        EXPECT_EQ(loaded->get_IsEmpty(nullptr), image->get_IsEmpty(nullptr));
        // For the empty image, the emptiness check above and the byte comparison below are the
        // whole test.
        if (image->get_IsEmpty(nullptr) == S_FALSE) {
            EXPECT_EQ(StateOf(loaded.Get()), StateOf(image.Get()));
        }
        // Saved again, the block is the same.
        ComPtr<IStream> again;
        ZKR::CreateMemoryStream(again.Put());
        ASSERT_EQ(Qon::SaveObject(again.Get(), loaded.Get()), S_OK);
        EXPECT_EQ(BytesOf(again.Get()), saved);
    }
}

TEST(EngineImageTest, BlockIsTheVersionAndTheRasterBody) {
    ComPtr<ZKR::EngineImage> image = ImageOf(2, 1, c_TwoPixels, 300.0, 150.0);
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStream(stream.Put());
    ASSERT_EQ(image->Save(stream.Get(), TRUE), S_OK);
    std::vector<BYTE> expected;
    Append(&expected, int16_t(1));
    const std::vector<BYTE> zkrb = ZkrbBytes(2, 1, 300.0, 150.0, c_TwoPixels);
    // The block has no "zkrb" tag, so its four bytes are skipped: 2 bytes of version, 24 of header
    // and 8 of pixels give 34.
    expected.insert(expected.end(), zkrb.begin() + 4, zkrb.end());
    EXPECT_EQ(BytesOf(stream.Get()), expected);
}

TEST(EngineImageTest, RefusesBadBlocksAndStaysAsItWas) {
    // Builds a persisted block with a chosen version and header. The pixels needn't fit the width
    // and height, which is how the cases below get their contradictions.
    const auto block = [](int16_t version, uint32_t w, uint32_t h, std::vector<BYTE> pixels) {
        std::vector<BYTE> bytes;
        Append(&bytes, version);
        const std::vector<BYTE> zkrb = ZkrbBytes(w, h, 96, 96, pixels);
        bytes.insert(bytes.end(), zkrb.begin() + 4, zkrb.end());
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        HRESULT expected;
    };
    // A version that is too new has its own error code, and the other cases give E_FAIL, also the
    // width of 16385 that LoadFromStream answers with E_INVALIDARG. The 16384 x 16384 case keeps
    // both sides within the limit but claims 2^30 bytes of pixels where 8 follow. The short header
    // is version 1 and then three bytes of a four-byte width.
    const Case cases[] = {
        {"a newer version", block(2, 2, 1, c_TwoPixels), ZKR_E_STREAMVERSION},
        {"width 0 with a height", block(1, 0, 1, {}), E_FAIL},
        {"width 16385", block(1, 16385, 1, {}), E_FAIL},
        {"16384 x 16384 with 8 bytes", block(1, 16384, 16384, c_TwoPixels), E_FAIL},
        {"pixels missing", block(1, 2, 1, {1, 2, 3, 4}), E_FAIL},
        {"a short header", {1, 0, 2, 0, 0}, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ZKR::EngineImage> image = ImageOf(1, 1, {9, 9, 9, 9}, 72, 72);
        // The temporary stream lives until the end of the full expression, so it is still there
        // while Load reads.
        EXPECT_EQ(image->Load(StreamOn(c.bytes).Get()), c.expected);
        EXPECT_EQ(StateOf(image.Get()), (ImageState{1, 1, 72, 72, {9, 9, 9, 9}}));
    }
}

TEST(EngineImageTest, ClonesAreIndependent) {
    ComPtr<ZKR::EngineImage> source = ImageOf(2, 1, c_TwoPixels, 300.0, 150.0);
    ComPtr<IZKRImage> copy;
    ASSERT_EQ(source->Clone(copy.Put()), S_OK);
    ComPtr<IClone> cloned;
    // The image has two Clone methods, one per interface. The cast picks the IClone form, whose
    // result must be queried for the image interface before it can be compared.
    ASSERT_EQ(static_cast<IClone*>(source.Get())->Clone(cloned.Put()), S_OK);
    const ComPtr<IZKRImage> clonedImage = QueryAs<IZKRImage>(cloned.Get());
    ASSERT_TRUE(clonedImage);
    for (IZKRImage* made : {copy.Get(), clonedImage.Get()}) {
        EXPECT_EQ(StateOf(made), StateOf(source.Get()));
        // A changed copy leaves the source alone.
        ComPtr<IZKRImageBuffer> buffer;
        ASSERT_EQ(made->GetBuffer(0, buffer.Put()), S_OK);
        BYTE* data = nullptr;
        ULONGLONG size = 0;
        buffer->QueryData(&data, &size);
        // Writes through the buffer's own pointer. If a clone shared its pixels with the source,
        // the source's first byte would now read 99 instead of 1.
        data[0] = 99;
        EXPECT_EQ(PixelsOf(source.Get()), c_TwoPixels);
    }
    const ComPtr<IZKRImage> reloaded = ImageOf(1, 1, {0, 0, 0, 0});
    // 32 is the header of 28 bytes, tag included, plus one pixel of 4.
    EXPECT_EQ(LoadZkrb(reloaded.Get(), ZkrbBytes(1, 1, 1, 1, {5, 5, 5, 5}), 32), S_OK);
    EXPECT_EQ(PixelsOf(source.Get()), c_TwoPixels);
    // The cast selects the IZKRImage form of Clone, which a bare nullptr would not do.
    EXPECT_EQ(source->Clone(static_cast<IZKRImage**>(nullptr)), E_POINTER);
}

TEST(EngineImageTest, MakesTextureBrushesThatCarryTheMapAndTint) {
    ComPtr<ZKR::EngineImage> image = ImageOf(2, 1, c_TwoPixels);
    ComPtr<IZKRColor> tint;
    ASSERT_EQ(ZKR::CreateRGBColor8(10, 20, 30, 255, tint.Put()), S_OK);
    ComPtr<ZKR::ColorMap> map = ZKR::ColorMap::Create();
    ComPtr<IZKRTextureBrush> brush;
    ASSERT_EQ(image->CreateTextureBrush(map.Get(), tint.Get(), brush.Put()), S_OK);
    // The concrete class is needed to read back what the brush was given; the comparisons are of
    // pointers, so the very same image, map and tint must be there.
    auto* made = dynamic_cast<ZKR::TextureBrush*>(brush.Get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Image(), static_cast<IZKRImage*>(image.Get()));
    EXPECT_EQ(made->ColorMap(), static_cast<IZKRColorMap*>(map.Get()));
    EXPECT_EQ(made->Tint(), tint.Get());
    EXPECT_FALSE(made->Transformation());

    // What painting code puts on it.
    const Trelmar::Transformation2D tile(2, 0, 5, 0, 3, 7);
    EXPECT_EQ(brush->put_Transformation(&tile), S_OK);
    EXPECT_EQ(brush->put_TextureFilter(1), S_OK);
    // Different values for x and y, so that swapping the two would be noticed.
    EXPECT_EQ(brush->SetWrapMode(0, 1), S_OK);
    EXPECT_EQ(brush->put_Effect(2), S_OK);
    // The refused value must leave the effect alone, which is why 2 is still expected further
    // down.
    EXPECT_EQ(brush->put_Effect(3), E_INVALIDARG);
    // Fatal on failure, since the next lines dereference the transformation.
    ASSERT_TRUE(made->Transformation());
    EXPECT_EQ(made->Transformation()->dx, 5.0);
    EXPECT_EQ(made->Transformation()->m22, 3.0);
    EXPECT_EQ(made->Filter(), 1);
    EXPECT_EQ(made->WrapModeX(), 0);
    EXPECT_EQ(made->WrapModeY(), 1);
    EXPECT_EQ(made->Effect(), 2);
    // Null is an error here and not a way to remove the transformation.
    EXPECT_EQ(brush->put_Transformation(nullptr), E_POINTER);

    // Either may be null.
    ComPtr<IZKRTextureBrush> plain;
    ASSERT_EQ(image->CreateTextureBrush(nullptr, nullptr, plain.Put()), S_OK);
    auto* bare = dynamic_cast<ZKR::TextureBrush*>(plain.Get());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->ColorMap(), nullptr);
    EXPECT_EQ(bare->Tint(), nullptr);
    EXPECT_EQ(image->CreateTextureBrush(nullptr, nullptr, nullptr), E_POINTER);
}

TEST(EngineImageTest, IsMadeByClassIdentifierAndByTheEngineClassFactory) {
    ComPtr<IZKRImage> byId;
    ASSERT_EQ(QonCreateInstance(CLSID_ZKRImage, nullptr, 0x17, iid_of<IZKRImage>(), byId.PutVoid()),
              S_OK);
    ComPtr<IZKRClassFactory> factory;
    ASSERT_EQ(ZKR::GetZKRClassFactory(factory.Put()), S_OK);
    ComPtr<IZKRImage> byFactory;
    ASSERT_EQ(factory->CreateImageLoader(byFactory.Put()), S_OK);
    // Both ways of creation must lead to the same concrete class, start empty, and report the
    // identifier that the first of them was created with.
    for (IZKRImage* image : {byId.Get(), byFactory.Get()}) {
        ASSERT_NE(dynamic_cast<ZKR::EngineImage*>(image), nullptr);
        EXPECT_EQ(image->get_IsEmpty(nullptr), S_OK);
        CLSID clsid{};
        ASSERT_EQ(QueryAs<IPersistStream>(image)->GetClassID(&clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_ZKRImage);
        EXPECT_TRUE(QueryAs<IClone>(image));
    }
}

}  // namespace
