// Drawing a text painter's 20-character label at a host point on an empty
// canvas (ZKR::CreateEmptyCanvas: the reference layout, nothing recorded),
// against the bare canvas calls the draw makes. The difference is the
// symbology layer's cost per label: the label set-up, the conversion of the
// point, the graphic state push, the text object preparation (realisation
// reused, the extent from the cache, the point text's box) and the checks of
// halo, shadow, export and overflow marker.
//
//   Painter: IZKRTextPainter::Draw of the label at the point.
//   Bare:    SetTextInBox, DrawTextAt and ClearCurrentText of the same text.
//
// Both report "per_label"; the ratio Painter / Bare is the layer's factor
// over the bare calls.
#include <benchmark/benchmark.h>

#include "com/ComPtr.h"
#include "com/OleAuto.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Engine.h"
#include "host/HostPoint.h"
#include "symbols/CreateEmptyCanvas.h"
#include "text/ZKRTextPainter.h"

namespace {

struct Fixture {
    ComPtr<IZKRCanvas> canvas;
    ComPtr<IGeometry> point;
    ComPtr<ZKR::ZKRTextPainter> painter =
        ComPtr<ZKR::ZKRTextPainter>::Attach(new ZKR::ZKRTextPainter());
    double width = 0.0;
    double height = 0.0;

    Fixture() {
        ComPtr<IZKREngine> engine;
        zolt::engine::CreateEngine(engine.Put());
        if (engine)
            ZKR::CreateEmptyCanvas(engine.Get(), canvas.Put());
        auto host = ZKR::HostPoint::Create(100, 200);
        point = QueryAs<IGeometry>(host.Get());
        if (painter)
            Itf()->put_Text(zolt::Bstr(u"Twenty character lbl").Get(), -1);
    }
    IZKRTextPainter* Itf() { return static_cast<IZKRTextPainter*>(painter.Get()); }
    bool Ready() {
        if (!canvas || !point || !painter || Itf()->Draw(canvas.Get(), point.Get()) != S_OK ||
            !painter->FormattedText())
            return false;
        const Trelmar::DRect& extent = painter->CachedExtent();
        width = extent.xmax - extent.xmin;
        height = extent.ymax - extent.ymin;
        return true;
    }

    HRESULT BareDraw() {
        IZKRCanvas* c = canvas.Get();
        HRESULT hr = c->SetTextInBox(painter->FormattedText(), width, height, 0);
        if (SUCCEEDED(hr))
            hr = c->DrawTextAt(0, 0, 0, 0);
        c->ClearCurrentText();
        return hr;
    }
};

void Report(benchmark::State& state) {
    state.counters["per_label"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Painter(benchmark::State& state) {
    Fixture f;
    if (!f.Ready()) {
        state.SkipWithError("could not draw the label");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Itf()->Draw(f.canvas.Get(), f.point.Get()));
    Report(state);
}

void BM_Bare(benchmark::State& state) {
    Fixture f;
    if (!f.Ready() || FAILED(f.BareDraw())) {
        state.SkipWithError("could not build the fixture");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.BareDraw());
    Report(state);
}

BENCHMARK(BM_Painter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare)->Unit(benchmark::kMicrosecond);

}  // namespace
