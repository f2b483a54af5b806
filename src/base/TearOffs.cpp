/*
 * Answers class identity and error-info calls for an owning Unknown, which each tear-off reaches
 * through its counted owner pointer.
 */
#include "base/TearOffs.h"

#include "com/OleAuto.h"

namespace zolt {

HRESULT ClassIDImpl::GetCLSID(CLSID* clsid) {
    return Owner()->GetCLSID(clsid);
}

HRESULT ClassIDImpl::GetProgID(BSTR* progId) {
    if (progId == nullptr)
        return E_POINTER;
    CLSID clsid = GUID_NULL;
    if (FAILED(GetCLSID(&clsid)))
        return E_FAIL;
    TaskMem<OLECHAR> name;
    const HRESULT hr = ProgIDFromCLSID(clsid, name.Put());
    if (FAILED(hr))
        return hr;
    // The caller gets a separate BSTR, to be freed with SysFreeString, because name holds
    // task-allocated memory.
    BSTR copy = SysAllocString(name.Get());
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    *progId = copy;
    return S_OK;
}

HRESULT ErrorInfoImpl::InterfaceSupportsErrorInfo(REFIID /*iid*/) {
    return S_OK;
}

}  // namespace zolt
