// The engine's images as the image cache and the canvas see them: an image
// (also what the engine class factory's image loader makes) with its pixel
// buffers. Pixels are plain RGBA, 4 bytes a pixel, rows from the top.
#pragma once

#include "com/Unknown.h"
#include "trelmar/DRect.h"

struct IZKRColor;
struct IZKRColorMap;
struct IZKRTextureBrush;

struct IZKRImageBuffer : IUnknown {
    // The buffer's bytes, owned by the buffer and valid while it lives, and
    // how many there are.
    virtual HRESULT QueryData(BYTE** data, ULONGLONG* size) = 0;
};
ZOLT_DECLARE_IID(IZKRImageBuffer, "4E6F638F-7A7D-4152-A8C7-D5FBB0F71728");

struct IZKRImage : IUnknown {
    // -1 (S_OK) while the image has no pixels, else 0 (S_FALSE); the pointer may be null.
    virtual HRESULT get_IsEmpty(VARIANT_BOOL* empty) = 0;  // 3
    // The pixel size.
    virtual HRESULT QuerySize(double* width, double* height) = 0;  // 4
    // Pixels per inch, x first.
    virtual HRESULT QueryResolution(double* x, double* y) = 0;  // 5
    // Makes the image's two buffers from an image description
    // (IZKRImageDescription, IZKRImageFormat) and hands them out: the first
    // for the pixels, the second for a one-byte-a-pixel mask. The image then
    // has the description's size and resolution. A size that is not a whole
    // positive number of pixels, or too large: E_INVALIDARG.
    virtual HRESULT PrepareBuffers(IUnknown* description, IZKRImageBuffer** first,
                                   IZKRImageBuffer** second) = 0;  // 6
    // Buffer 0 (pixels) or 1 (mask); E_INVALIDARG for another index, and
    // E_UNEXPECTED before the buffers are prepared.
    virtual HRESULT GetBuffer(LONG index, IZKRImageBuffer** buffer) = 0;  // 7
    // A new image with copies of this one's pixels, mask, size and resolution.
    virtual HRESULT Clone(IZKRImage** copy) = 0;  // 8
    // A new texture brush painting with this image, recoloured by the colour
    // map and tinted (either may be null).
    virtual HRESULT CreateTextureBrush(IZKRColorMap* colorMap, IZKRColor* tint,
                                       IZKRTextureBrush** brush) = 0;  // 9
    // Replaces the image by the `size` bytes at the stream's position, in
    // the encoding `format` names: "zkrb" (engine/raster/ZkrbEncoding.h) or
    // "png" (engine/raster/PngDecoding.h). Another format: E_INVALIDARG. A
    // refused load leaves the image as it was.
    virtual HRESULT LoadFromStream(LPCOLESTR format, IStream* stream, ULONGLONG size,
                                   VARIANT_BOOL flag) = 0;  // 10
    // Slots 11 to 23 hold operations this engine does not provide; they
    // answer E_NOTIMPL.
    virtual HRESULT Reserved11() = 0;  // 11
    virtual HRESULT Reserved12() = 0;  // 12
    virtual HRESULT Reserved13() = 0;  // 13
    virtual HRESULT Reserved14() = 0;  // 14
    virtual HRESULT Reserved15() = 0;  // 15
    virtual HRESULT Reserved16() = 0;  // 16
    virtual HRESULT Reserved17() = 0;  // 17
    virtual HRESULT Reserved18() = 0;  // 18
    virtual HRESULT Reserved19() = 0;  // 19
    virtual HRESULT Reserved20() = 0;  // 20
    virtual HRESULT Reserved21() = 0;  // 21
    virtual HRESULT Reserved22() = 0;  // 22
    virtual HRESULT Reserved23() = 0;  // 23
    // The box of the pixels whose alpha is not 0, in pixels with y down from
    // the top row: (first column, first row, last column + 1, last row + 1).
    // Empty (four NaN) and S_FALSE when every pixel is transparent or the
    // image has none.
    virtual HRESULT QueryBounds24(Trelmar::DRect* bounds) = 0;  // 24
};
ZOLT_DECLARE_IID(IZKRImage, "BE1DC623-7B33-4EB6-9A22-43699D44DE7A");

// The engine image's class identifier: images persist through the
// framework's SaveObject/LoadObject and are created by it.
ZOLT_DEFINE_GUID(CLSID_ZKRImage, "98FEC573-7F60-485D-AFEE-E134FDE1FD13");
