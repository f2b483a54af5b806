/*
 * Keeps one point's x, y, z and z-aware flag behind accessors that fail only on a null output
 * pointer. Emptiness has no flag of its own: it is NaN in x and y, set on construction and by
 * Call8. Both Create overloads start from that empty state, so z is 0 until it is put.
 */
#include "host/HostPoint.h"

#include <limits>

namespace ZKR {

namespace {
template <class T>
HRESULT Get(T* out, T value) {
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}
}  // namespace

HostPoint::HostPoint()
    : m_x(std::numeric_limits<double>::quiet_NaN()),
      m_y(std::numeric_limits<double>::quiet_NaN()) {}

ComPtr<HostPoint> HostPoint::Create() {
    return MakeComObject<HostPoint>();
}

ComPtr<HostPoint> HostPoint::Create(double x, double y) {
    ComPtr<HostPoint> point = Create();
    if (point)
        point->PutCoords(x, y);
    return point;
}

Trelmar::DRect HostPoint::Bounds() const {
    return Trelmar::DRect::FromPoint({m_x, m_y});
}

// The z-aware flag survives; only the coordinates are reset.
HRESULT HostPoint::Call8() {
    m_x = m_y = std::numeric_limits<double>::quiet_NaN();
    m_z = 0.0;
    return S_OK;
}

// Both pointers are checked before either is written, so a failed call changes neither output.
HRESULT HostPoint::QueryCoords(double* x, double* y) {
    if (!x || !y)
        return E_POINTER;
    *x = m_x;
    *y = m_y;
    return S_OK;
}

HRESULT HostPoint::PutCoords(double x, double y) {
    m_x = x;
    m_y = y;
    return S_OK;
}

HRESULT HostPoint::get_X(double* x) {
    return Get(x, m_x);
}

HRESULT HostPoint::put_X(double x) {
    m_x = x;
    return S_OK;
}

HRESULT HostPoint::get_Y(double* y) {
    return Get(y, m_y);
}

HRESULT HostPoint::put_Y(double y) {
    m_y = y;
    return S_OK;
}

HRESULT HostPoint::Query21(double* z) {
    return Get(z, m_z);
}

HRESULT HostPoint::put_Value22(double z) {
    m_z = z;
    return S_OK;
}

HRESULT HostPoint::get_Aware3(VARIANT_BOOL* zAware) {
    return Get(zAware, m_zAware);
}

// Any nonzero value is stored as VARIANT_TRUE, so putting 1 reads back as -1.
HRESULT HostPoint::put_Aware4(VARIANT_BOOL zAware) {
    m_zAware = zAware ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT HandOutPoint(double x, double y, IHostPoint** point) {
    if (!point)
        return E_POINTER;
    *point = nullptr;
    // The output is already null here, so a failed allocation leaves no stale pointer. Detach
    // gives the reference to the caller, who must release it.
    ComPtr<HostPoint> made = HostPoint::Create(x, y);
    if (!made)
        return E_OUTOFMEMORY;
    *point = made.Detach();
    return S_OK;
}

}  // namespace ZKR
