/*
 * Turns a geometry into the polygons that surround it at a set distance. Apply sends a multipoint
 * through one buffer call for all its points, and a path or multipath through BufferPath one path
 * at a time; both routes collect paths in a list that FinishApply filters by the clip and hands
 * out as an enumerator. The distance is the only persistent state, and DistanceBlock guards it so
 * that it stays finite whether it is set, scaled or loaded.
 */
#include "engine/effects/BufferEffect.h"

#include <cmath>

#include "engine/effects/DistanceBlock.h"
#include "engine/effects/EffectGeometry.h"
#include "engine/persist/BlockVersion.h"
#include "figuron/Buffer.h"
#include "figuron/Multi_point.h"
#include "figuron/Operator_union.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace ZKR {

namespace {

// Passed to both Load and Save, so the version written and the version given to the reader cannot
// drift apart.
constexpr int16_t c_Version = 1;

using namespace ZOLT::Figuron;

// The buffer of one path: its area grown or shrunk, its open figures banded.
Ref<Polygon> BufferPath(IZKRPath* path, double distance, double tolerance, HRESULT* hr) {
    Polygon area;
    Polyline lines;
    *hr = EffectGeometry::ReadShapes(path, tolerance, &area, &lines);
    if (FAILED(*hr))
        return nullptr;
    // Area and lines are buffered apart because closed figures change size while open ones become
    // bands. A path with only open figures has an empty area, so its bands are returned alone; the
    // union runs only when both results hold something.
    Ref<Polygon> grown = buffer(area, distance, Buffer_style{}, tolerance);
    if (lines.is_empty())
        return grown;
    Ref<Polygon> bands = buffer(lines, distance, Buffer_style{}, tolerance);
    if (grown->is_empty())
        return bands;
    if (bands->is_empty())
        return grown;
    Ref<Geometry> both = Operator_union::local().execute(*grown, *bands, nullptr);
    // The cast is unchecked and relies on the union of two polygons being a polygon.
    return Ref<Polygon>(static_cast<Polygon*>(both.get()));
}

}  // namespace

ComPtr<BufferEffect> BufferEffect::Create() {
    return MakeComObject<BufferEffect>();
}

HRESULT BufferEffect::Query3(LONG query, ULONG* value) {
    if (!value)
        return E_POINTER;
    if (query != 1)
        return E_INVALIDARG;
    *value = m_distance != 0.0 ? 2u : 1u;
    return S_OK;
}

HRESULT BufferEffect::Apply(IZKRGeometry* geometry, const Trelmar::DRect* clip,
                            ICancelTracker* tracker, double /*position*/, double tolerance,
                            IZKRGeometryEnumerator** result) {
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!geometry)
        return E_POINTER;
    return Qon::CallAtBoundary([&]() -> HRESULT {
        ComPtr<IZKREngine> engine;
        geometry->get_Engine(engine.Put());
        std::vector<ComPtr<IZKRGeometry>> output;
        // Multipoints are handled here because ForEachPath accepts only paths and multipaths. The
        // tracker is polled once, as all the points are buffered in a single step.
        if (ComPtr<IZKRMultiPoint> points = QueryAs<IZKRMultiPoint>(geometry)) {
            HRESULT hr = EffectGeometry::Poll(tracker);
            if (FAILED(hr))
                return hr;
            if (m_distance == 0.0) {
                // Points stay points (Query3 says so).
                ComPtr<IZKRGeometry> copy;
                hr = geometry->Clone(copy.Put());
                if (FAILED(hr))
                    return hr;
                output.push_back(copy);
                return EffectGeometry::FinishApply(std::move(output), clip, result);
            }
            LONG count = 0;
            points->Query25(&count);
            Multi_point shape;
            for (LONG i = 0; i < count; ++i) {
                Trelmar::DPoint p;
                double z = 0.0;
                // A point that cannot be read is left out and the rest are still buffered.
                if (SUCCEEDED(geometry->Query17(i, &p, &z)))
                    shape.add(p);
            }
            // All points go into one buffer call, not one call each. AppendPolygons then splits
            // the result into one path per outer ring.
            hr = EffectGeometry::AppendPolygons(
                engine.Get(), *buffer(shape, m_distance, Buffer_style{}, tolerance), &output);
            if (FAILED(hr))
                return hr;
            return EffectGeometry::FinishApply(std::move(output), clip, result);
        }
        HRESULT hr = EffectGeometry::ForEachPath(geometry, [&](IZKRPath* path) -> HRESULT {
            // Polled before each path, so a long multipath can be stopped between paths. The
            // failure code ends ForEachPath, and no enumerator is made from the partial output.
            HRESULT polled = EffectGeometry::Poll(tracker);
            if (FAILED(polled))
                return polled;
            HRESULT read = S_OK;
            Ref<Polygon> grown = BufferPath(path, m_distance, tolerance, &read);
            if (FAILED(read))
                return read;
            return EffectGeometry::AppendPolygons(engine.Get(), *grown, &output);
        });
        if (FAILED(hr))
            return hr;
        return EffectGeometry::FinishApply(std::move(output), clip, result);
    });
}

// A distance of 5 gives (1, 5) and a distance of -5 gives (1, 0).
HRESULT BufferEffect::QueryInflateCoefs(double* factor, double* value) {
    if (!factor || !value)
        return E_POINTER;
    *factor = 1.0;
    *value = m_distance > 0.0 ? m_distance : 0.0;
    return S_OK;
}

HRESULT BufferEffect::Scale(double factor) {
    // The product goes through the same check as a new distance: scaling 1e300 by 1e10 overflows
    // to infinity, so the call answers E_INVALIDARG and the distance stays 1e300.
    const HRESULT hr = DistanceBlock::Put(m_distance * factor, &m_distance);
    if (SUCCEEDED(hr))
        SetDirty();
    return hr;
}

HRESULT BufferEffect::put_Distance(double distance) {
    const HRESULT hr = DistanceBlock::Put(distance, &m_distance);
    if (SUCCEEDED(hr))
        SetDirty();
    return hr;
}

HRESULT BufferEffect::get_Distance(double* distance) {
    if (!distance)
        return E_POINTER;
    *distance = m_distance;
    return S_OK;
}

HRESULT BufferEffect::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_ZKRBufferEffect;
    return S_OK;
}

HRESULT BufferEffect::Load(IStream* stream) {
    const HRESULT hr = DistanceBlock::Load(stream, c_Version, &m_distance);
    // Freshly loaded state equals the stream, so the object counts as unchanged. After a failed
    // load both the distance and the flag stay as they were.
    if (SUCCEEDED(hr))
        SetDirty(false);
    return hr;
}

HRESULT BufferEffect::Save(IStream* stream, BOOL clearDirty) {
    return SaveCompleted(DistanceBlock::Save(stream, c_Version, m_distance), clearDirty);
}

}  // namespace ZKR
