// The host point (class CLSID_HostPoint): x, y and, when z-aware, z.
#pragma once

#include "host/HostGeometryObject.h"

namespace ZKR {

class HostPoint final
    : public HostGeometryObject<HostPoint, zoltGeometryPoint, IHostPoint, IHostGeometryFlags> {
public:
    // Null when memory runs out. A new point has NaN coordinates (empty).
    static ComPtr<HostPoint> Create();
    static ComPtr<HostPoint> Create(double x, double y);
    HostPoint();

    Trelmar::DRect Bounds() const;

    // IGeometry
    HRESULT Call8() override;

    // IHostPoint
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT QueryCoords(double* x, double* y) override;
    HRESULT PutCoords(double x, double y) override;
    HRESULT get_X(double* x) override;
    HRESULT put_X(double x) override;
    HRESULT get_Y(double* y) override;
    HRESULT put_Y(double y) override;
    HRESULT Query21(double* z) override;
    HRESULT put_Value22(double z) override;

    // IHostGeometryFlags
    HRESULT get_Aware3(VARIANT_BOOL* zAware) override;
    HRESULT put_Aware4(VARIANT_BOOL zAware) override;

private:
    double m_x;
    double m_y;
    double m_z = 0.0;
    VARIANT_BOOL m_zAware = VARIANT_FALSE;
};

// A new point at (x, y) for the caller, as segments hand out their end
// points; NaN coordinates make an empty point.
HRESULT HandOutPoint(double x, double y, IHostPoint** point);

}  // namespace ZKR
