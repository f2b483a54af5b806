// A buffer of an image: bytes that writers fill and readers copy.
#pragma once

#include <vector>

#include "com/ComObject.h"
#include "engine/raster/IZKRImage.h"

namespace ZKR {

class ImageBuffer : public ComObject<ImageBuffer, IZKRImageBuffer> {
public:
    // Null when memory runs out.
    static ComPtr<ImageBuffer> Create(size_t size) noexcept;
    // A buffer holding `bytes` (null when memory runs out).
    static ComPtr<ImageBuffer> Adopt(std::vector<BYTE> bytes) noexcept;

    HRESULT QueryData(BYTE** data, ULONGLONG* size) override;

    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};

}  // namespace ZKR
