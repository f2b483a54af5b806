/*
 * Flattens geometries into per-part lists of plain segment data and finds the point on such lists
 * nearest to a query point. AppendHostParts walks a geometry's segment enumerator and has
 * ReadHostSegment turn each segment into data. HostHitTestParts takes lists of the same form,
 * offers candidate points to one Best record in part and segment order, and passes the winner to
 * WriteHostPoint if it lies within the radius.
 */
#include "host/HostHitTest.h"

#include <cmath>

#include "host/HostSegmentObject.h"

namespace ZKR {

using Trelmar::DPoint;

namespace {
// The most parts one geometry is taken to have: a part index or count
// beyond it comes from a broken source, not from data.
constexpr LONG c_MaxParts = 1'000'000;
}  // namespace

HRESULT WriteHostPoint(IHostPoint* point, const DPoint& at, double z, bool zAware) {
    if (!point)
        return E_POINTER;
    // The steps stop at the first failure, so a failed call may leave the point with new
    // coordinates but its old height.
    HRESULT hr = point->PutCoords(at.x, at.y);
    if (SUCCEEDED(hr))
        hr = point->put_Value22(z);
    if (FAILED(hr))
        return hr;
    // A point that does not answer IHostGeometryFlags still counts as written; it just has no flag
    // to set.
    if (ComPtr<IHostGeometryFlags> flags = QueryAs<IHostGeometryFlags>(point))
        return flags->put_Aware4(zAware ? VARIANT_TRUE : VARIANT_FALSE);
    return S_OK;
}

HRESULT ReadHostSegment(IUnknown* segment, HostSegmentData* data) {
    if (!segment || !data)
        return E_POINTER;
    // Both interfaces are needed: one tells the kind and the control points, the other gives both
    // ends in one call without creating point objects.
    ComPtr<IHostSegment> s = QueryAs<IHostSegment>(segment);
    ComPtr<IHostTransform> ends = QueryAs<IHostTransform>(segment);
    if (!s || !ends)
        return E_INVALIDARG;
    // Filled locally and copied out only at the end, so a failure leaves the caller's data
    // untouched.
    HostSegmentData d;
    LONG kind = zoltGeometryLine;
    HRESULT hr = s->get_SegmentKind(&kind);
    if (SUCCEEDED(hr))
        hr = ends->Query33(&d.from, &d.to);
    if (SUCCEEDED(hr) && kind == zoltGeometryBezier) {
        d.curved = true;
        hr = s->QueryControlPoints(&d.c1, &d.c2);
    }
    if (FAILED(hr))
        return hr;
    *data = d;
    return S_OK;
}

HRESULT AppendHostParts(IUnknown* geometry, std::vector<HostPartSegments>& parts) {
    ComPtr<IHostGeometryParts> source = QueryAs<IHostGeometryParts>(geometry);
    if (!source)
        return S_OK;
    ComPtr<IUnknown> unknown;
    HRESULT hr = source->Query19(unknown.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IHostSegmentEnum> segments = QueryAs<IHostSegmentEnum>(unknown.Get());
    if (!segments)
        return E_NOINTERFACE;
    // Part numbers from the enumerator start at 0 for this geometry, while the vector may already
    // hold parts of earlier ones; this offset keeps them apart. After a failure, parts appended so
    // far stay in the vector, so the caller must discard them.
    const size_t first = parts.size();
    try {
        for (;;) {
            ComPtr<IUnknown> segment;
            LONG part = -1;
            // Anything but S_OK ends the loop; the check after it tells a plain end from a
            // failure.
            hr = segments->Next(segment.Put(), &part, nullptr);
            if (hr != S_OK)
                break;
            HostSegmentData data;
            hr = ReadHostSegment(segment.Get(), &data);
            if (FAILED(hr))
                return hr;
            // Checked before the cast and the resize: a negative number would turn into a huge
            // index, and a wild one would exhaust memory.
            if (part < 0 || part >= c_MaxParts)
                return E_UNEXPECTED;
            const size_t at = first + static_cast<size_t>(part);
            // The first segment of a part makes room for it. With 2 parts present before and part
            // 3 arriving, at is 5 and the vector grows to 6. The ring flag is asked for once per
            // part here and stays at its default if the type can't be read.
            if (at >= parts.size()) {
                parts.resize(at + 1);
                ComPtr<IGeometry> geometry;
                LONG type = zoltGeometryNull;
                if (SUCCEEDED(source->get_Part(part, geometry.Put())) && geometry &&
                    SUCCEEDED(geometry->get_GeometryType(&type)))
                    parts[at].ring = type == zoltGeometryRing;
            }
            parts[at].segments.push_back(data);
        }
        if (FAILED(hr))
            return hr;
        // Parts without segments keep their places, so part indices stay.
        LONG count = 0;
        // With first = 2, a count of 3 and segments only in part 0, the vector has 3 entries here
        // and grows to 5. A failing or implausible count is ignored.
        if (SUCCEEDED(source->get_PartCount(&count)) && count > 0 && count <= c_MaxParts &&
            parts.size() < first + static_cast<size_t>(count))
            parts.resize(first + static_cast<size_t>(count));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

namespace {

double Distance(const DPoint& a, const DPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

struct Best {
    double distance = INFINITY;
    DPoint at;
    double z = 0.0;
    LONG part = -1;
    LONG segment = -1;
    bool right = false;

    // Keeps the candidate only if it is strictly nearer, so on a tie the earlier offer stays. A
    // NaN distance compares false and never wins.
    void Offer(const DPoint& q, const DPoint& p, double pz, size_t partIndex, size_t segIndex,
               bool rightSide = false) {
        const double d = Distance(q, p);
        if (d < distance) {
            distance = d;
            at = p;
            z = pz;
            part = static_cast<LONG>(partIndex);
            segment = static_cast<LONG>(segIndex);
            right = rightSide;
        }
    }
};

}  // namespace

HRESULT HostHitTestParts(const std::vector<HostPartSegments>& parts, IHostPoint* query,
                         double radius, LONG partCode, IHostPoint* hitPoint, double* distance,
                         LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide,
                         VARIANT_BOOL* hit) {
    if (hit)
        *hit = VARIANT_FALSE;
    if (!query || !hitPoint)
        return E_POINTER;
    // Written as a negation so that a NaN radius is refused too.
    if (!(radius >= 0.0))
        return E_INVALIDARG;
    DPoint q;
    HRESULT hr = query->QueryCoords(&q.x, &q.y);
    if (FAILED(hr))
        return hr;
    if (!q.IsFinite())
        return E_INVALIDARG;

    Best best;
    for (size_t p = 0; p < parts.size(); ++p) {
        const std::vector<HostSegmentData>& segs = parts[p].segments;
        if (segs.empty())
            continue;
        // The bits of partCode are tested independently, so several kinds of candidate can compete
        // in one call. A ring closes on itself, so only its start is offered as an end point.
        if (partCode & zoltHitEndpoint) {
            best.Offer(q, segs.front().from, segs.front().fromZ, p, 0);
            if (!parts[p].ring)
                best.Offer(q, segs.back().to, segs.back().toZ, p, segs.size() - 1);
        }
        for (size_t i = 0; i < segs.size(); ++i) {
            const HostSegmentData& s = segs[i];
            if (partCode & zoltHitVertex) {
                best.Offer(q, s.from, s.fromZ, p, i);
                // Each segment offers its start, and the last one its end as well: 3 segments give
                // 4 vertices, reported under segments 0, 1, 2 and 2.
                if (i + 1 == segs.size())
                    best.Offer(q, s.to, s.toZ, p, i);
            }
            if (partCode & zoltHitMidpoint) {
                const double t = s.MidT();
                best.Offer(q, s.PointAt(t), s.ZAt(t), p, i);
            }
            if (partCode & zoltHitBoundary) {
                const double t = s.NearestT(q);
                const DPoint at = s.PointAt(t);
                // The direction at the hit comes from two points just before and after it, clamped
                // to the segment's ends. The cross product's sign then gives the side: with b - a
                // = (0.00002, 0) and q - at = (0, -3) it is -0.00006, so q lies to the right.
                const DPoint a = s.PointAt(std::max(0.0, t - 1e-6));
                const DPoint b = s.PointAt(std::min(1.0, t + 1e-6));
                const double side = (b.x - a.x) * (q.y - at.y) - (b.y - a.y) * (q.x - at.x);
                best.Offer(q, at, s.ZAt(t), p, i, side < 0.0);
            }
        }
    }
    // A miss leaves the hit point and the other outputs as they were; only hit has been set to
    // false.
    if (!(best.distance <= radius))
        return S_FALSE;
    hr = WriteHostPoint(hitPoint, best.at, best.z, false);
    if (FAILED(hr))
        return hr;
    if (distance)
        *distance = best.distance;
    if (partIndex)
        *partIndex = best.part;
    if (segmentIndex)
        *segmentIndex = best.segment;
    if (rightSide)
        *rightSide = best.right ? VARIANT_TRUE : VARIANT_FALSE;
    if (hit)
        *hit = VARIANT_TRUE;
    return S_OK;
}

}  // namespace ZKR
