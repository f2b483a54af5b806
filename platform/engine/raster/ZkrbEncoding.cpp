/*
 * Turns a raster into "zkrb" bytes and back. EncodeZkrb opens a memory stream, WriteZkrb puts the
 * tag in it and WriteRasterBody adds the size, resolutions and pixels. ReadZkrb takes the same
 * fields in the same order, checks the size they imply, and only then fetches the pixels. Nothing
 * in the stream marks the individual fields, so the writing and reading order must change
 * together.
 */
#include "engine/raster/ZkrbEncoding.h"

#include <algorithm>
#include <cstring>

#include "com/ComPtr.h"
#include "engine/geometry/GeometryStream.h"
#include "engine/persist/MemoryStream.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

constexpr char c_ZkrbTag[4] = {'z', 'k', 'r', 'b'};
// Pixels arrive in pieces of this size when the stream cannot say how much
// it holds, so a false size costs no more memory than the bytes delivered.
constexpr size_t c_ReadChunk = size_t(1) << 20;

}  // namespace

HRESULT WriteRasterBody(IStream* stream, const RasterPixels& raster) {
    // The overload below gets a bare pointer and cannot tell how many bytes lie behind it, so the
    // length is checked here.
    if (raster.rgba.size() != raster.ByteCount())
        return E_INVALIDARG;
    return WriteRasterBody(stream, raster.width, raster.height, raster.resolutionX,
                           raster.resolutionY, raster.rgba.data());
}

HRESULT WriteRasterBody(IStream* stream, uint32_t width, uint32_t height, double resolutionX,
                        double resolutionY, const BYTE* rgba) {
    const uint64_t bytes = uint64_t(width) * height * c_RasterBytesPerPixel;
    // The stream call takes a ULONG count, so a larger body is refused before any field is
    // written: 40000 x 40000 x 4 is 6,400,000,000 bytes.
    if (bytes > 0xFFFFFFFFu)
        return E_INVALIDARG;
    HRESULT hr = Qon::QonStreamWrite(stream, width);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, height);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, resolutionX);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, resolutionY);
    // With a width or height of 0 the body ends after the resolutions and `rgba` is not used.
    if (SUCCEEDED(hr) && bytes > 0)
        hr = Qon::StreamWriteBytes(stream, rgba, ULONG(bytes));
    return hr;
}

HRESULT ReadRasterHeader(IStream* stream, RasterPixels* raster) {
    // The fields gather in a local raster, so a failure halfway leaves the caller's as it was.
    // Success replaces the caller's raster whole, not just its size and resolutions.
    RasterPixels read;
    HRESULT hr = Qon::QonStreamReadExact(stream, &read.width);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &read.height);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &read.resolutionX);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamReadExact(stream, &read.resolutionY);
    if (SUCCEEDED(hr))
        *raster = std::move(read);
    return hr;
}

HRESULT ReadRasterBytes(IStream* stream, RasterPixels* raster) {
    // The count comes from the raster's own size, so ReadRasterHeader must have filled it first.
    return ReadStreamBytes(stream, raster->ByteCount(), &raster->rgba);
}

HRESULT ReadStreamBytes(IStream* stream, uint64_t count, std::vector<BYTE>* result) {
    uint64_t remaining = 0;
    const bool known = zolt::engine::BytesRemaining(stream, &remaining);
    if (known && remaining < count)
        return E_FAIL;
    // Growing the vector can throw, so the allocation and the reads run inside the boundary call.
    return Qon::CallAtBoundary([&]() -> HRESULT {
        std::vector<BYTE> bytes;
        // Reserving is left to streams that have confirmed the bytes exist. Otherwise the vector
        // grows step by step: 2,621,440 bytes arrive as 1,048,576 twice and then 524,288.
        if (known)
            bytes.reserve(count);
        while (bytes.size() < count) {
            const size_t step = size_t(std::min<uint64_t>(c_ReadChunk, count - bytes.size()));
            const size_t start = bytes.size();
            bytes.resize(start + step);
            ULONG read = 0;
            const HRESULT hr =
                Qon::StreamReadBytes(stream, bytes.data() + start, ULONG(step), &read);
            if (FAILED(hr))
                return hr;
            // A short read drops the local vector with whatever had arrived.
            if (read != step)
                return E_FAIL;
        }
        *result = std::move(bytes);
        return S_OK;
    });
}

HRESULT WriteZkrb(IStream* stream, const RasterPixels& raster) {
    // Checked ahead of the tag, so a raster refused here leaves the stream untouched.
    if (!raster.HasRasterSize())
        return E_INVALIDARG;
    const HRESULT hr = Qon::StreamWriteBytes(stream, c_ZkrbTag, sizeof(c_ZkrbTag));
    return SUCCEEDED(hr) ? WriteRasterBody(stream, raster) : hr;
}

HRESULT EncodeZkrb(const RasterPixels& raster, IStream** stream, ULONGLONG* size) {
    if (!stream || !size)
        return E_POINTER;
    *stream = nullptr;
    *size = 0;
    ComPtr<IStream> made;
    HRESULT hr = CreateMemoryStream(made.Put());
    if (SUCCEEDED(hr))
        hr = WriteZkrb(made.Get(), raster);
    // Writing leaves the position at the end; without this seek the caller would start reading
    // after the last pixel.
    LARGE_INTEGER start{};
    if (SUCCEEDED(hr))
        hr = made->Seek(start, STREAM_SEEK_SET, nullptr);
    // On failure the outputs keep the null and 0 set above, and `made` releases the stream. On
    // success Detach passes its reference to the caller.
    if (FAILED(hr))
        return hr;
    *size = c_ZkrbHeaderBytes + raster.ByteCount();
    *stream = made.Detach();
    return S_OK;
}

HRESULT ReadZkrb(IStream* stream, ULONGLONG size, RasterPixels* raster) {
    if (!stream || !raster)
        return E_POINTER;
    if (size < c_ZkrbHeaderBytes)
        return E_INVALIDARG;
    char tag[4] = {};
    ULONG got = 0;
    HRESULT hr = Qon::StreamReadBytes(stream, tag, sizeof(tag), &got);
    if (FAILED(hr))
        return hr;
    if (got != sizeof(tag))
        return E_FAIL;
    // The tag has no terminating zero, so it is compared as four bytes, not as a string.
    if (std::memcmp(tag, c_ZkrbTag, sizeof(tag)) != 0)
        return E_INVALIDARG;
    RasterPixels read;
    hr = ReadRasterHeader(stream, &read);
    if (FAILED(hr))
        return hr;
    // The size is judged first, so ByteCount() is used only for accepted dimensions. The caller's
    // size must then match exactly: a 2 x 3 raster takes 28 + 24 = 52 bytes.
    if (!read.HasRasterSize() || size != c_ZkrbHeaderBytes + read.ByteCount())
        return E_INVALIDARG;
    hr = ReadRasterBytes(stream, &read);
    if (SUCCEEDED(hr))
        *raster = std::move(read);
    return hr;
}

}  // namespace ZKR
