// The engine image (CLSID_ZKRImage, also what IZKRClassFactory's image
// loader makes): empty until its buffers are prepared from a description or
// it is loaded from an encoded stream ("zkrb" or "png"); then an image of that size and
// resolution whose pixels are its first buffer.
//
// Stream block: i16 version 1, then the raster body of ZkrbEncoding.h
// (width and height 0 and no pixels for an empty image). The mask buffer
// and the description's format words are not part of it.
#pragma once

#include "engine/persist/PersistentComObject.h"
#include "engine/raster/IZKRImage.h"
#include "engine/raster/ImageBuffer.h"
#include "engine/raster/RasterPixels.h"

namespace ZKR {

// A new empty engine image.
HRESULT CreateEngineImage(IZKRImage** image);

class EngineImage final : public PersistentComObject<EngineImage, IZKRImage> {
public:
    // Null when memory runs out.
    static ComPtr<EngineImage> Create() noexcept;

    // Replaces the image by the raster, which must have an acceptable size
    // and all its bytes (E_INVALIDARG otherwise); the mask is cleared.
    HRESULT AssignPixels(RasterPixels raster);

    // IZKRImage
    HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
    HRESULT QuerySize(double* width, double* height) override;
    HRESULT QueryResolution(double* x, double* y) override;
    HRESULT PrepareBuffers(IUnknown* description, IZKRImageBuffer** first,
                           IZKRImageBuffer** second) override;
    HRESULT GetBuffer(LONG index, IZKRImageBuffer** buffer) override;
    using ZKRClone::Clone;
    HRESULT Clone(IZKRImage** copy) override;
    HRESULT CreateTextureBrush(IZKRColorMap* colorMap, IZKRColor* tint,
                               IZKRTextureBrush** brush) override;
    HRESULT LoadFromStream(LPCOLESTR format, IStream* stream, ULONGLONG size,
                           VARIANT_BOOL flag) override;
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    HRESULT Reserved22() override { return E_NOTIMPL; }
    HRESULT Reserved23() override { return E_NOTIMPL; }
    HRESULT QueryBounds24(Trelmar::DRect* bounds) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;

    // The description's format words, as given (format, two settings, option).
    const LONG* Format() const { return m_format; }
    // The flag of the last LoadFromStream that succeeded (0 before any).
    VARIANT_BOOL LoadFlag() const { return m_loadFlag; }

private:
    // Makes the two buffers for `raster` and takes its size and resolution.
    HRESULT Take(RasterPixels&& raster);

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    double m_resolutionX = 0.0;
    double m_resolutionY = 0.0;
    LONG m_format[4] = {0, 0, 0, 0};
    VARIANT_BOOL m_loadFlag = VARIANT_FALSE;
    ComPtr<ImageBuffer> m_buffers[2];
};

}  // namespace ZKR
