// How the snap system makes objects by class identifier: instance creation
// with class context 23, asked for IUnknown and then for the interface used.
#pragma once

#include "com/ComPtr.h"
#include "qoncore/Stream.h"

namespace ZKR {

constexpr DWORD c_SnapCreationContext = 0x17;

// Null when the creation or the lookup of `Itf` fails.
template <class Itf>
ComPtr<Itf> CreateByClassId(REFCLSID clsid) {
    ComPtr<IUnknown> unknown;
    if (FAILED(QonCreateInstance(clsid, nullptr, c_SnapCreationContext, iid_of<IUnknown>(),
                                 unknown.PutVoid())))
        return nullptr;
    return QueryAs<Itf>(unknown.Get());
}

}  // namespace ZKR
