// The generic marker's queries, each handed to the content in marker-local
// coordinates: hit and intersection tests through the chain's test record,
// outline (with the halo's widened copies), bounds at a point under the
// marker options, estimates, the inflate pair, visual snap and scaling.
#include <algorithm>
#include <cmath>

#include "core/canvas/GraphicStateGuard.h"
#include "core/nesting/NestingGuard.h"
#include "core/symbol/SymbolSupport.h"
#include "markers/MarkerHaloOutline.h"
#include "markers/MarkerSnapPoint.h"
#include "markers/ZKRMarkerSymbol.h"

namespace ZKR {

namespace {

// The graphic-state parts a bounds query keeps around the marker: the local
// transformation, with options 1 also the map, with 2 also the page one.
LONG GraphicStateForOptions(LONG options) {
    switch (options) {
        case 0:
            return zoltZKRGraphicStateLocal;
        case 1:
            return zoltZKRGraphicStateLocal | zoltZKRGraphicStateMap;
        case 2:
            return zoltZKRGraphicStateLocal | zoltZKRGraphicStateMap | zoltZKRGraphicStatePage;
        // Unknown options keep no part of the state; QueryBoundsAtPoint turns them down later, in
        // its own switch.
        default:
            return 0;
    }
}

}  // namespace

// The unnamed point and tolerance are not used: the content is tested with the ones in the record
// TestMarkerAt passes.
HRESULT ZKRMarkerSymbol::HitTestPointImpl(Trelmar::DPoint*, double, IZKRCanvas* piCanvas,
                                          Trelmar::DPoint* pMarkerPosition,
                                          Trelmar::Transformation2D* transform, LONG flags,
                                          SHORT* pbHit) {
    ZOLT_CHECK_POINTER(pMarkerPosition);
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pbHit);
    *pbHit = VARIANT_FALSE;
    if (!IsMarkerVisible())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // The local reference keeps the content alive for the whole test, even if a call made during
    // it replaces m_ipContent.
    const ComPtr<IZKRMarker> content = m_ipContent;
    TestMarkerAt(
        *this, piCanvas, *pMarkerPosition, transform, [&](const ZKRChainQueryRecord& record) {
            // HitTest takes a pointer to a mutable point and the record is const, hence the copy.
            // The point is already marker-local, so no transformation goes with it.
            Trelmar::DPoint position = record.point;
            return content->HitTest(&position, record.tolerance, piCanvas, nullptr, flags, pbHit);
        });
    // The answer is the flag.
    return S_OK;
}

HRESULT ZKRMarkerSymbol::IntersectTestPointImpl(IFiguronWrapper*, double, IZKRCanvas* piCanvas,
                                                Trelmar::DPoint* at,
                                                Trelmar::Transformation2D* transform, LONG flags,
                                                SHORT option, SHORT* pbResult) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pbResult);
    // Answered before the position is checked, so an invisible marker accepts a null one.
    if (!IsMarkerVisible())
        return SymbolSupport::AnswerFrom(*pbResult);
    ZOLT_CHECK_POINTER(at);
    *pbResult = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const ComPtr<IZKRMarker> content = m_ipContent;
    TestMarkerAt(*this, piCanvas, *at, transform, [&](const ZKRChainQueryRecord& record) {
        return content->IntersectTest(record.test, record.tolerance, piCanvas, nullptr, flags,
                                      option, pbResult);
    });
    return S_OK;
}

HRESULT ZKRMarkerSymbol::VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* at,
                                             double pointValue, SHORT hasPointValue,
                                             Trelmar::Transformation2D* transform, LONG,
                                             SHORT* pbSnapped) {
    ZOLT_CHECK_POINTER(snapSystem);
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(pbSnapped);
    // An invisible marker is told apart by S_FALSE, and *pbSnapped keeps the caller's value.
    if (!IsMarkerVisible())
        return S_FALSE;
    // The snap point follows from the position, the offset and the shear alone. The content is not
    // asked, so no nesting guard is taken.
    return AddMarkerSnapPoint(snapSystem, *at, {m_offsetX, m_offsetY, m_shearX, m_shearY},
                              transform, pointValue, hasPointValue, pbSnapped);
}

