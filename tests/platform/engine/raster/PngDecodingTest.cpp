// PNG loading of the engine image: PNGs written here with libpng in every
// colour type decode to 8-bit RGBA with their resolution; truncated, corrupt,
// oversized and overlong inputs are refused without touching the image or
// allocating for the claimed size; the bounds of the non-transparent pixels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "AllocationProbe.h"
#include "ImageTestSupport.h"
#include "engine/raster/PngDecoding.h"

namespace {

using namespace zolt::test;

// What to write: the packed rows as libpng takes them for the colour type
// and depth, an optional palette and tRNS, an optional pHYs.
struct PngSpec {
    uint32_t width;
    uint32_t height;
    int colorType;
    int bitDepth;
    std::vector<BYTE> rows;  // height rows of equal length
    std::vector<png_color> palette = {};
    // May be shorter than the palette: libpng writes as many alphas as given, and the entries
    // after them are opaque.
    std::vector<BYTE> paletteAlpha = {};
    bool interlaced = false;
    // When false no pHYs chunk is written and the three fields below are ignored.
    bool phys = false;
    png_uint_32 physX = 0;
    png_uint_32 physY = 0;
    int physUnit = PNG_RESOLUTION_METER;
};

// The write callback libpng calls for each piece of output. The io pointer is the vector that
// EncodePng handed to png_set_write_fn.
void Append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<BYTE>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
// A vector has nothing to flush. The function exists because libpng would otherwise use its
// default, which takes the io pointer for a FILE.
void Flush(png_structp) {}

// Holds the setjmp in a function of its own. On an error libpng jumps back here, and the vectors
// stay in EncodePng's frame, which the jump doesn't unwind, so they are destroyed in the normal
// way.
bool WritePng(png_structp png, png_infop info, const PngSpec& spec, png_bytepp rows) {
    // Has to come before the libpng calls below, as any of them may jump here on an error.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    if (spec.phys)
        png_set_pHYs(png, info, spec.physX, spec.physY, spec.physUnit);
    // Writes the chunks that precede the image data, so header, palette, tRNS and pHYs must all be
    // set by now.
    png_write_info(png, info);
    // PNG stores 16-bit samples big-endian. The swap belongs after png_write_info and before the
    // first row.
    if (spec.bitDepth == 16)
        png_set_swap(png);  // the rows below are little-endian samples
    // Also makes the Adam7 passes when the header asks for them, so the rows are given once and in
    // full.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

std::vector<BYTE> EncodePng(const PngSpec& spec) {
    std::vector<BYTE> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, Flush);
    std::vector<png_bytep> rows(spec.height);
    // The row length follows from the data and not from the colour type: 27 bytes for 3 rows give
    // 9 each. The height must divide the byte count.
    const size_t stride = spec.height ? spec.rows.size() / spec.height : 0;
    for (uint32_t y = 0; y < spec.height; ++y)
        rows[y] = const_cast<BYTE*>(spec.rows.data()) + y * stride;
    const bool ok = WritePng(png, info, spec, rows.data());
    // Reached after an error too, since WritePng returns false instead of jumping further; the
    // structures are freed either way.
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(ok);
    return out;
}

// 16-bit samples as little-endian bytes.
std::vector<BYTE> Samples16(std::initializer_list<uint16_t> samples) {
    std::vector<BYTE> bytes;
    for (uint16_t s : samples) {
        // Low byte first, so 0x1234 becomes 34 12, which WritePng has libpng swap back into file
        // order.
        bytes.push_back(BYTE(s & 0xFF));
        bytes.push_back(BYTE(s >> 8));
    }
    return bytes;
}

// The result of a load together with the image's state after it, filled in whether the load worked
// or not.
struct Decoded {
    HRESULT hr;
    double width, height, rx, ry;
    std::vector<BYTE> pixels;
};

// `size` is the byte count claimed to the loader and may differ from the bytes' own. The state is
// read even after a failure, so that tests can see that a refused load changed nothing.
Decoded LoadPng(IZKRImage* image, const std::vector<BYTE>& bytes, ULONGLONG size) {
    Decoded d{};
    d.hr = image->LoadFromStream(u"png", StreamOn(bytes).Get(), size, VARIANT_TRUE);
    image->QuerySize(&d.width, &d.height);
    image->QueryResolution(&d.rx, &d.ry);
    d.pixels = PixelsOf(image);
    return d;
}

// Index 0 is red, 1 green and 2 blue.
const std::vector<png_color> c_Palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

TEST(PngDecodingTest, EveryColourTypeAndDepthBecomesEightBitRgba) {
    struct Case {
        const char* name;
        PngSpec spec;
        std::vector<BYTE> rgba;
    };
    // In the palette case with tRNS the two alphas 128 and 0 belong to the first two entries, and
    // the third comes out as 255. In the interlaced case the two empty lists stand for palette and
    // tRNS, because the initialisers go by position.
    const Case cases[] = {
        {"RGB 8",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}},
         {10, 20, 30, 255, 40, 50, 60, 255}},
        {"RGBA 8",
         {1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 0}},
         {1, 2, 3, 4, 5, 6, 7, 0}},
        // Indices 0, 1, 2 in two bits each: 00 01 10 00.
        {"palette 2 with tRNS",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x18}, c_Palette, {128, 0}},
         {255, 0, 0, 128, 0, 255, 0, 0, 0, 0, 255, 255}},
        {"palette 8 without tRNS",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0}, c_Palette},
         {0, 0, 255, 255, 255, 0, 0, 255}},
        {"grey with alpha 8",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {100, 200, 7, 0}},
         {100, 100, 100, 200, 7, 7, 7, 0}},
        // Bits 1011 0000: white, black, white, white, then black.
        {"grey 1",
         {5, 1, PNG_COLOR_TYPE_GRAY, 1, {0xB0}},
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
        // 0x1234 is 18.1 on the 8-bit scale, 0x8080 exactly 128.
        {"RGBA 16",
         {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, Samples16({0xFFFF, 0x8080, 0x0000, 0x1234})},
         {255, 128, 0, 18}},
        {"grey 16",
         {2, 1, PNG_COLOR_TYPE_GRAY, 16, Samples16({0x0000, 0xFFFF})},
         {0, 0, 0, 255, 255, 255, 255, 255}},
        // Adam7 spreads the nine pixels over several passes.
        {"RGB 8 interlaced",
         {3,
          3,
          PNG_COLOR_TYPE_RGB,
          8,
          {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9},
          {},
          {},
          true},
         {1, 1,   1, 255, 2, 2,   2, 255, 3, 3,   3, 255, 4, 4,   4, 255, 5, 5,
          5, 255, 6, 6,   6, 255, 7, 7,   7, 255, 8, 8,   8, 255, 9, 9,   9, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> png = EncodePng(c.spec);
        ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
        const Decoded d = LoadPng(image.Get(), png, png.size());
        ASSERT_EQ(d.hr, S_OK);
        EXPECT_EQ(d.width, c.spec.width);
        EXPECT_EQ(d.height, c.spec.height);
        EXPECT_EQ(d.pixels, c.rgba);
        // None of these files has a pHYs chunk, so 96 is the resolution an image gets without one.
        EXPECT_EQ(d.rx, 96.0);
        EXPECT_EQ(d.ry, 96.0);
        EXPECT_EQ(image->LoadFlag(), VARIANT_TRUE);
    }
}

TEST(PngDecodingTest, TheResolutionComesFromPhysInPixelsPerMetre) {
    struct Case {
        const char* name;
        png_uint_32 x, y;
        int unit;
        double rx, ry;
    } cases[] = {
        // 11811 / m is 299.9994 / inch, 5906 / m 150.0124 / inch.
        {"metres", 11811, 5906, PNG_RESOLUTION_METER, 299.9994, 150.0124},
        {"no unit: an aspect ratio only", 2, 1, PNG_RESOLUTION_UNKNOWN, 96.0, 96.0},
        {"a zero density", 0, 3780, PNG_RESOLUTION_METER, 96.0, 96.0},
    };
    // One metre holds 1 / 0.0254 inches, so 11811 * 0.0254 = 299.9994. A density of zero on one
    // axis puts both axes at 96.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngSpec spec{1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}};
        spec.phys = true;
        spec.physX = c.x;
        spec.physY = c.y;
        spec.physUnit = c.unit;
        const std::vector<BYTE> png = EncodePng(spec);
        ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
        const Decoded d = LoadPng(image.Get(), png, png.size());
        ASSERT_EQ(d.hr, S_OK);
        // Narrow enough to tell a fallback from a conversion: in the zero-density case 3780 *
        // 0.0254 would be 96.012, not 96.
        EXPECT_NEAR(d.rx, c.rx, 1e-9);
        EXPECT_NEAR(d.ry, c.ry, 1e-9);
    }
}

