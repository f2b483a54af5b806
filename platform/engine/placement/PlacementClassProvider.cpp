// Makes the reference marker placement creatable by class identifier from
// the moment the platform library is loaded, so that painting ops holding
// one load and clone it through the framework.
#include "com/ClassProvider.h"
#include "engine/placement/ReferenceMarkerPlacement.h"

namespace ZKR {

namespace {

constexpr zolt::PlatformClass c_Classes[] = {
    {&CLSID_ReferenceMarkerPlacement, &zolt::CreatePlatformObject<ReferenceMarkerPlacement>},
};

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassTable<c_Classes>();

}  // namespace

}  // namespace ZKR
