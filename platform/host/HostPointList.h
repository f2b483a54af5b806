// Host geometries that are one list of points: the multipoint (class
// CLSID_HostMultipoint), and the path and ring that make up polylines and
// polygons. Each point carries a z value, which the multipoint reports
// when it is z-aware.
#pragma once

#include <initializer_list>
#include <vector>

#include <limits>

#include "host/HostCurveInterfaces.h"
#include "host/HostGeometryInfo.h"
#include "host/HostGeometryObject.h"
#include "host/HostGeometryParts.h"
#include "host/HostHitTest.h"
#include "host/HostPoint.h"
#include "host/HostSegmentData.h"
#include "host/HostSegmentEnum.h"

namespace ZKR {

struct HostVertex {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The point list shared by the three classes.
template <class Derived, zoltGeometryType Type, class... Itfs>
class HostPointListObject : public HostGeometryObject<Derived, Type, Itfs...> {
public:
    // Null when memory runs out.
    static ComPtr<Derived> Create(std::initializer_list<Trelmar::DPoint> points = {}) {
        ComPtr<Derived> object = MakeComObject<Derived>();
        if (object)
            for (const Trelmar::DPoint& p : points)
                object->m_points.push_back({p.x, p.y, 0.0});
        return object;
    }

    const std::vector<HostVertex>& Points() const { return m_points; }
    void AddPoint(double x, double y, double z = 0.0) { m_points.push_back({x, y, z}); }

    // The bounds of the finite points.
    Trelmar::DRect Bounds() const {
        Trelmar::DRect r;
        for (const HostVertex& v : m_points)
            if (Trelmar::DPoint(v.x, v.y).IsFinite())
                r.Extend({v.x, v.y});
        return r;
    }

    // IGeometry
    HRESULT Call8() override {
        m_points.clear();
        return S_OK;
    }