// Appends the content's outline to target, with the halo's copies if there is a halo. The halo
// size is applied after transform, so it is measured in the units transform leads to.
HRESULT ZKRMarkerSymbol::WriteContentOutline(IZKRMultiPath* target, IZKRCanvas* canvas,
                                             const Trelmar::Transformation2D* transform) {
    if (!HasHalo())
        return m_ipContent->QueryOutline(target, canvas, transform);
    // The halo copies are made from a separate path, so that outlines target already holds are not
    // widened along with this one.
    ComPtr<IZKRMultiPath> paths;
    HRESULT hr = CreateMultiPathLike(target, &paths);
    if (SUCCEEDED(hr))
        hr = m_ipContent->QueryOutline(paths.Get(), canvas, transform);
    if (FAILED(hr))
        return hr;
    double tolerance = 0.0;
    if (canvas != nullptr)
        canvas->get_Tolerance(&tolerance);
    return AppendWithHaloCopies(paths.Get(), target, m_haloSize, tolerance);
}

HRESULT ZKRMarkerSymbol::QueryOutlineAtPoint(IZKRMultiPath* piOutline, IZKRCanvas* canvas,
                                             Trelmar::DPoint* at,
                                             Trelmar::Transformation2D* transform) {
    ZOLT_CHECK_POINTER(piOutline);
    ZOLT_CHECK_POINTER(at);
    if (!IsMarkerVisible())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const ComPtr<IZKRMarker> keep = m_ipContent;
    // The position is added before the caller's transformation is appended, so it is transformed
    // too: with no offset, a marker at (10, 5) under a doubling transformation ends at (20, 10).
    Trelmar::Transformation2D matrix = ContentMatrix();
    matrix.dx += at->x;
    matrix.dy += at->y;
    if (transform)
        matrix.Append(*transform);
    // With options 0 the content is outlined already placed and the halo keeps its size; otherwise
    // the halo is scaled with the marker. Under a matrix that triples lengths, a halo of 2 stays 2
    // here and becomes 6 on the path below.
    if (m_markerOptions == 0)
        return WriteContentOutline(piOutline, canvas, &matrix);
    // The content's outline unplaced, then placed as a whole.
    ComPtr<IZKRMultiPath> target;
    // A path of its own keeps the matrix off whatever piOutline already contains.
    HRESULT hr = CreateMultiPathLike(piOutline, &target);
    if (SUCCEEDED(hr))
        hr = WriteContentOutline(target.Get(), canvas, nullptr);
    if (SUCCEEDED(hr))
        hr = target->Transform(&matrix);
    if (SUCCEEDED(hr))
        hr = piOutline->AppendMultiPath(target.Get());
    return hr;
}

// Adds the marker's bounds to rect, which is not cleared first: a caller can gather several
// markers in one rectangle, and an invisible marker leaves it as it was.
HRESULT ZKRMarkerSymbol::QueryBoundsAtPoint(IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                            zoltZKRBoundsType type,
                                            Trelmar::Transformation2D* transform, LONG flags,
                                            Trelmar::DRect* rect) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(at);
    ZOLT_CHECK_POINTER(rect);
    if (!IsMarkerVisible())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const ComPtr<IZKRMarker> content = m_ipContent;
    const Trelmar::DRect frame = ContentFrame();
    // The canvas transformations are changed below, so the state is pushed first and nothing is
    // touched if the push fails.
    GraphicStateGuard pushed(piCanvas,
                             piCanvas->PushGraphicState(GraphicStateForOptions(m_markerOptions)));
    if (FAILED(pushed.PushResult()))
        return pushed.PushResult();

    Trelmar::Transformation2D local;
    HRESULT hr = piCanvas->get_Transformation(&local);
    if (FAILED(hr))
        return hr;
    // The position has to go through the canvas transformation before the reset discards it. After
    // the reset the content is measured free of that transformation.
    const Trelmar::DPoint point = local.Apply(*at);
    hr = piCanvas->ResetTransformation();
    if (FAILED(hr))
        return hr;

    Trelmar::DRect reference;
    // The reference for placing the content always uses bounds type 0, whatever type the caller
    // wants, so the marker does not move with the kind of bounds asked for.
    hr = content->QueryBounds(piCanvas, static_cast<zoltZKRBoundsType>(0), nullptr, -1, &reference);
    if (FAILED(hr))
        return hr;
    Trelmar::Transformation2D matrix;
    CalculateLocalMatrixWithReference(&frame, &reference, &matrix);
    matrix.dx += point.x;
    matrix.dy += point.y;
    // The page matrix takes only the linear part of the caller's transformation. If matrix.dx is
    // 10 here and transform doubles lengths and shifts x by 100, matrix ends with dx 120 and page
    // with 20.
    Trelmar::Transformation2D page = matrix;
    if (transform) {
        matrix.Append(*transform);
        Trelmar::Transformation2D linear = *transform;
        linear.dx = 0.0;
        linear.dy = 0.0;
        page.Append(linear);
    }

    Trelmar::DRect marker;
    switch (m_markerOptions) {
        case 0:
            hr = content->QueryBounds(piCanvas, type, &matrix, flags, &marker);
            break;
        case 1:
        case 2:
            // The content finds the placement on the canvas instead of in an argument; options 2
            // sets the page transformation as well.
            hr = piCanvas->MultiplyTransformation(&matrix, VARIANT_FALSE);
            if (SUCCEEDED(hr) && m_markerOptions == 2)
                hr = piCanvas->MultiplyPageTransformation(&page, VARIANT_FALSE);
            if (SUCCEEDED(hr))
                hr = content->QueryBounds(piCanvas, type, nullptr, flags, &marker);
            // The content was asked without a matrix and answered in its own coordinates, so the
            // rectangle is placed here. With options 0 it comes back placed.
            if (SUCCEEDED(hr))
                marker = matrix.ApplyToRect(marker);
            break;
        default:
            ZOLT_REPORT("markerOptions <= 2");
            return E_UNEXPECTED;
    }
    if (FAILED(hr))
        return hr;
    // The margin is added after placement and is not scaled by the matrix: 0 to 10 with a halo of
    // 2 becomes -2 to 12. Empty bounds stay out, since a margin must not make them look like a
    // marker.
    if (HasHalo() && !marker.IsEmpty()) {
        marker.xmin -= m_haloSize;
        marker.ymin -= m_haloSize;
        marker.xmax += m_haloSize;
        marker.ymax += m_haloSize;
        // A size below zero could turn the edges over, as 0 to 3 with -2 gives 2 to 1; such bounds
        // count as empty.
        if (marker.xmin > marker.xmax || marker.ymin > marker.ymax)
            marker.SetEmpty();
    }
    rect->Union(marker);
    return S_OK;
}

