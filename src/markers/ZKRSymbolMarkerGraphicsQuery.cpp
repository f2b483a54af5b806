// Symbol marker graphics: the frame, bounds, outline and the tests.
#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "markers/ZKRSymbolMarkerGraphics.h"
#include "markers/ZKRSymbolMarkerGraphicsPoints.h"
#include "qoncore/Assert.h"

namespace ZKR {

namespace {

// Puts the canvas's local transformation back when it ends.
class LocalTransformationRestore {
public:
    // Holds the canvas without a reference, so the canvas must outlive this object; the matrix is
    // copied.
    LocalTransformationRestore(IZKRCanvas* canvas, const Trelmar::Transformation2D& saved)
        : m_canvas(canvas), m_saved(saved) {}
    // Runs on every way out of the scope, after the return expression has been evaluated. The
    // result is dropped because a destructor cannot hand it back.
    ~LocalTransformationRestore() { m_canvas->put_Transformation(&m_saved); }
    // A copy would put the matrix back a second time when it ended.
    LocalTransformationRestore(const LocalTransformationRestore&) = delete;
    LocalTransformationRestore& operator=(const LocalTransformationRestore&) = delete;

private:
    IZKRCanvas* m_canvas;
    Trelmar::Transformation2D m_saved;
};

}  // namespace

// Takes the geometry's bounds, through the transform when there is one, and widens them by the
// symbol's two coefficients. Geometry and symbol are used without a null check, so callers test
// HasContent() first. Nothing is returned: a caller that must report a refused nested call
// compares NestingGuard::Refusals() before and after.
void ZKRSymbolMarkerGraphics::InflatedGeometryBounds(const Trelmar::Transformation2D* transform,
                                                     Trelmar::DRect* rect) {
    rect->SetEmpty();
    if (transform != nullptr)
        m_ipGeometry->QueryTransformedBounds(transform, rect);
    else
        m_ipGeometry->QueryBounds(rect);
    double factor = 1.0;
    double value = 0.0;
    // If the symbol cannot supply its coefficients, the plain geometry bounds stand as the answer.
    if (SUCCEEDED(m_ipSymbol->QueryInflateCoefs(&factor, &value)))
        rect->Inflate(factor, value);
}

HRESULT ZKRSymbolMarkerGraphics::QueryFrame(Trelmar::DRect* pRect) {
    ZOLT_CHECK_POINTER(pRect);
    pRect->SetEmpty();
    if (!HasContent())
        return S_OK;
    // Without a marker transformation there is no frame to place, so the geometry's own bounds
    // serve, not inflated. The symbol is not called here, which is why this can come before the
    // nesting guard.
    if (!m_ipMarkerTransformation)
        return m_ipGeometry->QueryBounds(pRect);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // Taken after this call's own guard was granted, so a later difference means that a call
    // further down was refused. UniteFramesOnPoints needs it to tell a marker without frame
    // points, which is no error, from one that hit the bound.
    const unsigned refusals = NestingGuard::Refusals();
    if (m_ipMultiPoint)
        return UniteFramesOnPoints(m_ipMarkerTransformation.Get(), m_ipMultiPoint.Get(), refusals,
                                   pRect);
    // A marker on a path or multipath has no frame of its own to place.
    ZOLT_REPORT("0");
    InflatedGeometryBounds(nullptr, pRect);
    return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : S_OK;
}

// Estimates the bounds without a canvas. On the marker road the marker is asked for one extent,
// which is then repeated on each point; otherwise the geometry's bounds are used, with or without
// the symbol's inflation. Without content, or with an invisible symbol, the result is S_OK and an
// empty rectangle.
HRESULT ZKRSymbolMarkerGraphics::QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                                       const Trelmar::Transformation2D* transform,
                                                       Trelmar::DRect* pRect) {
    ZOLT_CHECK_POINTER(pRect);
    pRect->SetEmpty();
    if (!HasContent())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    // A refused call inside SymbolVisible() could look like an invisible symbol; the count tells
    // the two apart, so that the bound's failure is not reported as an empty success.
    if (!SymbolVisible())
        return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : S_OK;
    // This branch uses the basic marker and the multipoint without null checks, so OnMarkerRoad()
    // may be true only while both are set. The same holds for the other methods that branch on it.
    if (OnMarkerRoad()) {
        Trelmar::DRect extent;
        Trelmar::Transformation2D toPlaced;
        const HRESULT hr =
            m_ipBasicMarker->QueryBoundsEstimateEx(estimate, transform, &extent, &toPlaced);
        // Tested before hr, so the bound's failure wins over whatever code the marker turned it
        // into, success included.
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
        if (FAILED(hr))
            return hr;
        // A marker without extent adds nothing at any point, so the walk is skipped and pRect
        // stays empty.
        if (extent.IsEmpty())
            return S_OK;
        extent = toPlaced.ApplyToRect(extent);
        return ForEachPoint(m_ipMultiPoint.Get(), [&](const Trelmar::DPoint& point) {
            Trelmar::DRect placed = extent;
            placed.Offset(point.x, point.y);
            pRect->Union(placed);
            return true;
        });
    }
    // The plain estimate leaves out what the symbol adds around the geometry; every other kind
    // includes it through InflatedGeometryBounds.
    if (estimate == zoltZKRBoundEstimatePlainGeometry) {
        if (transform != nullptr)
            m_ipGeometry->QueryTransformedBounds(transform, pRect);
        else
            m_ipGeometry->QueryBounds(pRect);
    } else {
        InflatedGeometryBounds(transform, pRect);
    }
    // Neither branch above keeps the result of its calls, so the refusal count is the one sign of
    // failure left.
    return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : S_OK;
}

