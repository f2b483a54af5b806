// The path's persisted block. Version 1, little-endian, fields in order:
//
//   i16  version (1)
//   i32  kind (storage form, IZKRPath::get_Kind48)
//   u32  path flags (Trelmar::SimplePath flags: fill rule, curves)
//   f64  the path's own value (Query76)
//   u8   extras: 0x1 vertex values, 0x2 vertex identifiers, 0x4 z values
//   u32  vertex count n
//   n x { f64 x, f64 y, u8 vertex flags (0x01 control, 0x08 start, 0x20 closes) }
//   n x f64 vertex values      (with extras 0x1)
//   n x f64 vertex identifiers (with extras 0x2)
//   n x f64 z values           (with extras 0x4)
//
// Loading checks the count against the bytes the stream holds before it
// allocates, and refuses a block whose kind claims the straight-segment form
// while its vertices hold curves. A failed load leaves the path unchanged.
#include <algorithm>

#include "engine/geometry/GeometryStream.h"
#include "engine/geometry/PathObject.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace zolt::engine {

namespace {
constexpr int16_t kPathVersion = 1;
constexpr uint8_t kExtraValues = 0x1;
constexpr uint8_t kExtraIds = 0x2;
constexpr uint8_t kExtraZ = 0x4;

bool AnyNonZero(const std::vector<double>& v) {
    return std::any_of(v.begin(), v.end(), [](double d) { return d != 0.0; });
}

HRESULT WriteArray(IStream* stream, const std::vector<double>& values) {
    for (double v : values) {
        const HRESULT hr = Qon::QonStreamWrite(stream, v);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT ReadArray(IStream* stream, size_t n, std::vector<double>* values) {
    values->assign(n, 0.0);
    for (double& v : *values) {
        const HRESULT hr = ReadValue(stream, &v);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}
}  // namespace

HRESULT PathObject::SaveData(IStream* stream, const PathData& constData) {
    ZOLT_CHECK_POINTER(stream);
    return Qon::CallAtBoundary([&]() -> HRESULT {
        PathData data = constData;
        const Trelmar::SimplePath& s = data.Simple();
        if (s.vertices.size() > 0x7FFFFFFFu)
            return E_FAIL;
        uint8_t extras = 0;
        if (data.HasValues())
            extras |= kExtraValues;
        if (AnyNonZero(data.Ids()))
            extras |= kExtraIds;
        if (AnyNonZero(data.Z()))
            extras |= kExtraZ;
        HRESULT hr = Qon::QonStreamWrite(stream, kPathVersion);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, static_cast<int32_t>(data.Kind()));
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, s.flags);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, data.PathValue());
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, extras);
        if (SUCCEEDED(hr))
            hr = Qon::QonStreamWrite(stream, static_cast<uint32_t>(s.vertices.size()));
        for (size_t i = 0; SUCCEEDED(hr) && i < s.vertices.size(); ++i) {
            hr = Qon::QonStreamWrite(stream, s.vertices[i].point.x);
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamWrite(stream, s.vertices[i].point.y);
            if (SUCCEEDED(hr))
                hr = Qon::QonStreamWrite(stream, s.vertices[i].flags);
        }
        if (SUCCEEDED(hr) && (extras & kExtraValues))
            hr = WriteArray(stream, data.Values());
        if (SUCCEEDED(hr) && (extras & kExtraIds))
            hr = WriteArray(stream, data.Ids());
        if (SUCCEEDED(hr) && (extras & kExtraZ))
            hr = WriteArray(stream, data.Z());
        return hr;
    });
}

HRESULT PathObject::LoadData(IStream* stream, PathData* out) {
    ZOLT_CHECK_POINTER(stream);
    return Qon::CallAtBoundary([&]() -> HRESULT {
        int16_t version = 0;
        HRESULT hr = ReadValue(stream, &version);
        if (FAILED(hr))
            return hr;
        if (version > kPathVersion)
            return ZKR_E_STREAMVERSION;
        if (version < 1)
            return E_FAIL;
        int32_t kind = 0;
        uint32_t flags = 0;
        double pathValue = 0.0;
        uint8_t extras = 0;
        uint32_t n = 0;
        hr = ReadValue(stream, &kind);
        if (SUCCEEDED(hr))
            hr = ReadValue(stream, &flags);
        if (SUCCEEDED(hr))
            hr = ReadValue(stream, &pathValue);
        if (SUCCEEDED(hr))
            hr = ReadValue(stream, &extras);
        if (SUCCEEDED(hr))
            hr = ReadCount(stream, 17, &n);
        if (FAILED(hr))
            return hr;
        Trelmar::SimplePath s;
        s.flags = flags & (Trelmar::PathCurveMask | Trelmar::PathWindingFill);
        bool controls = false;
        for (uint32_t i = 0; i < n; ++i) {
            Trelmar::PathVertex v;
            hr = ReadValue(stream, &v.point.x);
            if (SUCCEEDED(hr))
                hr = ReadValue(stream, &v.point.y);
            if (SUCCEEDED(hr))
                hr = ReadValue(stream, &v.flags);
            if (FAILED(hr))
                return hr;
            v.flags &= 0x29;
            controls = controls || (v.flags & Trelmar::VertexControl);
            s.vertices.push_back(v);
        }
        if (controls)
            s.flags |= Trelmar::PathHasBeziers;
        if (kind != 0 && s.HasCurves())
            return E_FAIL;
        std::vector<double> values, ids, z;
        if (extras & kExtraValues)
            hr = ReadArray(stream, n, &values);
        if (SUCCEEDED(hr) && (extras & kExtraIds))
            hr = ReadArray(stream, n, &ids);
        if (SUCCEEDED(hr) && (extras & kExtraZ))
            hr = ReadArray(stream, n, &z);
        if (FAILED(hr))
            return hr;

        PathData data;
        data.EditSimple([&](Trelmar::SimplePath& p) { p = std::move(s); });
        if (!data.SetKind(kind))
            return E_FAIL;
        if (extras & kExtraValues) {
            data.SetHasValues();
            data.Values() = std::move(values);
        }
        if (extras & kExtraIds)
            data.Ids() = std::move(ids);
        if (extras & kExtraZ)
            data.Z() = std::move(z);
        data.SetPathValue(pathValue);
        *out = std::move(data);
        return S_OK;
    });
}

HRESULT PathObject::GetClassID(CLSID* clsid) {
    ZOLT_CHECK_POINTER(clsid);
    *clsid = CLSID_ZKRPath;
    return S_OK;
}

HRESULT PathObject::Load(IStream* stream) {
    ZOLT_CHECK_POINTER(stream);
    PathData data;
    const HRESULT hr = LoadData(stream, &data);
    if (FAILED(hr))
        return hr;
    m_data = std::move(data);
    SetDirty(false);
    return S_OK;
}

HRESULT PathObject::Save(IStream* stream, BOOL clearDirty) {
    ZOLT_CHECK_POINTER(stream);
    return SaveCompleted(SaveData(stream, m_data), clearDirty);
}

}  // namespace zolt::engine
