// The host line segment (class CLSID_HostLine, geometry type 13): a
// straight segment between two points. A new segment is empty (NaN end
// points).
#pragma once

#include "host/HostGeometryObject.h"
#include "host/HostGeometryParts.h"

ZOLT_DEFINE_GUID(CLSID_HostLine, "FF2187AC-2D1F-47AE-B11E-3E2D690F8E91");

namespace ZKR {

class HostLine final : public HostGeometryObject<HostLine, zoltGeometryLine, IGeometry,
                                                 IHostSegment, IHostTransform> {
public:
    // Null when memory runs out.
    static ComPtr<HostLine> Create();
    static ComPtr<HostLine> Create(const Trelmar::DPoint& from, const Trelmar::DPoint& to);
    HostLine();

    void PutCoords(const Trelmar::DPoint& from, const Trelmar::DPoint& to);
    const Trelmar::DPoint& From() const { return m_from; }
    const Trelmar::DPoint& To() const { return m_to; }

    // The bounds of the finite end points.
    Trelmar::DRect Bounds() const;

    // IGeometry
    HRESULT Call8() override;

    // IHostSegment
    HRESULT get_FromPoint(IHostPoint** point) override;
    HRESULT get_ToPoint(IHostPoint** point) override;

    // IHostTransform
    ZOLT_HOST_TRANSFORM_RESERVED
    HRESULT Query33(Trelmar::DPoint* first, Trelmar::DPoint* second) override;

private:
    Trelmar::DPoint m_from;
    Trelmar::DPoint m_to;
};

}  // namespace ZKR
