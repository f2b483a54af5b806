// Drawing a simple marker (fill and stroke, size 8, offset) over a multipoint
// of 10,000 points, against the bare DrawSimpleMarker calls it makes, on a
// canvas that does nothing but keep its state and its transformation chain.
// The difference is the symbology layer's cost per marker: one local
// transformation and one enumerator for the whole set, the marker location
// pushed and placed per point, and the cancellation poll.
//
//   Marker: DrawZKRMultiPoint of the whole set.
//   Bare:   the 10,000 DrawSimpleMarker calls with the same arguments.
//
// Both report "per_marker", the time per marker; the ratio Marker / Bare is the layer's
// factor over the bare calls.
#include <benchmark/benchmark.h>

#include <vector>

#include "com/ComPtr.h"
#include "engine/canvas/NullCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "markers/ZKRSimpleMarkerSymbol.h"

namespace {

constexpr int kPoints = 10000;

struct Fixture {
    ComPtr<ZKR::NullCanvas> canvas = ZKR::NullCanvas::Create();
    ComPtr<IZKRMultiPoint> points;
    std::vector<Trelmar::DPoint> positions;
    ComPtr<IZKRColor> fillColor;
    ComPtr<IZKRColor> strokeColor;
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> marker =
        ComPtr<ZKR::ZKRSimpleMarkerSymbol>::Attach(new ZKR::ZKRSimpleMarkerSymbol());

    Fixture() {
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        for (int i = 0; i < kPoints; ++i)
            positions.push_back({double(i % 100) * 10.0, double(i / 100) * 10.0});
        if (points)
            points->Query26(positions.data(), LONG(positions.size()));
        ZKR::CreateRGBColor8(200, 40, 40, 255, fillColor.Put());
        ZKR::CreateRGBColor8(20, 20, 20, 255, strokeColor.Put());
        marker->putref_Color(fillColor.Get());
        marker->putref_StrokeColor(strokeColor.Get());
        marker->put_StrokeWidth(1.0);
        static_cast<IZKRMarkerTransformation*>(marker.Get())->put_Height(8.0);
        static_cast<IZKRMarkerTransformation*>(marker.Get())->put_OffsetX(2.0);
    }
    bool Ready() const { return canvas && points && fillColor && strokeColor; }

    // The canvas through its interface, so that the bare calls are virtual
    // calls as the marker's are.
    IZKRCanvas* Canvas() {
        IZKRCanvas* c = canvas.Get();
        benchmark::DoNotOptimize(c);
        return c;
    }
    // What the marker hands the canvas for each point.
    HRESULT BareDraw() {
        IZKRCanvas* c = Canvas();
        const Trelmar::DPoint offset = marker->QueryCenterOffset();
        const double half = marker->HalfSize();
        HRESULT hr = S_OK;
        for (const Trelmar::DPoint& p : positions) {
            const Trelmar::DPoint at = p + offset;
            hr = c->DrawSimpleMarker(&at, 0, half, fillColor.Get(), 1.0, strokeColor.Get());
        }
        return hr;
    }
};

// Seconds per marker (shown with its SI prefix: "25n" is 25 ns).
void Report(benchmark::State& state) {
    state.counters["per_marker"] =
        benchmark::Counter(double(state.iterations()) * kPoints,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Marker(benchmark::State& state) {
    Fixture f;
    if (!f.Ready() || f.marker->DrawZKRMultiPoint(f.Canvas(), f.points.Get(), -1) != S_OK) {
        state.SkipWithError("could not draw the marker");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.marker->DrawZKRMultiPoint(f.Canvas(), f.points.Get(), -1));
    benchmark::DoNotOptimize(f.canvas->Sink());
    Report(state);
}

void BM_Bare(benchmark::State& state) {
    Fixture f;
    if (!f.Ready()) {
        state.SkipWithError("could not build the fixture");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.BareDraw());
    benchmark::DoNotOptimize(f.canvas->Sink());
    Report(state);
}

BENCHMARK(BM_Marker)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare)->Unit(benchmark::kMicrosecond);

}  // namespace
