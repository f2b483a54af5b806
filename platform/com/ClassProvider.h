// Class providers for the platform's own creatable classes: a provider lists
// its classes once and registers one lookup function with instance creation.
//
//   constexpr zolt::PlatformClass c_Classes[] = {
//       {&CLSID_Foo, &zolt::CreatePlatformObject<Foo>},
//   };
//   const HRESULT g_registered = zolt::RegisterClassTable<c_Classes>();
#pragma once

#include <array>
#include <iterator>
#include <vector>

#include "com/ComObject.h"
#include "com/Instance.h"

namespace zolt {

using ObjectCreator = HRESULT (*)(REFIID iid, void** ppv);

struct PlatformClass {
    const CLSID* clsid;
    ObjectCreator create;
};

// Creates a default-constructed platform object and queries `iid`.
template <class T>
HRESULT CreatePlatformObject(REFIID iid, void** ppv) {
    ComPtr<T> object = MakeComObject<T>();
    if (!object)
        return E_OUTOFMEMORY;
    return object->QueryInterface(iid, ppv);
}

// The factory of one platform class: no aggregation, no server lock.
class PlatformClassFactory final : public ComObject<PlatformClassFactory, IClassFactory> {
public:
    explicit PlatformClassFactory(ObjectCreator create) : m_create(create) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override;
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    const ObjectCreator m_create;
};

// The class provider over a table of classes. Each class has one factory for
// the life of the process: platform classes are made by identifier on every
// object load, so a factory per request would be waste.
template <const auto& Classes>
HRESULT ClassObjectFrom(REFCLSID clsid, REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    constexpr size_t count = std::size(Classes);
    static const std::array<PlatformClassFactory*, count> factories = [] {
        std::array<PlatformClassFactory*, count> made{};
        for (size_t i = 0; i < count; ++i) {
            made[i] = MakeComObject<PlatformClassFactory>(Classes[i].create).Detach();
            if (made[i])
                made[i]->KeepForProcess();
        }
        return made;
    }();
    for (size_t i = 0; i < count; ++i) {
        if (*Classes[i].clsid != clsid)
            continue;
        if (!factories[i])
            return E_OUTOFMEMORY;
        return factories[i]->QueryInterface(iid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Every class identifier of the tables registered so far, in registration
// order (the loader fuzz target walks them).
std::vector<CLSID> RegisteredPlatformClasses();
void AddRegisteredPlatformClasses(const PlatformClass* classes, size_t count);

// Registers the provider of a class table and lists its classes.
template <const auto& Classes>
HRESULT RegisterClassTable() {
    AddRegisteredPlatformClasses(std::data(Classes), std::size(Classes));
    return RegisterClassProvider(&ClassObjectFrom<Classes>);
}

}  // namespace zolt
