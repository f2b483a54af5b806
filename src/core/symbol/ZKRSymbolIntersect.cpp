// The symbol base's intersection test: the test geometry's envelope is
// taken once and compared with each geometry's grown bounds before any
// conversion or hook runs.
#include "core/symbol/SymbolSupport.h"
#include "core/symbol/ZKRSymbol.h"
#include "qoncore/Assert.h"

namespace ZKR {

using namespace SymbolSupport;

namespace {

// The geometry's device bounds (under w2p) grown by the pair and `extra`.
Trelmar::DRect GrownBounds(IZKRGeometry* geometry, const ZKRSymbol::IntersectTestParams& params,
                           double extra) {
    // The bounds are asked for under w2p so that the growth is added in device units and the
    // result can be compared with params.bbox. A range of 10 to 20 under a scale of 2 gives 20 to
    // 40; with factor 1, value 3 and extra 1 it ends as 16 to 44.
    Trelmar::DRect bounds;
    geometry->QueryBounds15(&params.w2p, &bounds);
    bounds.Inflate(params.factor, params.value + extra);
    return bounds;
}

}  // namespace

// Gathers what the test needs once, in params, and then takes one of three roads for a host
// geometry, an engine geometry or an enumerator. Single geometries are first rejected by their
// grown bounds; an enumerator's parts are checked one by one in IntersectEnumerated. Option 0 asks
// whether one part meets the test geometry, any other value whether every part passes.
HRESULT ZKRSymbol::IsIntersectingFiltered(IFiguronWrapper* piTestPath, double tolerance,
                                          IZKRCanvas* piCanvas, IUnknown* piSymbolGeometry,
                                          LONG flags, SHORT option, SHORT* pbResult) {
    if (!(piTestPath && piCanvas && piSymbolGeometry)) {
        ZOLT_REPORT("piTestPath && piCanvas && piSymbolGeometry");
        return E_POINTER;
    }
    ZOLT_CHECK_POINTER(pbResult);
    if (!m_enabled)
        return AnswerFrom(*pbResult);

    IntersectTestParams params;
    params.option = option;
    params.tolerance = tolerance;
    // If the pair cannot be read the test goes on without growth. The pair already includes the
    // effect, so the methods below use it from params and do not ask again.
    CombinedInflatePair(&params.factor, &params.value);
    HRESULT hr = CanvasTransformation(piCanvas, &params.w2p);
    if (FAILED(hr))
        return hr;
    // The caller's wrapper is asked through its interface: any wrapper serves.
    if (FAILED(piTestPath->QueryEnvelope(&params.bbox)))
        params.bbox.SetEmpty();
    // Corners are put in order before the empty check, so that a box given with swapped corners is
    // not mistaken for an empty one.
    params.bbox.Normalize();
    // Nothing can meet an empty test geometry, so the answer is false whatever the option. A
    // failed envelope query ends here too.
    if (params.bbox.IsEmpty()) {
        *pbResult = VARIANT_FALSE;
        return S_FALSE;
    }
    // Taken once and held here for the whole test; the methods below get only the raw pointer and
    // rely on this reference.
    ComPtr<ICancelTracker> tracker = CanvasCancelTracker(piCanvas);

    if (ComPtr<IGeometry> host = QueryAs<IGeometry>(piSymbolGeometry)) {
        Trelmar::DRect envelope;
        GetEnvelope(host.Get(), envelope);
        envelope = params.w2p.ApplyToRect(envelope);
        // The envelope is mapped to device space before it grows, because the pair and the
        // tolerance are device amounts and the test envelope is in device space.
        envelope.Inflate(params.factor, params.value + tolerance);
        if (!envelope.IsIntersectingEx(params.bbox)) {
            *pbResult = VARIANT_FALSE;
            return S_FALSE;
        }
        Trelmar::DRect clip = VisibleBounds(piCanvas);
        // Parts beyond the visible area stay in if the symbol's width or the tolerance could still
        // bring them to the test geometry. The clip is then mapped back, since the conversion
        // works in the host geometry's units.
        clip.Inflate(1.0, params.value + tolerance);
        clip = MapBack(clip, params.w2p);
        ComPtr<IZKRGeometry> converted;
        hr = ConvertHostGeometry(piCanvas, host.Get(), &clip, &converted);
        if (FAILED(hr))
            return hr;
        if (!converted) {
            // Nothing of it can show, so nothing of it meets the test geometry.
            *pbResult = VARIANT_FALSE;
            return S_FALSE;
        }
        return IsIntersectingZKRGeometryFiltered(piTestPath, piCanvas, converted.Get(), flags,
                                                 tracker.Get(), params, pbResult);
    }
    if (ComPtr<IZKRGeometry> geometry = QueryAs<IZKRGeometry>(piSymbolGeometry)) {
        // The cheap comparison comes first, so a geometry out of reach costs neither an effect run
        // nor a hook.
        if (!GrownBounds(geometry.Get(), params, tolerance).IsIntersectingEx(params.bbox)) {
            *pbResult = VARIANT_FALSE;
            return S_FALSE;
        }
        return IsIntersectingZKRGeometryFiltered(piTestPath, piCanvas, geometry.Get(), flags,
                                                 tracker.Get(), params, pbResult);
    }
    if (ComPtr<IZKRGeometryEnumerator> enumerator =
            QueryAs<IZKRGeometryEnumerator>(piSymbolGeometry))
        return IntersectEnumerated(piTestPath, piCanvas, enumerator.Get(), flags, tracker.Get(),
                                   params, pbResult);
    return ZKR_E_UNSUPPORTEDGEOMETRY;
}

// Joins the parts' answers under the option. If the first part lies outside and the second meets
// the test geometry, option 0 passes over the first and ends true at the second, while any other
// option ends false at the first.
HRESULT ZKRSymbol::IntersectEnumerated(IFiguronWrapper* test, IZKRCanvas* canvas,
                                       IZKRGeometryEnumerator* enumerator, LONG flags,
                                       ICancelTracker* tracker, const IntersectTestParams& params,
                                       SHORT* result) {
    for (;;) {
        ComPtr<IZKRGeometry> next;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        HRESULT hr = enumerator->Next(next.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (!fetched)
            return AnswerFrom(*result);
        IZKRGeometry* piSymbolGeometry = next.Get();
        // A fetched but null part is refused as an error; it is not skipped.
        ZOLT_CHECK_POINTER(piSymbolGeometry);
        if (!GrownBounds(piSymbolGeometry, params, params.tolerance)
                 .IsIntersectingEx(params.bbox)) {
            if (params.option == 0)
                continue;             // this part meets nothing; another may
            *result = VARIANT_FALSE;  // a part outside: not every part passes
            return S_FALSE;
        }
        hr = IsIntersectingZKRGeometryFiltered(test, canvas, piSymbolGeometry, flags, tracker,
                                               params, result);
        if (FAILED(hr))
            return hr;
        // Stops as soon as the remaining parts can no longer change the answer.
        if (IsDecided(params.option, *result))
            return AnswerFrom(*result);
    }
}

// Callers have already compared the bounds, so this goes straight to the exact test, with the
// effect applied first when there is one. The tolerance for the hooks comes in params; the
// canvas's own tolerance is read only for the effect.
HRESULT ZKRSymbol::IsIntersectingZKRGeometryFiltered(IFiguronWrapper* test, IZKRCanvas* canvas,
                                                     IZKRGeometry* geometry, LONG flags,
                                                     ICancelTracker* tracker,
                                                     const IntersectTestParams& params,
                                                     SHORT* result) {
    IZKRGeometry* piSymbolGeometry = geometry;
    ZOLT_CHECK_POINTER(piSymbolGeometry);
    LONG modes = 0;
    HRESULT hr = canvas->get_Modes(&modes);
    if (FAILED(hr))
        return hr;
    if (!m_ipEffect || (modes & zoltZKRBracketWire))
        return IntersectTestZKRGeometry(test, canvas, geometry, flags, params, result);

    Trelmar::Transformation2D current;
    hr = CanvasTransformation(canvas, &current);
    if (FAILED(hr))
        return hr;
    // A difference is only reported. The work goes on with params.w2p, because the bounds and the
    // test envelope were compared under it.
    if (!(current == params.w2p))
        ZOLT_REPORT("w2p_ == test.w2p");
    ComPtr<IZKRGeometry> device(geometry);
    if (!params.w2p.IsIdentity()) {
        // Copied and never transformed in place, because the geometry may belong to the caller or
        // to an enumerator.
        hr = TransformedCopy(geometry, params.w2p, &device);
        if (FAILED(hr))
            return hr;
    }
    double tolerance = 0.0;
    canvas->get_Tolerance(&tolerance);
    Trelmar::DRect clip = VisibleBounds(canvas);
    // The tolerance is left out here: this clip limits what the effect works on, as when drawing.
    clip.Inflate(params.factor, params.value);
    ComPtr<IZKRGeometryEnumerator> output;
    hr = m_ipEffect->Apply(device.Get(), &clip, tracker, 0.0, tolerance, output.Put());
    if (FAILED(hr))
        return hr == E_INVALIDARG ? S_FALSE : hr;
    if (!output)
        return AnswerFrom(*result);  // nothing was made to test

    // Declared outside the loop so the reset transformation holds for every output part and the
    // state is given up on each return. The push is requested only when w2p is not the identity.
    std::optional<GraphicStateGuard> pushed;
    hr = PushLocalState(canvas, !params.w2p.IsIdentity(), &pushed);
    if (FAILED(hr))
        return hr;
    canvas->ResetTransformation();
    // The output is in device space already: the dispatch must not map it again.
    IntersectTestParams inDevice = params;
    // The multipath bounds and the marker search map through w2p. Had a scale of 2 stayed in it,
    // an output coordinate of 20 would be compared as 40.
    inDevice.w2p = Trelmar::Transformation2D();
    for (;;) {
        ComPtr<IZKRGeometry> next;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = output->Next(next.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (!fetched)
            return AnswerFrom(*result);
        // The dispatch is called directly, so the effect is not applied to its own output.
        hr = IntersectTestZKRGeometry(test, canvas, next.Get(), flags, inDevice, result);
        if (FAILED(hr))
            return hr;
        if (IsDecided(params.option, *result))
            return AnswerFrom(*result);
    }
}

// Picks the test by geometry type and runs no effect. The geometry must be in the space that
// params.w2p maps from; for effect output that is device space, with w2p the identity.
HRESULT ZKRSymbol::IntersectTestZKRGeometry(IFiguronWrapper* test, IZKRCanvas* canvas,
                                            IZKRGeometry* geometry, LONG flags,
                                            const IntersectTestParams& params, SHORT* result) {
    IZKRGeometry* piGmt = geometry;
    ZOLT_CHECK_POINTER(piGmt);
    LONG kind = zoltZKRGeometryTypeNull;
    const HRESULT hr = geometry->get_GeometryType(&kind);
    if (FAILED(hr))
        return hr;
    switch (kind) {
        case zoltZKRGeometryTypePath:
            return IntersectTestPathImpl(test, params.tolerance, canvas,
                                         QueryAs<IZKRPath>(geometry).Get(), flags, params.option,
                                         result);
        case zoltZKRGeometryTypeMultiPath:
            return IntersectTestMultiPath(test, canvas, QueryAs<IZKRMultiPath>(geometry).Get(),
                                          flags, params, result);
        case zoltZKRGeometryTypeMultiPoint:
            return IntersectTestMultiPoint(test, canvas, QueryAs<IZKRMultiPoint>(geometry).Get(),
                                           flags, params, result);
        default:
            ZOLT_REPORT("RETURN_ERROR");
            return ZKR_E_UNSUPPORTEDGEOMETRY;
    }
}

// The answer starts as the option itself, which suits both questions: with no paths, option 0
// stays false because none met the test geometry, and any other option stays true because none
// failed.
HRESULT ZKRSymbol::IntersectTestMultiPath(IFiguronWrapper* test, IZKRCanvas* canvas,
                                          IZKRMultiPath* multiPath, LONG flags,
                                          const IntersectTestParams& params, SHORT* result) {
    *result = params.option;
    ZOLT_CHECK_POINTER(multiPath);
    // Callers normally reject by bounds before this point, so a miss here is reported as
    // unexpected, and the paths are tested all the same.
    if (!GrownBounds(multiPath, params, params.tolerance).IsIntersectingEx(params.bbox))
        ZOLT_REPORT("bbox.IsIntersectingEx(test.bbox)");
    LONG count = 0;
    HRESULT hr = multiPath->get_PathCount(&count);
    if (FAILED(hr))
        return hr;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRPath> path;
        hr = multiPath->get_Path(i, path.Put());
        if (FAILED(hr))
            return hr;
        // Each path's hook writes the answer anew, so the value checked below is that of the
        // latest path.
        hr = IntersectTestPathImpl(test, params.tolerance, canvas, path.Get(), flags, params.option,
                                   result);
        if (FAILED(hr))
            return hr;
        if (IsDecided(params.option, *result))
            break;
    }
    return AnswerFrom(*result);
}

// Starts from the option as the multipath test does, then asks each marker's hook only if the
// marker can reach the test geometry.
HRESULT ZKRSymbol::IntersectTestMultiPoint(IFiguronWrapper* test, IZKRCanvas* canvas,
                                           IZKRMultiPoint* multiPoint, LONG flags,
                                           const IntersectTestParams& params, SHORT* result) {
    *result = params.option;
    ZOLT_CHECK_POINTER(multiPoint);
    Trelmar::DRect bounds;
    multiPoint->QueryTransformedBounds(&params.w2p, &bounds);
    bounds.Inflate(params.factor, params.value + params.tolerance);
    if (!bounds.IsIntersectingEx(params.bbox))
        ZOLT_REPORT("bbox.IsIntersectingEx(test.bbox)");
    // Markers are tested only where they can reach the test geometry.
    Trelmar::DRect search = params.bbox;
    // Growing the test box once replaces growing every marker. With a box of 100 to 120, factor 1,
    // value 5 and tolerance 1 it spans 94 to 126, so a marker at device position 90 is out of
    // reach.
    search.Inflate(params.factor, params.value + params.tolerance);
    ComPtr<IZKRPointEnum> points;
    HRESULT hr = multiPoint->get_Points(points.Put());
    if (FAILED(hr))
        return hr;
    if (!points)
        return AnswerFrom(*result);
    Trelmar::Transformation2D identity;
    Trelmar::DPoint markerPoint;
    VARIANT_BOOL valid = VARIANT_FALSE;
    for (hr = points->First(&markerPoint, &valid); SUCCEEDED(hr) && valid;
         hr = points->Next(&markerPoint, &valid)) {
        if (!search.Contains(params.w2p.Apply(markerPoint))) {
            // Out of reach counts as a miss without a hook call: option 0 looks at the next
            // marker, any other option is settled as false.
            if (params.option == 0)
                continue;
            *result = VARIANT_FALSE;
            return S_FALSE;
        }
        // A copy, because the hook takes a non-const pointer and the enumerator's point should
        // stay as written.
        Trelmar::DPoint own = markerPoint;
        // The marker goes in with its own coordinates and an identity as its own transformation;
        // the mapped position was needed only for the search.
        hr = IntersectTestPointImpl(test, params.tolerance, canvas, &own, &identity, flags,
                                    params.option, result);
        if (FAILED(hr))
            return hr;
        if (IsDecided(params.option, *result))
            return AnswerFrom(*result);
    }
    // A failed First or Next also ends the loop, and its error must win over the answer gathered
    // so far.
    return FAILED(hr) ? hr : AnswerFrom(*result);
}

}  // namespace ZKR
