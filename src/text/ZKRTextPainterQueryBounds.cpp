// The rectangle the painter's text covers on a geometry, together with its
// background object, measured with the same layout that drawing uses.
#include "com/OleAuto.h"
#include "qoncore/Assert.h"
#include "text/TextQueryScope.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

HRESULT ZKRTextPainter::QueryBounds(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                    zoltGeometryType type, zoltZKRBoundsType boundsType,
                                    Trelmar::DRect* bounds) {
    if (!canvas) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(bounds);
    bounds->SetEmpty();
    if (!geometry || type == zoltGeometryNull)
        return S_FALSE;

    TextQueryScope scope(*this, canvas);
    HRESULT hr = scope.Prepare(geometry, type, m_painterFlagB);
    if (FAILED(hr))
        return hr;
    if (!scope.HasText())
        return S_OK;
    hr = scope.Estimate(type == zoltGeometryPoint ? 0 : 2, false);
    if (FAILED(hr))
        return hr;
    *bounds = scope.Estimated();

    zolt::Bstr text;
    if (scope.Record().ipFormattedText)
        scope.Record().ipFormattedText->Call7(text.Put());
    const bool hasText = text.Get() && text.Get()[0] != 0;

    VARIANT_BOOL standalone = VARIANT_FALSE;
    if (m_ipBackground)
        m_ipBackground->get_HandlesText(&standalone);
    // A background laid around an empty text has nothing to lie around.
    if (!m_ipBackground || (!standalone && !hasText))
        return S_OK;

    Trelmar::DRect around;
    hr = scope.DispatchBackground(
        geometry, type,
        [&](IZKRBackground* background, const Trelmar::DRect* rect,
            const Trelmar::Transformation2D* transform, const Trelmar::Transformation2D* area) {
            return background->QueryBounds(canvas, this, nullptr, rect, transform, area, boundsType,
                                           &around);
        });
    if (FAILED(hr))
        return hr;
    if (standalone) {
        *bounds = around;
    } else {
        *bounds = scope.Transformation().ApplyToRect(scope.Estimated());
        bounds->Union(around);
    }
    return S_OK;
}

HRESULT ZKRTextPainter::QueryDefaultBounds(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                           zoltGeometryType type, LONG boundsType,
                                           Trelmar::DRect* bounds) {
    // The bounds type asked for is not read: default bounds are type 0.
    (void)boundsType;
    return QueryBounds(canvas, geometry, type, zoltZKRBoundsType{0}, bounds);
}

}  // namespace ZKR
