/*
 * Makes the byte buffers behind an image, either zeroed to a given size or taking over existing
 * bytes, and lends out their storage without copying it.
 */
#include "engine/raster/ImageBuffer.h"

namespace ZKR {

ComPtr<ImageBuffer> ImageBuffer::Create(size_t size) noexcept {
    ComPtr<ImageBuffer> buffer = MakeComObject<ImageBuffer>();
    if (!buffer)
        return nullptr;
    try {
        buffer->m_bytes.assign(size, 0);
    } catch (...) {
        // Sizing the vector can throw; the buffer made so far is released on return and the caller
        // sees only null.
        return nullptr;
    }
    return buffer;
}

ComPtr<ImageBuffer> ImageBuffer::Adopt(std::vector<BYTE> bytes) noexcept {
    ComPtr<ImageBuffer> buffer = MakeComObject<ImageBuffer>();
    if (buffer)
        buffer->m_bytes = std::move(bytes);
    return buffer;
}

HRESULT ImageBuffer::QueryData(BYTE** data, ULONGLONG* size) {
    if (!data || !size)
        return E_POINTER;
    *data = m_bytes.data();
    *size = m_bytes.size();
    return S_OK;
}

}  // namespace ZKR
