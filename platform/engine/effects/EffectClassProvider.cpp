// Makes the reference geometric effect creatable by class identifier from
// the moment the platform library is loaded, so that symbols holding one
// load and clone it through the framework.
#include "com/ComObject.h"
#include "com/Instance.h"
#include "engine/effects/ReferenceGeometricEffect.h"

namespace ZKR {

namespace {

class EffectClassFactory final : public ComObject<EffectClassFactory, IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        ComPtr<ReferenceGeometricEffect> effect = ReferenceGeometricEffect::Create();
        if (!effect)
            return E_OUTOFMEMORY;
        return effect->QueryInterface(iid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

HRESULT EffectClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (clsid != CLSID_ReferenceGeometricEffect)
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<EffectClassFactory> factory = MakeComObject<EffectClassFactory>();
    if (!factory)
        return E_OUTOFMEMORY;
    return factory->QueryInterface(iid, ppv);
}

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassProvider(&EffectClassObject);

}  // namespace

}  // namespace ZKR
