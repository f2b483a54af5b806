/*
 * Fills the multipoint either from packed xyz triples or with the points where lines from a given
 * point touch a curved segment. Both ways append after the existing points, reserve room first and
 * turn exceptions into E_OUTOFMEMORY.
 */
#include "host/HostPointList.h"

#include "host/HostSegmentObject.h"

namespace ZKR {

HRESULT HostMultipoint::get_Aware3(VARIANT_BOOL* zAware) {
    if (!zAware)
        return E_POINTER;
    *zAware = m_zAware;
    return S_OK;
}

HRESULT HostMultipoint::put_Aware4(VARIANT_BOOL zAware) {
    m_zAware = zAware ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT HostMultipoint::Call25(LONG count, const double* xyz) {
    if (count < 0)
        return E_INVALIDARG;
    if (count > 0 && !xyz)
        return E_POINTER;
    try {
        // Room first, so that running out of memory appends nothing.
        m_points.reserve(m_points.size() + static_cast<size_t>(count));
        // Point 1, for example, takes xyz[3], xyz[4] and xyz[5].
        for (LONG i = 0; i < count; ++i)
            m_points.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT HostMultipoint::Call3(IHostSegment* segment, IHostPoint* from) {
    if (!segment || !from)
        return E_POINTER;
    HostSegmentData data;
    HRESULT hr = ReadHostSegment(segment, &data);
    if (FAILED(hr))
        return hr;
    Trelmar::DPoint p;
    hr = from->QueryCoords(&p.x, &p.y);
    if (FAILED(hr))
        return hr;
    // An empty point reports NaN coordinates and is turned away here.
    if (!p.IsFinite())
        return E_INVALIDARG;
    try {
        // A straight segment gives no parameters, so the call succeeds and appends nothing.
        const std::vector<double> ts = data.TangentTs(p);
        m_points.reserve(m_points.size() + ts.size());
        for (double t : ts) {
            // The z value is linear in t: ends at 10 and 20 with t = 0.25 give 12.5.
            const Trelmar::DPoint at = data.PointAt(t);
            m_points.push_back({at.x, at.y, data.ZAt(t)});
        }
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace ZKR
