// Drawing a text marker ("Hello" in the reference font) over a multipoint
// of 10,000 points on an empty canvas (ZKR::CreateEmptyCanvas: the reference
// layout, nothing recorded), against the bare canvas calls a marker needs per
// point once the text is laid out. The difference is the symbology layer's
// cost per marker: the visibility test and metrics check once, one graphic
// state push, one local matrix and one layout for the whole set, the device
// point and the text matrix per point, and the cancellation poll.
//
//   Marker: DrawZKRMultiPoint of the whole set.
//   Bare:   one SetTextInBox, then per point put_TextTransformation and
//           DrawCurrentText.
//
// Both report "per_point", the time per point; the ratio Marker / Bare is the
// layer's factor over the bare calls.
#include <benchmark/benchmark.h>

#include <vector>

#include "com/ComPtr.h"
#include "com/OleAuto.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Engine.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "symbols/CreateEmptyCanvas.h"
#include "text/ZKRTextMarkerSymbol.h"

namespace {

constexpr int kPoints = 10000;

struct Fixture {
    ComPtr<IZKRCanvas> canvas;
    ComPtr<IZKRMultiPoint> points;
    std::vector<Trelmar::DPoint> positions;
    ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
    ComPtr<ZKR::ZKRTextMarkerSymbol> marker =
        ComPtr<ZKR::ZKRTextMarkerSymbol>::Attach(new ZKR::ZKRTextMarkerSymbol());

    Fixture() {
        ComPtr<IZKREngine> engine;
        zolt::engine::CreateEngine(engine.Put());
        if (engine)
            ZKR::CreateEmptyCanvas(engine.Get(), canvas.Put());
        ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
        if (!canvas || !text || !font)
            return;
        text->SetPlainText(zolt::Bstr(u"Hello").Get(), font.Get(), nullptr, nullptr);
        static_cast<IZKRTextProperties*>(marker.Get())->putref_FormattedText(text.Get());
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        for (int i = 0; i < kPoints; ++i)
            positions.push_back({double(i % 100) * 40.0, double(i / 100) * 12.0});
        if (points)
            points->Query26(positions.data(), LONG(positions.size()));
    }
    bool Ready() const { return canvas && points; }

    // What the marker hands the canvas: one layout, then per point the text
    // matrix (here a plain move to the point) and the text draw.
    HRESULT BareDraw() {
        IZKRCanvas* c = canvas.Get();
        HRESULT hr = c->SetTextInBox(text.Get(), 30, 10, 0);
        for (int i = 0; i < kPoints && SUCCEEDED(hr); ++i) {
            const Trelmar::Transformation2D m(1, 0, positions[size_t(i)].x, 0, 1,
                                              positions[size_t(i)].y - 10.0);
            c->put_TextTransformation(&m);
            hr = c->DrawCurrentText(VARIANT_FALSE);
        }
        c->ClearCurrentText();
        return hr;
    }
};

// Seconds per point (shown with its SI prefix: "25n" is 25 ns).
void Report(benchmark::State& state) {
    state.counters["per_point"] =
        benchmark::Counter(double(state.iterations()) * kPoints,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Marker(benchmark::State& state) {
    Fixture f;
    if (!f.Ready() || f.marker->DrawZKRMultiPoint(f.canvas.Get(), f.points.Get(), -1) != S_OK) {
        state.SkipWithError("could not draw the marker");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.marker->DrawZKRMultiPoint(f.canvas.Get(), f.points.Get(), -1));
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

BENCHMARK(BM_Marker)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare)->Unit(benchmark::kMicrosecond);

}  // namespace
