// What the host's line and Bezier segments share: their data, their end
// points (IHostSegment, IHostTransform) and the nearest point (IHostCurve).
#pragma once

#include "host/HostCurveInterfaces.h"
#include "host/HostGeometryObject.h"
#include "host/HostPoint.h"
#include "host/HostSegmentData.h"

namespace ZKR {

// Writes a point of a host geometry into `point`: coordinates, z and
// z-awareness (when the point offers it).
HRESULT WriteHostPoint(IHostPoint* point, const Trelmar::DPoint& at, double z, bool zAware);

// Reads a segment through its interfaces (IHostSegment, IHostTransform):
// E_INVALIDARG for an object that is not one.
HRESULT ReadHostSegment(IUnknown* segment, HostSegmentData* data);

template <class Derived, zoltGeometryType Type>
class HostSegmentObject : public HostGeometryObject<Derived, Type, IGeometry, IHostSegment,
                                                    IHostTransform, IHostCurve> {
public:
    const HostSegmentData& Data() const { return m_data; }
    void PutData(const HostSegmentData& data) { m_data = data; }

    // The exact bounds of a segment with finite points.
    Trelmar::DRect Bounds() const {
        Trelmar::DRect r;
        if (m_data.from.IsFinite() && m_data.to.IsFinite() &&
            (!m_data.curved || (m_data.c1.IsFinite() && m_data.c2.IsFinite())))
            m_data.ExtendBounds(r);
        else
            for (const Trelmar::DPoint& p : {m_data.from, m_data.to})
                if (p.IsFinite())
                    r.Extend(p);
        return r;
    }

    // IHostSegment
    HRESULT get_FromPoint(IHostPoint** point) override {
        return HandOutPoint(m_data.from.x, m_data.from.y, point);
    }
    HRESULT get_ToPoint(IHostPoint** point) override {
        return HandOutPoint(m_data.to.x, m_data.to.y, point);
    }
    HRESULT get_SegmentKind(LONG* kind) override {
        if (!kind)
            return E_POINTER;
        *kind = Type;
        return S_OK;
    }
    HRESULT QueryControlPoints(Trelmar::DPoint* first, Trelmar::DPoint* second) override {
        if (!first || !second)
            return E_POINTER;
        *first = m_data.curved ? m_data.c1 : m_data.from;
        *second = m_data.curved ? m_data.c2 : m_data.to;
        return m_data.curved ? S_OK : S_FALSE;
    }

    // IHostTransform
    ZOLT_HOST_TRANSFORM_RESERVED
    HRESULT Query33(Trelmar::DPoint* first, Trelmar::DPoint* second) override {
        if (!first || !second)
            return E_POINTER;
        *first = m_data.from;
        *second = m_data.to;
        return S_OK;
    }

    // IHostCurve
    HRESULT Query3(IHostPoint* point, LONG option, IHostPoint* result) override {
        if (!point || !result)
            return E_POINTER;
        if (option != 0)
            return E_INVALIDARG;
        Trelmar::DPoint p;
        HRESULT hr = point->QueryCoords(&p.x, &p.y);
        if (FAILED(hr))
            return hr;
        if (!p.IsFinite() || !m_data.from.IsFinite() || !m_data.to.IsFinite())
            return E_INVALIDARG;
        const double t = m_data.NearestT(p);
        return WriteHostPoint(result, m_data.PointAt(t), m_data.ZAt(t), m_zAware);
    }

    void PutZAware(bool zAware) { m_zAware = zAware; }

protected:
    HostSegmentObject() = default;
    HostSegmentData m_data;
    bool m_zAware = false;
};

}  // namespace ZKR