// The answer is a rectangle plus the transformation still to be applied to it. With options 0 the
// rectangle is already placed and the transformation is the default one; otherwise the rectangle
// is in content coordinates and the caller must apply resultTransform.
HRESULT ZKRMarkerSymbol::QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                               const Trelmar::Transformation2D* transform,
                                               Trelmar::DRect* pRect,
                                               Trelmar::Transformation2D* resultTransform) {
    ZOLT_CHECK_POINTER(pRect);
    pRect->SetEmpty();
    ZOLT_CHECK_POINTER(resultTransform);
    if (!IsMarkerVisible())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const ComPtr<IZKRMarker> content = m_ipContent;
    Trelmar::Transformation2D matrix = ContentMatrix();
    if (transform)
        matrix.Append(*transform);
    Trelmar::DRect answer;
    // An empty rectangle is the sign that there is no estimate; resultTransform is then not
    // written.
    content->QueryBoundsEstimateEx(estimate, m_markerOptions == 0 ? &matrix : nullptr, &answer);
    if (!answer.IsEmpty()) {
        *pRect = answer;
        *resultTransform = m_markerOptions == 0 ? Trelmar::Transformation2D() : matrix;
    }
    return S_OK;
}

// Gives the distance the marker can reach from its position, as pValue, with factor fixed at 1. An
// invisible marker or an empty estimate gives 1 and 0.
HRESULT ZKRMarkerSymbol::QueryInflateCoefsImpl(double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(pValue);
    *factor = 1.0;
    *pValue = 0.0;
    if (!IsMarkerVisible())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const ComPtr<IZKRMarker> content = m_ipContent;
    Trelmar::DRect estimate;
    content->QueryBoundsEstimateEx(static_cast<zoltZKRBoundEstimate>(1), nullptr, &estimate);
    if (estimate.IsEmpty())
        return S_OK;
    const Trelmar::Transformation2D matrix = ContentMatrix();
    // All four corners are mapped, because after a rotation or an offset any of them may be the
    // farthest. With an identity matrix, -3 to 3 by -4 to 4 reaches 5, and a halo of 2 makes it 7.
    const Trelmar::DPoint corners[] = {{estimate.xmin, estimate.ymin},
                                       {estimate.xmax, estimate.ymin},
                                       {estimate.xmax, estimate.ymax},
                                       {estimate.xmin, estimate.ymax}};
    double reach = 0.0;
    for (const Trelmar::DPoint& corner : corners) {
        const Trelmar::DPoint mapped = matrix.Apply(corner);
        reach = std::max(reach, std::hypot(mapped.x, mapped.y));
    }
    if (HasHalo())
        reach += m_haloSize;
    *pValue = reach;
    return S_OK;
}

// The factor goes to the transformation base alone; neither the content nor the halo size is
// scaled here.
HRESULT ZKRMarkerSymbol::ScaleImpl(double factor) {
    return ZKRMarkerTransformation::ScaleOffsetImpl(factor);
}

}  // namespace ZKR
