/*
 * Stores the colour lock as 0 or 1, so that the marker's Save writes no other value.
 */
#include "markers/ZKRColorLockImpl.h"

namespace ZKR {

HRESULT ZKRColorLockImpl::put_ColorLock(VARIANT_BOOL locked) {
    m_bColorLock = locked != 0 ? 1 : 0;
    return S_OK;
}

HRESULT ZKRColorLockImpl::get_ColorLock(VARIANT_BOOL* pbLocked) {
    if (pbLocked != nullptr)
        *pbLocked = m_bColorLock ? VARIANT_TRUE : VARIANT_FALSE;
    return m_bColorLock ? S_OK : S_FALSE;
}

}  // namespace ZKR
