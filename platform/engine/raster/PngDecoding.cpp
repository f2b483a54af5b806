#include "engine/raster/PngDecoding.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "engine/raster/ZkrbEncoding.h"
#include "qoncore/Boundary.h"

namespace ZKR {

namespace {

constexpr double c_MetresPerInch = 0.0254;

// The encoded bytes libpng reads from.
struct PngSource {
    const BYTE* data;
    size_t size;
    size_t position;
};

// The header as the decoded rows will be, once the RGBA transformations are set.
struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    size_t rowBytes;
    int channels;
    int bitDepth;
    double resolutionX;
    double resolutionY;
};

// libpng reports every error by calling this, which leaves through longjmp
// to the setjmp of the decoding step that is running. Only the C frames of
// libpng and plain data lie between the two.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromSource(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->position)
        png_error(png, "truncated");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

// Reads the header and sets the transformations to 8-bit RGBA. False on any
// libpng error, also an image beyond the user limits.
bool ReadHeader(png_structp png, png_infop info, PngHeader* header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->rowBytes = png_get_rowbytes(png, info);
    header->channels = png_get_channels(png, info);
    header->bitDepth = png_get_bit_depth(png, info);
    header->resolutionX = c_DefaultImageResolution;
    header->resolutionY = c_DefaultImageResolution;
    png_uint_32 perMetreX = 0;
    png_uint_32 perMetreY = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    // A pHYs chunk without a unit only gives the aspect ratio; a zero
    // density would be divided by: both keep the default.
    if (png_get_pHYs(png, info, &perMetreX, &perMetreY, &unit) != 0 &&
        unit == PNG_RESOLUTION_METER && perMetreX > 0 && perMetreY > 0) {
        header->resolutionX = perMetreX * c_MetresPerInch;
        header->resolutionY = perMetreY * c_MetresPerInch;
    }
    return true;
}

// Decodes every row (all passes of an interlaced image) and the chunks
// after the image data. False on any libpng error.
bool ReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// Owns libpng's read structures for one decoding.
class PngReader {
public:
    PngReader() {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
        if (m_png)
            m_info = png_create_info_struct(m_png);
    }
    ~PngReader() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool Ready() const { return m_png && m_info; }
    png_structp Png() const { return m_png; }
    png_infop Info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

HRESULT Decode(const std::vector<BYTE>& bytes, RasterPixels* raster) {
    PngReader reader;
    if (!reader.Ready())
        return E_OUTOFMEMORY;
    png_structp png = reader.Png();
    // Sizes the engine cannot hold are refused from the header, before the
    // rows are allocated; ancillary chunks may not make libpng allocate much.
    png_set_user_limits(png, png_uint_32(c_MaxRasterSide), png_uint_32(c_MaxRasterSide));
    png_set_chunk_malloc_max(png, c_MaxPngChunkBytes);
    PngSource source{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &source, ReadFromSource);

    PngHeader header{};
    if (!ReadHeader(png, reader.Info(), &header))
        return E_FAIL;
    if (!IsRasterSize(header.width, header.height) || header.channels != 4 ||
        header.bitDepth != 8 ||
        uint64_t(header.rowBytes) != uint64_t(header.width) * c_RasterBytesPerPixel)
        return E_FAIL;

    RasterPixels decoded;
    HRESULT hr = MakeRasterPixels(header.width, header.height, &decoded);
    if (FAILED(hr))
        return hr;
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y)
        rows[y] = decoded.At(0, y);
    if (!ReadRows(png, rows.data()))
        return E_FAIL;
    decoded.resolutionX = header.resolutionX;
    decoded.resolutionY = header.resolutionY;
    *raster = std::move(decoded);
    return S_OK;
}

}  // namespace

HRESULT ReadPng(IStream* stream, ULONGLONG size, RasterPixels* raster) {
    if (!stream || !raster)
        return E_POINTER;
    std::vector<BYTE> bytes;
    HRESULT hr = ReadStreamBytes(stream, size, &bytes);
    if (FAILED(hr))
        return hr;
    return Qon::CallAtBoundary([&] { return Decode(bytes, raster); });
}

}  // namespace ZKR
