// Host polylines (parts: paths) and polygons (parts: rings). The parts are
// reached through IGeometryCollection and IHostGeometryParts, every point
// of every part in order through IHostPointCollection; IGeometryBuffer
// buffers either into a new polygon.
#pragma once

#include <initializer_list>
#include <vector>

#include "host/HostBuffer.h"
#include "host/HostPointList.h"
#include "host/IGeometryBuffer.h"

namespace ZKR {

// Common body of polylines and polygons. Its own state is the ordered list m_parts; counts, bounds
// and segments are worked out from it on each call, so a change made through a part handed out
// earlier shows at once. Point indices run on from one part to the next.
template <class Derived, zoltGeometryType Type, class Part, zoltGeometryType PartType>
class HostMultiPartObject
    : public HostGeometryObject<Derived, Type, IGeometry, IGeometryCollection, IHostPointCollection,
                                IHostGeometryParts, IHostHitTest, IGeometryBuffer> {
public:
    using PartList = std::initializer_list<std::initializer_list<Trelmar::DPoint>>;

    // Null when memory runs out.
    static ComPtr<Derived> Create(PartList parts = {}) {
        ComPtr<Derived> object = MakeComObject<Derived>();
        if (!object)
            return object;
        for (const auto& points : parts) {
            // If any part can't be made, the half-built object is released and the caller gets
            // null, never a shorter geometry.
            ComPtr<Part> part = Part::Create(points);
            if (!part)
                return nullptr;
            object->m_parts.push_back(part);
        }
        return object;
    }

    const std::vector<ComPtr<Part>>& Parts() const { return m_parts; }
    // Appends the part itself (not a copy).
    void AddPart(ComPtr<Part> part) { m_parts.push_back(std::move(part)); }

    // Recomputed from the parts each time; the base class builds its emptiness test and envelope
    // on it.
    Trelmar::DRect Bounds() const {
        Trelmar::DRect r;
        for (const ComPtr<Part>& part : m_parts)
            r.Union(part->Bounds());
        return r;
    }

    // IGeometry
    HRESULT Call8() override {
        // Releases only this object's references: a part held elsewhere lives on, and the spatial
        // reference stays set.
        m_parts.clear();
        return S_OK;
    }

    // IGeometryCollection
    HRESULT get_GeometryCount(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(m_parts.size());
        return S_OK;
    }
    HRESULT get_Geometry(LONG index, IGeometry** geometry) override {
        if (!geometry)
            return E_POINTER;
        *geometry = nullptr;
        // The sign is tested before the cast, which would turn -1 into a huge index.
        if (index < 0 || static_cast<size_t>(index) >= m_parts.size())
            return E_INVALIDARG;
        // Hands out the stored part with a reference for the caller, so edits to it change this
        // geometry.
        return m_parts[index]->QueryInterface(iid_of<IGeometry>(),
                                              reinterpret_cast<void**>(geometry));
    }
    HRESULT AddGeometry(IGeometry* geometry, const VARIANT* before, const VARIANT* after) override;

    // IHostGeometryParts: the same parts as IGeometryCollection
    HRESULT get_PartCount(LONG* count) override { return get_GeometryCount(count); }
    HRESULT get_Part(LONG index, IGeometry** part) override { return get_Geometry(index, part); }
    ZOLT_HOST_GEOMETRY_PARTS_RESERVED
    HRESULT Query19(IUnknown** segments) override {
        if (!segments)
            return E_POINTER;
        *segments = nullptr;
        try {
            // AllSegments runs inside the try because its vectors can throw, and no exception may
            // leave an interface method.
            return HostSegmentEnum::Create(AllSegments(), segments);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT get_Flag21(VARIANT_BOOL* curved) override {
        if (!curved)
            return E_POINTER;
        *curved = VARIANT_FALSE;
        // A geometry without parts counts as not curved.
        for (const ComPtr<Part>& part : m_parts)
            if (part->IsCurved())
                *curved = VARIANT_TRUE;
        return S_OK;
    }

    // IGeometryBuffer
    HRESULT Buffer(double distance, IGeometry** buffer) override {
        // Qualified with this-> because the base class depends on the template parameters, so a
        // plain name would not be looked up there.
        ComPtr<ISpatialReference> reference;
        this->get_SpatialReference(reference.Put());
        try {
            return BufferHostParts(AllSegments(), Type == zoltGeometryPolygon, distance,
                                   reference.Get(), buffer);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    // IHostHitTest
    HRESULT HitTest(IHostPoint* query, double radius, LONG partCode, IHostPoint* hitPoint,
                    double* distance, LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide,
                    VARIANT_BOOL* hit) override {
        try {
            // AllSegments keeps one entry per part, even one without segments, so the part index
            // reported here is also valid for get_Part.
            return HostHitTestParts(AllSegments(), query, radius, partCode, hitPoint, distance,
                                    partIndex, segmentIndex, rightSide, hit);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    // IHostPointCollection over all parts
    HRESULT get_PointCount(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(TotalPoints());
        return S_OK;
    }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    // Slots 5 to 17 are reserved here as in IHostGeometryParts (above).
    HRESULT Query18(LONG index, LONG count, Trelmar::DPoint* points) override {
        if (!points)
            return E_POINTER;
        if (!InRange(index, count))
            return E_INVALIDARG;
        // A range may cross parts: with parts of 3 and 4 points, index 2 and count 3 read the last
        // point of the first part and the first two of the second.
        for (LONG i = 0; i < count; ++i) {
            const HostVertex& v = Vertex(index + i);
            points[i] = {v.x, v.y};
        }
        return S_OK;
    }
    HRESULT AddPoints(LONG count, const Trelmar::DPoint* points) override {
        // Points go to the last part; a geometry without parts first gets an empty one to take
        // them.
        if (m_parts.empty()) {
            ComPtr<Part> part = Part::Create();
            if (!part)
                return E_OUTOFMEMORY;
            m_parts.push_back(part);
        }
        return m_parts.back()->AddPoints(count, points);
    }
    // Same indexing and range rule as Query18, so equal arguments give the heights of the same
    // points.
    HRESULT QueryZ(LONG index, LONG count, double* z) override {
        if (!z)
            return E_POINTER;
        if (!InRange(index, count))
            return E_INVALIDARG;
        for (LONG i = 0; i < count; ++i)
            z[i] = Vertex(index + i).z;
        return S_OK;
    }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    HRESULT get_Point(LONG index, IHostPoint* point) override {
        if (!point)
            return E_POINTER;
        // A count of 1 makes the index equal to the total invalid here, though an empty range may
        // start there.
        if (!InRange(index, 1))
            return E_INVALIDARG;
        const HostVertex& v = Vertex(index);
        point->PutCoords(v.x, v.y);
        return point->put_Value22(v.z);
    }

protected:
    HostMultiPartObject() = default;

private:
    // A fresh list in part order; callers can keep or pass it on without touching m_parts.
    std::vector<HostPartSegments> AllSegments() const {
        std::vector<HostPartSegments> all;
        all.reserve(m_parts.size());
        for (const ComPtr<Part>& part : m_parts)
            all.push_back(part->Segments());
        return all;
    }
    size_t TotalPoints() const {
        size_t n = 0;
        for (const ComPtr<Part>& part : m_parts)
            n += part->Points().size();
        return n;
    }
    // The sum is taken in 64 bits, since 2147483647 + 1 would overflow a LONG. A count of 0 is
    // accepted for any index up to the total.
    bool InRange(LONG index, LONG count) const {
        return index >= 0 && count >= 0 &&
               static_cast<int64_t>(index) + count <= static_cast<int64_t>(TotalPoints());
    }
    // Point `index` over all parts; the index is in range.
    const HostVertex& Vertex(size_t index) const {
        // Walks the parts, taking off each one's size: with parts of 3 and 4 points, index 5
        // becomes 2 in the second part. The walk starts anew for every point, so long ranges over
        // many parts cost more.
        for (const ComPtr<Part>& part : m_parts) {
            if (index < part->Points().size())
                return part->Points()[index];
            index -= part->Points().size();
        }
        // Not reached for an index in range. Callers must check InRange first, because back() is
        // undefined on an empty list.
        return m_parts.back()->Points().back();
    }

    // Order gives the part index. Parts may be shared: AddPart stores the caller's object, while
    // AddGeometry stores a copy.
    std::vector<ComPtr<Part>> m_parts;
};

// These template arguments must match the explicit instantiation in HostMultiPart.cpp, or
// AddGeometry won't link.
class HostPolyline final
    : public HostMultiPartObject<HostPolyline, zoltGeometryPolyline, HostPath, zoltGeometryPath> {};

// Bound by the same match; its zoltGeometryPolygon type is also what makes Buffer pass true to
// BufferHostParts.
class HostPolygon final
    : public HostMultiPartObject<HostPolygon, zoltGeometryPolygon, HostRing, zoltGeometryRing> {};

}  // namespace ZKR
