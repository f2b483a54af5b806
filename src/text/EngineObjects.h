// Engine objects the text code makes for itself by class identifier.
#pragma once

#include "com/ComPtr.h"
#include "qoncore/Stream.h"

namespace ZKR {

// A new engine object of the class, asked for T; a creation that answers
// success without an object is E_FAIL.
template <class T>
HRESULT NewEngineObject(REFCLSID clsid, ComPtr<T>& object) {
    object = nullptr;
    const HRESULT hr = QonCreateInstance(clsid, nullptr, 0x17, iid_of<T>(), object.PutVoid());
    if (SUCCEEDED(hr) && !object)
        return E_FAIL;
    return hr;
}

}  // namespace ZKR
