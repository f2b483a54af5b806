/*
 * Keeps the dirty flag in an atomic, so that one thread may ask IsDirty while another changes or
 * saves the object.
 */
#include "engine/persist/ZKRPersistStreamBase.h"

#include "qoncore/Assert.h"

HRESULT ZKRPersistStreamBase::IsDirty() {
    return m_bDirty.load() ? S_OK : S_FALSE;
}

HRESULT ZKRPersistStreamBase::GetSizeMax(ULARGE_INTEGER* size) {
    ZOLT_CHECK_POINTER(size);
    size->QuadPart = 0;
    return E_NOTIMPL;
}

HRESULT ZKRPersistStreamBase::SaveCompleted(HRESULT hr, BOOL clearDirty) {
    // A save made for a copy passes FALSE and keeps the flag.
    if (SUCCEEDED(hr) && clearDirty)
        m_bDirty.store(false);
    return hr;
}
