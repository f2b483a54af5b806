// The multilayer marker's cached multipoint drawing: three simple-marker
// layers over 10,000 points, each point choosing its layer by its attribute,
// on a reference canvas that records nothing.
//
//   Cached:   CachedDrawZKRGeometry with a cache option every layer fits
//             into: the layers are rendered once, then one image is
//             stamped per point.
//   Uncached: the same call with cache option 0, which no layer fits into:
//             the chosen layer is drawn as a marker at every point.
//
// Both report "per_point", the time per point; Uncached / Cached is what
// the cache saves.
#include <benchmark/benchmark.h>

#include <vector>

#include "com/ComPtr.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "markers/ZKRMultilayerMarkerSymbol.h"
#include "markers/ZKRSimpleMarkerSymbol.h"

namespace {

constexpr int kPoints = 10000;

struct Fixture {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRMultiPoint> points;
    ComPtr<IZKRColor> color;
    ComPtr<ZKR::ZKRMultilayerMarkerSymbol> multilayer =
        ComPtr<ZKR::ZKRMultilayerMarkerSymbol>::Attach(new ZKR::ZKRMultilayerMarkerSymbol());
    bool built = true;

    Fixture() {
        if (canvas)
            canvas->Record().SetRecording(false);
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        std::vector<Trelmar::DPoint> positions;
        for (int i = 0; i < kPoints; ++i)
            positions.push_back({double(i % 100) * 10.0, double(i / 100) * 10.0});
        if (points) {
            points->Query26(positions.data(), LONG(positions.size()));
            for (int i = 0; i < kPoints; ++i)
                built = built && points->SetPointAttribute(i, double(i % 3)) == S_OK;
        }
        ZKR::CreateRGBColor8(200, 40, 40, 255, color.Put());
        for (const double size : {8.0, 6.0, 4.0}) {
            ComPtr<ZKR::ZKRSimpleMarkerSymbol> layer =
                ComPtr<ZKR::ZKRSimpleMarkerSymbol>::Attach(new ZKR::ZKRSimpleMarkerSymbol());
            layer->putref_Color(color.Get());
            static_cast<IZKRMarkerTransformation*>(layer.Get())->put_Height(size);
            built = built && multilayer->Layers().Add(
                                 static_cast<IZKRSimpleMarkerSymbol*>(layer.Get())) == S_OK;
        }
    }
    bool Ready() const { return canvas && points && color && built; }
};

// Seconds per point (shown with its SI prefix: "25n" is 25 ns).
void Report(benchmark::State& state) {
    state.counters["per_point"] =
        benchmark::Counter(double(state.iterations()) * kPoints,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Run(benchmark::State& state, LONG cacheOption) {
    Fixture f;
    IZKRBasicMarkerSymbol* marker = static_cast<IZKRMultilayerMarkerSymbol*>(f.multilayer.Get());
    if (!f.Ready() ||
        marker->CachedDrawZKRGeometry(f.canvas.Get(), f.points.Get(), cacheOption, -1) != S_OK) {
        state.SkipWithError("could not draw the marker");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            marker->CachedDrawZKRGeometry(f.canvas.Get(), f.points.Get(), cacheOption, -1));
    Report(state);
}

void BM_Cached(benchmark::State& state) {
    Run(state, 64);
}

void BM_Uncached(benchmark::State& state) {
    Run(state, 0);
}

BENCHMARK(BM_Cached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Uncached)->Unit(benchmark::kMicrosecond);

}  // namespace
