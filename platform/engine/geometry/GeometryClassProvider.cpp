// Makes the engine object and the engine's geometries creatable by class
// identifier from the moment the platform library is loaded, so that
// geometries held by symbols load through the framework's LoadObject.
#include "com/ComObject.h"
#include "com/Instance.h"
#include "engine/geometry/EngineObject.h"
#include "engine/geometry/MultiPathObject.h"
#include "engine/geometry/MultiPointObject.h"
#include "engine/geometry/PathObject.h"

namespace zolt::engine {

namespace {

using Creator = HRESULT (*)(REFIID iid, void** ppv);

// Geometries made by class identifier belong to no engine of their own and
// answer the process's engine.
template <class T>
HRESULT CreateGeometry(REFIID iid, void** ppv) {
    ComPtr<T> object = MakeComObject<T>(nullptr);
    if (!object)
        return E_OUTOFMEMORY;
    return object->QueryInterface(iid, ppv);
}

HRESULT CreateEngineObject(REFIID iid, void** ppv) {
    ComPtr<EngineObject> object = MakeComObject<EngineObject>();
    if (!object)
        return E_OUTOFMEMORY;
    return object->QueryInterface(iid, ppv);
}

class GeometryClassFactory final : public ComObject<GeometryClassFactory, IClassFactory> {
public:
    explicit GeometryClassFactory(Creator create) : m_create(create) {}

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

struct GeometryClass {
    const CLSID* clsid;
    Creator create;
};

constexpr GeometryClass c_Classes[] = {
    {&CLSID_ZKREngine, &CreateEngineObject},
    {&CLSID_ZKRPath, &CreateGeometry<PathObject>},
    {&CLSID_ZKRMultiPath, &CreateGeometry<MultiPathObject>},
    {&CLSID_ZKRMultiPoint, &CreateGeometry<MultiPointObject>},
};

HRESULT GeometryClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (const GeometryClass& c : c_Classes) {
        if (*c.clsid != clsid)
            continue;
        ComPtr<GeometryClassFactory> factory = MakeComObject<GeometryClassFactory>(c.create);
        if (!factory)
            return E_OUTOFMEMORY;
        return factory->QueryInterface(iid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassProvider(&GeometryClassObject);

}  // namespace

}  // namespace zolt::engine
