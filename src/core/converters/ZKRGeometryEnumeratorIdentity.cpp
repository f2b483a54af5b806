/*
 * Hands out the held geometry on the first Next after construction or Reset, then answers S_FALSE.
 */
#include "core/converters/ZKRGeometryEnumeratorIdentity.h"

#include "qoncore/Assert.h"

namespace ZKR {

HRESULT ZKRGeometryEnumeratorIdentity::Reset() {
    m_position = 0;
    return S_OK;
}

HRESULT ZKRGeometryEnumeratorIdentity::Next(IZKRGeometry** geometry, VARIANT_BOOL* fetched) {
    ZOLT_CHECK_POINTER(geometry);
    *geometry = nullptr;
    ++m_position;
    if (m_position == 1 && m_ipGeometry) {
        *geometry = ComPtr<IZKRGeometry>(m_ipGeometry).Detach();
        if (fetched)
            *fetched = VARIANT_TRUE;
        return S_OK;
    }
    // Pinned at 2, so each later call counts to 3 and returns here instead of wrapping round to 1.
    m_position = 2;
    if (fetched)
        *fetched = VARIANT_FALSE;
    return S_FALSE;
}

}  // namespace ZKR
