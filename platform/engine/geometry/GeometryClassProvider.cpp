// Makes the engine object and the engine's geometries creatable by class
// identifier from the moment the platform library is loaded, so that
// geometries held by symbols load through the framework's LoadObject.
#include "com/ClassProvider.h"
#include "engine/geometry/EngineObject.h"
#include "engine/geometry/MultiPathObject.h"
#include "engine/geometry/MultiPointObject.h"
#include "engine/geometry/PathObject.h"

namespace zolt::engine {

namespace {

// Geometries made by class identifier belong to no engine of their own and
// answer the process's engine.
template <class T>
HRESULT CreateGeometry(REFIID iid, void** ppv) {
    ComPtr<T> object = MakeComObject<T>(nullptr);
    if (!object)
        return E_OUTOFMEMORY;
    return object->QueryInterface(iid, ppv);
}

constexpr zolt::PlatformClass c_Classes[] = {
    {&CLSID_ZKREngine, &zolt::CreatePlatformObject<EngineObject>},
    {&CLSID_ZKRPath, &CreateGeometry<PathObject>},
    {&CLSID_ZKRMultiPath, &CreateGeometry<MultiPathObject>},
    {&CLSID_ZKRMultiPoint, &CreateGeometry<MultiPointObject>},
};

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassTable<c_Classes>();

}  // namespace

}  // namespace zolt::engine
