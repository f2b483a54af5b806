/*
 * Supplies the reference counting, interface lookup and server lock shared by the ClassFactory
 * instantiations; the count starts at one, so whoever creates a factory owns the first reference.
 */
#include "base/ClassFactory.h"

#include "base/ModuleObjectCount.h"

namespace zolt {

HRESULT ClassFactoryBase::QueryInterface(REFIID iid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    if (iid == iid_of<IUnknown>() || iid == iid_of<IClassFactory>()) {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG ClassFactoryBase::AddRef() {
    return ++m_ref;
}

ULONG ClassFactoryBase::Release() {
    // The new count stays in a local because m_ref is gone once the object deletes itself.
    const ULONG count = --m_ref;
    if (count == 0)
        delete this;
    return count;
}

HRESULT ClassFactoryBase::LockServer(BOOL lock) {
    if (lock)
        IncrementModuleObjectCount();
    else
        DecrementModuleObjectCount();
    return S_OK;
}

}  // namespace zolt
