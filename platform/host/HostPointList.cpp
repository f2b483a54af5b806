#include "host/HostPointList.h"

namespace ZKR {

HRESULT HostMultipoint::get_Aware3(VARIANT_BOOL* zAware) {
    if (!zAware)
        return E_POINTER;
    *zAware = m_zAware;
    return S_OK;
}

HRESULT HostMultipoint::put_Aware4(VARIANT_BOOL zAware) {
    m_zAware = zAware ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT HostMultipoint::Call25(LONG count, const double* xyz) {
    if (count < 0)
        return E_INVALIDARG;
    if (count > 0 && !xyz)
        return E_POINTER;
    try {
        // Room first, so that running out of memory appends nothing.
        m_points.reserve(m_points.size() + static_cast<size_t>(count));
        for (LONG i = 0; i < count; ++i)
            m_points.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace ZKR
