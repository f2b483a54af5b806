// The paint marker's measures: bounds at a point (with and without an extra
// transformation), the outline, and the bounds estimate, a square about the
// marker point from the effect's reach grown by the paint symbol's pair.
#include <algorithm>
#include <cmath>

#include "core/canvas/GraphicStateGuard.h"
#include "core/nesting/NestingGuard.h"
#include "engine/canvas/IZKRCancelTrackerSource.h"
#include "host/CancelTracker.h"
#include "markers/ZKRPaintMarkerSymbol.h"

namespace ZKR {

namespace {

// The canvas's cancel tracker (none when it offers none) and tolerance.
void TrackerAndTolerance(IZKRCanvas* canvas, ComPtr<ICancelTracker>* tracker, double* tolerance) {
    // A canvas that does not offer the interface leaves the tracker as it was passed, which is
    // null for both callers here.
    if (const ComPtr<IZKRCancelTrackerSource> source = QueryAs<IZKRCancelTrackerSource>(canvas))
        source->get_CancelTracker(tracker->Put());
    *tolerance = 0.0;
    // The result is not checked, so the zero set above is what the effect gets if the getter fails
    // without writing.
    canvas->get_Tolerance(tolerance);
}

// How much a transformation stretches a length: the longer image of the two
// unit diagonals under its linear part.
double LengthScale(const Trelmar::Transformation2D& t) {
    // Half the squared image of (1, 1), and below of (1, -1); translation plays no part. A uniform
    // scale of 2 gives 4 and 4, so 2. The shear m11 = m12 = m22 = 1, m21 = 0 gives 2.5 and 0.5, so
    // about 1.58: one diagonal alone could miss the stretch.
    const double plus = ((t.m11 + t.m12) * (t.m11 + t.m12) + (t.m21 + t.m22) * (t.m21 + t.m22)) / 2;
    const double minus =
        ((t.m11 - t.m12) * (t.m11 - t.m12) + (t.m21 - t.m22) * (t.m21 - t.m22)) / 2;
    return std::sqrt(std::max(plus, minus));
}

}  // namespace

// Without a transformation, or with an identity, the shared FilterAndQueryBounds does the work.
// Otherwise the effect runs here on the placed point and the paint symbol measures the resulting
// shapes under the extra transformation. The rectangle is emptied first, so a marker that is not
// drawable answers S_OK with an empty one.
HRESULT ZKRPaintMarkerSymbol::QueryMarkerBounds(IZKRCanvas* piCanvas, Trelmar::DPoint* pMarkerPoint,
                                                zoltZKRBoundsType type,
                                                Trelmar::Transformation2D* transform, LONG layer,
                                                Trelmar::DRect* rect) {
    ZOLT_CHECK_POINTER(pMarkerPoint);
    ZOLT_CHECK_POINTER(piCanvas);
    IZKRCanvas* const canvas = piCanvas;
    Trelmar::DPoint* const at = pMarkerPoint;
    ZOLT_CHECK_POINTER(rect);
    rect->SetEmpty();
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // IsDrawable() gives only a bool, so a nesting refusal inside it would look like an
        // undrawable marker. Comparing the refusal count before and after turns that case into a
        // failure.
        const unsigned refusals = NestingGuard::Refusals();
        const bool drawable = IsDrawable();
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
        if (!drawable)
            return S_OK;
        ComPtr<IZKRMultiPoint> marker;
        HRESULT hr = MakePointOnCanvas(canvas, *at, &marker);
        if (FAILED(hr))
            return hr;
        if (!transform || transform->IsIdentity())
            return FilterAndQueryBounds(canvas, marker.Get(), type, layer, rect);

        // The canvas's own transformation is applied to the point now, because the extra one takes
        // its place on the canvas below. The effect therefore works on coordinates that are
        // already transformed.
        Trelmar::Transformation2D current;
        canvas->get_Transformation(&current);
        if (!current.IsIdentity()) {
            hr = marker->Transform(&current);
            if (FAILED(hr))
                return hr;
        }
        ComPtr<ICancelTracker> tracker;
        double tolerance = 0.0;
        TrackerAndTolerance(canvas, &tracker, &tolerance);
        ComPtr<IZKRGeometryEnumerator> shapes;
        hr = m_ipEffect->Apply(marker.Get(), nullptr, tracker.Get(), 0.0, tolerance, shapes.Put());
        // An effect that rejects its input counts as nothing to measure: S_FALSE with the
        // rectangle still empty. Other failures go back unchanged.
        if (FAILED(hr))
            return hr == E_INVALIDARG ? S_FALSE : hr;
        if (!shapes)
            return S_FALSE;
        // The state is pushed before the transformation is replaced, and a failed push returns
        // with the canvas's transformation untouched. The guard lives until QueryBounds has
        // returned.
        hr = canvas->PushGraphicState(32);
        if (FAILED(hr))
            return hr;
        GraphicStateGuard state(canvas, hr);
        canvas->put_Transformation(transform);
        return m_ipSymbol->QueryBounds(canvas, shapes.Get(), type, layer, rect);
    });
}

