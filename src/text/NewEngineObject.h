// Engine objects the painter makes for itself (result paths and multipaths)
// come through instance creation by class identifier, class context 0x17.
#pragma once

#include "com/ComPtr.h"
#include "qoncore/Stream.h"

namespace ZKR {

// A new object of `clsid` asked for T; E_FAIL when the creation succeeds
// without one.
template <class T>
HRESULT NewEngineObject(REFCLSID clsid, ComPtr<T>& object) {
    object = nullptr;
    const HRESULT hr = QonCreateInstance(clsid, nullptr, 0x17, iid_of<T>(), object.PutVoid());
    if (SUCCEEDED(hr) && !object)
        return E_FAIL;
    return hr;
}

}  // namespace ZKR
