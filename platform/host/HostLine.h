// The host line segment (class CLSID_HostLine, geometry type 13): a
// straight segment between two points. A new segment is empty (NaN end
// points).
#pragma once

#include "host/HostSegmentObject.h"

ZOLT_DEFINE_GUID(CLSID_HostLine, "FF2187AC-2D1F-47AE-B11E-3E2D690F8E91");

namespace ZKR {

class HostLine final : public HostSegmentObject<HostLine, zoltGeometryLine> {
public:
    // Null when memory runs out.
    static ComPtr<HostLine> Create();
    static ComPtr<HostLine> Create(const Trelmar::DPoint& from, const Trelmar::DPoint& to);
    HostLine();

    void PutCoords(const Trelmar::DPoint& from, const Trelmar::DPoint& to);
    const Trelmar::DPoint& From() const { return m_data.from; }
    const Trelmar::DPoint& To() const { return m_data.to; }

    // IGeometry
    HRESULT Call8() override;
};

}  // namespace ZKR
