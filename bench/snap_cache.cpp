// One snap cache page of 10,000 graphics (paint-symbol squares of side 8 on
// a 100 x 100 grid of pitch 10) against a bare packed R-tree of the same
// (box, index) pairs. The argument is how many cached boxes the query box
// meets (0, 1, 10, 100).
//
//   Query: IZKRSnapCache::Query into a snap system without requests, so
//          each hit costs loading the graphic from its stream plus the
//          SnapGraphic call.
//   Bare:  the same spatial query on the bare tree, collecting the values.
// (Query - Bare) / hits is the per-hit cost.
#include <benchmark/benchmark.h>

#include <vector>

#include "com/ComPtr.h"
#include "com/Instance.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "graphics/ZKRGraphic.h"
#include "module/ModuleEntry.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSnapCache.h"
#include "painting/ops/ZKRPaintSymbol.h"
#include "painting/ops/ZKRSimpleFillOp.h"
#include "snapping/SnapCachePage.h"
#include "src/snapping/SnapCacheDoubles.h"

namespace {

using Trelmar::DRect;
namespace bgi = ZKR::SnapCacheGeometry::bgi;

constexpr int kSide = 100;

DRect Square(int i, int j) {
    return {i * 10.0, j * 10.0, i * 10.0 + 8.0, j * 10.0 + 8.0};
}

// The query box meeting `hits` squares.
DRect QueryBox(int hits) {
    switch (hits) {
        case 0:
            return {8.5, 8.5, 9.5, 9.5};
        case 1:
            return {1, 1, 2, 2};
        case 10:
            return {1, 1, 95, 2};
        default:
            return {1, 1, 95, 95};
    }
}

ComPtr<IZKRGraphic> SquareGraphic(const DRect& r, IZKRSymbol* symbol) {
    ComPtr<IZKRGraphic> graphic = ComPtr<ZKR::ZKRGraphic>::Attach(new ZKR::ZKRGraphic());
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    path->Query74(&r);
    graphic->InsertPrimitive(-1, path.Get(), zoltGeometryPath, symbol, -1);
    return graphic;
}

struct Page {
    ComPtr<IZKRSnapCache> cache;
    ZKR::SnapCacheGeometry::Tree tree;
    ComPtr<IZKRSnapSystem2D> snap;

    Page() {
        // The cache loads its graphics by class identifier: the module's
        // classes must be reachable.
        const void* inModule = reinterpret_cast<const void*>(&zolt::ModuleGetClassObject);
        zolt::DllMain(zolt::ModuleFromAddress(inModule), DLL_PROCESS_ATTACH, nullptr);
        ComPtr<IZKRSymbol> symbol;
        CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put());
        ComPtr<IZKRPaintingOpCollection> ops;
        QueryAs<IZKRPaintSymbol>(symbol.Get())->get_PaintingOpCollection(ops.Put());
        ComPtr<IZKRPaintingOp> fill;
        CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put());
        ops->Insert(fill.Get(), 0);

        ComPtr<IZKRSnapCacheCollector> collector;
        CreateInstanceAs(CLSID_ZKRSnapCacheCollector, collector.Put());
        collector->put_Key(1);
        const DRect extent{0, 0, 10.0 * kSide, 10.0 * kSide};
        collector->SetExtent(&extent);
        std::vector<ZKR::SnapCacheGeometry::Value> values;
        for (int j = 0; j < kSide; ++j) {
            for (int i = 0; i < kSide; ++i) {
                const DRect r = Square(i, j);
                // The real graphic's estimate is not available yet: a double
                // answers it and saves the real graphic in its place.
                auto graphic = MakeComObject<zolt::test::EstimateGraphic>();
                graphic->estimate = r;
                graphic->saved = SquareGraphic(r, symbol.Get());
                collector->Add(0, static_cast<int64_t>(values.size()), graphic.Get(), 0xFF);
                values.emplace_back(ZKR::SnapCacheGeometry::ToBox(r), values.size());
            }
        }
        CreateInstanceAs(CLSID_ZKRSnapCache, cache.Put());
        cache->Add(collector.Get());
        tree = ZKR::SnapCacheGeometry::Tree(values.begin(), values.end());
        CreateInstanceAs(CLSID_ZKRSnapSystem2D, snap.Put());
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

void BM_Query(benchmark::State& state) {
    Page& page = ThePage();
    const DRect box = QueryBox(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(page.cache->Query(1, &box, page.snap.Get()));
}
BENCHMARK(BM_Query)->Arg(0)->Arg(1)->Arg(10)->Arg(100);

void BM_Bare(benchmark::State& state) {
    Page& page = ThePage();
    const auto box = ZKR::SnapCacheGeometry::ToBox(QueryBox(static_cast<int>(state.range(0))));
    std::vector<ZKR::SnapCacheGeometry::Value> hits;
    for (auto _ : state) {
        hits.clear();
        page.tree.query(bgi::intersects(box), std::back_inserter(hits));
        benchmark::DoNotOptimize(hits.data());
    }
    if (hits.size() != static_cast<size_t>(state.range(0)))
        state.SkipWithError("the query box meets another number of boxes");
}
BENCHMARK(BM_Bare)->Arg(0)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
