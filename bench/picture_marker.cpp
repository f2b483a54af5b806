// Drawing a picture marker (a 32 x 32 picture at 12 x 12 points) over a
// multipoint of 10,000 points, against the bare DrawImage calls it makes, on
// a reference canvas that keeps its state and its transformation chain but
// records nothing. The texture is made once, before the runs, and served
// from the marker's cache in both. The difference is the symbology layer's
// cost per marker: one texture fetch, one local transformation and one
// enumerator for the whole set, the marker location pushed and the marker
// placed per point, and the cancellation poll.
//
//   Marker: DrawZKRMultiPoint of the whole set.
//   Bare:   the 10,000 DrawImage calls with the same arguments.
//
// Both report "per_point", the time per point; the ratio Marker / Bare is the layer's
// factor over the bare calls.
#include <benchmark/benchmark.h>

#include <vector>

#include "com/ComPtr.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "engine/raster/EngineImage.h"
#include "markers/ZKRPictureMarkerSymbol.h"

namespace {

constexpr int kPoints = 10000;

struct Fixture {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRMultiPoint> points;
    std::vector<Trelmar::DPoint> positions;
    ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
    ComPtr<ZKR::ZKRPictureMarkerSymbol> marker =
        ComPtr<ZKR::ZKRPictureMarkerSymbol>::Attach(new ZKR::ZKRPictureMarkerSymbol());
    ComPtr<IZKRCanvasImage> texture;

    Fixture() {
        if (!canvas || !image)
            return;
        canvas->Record().SetRecording(false);
        ZKR::RasterPixels raster;
        raster.width = 32;
        raster.height = 32;
        raster.resolutionX = 96.0;
        raster.resolutionY = 96.0;
        raster.rgba.assign(32 * 32 * 4, 200);
        image->AssignPixels(std::move(raster));
        marker->SetupPicture(image.Get(), nullptr, nullptr, VARIANT_FALSE);
        static_cast<IZKRMarkerTransformation*>(marker.Get())->put_Width(12.0);
        static_cast<IZKRMarkerTransformation*>(marker.Get())->put_Height(12.0);
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        for (int i = 0; i < kPoints; ++i)
            positions.push_back({double(i % 100) * 10.0, double(i / 100) * 10.0});
        if (points)
            points->Query26(positions.data(), LONG(positions.size()));
        // The texture the marker caches, made once for both runs.
        marker->GetTexture(canvas.Get(), texture.Put());
    }
    bool Ready() const { return canvas && points && texture; }

    // The canvas through its interface, so that the bare calls are virtual
    // calls as the marker's are.
    IZKRCanvas* Canvas() { return canvas.Get(); }
    // What the marker hands the canvas for each point.
    HRESULT BareDraw() {
        IZKRCanvas* c = Canvas();
        IZKRCanvasImage* t = texture.Get();
        const Trelmar::DRect frame(0, 0, 32, 32);
        HRESULT hr = S_OK;
        for (int i = 0; i < kPoints; ++i)
            hr = c->DrawImage(t, 0, 0, 32, 32, &frame, 2);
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
    if (!f.Ready()) {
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