// Measures the drawn symbol on a canvas in one of three ways. Without a transform the symbol does
// it directly; with one, but off the marker road, the transform is put on the canvas for the time
// of the call; on the marker road the first marker is measured and its bounds are shifted to the
// other points.
HRESULT ZKRSymbolMarkerGraphics::QueryBounds(IZKRCanvas* piCanvas, zoltZKRBoundsType type,
                                             const Trelmar::Transformation2D* transform,
                                             Trelmar::DRect* pRect) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pRect);
    if (!HasContent()) {
        pRect->SetEmpty();
        return S_OK;
    }
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    if (!SymbolVisible()) {
        pRect->SetEmpty();
        return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : S_OK;
    }
    if (transform == nullptr)
        return m_ipSymbol->QueryBounds(piCanvas, m_ipGeometry.Get(), type, -1, pRect);
    if (!OnMarkerRoad()) {
        Trelmar::Transformation2D saved;
        HRESULT hr = piCanvas->get_Transformation(&saved);
        if (FAILED(hr))
            return hr;
        hr = piCanvas->put_Transformation(transform);
        if (FAILED(hr))
            return hr;
        // Created only after the new matrix was accepted, so the earlier failure returns have
        // nothing to put back. It must stay a named local: a temporary would restore the matrix
        // before the symbol is asked.
        const LocalTransformationRestore restore(piCanvas, saved);
        return m_ipSymbol->QueryBounds(piCanvas, m_ipGeometry.Get(), type, -1, pRect);
    }
    // Every marker has the same extent: the first point's bounds are moved
    // to the others instead of asking the marker again.
    pRect->SetEmpty();
    // The marker gets a copy, so the caller's const transform cannot be changed through the
    // pointer.
    Trelmar::Transformation2D matrix = *transform;
    bool first = true;
    Trelmar::DPoint firstPlaced;
    Trelmar::DRect bounds;
    HRESULT result = S_OK;
    const HRESULT hr = ForEachPoint(m_ipMultiPoint.Get(), [&](const Trelmar::DPoint& point) {
        if (first) {
            first = false;
            Trelmar::DPoint at = point;
            result = m_ipBasicMarker->QueryMarkerBounds(piCanvas, &at, type, &matrix, -1, &bounds);
            // Without the first bounds there is nothing to shift, so the walk stops. ForEachPoint
            // still answers S_OK then; the error travels in `result`.
            if (FAILED(result))
                return false;
            firstPlaced = transform->Apply(point);
            pRect->Union(bounds);
            return true;
        }
        const Trelmar::DPoint placed = transform->Apply(point);
        Trelmar::DRect moved = bounds;
        // The shift is the distance between the transformed points, since `bounds` already
        // includes the transform. With a scale of 2, points (1,1) and (4,1) land on (2,2) and
        // (8,2), so the second marker's bounds are the first's moved by (6,0), not (3,0).
        moved.Offset(placed.x - firstPlaced.x, placed.y - firstPlaced.y);
        pRect->Union(moved);
        return true;
    });
    // ForEachPoint's own failure, the nesting bound, comes before the marker's error.
    return FAILED(hr) ? hr : (FAILED(result) ? result : S_OK);
}

