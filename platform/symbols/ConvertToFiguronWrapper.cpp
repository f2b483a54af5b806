/*
 * Creates a geometry wrapper and fills it from an engine geometry, folding each failure into a
 * null result, so callers need one test but do not learn the error code.
 */
#include "symbols/ConvertToFiguronWrapper.h"

#include "com/Instance.h"
#include "ostrivel/ClassIds.h"

namespace ZKR {

ComPtr<IFiguronWrapper> ConvertToFiguronWrapper(IZKRGeometry* geometry, VARIANT_BOOL polygon,
                                                double tolerance) {
    if (geometry == nullptr)
        return nullptr;
    ComPtr<IFiguronWrapper> wrapper;
    if (FAILED(CreateInstanceAs(CLSID_FiguronWrapper, wrapper.Put())) || !wrapper)
        return nullptr;
    if (FAILED(wrapper->CreateFrom(geometry, polygon, tolerance)))
        return nullptr;
    return wrapper;
}

}  // namespace ZKR
