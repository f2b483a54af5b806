// Makes the engine's geometric effects creatable by class identifier from
// the moment the platform library is loaded, so that symbols holding one
// load and clone it through the framework.
#include "com/ClassProvider.h"
#include "engine/effects/BufferEffect.h"
#include "engine/effects/GeometricEffectChain.h"
#include "engine/effects/PaddingEffect.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/effects/ReferenceOffsetEffect.h"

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
    {&CLSID_ZKRBufferEffect, &zolt::CreatePlatformObject<BufferEffect>},
    {&CLSID_ZKRGeometricEffectChain, &zolt::CreatePlatformObject<GeometricEffectChain>},
    {&CLSID_ReferenceOffsetEffect, &zolt::CreatePlatformObject<ReferenceOffsetEffect>},
    {&CLSID_ZKRPaddingEffect, &zolt::CreatePlatformObject<PaddingEffect>},
};

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassTable<c_Classes>();

}  // namespace

}  // namespace ZKR
