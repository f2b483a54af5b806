// The symbol base's bounds query: host geometries are converted without a
// clip; a multipoint asks its first marker once and moves that rectangle to
// every other point.
#include "core/symbol/SymbolSupport.h"
#include "core/symbol/ZKRSymbol.h"
#include "qoncore/Assert.h"

namespace ZKR {

using namespace SymbolSupport;

// Tries the input as a host geometry, then as an engine geometry, then as an enumerator, and hands
// what it finds to the effect step. The results are merged into one rectangle, which stays empty
// with S_OK when the symbol is disabled or there is nothing to measure.
HRESULT ZKRSymbol::FilterAndQueryBounds(IZKRCanvas* piCanvas, IUnknown* piSymbolGeometry,
                                        zoltZKRBoundsType type, LONG flags, Trelmar::DRect* pRect) {
    if (!(piCanvas && piSymbolGeometry)) {
        ZOLT_REPORT("piCanvas && piSymbolGeometry");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(pRect);
    // Emptied before the enabled test because the routines below only extend the rectangle; a
    // value left by the caller would otherwise end up in the answer.
    pRect->SetEmpty();
    if (!m_enabled)
        return S_OK;

    if (ComPtr<IGeometry> host = QueryAs<IGeometry>(piSymbolGeometry)) {
        Trelmar::DRect envelope;
        GetEnvelope(host.Get(), envelope);
        if (envelope.IsEmpty())
            return S_OK;
        ComPtr<IZKRGeometry> converted;
        // The null clip matters: a geometry cut to the visible part would give bounds that are too
        // small.
        const HRESULT hr = ConvertHostGeometry(piCanvas, host.Get(), nullptr, &converted);
        if (FAILED(hr))
            return hr;
        if (!converted)
            return S_OK;
        return FilterAndQueryZKRGeometryBounds(piCanvas, converted.Get(), type, flags, pRect);
    }
    if (ComPtr<IZKRGeometry> geometry = QueryAs<IZKRGeometry>(piSymbolGeometry))
        return FilterAndQueryZKRGeometryBounds(piCanvas, geometry.Get(), type, flags, pRect);
    ComPtr<IZKRGeometryEnumerator> enumerator = QueryAs<IZKRGeometryEnumerator>(piSymbolGeometry);
    if (!enumerator)
        return ZKR_E_UNSUPPORTEDGEOMETRY;
    HRESULT hr = enumerator->Reset();
    if (FAILED(hr))
        return hr;
    for (;;) {
        ComPtr<IZKRGeometry> next;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = enumerator->Next(next.Put(), &fetched);
        if (FAILED(hr) || !fetched)
            return hr;  // the end answers with the code of the last Next
        // Each geometry extends the same rectangle, so a failure midway leaves the union of the
        // earlier ones in it. S_FALSE is a success code and does not end the walk.
        const HRESULT query =
            FilterAndQueryZKRGeometryBounds(piCanvas, next.Get(), type, flags, pRect);
        if (FAILED(query))
            return query;
    }
}

// Runs the effect on device coordinates and measures each geometry it puts out, with the canvas
// transformation reset meanwhile. Without an effect, or in a mode with the bracket wire bit, the
// geometry is measured directly under the canvas's own transformation.
HRESULT ZKRSymbol::FilterAndQueryZKRGeometryBounds(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                                   zoltZKRBoundsType type, LONG flags,
                                                   Trelmar::DRect* bounds) {
    IZKRGeometry* piSymbolGeometry = geometry;
    ZOLT_CHECK_POINTER(piSymbolGeometry);
    LONG modes = 0;
    HRESULT hr = canvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    if (!m_ipEffect || (modes & zoltZKRBracketWire))
        return QueryZKRGeometryBounds(canvas, geometry, type, flags, bounds);

    Trelmar::Transformation2D t;
    hr = CanvasTransformation(canvas, &t);
    if (FAILED(hr))
        return hr;
    // Starts as the caller's geometry, which is enough under an identity transformation. Otherwise
    // a mapped copy takes its place, so the caller's object is not transformed.
    ComPtr<IZKRGeometry> device(geometry);
    if (!t.IsIdentity()) {
        hr = TransformedCopy(geometry, t, &device);
        if (FAILED(hr))
            return hr;
    }
    ComPtr<ICancelTracker> tracker = CanvasCancelTracker(canvas);
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    ComPtr<IZKRGeometryEnumerator> output;
    hr = m_ipEffect->Apply(device.Get(), nullptr, tracker.Get(), 0.0, tolerance, output.Put());
    // An effect that rejects the geometry with E_INVALIDARG yields S_FALSE, so an enumeration in
    // the caller goes on with the next geometry. Other failures are passed up, and a success
    // without output leaves the bounds as they were.
    if (FAILED(hr) || !output)
        return hr == E_INVALIDARG ? S_FALSE : hr;

    std::optional<GraphicStateGuard> pushed;
    // The push comes before the reset so that the guard can bring the caller's transformation back
    // on every return below. An identity transformation needs no push, since resetting it changes
    // nothing.
    hr = PushLocalState(canvas, !t.IsIdentity(), &pushed);
    if (FAILED(hr))
        return hr;
    // The effect's output is already in device units. With a scale of 2, x = 10 has become 20, and
    // a canvas still scaling would make it 40.
    canvas->ResetTransformation();
    for (;;) {
        ComPtr<IZKRGeometry> next;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = output->Next(next.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (!fetched)
            return S_OK;
        hr = QueryZKRGeometryBounds(canvas, next.Get(), type, flags, bounds);
        if (FAILED(hr))
            return hr;
    }
}

// Measures one geometry by its kind through the symbol's hooks, without looking at the effect.
// Paths are measured one by one; for a multipoint the hook runs only for the first point.
HRESULT ZKRSymbol::QueryZKRGeometryBounds(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                          zoltZKRBoundsType type, LONG flags,
                                          Trelmar::DRect* bounds) {
    IZKRGeometry* piGmt = geometry;
    ZOLT_CHECK_POINTER(piGmt);
    LONG kind = zoltZKRGeometryTypeNull;
    HRESULT hr = geometry->get_GeometryType(&kind);
    if (FAILED(hr))
        return hr;
    // The caller's rectangle is only extended, and only once everything worked.
    Trelmar::DRect local;
    if (kind == zoltZKRGeometryTypePath) {
        hr = QueryPathBounds(canvas, QueryAs<IZKRPath>(geometry).Get(), type, flags, &local);
        if (FAILED(hr))
            return hr;
    } else if (kind == zoltZKRGeometryTypeMultiPath) {
        ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(geometry);
        if (!multiPath)
            return E_NOINTERFACE;
        LONG count = 0;
        hr = multiPath->get_PathCount(&count);
        if (FAILED(hr))
            return hr;
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IZKRPath> path;
            hr = multiPath->get_Path(i, path.Put());
            if (FAILED(hr))
                return hr;
            Trelmar::DRect r;
            hr = QueryPathBounds(canvas, path.Get(), type, flags, &r);
            if (FAILED(hr))
                return hr;
            local.Union(r);
        }
    } else if (kind == zoltZKRGeometryTypeMultiPoint) {
        ComPtr<IZKRMultiPoint> multiPoint = QueryAs<IZKRMultiPoint>(geometry);
        if (!multiPoint)
            return E_NOINTERFACE;
        ComPtr<IZKRPointEnum> points;
        hr = multiPoint->get_Points(points.Put());
        if (FAILED(hr))
            return hr;
        if (!points)
            return S_OK;
        Trelmar::DPoint previous;
        VARIANT_BOOL valid = VARIANT_FALSE;
        hr = points->First(&previous, &valid);
        if (FAILED(hr))
            return hr;
        if (!valid)
            return S_OK;
        Trelmar::Transformation2D identity;
        // The hook takes a non-const pointer, so it gets its own copy; `previous` must keep the
        // exact point that the first offset is measured from.
        Trelmar::DPoint first = previous;
        Trelmar::DRect r;
        hr = QueryBoundsAtPoint(canvas, &first, type, &identity, flags, &r);
        if (FAILED(hr))
            return hr;
        // The other markers would share this empty rectangle, so there is nothing to add and the
        // remaining points are not read.
        if (r.IsEmpty())
            return S_OK;
        local = r;
        // Every marker has the first one's bounds, moved to its point.
        Trelmar::DPoint p;
        for (hr = points->Next(&p, &valid); SUCCEEDED(hr) && valid; hr = points->Next(&p, &valid)) {
            // The offset is taken from the previous point, not the first, because r has already
            // moved there. With points at x = 10, 15 and 17 and a first rectangle from 8 to 12, r
            // goes to 13 to 17, then 15 to 19, and the union spans 8 to 19.
            r.Offset(p.x - previous.x, p.y - previous.y);
            local.Union(r);
            previous = p;
        }
        // The loop ends both at the last point and on a failed Next; only the failure returns
        // here, and the partial union is dropped.
        if (FAILED(hr))
            return hr;
    } else {
        return ZKR_E_UNSUPPORTEDGEOMETRY;
    }
    // A null rectangle is accepted at this point: the hooks have run and their failures were
    // reported, but the measurement goes nowhere.
    if (bounds)
        bounds->Union(local);
    return S_OK;
}

}  // namespace ZKR
