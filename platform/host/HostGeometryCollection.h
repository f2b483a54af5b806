// The host geometry bag (class CLSID_HostGeometryCollection): an ordered
// collection of any host geometries, kept as given. It answers IGeometryBag,
// and over its members in order IHostGeometryParts and IHostHitTest (a
// member that has no parts adds none).
#pragma once

#include <vector>

#include "host/HostCurveInterfaces.h"
#include "host/HostGeometryObject.h"
#include "host/HostGeometryParts.h"
#include "host/HostSegmentData.h"

namespace ZKR {

class HostGeometryCollection final
    : public HostGeometryObject<HostGeometryCollection, zoltGeometryBag, IGeometryBag,
                                IGeometryCollection, IHostGeometryParts, IHostHitTest> {
public:
    // Null when memory runs out.
    static ComPtr<HostGeometryCollection> Create();

    // The union of the elements' envelopes.
    Trelmar::DRect Bounds() const;

    // IGeometry
    HRESULT Call8() override;

    // IGeometryCollection
    HRESULT get_GeometryCount(LONG* count) override;
    HRESULT get_Geometry(LONG index, IGeometry** geometry) override;
    HRESULT AddGeometry(IGeometry* geometry, const VARIANT* before, const VARIANT* after) override;

    // IHostGeometryParts
    HRESULT get_PartCount(LONG* count) override;
    HRESULT get_Part(LONG index, IGeometry** part) override;
    ZOLT_HOST_GEOMETRY_PARTS_RESERVED
    HRESULT Query19(IUnknown** segments) override;
    HRESULT get_Flag21(VARIANT_BOOL* curved) override;

    // IHostHitTest
    HRESULT HitTest(IHostPoint* query, double radius, LONG partCode, IHostPoint* hitPoint,
                    double* distance, LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide,
                    VARIANT_BOOL* hit) override;

private:
    HRESULT Gather(std::vector<HostPartSegments>& parts) const;

    std::vector<ComPtr<IGeometry>> m_elements;
};

}  // namespace ZKR
