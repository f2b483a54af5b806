/*
 * Hit-tests a path by bringing it into device units, where the point and tolerance already are,
 * and asking the path itself.
 */
#include "symbols/HitTestPath.h"

#include "com/ComPtr.h"

namespace ZKR {

HRESULT HitTestPath(const Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                    IZKRPath* path, bool deviceSpace, VARIANT_BOOL* result) {
    if (!point || !canvas || !path || !result)
        return E_POINTER;
    ComPtr<IZKRPath> tested(path);
    if (!deviceSpace) {
        Trelmar::Transformation2D t;
        HRESULT hr = canvas->get_Transformation(&t);
        if (FAILED(hr))
            return hr;
        // Transform changes a path in place, so it runs on a clone and the caller's path keeps its
        // coordinates; an identity needs no clone.
        if (!t.IsIdentity()) {
            ComPtr<IZKRPath> copy;
            hr = path->ClonePath(copy.Put());
            if (FAILED(hr))
                return hr;
            hr = copy->Transform(&t);
            if (FAILED(hr))
                return hr;
            tested = copy;
        }
    }
    VARIANT_BOOL inside = VARIANT_FALSE;
    // The hit is read from the success code; on failure `result` stays unwritten.
    const HRESULT hr = tested->IsPointInside(point, tolerance, 0, &inside);
    if (FAILED(hr))
        return hr;
    *result = hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
    return hr == S_OK ? S_OK : S_FALSE;
}

}  // namespace ZKR
