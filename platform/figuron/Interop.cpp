/*
 * Converts paths and multipaths between the engine's interfaces and the geometry library's flat
 * vertex parts. Towards the library, each engine path is read by the path walk and its parts are
 * appended to one result. Back to the engine, the parts are replayed as move, line and close
 * calls, and the turning direction of each ring decides whether it opens a new path or joins the
 * last one as a hole.
 */
#include "figuron/Interop.h"

#include <new>
#include <vector>

#include "com/ComPtr.h"
#include "figuron/Multi_path.h"
#include "figuron/PathWalk.h"
#include "figuron/Polygon.h"
#include "figuron/Polyline.h"

namespace ZOLT::Figuron::Interop {

namespace {

// Shoelace sum, positive for counter-clockwise rings when y points up. The square (0,0), (1,0),
// (1,1), (0,1) gives terms 0, 1, 1, 0 and so area 1. The modulo joins the last point to the first,
// so the ring need not repeat its start.
double SignedArea(const Multi_path& path, size_t part) {
    const size_t start = path.get_path_start(part);
    const size_t size = path.get_path_size(part);
    double area = 0.0;
    for (size_t i = 0; i < size; ++i) {
        const Trelmar::DPoint& a = path.get_xy(start + i);
        const Trelmar::DPoint& b = path.get_xy(start + (i + 1) % size);
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2.0;
}

}  // namespace

Ref<Geometry> Converter::ZKRGeometryToFiguron(IZKRGeometry* geometry, bool polygon, bool, bool) {
    if (geometry == nullptr)
        return nullptr;
    try {
        if (const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(geometry))
            return ZKR::ZKRPathToFiguron(polygon, path.Get());
        const ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(geometry);
        if (!multiPath)
            return nullptr;
        Ref<Multi_path> result =
            polygon ? Ref<Multi_path>(new Polygon()) : Ref<Multi_path>(new Polyline());
        LONG count = 0;
        if (FAILED(multiPath->get_PathCount(&count)))
            return nullptr;
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IZKRPath> path;
            if (FAILED(multiPath->get_Path(i, path.Put())) || !path)
                return nullptr;
            // All parts of one engine path are appended in their order, so holes keep following
            // their outer ring.
            result->add(*ZKR::ZKRPathToFiguron(polygon, path.Get()), false);
        }
        return result;
    } catch (const ZKR::FiguronConversionError&) {
        // These two exceptions become the null result; others pass to the caller.
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HRESULT Converter::FiguronToZKRGeometry(const Geometry* geometry, IZKREngine* engine,
                                        const Envelope_2D*, int, int, bool, IZKRGeometry** result) {
    if (result == nullptr || engine == nullptr)
        return E_POINTER;
    *result = nullptr;
    // The cast also gives null for a null geometry, so that case ends in E_INVALIDARG too.
    const auto* multiPath = dynamic_cast<const Multi_path*>(geometry);
    if (multiPath == nullptr)
        return E_INVALIDARG;
    // S_FALSE passes a SUCCEEDED test, so callers must also check the result for null.
    if (multiPath->is_empty())
        return S_FALSE;
    const bool polygon = geometry->is_area();
    // Outer rings turn like the first ring; holes the other way and join
    // the path of the outer ring before them.
    const double firstSign = polygon ? SignedArea(*multiPath, 0) : 1.0;
    std::vector<ComPtr<IZKRPath>> paths;
    for (size_t part = 0; part < multiPath->get_path_count(); ++part) {
        const size_t size = multiPath->get_path_size(part);
        if (size == 0)
            continue;
        // Rings of areas 100, -4 and 50 give two paths: the second ring turns the other way and
        // joins the first, the third opens its own. Only direction and order count here, not
        // containment. For lines, each part that has points opens its own path.
        const bool outer =
            paths.empty() || !polygon || (SignedArea(*multiPath, part) > 0) == (firstSign > 0);
        if (outer) {
            ComPtr<IZKRPath> path;
            const HRESULT hr = engine->CreatePath(path.Put());
            if (FAILED(hr))
                return hr;
            if (!path)
                return E_FAIL;
            paths.push_back(path);
        }
        IZKRPath* path = paths.back().Get();
        const size_t start = multiPath->get_path_start(part);
        HRESULT hr = path->MoveTo(&multiPath->get_xy(start));
        for (size_t i = 1; SUCCEEDED(hr) && i < size; ++i)
            hr = path->LineTo(&multiPath->get_xy(start + i));
        if (SUCCEEDED(hr) && (polygon || multiPath->is_closed_path(part)))
            hr = path->CloseFigure();
        if (FAILED(hr))
            return hr;
    }
    if (paths.size() == 1) {
        *result = static_cast<IZKRGeometry*>(paths.front().Detach());
        return S_OK;
    }
    ComPtr<IZKRMultiPath> multi;
    HRESULT hr = engine->CreateMultiPath(multi.Put());
    if (FAILED(hr))
        return hr;
    if (!multi)
        return E_FAIL;
    for (const ComPtr<IZKRPath>& path : paths) {
        hr = multi->InsertPath(-1, path.Get());
        if (FAILED(hr))
            return hr;
    }
    *result = static_cast<IZKRGeometry*>(multi.Detach());
    return S_OK;
}

}  // namespace ZOLT::Figuron::Interop
