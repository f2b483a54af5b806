// Drawing a character marker (the glyph "A" filled by a solid paint symbol)
// over a multipoint of 10,000 points, against the bare DrawCurrentText calls
// it makes, on a reference canvas that keeps its state and its
// transformation chain but records nothing. Both prepare the glyph once
// (one SetCharacterText) and draw it once per point; the glyph box is laid
// out before the runs and served from the marker's cache. The difference is
// the symbology layer's cost per marker: one local transformation, text
// scope and enumerator for the whole set, the marker location pushed and the
// glyph placed per point, and the cancellation poll.
//
//   Marker: DrawZKRMultiPoint of the whole set.
//   Bare:   SetCharacterText, the 10,000 DrawCurrentText calls, ClearCurrentText.
//
// Both report "per_point", the time per point; the ratio Marker / Bare is the
// layer's factor over the bare calls.
#include <benchmark/benchmark.h>

#include <vector>

#include "com/ComPtr.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "markers/ZKRCharacterMarkerSymbol.h"
#include "painting/ops/ZKRPaintSymbol.h"
#include "painting/ops/ZKRSimpleFillOp.h"
#include "painting/patterns/ZKRSolidPattern.h"

namespace {

constexpr int kPoints = 10000;

struct Fixture {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRMultiPoint> points;
    ComPtr<ZKR::ZKRCharacterMarkerSymbol> marker =
        ComPtr<ZKR::ZKRCharacterMarkerSymbol>::Attach(new ZKR::ZKRCharacterMarkerSymbol());
    ComPtr<IZKRPaintSymbol> paint;

    Fixture() {
        if (!canvas || !marker)
            return;
        canvas->Record().SetRecording(false);
        canvas->SetFlipY(VARIANT_TRUE);
        ComPtr<IZKRColor> color;
        ZKR::CreateRGBColor8(0, 0, 0, 255, color.Put());
        auto solid = ComPtr<ZKR::ZKRSolidPattern>::Attach(new ZKR::ZKRSolidPattern());
        auto fill = ComPtr<ZKR::ZKRSimpleFillOp>::Attach(new ZKR::ZKRSimpleFillOp());
        solid->SetColor(color.Get());
        fill->putref_Pattern(static_cast<IZKRSolidPattern*>(solid.Get()));
        paint = ComPtr<IZKRPaintSymbol>::Attach(new ZKR::ZKRPaintSymbol());
        ComPtr<IZKRPaintingOpCollection> ops;
        paint->get_PaintingOpCollection(ops.Put());
        if (!ops || FAILED(ops->Add(static_cast<IZKRSimpleFillOp*>(fill.Get())))) {
            paint = nullptr;
            return;
        }
        marker->put_CharacterCode(short(u'A'));
        marker->putref_Symbol(paint.Get());
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        std::vector<Trelmar::DPoint> positions;
        for (int i = 0; i < kPoints; ++i)
            positions.push_back({double(i % 100) * 10.0, double(i / 100) * 10.0});
        if (points)
            points->Query26(positions.data(), LONG(positions.size()));
        // The glyph box, laid out once for both runs.
        Trelmar::DRect box;
        double lo = 0.0;
        double hi = 0.0;
        marker->UpdateBBox(&box, lo, hi);
    }
    bool Ready() const { return canvas && points && paint; }

    // The canvas through its interface, so that the bare calls are virtual
    // calls as the marker's are.
    IZKRCanvas* Canvas() { return canvas.Get(); }
    // What the marker hands the canvas for the whole set.
    HRESULT BareDraw() {
        IZKRCanvas* c = Canvas();
        const Trelmar::Transformation2D identity;
        HRESULT hr = c->SetCharacterText(marker->GlyphText(), marker->TextOption(), &identity,
                                         VARIANT_TRUE, VARIANT_FALSE);
        for (int i = 0; SUCCEEDED(hr) && i < kPoints; ++i)
            hr = c->DrawCurrentText(VARIANT_FALSE);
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
    if (!f.Ready() || f.marker->DrawZKRMultiPoint(f.Canvas(), f.points.Get(), -1) != S_OK) {
        state.SkipWithError("could not draw the marker");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.marker->DrawZKRMultiPoint(f.Canvas(), f.points.Get(), -1));
    Report(state);
}

void BM_Bare(benchmark::State& state) {
    Fixture f;
    if (!f.Ready() || f.BareDraw() != S_OK) {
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
