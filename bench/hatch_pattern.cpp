// A hatch pattern of one simple stroke filling a rectangle with 1,000 lines
// on a canvas that does nothing, against the bare canvas and path calls of
// the same lines (MoveTo, LineTo, DrawPath, SetEmpty per line). Both report
// lines per second, so the ratio of the two is the pattern's and the
// stroke's cost per line over the least any drawing of the lines costs.
#include <benchmark/benchmark.h>

#include "com/ComPtr.h"
#include "engine/canvas/NullCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "painting/ops/ZKRSimpleStrokeOp.h"
#include "painting/patterns/ZKRHatchPattern.h"
#include "painting/patterns/ZKRSolidPattern.h"

namespace {

constexpr int kLines = 1000;

struct Fixture {
    ComPtr<ZKR::NullCanvas> canvas = ZKR::NullCanvas::Create();
    ComPtr<ZKR::ZKRHatchPattern> hatch =
        ComPtr<ZKR::ZKRHatchPattern>::Attach(new ZKR::ZKRHatchPattern());
    ComPtr<IZKRPath> path;
    // Separation 1 and a stroke of width 1 (grown by 0.5): hatch y from
    // 0 to 999.9, lines 0 to 999.
    Trelmar::DRect rect{0.0, 0.5, 100.0, 999.4};

    Fixture() {
        ComPtr<IZKRColor> color;
        ZKR::CreateRGBColor8(20, 20, 20, 255, color.Put());
        ComPtr<ZKR::ZKRSolidPattern> solid =
            ComPtr<ZKR::ZKRSolidPattern>::Attach(new ZKR::ZKRSolidPattern());
        solid->SetColor(color.Get());
        ComPtr<ZKR::ZKRSimpleStrokeOp> stroke =
            ComPtr<ZKR::ZKRSimpleStrokeOp>::Attach(new ZKR::ZKRSimpleStrokeOp());
        stroke->putref_Pattern(static_cast<IZKRSolidPattern*>(solid.Get()));
        stroke->put_Width(1.0);
        hatch->put_Separation(1.0);
        ComPtr<IZKRSimplePaintingOpCollection> strokes;
        hatch->get_StrokeCollection(strokes.Put());
        strokes->Add(static_cast<IZKRSimpleStrokeOp*>(stroke.Get()));
        zolt::engine::CreatePath(nullptr, path.Put());
    }

    bool Ready() const { return canvas && hatch && path; }

    // The canvas and path calls of one hatch of kLines lines, made directly.
    void BareLines() {
        IZKRCanvas* c = Canvas();
        IZKRPath* line = path.Get();
        benchmark::DoNotOptimize(line);
        for (int k = 0; k < kLines; ++k) {
            const Trelmar::DPoint from{-0.5, double(k)};
            const Trelmar::DPoint to{100.5, double(k)};
            line->MoveTo(&from);
            line->LineTo(&to);
            c->DrawPath(line, zoltZKRPaintOpStroke);
            line->SetEmpty();
        }
    }
    IZKRCanvas* Canvas() {
        IZKRCanvas* c = canvas.Get();
        benchmark::DoNotOptimize(c);
        return c;
    }
};

void BM_HatchFillRect(benchmark::State& state) {
    Fixture f;
    if (!f.Ready()) {
        state.SkipWithError("could not build the hatch");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.hatch->FillRect(f.Canvas(), &f.rect, nullptr));
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
    benchmark::DoNotOptimize(f.canvas->Sink());
}

void BM_BareLines(benchmark::State& state) {
    Fixture f;
    if (!f.Ready()) {
        state.SkipWithError("could not build the hatch");
        return;
    }
    for (auto _ : state)
        f.BareLines();
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
    benchmark::DoNotOptimize(f.canvas->Sink());
}

BENCHMARK(BM_HatchFillRect);
BENCHMARK(BM_BareLines);

}  // namespace
