// Drawing a paint symbol of a solid fill and a solid stroke on a 1,000-vertex
// polygon, against the bare canvas calls the symbol makes for it, on a
// canvas that records nothing. The argument says what the canvas's draw
// calls do: 0 nothing (the difference is the symbology layer's whole cost
// per draw), 1 read every vertex (a stand-in for the least a real canvas
// does with the geometry).
//
//   SetupAndDraw: SetupCanvas then DrawZKRPath, as a host draws one feature.
//   Draw:         DrawZKRPath alone after one SetupCanvas, as a host draws
//                 many features with one symbol.
#include <benchmark/benchmark.h>

#include <cmath>

#include "com/ComPtr.h"
#include "engine/canvas/NullCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "painting/ops/ZKRPaintSymbol.h"
#include "painting/ops/ZKRSimpleFillOp.h"
#include "painting/ops/ZKRSimpleStrokeOp.h"
#include "painting/patterns/ZKRSolidPattern.h"

namespace {

constexpr int kVertices = 1000;

// A star-like ring, radius alternating 95 and 100.
ComPtr<IZKRPath> Polygon() {
    ComPtr<IZKRPath> path;
    if (FAILED(zolt::engine::CreatePath(nullptr, path.Put())))
        return nullptr;
    for (int i = 0; i < kVertices; ++i) {
        const double a = 2.0 * M_PI * i / kVertices;
        const double r = (i % 2) ? 95.0 : 100.0;
        if (i == 0)
            path->MoveToXY(r * std::cos(a), r * std::sin(a));
        else
            path->LineToXY(r * std::cos(a), r * std::sin(a));
    }
    path->CloseFigure();
    return path;
}

struct Fixture {
    ComPtr<ZKR::NullCanvas> canvas = ZKR::NullCanvas::Create();
    ComPtr<IZKRPath> path = Polygon();
    ComPtr<IZKRColor> fillColor;
    ComPtr<IZKRColor> strokeColor;
    ComPtr<IZKRPaintSymbol> symbol;

    explicit Fixture(bool readsGeometry) {
        canvas->SetReadsGeometry(readsGeometry);
        ZKR::CreateRGBColor8(200, 180, 40, 255, fillColor.Put());
        ZKR::CreateRGBColor8(20, 20, 20, 255, strokeColor.Put());
        ComPtr<ZKR::ZKRSolidPattern> fillPattern =
            ComPtr<ZKR::ZKRSolidPattern>::Attach(new ZKR::ZKRSolidPattern());
        ComPtr<ZKR::ZKRSolidPattern> strokePattern =
            ComPtr<ZKR::ZKRSolidPattern>::Attach(new ZKR::ZKRSolidPattern());
        fillPattern->SetColor(fillColor.Get());
        strokePattern->SetColor(strokeColor.Get());
        ComPtr<ZKR::ZKRSimpleFillOp> fill =
            ComPtr<ZKR::ZKRSimpleFillOp>::Attach(new ZKR::ZKRSimpleFillOp());
        ComPtr<ZKR::ZKRSimpleStrokeOp> stroke =
            ComPtr<ZKR::ZKRSimpleStrokeOp>::Attach(new ZKR::ZKRSimpleStrokeOp());
        fill->putref_Pattern(static_cast<IZKRSolidPattern*>(fillPattern.Get()));
        stroke->putref_Pattern(static_cast<IZKRSolidPattern*>(strokePattern.Get()));
        stroke->put_Width(2.0);
        symbol = ComPtr<IZKRPaintSymbol>::Attach(new ZKR::ZKRPaintSymbol());
        ComPtr<IZKRPaintingOpCollection> ops;
        symbol->get_PaintingOpCollection(ops.Put());
        ops->Add(static_cast<IZKRSimpleFillOp*>(fill.Get()));
        ops->Add(static_cast<IZKRSimpleStrokeOp*>(stroke.Get()));
        // The colours the patterns hand out are their own copies.
        fillColor = nullptr;
        strokeColor = nullptr;
        fillPattern->GetColor(fillColor.Put());
        strokePattern->GetColor(strokeColor.Put());
    }

    bool Ready() const { return canvas && path && symbol && fillColor && strokeColor; }

    // The canvas calls of the symbol's SetupCanvas for a solid fill and a
    // solid stroke, made directly.
    void BareSetup() {
        IZKRCanvas* c = Canvas();
        LONG modes = 0;
        {
            ComPtr<IZKRBrush> brush;
            c->get_Brush(brush.Put());
            brush->put_Effect(0);
            c->get_Modes(&modes);
            brush->putref_Color(fillColor.Get());
        }
        ComPtr<IZKRPen> pen;
        c->get_Pen(pen.Put());
        pen->put_Caps(zoltZKRCapsRound);
        pen->put_Joins(zoltZKRJoinsRound);
        pen->put_Width(2.0);
        pen->put_MiterLimit(10.0f);
        pen->SetOption29(0.0, 0.0, 0, 0);
        pen->ClearDashPattern();
        c->get_Modes(&modes);
        pen->putref_Color(strokeColor.Get());
    }
    // The canvas calls of one draw of the combined pair.
    HRESULT BareDraw() {
        IZKRCanvas* c = Canvas();
        LONG modes = 0;
        c->get_Modes(&modes);
        return c->DrawPath(path.Get(), zoltZKRPaintOpFillAndStroke);
    }
    // The canvas as the symbol sees it: through its interface, so that the
    // bare calls are virtual calls as the symbol's are.
    IZKRCanvas* Canvas() {
        IZKRCanvas* c = canvas.Get();
        benchmark::DoNotOptimize(c);
        return c;
    }
};

void BM_SymbolSetupAndDraw(benchmark::State& state) {
    Fixture f(state.range(0) != 0);
    if (!f.Ready()) {
        state.SkipWithError("could not build the symbol");
        return;
    }
    for (auto _ : state) {
        f.symbol->SetupCanvas(f.Canvas());
        benchmark::DoNotOptimize(f.symbol->DrawZKRPath(f.Canvas(), f.path.Get(), -1));
    }
    benchmark::DoNotOptimize(f.canvas->Sink());
}

void BM_BareSetupAndDraw(benchmark::State& state) {
    Fixture f(state.range(0) != 0);
    if (!f.Ready()) {
        state.SkipWithError("could not build the symbol");
        return;
    }
    for (auto _ : state) {
        f.BareSetup();
        benchmark::DoNotOptimize(f.BareDraw());
    }
    benchmark::DoNotOptimize(f.canvas->Sink());
}

void BM_SymbolDraw(benchmark::State& state) {
    Fixture f(state.range(0) != 0);
    if (!f.Ready() || FAILED(f.symbol->SetupCanvas(f.canvas.Get()))) {
        state.SkipWithError("could not build the symbol");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.symbol->DrawZKRPath(f.Canvas(), f.path.Get(), -1));
    benchmark::DoNotOptimize(f.canvas->Sink());
}

void BM_BareDraw(benchmark::State& state) {
    Fixture f(state.range(0) != 0);
    if (!f.Ready()) {
        state.SkipWithError("could not build the symbol");
        return;
    }
    f.BareSetup();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.BareDraw());
    benchmark::DoNotOptimize(f.canvas->Sink());
}

BENCHMARK(BM_SymbolSetupAndDraw)->Arg(0)->Arg(1);
BENCHMARK(BM_BareSetupAndDraw)->Arg(0)->Arg(1);
BENCHMARK(BM_SymbolDraw)->Arg(0)->Arg(1);
BENCHMARK(BM_BareDraw)->Arg(0)->Arg(1);

}  // namespace
