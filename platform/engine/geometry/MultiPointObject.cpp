// Persisted block, version 1: i16 version (1), u8 z-aware (1 or 0), u32
// point count n, then n records of four f64: x, y, z, attribute. The count is
// checked against the bytes the stream holds; a failed load leaves the
// multipoint unchanged.
#include "engine/geometry/MultiPointObject.h"

#include <limits>

#include "engine/geometry/Engine.h"
#include "engine/geometry/GeometryStream.h"
#include "engine/geometry/PointEnumerator.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace zolt::engine {

using Trelmar::DPoint;
using Trelmar::DRect;

namespace {
// Implements the multipoint as a flat vector of records with x, y, z and an attribute, plus one
// z-aware flag for the whole object. Points come in through AddPointsZ, Query26 or Load and go out
// through indexed queries, an enumerator, a path view or Save. Methods that change points or the
// flag mark the object dirty, while a successful Load marks it clean. Work that may allocate
// mostly runs inside CallAtBoundary, so that C++ exceptions do not travel through the COM
// interface.
constexpr int16_t kMultiPointVersion = 1;
// The largest value a 32-bit signed LONG holds, so that the size can be reported as a LONG and
// every point stays reachable by a LONG index.
constexpr size_t kMaxPoints = 0x7FFFFFFF;
}  // namespace

MultiPointObject::MultiPointObject(IZKREngine* engine) : m_engine(engine) {}

HRESULT MultiPointObject::Create(IZKREngine* engine, IZKRMultiPoint** multiPoint) {
    ZOLT_CHECK_POINTER(multiPoint);
    *multiPoint = nullptr;
    // The local ComPtr owns the new object until Detach hands its reference to the caller.
    ComPtr<MultiPointObject> m = MakeComObject<MultiPointObject>(engine);
    if (!m)
        return E_OUTOFMEMORY;
    *multiPoint = m.Detach();
    return S_OK;
}

HRESULT MultiPointObject::get_Engine(IZKREngine** engine) {
    ZOLT_CHECK_POINTER(engine);
    // An object made without an engine answers with the process-wide one, which may itself be
    // absent; the caller then gets null and E_FAIL.
    IZKREngine* e = m_engine ? m_engine.Get() : ProcessEngine();
    *engine = e;
    if (!e)
        return E_FAIL;
    // The caller receives its own reference and has to release it.
    e->AddRef();
    return S_OK;
}

HRESULT MultiPointObject::IsEmpty(VARIANT_BOOL* empty) {
    // The answer is given twice, in the optional out value and in the return code. Both S_OK
    // (empty) and S_FALSE (not empty) pass SUCCEEDED, so callers must compare the code itself.
    const bool none = m_points.empty();
    if (empty)
        *empty = none ? VARIANT_TRUE : VARIANT_FALSE;
    return none ? S_OK : S_FALSE;
}

HRESULT MultiPointObject::get_GeometryType(LONG* type) {
    ZOLT_CHECK_POINTER(type);
    *type = zoltZKRGeometryTypeMultiPoint;
    return S_OK;
}

HRESULT MultiPointObject::QueryBounds(DRect* bounds) {
    return QueryTransformedBounds(nullptr, bounds);
}

HRESULT MultiPointObject::QueryTransformedBounds(const Trelmar::Transformation2D* transformation,
                                                 DRect* bounds) {
    ZOLT_CHECK_POINTER(bounds);
    // With no points the rectangle stays in its empty state and the call still succeeds.
    bounds->SetEmpty();
    for (const PointRecord& p : m_points) {
        const DPoint q{p.x, p.y};
        // Each point is transformed before it extends the box. Transforming the finished box
        // instead would give too large a result under rotation.
        bounds->Extend(transformation ? transformation->Apply(q) : q);
    }
    return S_OK;
}

HRESULT MultiPointObject::Transform(const Trelmar::Transformation2D* transformation) {
    ZOLT_CHECK_POINTER(transformation);
    // Only x and y move; z and the attribute keep their values.
    for (PointRecord& p : m_points) {
        const DPoint q = transformation->Apply({p.x, p.y});
        p.x = q.x;
        p.y = q.y;
    }
    SetDirty();
    return S_OK;
}

