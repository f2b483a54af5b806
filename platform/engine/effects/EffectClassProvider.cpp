// Makes the reference geometric effect creatable by class identifier from
// the moment the platform library is loaded, so that symbols holding one
// load and clone it through the framework.
#include "com/ClassProvider.h"
#include "engine/effects/ReferenceGeometricEffect.h"

namespace ZKR {

namespace {

HRESULT CreateEffect(REFIID iid, void** ppv) {
    ComPtr<ReferenceGeometricEffect> effect = ReferenceGeometricEffect::Create();
    if (!effect)
        return E_OUTOFMEMORY;
    return effect->QueryInterface(iid, ppv);
}

constexpr zolt::PlatformClass c_Classes[] = {
    {&CLSID_ReferenceGeometricEffect, &CreateEffect},
};

[[maybe_unused]] const HRESULT g_registered =
    zolt::RegisterClassTable<c_Classes>();

}  // namespace

}  // namespace ZKR
