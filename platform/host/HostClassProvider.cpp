// Makes the host point, multipoint and geometry bag creatable by class
// identifier from the moment the platform library is loaded, as the
// geometry converters create them.
#include "com/ComObject.h"
#include "com/Instance.h"
#include "host/HostGeometryCollection.h"
#include "host/HostPoint.h"
#include "host/HostPointList.h"

namespace ZKR {

namespace {

using Creator = HRESULT (*)(REFIID iid, void** ppv);

template <class T>
HRESULT CreateHostObject(REFIID iid, void** ppv) {
    ComPtr<T> object = MakeComObject<T>();
    if (!object)
        return E_OUTOFMEMORY;
    return object->QueryInterface(iid, ppv);
}

class HostClassFactory final : public ComObject<HostClassFactory, IClassFactory> {
public:
    explicit HostClassFactory(Creator create) : m_create(create) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return m_create(iid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    const Creator m_create;
};

struct HostClass {
    const CLSID* clsid;
    Creator create;
};

constexpr HostClass c_Classes[] = {
    {&CLSID_HostPoint, &CreateHostObject<HostPoint>},
    {&CLSID_HostMultipoint, &CreateHostObject<HostMultipoint>},
    {&CLSID_HostGeometryCollection, &CreateHostObject<HostGeometryCollection>},
};

HRESULT HostClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (const HostClass& c : c_Classes) {
        if (*c.clsid != clsid)
            continue;
        ComPtr<HostClassFactory> factory = MakeComObject<HostClassFactory>(c.create);
        if (!factory)
            return E_OUTOFMEMORY;
        return factory->QueryInterface(iid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassProvider(&HostClassObject);

}  // namespace

}  // namespace ZKR
