// Class identifiers of the host polyline and polygon (host/HostMultiPart.h),
// creatable through instance creation like the point, multipoint and bag.
#pragma once

#include "com/Guid.h"

ZOLT_DEFINE_GUID(CLSID_HostPolyline, "A523B75D-9FCC-4BC2-A597-D421A1706DBD");
ZOLT_DEFINE_GUID(CLSID_HostPolygon, "3C4B41FB-D4E8-4EFE-A383-A18C5622D16F");
