/*
 * Adds a path to a polyline, or a ring to a polygon, by building a new part from the source's
 * points, heights and curve control points. The source is read through interfaces alone, and the
 * new part joins the list only when it is complete. AddGeometry is defined here and not in the
 * header, so the instantiations at the end must cover each class that uses it.
 */
#include "host/HostMultiPart.h"

#include <algorithm>
#include <vector>

#include "host/HostHitTest.h"
#include "host/HostPositions.h"

namespace ZKR {

template <class Derived, zoltGeometryType Type, class Part, zoltGeometryType PartType>
HRESULT HostMultiPartObject<Derived, Type, Part, PartType>::AddGeometry(IGeometry* geometry,
                                                                        const VARIANT* before,
                                                                        const VARIANT* after) {
    if (!geometry)
        return E_POINTER;
    // Only appending is supported; a given position is refused, not ignored.
    if (!IsMissingPosition(before) || !IsMissingPosition(after))
        return E_INVALIDARG;
    LONG type = zoltGeometryNull;
    if (FAILED(geometry->get_GeometryType(&type)) || type != PartType)
        return E_INVALIDARG;
    ComPtr<IHostPointCollection> source = QueryAs<IHostPointCollection>(geometry);
    if (!source)
        return E_INVALIDARG;
    // The part's points are copied, so any host's part can be added.
    LONG count = 0;
    HRESULT hr = source->get_PointCount(&count);
    if (FAILED(hr))
        return hr;
    if (count < 0)
        return E_INVALIDARG;
    try {
        std::vector<Trelmar::DPoint> points(static_cast<size_t>(count));
        std::vector<double> z(static_cast<size_t>(count));
        if (count > 0) {
            hr = source->Query18(0, count, points.data());
            if (FAILED(hr))
                return hr;
            // A source that can't give heights is still accepted, with every height 0.
            if (FAILED(source->QueryZ(0, count, z.data())))
                std::fill(z.begin(), z.end(), 0.0);
        }
        ComPtr<Part> part = Part::Create();
        if (!part)
            return E_OUTOFMEMORY;
        for (LONG i = 0; i < count; ++i)
            part->AddPoint(points[i].x, points[i].y, z[i]);
        // Curved segments keep their control points, read through the
        // source's segment enumerator.
        std::vector<HostPartSegments> curves;
        // If the segments can't be read, the part is added with straight segments. The partial
        // result is dropped so that no half-read curves are applied.
        if (FAILED(AppendHostParts(geometry, curves)))
            curves.clear();
        if (!curves.empty())
            for (size_t i = 0; i < curves.front().segments.size(); ++i)
                if (curves.front().segments[i].curved &&
                    !part->PutBezier(i, curves.front().segments[i].c1,
                                     curves.front().segments[i].c2))
                    return E_OUTOFMEMORY;
        // Last step, so that any earlier failure leaves the existing parts unchanged.
        m_parts.push_back(part);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

template class HostMultiPartObject<HostPolyline, zoltGeometryPolyline, HostPath, zoltGeometryPath>;
template class HostMultiPartObject<HostPolygon, zoltGeometryPolygon, HostRing, zoltGeometryRing>;

}  // namespace ZKR
