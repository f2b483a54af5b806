// The host envelope: a geometry of type zoltGeometryEnvelope that is also its
// own IHostEnvelope.
#pragma once

#include "com/ComObject.h"
#include "host/HostGeometry.h"
#include "trelmar/DRect.h"

namespace ZKR {

class HostEnvelope final : public ComObject<HostEnvelope, IGeometry, IHostEnvelope> {
public:
    // Null when memory runs out. The coordinates are kept as given.
    static ComPtr<HostEnvelope> Create(double xmin, double ymin, double xmax, double ymax);
    // An empty rectangle gives an empty envelope.
    static ComPtr<HostEnvelope> Create(const Trelmar::DRect& rect);

    // The coordinates as kept, normalised (xmin <= xmax, ymin <= ymax); empty
    // when a coordinate is NaN.
    Trelmar::DRect Bounds() const;

    // IGeometry (get_IsEmpty is shared with IHostEnvelope)
    HRESULT get_GeometryType(LONG* type) override;
    HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
    HRESULT get_SpatialReference(ISpatialReference** reference) override;
    HRESULT putref_SpatialReference(ISpatialReference* reference) override;
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Call8() override;
    HRESULT get_Envelope(IHostEnvelope** envelope) override;

    // IHostEnvelope
    HRESULT QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) override;
    HRESULT PutCoords(double xmin, double ymin, double xmax, double ymax) override;

private:
    Trelmar::DRect m_coords;  // as given, possibly inverted
    ComPtr<ISpatialReference> m_ipReference;
};

}  // namespace ZKR
