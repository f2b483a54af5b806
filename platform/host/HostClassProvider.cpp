// Makes the host point, multipoint, polyline, polygon, line segment and
// geometry bag creatable by class identifier from the moment the platform library is
// loaded, as the geometry converters create them.
#include "com/ClassProvider.h"
#include "host/HostBezier.h"
#include "host/HostGeometryCollection.h"
#include "host/HostLine.h"
#include "host/HostMultiPart.h"
#include "host/HostMultiPartClasses.h"
#include "host/HostPoint.h"
#include "host/HostPointList.h"
#include "host/HostPropertySet.h"

namespace ZKR {

namespace {

constexpr zolt::PlatformClass c_Classes[] = {
    {&CLSID_HostPoint, &zolt::CreatePlatformObject<HostPoint>},
    {&CLSID_HostMultipoint, &zolt::CreatePlatformObject<HostMultipoint>},
    {&CLSID_HostPolyline, &zolt::CreatePlatformObject<HostPolyline>},
    {&CLSID_HostPolygon, &zolt::CreatePlatformObject<HostPolygon>},
    {&CLSID_HostLine, &zolt::CreatePlatformObject<HostLine>},
    {&CLSID_HostBezier, &zolt::CreatePlatformObject<HostBezier>},
    {&CLSID_HostGeometryCollection, &zolt::CreatePlatformObject<HostGeometryCollection>},
    {&CLSID_HostPropertySet, &zolt::CreatePlatformObject<HostPropertySet>},
};

[[maybe_unused]] const HRESULT g_registered = zolt::RegisterClassTable<c_Classes>();

}  // namespace

}  // namespace ZKR
