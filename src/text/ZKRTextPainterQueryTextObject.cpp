// Where and at what angle the painter would place its text for a geometry,
// in the caller's coordinates, without drawing it.
#include "text/TextQueryScope.h"
#include "text/ZKRTextPainter.h"

namespace ZKR {

// Takes one of three routes: the geometry's bounds for areas, the background's answer when it
// handles the text, and otherwise a layout whose box is mapped back. All five pointers are
// required.
HRESULT ZKRTextPainter::QueryTextObject(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                        zoltGeometryType type, Trelmar::DRect* bounds,
                                        Trelmar::DPoint* anchor, double* angle) {
    if (!canvas || !geometry || !bounds || !anchor || !angle)
        return E_POINTER;
    if (type == zoltGeometryPolygon || type == zoltGeometryEnvelope) {
        // No layout is needed here: bounds from (0, 0) to (10, 4) give the anchor (5, 2).
        Trelmar::DRect r;
        const HRESULT hr = geometry->QueryBounds(&r);
        if (FAILED(hr))
            return hr;
        *bounds = r;
        *anchor = r.Center();
        *angle = 0.0;
        return S_OK;
    }
    VARIANT_BOOL handlesText = VARIANT_FALSE;
    if (m_ipBackground && SUCCEEDED(m_ipBackground->get_HandlesText(&handlesText)) && handlesText) {
        // Must come before the query, which is not passed the geometry.
        m_ipBackground->SetTextGeometry(geometry, type);
        HRESULT hr = m_ipBackground->QueryTextObject(canvas, this, bounds, anchor, angle);
        if (FAILED(hr))
            return hr;
        Trelmar::Transformation2D t;
        hr = canvas->get_Transformation(&t);
        if (FAILED(hr))
            return hr;
        // The background answers in the canvas's transformed coordinates; the inverse brings box
        // and anchor back to the caller's. The angle is passed on as given.
        const Trelmar::Transformation2D back = t.Inverse();
        *bounds = back.ApplyToRect(*bounds);
        *anchor = back.Apply(*anchor);
        return S_OK;
    }

    const double queryAngle = m_bOwnRotation ? TextRotation() : m_geometryRotation;
    const bool multipoint = QueryAs<IZKRMultiPoint>(geometry) != nullptr;
    TextQueryScope scope(*this, canvas);
    // A multipoint is laid out at angle 0, though `queryAngle` is still what gets reported below.
    HRESULT hr = scope.Prepare(geometry, type, 0, multipoint ? 0.0 : queryAngle);
    if (FAILED(hr))
        return hr;
    if (!scope.HasText())
        return E_FAIL;
    const TextObjectParameters& record = scope.Record();
    Trelmar::Transformation2D t;
    hr = canvas->get_Transformation(&t);
    if (FAILED(hr))
        return hr;
    Trelmar::Transformation2D m = t.Inverse();
    Trelmar::DRect r;
    double a = 0.0;
    if (record.kind == c_KindLine) {
        // Text along a line has no single box to turn, so its overall bounds are used and the
        // angle stays 0.
        hr = QueryBounds(canvas, geometry, type, zoltZKRBoundsType{0}, &r);
        if (FAILED(hr))
            return hr;
    } else {
        r = record.kind == c_KindArea
                ? Trelmar::DRect(record.x, record.y, record.width, record.height)
                : Trelmar::DRect(0.0, 0.0, record.width, record.height);
        a = queryAngle;
        // The right factor applies first: the box is placed by `record.box`, then taken out of the
        // canvas's transformation.
        m = m * record.box;
    }
    *bounds = m.ApplyToRect(r);
    *anchor = r.IsEmpty() ? r.Center() : m.Apply(r.Center());
    *angle = a;
    return S_OK;
}

}  // namespace ZKR
