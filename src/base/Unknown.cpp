/*
 * Implements an aggregatable object's own side: its count, its IUnknown and the tear-offs made on
 * request. Without an outer unknown, m_outer points at m_self, so the object is its own
 * controlling unknown. Implements tries a class's listed interfaces first and falls back on the
 * lookup here.
 */
#include "base/Unknown.h"

#include <new>

#include "base/ModuleObjectCount.h"
#include "base/TearOffs.h"

namespace zolt {

Unknown::Unknown(IUnknown* outer) : m_outer(outer != nullptr ? outer : &m_self) {
    IncrementModuleObjectCount();
}

Unknown::~Unknown() {
    DecrementModuleObjectCount();
}

HRESULT Unknown::InternalQueryInterface(REFIID iid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    if (iid == iid_of<IUnknown>()) {
        *ppv = &m_self;
        InternalAddRef();
        return S_OK;
    }
    if (iid == iid_of<ISupportErrorInfo>()) {
        if (SupportsErrorInfo(iid, ppv) == 0) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        auto* tearOff = new (std::nothrow) ErrorInfoImpl(this);
        if (tearOff == nullptr) {
            *ppv = nullptr;
            return E_OUTOFMEMORY;
        }
        // Taken only once the allocation has succeeded, so a failure leaves the count unchanged;
        // the tear-off gives this reference back in its last Release.
        InternalAddRef();
        *ppv = static_cast<ISupportErrorInfo*>(tearOff);
        return S_OK;
    }
    if (iid == iid_of<IClassID>()) {
        auto* tearOff = new (std::nothrow) ClassIDImpl(this);
        if (tearOff == nullptr) {
            *ppv = nullptr;
            return E_OUTOFMEMORY;
        }
        InternalAddRef();
        *ppv = static_cast<IClassID*>(tearOff);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG Unknown::InternalAddRef() {
    return ++m_ref;
}

ULONG Unknown::InternalRelease() {
    // fetch_sub returns the count from before the subtraction: 1 means this call dropped the last
    // reference, while 3 makes the method return 2.
    const ULONG before = m_ref.fetch_sub(1);
    if (before == 1) {
        FinalRelease();
        delete this;
        return 0;
    }
    return before - 1;
}

const OLECHAR* Unknown::GetClassName() {
    return u"Unknown";
}

HRESULT Unknown::GetCLSID(CLSID* clsid) {
    if (clsid == nullptr)
        return E_POINTER;
    return S_OK;
}

}  // namespace zolt
