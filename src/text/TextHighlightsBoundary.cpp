// The highlights' part of the painter's boundary.
#include "qoncore/Assert.h"
#include "text/TextHighlights.h"
#include "text/TextQueryScope.h"

namespace ZKR {

HRESULT TextHighlights::QueryBoundary(IZKRCanvas* canvas, double tolerance,
                                      IZKRMultiPath** boundary) {
    ComPtr<IZKRMultiPath> result;
    if (FAILED(NewEngineObject(CLSID_ZKRMultiPath, result))) {
        ZOLT_REPORT("piMultiPath");
        return E_POINTER;
    }
    for (size_t i = 0; i < Count(); ++i) {
        ComPtr<IZKRMultiPath> outline;
        HRESULT hr = NewEngineObject(CLSID_ZKRMultiPath, outline);
        if (FAILED(hr))
            return hr;
        ComPtr<IZKRPath> merged;
        hr = NewEngineObject(CLSID_ZKRPath, merged);
        if (FAILED(hr))
            return hr;
        // A symbol that paints nothing of its shape simply adds an empty path.
        Symbol(i)->QueryOutline(outline.Get(), canvas, Shape(i), nullptr);
        outline->Clip34(merged.Get(), zoltZKRGeometricOperationUnion, nullptr, 0, tolerance);
        result->InsertPath(-1, merged.Get());
    }
    if (boundary)
        *boundary = result.Detach();
    return S_OK;
}

}  // namespace ZKR
