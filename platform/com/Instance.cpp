// The process-wide table of class providers.
#include "com/Instance.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "com/ComPtr.h"

namespace {

struct ProviderTable {
    std::mutex mutex;
    std::vector<GetClassObjectFn> providers;  // newest first
};

// Never destroyed: modules unregister from their own exit-time clean-up,
// which may run after this file's static objects are gone.
ProviderTable& Table() {
    static ProviderTable* table = new ProviderTable;
    return *table;
}

bool ClassUnknown(HRESULT hr) {
    return hr == CLASS_E_CLASSNOTAVAILABLE || hr == REGDB_E_CLASSNOTREG;
}

}  // namespace

namespace zolt {

HRESULT RegisterClassProvider(GetClassObjectFn provider) {
    if (!provider)
        return E_POINTER;
    ProviderTable& t = Table();
    try {
        std::lock_guard lock(t.mutex);
        // Inserted in front for newest-first order, and a provider already listed keeps its place:
        // with B, A in the table, adding C gives C, B, A, and adding A again changes nothing.
        if (std::find(t.providers.begin(), t.providers.end(), provider) == t.providers.end())
            t.providers.insert(t.providers.begin(), provider);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// A provider that is not in the table is ignored.
void UnregisterClassProvider(GetClassObjectFn provider) {
    ProviderTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.providers.erase(std::remove(t.providers.begin(), t.providers.end(), provider),
                      t.providers.end());
}

}  // namespace zolt

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Only in-process servers exist here.
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)))
        return REGDB_E_CLASSNOTREG;
    // A snapshot of the table. One thread cannot lock a std::mutex twice, so a provider that
    // called back into these functions with the lock held would hang.
    std::vector<GetClassObjectFn> providers;
    try {
        ProviderTable& t = Table();
        std::lock_guard lock(t.mutex);
        providers = t.providers;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Asked outside the lock: a provider may create instances itself.
    for (GetClassObjectFn provider : providers) {
        const HRESULT hr = provider(clsid, iid, ppv);
        // Success counts only when an object came with it. A success that left null is passed over
        // like an unknown class, while a failure such as E_OUTOFMEMORY ends the search.
        if (SUCCEEDED(hr) && *ppv)
            return hr;
        *ppv = nullptr;
        if (FAILED(hr) && !ClassUnknown(hr))
            return hr;
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    ComPtr<IClassFactory> factory;
    const HRESULT hr =
        CoGetClassObject(clsid, context, nullptr, iid_of<IClassFactory>(), factory.PutVoid());
    if (FAILED(hr))
        return hr;
    // The factory is not null here, because CoGetClassObject reports success only with a pointer
    // set. The local reference to it is released on return.
    return factory->CreateInstance(outer, iid, ppv);
}
