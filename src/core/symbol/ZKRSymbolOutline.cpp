// The symbol base's outline query: outlines are computed with the canvas
// transformation reset, after the caller's transformation was applied.
#include "core/symbol/SymbolSupport.h"
#include "core/symbol/ZKRSymbol.h"
#include "qoncore/Assert.h"

namespace ZKR {

using namespace SymbolSupport;

// Sorts the incoming object into host geometry, single geometry or enumerator, then sends each
// geometry through QueryZKRGeometryOutline, which applies the caller's transformation and the
// geometric effect. QueryZKRGeometryOutlineImpl finally splits each result into paths and points
// for the outline calls. Because the transformation is already in the coordinates by then, that
// last stage is given an identity. The first failing code ends the walk, and nothing here undoes
// what earlier geometries contributed.
HRESULT ZKRSymbol::QueryOutlineImpl(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                                    IUnknown* piSymbolGeometry,
                                    Trelmar::Transformation2D* transform) {
    if (!(piOutlinePath && piSymbolGeometry)) {
        ZOLT_REPORT("piOutlinePath && piSymbolGeometry");
        return E_POINTER;
    }
    // A disabled symbol succeeds and leaves the outline path untouched.
    if (!m_enabled)
        return S_OK;
    // Host geometry is tested first, so an object that offers several of these interfaces takes
    // the conversion road.
    if (ComPtr<IGeometry> host = QueryAs<IGeometry>(piSymbolGeometry)) {
        Trelmar::DRect envelope;
        GetEnvelope(host.Get(), envelope);
        // An empty envelope succeeds before the canvas is checked, so a null canvas is accepted in
        // this case.
        if (envelope.IsEmpty())
            return S_OK;
        IZKRCanvas* piCanvas = canvas;
        ZOLT_CHECK_POINTER(piCanvas);
        ComPtr<IZKRGeometry> converted;
        const HRESULT hr = ConvertHostGeometry(canvas, host.Get(), nullptr, &converted);
        if (FAILED(hr))
            return hr;
        // Conversion may succeed without giving an object; that counts as nothing to outline.
        if (!converted)
            return S_OK;
        return QueryZKRGeometryOutline(piOutlinePath, canvas, converted.Get(), transform);
    }
    if (ComPtr<IZKRGeometry> geometry = QueryAs<IZKRGeometry>(piSymbolGeometry))
        return QueryZKRGeometryOutline(piOutlinePath, canvas, geometry.Get(), transform);
    ComPtr<IZKRGeometryEnumerator> enumerator = QueryAs<IZKRGeometryEnumerator>(piSymbolGeometry);
    if (!enumerator)
        return ZKR_E_UNSUPPORTEDGEOMETRY;
    // The walk starts wherever the enumerator currently stands, since it is not reset here. An
    // S_FALSE from the effect road passes the FAILED test and is dropped, so an enumerator ends in
    // S_OK where the same geometry passed alone would answer S_FALSE.
    for (;;) {
        ComPtr<IZKRGeometry> next;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        HRESULT hr = enumerator->Next(next.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (!fetched)
            return S_OK;
        hr = QueryZKRGeometryOutline(piOutlinePath, canvas, next.Get(), transform);
        if (FAILED(hr))
            return hr;
    }
}

HRESULT ZKRSymbol::QueryZKRGeometryOutline(IZKRMultiPath* outline, IZKRCanvas* canvas,
                                           IZKRGeometry* geometry,
                                           Trelmar::Transformation2D* transform) {
    IZKRGeometry* piSymbolGeometry = geometry;
    ZOLT_CHECK_POINTER(piSymbolGeometry);
    // The outline's own check does not name the canvas, but every step below needs it.
    IZKRCanvas* piCanvas = canvas;
    ZOLT_CHECK_POINTER(piCanvas);
    // Holds the caller's geometry itself until a transformation other than identity replaces it
    // with the transformed copy.
    ComPtr<IZKRGeometry> shape(geometry);
    HRESULT hr = S_OK;
    if (transform && !transform->IsIdentity()) {
        hr = TransformedCopy(geometry, *transform, &shape);
        if (FAILED(hr))
            return hr;
    }
    // Read before the reset below wipes it. It is not applied to the shape; it only tells
    // PushLocalState whether the canvas had a transformation.
    Trelmar::Transformation2D t;
    hr = CanvasTransformation(canvas, &t);
    if (FAILED(hr))
        return hr;
    LONG modes = 0;
    hr = canvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    Trelmar::Transformation2D identity;
    // Declared at method level so that the guard outlives the outline calls on both roads.
    std::optional<GraphicStateGuard> pushed;
    // The effect is bypassed when there is none or when the canvas has the zoltZKRBracketWire mode
    // bit set; the shape is then outlined as it is.
    if (!m_ipEffect || (modes & zoltZKRBracketWire)) {
        hr = PushLocalState(canvas, !t.IsIdentity(), &pushed);
        if (FAILED(hr))
            return hr;
        canvas->ResetTransformation();
        return QueryZKRGeometryOutlineImpl(outline, canvas, shape.Get(), &identity);
    }

    ComPtr<ICancelTracker> tracker = CanvasCancelTracker(canvas);
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    ComPtr<IZKRGeometryEnumerator> output;
    // The tolerance is read and the effect applied before the reset, so the tolerance is the one
    // the canvas gives under its own transformation.
    hr = m_ipEffect->Apply(shape.Get(), nullptr, tracker.Get(), 0.0, tolerance, output.Put());
    // An effect that rejects the geometry with E_INVALIDARG yields S_FALSE instead of an error.
    // Success without an enumerator returns the effect's own success code.
    if (FAILED(hr) || !output)
        return hr == E_INVALIDARG ? S_FALSE : hr;
    hr = PushLocalState(canvas, !t.IsIdentity(), &pushed);
    if (FAILED(hr))
        return hr;
    canvas->ResetTransformation();
    for (;;) {
        ComPtr<IZKRGeometry> next;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = output->Next(next.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        // Running out of effect output is reported as S_FALSE, a success code, so callers must
        // test with FAILED and not compare with S_OK.
        if (!fetched)
            return S_FALSE;
        hr = QueryZKRGeometryOutlineImpl(outline, canvas, next.Get(), &identity);
        if (FAILED(hr))
            return hr;
    }
}

HRESULT ZKRSymbol::QueryZKRGeometryOutlineImpl(IZKRMultiPath* outline, IZKRCanvas* canvas,
                                               IZKRGeometry* geometry,
                                               Trelmar::Transformation2D* transform) {
    IZKRGeometry* piGeom = geometry;
    ZOLT_CHECK_POINTER(piGeom);
    LONG kind = zoltZKRGeometryTypeNull;
    HRESULT hr = geometry->get_GeometryType(&kind);
    if (FAILED(hr))
        return hr;
    if (kind == zoltZKRGeometryTypePath)
        return QueryZKRPathOutline(outline, canvas, QueryAs<IZKRPath>(geometry).Get(), transform);
    if (kind == zoltZKRGeometryTypeMultiPath) {
        ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(geometry);
        if (!multiPath)
            return E_NOINTERFACE;
        LONG count = 0;
        hr = multiPath->get_PathCount(&count);
        if (FAILED(hr))
            return hr;
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IZKRPath> path;
            // A failed fetch skips the outline call and leaves through the same exit as a failed
            // outline.
            hr = multiPath->get_Path(i, path.Put());
            if (SUCCEEDED(hr))
                hr = QueryZKRPathOutline(outline, canvas, path.Get(), transform);
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    }
    if (kind == zoltZKRGeometryTypeMultiPoint) {
        ComPtr<IZKRMultiPoint> multiPoint = QueryAs<IZKRMultiPoint>(geometry);
        if (!multiPoint)
            return E_NOINTERFACE;
        ComPtr<IZKRPointEnum> points;
        hr = multiPoint->get_Points(points.Put());
        if (FAILED(hr))
            return hr;
        if (!points)
            return S_OK;
        Trelmar::DPoint p;
        VARIANT_BOOL valid = VARIANT_FALSE;
        for (hr = points->First(&p, &valid); SUCCEEDED(hr) && valid;
             hr = points->Next(&p, &valid)) {
            // The callee gets a copy through its non-const pointer, so it cannot disturb the point
            // the enumerator fills.
            Trelmar::DPoint at = p;
            const HRESULT added = QueryOutlineAtPoint(outline, canvas, &at, transform);
            if (FAILED(added))
                return added;
        }
        // The loop ends both on exhaustion and on a failing First or Next; only the latter is
        // passed on.
        return FAILED(hr) ? hr : S_OK;
    }
    return ZKR_E_UNSUPPORTEDGEOMETRY;
}

}  // namespace ZKR
