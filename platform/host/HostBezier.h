// The host cubic Bezier segment (class CLSID_HostBezier, geometry type 15):
// from a point through two control points to another. A new segment is
// empty (NaN points).
#pragma once

#include "host/HostSegmentObject.h"

ZOLT_DEFINE_GUID(CLSID_HostBezier, "8B0F4E27-6C3D-4A91-B5E8-2D7A9C13F640");

namespace ZKR {

class HostBezier final : public HostSegmentObject<HostBezier, zoltGeometryBezier> {
public:
    // Null when memory runs out.
    static ComPtr<HostBezier> Create();
    static ComPtr<HostBezier> Create(const Trelmar::DPoint& from, const Trelmar::DPoint& c1,
                                     const Trelmar::DPoint& c2, const Trelmar::DPoint& to);
    HostBezier();

    // IGeometry
    HRESULT Call8() override;
};

}  // namespace ZKR
