/*
 * Builds halo outlines in two steps: one function creates an empty multipath through the engine of
 * an existing one, the other fills a target from a source. Widening works on a clone, so the
 * source path itself keeps its shape.
 */
#include "markers/MarkerHaloOutline.h"

#include "engine/geometry/Engine.h"

namespace ZKR {

HRESULT CreateMultiPathLike(IZKRMultiPath* model, ComPtr<IZKRMultiPath>* created) {
    ComPtr<IZKREngine> engine;
    HRESULT hr = model->get_Engine(engine.Put());
    if (FAILED(hr))
        return hr;
    if (!engine)
        return E_FAIL;
    hr = engine->CreateMultiPath(created->Put());
    if (FAILED(hr))
        return hr;
    return *created ? S_OK : E_FAIL;
}

HRESULT AppendWithHaloCopies(IZKRMultiPath* paths, IZKRMultiPath* target, double haloSize,
                             double tolerance) {
    LONG count = 0;
    HRESULT hr = paths->get_PathCount(&count);
    if (FAILED(hr))
        return hr;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRPath> path;
        hr = paths->get_Path(i, path.Put());
        if (FAILED(hr))
            return hr;
        // A success code with no path counts as a gap: the index is passed over and the walk goes
        // on.
        if (!path)
            continue;
        hr = target->InsertPath(-1, path.Get());
        ComPtr<IZKRPath> widened;
        if (SUCCEEDED(hr))
            hr = path->ClonePath(widened.Put());
        if (SUCCEEDED(hr) && !widened)
            hr = E_FAIL;
        // A halo size of 1.5 gives a first argument of 3.0. On failure the original just inserted
        // stays in the target.
        if (SUCCEEDED(hr))
            hr = widened->Call39(2.0 * haloSize, 0, 0, 10.0f, tolerance);
        if (SUCCEEDED(hr))
            hr = target->InsertPath(-1, widened.Get());
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

}  // namespace ZKR
