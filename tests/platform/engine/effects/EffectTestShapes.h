// Shapes and readers shared by the effect tests.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "com/ComPtr.h"
#include "engine/geometry/Engine.h"
#include "engine/geometry/Geometry.h"
#include "engine/persist/MemoryStream.h"
#include "qoncore/Stream.h"

namespace effecttest {

constexpr double kPi = std::numbers::pi;

inline ComPtr<IZKRPath> Rect(double x0, double y0, double x1, double y1) {
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    const Trelmar::DRect r(x0, y0, x1, y1);
    path->Query74(&r);
    return path;
}

inline ComPtr<IZKRPath> Polyline(std::vector<Trelmar::DPoint> points) {
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    path->Query72(points.data(), static_cast<LONG>(points.size()));
    return path;
}

inline std::vector<ComPtr<IZKRGeometry>> All(IZKRGeometryEnumerator* output) {
    std::vector<ComPtr<IZKRGeometry>> all;
    for (;;) {
        ComPtr<IZKRGeometry> g;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        if (!output || output->Next(g.Put(), &fetched) != S_OK || !fetched)
            return all;
        all.push_back(g);
    }
}

// The vertices of a path, figure by figure.
inline std::vector<std::vector<Trelmar::DPoint>> Figures(IZKRGeometry* geometry) {
    ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry);
    std::vector<std::vector<Trelmar::DPoint>> figures;
    LONG count = 0;
    path->get_PointCount(&count);
    std::vector<Trelmar::DPoint> points(static_cast<size_t>(count));
    std::vector<LONG> flags(static_cast<size_t>(count));
    if (count > 0)
        path->QueryPoints(points.data(), flags.data(), count);
    for (size_t i = 0; i < points.size(); ++i) {
        if (figures.empty() || (flags[i] & 0x08))
            figures.emplace_back();
        figures.back().push_back(points[i]);
    }
    return figures;
}

// The area a path encloses, its figures' signed areas added (outer rings
// and holes run opposite ways).
inline double Area(IZKRGeometry* geometry) {
    double sum = 0.0;
    for (const std::vector<Trelmar::DPoint>& f : Figures(geometry))
        for (size_t i = 0; i < f.size(); ++i) {
            const Trelmar::DPoint& a = f[i];
            const Trelmar::DPoint& b = f[(i + 1) % f.size()];
            sum += a.x * b.y - b.x * a.y;
        }
    return std::fabs(sum) / 2.0;
}

// What arcs of this radius may lose to their chords within the tolerance.
inline double ArcLoss(double radius, double tolerance) {
    return 2.0 * kPi * radius * tolerance;
}

// Saves the object through the framework and loads it back as T.
template <class T>
HRESULT RoundTrip(IUnknown* object, T** loaded) {
    ComPtr<IStream> stream;
    ZKR::CreateMemoryStream(stream.Put());
    HRESULT hr = Qon::SaveObject(stream.Get(), object);
    if (FAILED(hr))
        return hr;
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return Qon::LoadObjectAs(stream.Get(), loaded);
}

}  // namespace effecttest
