/*
 * Converts a host geometry to an engine geometry through ABConverter and hands it out inside an
 * identity enumerator. Both entry points share one route: Convert only supplies the alternate fill
 * mode, and ConvertEx does the work.
 */
#include "core/converters/ZKRGeometryConverterAB.h"

#include <new>

#include "com/ComPtr.h"
#include "core/converters/ZKRGeometryEnumeratorIdentity.h"
#include "qoncore/Assert.h"
#include "symbols/ABConverter.h"

namespace ZKR {

HRESULT ZKRGeometryConverterAB::Convert(IZKREngine* engine, IGeometry* geometry,
                                        IZKRGeometryEnumerator** ppiResult) {
    return ConvertEx(engine, geometry, zoltZKRFillModeAlternate, ppiResult);
}

HRESULT ZKRGeometryConverterAB::ConvertEx(IZKREngine* engine, IGeometry* geometry,
                                          zoltZKRFillMode fillMode,
                                          IZKRGeometryEnumerator** ppiResult) {
    ZOLT_CHECK_POINTER(ppiResult);
    *ppiResult = nullptr;
    // The result is already null here, so this and the later failure returns leave no stale
    // pointer with the caller.
    if (!geometry)
        return E_INVALIDARG;
    ComPtr<IZKRGeometry> converted;
    const HRESULT hr = ABConverter(false).PlexorGeometryToZKR(engine, geometry, nullptr, nullptr, 0,
                                                              fillMode, converted.Put());
    if (FAILED(hr))
        return hr;
    auto* enumerator = new (std::nothrow) ZKRGeometryEnumeratorIdentity(converted.Get());
    if (!enumerator)
        return E_OUTOFMEMORY;
    // The construction reference is the caller's.
    *ppiResult = enumerator;
    // Returning hr instead of S_OK lets another success code of the converter reach the caller.
    return hr;
}

}  // namespace ZKR