HRESULT MultiPointObject::Query17(LONG index, DPoint* point, double* value) {
    ZOLT_CHECK_POINTER(point);
    // The outputs are set to NaN before the index is checked, so an out-of-range call leaves no
    // stale coordinates behind.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    *point = {nan, nan};
    if (value)
        *value = nan;
    if (index < 0 || static_cast<size_t>(index) >= m_points.size())
        return ZKR_E_OUTOFRANGE;
    const PointRecord& p = m_points[static_cast<size_t>(index)];
    *point = {p.x, p.y};
    // The optional value is the point's z, not its attribute, and it is given whether or not the
    // object is z-aware.
    if (value)
        *value = p.z;
    return S_OK;
}

HRESULT MultiPointObject::Clone(IZKRGeometry** clone) {
    ZOLT_CHECK_POINTER(clone);
    *clone = nullptr;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        // Passes the stored engine pointer as it is, so a copy of an object without an engine also
        // has none and keeps using the fallback in get_Engine.
        ComPtr<MultiPointObject> copy = MakeComObject<MultiPointObject>(m_engine.Get());
        if (!copy)
            return E_OUTOFMEMORY;
        // The vector copy may throw. The out pointer is set only after it, so a failure leaves
        // null there and the ComPtr releases the unfinished copy.
        copy->m_points = m_points;
        copy->m_zAware = m_zAware;
        *clone = static_cast<IZKRGeometry*>(static_cast<IZKRMultiPoint*>(copy.Detach()));
        return S_OK;
    });
}

HRESULT MultiPointObject::get_ZAware(VARIANT_BOOL* aware) {
    ZOLT_CHECK_POINTER(aware);
    *aware = m_zAware ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT MultiPointObject::put_ZAware(VARIANT_BOOL aware) {
    // Changes the flag alone; stored z values are neither cleared nor filled in.
    m_zAware = aware != VARIANT_FALSE;
    SetDirty();
    return S_OK;
}

HRESULT MultiPointObject::SetEmpty() {
    m_points.clear();
    SetDirty();
    return S_OK;
}

HRESULT MultiPointObject::AddPointsZ(const double* xyz, LONG count) {
    ZOLT_CHECK(count >= 0, E_INVALIDARG);
    // A count of zero succeeds before the pointer is looked at, so null is accepted together with
    // it.
    if (count == 0)
        return S_OK;
    ZOLT_CHECK_POINTER(xyz);
    // Compares against the room left instead of adding first. With 0x7FFFFFFE points stored, one
    // more passes and two are refused.
    if (static_cast<size_t>(count) > kMaxPoints - m_points.size())
        return E_OUTOFMEMORY;
    return Qon::CallAtBoundary([&] {
        // Reserving first makes the append all or nothing: if memory runs out it throws here,
        // before any point has been added.
        m_points.reserve(m_points.size() + static_cast<size_t>(count));
        for (LONG i = 0; i < count; ++i)
            m_points.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 0.0});
        // Adding points with z switches the whole object to z-aware, including points added
        // earlier without z.
        m_zAware = true;
        SetDirty();
        return S_OK;
    });
}

HRESULT MultiPointObject::SetPointAttribute(LONG index, double value) {
    if (index < 0 || static_cast<size_t>(index) >= m_points.size())
        return ZKR_E_OUTOFRANGE;
    m_points[static_cast<size_t>(index)].attribute = value;
    SetDirty();
    return S_OK;
}

HRESULT MultiPointObject::QueryPointsZ(double* xyz, LONG count) {
    ZOLT_CHECK(count >= 0, E_INVALIDARG);
    if (count == 0)
        return S_OK;
    ZOLT_CHECK_POINTER(xyz);
    // Asking for more points than exist fails without writing anything; a smaller count returns
    // that many from the start.
    if (static_cast<size_t>(count) > m_points.size())
        return ZKR_E_OUTOFRANGE;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        xyz[3 * i] = m_points[i].x;
        xyz[3 * i + 1] = m_points[i].y;
        xyz[3 * i + 2] = m_points[i].z;
    }
    return S_OK;
}

HRESULT MultiPointObject::Query25(LONG* count) {
    ZOLT_CHECK_POINTER(count);
    *count = static_cast<LONG>(m_points.size());
    return S_OK;
}

