// The symbol base's hit test: host geometries are rejected by their grown
// envelope before they are converted, multipaths and multipoints by their
// grown bounds before any hook runs.
#include "core/canvas/GraphicStateGuard.h"
#include "core/symbol/SymbolSupport.h"
#include "core/symbol/ZKRSymbol.h"
#include "qoncore/Assert.h"

namespace ZKR {

using namespace SymbolSupport;

// Decides whether a device point lies on the symbol as drawn, within a tolerance. FilterAndHitTest
// clears the answer, sorts the object into host geometry, engine geometry or enumerator, and
// passes each engine geometry to FilterAndHitTestZKRGeometry. That method runs the effect in
// device space when there is one and hands its output, or else the plain geometry, to
// HitTestZKRGeometry, which picks the hook by geometry type. The answer travels in the result
// value and loops end at the first hit; the return code alone does not tell a hit from a miss.
HRESULT ZKRSymbol::FilterAndHitTest(Trelmar::DPoint* pPoint, double tolerance, IZKRCanvas* piCanvas,
                                    IUnknown* piSymbolGeometry, LONG flags, SHORT* pbYesNo) {
    // Cleared before the arguments are checked, so a call refused for a null argument still leaves
    // a miss behind.
    if (pbYesNo)
        *pbYesNo = VARIANT_FALSE;
    if (!(pPoint && piCanvas && piSymbolGeometry)) {
        ZOLT_REPORT("pPoint && piCanvas && piSymbolGeometry");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(pbYesNo);
    // A disabled symbol is not drawn, so it cannot be hit.
    if (!m_enabled)
        return S_FALSE;

    if (ComPtr<IGeometry> host = QueryAs<IGeometry>(piSymbolGeometry)) {
        Trelmar::Transformation2D t;
        HRESULT hr = CanvasTransformation(piCanvas, &t);
        if (FAILED(hr))
            return hr;
        Trelmar::DRect envelope;
        GetEnvelope(host.Get(), envelope);
        // Checked before the growth below, which could give an empty envelope an area and let the
        // point fall inside it.
        if (envelope.IsEmpty())
            return S_FALSE;
        // The point is in device space, so the envelope is mapped there first and then grown by
        // the pair, which is in device units too.
        envelope = t.ApplyToRect(envelope);
        double factor = 1.0;
        double value = 0.0;
        hr = QueryInflateCoefsImpl(&factor, &value);
        if (FAILED(hr))
            return hr;
        // With a device range of 100 to 200, factor 1, value 3 and tolerance 2, the range becomes
        // 95 to 205: a point at 97 goes on to the exact test, one at 94 is rejected without a
        // conversion.
        envelope.Inflate(factor, value + tolerance);
        if (!envelope.Contains(*pPoint))
            return S_FALSE;
        Trelmar::DRect clip = VisibleBounds(piCanvas);
        // The tolerance widens the clip as well, so a part just outside the visible area but still
        // within reach of the point is not cut away in the conversion.
        clip.Inflate(1.0, value + tolerance);
        clip = MapBack(clip, t);
        ComPtr<IZKRGeometry> converted;
        hr = ConvertHostGeometry(piCanvas, host.Get(), &clip, &converted);
        if (FAILED(hr))
            return hr;
        if (!converted)
            return S_FALSE;
        return FilterAndHitTestZKRGeometry(pPoint, tolerance, piCanvas, converted.Get(), flags,
                                           pbYesNo);
    }
    if (ComPtr<IZKRGeometry> geometry = QueryAs<IZKRGeometry>(piSymbolGeometry))
        return FilterAndHitTestZKRGeometry(pPoint, tolerance, piCanvas, geometry.Get(), flags,
                                           pbYesNo);
    ComPtr<IZKRGeometryEnumerator> enumerator = QueryAs<IZKRGeometryEnumerator>(piSymbolGeometry);
    if (!enumerator)
        return ZKR_E_UNSUPPORTEDGEOMETRY;
    for (;;) {
        ComPtr<IZKRGeometry> next;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        HRESULT hr = enumerator->Next(next.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        // The list ended without a hit; an empty enumerator is a miss, not an error.
        if (!fetched)
            return S_FALSE;
        hr = FilterAndHitTestZKRGeometry(pPoint, tolerance, piCanvas, next.Get(), flags, pbYesNo);
        if (FAILED(hr))
            return hr;
        // The value is tested rather than hr, because a miss comes back as S_FALSE, which is also
        // a success code.
        if (*pbYesNo)
            return S_OK;
    }
}

// Needs a valid canvas and result pointer, which FilterAndHitTest has checked. The result must
// already be false on entry, since some roads out of here, such as an effect with no output, do
// not write it.
HRESULT ZKRSymbol::FilterAndHitTestZKRGeometry(Trelmar::DPoint* point, double tolerance,
                                               IZKRCanvas* canvas, IZKRGeometry* geometry,
                                               LONG flags, SHORT* result) {
    IZKRGeometry* piSymbolGeometry = geometry;
    ZOLT_CHECK_POINTER(piSymbolGeometry);
    LONG modes = 0;
    HRESULT hr = canvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    // Without an effect, or in the mode that bypasses it, the hooks test the geometry under the
    // canvas's current transformation.
    if (!m_ipEffect || (modes & zoltZKRBracketWire))
        return HitTestZKRGeometry(point, tolerance, canvas, geometry, flags, result);

    Trelmar::Transformation2D t;
    hr = CanvasTransformation(canvas, &t);
    if (FAILED(hr))
        return hr;
    ComPtr<IZKRGeometry> device(geometry);
    if (!t.IsIdentity()) {
        // A copy is always made here, because the geometry may be the caller's own and a hit test
        // must not move it.
        hr = TransformedCopy(geometry, t, &device);
        if (FAILED(hr))
            return hr;
    }
    ComPtr<ICancelTracker> tracker = CanvasCancelTracker(canvas);
    double canvasTolerance = 0.0;
    canvas->get_Tolerance(&canvasTolerance);
    Trelmar::DRect clip = VisibleBounds(canvas);
    double factor = 1.0;
    double value = 0.0;
    // The effect's input is clipped with the joined pair, as when drawing, so that both work from
    // the same parts.
    CombinedInflatePair(&factor, &value);
    clip.Inflate(factor, value);
    ComPtr<IZKRGeometryEnumerator> output;
    hr = m_ipEffect->Apply(device.Get(), &clip, tracker.Get(), 0.0, canvasTolerance, output.Put());
    // E_INVALIDARG counts as a miss, so an enumeration in FilterAndHitTest goes on to its next
    // geometry instead of stopping with an error.
    if (FAILED(hr))
        return hr == E_INVALIDARG ? S_FALSE : hr;
    if (!output)
        return S_FALSE;  // nothing was made, so nothing can be hit

    // Held outside the loop so that the local state lasts for all the output parts and is given up
    // on every return below. It is requested only when there is a transformation to undo.
    std::optional<GraphicStateGuard> pushed;
    hr = PushLocalState(canvas, !t.IsIdentity(), &pushed);
    if (FAILED(hr))
        return hr;
    // The effect's output is in device space, so the hooks must not map it a second time.
    canvas->ResetTransformation();
    for (;;) {
        ComPtr<IZKRGeometry> next;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = output->Next(next.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (!fetched)
            return S_FALSE;
        // Calls the dispatch directly; going back through the filter method would apply the effect
        // to its own output.
        hr = HitTestZKRGeometry(point, tolerance, canvas, next.Get(), flags, result);
        if (FAILED(hr))
            return hr;
        if (*result)
            return S_OK;
    }
}

// Dispatches by geometry type. Paths and multipoints are handed on; a multipath leaves the switch
// and is tested below, first by its bounds and then path by path.
HRESULT ZKRSymbol::HitTestZKRGeometry(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                                      IZKRGeometry* geometry, LONG flags, SHORT* result) {
    IZKRGeometry* piGeom = geometry;
    ZOLT_CHECK_POINTER(piGeom);
    LONG type = zoltZKRGeometryTypeNull;
    HRESULT hr = geometry->get_GeometryType(&type);
    if (FAILED(hr))
        return hr;
    switch (type) {
        case zoltZKRGeometryTypePath:
            return HitTestPathImpl(point, tolerance, canvas, QueryAs<IZKRPath>(geometry).Get(),
                                   flags, result);
        case zoltZKRGeometryTypeMultiPoint:
            return HitTestMultiPoint(point, tolerance, canvas,
                                     QueryAs<IZKRMultiPoint>(geometry).Get(), flags, result);
        case zoltZKRGeometryTypeMultiPath:
            break;
        default:
            return ZKR_E_UNSUPPORTEDGEOMETRY;
    }
    *result = VARIANT_FALSE;
    ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(geometry);
    if (!multiPath)
        return E_NOINTERFACE;
    Trelmar::Transformation2D t;
    hr = CanvasTransformation(canvas, &t);
    if (FAILED(hr))
        return hr;
    Trelmar::DRect bounds;
    multiPath->QueryBounds15(&t, &bounds);
    double factor = 1.0;
    double value = 0.0;
    hr = QueryInflateCoefsImpl(&factor, &value);
    if (FAILED(hr))
        return hr;
    bounds.Inflate(factor, value);
    if (!bounds.Contains(*point))
        return S_FALSE;
    LONG count = 0;
    hr = multiPath->get_PathCount(&count);
    if (FAILED(hr))
        return hr;
    hr = S_OK;
    // Stops at the first path that is hit. A multipath with no paths returns S_OK with a false
    // result, so callers have to read the result and not the code.
    for (LONG i = 0; i < count && !*result; ++i) {
        ComPtr<IZKRPath> path;
        hr = multiPath->get_Path(i, path.Put());
        if (FAILED(hr))
            return hr;
        hr = HitTestPathImpl(point, tolerance, canvas, path.Get(), flags, result);
        if (FAILED(hr))
            return hr;
    }
    return hr;
}

// Rejects in two stages before any hook runs: the grown bounds of all the markers first, then each
// marker's own distance from the point.
HRESULT ZKRSymbol::HitTestMultiPoint(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                                     IZKRMultiPoint* multiPoint, LONG flags, SHORT* result) {
    *result = VARIANT_FALSE;
    ZOLT_CHECK_POINTER(multiPoint);
    double factor = 1.0;
    double value = 0.0;
    HRESULT hr = QueryInflateCoefsImpl(&factor, &value);
    if (FAILED(hr))
        return hr;
    Trelmar::Transformation2D t;
    hr = CanvasTransformation(canvas, &t);
    if (FAILED(hr))
        return hr;
    Trelmar::DRect bounds;
    multiPoint->QueryTransformedBounds(&t, &bounds);
    bounds.Inflate(factor, value + tolerance);
    if (!bounds.Contains(*point))
        return S_FALSE;
    // Only markers whose device position is near the point are tested.
    Trelmar::DRect search = Trelmar::DRect::FromPoint(*point);
    // The box around the point stands in for growing every marker. With the point at 50, value 4
    // and tolerance 1 it spans 45 to 55, so a marker at device position 44 is skipped.
    search.Inflate(1.0, value + tolerance);
    ComPtr<IZKRPointEnum> points;
    hr = multiPoint->get_Points(points.Put());
    if (FAILED(hr))
        return hr;
    if (!points)
        return S_FALSE;
    Trelmar::Transformation2D identity;
    Trelmar::DPoint markerPoint;
    VARIANT_BOOL valid = VARIANT_FALSE;
    for (hr = points->First(&markerPoint, &valid); SUCCEEDED(hr) && valid;
         hr = points->Next(&markerPoint, &valid)) {
        if (!search.Contains(t.Apply(markerPoint)))
            continue;
        // The hook takes a non-const pointer, so it gets a copy and the enumerator's point stays
        // as it was written.
        Trelmar::DPoint own = markerPoint;
        // The marker is passed in its own coordinates; the mapped position served only for the
        // search above. The identity is the marker's own transformation, not the canvas's.
        hr = HitTestPointImpl(point, tolerance, canvas, &own, &identity, flags, result);
        // Returned at once, because the loop's next step would overwrite hr and lose the error.
        if (FAILED(hr))
            return hr;
        if (*result)
            return S_OK;
    }
    // The loop ends either at the last marker or on a failed First or Next, and only the second is
    // an error.
    return FAILED(hr) ? hr : S_FALSE;
}

}  // namespace ZKR
