/*
 * Helpers that keep no state of their own: each works on the canvas or geometry passed in and
 * answers through a result code, a return value or an output argument. An effect road chains
 * several of them: it reads the canvas transformation, makes a mapped copy of the geometry,
 * fetches the cancel tracker for the effect, and pushes the graphic state before the canvas
 * transformation is reset. GetEnvelope serves the step before that, where a host geometry is
 * measured to see whether there is anything to convert.
 */
#include "core/symbol/SymbolSupport.h"

#include <cmath>
#include <utility>

#include "engine/canvas/IZKRCancelTrackerSource.h"
#include "qoncore/Assert.h"

namespace ZKR::SymbolSupport {

HRESULT CanvasTransformation(IZKRCanvas* canvas, Trelmar::Transformation2D* transformation) {
    *transformation = Trelmar::Transformation2D();
    return canvas->get_Transformation(transformation);
}

ComPtr<ICancelTracker> CanvasCancelTracker(IZKRCanvas* canvas) {
    ComPtr<ICancelTracker> tracker;
    // A tracker is optional, so neither a missing interface nor a failing getter is an error here.
    if (ComPtr<IZKRCancelTrackerSource> source = QueryAs<IZKRCancelTrackerSource>(canvas))
        source->get_CancelTracker(tracker.Put());
    return tracker;
}

HRESULT TransformedCopy(IZKRGeometry* geometry, const Trelmar::Transformation2D& transformation,
                        ComPtr<IZKRGeometry>* copy) {
    ComPtr<IZKRGeometry> made;
    HRESULT hr = geometry->Clone(made.Put());
    if (FAILED(hr))
        return hr;
    // A clone that succeeds without an object becomes a failure, so S_OK guarantees a non-null
    // copy. The caller's pointer is replaced only after the transform has worked too.
    if (!made)
        return E_FAIL;
    hr = made->Transform(&transformation);
    if (FAILED(hr))
        return hr;
    *copy = std::move(made);
    return S_OK;
}

HRESULT PushLocalState(IZKRCanvas* canvas, bool needed, std::optional<GraphicStateGuard>* guard) {
    if (!needed)
        return S_OK;
    // The guard lives in the caller's optional, so the pushed state outlasts this function and
    // ends with the caller's scope.
    guard->emplace(canvas, canvas->PushGraphicState(zoltZKRGraphicStateLocal));
    return (*guard)->PushResult();
}

Trelmar::DRect VisibleBounds(IZKRCanvas* canvas) {
    Trelmar::DRect visible;
    if (FAILED(canvas->QueryVisibleBounds(&visible)))
        visible.SetEmpty();
    visible.Normalize();
    return visible;
}

Trelmar::DRect MapBack(const Trelmar::DRect& rect,
                       const Trelmar::Transformation2D& transformation) {
    return transformation.Inverse().ApplyToRect(rect);
}

void GetEnvelope(IGeometry* geometry, Trelmar::DRect& envelope) {
    if (ComPtr<IHostEnvelope> own = QueryAs<IHostEnvelope>(geometry)) {
        VARIANT_BOOL empty = VARIANT_TRUE;
        if (SUCCEEDED(own->get_IsEmpty(&empty)) && !empty)
            own->QueryCoords(&envelope.xmin, &envelope.ymin, &envelope.xmax, &envelope.ymax);
    } else {
        ComPtr<IHostEnvelope> ipEnv;
        geometry->get_Envelope(ipEnv.Put());
        if (!ipEnv) {
            ZOLT_REPORT("ipEnv");
            return;
        }
        ipEnv->QueryCoords(&envelope.xmin, &envelope.ymin, &envelope.xmax, &envelope.ymax);
    }
    // A NaN anywhere means there is nothing; otherwise the corners are put
    // in order (an inverted envelope is the same rectangle).
    if (std::isnan(envelope.xmin) || std::isnan(envelope.ymin) || std::isnan(envelope.xmax) ||
        std::isnan(envelope.ymax)) {
        // This must come before the swaps: comparisons with NaN are false, so they would let it
        // through.
        envelope.SetEmpty();
        return;
    }
    if (envelope.ymin > envelope.ymax)
        std::swap(envelope.ymin, envelope.ymax);
    if (envelope.xmin > envelope.xmax)
        std::swap(envelope.xmin, envelope.xmax);
}

}  // namespace ZKR::SymbolSupport
