// The symbol base's visual snapping: the snap system filters the geometry
// first, then the symbol stores its symbolised geometry (request type 2)
// and, unless that completed the snap, the plain geometry (request type 1)
// in page space.
#include "core/symbol/SymbolSupport.h"
#include "core/symbol/ZKRSymbol.h"
#include "qoncore/Assert.h"

namespace ZKR {

using namespace SymbolSupport;

// Answers a snap query in page space: the snap system's filter picks the request types, and
// VisualSnapZKRGeometry breaks geometries into paths and points for the symbol's own snapping
// calls. The handled flag links the two methods, telling the first whether the symbol dealt with a
// geometry itself or whether it still has to be stored or left to the plain request. S_FALSE is
// returned for a disabled symbol, for geometry the filter turns away and for an effect whose
// output was walked to its end.
HRESULT ZKRSymbol::FilterAndVisualSnap(IZKRSnapSystem2D* snapSystem, IUnknown* geometry,
                                       LONG flags) {
    if (!m_enabled)
        return S_FALSE;
    ComPtr<IZKRGeometry> ipZKRGeom = QueryAs<IZKRGeometry>(geometry);
    if (!ipZKRGeom) {
        // Host geometries and enumerators are not served here.
        ZOLT_REPORT("ipZKRGeom");
        ZOLT_REPORT("ipSymbolGeometry");
        return E_POINTER;
    }
    ComPtr<IZKRSnapSystem2DInternal2> ipSnapSystemInternal =
        QueryAs<IZKRSnapSystem2DInternal2>(snapSystem);
    if (!ipSnapSystemInternal) {
        ZOLT_REPORT("ipSnapSystemInternal");
        return E_POINTER;
    }
    double factor = 1.0;
    double value = 0.0;
    // The same pair widens the filter here and the effect's clip rectangle further down.
    CombinedInflatePair(&factor, &value);
    zoltZKRSnapRequestType requestType = zoltZKRSnapRequestTypeNone;
    // Anything but S_OK counts as filtered out, so a failing filter also ends in S_FALSE and its
    // code is not passed on.
    if (ipSnapSystemInternal->Filter(ipZKRGeom.Get(), factor, value, &requestType) != S_OK)
        return S_FALSE;

    Trelmar::Transformation2D m;
    ipSnapSystemInternal->get_MapToPageMatrix(&m);
    // Stays the original geometry under an identity matrix; both forms are kept because the plain
    // request stores them together.
    ComPtr<IZKRGeometry> page(ipZKRGeom);
    HRESULT hr = S_OK;
    if (!m.IsIdentity()) {
        hr = TransformedCopy(ipZKRGeom.Get(), m, &page);
        if (FAILED(hr))
            return hr;
    }
    ComPtr<IZKRCanvas> ipCanvas;
    snapSystem->get_ZKRCanvas(ipCanvas.Put());
    if (!ipCanvas) {
        ZOLT_REPORT_MSG("ipCanvas", "Canvas is null pointer");
        return E_POINTER;
    }
    // The guard must live until the method returns, since the snapping calls below work with the
    // reset canvas.
    std::optional<GraphicStateGuard> pushed;
    hr = PushLocalState(ipCanvas.Get(), !m.IsIdentity(), &pushed);
    if (FAILED(hr))
        return hr;
    // The geometry is already in page coordinates, so a transformation left on the canvas would
    // move it a second time.
    ipCanvas->ResetTransformation();
    ComPtr<ICancelTracker> tracker;
    snapSystem->get_CancelTracker(tracker.Put());

    // The request type is a bit mask. A value of 3 runs the symbol part and then the plain part,
    // while 1 skips straight to the plain part.
    if (requestType & zoltZKRSnapRequestTypeSymbol) {
        // The current type is announced before any geometry of that request is stored, and again
        // when the plain request begins.
        ipSnapSystemInternal->put_CurrentSnapRequestType(zoltZKRSnapRequestTypeSymbol);
        if (m_ipEffect) {
            double tolerance = 0.0;
            ipCanvas->get_Tolerance(&tolerance);
            Trelmar::DRect clip = VisibleBounds(ipCanvas.Get());
            // Widening the visible bounds keeps effect output that lies just outside the view but
            // within the snapping margin.
            clip.Inflate(factor, value);
            ComPtr<IZKRGeometryEnumerator> output;
            hr = m_ipEffect->Apply(page.Get(), &clip, tracker.Get(), 0.0, tolerance, output.Put());
            // E_INVALIDARG from the effect means nothing to snap, not an error; success without
            // output returns the effect's success code.
            if (FAILED(hr) || !output)
                return hr == E_INVALIDARG ? S_FALSE : hr;
            for (;;) {
                ComPtr<IZKRGeometry> next;
                VARIANT_BOOL fetched = VARIANT_FALSE;
                hr = output->Next(next.Put(), &fetched);
                if (FAILED(hr))
                    return hr;
                if (!fetched)
                    return S_FALSE;  // the plain geometry is not served on this road
                // Starts false for each output geometry, so one that was handled does not stop the
                // next from being stored.
                SHORT handled = VARIANT_FALSE;
                hr = VisualSnapZKRGeometry(snapSystem, next.Get(), flags, &handled);
                if (FAILED(hr))
                    return hr;
                if (!handled) {
                    // Effect output has no counterpart among the source geometries, so null is
                    // passed in the place where the plain request gives the original.
                    hr = ipSnapSystemInternal->AddSnapGeometry(nullptr, next.Get());
                    if (FAILED(hr))
                        return hr;
                }
            }
        }
        SHORT handled = VARIANT_FALSE;
        hr = VisualSnapZKRGeometry(snapSystem, page.Get(), flags, &handled);
        if (FAILED(hr))
            return hr;
        // Without an effect, an unhandled geometry is not added here. It is stored only if the
        // plain request bit is set as well.
        if (handled)
            return S_OK;
    }
    if (requestType & zoltZKRSnapRequestTypeGeometry) {
        ipSnapSystemInternal->put_CurrentSnapRequestType(zoltZKRSnapRequestTypeGeometry);
        hr = ipSnapSystemInternal->AddSnapGeometry(ipZKRGeom.Get(), page.Get());
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Passes handled through to the path and point calls without writing it, so the caller must
// initialise it. It keeps that value when there are no paths or points.
HRESULT ZKRSymbol::VisualSnapZKRGeometry(IZKRSnapSystem2D* snapSystem, IZKRGeometry* geometry,
                                         LONG flags, SHORT* handled) {
    IZKRGeometry* piGmt = geometry;
    ZOLT_CHECK_POINTER(piGmt);
    ComPtr<ICancelTracker> tracker;
    snapSystem->get_CancelTracker(tracker.Put());
    // Cancellation is polled once per geometry, not between its paths or points; without a tracker
    // the work simply goes on.
    if (tracker) {
        VARIANT_BOOL stop = VARIANT_FALSE;
        tracker->Continue(&stop);
        if (stop)
            return ZKR_E_CANCELED;
    }
    LONG kind = zoltZKRGeometryTypeNull;
    HRESULT hr = geometry->get_GeometryType(&kind);
    if (FAILED(hr))
        return hr;
    if (kind == zoltZKRGeometryTypePath)
        return VisualSnapPathImpl(snapSystem, QueryAs<IZKRPath>(geometry).Get(), flags, handled);
    if (kind == zoltZKRGeometryTypeMultiPath) {
        ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(geometry);
        if (!multiPath)
            return E_NOINTERFACE;
        LONG count = 0;
        hr = multiPath->get_PathCount(&count);
        if (FAILED(hr))
            return hr;
        // All paths share one handled flag, and the loop does not stop when a path sets it.
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IZKRPath> path;
            hr = multiPath->get_Path(i, path.Put());
            if (SUCCEEDED(hr))
                hr = VisualSnapPathImpl(snapSystem, path.Get(), flags, handled);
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
        VARIANT_BOOL hasValues = VARIANT_FALSE;
        multiPoint->get_ZAware(&hasValues);
        // Normalised once for the whole multipoint; when false, each point is snapped with a value
        // of 0.0.
        const SHORT hasPointValue = hasValues ? VARIANT_TRUE : VARIANT_FALSE;
        Trelmar::DPoint p;
        VARIANT_BOOL valid = VARIANT_FALSE;
        for (hr = points->First(&p, &valid); SUCCEEDED(hr) && valid;
             hr = points->Next(&p, &valid)) {
            // Reset for each point so that a query that writes nothing cannot leave the previous
            // point's value behind. The query has to come before Next moves the enumerator on.
            double pointValue = 0.0;
            if (hasPointValue)
                points->Query10(&pointValue);
            Trelmar::DPoint at = p;
            // A marker that fails, or cancels, ends the walk with its code.
            const HRESULT snapped = VisualSnapPointImpl(snapSystem, &at, pointValue, hasPointValue,
                                                        nullptr, flags, handled);
            if (FAILED(snapped))
                return snapped;
        }
        // Tells a failed enumeration from a finished one, as both end the loop.
        return FAILED(hr) ? hr : S_OK;
    }
    return ZKR_E_UNSUPPORTEDGEOMETRY;
}

}  // namespace ZKR