TEST(PngDecodingTest, RefusedInputLeavesTheImageAsItWas) {
    const std::vector<BYTE> good = EncodePng({2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}});
    std::vector<BYTE> badCrc = good;
    // The last byte of the IDAT chunk's data, just before its CRC and the IEND chunk.
    badCrc[badCrc.size() - 12 - 4 - 1] ^= 0x55;
    // A well-formed image of the other format, loaded under the name "png".
    std::vector<BYTE> noPng = ZkrbBytes(1, 1, 96, 96, {1, 2, 3, 4});
    // Zero can't be the marker here as it is in the zkrb test, since a byte count of 0 is one of
    // the cases.
    constexpr ULONGLONG whole = ~ULONGLONG(0);  // the bytes' own count
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        ULONGLONG size;
    };
    // The cuts fall at different depths. 20 bytes are the signature (8), the chunk's length and
    // type (8) and the width (4), so the height is missing. Without the last 12 bytes the pixels
    // are complete but IEND is not there, and that is refused too. Two cases claim more than the
    // stream holds, one of them 2^40 bytes.
    const Case cases[] = {
        {"nothing", good, 0},
        {"the signature only", good, 8},
        {"a cut header", good, 20},
        {"cut in the image data", good, good.size() - 20},
        {"no IEND chunk", good, good.size() - 12},
        {"a byte count beyond the stream", good, good.size() + 1},
        {"a byte count far beyond the stream", good, ULONGLONG(1) << 40},
        {"a damaged CRC", badCrc, whole},
        {"no PNG", noPng, whole},
        {"one column more than the engine holds",
         EncodePng({16385, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<BYTE>(16385, 7)}), whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike the result of any case in size, resolution or pixels, so a trace of a refused
        // load would show.
        ComPtr<ZKR::EngineImage> image = ImageOf(1, 1, {9, 9, 9, 9}, 72, 72);
        const Decoded d = LoadPng(image.Get(), c.bytes, c.size == whole ? c.bytes.size() : c.size);
        EXPECT_EQ(d.hr, E_FAIL);
        EXPECT_EQ(d.width, 1.0);
        EXPECT_EQ(d.rx, 72.0);
        EXPECT_EQ(d.pixels, (std::vector<BYTE>{9, 9, 9, 9}));
        EXPECT_EQ(image->LoadFlag(), VARIANT_FALSE);
    }
    // The widest image the engine holds still loads.
    const std::vector<BYTE> widest =
        EncodePng({16384, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<BYTE>(16384, 7)});
    ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
    EXPECT_EQ(LoadPng(image.Get(), widest, widest.size()).hr, S_OK);
}

