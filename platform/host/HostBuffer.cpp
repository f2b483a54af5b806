/*
 * Buffers host parts by turning them into one library polygon or polyline, running the library's
 * buffer on it, and copying the resulting paths into a new host polygon ring by ring. Curves are
 * flattened on the way in, so the result is built from points alone. Library and memory exceptions
 * are turned into HRESULTs here.
 */
#include "host/HostBuffer.h"

#include <cmath>
#include <new>

#include "engine/geometry/CurveMath.h"
#include "figuron/Buffer.h"
#include "figuron/Polyline.h"
#include "host/HostMultiPart.h"

namespace ZKR {

namespace {

namespace Figuron = ZOLT::Figuron;

// The parts as the geometry library's rings or lines, curves flattened.
void AddParts(const std::vector<HostPartSegments>& parts, Figuron::Multi_path& out) {
    // The bounds of all parts are gathered first, because the one flattening tolerance used for
    // every curve is derived from them.
    Trelmar::DRect bounds;
    for (const HostPartSegments& part : parts)
        for (const HostSegmentData& s : part.segments)
            s.ExtendBounds(bounds);
    const double tolerance = zolt::engine::EffectiveTolerance(-1.0, bounds);
    for (const HostPartSegments& part : parts) {
        if (part.segments.empty())
            continue;
        // Only the first segment gives its start point; after that each one adds what follows its
        // start. Straight segments A-B and B-C give A, B, C, with B not doubled.
        std::vector<Trelmar::DPoint> points{part.segments.front().from};
        for (const HostSegmentData& s : part.segments) {
            if (s.curved)
                zolt::engine::AppendFlattenedBezier(points, s.from, s.c1, s.c2, s.to, tolerance);
            else
                points.push_back(s.to);
        }
        out.add_path(points.data(), points.size(), true);
    }
}

}  // namespace

HRESULT BufferHostParts(const std::vector<HostPartSegments>& parts, bool area, double distance,
                        ISpatialReference* reference, IGeometry** buffer) {
    if (!buffer)
        return E_POINTER;
    *buffer = nullptr;
    // Rejects NaN and both infinities; a negative distance passes on to the library.
    if (!std::isfinite(distance))
        return E_INVALIDARG;
    try {
        Figuron::Ref<Figuron::Polygon> result;
        const Figuron::Buffer_style style{Figuron::Buffer_join::miter, Figuron::Buffer_end::flat};
        if (area) {
            Figuron::Polygon source;
            AddParts(parts, source);
            result = Figuron::buffer(source, distance, style, 0.0);
        } else {
            Figuron::Polyline source;
            AddParts(parts, source);
            result = Figuron::buffer(source, distance, style, 0.0);
        }
        ComPtr<HostPolygon> polygon = HostPolygon::Create();
        if (!polygon)
            return E_OUTOFMEMORY;
        // A null result skips the loop, so the caller gets a polygon without parts and S_OK.
        for (size_t p = 0; result && p < result->get_path_count(); ++p) {
            ComPtr<HostRing> ring = HostRing::Create();
            if (!ring)
                return E_OUTOFMEMORY;
            // Points of all paths are numbered in one run: with a path start of 5, `i` = 2 reads
            // point 7.
            const size_t start = result->get_path_start(p);
            for (size_t i = 0; i < result->get_path_size(p); ++i) {
                const Trelmar::DPoint& q = result->get_xy(start + i);
                ring->AddPoint(q.x, q.y);
            }
            polygon->AddPart(std::move(ring));
        }
        polygon->putref_SpatialReference(reference);
        *buffer = static_cast<IGeometry*>(polygon.Detach());
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const Figuron::Geometry_exception&) {
        return E_FAIL;
    }
}

}  // namespace ZKR
