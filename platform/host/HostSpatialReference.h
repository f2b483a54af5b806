// A spatial reference of the host: an opaque object the system only hands on.
#pragma once

#include "com/ComObject.h"
#include "host/HostGeometry.h"

namespace ZKR {

class HostSpatialReference final : public ComObject<HostSpatialReference, ISpatialReference> {
public:
    // Null when memory runs out.
    static ComPtr<HostSpatialReference> Create() { return MakeComObject<HostSpatialReference>(); }
};

}  // namespace ZKR
