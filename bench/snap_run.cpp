// 10,000 paint-symbol squares (side 8, grid pitch 10, 100 x 100) gathered
// for one request whose cursor lies within a tolerance of 10 map units
// (1 % of the 1,000-unit grid), then snapped. Time per graphic is the
// reported time divided by 10,000.
//
//   Gather: SnapGraphic for every square (their symbols' visual snap).
//   Run:    Snap over what was gathered.
//   Replay: the same squares through one cache page's Query over the whole
//           grid (loading each graphic plus SnapGraphic).
// The squares are handed over through a graphic double that passes the
// snap system to the real paint symbol on its square; the cache saves them
// as real graphics, so what Replay loads gathers through their own visual
// snap.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "com/ComPtr.h"
#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "graphics/ZKRGraphic.h"
#include "module/ModuleEntry.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRSnapCache.h"
#include "ostrivel/IZKRSnapResult.h"
#include "src/snapping/SnapCacheDoubles.h"
#include "src/snapping/SnapGraphicDouble.h"

namespace {

using Trelmar::DRect;

constexpr int kSide = 100;
constexpr int kCount = kSide * kSide;

DRect Square(int i, int j) {
    return {i * 10.0, j * 10.0, i * 10.0 + 8.0, j * 10.0 + 8.0};
}

ComPtr<IZKRPath> SquarePath(const DRect& r) {
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    path->Query74(&r);
    return path;
}

struct Scene {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRSnapSystem2D> snap;
    ComPtr<IZKRSymbol> symbol;
    std::vector<ComPtr<zolt::test::SnapGraphicDouble>> graphics;
    ComPtr<IZKRSnapCache> cache;

    Scene() {
        const void* inModule = reinterpret_cast<const void*>(&zolt::ModuleGetClassObject);
        zolt::DllMain(zolt::ModuleFromAddress(inModule), DLL_PROCESS_ATTACH, nullptr);

        CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put());
        ComPtr<IZKRPaintingOpCollection> ops;
        QueryAs<IZKRPaintSymbol>(symbol.Get())->get_PaintingOpCollection(ops.Put());
        ComPtr<IZKRPaintingOp> fill;
        CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put());
        ops->Insert(fill.Get(), 0);

        CreateInstanceAs(CLSID_ZKRSnapSystem2D, snap.Put());
        snap->putref_ZKRCanvas(canvas.Get());
        snap->put_MapScale(1.0);
        snap->UpdateInternalState();
        void* memory = std::malloc(sizeof(ZKRSnapRequest));
        auto* request = new (memory) ZKRSnapRequest{};
        request->CursorPosition = {504.0, 509.0};  // 1 unit above the square at (50, 50)
        request->Tolerance = 10.0;
        request->RequestKind = 3;
        request->SnapTypes = 0xFF;
        snap->AddSnapRequest(request);

        ComPtr<IZKRSnapCacheCollector> collector;
        CreateInstanceAs(CLSID_ZKRSnapCacheCollector, collector.Put());
        collector->put_Key(1);
        const DRect extent{0, 0, 10.0 * kSide, 10.0 * kSide};
        collector->SetExtent(&extent);
        for (int j = 0; j < kSide; ++j) {
            for (int i = 0; i < kSide; ++i) {
                const DRect r = Square(i, j);
                auto graphic = MakeComObject<zolt::test::SnapGraphicDouble>();
                graphic->Set(symbol.Get(), SquarePath(r).Get());
                graphics.push_back(graphic);

                ComPtr<IZKRGraphic> real = ComPtr<ZKR::ZKRGraphic>::Attach(new ZKR::ZKRGraphic());
                real->InsertPrimitive(-1, SquarePath(r).Get(), zoltGeometryPath, symbol.Get(), -1);
                auto estimating = MakeComObject<zolt::test::EstimateGraphic>();
                estimating->estimate = r;
                estimating->saved = real;
                collector->Add(0, static_cast<int64_t>(graphics.size()), estimating.Get(), 0xFF);
            }
        }
        CreateInstanceAs(CLSID_ZKRSnapCache, cache.Put());
        cache->Add(collector.Get());
    }

    void Gather() {
        int64_t id = 0;
        for (const auto& graphic : graphics)
            snap->SnapGraphic(0, id++, graphic.Get(), 0xFF);
    }
    bool HasCandidate() {
        ComPtr<IZKRSnapResult> result;
        snap->GetSnapResultAt(0, result.Put());
        SHORT empty = -1;
        return result && SUCCEEDED(result->get_IsEmpty(&empty)) && empty == 0;
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_Gather(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.snap->ClearSnapObjects();
        scene.Gather();
    }
}
BENCHMARK(BM_Gather)->Unit(benchmark::kMillisecond);

void BM_Run(benchmark::State& state) {
    Scene& scene = TheScene();
    scene.snap->ClearSnapObjects();
    scene.Gather();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.snap->Snap());
    if (!scene.HasCandidate())
        state.SkipWithError("the run found no candidate");
}
BENCHMARK(BM_Run)->Unit(benchmark::kMillisecond);

void BM_Replay(benchmark::State& state) {
    Scene& scene = TheScene();
    const DRect all{0, 0, 10.0 * kSide, 10.0 * kSide};
    for (auto _ : state) {
        scene.snap->ClearSnapObjects();
        benchmark::DoNotOptimize(scene.cache->Query(1, &all, scene.snap.Get()));
    }
}
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond);

}  // namespace
