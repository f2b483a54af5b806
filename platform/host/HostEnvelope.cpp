/*
 * Keeps four coordinates exactly as they were put and normalises them only when read through
 * Bounds. The emptiness test and the envelope copy go through Bounds, while QueryCoords hands out
 * the raw values, so the two views can differ for an inverted or partly NaN envelope.
 */
#include "host/HostEnvelope.h"

#include <cmath>
#include <utility>

namespace ZKR {

ComPtr<HostEnvelope> HostEnvelope::Create(double xmin, double ymin, double xmax, double ymax) {
    ComPtr<HostEnvelope> envelope = MakeComObject<HostEnvelope>();
    if (envelope)
        envelope->PutCoords(xmin, ymin, xmax, ymax);
    return envelope;
}

ComPtr<HostEnvelope> HostEnvelope::Create(const Trelmar::DRect& rect) {
    return Create(rect.xmin, rect.ymin, rect.xmax, rect.ymax);
}

Trelmar::DRect HostEnvelope::Bounds() const {
    // Works on a copy, so an inverted envelope stays inverted in `m_coords`.
    Trelmar::DRect r = m_coords;
    if (std::isnan(r.xmin) || std::isnan(r.ymin) || std::isnan(r.xmax) || std::isnan(r.ymax))
        return {};
    // NaN has to be ruled out before this point, since comparing with it is false and would leave
    // the pair unswapped.
    if (r.xmin > r.xmax)
        std::swap(r.xmin, r.xmax);
    if (r.ymin > r.ymax)
        std::swap(r.ymin, r.ymax);
    return r;
}

HRESULT HostEnvelope::get_GeometryType(LONG* type) {
    if (!type)
        return E_POINTER;
    *type = zoltGeometryEnvelope;
    return S_OK;
}

HRESULT HostEnvelope::get_IsEmpty(VARIANT_BOOL* empty) {
    if (!empty)
        return E_POINTER;
    *empty = Bounds().IsEmpty() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT HostEnvelope::get_SpatialReference(ISpatialReference** reference) {
    return m_ipReference.CopyTo(reference);
}

HRESULT HostEnvelope::putref_SpatialReference(ISpatialReference* reference) {
    m_ipReference = reference;
    return S_OK;
}

HRESULT HostEnvelope::Call8() {
    m_coords.SetEmpty();
    return S_OK;
}

HRESULT HostEnvelope::get_Envelope(IHostEnvelope** envelope) {
    if (!envelope)
        return E_POINTER;
    *envelope = nullptr;
    // The copy is made from the normalised bounds: kept x values 10 and 2 come out as xmin 2 and
    // xmax 10.
    ComPtr<HostEnvelope> copy = Create(Bounds());
    if (!copy)
        return E_OUTOFMEMORY;
    copy->m_ipReference = m_ipReference;
    *envelope = copy.Detach();
    return S_OK;
}

HRESULT HostEnvelope::QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) {
    // All four pointers are checked before the first write, so a failing call changes none of the
    // outputs.
    if (!xmin || !ymin || !xmax || !ymax)
        return E_POINTER;
    *xmin = m_coords.xmin;
    *ymin = m_coords.ymin;
    *xmax = m_coords.xmax;
    *ymax = m_coords.ymax;
    return S_OK;
}

HRESULT HostEnvelope::PutCoords(double xmin, double ymin, double xmax, double ymax) {
    // Kept exactly as given: a DRect would normalise an inverted pair away.
    m_coords.xmin = xmin;
    m_coords.ymin = ymin;
    m_coords.xmax = xmax;
    m_coords.ymax = ymax;
    return S_OK;
}

}  // namespace ZKR
