// The canvas's enumerator over the paths of the painter's text as it would
// be drawn on a geometry.
#include <cmath>

#include "qoncore/Assert.h"
#include "text/TextQueryScope.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

namespace {

// 0.01 degree, as the layout counts it.
constexpr double c_RotationThreshold = 1.7444444444444446e-4;

// Quarter turns must come out exact, or the turned paths drift off the
// axes by a rounding error.
void SnapRotation(double& cosine, double& sine) {
    if (std::fabs(cosine) == 1.0)
        sine = 0.0;
    else if (std::fabs(sine) == 1.0)
        cosine = 0.0;
}

}  // namespace

HRESULT ZKRTextPainter::GetTextPathEnum(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                        zoltGeometryType type, zoltZKRTextPathEnumOpts options,
                                        SHORT* pbComplete, IZKRTextPathEnum** paths) {
    if (!canvas) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    if (!geometry || type == zoltGeometryNull || !pbComplete || !paths)
        return E_FAIL;
    *paths = nullptr;
    *pbComplete = VARIANT_TRUE;

    TextQueryScope scope(*this, canvas);
    HRESULT hr = scope.Prepare(geometry, type, 0);
    if (FAILED(hr))
        return hr;
    if (!scope.HasText())
        return E_FAIL;
    const TextObjectParameters& record = scope.Record();
    ComPtr<IZKRTextPathEnum> found;
    hr = canvas->GetTextPathEnum(record.originX, record.originY, options, found.Put());
    if (FAILED(hr))
        return hr;
    if (!found)
        return E_FAIL;
    LONG count = 0;
    found->Query5(&count);

    const double rotation = TextRotation();
    if (record.kind == c_KindArea && count != 0 && std::fabs(rotation) > c_RotationThreshold &&
        record.ipMultiPath) {
        Trelmar::Transformation2D t = record.preparation;
        t.dx += TextOffsetX();
        t.dy += TextOffsetY();
        Trelmar::DRect bounds;
        record.ipMultiPath->QueryBounds15(&t, &bounds);
        if (!bounds.IsEmpty()) {
            double cosine = std::cos(rotation);
            double sine = std::sin(rotation);
            SnapRotation(cosine, sine);
            const Trelmar::DPoint c = bounds.Center();
            const Trelmar::Transformation2D turn =
                Trelmar::Transformation2D::Translation(c.x, c.y) *
                Trelmar::Transformation2D(cosine, -sine, 0.0, sine, cosine, 0.0) *
                Trelmar::Transformation2D::Translation(-c.x, -c.y);
            // The enumerator starts again after its end: the caller walks
            // the turned paths.
            for (;;) {
                ComPtr<IZKRPath> path;
                if (found->Next(path.Put(), nullptr) != S_OK || !path)
                    break;
                path->Transform(&turn);
            }
        }
    }

    VARIANT_BOOL drawn = VARIANT_TRUE;
    const HRESULT told = canvas->get_TextDrawn(&drawn);
    if (count != 0 && told == S_OK && (record.kind == c_KindArea || record.kind == c_KindBox) &&
        m_bShowOverflowMarker && !drawn)
        *pbComplete = VARIANT_FALSE;
    *paths = found.Detach();
    return S_OK;
}

}  // namespace ZKR
