// Helpers for the image tests: "zkrb" bytes written by hand, streams over
// bytes, and engine images of given pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "com/ComPtr.h"
#include "engine/persist/MemoryStream.h"
#include "engine/raster/EngineImage.h"

namespace zolt::test {

// Appends the value's bytes as they lie in memory, so the argument's type decides the length:
// int16_t(1) adds two bytes, a double eight. T must be trivially copyable, and the byte order is
// the machine's.
template <class T>
void Append(std::vector<BYTE>* bytes, T value) {
    const auto* p = reinterpret_cast<const BYTE*>(&value);
    bytes->insert(bytes->end(), p, p + sizeof(T));
}

// "zkrb", the header as given, then `pixels`.
inline std::vector<BYTE> ZkrbBytes(uint32_t width, uint32_t height, double rx, double ry,
                                   const std::vector<BYTE>& pixels, const char* tag = "zkrb") {
    // Takes exactly four characters and no terminator, so a tag must have at least four. With the
    // sizes and resolutions the header comes to 28 bytes. Nothing checks the pixels against width
    // and height, so tests can write headers that lie.
    std::vector<BYTE> bytes(tag, tag + 4);
    Append(&bytes, width);
    Append(&bytes, height);
    Append(&bytes, rx);
    Append(&bytes, ry);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

inline ComPtr<IStream> StreamOn(const std::vector<BYTE>& bytes) {
    ComPtr<IStream> stream;
    EXPECT_EQ(ZKR::CreateMemoryStreamOnBytes(bytes.data(), bytes.size(), stream.Put()), S_OK);
    return stream;
}

// Reads the whole stream wherever its position is, and leaves it at the start for the next reader.
inline std::vector<BYTE> BytesOf(IStream* stream) {
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    LARGE_INTEGER zero{};
    EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
    std::vector<BYTE> bytes(stat.cbSize.QuadPart);
    ULONG read = 0;
    // An empty stream skips the read; `read` stays 0 and still matches below.
    if (!bytes.empty()) {
        EXPECT_EQ(stream->Read(bytes.data(), ULONG(bytes.size()), &read), S_OK);
    }
    EXPECT_EQ(read, bytes.size());
    EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
    return bytes;
}

// An engine image of width x height pixels with the given RGBA bytes.
inline ComPtr<ZKR::EngineImage> ImageOf(uint32_t width, uint32_t height, std::vector<BYTE> rgba,
                                        double rx = 96.0, double ry = 96.0) {
    ZKR::RasterPixels raster;
    raster.width = width;
    raster.height = height;
    raster.resolutionX = rx;
    raster.resolutionY = ry;
    raster.rgba = std::move(rgba);
    ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
    EXPECT_EQ(image->AssignPixels(std::move(raster)), S_OK);
    return image;
}

// The image's pixel bytes.
inline std::vector<BYTE> PixelsOf(IZKRImage* image) {
    ComPtr<IZKRImageBuffer> buffer;
    // Lets StateOf take an image without a pixel buffer.
    if (image->GetBuffer(0, buffer.Put()) != S_OK)
        return {};
    BYTE* data = nullptr;
    ULONGLONG size = 0;
    EXPECT_EQ(buffer->QueryData(&data, &size), S_OK);
    // A copy, so it outlives the buffer and doesn't follow later changes to the image.
    return std::vector<BYTE>(data, data + size);
}

}  // namespace zolt::test
