/*
 * Hands out points one at a time from its own copy of the list, so later changes to the source do
 * not show. First and Next both go through Deliver, which makes the next index current and
 * advances it. The attribute and z getters read the point at the current index; before a delivery,
 * after Reset or past the end they answer 0.0.
 */
#include "engine/geometry/PointEnumerator.h"

#include "qoncore/Assert.h"

namespace zolt::engine {

HRESULT PointEnumerator::Create(const std::vector<PointRecord>& points,
                                IZKRPointEnum** enumerator) {
    ComPtr<PointEnumerator> e = MakeComObject<PointEnumerator>();
    if (!e)
        return E_OUTOFMEMORY;
    e->m_points = points;
    *enumerator = e.Detach();
    return S_OK;
}

HRESULT PointEnumerator::Query3(LONG* count) {
    ZOLT_CHECK_POINTER(count);
    *count = static_cast<LONG>(m_points.size());
    return S_OK;
}

HRESULT PointEnumerator::Deliver(Trelmar::DPoint* point, VARIANT_BOOL* valid) {
    // At the end m_next stays put, so repeated calls keep returning S_FALSE, and point is left
    // unwritten.
    if (m_next >= m_points.size()) {
        m_current = SIZE_MAX;
        if (valid)
            *valid = VARIANT_FALSE;
        return S_FALSE;
    }
    m_current = m_next++;
    *point = {m_points[m_current].x, m_points[m_current].y};
    if (valid)
        *valid = VARIANT_TRUE;
    return S_OK;
}

HRESULT PointEnumerator::First(Trelmar::DPoint* point, VARIANT_BOOL* valid) {
    ZOLT_CHECK_POINTER(point);
    m_next = 0;
    return Deliver(point, valid);
}

HRESULT PointEnumerator::Reset() {
    m_next = 0;
    m_current = SIZE_MAX;
    return S_OK;
}

HRESULT PointEnumerator::Next(Trelmar::DPoint* point, VARIANT_BOOL* valid) {
    ZOLT_CHECK_POINTER(point);
    return Deliver(point, valid);
}

HRESULT PointEnumerator::get_PointAttribute(double* value) {
    ZOLT_CHECK_POINTER(value);
    *value = m_current < m_points.size() ? m_points[m_current].attribute : 0.0;
    return S_OK;
}

HRESULT PointEnumerator::Query10(double* z) {
    ZOLT_CHECK_POINTER(z);
    *z = m_current < m_points.size() ? m_points[m_current].z : 0.0;
    return S_OK;
}

}  // namespace zolt::engine
