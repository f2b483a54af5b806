/*
 * Holds an image as two buffers, RGBA pixels at index 0 and a mask at index 1, with a size, a
 * resolution and format words. New pixels, whether prepared, assigned, decoded or loaded, are
 * first built as a RasterPixels and then handed to Take, so a failure on the way leaves the
 * previous image in place. A null first buffer is what marks the image as empty, and the queries
 * and Save go by it. Changing the pixels marks the object dirty, while a successful Load leaves it
 * unmodified.
 */
#include "engine/raster/EngineImage.h"

#include <algorithm>
#include <string_view>

#include "engine/persist/BlockVersion.h"
#include "engine/raster/IZKRImageDescription.h"
#include "engine/raster/PngDecoding.h"
#include "engine/raster/RasterSize.h"
#include "engine/raster/TextureBrush.h"
#include "engine/raster/ZkrbEncoding.h"
#include "qoncore/Boundary.h"

namespace ZKR {

namespace {
constexpr int16_t c_Version = 1;
}  // namespace

HRESULT CreateEngineImage(IZKRImage** image) {
    if (!image)
        return E_POINTER;
    *image = EngineImage::Create().Detach();
    return *image ? S_OK : E_OUTOFMEMORY;
}

ComPtr<EngineImage> EngineImage::Create() noexcept {
    return MakeComObject<EngineImage>();
}

// Both buffers are made before a member changes, so running out of memory keeps the old image
// whole. The mask gets one element a pixel: a 4 x 3 raster has 48 bytes of RGBA and a mask of 12.
HRESULT EngineImage::Take(RasterPixels&& raster) {
    const size_t pixels = size_t(raster.width) * raster.height;
    ComPtr<ImageBuffer> mask = ImageBuffer::Create(pixels);
    ComPtr<ImageBuffer> bytes = ImageBuffer::Adopt(std::move(raster.rgba));
    if (!mask || !bytes)
        return E_OUTOFMEMORY;
    m_width = raster.width;
    m_height = raster.height;
    m_resolutionX = raster.resolutionX;
    m_resolutionY = raster.resolutionY;
    m_buffers[0] = std::move(bytes);
    m_buffers[1] = std::move(mask);
    return S_OK;
}

HRESULT EngineImage::AssignPixels(RasterPixels raster) {
    // The byte count must match exactly, so surplus bytes are refused as well as missing ones.
    if (!raster.HasRasterSize() || raster.rgba.size() != raster.ByteCount())
        return E_INVALIDARG;
    const HRESULT hr = Take(std::move(raster));
    if (SUCCEEDED(hr)) {
        // The format words came with an earlier description and do not describe these pixels.
        for (LONG& word : m_format)
            word = 0;
        SetDirty();
    }
    return hr;
}

HRESULT EngineImage::get_IsEmpty(VARIANT_BOOL* empty) {
    // The return value carries the answer too, which is why the flag may be null. S_FALSE is a
    // success code, so callers must compare with S_OK and not use SUCCEEDED.
    const bool isEmpty = !m_buffers[0];
    if (empty)
        *empty = isEmpty ? VARIANT_TRUE : VARIANT_FALSE;
    return isEmpty ? S_OK : S_FALSE;
}

HRESULT EngineImage::QuerySize(double* width, double* height) {
    if (!width || !height)
        return E_POINTER;
    *width = m_width;
    *height = m_height;
    return S_OK;
}

HRESULT EngineImage::QueryResolution(double* x, double* y) {
    if (!x || !y)
        return E_POINTER;
    *x = m_resolutionX;
    *y = m_resolutionY;
    return S_OK;
}

HRESULT EngineImage::PrepareBuffers(IUnknown* description, IZKRImageBuffer** first,
                                    IZKRImageBuffer** second) {
    if (!first || !second)
        return E_POINTER;
    *first = nullptr;
    *second = nullptr;
    const ComPtr<IZKRImageDescription> size = QueryAs<IZKRImageDescription>(description);
    if (!size)
        return E_INVALIDARG;
    double width = 0.0;
    double height = 0.0;
    double resolution = 0.0;
    HRESULT hr = size->QueryPixelSize(&width, &height);
    if (SUCCEEDED(hr))
        hr = size->get_Resolution(&resolution);
    if (FAILED(hr))
        return hr;
    // Tested while still doubles, because converting a value outside the range of uint32_t is
    // undefined.
    if (!IsRasterSize(width, height))
        return E_INVALIDARG;
    // The format words are optional: a description without IZKRImageFormat leaves four zeros. They
    // wait in a local array until Take has succeeded, so a failure does not mix new words with the
    // old image.
    LONG format[4] = {0, 0, 0, 0};
    if (const ComPtr<IZKRImageFormat> words = QueryAs<IZKRImageFormat>(description))
        words->QueryFormat(&format[0], &format[1], &format[2], &format[3]);

    RasterPixels raster;
    hr = MakeRasterPixels(static_cast<uint32_t>(width), static_cast<uint32_t>(height), &raster);
    if (FAILED(hr))
        return hr;
    raster.resolutionX = resolution;
    raster.resolutionY = resolution;
    hr = Take(std::move(raster));
    if (FAILED(hr))
        return hr;
    for (int i = 0; i < 4; ++i)
        m_format[i] = format[i];
    // The caller receives the image's own buffers, not copies, each with its own reference. What
    // is written into them later becomes the image's content without passing through this class,
    // so the image is marked dirty now.
    SetDirty();
    *first = ComPtr<IZKRImageBuffer>(m_buffers[0].Get()).Detach();
    *second = ComPtr<IZKRImageBuffer>(m_buffers[1].Get()).Detach();
    return S_OK;
}

HRESULT EngineImage::GetBuffer(LONG index, IZKRImageBuffer** buffer) {
    if (!buffer)
        return E_POINTER;
    *buffer = nullptr;
    if (index != 0 && index != 1)
        return E_INVALIDARG;
    // A valid index on an empty image gives E_UNEXPECTED, which tells it apart from a bad index.
    if (!m_buffers[index])
        return E_UNEXPECTED;
    return ComPtr<IZKRImageBuffer>(m_buffers[index].Get()).CopyTo(buffer);
}

HRESULT EngineImage::Clone(IZKRImage** copy) {
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    ComPtr<EngineImage> made = Create();
    if (!made)
        return E_OUTOFMEMORY;
    for (int i = 0; i < 2; ++i) {
        if (!m_buffers[i])
            continue;
        // The bytes are passed without std::move, so the clone gets its own copy and later writes
        // to one image do not show in the other.
        made->m_buffers[i] = ImageBuffer::Adopt(m_buffers[i]->Bytes());
        if (!made->m_buffers[i])
            return E_OUTOFMEMORY;
    }
    made->m_width = m_width;
    made->m_height = m_height;
    made->m_resolutionX = m_resolutionX;
    made->m_resolutionY = m_resolutionY;
    for (int i = 0; i < 4; ++i)
        made->m_format[i] = m_format[i];
    made->m_loadFlag = m_loadFlag;
    *copy = made.Detach();
    return S_OK;
}

HRESULT EngineImage::CreateTextureBrush(IZKRColorMap* colorMap, IZKRColor* tint,
                                        IZKRTextureBrush** brush) {
    if (!brush)
        return E_POINTER;
    *brush = TextureBrush::Create(this, colorMap, tint).Detach();
    return *brush ? S_OK : E_OUTOFMEMORY;
}

HRESULT EngineImage::LoadFromStream(LPCOLESTR format, IStream* stream, ULONGLONG size,
                                    VARIANT_BOOL flag) {
    if (!format || !stream)
        return E_POINTER;
    // The comparison is exact and case-sensitive: "png" is accepted, "PNG" is not.
    const std::u16string_view name(format);
    RasterPixels raster;
    HRESULT hr = E_INVALIDARG;
    if (name == u"zkrb")
        hr = ReadZkrb(stream, size, &raster);
    else if (name == u"png")
        hr = ReadPng(stream, size, &raster);
    else
        return E_INVALIDARG;
    if (SUCCEEDED(hr))
        hr = AssignPixels(std::move(raster));
    if (SUCCEEDED(hr))
        m_loadFlag = flag;
    return hr;
}

// Finds the smallest rectangle around the pixels whose alpha is not 0, with right and bottom
// exclusive. If only (1,1) and (2,1) are visible in a 4 x 3 image, the result is left 1, top 1,
// right 3, bottom 2. An empty or fully transparent image gives S_FALSE and empty bounds.
HRESULT EngineImage::QueryBounds24(Trelmar::DRect* bounds) {
    if (!bounds)
        return E_POINTER;
    bounds->SetEmpty();
    if (!m_buffers[0])
        return S_FALSE;
    const std::vector<BYTE>& pixels = m_buffers[0]->Bytes();
    if (pixels.size() < uint64_t(m_width) * m_height * c_RasterBytesPerPixel)
        return S_FALSE;
    // Starts inverted, so the first visible pixel sets every edge; if none is found, left stays at
    // or above right.
    uint32_t left = m_width;
    uint32_t top = m_height;
    uint32_t right = 0;
    uint32_t bottom = 0;
    for (uint32_t y = 0; y < m_height; ++y) {
        const BYTE* row = pixels.data() + size_t(y) * m_width * c_RasterBytesPerPixel;
        for (uint32_t x = 0; x < m_width; ++x) {
            if (row[size_t(x) * c_RasterBytesPerPixel + 3] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            // Rows are visited from the top down, so the latest hit is the lowest and needs no
            // std::max.
            bottom = y + 1;
        }
    }
    if (left >= right)
        return S_FALSE;
    *bounds = Trelmar::DRect(left, top, right, bottom);
    return S_OK;
}

HRESULT EngineImage::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ZKRImage;
    return S_OK;
}

HRESULT EngineImage::Load(IStream* stream) {
    if (!stream)
        return E_POINTER;
    int16_t version = 0;
    HRESULT hr = ReadBlockVersion(stream, c_Version, &version);
    if (FAILED(hr))
        return hr;
    RasterPixels raster;
    hr = ReadRasterHeader(stream, &raster);
    if (FAILED(hr))
        return hr;
    // Only 0 x 0 stands for an empty image; a block with a single zero side still has to pass the
    // size check.
    const bool empty = raster.width == 0 && raster.height == 0;
    if (!empty && !raster.HasRasterSize())
        return E_FAIL;
    if (!empty) {
        hr = ReadRasterBytes(stream, &raster);
        if (FAILED(hr))
            return hr;
        hr = Take(std::move(raster));
        if (FAILED(hr))
            return hr;
    } else {
        // An empty block replaces the current image as well, but its stored resolution is kept.
        m_buffers[0] = nullptr;
        m_buffers[1] = nullptr;
        m_width = 0;
        m_height = 0;
        m_resolutionX = raster.resolutionX;
        m_resolutionY = raster.resolutionY;
    }
    for (LONG& word : m_format)
        word = 0;
    SetDirty(false);
    return S_OK;
}

HRESULT EngineImage::Save(IStream* stream, BOOL clearDirty) {
    if (!stream)
        return E_POINTER;
    HRESULT hr = Qon::QonStreamWrite(stream, c_Version);
    if (SUCCEEDED(hr)) {
        // An empty image is written as 0 x 0 with its resolution and no pixels, the form Load
        // recognises.
        const bool empty = !m_buffers[0];
        hr = WriteRasterBody(stream, empty ? 0 : m_width, empty ? 0 : m_height, m_resolutionX,
                             m_resolutionY, empty ? nullptr : m_buffers[0]->Bytes().data());
    }
    return SaveCompleted(hr, clearDirty);
}

}  // namespace ZKR
