// Drawing a multilayer marker of three simple-marker layers over a multipoint
// of 10,000 points, against one simple marker over the same points, on a
// canvas that does nothing but keep its state and its transformation chain.
// The multilayer marker places itself once per point and then each layer as
// a marker of its own at its origin, so its cost per point is that of its
// own placement plus three layer draws.
//
//   Multilayer: DrawZKRMultiPoint of the whole set with the three-layer marker.
//   Simple:     DrawZKRMultiPoint of the same set with one simple marker.
//
// Both report "per_marker", the time per point; Multilayer / Simple is the
// multilayer marker's factor over one simple marker.
#include <benchmark/benchmark.h>

#include <vector>

#include "com/ComPtr.h"
#include "engine/canvas/NullCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "markers/ZKRMultilayerMarkerSymbol.h"
#include "markers/ZKRSimpleMarkerSymbol.h"

namespace {

constexpr int kPoints = 10000;

ComPtr<ZKR::ZKRSimpleMarkerSymbol> MakeSimple(IZKRColor* color, double size, double offset) {
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> marker =
        ComPtr<ZKR::ZKRSimpleMarkerSymbol>::Attach(new ZKR::ZKRSimpleMarkerSymbol());
    marker->putref_Color(color);
    static_cast<IZKRMarkerTransformation*>(marker.Get())->put_Height(size);
    static_cast<IZKRMarkerTransformation*>(marker.Get())->put_OffsetX(offset);
    return marker;
}

struct Fixture {
    ComPtr<ZKR::NullCanvas> canvas = ZKR::NullCanvas::Create();
    ComPtr<IZKRMultiPoint> points;
    ComPtr<IZKRColor> color;
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> simple;
    ComPtr<ZKR::ZKRMultilayerMarkerSymbol> multilayer =
        ComPtr<ZKR::ZKRMultilayerMarkerSymbol>::Attach(new ZKR::ZKRMultilayerMarkerSymbol());
    bool built = true;

    Fixture() {
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        std::vector<Trelmar::DPoint> positions;
        for (int i = 0; i < kPoints; ++i)
            positions.push_back({double(i % 100) * 10.0, double(i / 100) * 10.0});
        if (points)
            points->Query26(positions.data(), LONG(positions.size()));
        ZKR::CreateRGBColor8(200, 40, 40, 255, color.Put());
        simple = MakeSimple(color.Get(), 8.0, 0.0);
        for (const double size : {8.0, 6.0, 4.0}) {
            ComPtr<ZKR::ZKRSimpleMarkerSymbol> layer = MakeSimple(color.Get(), size, 1.0);
            built = built && multilayer->Layers().Add(
                                 static_cast<IZKRSimpleMarkerSymbol*>(layer.Get())) == S_OK;
        }
    }
    bool Ready() const { return canvas && points && color && built; }
    IZKRCanvas* Canvas() {
        IZKRCanvas* c = canvas.Get();
        benchmark::DoNotOptimize(c);
        return c;
    }
};

// Seconds per point (shown with its SI prefix: "25n" is 25 ns).
void Report(benchmark::State& state) {
    state.counters["per_marker"] =
        benchmark::Counter(double(state.iterations()) * kPoints,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Marker>
void Run(benchmark::State& state, Marker* marker, Fixture& f) {
    if (!f.Ready() || marker->DrawZKRMultiPoint(f.Canvas(), f.points.Get(), -1) != S_OK) {
        state.SkipWithError("could not draw the marker");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(marker->DrawZKRMultiPoint(f.Canvas(), f.points.Get(), -1));
    benchmark::DoNotOptimize(f.canvas->Sink());
    Report(state);
}

void BM_Multilayer(benchmark::State& state) {
    Fixture f;
    Run(state, static_cast<IZKRMultilayerMarkerSymbol*>(f.multilayer.Get()), f);
}

void BM_Simple(benchmark::State& state) {
    Fixture f;
    Run(state, static_cast<IZKRSimpleMarkerSymbol*>(f.simple.Get()), f);
}

BENCHMARK(BM_Multilayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Simple)->Unit(benchmark::kMicrosecond);

}  // namespace
