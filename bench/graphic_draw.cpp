// A graphic of 100 primitives sharing one paint symbol (a solid fill) on
// 4-vertex squares, drawn on a canvas that records nothing, against the bare
// work it hands on: one SetupCanvas of the symbol and 100 DrawZKRGeometry
// calls. The ratio Graphic/Bare is the graphic's own cost per draw (the
// map-rotation guard, the walk, the set-up check).
//
//   GraphicDraw:   IZKRGraphic::Draw (no effect set: the plain pass alone).
//   GraphicDrawEx: IZKRGraphic::DrawEx with no cache size (the fast path).
//   Bare:          SetupCanvas, then the 100 draws.
#include <benchmark/benchmark.h>

#include <vector>

#include "com/ComPtr.h"
#include "engine/canvas/NullCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "graphics/ZKRGraphic.h"
#include "painting/ops/ZKRPaintSymbol.h"
#include "painting/ops/ZKRSimpleFillOp.h"
#include "painting/patterns/ZKRSolidPattern.h"

namespace {

constexpr int kPrimitives = 100;

struct Fixture {
    ComPtr<ZKR::NullCanvas> canvas = ZKR::NullCanvas::Create();
    ComPtr<IZKRPaintSymbol> symbol;
    ComPtr<ZKR::ZKRGraphic> graphic = ComPtr<ZKR::ZKRGraphic>::Attach(new ZKR::ZKRGraphic());
    std::vector<ComPtr<IZKRGeometry>> squares;
    bool ready = true;

    Fixture() {
        ComPtr<IZKRColor> color;
        ZKR::CreateRGBColor8(200, 180, 40, 255, color.Put());
        ComPtr<ZKR::ZKRSolidPattern> pattern =
            ComPtr<ZKR::ZKRSolidPattern>::Attach(new ZKR::ZKRSolidPattern());
        pattern->SetColor(color.Get());
        ComPtr<ZKR::ZKRSimpleFillOp> fill =
            ComPtr<ZKR::ZKRSimpleFillOp>::Attach(new ZKR::ZKRSimpleFillOp());
        fill->putref_Pattern(static_cast<IZKRSolidPattern*>(pattern.Get()));
        symbol = ComPtr<IZKRPaintSymbol>::Attach(new ZKR::ZKRPaintSymbol());
        ComPtr<IZKRPaintingOpCollection> ops;
        symbol->get_PaintingOpCollection(ops.Put());
        ops->Add(static_cast<IZKRSimpleFillOp*>(fill.Get()));
        for (int i = 0; i < kPrimitives; ++i) {
            ComPtr<IZKRPath> path;
            if (FAILED(zolt::engine::CreatePath(nullptr, path.Put()))) {
                ready = false;
                return;
            }
            const double x = 10.0 * (i % 10);
            const double y = 10.0 * (i / 10);
            path->MoveToXY(x, y);
            path->LineToXY(x + 8, y);
            path->LineToXY(x + 8, y + 8);
            path->LineToXY(x, y + 8);
            path->CloseFigure();
            if (FAILED(graphic->InsertPrimitive(-1, path.Get(), zoltGeometryPolygon, symbol.Get(),
                                                -1)))
                ready = false;
            squares.emplace_back(path.Get());
        }
        ready = ready && canvas && symbol;
    }
};

void BM_GraphicDraw(benchmark::State& state) {
    Fixture f;
    if (!f.ready) {
        state.SkipWithError("could not build the graphic");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.graphic->Draw(f.canvas.Get()));
}

void BM_GraphicDrawEx(benchmark::State& state) {
    Fixture f;
    if (!f.ready) {
        state.SkipWithError("could not build the graphic");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.graphic->DrawEx(f.canvas.Get(), 0));
}

void BM_Bare(benchmark::State& state) {
    Fixture f;
    if (!f.ready) {
        state.SkipWithError("could not build the graphic");
        return;
    }
    for (auto _ : state) {
        f.symbol->SetupCanvas(f.canvas.Get());
        for (const ComPtr<IZKRGeometry>& square : f.squares)
            benchmark::DoNotOptimize(f.symbol->DrawZKRGeometry(f.canvas.Get(), square.Get(), -1));
    }
}

BENCHMARK(BM_GraphicDraw);
BENCHMARK(BM_GraphicDrawEx);
BENCHMARK(BM_Bare);

}  // namespace
