// Makes the host polyline and polygon creatable by class identifier from the
// moment the platform library is loaded.
#include "com/ClassProvider.h"
#include "host/HostMultiPart.h"
#include "host/HostMultiPartClasses.h"

namespace ZKR {

namespace {

constexpr zolt::PlatformClass c_MultiPartClasses[] = {
    {&CLSID_HostPolyline, &zolt::CreatePlatformObject<HostPolyline>},
    {&CLSID_HostPolygon, &zolt::CreatePlatformObject<HostPolygon>},
};

[[maybe_unused]] const HRESULT g_registered =
    zolt::RegisterClassProvider(&zolt::ClassObjectFrom<c_MultiPartClasses>);

}  // namespace

}  // namespace ZKR
