// The buffer of a host geometry: the area within a distance of it.
#pragma once

#include "host/HostGeometry.h"

struct IGeometryBuffer : IUnknown {
    // A new polygon: an area grown by a positive distance and shrunk by a
    // negative one (its holes growing), a line's band within |distance|
    // (flat at its ends); corners are mitred. A distance of 0 gives an area
    // back as it is. What vanishes gives an empty polygon; a distance that
    // is not finite E_INVALIDARG.
    virtual HRESULT Buffer(double distance, IGeometry** buffer) = 0;  // 3
};
ZOLT_DECLARE_IID(IGeometryBuffer, "D2674294-DB44-466B-A7BF-8B44F15847AD");
