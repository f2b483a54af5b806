// The highlights' answers to the painter's hit test.
#include "qoncore/Assert.h"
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

}  // namespace ZKR
