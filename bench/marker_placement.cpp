// Markers placed along a line of 10,000 positions by the reference placement
// strategy through a marker placement op, with one and with three simple
// markers, against the bare DrawMarker calls the callback makes, on a canvas
// that does nothing but keep its state.
//
//   Placement/1, Placement/3: PaintPath of the line (step 10, batches of 64).
//   Bare/1, Bare/3:           the 10,000 DrawMarker calls at the same
//                             positions, markers taken in turn.
//
// Both report "per_position"; the ratio Placement / Bare is the cost of the
// op, the strategy's walk and the callback (cull, clip test, request) over
// the bare drawing.
#include <benchmark/benchmark.h>

#include <vector>

#include "com/ComPtr.h"
#include "engine/canvas/NullCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "engine/placement/ReferenceMarkerPlacement.h"
#include "markers/ZKRSimpleMarkerSymbol.h"
#include "painting/ops/ZKRMarkerPlacementOp.h"

namespace {

constexpr int kPositions = 10000;
constexpr double kStep = 10.0;

struct Fixture {
    ComPtr<ZKR::NullCanvas> canvas = ZKR::NullCanvas::Create();
    ComPtr<ZKR::ZKRMarkerPlacementOp> op =
        ComPtr<ZKR::ZKRMarkerPlacementOp>::Attach(new ZKR::ZKRMarkerPlacementOp());
    ComPtr<ZKR::ReferenceMarkerPlacement> placement = ZKR::ReferenceMarkerPlacement::Create();
    std::vector<ComPtr<ZKR::ZKRSimpleMarkerSymbol>> markers;
    ComPtr<IZKRPath> line;
    std::vector<Trelmar::Transformation2D> positions;

    explicit Fixture(int markerCount) {
        ComPtr<IZKRColor> color;
        ZKR::CreateRGBColor8(200, 40, 40, 255, color.Put());
        for (int i = 0; i < markerCount; ++i) {
            auto marker =
                ComPtr<ZKR::ZKRSimpleMarkerSymbol>::Attach(new ZKR::ZKRSimpleMarkerSymbol());
            marker->putref_Color(color.Get());
            static_cast<IZKRMarkerTransformation*>(marker.Get())->put_Height(4.0 + i);
            op->Markers().Add(static_cast<IZKRSimpleMarkerSymbol*>(marker.Get()));
            markers.push_back(marker);
        }
        placement->SetStep(kStep);
        placement->SetBatchSize(64);
        op->putref_MarkerPlacement(placement.Get());
        zolt::engine::CreatePath(nullptr, line.Put());
        // The last position falls on the end of the line.
        const Trelmar::DPoint ends[] = {{0, 0}, {kStep * (kPositions - 1), 0}};
        if (line)
            line->Query72(ends, 2);
        for (int i = 0; i < kPositions; ++i)
            positions.push_back(Trelmar::Transformation2D::Translation(kStep * i, 0));
    }
    bool Ready() const { return canvas && placement && line; }
    IZKRCanvas* Canvas() {
        IZKRCanvas* c = canvas.Get();
        benchmark::DoNotOptimize(c);
        return c;
    }
    HRESULT BareDraw() {
        IZKRCanvas* c = Canvas();
        HRESULT hr = S_OK;
        const size_t count = markers.size();
        for (size_t i = 0; i < positions.size(); ++i) {
            IZKRBasicMarkerSymbol* marker = markers[i % count].Get();
            hr = marker->DrawMarker(c, 0.0, 0.0, &positions[i], -1);
        }
        return hr;
    }
};

void Report(benchmark::State& state) {
    state.counters["per_position"] =
        benchmark::Counter(double(state.iterations()) * kPositions,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Placement(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    IZKRPaintingOp* op = f.op.Get();
    if (!f.Ready() || op->PaintPath(f.Canvas(), f.line.Get(), nullptr, 0.0) != S_OK) {
        state.SkipWithError("could not place the markers");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(op->PaintPath(f.Canvas(), f.line.Get(), nullptr, 0.0));
    Report(state);
}

void BM_Bare(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    if (!f.Ready()) {
        state.SkipWithError("could not build the fixture");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.BareDraw());
    Report(state);
}

BENCHMARK(BM_Placement)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