// The outline is that of a marker at the origin: the effect runs on a single point (0, 0) and the
// paint symbol adds to the path, taking the transformation as an argument. The canvas is not
// changed here, and an undrawable marker leaves the path as it was.
HRESULT ZKRPaintMarkerSymbol::QueryMarkerOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* piCanvas,
                                                 Trelmar::Transformation2D* transform) {
    ZOLT_CHECK_POINTER(piOutlinePath);
    // Left open by the interface: the outline needs the canvas's tolerance.
    ZOLT_CHECK_POINTER(piCanvas);
    IZKRMultiPath* const outline = piOutlinePath;
    IZKRCanvas* const canvas = piCanvas;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        const unsigned refusals = NestingGuard::Refusals();
        const bool drawable = IsDrawable();
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
        if (!drawable)
            return S_OK;
        ComPtr<IZKREngine> engine;
        HRESULT hr = outline->get_Engine(engine.Put());
        if (FAILED(hr))
            return hr;
        if (!engine)
            return E_FAIL;
        ComPtr<IZKRMultiPoint> marker;
        hr = engine->CreateMultiPoint(marker.Put());
        if (FAILED(hr))
            return hr;
        if (!marker)
            return E_FAIL;
        const Trelmar::DPoint origin{0.0, 0.0};
        hr = marker->Query26(&origin, 1);
        if (FAILED(hr))
            return hr;
        ComPtr<ICancelTracker> tracker;
        double tolerance = 0.0;
        TrackerAndTolerance(canvas, &tracker, &tolerance);
        ComPtr<IZKRGeometryEnumerator> shapes;
        hr = m_ipEffect->Apply(marker.Get(), nullptr, tracker.Get(), 0.0, tolerance, shapes.Put());
        if (SUCCEEDED(hr) && shapes)
            hr = m_ipSymbol->QueryOutline(outline, canvas, shapes.Get(), transform);
        // This covers both calls: E_INVALIDARG from the effect or from the paint symbol becomes
        // S_FALSE. A successful effect without shapes returns its own result and adds no outline.
        return hr == E_INVALIDARG ? S_FALSE : hr;
    });
}

// Needs no canvas and ignores the kind of estimate. Both outputs are reset before anything can
// fail, and rectToParent stays the identity on every path.
HRESULT ZKRPaintMarkerSymbol::QueryBoundsEstimateEx(zoltZKRBoundEstimate,
                                                    const Trelmar::Transformation2D* transform,
                                                    Trelmar::DRect* pRect,
                                                    Trelmar::Transformation2D* rectToParent) {
    ZOLT_CHECK_POINTER(pRect);
    ZOLT_CHECK_POINTER(rectToParent);
    pRect->SetEmpty();
    rectToParent->SetIdentity();
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        const unsigned refusals = NestingGuard::Refusals();
        const bool drawable = IsDrawable();
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
        if (!drawable)
            return S_OK;
        double fE = 1.0;
        double aE = 0.0;
        HRESULT hr = m_ipEffect->QueryInflateCoefs(&fE, &aE);
        if (FAILED(hr))
            return hr;
        // Only the effect's distance is stretched; its factor is not needed, as a point has no
        // extent to multiply. The paint symbol's aP is added later, unscaled.
        if (transform)
            aE *= LengthScale(*transform);
        double fP = 1.0;
        double aP = 0.0;
        hr = m_ipSymbol->QueryInflateCoefs(&fP, &aP);
        if (FAILED(hr))
            return hr;
        // Written as a negation so that NaN is caught along with negative values; the rectangle
        // then stays empty.
        if (!(aE >= 0.0))
            return S_OK;
        // Each side moves out by (fP - 1) / 2 of the square's extent plus aP.
        const double reach = aE + (fP - 1.0) / 2.0 * (2.0 * aE) + aP;
        // With aE = 5, fP = 1.2 and aP = 1 the reach is 5 + 0.1 * 10 + 1 = 7, giving (-7, -7, 7,
        // 7). A negative or NaN reach leaves the rectangle empty, still with S_OK.
        if (reach >= 0.0)
            *pRect = Trelmar::DRect(-reach, -reach, reach, reach);
        return S_OK;
    });
}

}  // namespace ZKR
