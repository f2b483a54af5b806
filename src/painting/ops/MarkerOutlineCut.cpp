/*
 * Intersects each collected path with the placement's geometry, gathers the surviving parts in one
 * polygon and turns that back into an engine multipath. The work runs on Figuron shapes, and the
 * exceptions caught here become result codes. The result pointer is cleared at the start and set
 * only on full success, so an empty intersection is S_OK with a null result.
 */
#include "painting/ops/MarkerOutlineCut.h"

#include <new>

#include "figuron/Interop.h"
#include "figuron/Multi_path.h"
#include "figuron/Operator_intersection.h"
#include "figuron/Operator_simplify.h"
#include "figuron/Polygon.h"

namespace ZKR {

using namespace ZOLT::Figuron;

HRESULT CutOutlineToGeometry(IZKRGeometry* geometry, IZKRMultiPath* collected,
                             ComPtr<IZKRMultiPath>* cut) {
    *cut = nullptr;
    if (collected == nullptr)
        return E_POINTER;
    try {
        const Ref<Geometry> area =
            Interop::Converter::ZKRGeometryToFiguron(geometry, true, false, false);
        if (!area)
            return E_FAIL;
        Ref<Multi_path> gathered;
        LONG count = 0;
        collected->get_PathCount(&count);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IZKRPath> path;
            // A path that cannot be fetched or converted is left out, and the remaining ones still
            // count.
            if (FAILED(collected->get_Path(i, path.Put())) || !path)
                continue;
            const Ref<Geometry> piece = Interop::Converter::ZKRGeometryToFiguron(
                static_cast<IZKRGeometry*>(path.Get()), true, false, false);
            if (!piece)
                continue;
            const Ref<Geometry> inside =
                Operator_intersection::local().execute(*piece, *area, nullptr);
            const auto* part = dynamic_cast<const Multi_path*>(inside.get());
            if (part == nullptr || part->is_empty())
                continue;
            // The polygon is made at the first non-empty part, so a null one after the loop means
            // that nothing lay inside.
            if (!gathered)
                gathered = Ref<Multi_path>(new Polygon());
            gathered->add(*part, false);
        }
        if (!gathered)
            return S_OK;
        // Parts of different markers can overlap. With the winding rule, an area covered twice in
        // the same direction stays filled, where an even-odd rule would make it a hole. The rule
        // is set before the simplify call so that it applies there.
        static_cast<Polygon&>(*gathered).set_fill_rule(fill_rule_winding);
        const Ref<Geometry> simple = Operator_simplify::local().execute(*gathered, nullptr, true);
        ComPtr<IZKREngine> engine;
        HRESULT hr = collected->get_Engine(engine.Put());
        if (FAILED(hr))
            return hr;
        ComPtr<IZKRGeometry> back;
        hr = Interop::Converter::FiguronToZKRGeometry(simple.get(), engine.Get(), nullptr, 0, 0,
                                                      false, back.Put());
        if (FAILED(hr) || !back)
            return hr;
        if (const ComPtr<IZKRMultiPath> multi = QueryAs<IZKRMultiPath>(back.Get())) {
            *cut = multi;
            return S_OK;
        }
        // The converted geometry can also be a single path; it is wrapped in a new multipath of
        // the same engine, so the caller has one type to handle.
        ComPtr<IZKRMultiPath> multi;
        hr = engine->CreateMultiPath(multi.Put());
        if (FAILED(hr))
            return hr;
        if (!multi)
            return E_FAIL;
        hr = multi->InsertPath(-1, QueryAs<IZKRPath>(back.Get()).Get());
        if (FAILED(hr))
            return hr;
        *cut = multi;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const Geometry_exception&) {
        return E_FAIL;
    }
}

}  // namespace ZKR
