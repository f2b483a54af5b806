/*
 * Captures the canvas's transformation, its inverse and the mapped point once at construction, and
 * each path test reads them from there. A straight path is compared in its own coordinates, while
 * a curved one is cloned so that the canvas flattens the copy.
 */
#include "painting/ops/ClipPointTest.h"

#include <algorithm>
#include <cmath>

namespace ZKR {

// A unit diagonal such as (1, 1) has squared length 2, hence the division under the root: a
// uniform scale of 2 gives a = b = 8 and a result of 2, and scaling only x by 3 gives sqrt(5).
double DiagonalScale(const Trelmar::Transformation2D& t) {
    const double a = (t.m12 - t.m11) * (t.m12 - t.m11) + (t.m22 - t.m21) * (t.m22 - t.m21);
    const double b = (t.m11 + t.m12) * (t.m11 + t.m12) + (t.m21 + t.m22) * (t.m21 + t.m22);
    return std::sqrt(std::max(a, b) / 2.0);
}

ClipPointTest::ClipPointTest(IZKRCanvas* canvas, const Trelmar::DPoint& point, double tolerance)
    : m_point(point), m_tolerance(tolerance), m_ipCanvas(canvas) {
    canvas->get_Transformation(&m_transformation);
    m_inverse = m_transformation.Inverse();
    m_mappedPoint = m_inverse.Apply(point);
    m_mappedTolerance = tolerance * DiagonalScale(m_inverse);
}

HRESULT ClipPointTest::TestPath(IZKRPath* path) const {
    VARIANT_BOOL curves = VARIANT_FALSE;
    path->HasCurves(&curves);
    VARIANT_BOOL inside = VARIANT_FALSE;
    if (curves == 0)
        return path->IsPointInside(&m_mappedPoint, m_mappedTolerance, 0, &inside);
    ComPtr<IZKRPath> flat;
    HRESULT hr = path->ClonePath(flat.Put());
    if (FAILED(hr))
        return hr;
    if (!flat)
        return E_FAIL;
    hr = m_ipCanvas->FlattenPath(flat.Get());
    if (FAILED(hr))
        return hr;
    // The flattened copy goes with the request's own point and tolerance, not with the mapped
    // pair.
    return flat->IsPointInside(&m_point, m_tolerance, 0, &inside);
}

}  // namespace ZKR
