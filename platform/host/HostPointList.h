// Host geometries that are one list of points: the multipoint (class
// CLSID_HostMultipoint), and the path and ring that make up polylines and
// polygons. Each point carries a z value, which the multipoint reports
// when it is z-aware.
#pragma once

#include <initializer_list>
#include <vector>

#include <limits>

#include "host/HostGeometryInfo.h"
#include "host/HostGeometryObject.h"
#include "host/HostGeometryParts.h"
#include "host/HostPoint.h"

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
                                 IHostPointCollection, IHostGeometryFlags, IHostGeometryInfo> {
public:
    HRESULT get_Aware3(VARIANT_BOOL* zAware) override;
    HRESULT put_Aware4(VARIANT_BOOL zAware) override;

    // IHostGeometryInfo
    ZOLT_HOST_GEOMETRY_INFO_RESERVED
    HRESULT Call25(LONG count, const double* xyz) override;

private:
    VARIANT_BOOL m_zAware = VARIANT_FALSE;
};

// A part of a polyline or polygon. As an IHostSegment it runs from its
// first to its last point; as IHostGeometryParts it is its own one part.
template <class Derived, zoltGeometryType Type>
class HostPartObject : public HostPointListObject<Derived, Type, IGeometry, IHostPointCollection,
                                                  IHostSegment, IHostGeometryParts> {
public:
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
    HRESULT get_Flag21(VARIANT_BOOL* curved) override {
        if (!curved)
            return E_POINTER;
        *curved = VARIANT_FALSE;  // the points are joined by straight segments
        return S_OK;
    }

protected:
    HostPartObject() = default;

private:
    static constexpr double c_NaN = std::numeric_limits<double>::quiet_NaN();
};

class HostPath final : public HostPartObject<HostPath, zoltGeometryPath> {};

// The closing segment from the last point back to the first is implied.
class HostRing final : public HostPartObject<HostRing, zoltGeometryRing> {};

}  // namespace ZKR
