// Disjoint and Contains of a 1,000-vertex polygon against a 4-vertex one,
// with and without Accelerate on the large one. The small square either lies
// well inside the large polygon or straddles its outline.
#include <benchmark/benchmark.h>

#include <cmath>

#include "com/ComPtr.h"
#include "core/geometry/FiguronWrapper.h"
#include "engine/geometry/Engine.h"

namespace {

// The values travel as integer benchmark arguments and are cast back in BM_Relation, so they also
// appear as 0 and 1 in the reported names.
enum Placement { kInside = 0, kOnOutline = 1 };

// Returns null when the path cannot be converted, which BM_Relation checks before it times
// anything.
ComPtr<IFiguronWrapper> Wrap(IZKRPath* path) {
    ComPtr<IFiguronWrapper> wrapper = ComPtr<IFiguronWrapper>::Attach(new ZKR::FiguronWrapper());
    if (FAILED(wrapper->CreateFrom(path, VARIANT_TRUE, 0.01)))
        return nullptr;
    return wrapper;
}

// A star-like ring of 1,000 vertices, radius alternating 95 and 100.
ComPtr<IFiguronWrapper> LargePolygon() {
    ComPtr<IZKRPath> path;
    if (FAILED(zolt::engine::CreatePath(nullptr, path.Put())))
        return nullptr;
    constexpr int kVertices = 1000;
    for (int i = 0; i < kVertices; ++i) {
        const double a = 2.0 * M_PI * i / kVertices;
        const double r = (i % 2) ? 95.0 : 100.0;
        if (i == 0)
            path->MoveToXY(r * std::cos(a), r * std::sin(a));
        else
            path->LineToXY(r * std::cos(a), r * std::sin(a));
    }
    // Supplies the edge from vertex 999 back to vertex 0, so the first point is not repeated.
    path->CloseFigure();
    return Wrap(path.Get());
}

ComPtr<IFiguronWrapper> Square(Placement placement) {
    ComPtr<IZKRPath> path;
    if (FAILED(zolt::engine::CreatePath(nullptr, path.Put())))
        return nullptr;
    // Inside, the square spans -5 to 5 on both axes, far within the smallest radius of 95. On the
    // outline it spans x 90 to 100: its left corners lie about 90.1 from the centre and its right
    // corners about 100.1, beyond the largest radius of 100.
    const double x = placement == kInside ? -5.0 : 90.0;
    const double y = placement == kInside ? -5.0 : -5.0;
    path->MoveToXY(x, y);
    path->LineToXY(x + 10, y);
    path->LineToXY(x + 10, y + 10);
    path->LineToXY(x, y + 10);
    path->CloseFigure();
    return Wrap(path.Get());
}

// The relation is a template argument, so choosing it costs no run-time branch inside the timed
// loop.
template <bool kContains>
void BM_Relation(benchmark::State& state) {
    ComPtr<IFiguronWrapper> large = LargePolygon();
    ComPtr<IFiguronWrapper> small = Square(static_cast<Placement>(state.range(0)));
    if (!large || !small) {
        state.SkipWithError("could not build the wrappers");
        return;
    }
    // Runs before the loop, so the cost of accelerating is not part of the reported time.
    if (state.range(1) != 0 && FAILED(large->Accelerate())) {
        state.SkipWithError("Accelerate failed");
        return;
    }
    ZKR::FiguronWrapper* impl = nullptr;
    large->GetImplementation(&impl);
    for (auto _ : state) {
        VARIANT_BOOL result = 0;
        const HRESULT hr =
            kContains ? impl->Contains(small.Get(), &result) : impl->Disjoint(small.Get(), &result);
        benchmark::DoNotOptimize(hr);
        benchmark::DoNotOptimize(result);
    }
}

// Registers the four combinations per relation; the order in Args must match range(0) and range(1)
// in BM_Relation.
void Placements(benchmark::internal::Benchmark* b) {
    b->ArgNames({"on_outline", "accelerated"});
    for (int placement : {kInside, kOnOutline})
        for (int accelerated : {0, 1})
            b->Args({placement, accelerated});
}

BENCHMARK_TEMPLATE(BM_Relation, false)->Name("Disjoint")->Apply(Placements);
BENCHMARK_TEMPLATE(BM_Relation, true)->Name("Contains")->Apply(Placements);

}  // namespace
