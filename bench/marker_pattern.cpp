// A marker pattern filling a 100 x 100 grid of cells on a canvas that does
// nothing, with a marker whose DrawZKRMultiPoint does nothing: with the
// marker filter off (the canvas asks for no test), and on (the canvas asks
// for its test, the geometry's centre test runs for every cell). Against
// them, the bare work of the same cells: their points handed to a
// multipoint 1,000 at a time. All report cells per second, so the ratios
// are the pattern's cost per cell over the least any placement costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "engine/canvas/NullCanvas.h"
#include "engine/geometry/Engine.h"
#include "painting/patterns/ZKRMarkerPattern.h"
#include "support/markers/MarkerSlots.h"

namespace {

constexpr int kSide = 100;
constexpr int kCells = kSide * kSide;

// Bounds (-1, -1, 1, 1), no growth, draws nothing.
class IdleMarker : public zolt::Implements<IdleMarker, ZKRTest::MarkerSlots> {
public:
    const OLECHAR* GetClassName() override { return u"IdleMarker"; }
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate, const Trelmar::Transformation2D*,
                                  Trelmar::DRect* rect, Trelmar::Transformation2D* frame) override {
        *rect = Trelmar::DRect(-1, -1, 1, 1);
        *frame = Trelmar::Transformation2D();
        return S_OK;
    }
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1.0;
        *value = 0.0;
        return S_OK;
    }
    HRESULT DrawZKRMultiPoint(IZKRCanvas*, IZKRMultiPoint*, LONG) override { return S_OK; }
    HRESULT Duplicate(IZKRSymbol**) override { return E_NOTIMPL; }
    HRESULT DrawMarker(IZKRCanvas*, double, double, const Trelmar::Transformation2D*,
                       LONG) override {
        return E_NOTIMPL;
    }
    HRESULT QueryMarkerBounds(IZKRCanvas*, Trelmar::DPoint*, zoltZKRBoundsType,
                              Trelmar::Transformation2D*, LONG, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
};

struct Fixture {
    ComPtr<ZKR::NullCanvas> canvas = ZKR::NullCanvas::Create();
    ComPtr<ZKR::ZKRMarkerPattern> pattern =
        ComPtr<ZKR::ZKRMarkerPattern>::Attach(new ZKR::ZKRMarkerPattern());
    ComPtr<IdleMarker> marker = ComPtr<IdleMarker>::Attach(new IdleMarker());
    ComPtr<IZKRPath> area;
    // Step 1: cells 0 .. 99 in both directions.
    Trelmar::DRect rect{0.0, 0.0, kSide - 1.0, kSide - 1.0};

    explicit Fixture(bool filter) {
        pattern->put_StepX(1.0);
        pattern->put_StepY(1.0);
        pattern->putref_Marker(marker.Get());
        pattern->put_Clipping(zoltZKRMarkerPatternClippingCentre);
        canvas->SetMarkerTest(filter);
        zolt::engine::CreatePath(nullptr, area.Put());
        const Trelmar::DRect all{-5.0, -5.0, kSide + 5.0, kSide + 5.0};
        if (area)
            area->Query74(&all);
    }
    bool Ready() const { return canvas && pattern && marker && area; }
    IZKRCanvas* Canvas() {
        IZKRCanvas* c = canvas.Get();
        benchmark::DoNotOptimize(c);
        return c;
    }
};

void FillCells(benchmark::State& state, bool filter) {
    Fixture f(filter);
    if (!f.Ready()) {
        state.SkipWithError("could not build the pattern");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.pattern->FillRect(f.Canvas(), &f.rect, f.area.Get()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
}

void BM_MarkerPatternFilterOff(benchmark::State& state) {
    FillCells(state, false);
}

void BM_MarkerPatternFilterOn(benchmark::State& state) {
    FillCells(state, true);
}

// The points of the cells, made and handed to a new multipoint 1,000 at a time.
void BM_BareCells(benchmark::State& state) {
    std::vector<Trelmar::DPoint> buffer;
    buffer.reserve(1000);
    for (auto _ : state) {
        ComPtr<IZKRMultiPoint> points;
        zolt::engine::CreateMultiPoint(nullptr, points.Put());
        if (!points) {
            state.SkipWithError("no multipoint");
            return;
        }
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                buffer.push_back({double(x), double(y)});
                if (buffer.size() == 1000) {
                    points->Query26(buffer.data(), 1000);
                    buffer.clear();
                }
            }
        }
        benchmark::DoNotOptimize(points.Get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
}

BENCHMARK(BM_MarkerPatternFilterOff);
BENCHMARK(BM_MarkerPatternFilterOn);
BENCHMARK(BM_BareCells);

}  // namespace
