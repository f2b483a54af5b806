// The highlights' answers to the painter's hit test and outline.
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"
#include "text/NewEngineObject.h"
#include "text/TextHighlights.h"

namespace ZKR {

HRESULT TextHighlights::HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                                SHORT* hit) {
    if (!point) {
        ZOLT_REPORT("pPoint");
        return E_POINTER;
    }
    for (size_t i = 0; i < Count(); ++i) {
        SHORT touched = 0;
        const HRESULT hr = Symbol(i)->HitTest(point, tolerance, canvas, Shape(i), -1, &touched);
        if (FAILED(hr))
            return hr;
        if (touched) {
            if (hit)
                *hit = VARIANT_TRUE;
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT TextHighlights::QueryOutline(IZKRMultiPath* outline, IZKRCanvas* canvas) {
    if (!outline) {
        ZOLT_REPORT("piMultiPath");
        return E_POINTER;
    }
    Trelmar::Transformation2D identity;
    for (size_t i = 0; i < Count(); ++i) {
        // Each symbol outlines into a multipath of its own; one that cannot
        // be made ends the outline rather than leave a highlight out of it.
        ComPtr<IZKRMultiPath> own;
        const HRESULT hr = NewEngineObject(CLSID_ZKRMultiPath, own);
        if (FAILED(hr))
            return hr;
        Symbol(i)->QueryOutline(own.Get(), canvas, Shape(i), &identity);
        outline->AppendMultiPath(own.Get());
    }
    return S_OK;
}

}  // namespace ZKR