TEST(PngDecodingTest, AHugeHeaderIsRefusedBeforeItsPixelsAreAllocated) {
    // A whole 1 x 1 PNG whose header is made to claim 100000 x 100000 pixels.
    std::vector<BYTE> header = EncodePng({1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4}});
    // The signature takes 8 bytes and the first chunk's length and type 8 more, so the width is at
    // 16 and the height at 20. 0x000186A0 is 100000.
    for (size_t at : {size_t(16), size_t(20)}) {  // width, then height, big-endian
        header[at] = 0x00;
        header[at + 1] = 0x01;
        header[at + 2] = 0x86;
        header[at + 3] = 0xA0;
    }
    // The CRC covers the 4 bytes of chunk type and 13 of data from offset 12, and is stored right
    // after them at 29. Without a new one the file would be refused for its checksum, and the test
    // would say nothing about the size.
    const uLong crc = crc32(0, header.data() + 12, 17);  // chunk type and data
    for (int i = 0; i < 4; ++i)
        header[29 + i] = BYTE(crc >> (24 - 8 * i));
    ZKR::RasterPixels raster;
    const ComPtr<IStream> stream = StreamOn(header);
    // Comes after the file and the stream are built, so that their own allocations don't count.
    ResetLargestAllocation();
    EXPECT_EQ(ZKR::ReadPng(stream.Get(), header.size(), &raster), E_FAIL);
    // The claimed pixels would take 100000 * 100000 * 4 bytes, or 40 GB. One claimed row, 400000
    // bytes, would still pass under this limit of 1 MiB.
    EXPECT_LT(LargestAllocation(), size_t(1) << 20);
    EXPECT_TRUE(raster.rgba.empty());
    EXPECT_EQ(ZKR::ReadPng(nullptr, 0, &raster), E_POINTER);
}

