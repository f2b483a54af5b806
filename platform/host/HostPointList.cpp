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

}  // namespace ZKR
