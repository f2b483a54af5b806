// The multilayer marker's queries: the bounds estimate and the inflate
// coefficients taken from it.
#include <algorithm>
#include <cmath>

#include "core/nesting/NestingGuard.h"
#include "markers/ZKRMultilayerMarkerSymbol.h"
#include "qoncore/Assert.h"

namespace ZKR {

HRESULT ZKRMultilayerMarkerSymbol::QueryBoundsEstimateEx(
    zoltZKRBoundEstimate estimate, const Trelmar::Transformation2D* transform,
    Trelmar::DRect* pRect, Trelmar::Transformation2D* resultTransform) {
    ZOLT_CHECK_POINTER(pRect);
    pRect->SetEmpty();
    if (!IsEnabled() || IsVisible(nullptr) != S_OK)
        return S_OK;
    Trelmar::DRect frame;
    HRESULT hr = MarkerFrame(&frame);
    if (FAILED(hr))
        return hr;
    if (frame.IsEmpty())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const Trelmar::Transformation2D m = PlacingMatrix(frame, nullptr, transform);
    // With marker options the layers answer unplaced; the marker places them.
    const bool placedByLayers = m_markerOptions == 0;
    Trelmar::DRect united;
    for (LONG i = 0; i < m_layers.Count(); ++i) {
        IZKRBasicMarkerSymbol* layer = m_layers.At(i);
        if (layer == nullptr)
            continue;
        Trelmar::DRect r;
        Trelmar::Transformation2D rt;
        hr = layer->QueryBoundsEstimateEx(estimate, placedByLayers ? &m : nullptr, &r, &rt);
        if (FAILED(hr))
            return hr;
        if (r.IsEmpty())
            continue;
        r = rt.ApplyToRect(r);
        if (!placedByLayers)
            r = m.ApplyToRect(r);
        united.Union(r);
    }
    if (HasHalo())
        united.Inflate(m_haloSize);
    *pRect = united;
    if (resultTransform != nullptr)
        resultTransform->SetIdentity();
    return S_OK;
}

HRESULT ZKRMultilayerMarkerSymbol::QueryInflateCoefsImpl(double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(pValue);
    *factor = 1.0;
    *pValue = 0.0;
    if (!IsEnabled())
        return S_OK;
    Trelmar::DRect r;
    Trelmar::Transformation2D rt;
    const HRESULT hr =
        QueryBoundsEstimateEx(static_cast<zoltZKRBoundEstimate>(1), nullptr, &r, &rt);
    if (FAILED(hr))
        return hr;
    if (r.IsEmpty())
        return S_OK;
    // The halo is inside the estimate already.
    for (const Trelmar::DPoint corner :
         {Trelmar::DPoint{r.xmin, r.ymin}, Trelmar::DPoint{r.xmax, r.ymin},
          Trelmar::DPoint{r.xmax, r.ymax}, Trelmar::DPoint{r.xmin, r.ymax}}) {
        const Trelmar::DPoint p = rt.Apply(corner);
        *pValue = std::max(*pValue, std::hypot(p.x, p.y));
    }
    return S_OK;
}

}  // namespace ZKR