TEST(PngDecodingTest, BoundsAreTheBoxOfTheNonTransparentPixels) {
    struct Case {
        const char* name;
        uint32_t width, height;
        std::vector<std::pair<uint32_t, uint32_t>> opaque;  // (x, y), alpha 1
        HRESULT hr;
        Trelmar::DRect bounds;
    };
    // Right and bottom are exclusive: the pixels (1, 1) and (2, 1) give the box from (1, 1) to (3,
    // 2).
    const Case cases[] = {
        {"a transparent border", 4, 3, {{1, 1}, {2, 1}}, S_OK, {1, 1, 3, 2}},
        {"rows from the top", 3, 4, {{0, 3}, {2, 2}}, S_OK, {0, 2, 3, 4}},
        {"one corner pixel", 5, 5, {{4, 0}}, S_OK, {4, 0, 5, 1}},
        {"all transparent", 2, 2, {}, S_FALSE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The transparent pixels keep a colour of 200, so bounds that looked at colour instead of
        // alpha would cover the whole image.
        std::vector<BYTE> rgba(size_t(c.width) * c.height * 4, 200);
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = 0;
        // An alpha of 1 is enough to count. In the image 4 wide, pixel (2, 1) has its alpha at (1
        // * 4 + 2) * 4 + 3 = 27.
        for (const auto& [x, y] : c.opaque)
            rgba[(size_t(y) * c.width + x) * 4 + 3] = 1;
        ComPtr<ZKR::EngineImage> image = ImageOf(c.width, c.height, rgba);
        // Starts as a non-empty rectangle, so the all-transparent case passes only if the call
        // empties it.
        Trelmar::DRect bounds(1, 2, 3, 4);
        EXPECT_EQ(image->QueryBounds24(&bounds), c.hr);
        // For an empty result just the emptiness is checked, not which coordinates express it.
        if (c.bounds.IsEmpty()) {
            EXPECT_TRUE(bounds.IsEmpty());
        } else {
            EXPECT_EQ(bounds, c.bounds);
        }
    }
    // An opaque image is its whole pixel rectangle; an empty one has no bounds.
    ComPtr<ZKR::EngineImage> opaque =
        ImageOf(100, 50, std::vector<BYTE>(size_t(100) * 50 * 4, 255));
    Trelmar::DRect bounds;
    EXPECT_EQ(opaque->QueryBounds24(&bounds), S_OK);
    EXPECT_EQ(bounds, Trelmar::DRect(0, 0, 100, 50));
    // Filled again so that the emptiness below is the work of the next call and not left over.
    bounds = Trelmar::DRect(1, 2, 3, 4);
    EXPECT_EQ(ZKR::EngineImage::Create()->QueryBounds24(&bounds), S_FALSE);
    EXPECT_TRUE(bounds.IsEmpty());
    EXPECT_EQ(opaque->QueryBounds24(nullptr), E_POINTER);
}

TEST(PngDecodingTest, ADecodedPngHasBoundsAndPersistsAsAnyImage) {
    // Palette entry 0 transparent around one opaque pixel.
    const std::vector<BYTE> png =
        EncodePng({3, 3, PNG_COLOR_TYPE_PALETTE, 8, {0, 0, 0, 0, 1, 0, 0, 0, 0}, c_Palette, {0}});
    ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
    ASSERT_EQ(LoadPng(image.Get(), png, png.size()).hr, S_OK);
    Trelmar::DRect bounds;
    EXPECT_EQ(image->QueryBounds24(&bounds), S_OK);
    // The one opaque pixel is index 4 of the nine, the centre at (1, 1); palette entry 1 has no
    // tRNS value and so is opaque.
    EXPECT_EQ(bounds, Trelmar::DRect(1, 1, 2, 2));
    ComPtr<IZKRImage> copy;
    ASSERT_EQ(image->Clone(copy.Put()), S_OK);
    EXPECT_EQ(PixelsOf(copy.Get()), PixelsOf(image.Get()));
}

}  // namespace