    // IHostPointCollection
    HRESULT get_PointCount(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(m_points.size());
        return S_OK;
    }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Query18(LONG index, LONG count, Trelmar::DPoint* points) override {
        if (!points)
            return E_POINTER;
        if (!InRange(index, count))
            return E_INVALIDARG;
        for (LONG i = 0; i < count; ++i)
            points[i] = {m_points[index + i].x, m_points[index + i].y};
        return S_OK;
    }
    HRESULT AddPoints(LONG count, const Trelmar::DPoint* points) override {
        if (count < 0)
            return E_INVALIDARG;
        if (count > 0 && !points)
            return E_POINTER;
        try {
            for (LONG i = 0; i < count; ++i)
                m_points.push_back({points[i].x, points[i].y, 0.0});
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT QueryZ(LONG index, LONG count, double* z) override {
        if (!z)
            return E_POINTER;
        if (!InRange(index, count))
            return E_INVALIDARG;
        for (LONG i = 0; i < count; ++i)
            z[i] = m_points[index + i].z;
        return S_OK;
    }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    HRESULT get_Point(LONG index, IHostPoint* point) override {
        if (!point)
            return E_POINTER;
        if (!InRange(index, 1))
            return E_INVALIDARG;
        const HostVertex& v = m_points[index];
        point->PutCoords(v.x, v.y);
        return point->put_Value22(v.z);
    }

protected:
    HostPointListObject() = default;
    std::vector<HostVertex> m_points;

private:
    bool InRange(LONG index, LONG count) const {
        return index >= 0 && count >= 0 &&
               static_cast<int64_t>(index) + count <= static_cast<int64_t>(m_points.size());
    }
};

class HostMultipoint final
    : public HostPointListObject<HostMultipoint, zoltGeometryMultipoint, IGeometry,
                                 IHostPointCollection, IHostGeometryFlags, IHostGeometryInfo,
                                 IHostCurveOps> {
public:
    // IHostCurveOps
    HRESULT Call3(IHostSegment* segment, IHostPoint* from) override;

    HRESULT get_Aware3(VARIANT_BOOL* zAware) override;
    HRESULT put_Aware4(VARIANT_BOOL zAware) override;

    // IHostGeometryInfo
    ZOLT_HOST_GEOMETRY_INFO_RESERVED
    HRESULT Call25(LONG count, const double* xyz) override;

private:
    VARIANT_BOOL m_zAware = VARIANT_FALSE;
};

// A part of a polyline or polygon: a chain of segments through its points,
// each straight or a cubic Bezier. As an IHostSegment it runs from its
// first to its last point; as IHostGeometryParts it is its own one part.
// IHostPointCollection reports the segments' end points only.
template <class Derived, zoltGeometryType Type>
class HostPartObject : public HostPointListObject<Derived, Type, IGeometry, IHostPointCollection,
                                                  IHostSegment, IHostGeometryParts, IHostHitTest> {
public:
    // Appends a Bezier segment from the last point through the control
    // points to `to`; false when there is no last point or memory runs out.
    bool AddBezier(const Trelmar::DPoint& c1, const Trelmar::DPoint& c2, const Trelmar::DPoint& to,
                   double z = 0.0) {
        if (this->m_points.empty())
            return false;
        try {
            const size_t segment = this->m_points.size() - 1;
            this->m_points.push_back({to.x, to.y, z});
            m_controls.resize(segment + 1);
            m_controls[segment] = {true, c1, c2};
        } catch (...) {
            return false;
        }
        return true;
    }
    // Makes segment `index` (from point index to index + 1) a Bezier.
    bool PutBezier(size_t index, const Trelmar::DPoint& c1, const Trelmar::DPoint& c2) {
        if (index + 1 >= this->m_points.size())
            return false;
        try {
            if (m_controls.size() <= index)
                m_controls.resize(index + 1);
        } catch (...) {
            return false;
        }
        m_controls[index] = {true, c1, c2};
        return true;
    }

    bool IsCurved() const {
        for (size_t i = 0; i + 1 < this->m_points.size() && i < m_controls.size(); ++i)
            if (m_controls[i].curved)
                return true;
        return false;
    }

    // The segments in order. A ring adds the implied closing line from its
    // last point back to its first, unless they already coincide.
    HostPartSegments Segments() const {
        HostPartSegments part;
        part.ring = Type == zoltGeometryRing;
        const std::vector<HostVertex>& v = this->m_points;
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            HostSegmentData s;
            s.from = {v[i].x, v[i].y};
            s.to = {v[i + 1].x, v[i + 1].y};
            s.fromZ = v[i].z;
            s.toZ = v[i + 1].z;
            if (i < m_controls.size() && m_controls[i].curved) {
                s.curved = true;
                s.c1 = m_controls[i].c1;
                s.c2 = m_controls[i].c2;
            }
            part.segments.push_back(s);
        }
        if (part.ring && v.size() > 1 && (v.back().x != v.front().x || v.back().y != v.front().y)) {
            HostSegmentData s;
            s.from = {v.back().x, v.back().y};
            s.to = {v.front().x, v.front().y};
            s.fromZ = v.back().z;
            s.toZ = v.front().z;
            part.segments.push_back(s);
        }
        return part;
    }

    // The exact bounds of the finite segments (curve extents included).
    Trelmar::DRect Bounds() const {
        Trelmar::DRect r =
            HostPointListObject<Derived, Type, IGeometry, IHostPointCollection, IHostSegment,
                                IHostGeometryParts, IHostHitTest>::Bounds();
        for (size_t i = 0; i + 1 < this->m_points.size() && i < m_controls.size(); ++i) {
            const HostVertex& a = this->m_points[i];
            const HostVertex& b = this->m_points[i + 1];
            const SegmentControls& c = m_controls[i];
            HostSegmentData s{{a.x, a.y}, c.c1, c.c2, {b.x, b.y}, 0.0, 0.0, true};
            if (c.curved && s.from.IsFinite() && s.c1.IsFinite() && s.c2.IsFinite() &&
                s.to.IsFinite())
                s.ExtendBounds(r);
        }
        return r;
    }

    // IGeometry
    HRESULT Call8() override {
        this->m_points.clear();
        m_controls.clear();
        return S_OK;
    }

    // IHostSegment
    HRESULT get_FromPoint(IHostPoint** point) override {
        return this->m_points.empty()
                   ? HandOutPoint(c_NaN, c_NaN, point)
                   : HandOutPoint(this->m_points.front().x, this->m_points.front().y, point);
    }
    HRESULT get_ToPoint(IHostPoint** point) override {
        return this->m_points.empty()
                   ? HandOutPoint(c_NaN, c_NaN, point)
                   : HandOutPoint(this->m_points.back().x, this->m_points.back().y, point);
    }
    HRESULT get_SegmentKind(LONG* kind) override {
        if (!kind)
            return E_POINTER;
        *kind = Type;
        return S_OK;
    }
    HRESULT QueryControlPoints(Trelmar::DPoint* first, Trelmar::DPoint* second) override {
        if (!first || !second)
            return E_POINTER;
        *first = *second = Trelmar::DPoint(c_NaN, c_NaN);
        if (!this->m_points.empty()) {
            *first = {this->m_points.front().x, this->m_points.front().y};
            *second = {this->m_points.back().x, this->m_points.back().y};
        }
        return S_FALSE;
    }

    // IHostGeometryParts
    HRESULT get_PartCount(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT get_Part(LONG index, IGeometry** part) override {
        if (!part)
            return E_POINTER;
        *part = nullptr;
        if (index != 0)
            return E_INVALIDARG;
        return this->QueryInterface(iid_of<IGeometry>(), reinterpret_cast<void**>(part));
    }
    ZOLT_HOST_GEOMETRY_PARTS_RESERVED
    HRESULT Query19(IUnknown** segments) override {
        if (!segments)
            return E_POINTER;
        *segments = nullptr;
        try {
            return HostSegmentEnum::Create({Segments()}, segments);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT get_Flag21(VARIANT_BOOL* curved) override {
        if (!curved)
            return E_POINTER;
        *curved = IsCurved() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // IHostHitTest
    HRESULT HitTest(IHostPoint* query, double radius, LONG partCode, IHostPoint* hitPoint,
                    double* distance, LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide,
                    VARIANT_BOOL* hit) override {
        try {
            return HostHitTestParts({Segments()}, query, radius, partCode, hitPoint, distance,
                                    partIndex, segmentIndex, rightSide, hit);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

protected:
    HostPartObject() = default;

private:
    struct SegmentControls {
        bool curved = false;
        Trelmar::DPoint c1;
        Trelmar::DPoint c2;
    };

    static constexpr double c_NaN = std::numeric_limits<double>::quiet_NaN();
    // Segment i runs from point i to point i + 1; segments past the end of
    // the list are straight.
    std::vector<SegmentControls> m_controls;
};

class HostPath final : public HostPartObject<HostPath, zoltGeometryPath> {};

// The closing line from the last point back to the first is implied, unless
// the last point is the first (as when a curve closes the ring).
class HostRing final : public HostPartObject<HostRing, zoltGeometryRing> {};

}  // namespace ZKR