// Adds the outline to the given path. On the marker road each point contributes a marker outline
// under its own matrix; otherwise the symbol outlines the whole geometry in one call. Without
// content or visibility the path stays as it was, with S_OK.
HRESULT ZKRSymbolMarkerGraphics::QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                                              const Trelmar::Transformation2D* transform) {
    ZOLT_CHECK_POINTER(piOutlinePath);
    if (!HasContent())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    if (!SymbolVisible())
        return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : S_OK;
    if (OnMarkerRoad()) {
        // A failing point does not keep the others from adding theirs.
        HRESULT result = S_OK;
        // The matrix is built anew for each point: first the move to the point, then the caller's
        // transform appended, so that the transform also acts on the point's position. A matrix
        // kept across points would add up their offsets.
        const HRESULT hr = ForEachPoint(m_ipMultiPoint.Get(), [&](const Trelmar::DPoint& point) {
            Trelmar::Transformation2D matrix =
                Trelmar::Transformation2D::Translation(point.x, point.y);
            if (transform != nullptr)
                matrix.Append(*transform);
            // Any marker error becomes E_FAIL and is remembered while the walk goes on, so the
            // path can hold outlines even when the method fails.
            if (FAILED(m_ipBasicMarker->QueryMarkerOutline(piOutlinePath, canvas, &matrix)))
                result = E_FAIL;
            return true;
        });
        return FAILED(hr) ? hr : result;
    }
    Trelmar::Transformation2D matrix;
    if (transform != nullptr)
        matrix = *transform;
    // The symbol receives a local copy of the transform, and still null when the caller gave none.
    return m_ipSymbol->QueryOutline(piOutlinePath, canvas, m_ipGeometry.Get(),
                                    transform != nullptr ? &matrix : nullptr);
}

// S_OK means a hit and S_FALSE none on the marker road, with pbHit set to match; off it, the
// symbol's own answer is returned. Having no content counts as no hit.
HRESULT ZKRSymbolMarkerGraphics::HitTest(Trelmar::DPoint* point, double tolerance,
                                         IZKRCanvas* piCanvas,
                                         const Trelmar::Transformation2D* transform, SHORT* pbHit) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pbHit);
    *pbHit = VARIANT_FALSE;
    if (!HasContent())
        return S_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    if (!OnMarkerRoad())
        return m_ipSymbol->HitTest(point, tolerance, piCanvas, m_ipGeometry.Get(), -1, pbHit);
    Trelmar::Transformation2D matrix;
    if (transform != nullptr)
        matrix = *transform;
    // Stands when no marker is hit, and also when there are no points to walk.
    HRESULT result = S_FALSE;
    const HRESULT hr = ForEachPoint(m_ipMultiPoint.Get(), [&](const Trelmar::DPoint& at) {
        Trelmar::DPoint position = at;
        const HRESULT tested =
            m_ipBasicMarker->HitTestMarker(point, tolerance, piCanvas, &position,
                                           transform != nullptr ? &matrix : nullptr, -1, pbHit);
        // An error ends the search at once, even if a later marker might have been hit.
        if (FAILED(tested)) {
            result = tested;
            return false;
        }
        // One hit is enough, so the remaining markers are not tested.
        if (*pbHit != VARIANT_FALSE) {
            result = S_OK;
            return false;
        }
        return true;
    });
    return FAILED(hr) ? hr : result;
}

HRESULT ZKRSymbolMarkerGraphics::IntersectTest(IFiguronWrapper* piTest, double tolerance,
                                               IZKRCanvas* piCanvas,
                                               const Trelmar::Transformation2D* transform,
                                               SHORT option, SHORT* pbResult) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(piTest);
    ZOLT_CHECK_POINTER(pbResult);
    if (!HasContent())
        return *pbResult != 0 ? S_OK : S_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // The marker walk is used only with a transform; without one the symbol tests the whole
    // geometry itself.
    if (transform == nullptr || !OnMarkerRoad())
        return m_ipSymbol->IsIntersecting(piTest, tolerance, piCanvas, m_ipGeometry.Get(), -1,
                                          option, pbResult);
    Trelmar::Transformation2D matrix = *transform;
    *pbResult = option;
    // Since pbResult starts out as the option, a multipoint without points answers S_FALSE for
    // option 0 and S_OK for a non-zero option: no marker meets the geometry, and none lies outside
    // it.
    HRESULT result = S_OK;
    // Option 0 asks whether any marker meets the test geometry, a non-zero
    // option whether all lie in it: the first answer that differs decides.
    const HRESULT hr = ForEachPoint(m_ipMultiPoint.Get(), [&](const Trelmar::DPoint& at) {
        Trelmar::DPoint position = at;
        result = m_ipBasicMarker->IntersectTestMarker(piTest, tolerance, piCanvas, &position,
                                                      &matrix, -1, option, pbResult);
        if (FAILED(result))
            return false;
        // Both sides are reduced to zero or non-zero, so a marker may answer with any non-zero
        // value. With option 1 and answers 1, 0 the walk stops at the second marker and the method
        // returns S_FALSE; with option 0 and answers 0, 1 it stops there too, with S_OK.
        return (*pbResult != 0) == (option != 0);
    });
    if (FAILED(hr))
        return hr;
    if (FAILED(result))
        return result;
    return *pbResult != 0 ? S_OK : S_FALSE;
}

}  // namespace ZKR