HRESULT MultiPointObject::Query26(const DPoint* points, LONG count) {
    ZOLT_CHECK(count >= 0, E_INVALIDARG);
    if (count == 0)
        return S_OK;
    ZOLT_CHECK_POINTER(points);
    if (static_cast<size_t>(count) > kMaxPoints - m_points.size())
        return E_OUTOFMEMORY;
    return Qon::CallAtBoundary([&] {
        m_points.reserve(m_points.size() + static_cast<size_t>(count));
        // Despite its name this call appends: the points get z 0 and attribute 0, and the z-aware
        // flag stays as it was.
        for (LONG i = 0; i < count; ++i)
            m_points.push_back({points[i].x, points[i].y, 0.0, 0.0});
        SetDirty();
        return S_OK;
    });
}

HRESULT MultiPointObject::get_Points(IZKRPointEnum** points) {
    ZOLT_CHECK_POINTER(points);
    *points = nullptr;
    return Qon::CallAtBoundary([&] { return PointEnumerator::Create(m_points, points); });
}

HRESULT MultiPointObject::QuerySimplePath(Trelmar::SimplePath** path) {
    ZOLT_CHECK_POINTER(path);
    return Qon::CallAtBoundary([&] {
        // The view belongs to this object and is refilled on each call, so a path pointer obtained
        // earlier shows the new content and must not outlive the object.
        m_view.Clear();
        for (const PointRecord& p : m_points)
            m_view.MoveTo({p.x, p.y});
        *path = &m_view;
        return S_OK;
    });
}

HRESULT MultiPointObject::QueryLinearPath(Trelmar::LinearPath** path) {
    ZOLT_CHECK_POINTER(path);
    *path = nullptr;
    return E_NOTIMPL;
}

HRESULT MultiPointObject::GetClassID(CLSID* clsid) {
    ZOLT_CHECK_POINTER(clsid);
    *clsid = CLSID_ZKRMultiPoint;
    return S_OK;
}

HRESULT MultiPointObject::Load(IStream* stream) {
    ZOLT_CHECK_POINTER(stream);
    return Qon::CallAtBoundary([&]() -> HRESULT {
        int16_t version = 0;
        HRESULT hr = ReadValue(stream, &version);
        if (FAILED(hr))
            return hr;
        // A newer version gets its own error code, so a caller can tell it from a malformed block,
        // for which zero and negative versions give E_FAIL.
        if (version > kMultiPointVersion)
            return ZKR_E_STREAMVERSION;
        if (version < 1)
            return E_FAIL;
        uint8_t aware = 0;
        uint32_t n = 0;
        hr = ReadValue(stream, &aware);
        // 32 is the size of one record, four doubles of 8 bytes; a count of 3 therefore needs 96
        // bytes.
        if (SUCCEEDED(hr))
            hr = ReadCount(stream, 32, &n);
        if (FAILED(hr))
            return hr;
        // Records are collected in a local vector and moved into the member only after the last
        // read has succeeded.
        std::vector<PointRecord> points;
        for (uint32_t i = 0; i < n; ++i) {
            PointRecord p;
            hr = ReadValue(stream, &p.x);
            if (SUCCEEDED(hr))
                hr = ReadValue(stream, &p.y);
            if (SUCCEEDED(hr))
                hr = ReadValue(stream, &p.z);
            if (SUCCEEDED(hr))
                hr = ReadValue(stream, &p.attribute);
            if (FAILED(hr))
                return hr;
            points.push_back(p);
        }
        m_points = std::move(points);
        m_zAware = aware != 0;
        // The object now equals what the stream holds, so there is nothing to save.
        SetDirty(false);
        return S_OK;
    });
}

HRESULT MultiPointObject::Save(IStream* stream, BOOL clearDirty) {
    ZOLT_CHECK_POINTER(stream);
    HRESULT hr = Qon::QonStreamWrite(stream, kMultiPointVersion);
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, static_cast<uint8_t>(m_zAware ? 1 : 0));
    if (SUCCEEDED(hr))
        hr = Qon::QonStreamWrite(stream, static_cast<uint32_t>(m_points.size()));
    // The first failed write ends the loop, and its code reaches SaveCompleted together with the
    // caller's wish to clear the dirty flag.
    for (size_t i = 0; SUCCEEDED(hr) && i < m_points.size(); ++i) {
        const PointRecord& p = m_points[i];
        hr = Qon::QonStreamWrite(stream, p.x);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, p.y);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, p.z);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, p.attribute);
    }
    return SaveCompleted(hr, clearDirty);
}

}  // namespace zolt::engine
