/*
 * Collects points in one array and fills a second with their images under a matrix. Adding a point
 * leaves the second array alone, so Transform has to run again after new points or a changed
 * matrix. Both index readers share one bounds-checked copy, and allocation failures become result
 * codes.
 */
#include "snapping/ZKRSnapTangentData.h"

#include "engine/Results.h"

namespace ZKR {

namespace {

HRESULT CopyAt(const std::vector<Trelmar::DPoint>& points, LONG index, Trelmar::DPoint* point) {
    if (point == nullptr)
        return E_POINTER;
    if (index < 0 || static_cast<size_t>(index) >= points.size())
        return ZKR_E_OUTOFRANGE;
    *point = points[index];
    return S_OK;
}

}  // namespace

HRESULT ZKRSnapTangentData::AddPoint(const Trelmar::DPoint* point) {
    if (point == nullptr)
        return E_POINTER;
    try {
        m_points.push_back(*point);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT ZKRSnapTangentData::GetPoint(LONG index, Trelmar::DPoint* point) {
    return CopyAt(m_points, index, point);
}

HRESULT ZKRSnapTangentData::GetTransformedPoint(LONG index, Trelmar::DPoint* point) {
    return CopyAt(m_transformedPoints, index, point);
}

// Counts the untransformed points. After three points, a Transform and one more AddPoint it says
// 4, while GetTransformedPoint(3) is out of range.
HRESULT ZKRSnapTangentData::get_Count(LONG* count) {
    if (count == nullptr)
        return E_POINTER;
    *count = static_cast<LONG>(m_points.size());
    return S_OK;
}

HRESULT ZKRSnapTangentData::Transform(const Trelmar::Transformation2D* matrix) {
    if (matrix == nullptr)
        return E_POINTER;
    // Each run starts from the original points, so successive matrices replace one another and do
    // not accumulate.
    m_transformedPoints.clear();
    try {
        for (const Trelmar::DPoint& p : m_points)
            m_transformedPoints.push_back(matrix->Apply(p));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT ZKRSnapTangentData::Clear() {
    m_points.clear();
    m_transformedPoints.clear();
    return S_OK;
}

}  // namespace ZKR
