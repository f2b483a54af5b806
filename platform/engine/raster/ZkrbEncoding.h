// The support library's image encoding, "zkrb", and the raster body the
// engine image's persisted block shares with it.
//
//   raster body:  u32 width, u32 height, f64 x resolution, f64 y resolution,
//                 width x height x 4 RGBA bytes, rows from the top
//   "zkrb":       the four bytes 'z' 'k' 'r' 'b', then a raster body
//
// Readers check the size against IsRasterSize and the byte count against
// what the stream and the caller say it holds before they allocate.
#pragma once

#include <vector>

#include "com/Unknown.h"
#include "engine/raster/RasterPixels.h"

namespace ZKR {

// The bytes of a "zkrb" stream before its pixels.
constexpr uint64_t c_ZkrbHeaderBytes = 4 + 4 + 4 + 8 + 8;

HRESULT WriteRasterBody(IStream* stream, const RasterPixels& raster);
// The same for a size, resolutions and width x height x 4 bytes at `rgba`.
HRESULT WriteRasterBody(IStream* stream, uint32_t width, uint32_t height, double resolutionX,
                        double resolutionY, const BYTE* rgba);

// The body's size and resolutions; the pixels are not read.
HRESULT ReadRasterHeader(IStream* stream, RasterPixels* raster);
// The raster's ByteCount() bytes into raster->rgba, as ReadStreamBytes reads them.
HRESULT ReadRasterBytes(IStream* stream, RasterPixels* raster);
// `count` bytes from the stream's position into `bytes`. More than the
// stream still holds (when it can tell) or a short read: E_FAIL, nothing
// allocated beyond what arrived and `bytes` unchanged.
HRESULT ReadStreamBytes(IStream* stream, uint64_t count, std::vector<BYTE>* bytes);

// A raster of acceptable size encoded as "zkrb" (E_INVALIDARG otherwise).
HRESULT WriteZkrb(IStream* stream, const RasterPixels& raster);
// A new memory stream holding the encoding, positioned at its start, and
// its byte count.
HRESULT EncodeZkrb(const RasterPixels& raster, IStream** stream, ULONGLONG* size);
// Reads `size` bytes of "zkrb" from the stream's position. A size too
// small for the header, another leading tag, a size IsRasterSize refuses or
// a byte size that does not match the header: E_INVALIDARG; a stream that
// ends early: E_FAIL. `raster` is written only on success.
HRESULT ReadZkrb(IStream* stream, ULONGLONG size, RasterPixels* raster);

}  // namespace ZKR
