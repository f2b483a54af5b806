// The host geometry bag (class CLSID_HostGeometryCollection): an ordered
// collection of any host geometries, kept as given. It answers IGeometryBag.
#pragma once

#include <vector>

#include "host/HostGeometryObject.h"
#include "host/HostGeometryParts.h"

namespace ZKR {

class HostGeometryCollection final
    : public HostGeometryObject<HostGeometryCollection, zoltGeometryBag, IGeometryBag,
                                IGeometryCollection> {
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

private:
    std::vector<ComPtr<IGeometry>> m_elements;
};

}  // namespace ZKR
