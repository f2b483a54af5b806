/*
 * Keeps a second marker for an owner and passes the owner's draw, hit, intersection and bounds
 * requests on to it. Do gathers the whole placement in one matrix and gives the marker a zero
 * origin, so nothing is placed twice. Size and frame come from the owner's transformation through
 * m_pMT, which must stay valid as long as this object. Nesting guards stop a background that leads
 * back to its owner.
 */
#include "markers/ZKRMarkerBackground.h"

#include "core/nesting/NestingGuard.h"
#include "core/request/HitTestRequestArgs.h"
#include "core/request/IntersectTestRequestArgs.h"
#include "core/request/QueryBoundsRequestArgs.h"
#include "engine/Results.h"
#include "qoncore/Assert.h"

namespace ZKR {

ZKRMarkerBackground::ZKRMarkerBackground(ZKRMarkerTransformationBase* owner) : m_pMT(owner) {
    if (!m_pMT)
        ZOLT_REPORT("m_pMT");
}

ZKRMarkerBackground::~ZKRMarkerBackground() = default;

// A refused marker leaves the former one in place. Null clears the background and still takes the
// owner's size as the new reference.
HRESULT ZKRMarkerBackground::putref_BackgroundMarker(IZKRBasicMarkerSymbol* marker) {
    // The fit and the frame stretch work through the marker's transformation.
    if (marker && !QueryAs<IZKRMarkerTransformation>(marker))
        return ZKR_E_MISSINGINTERFACE;
    m_ipBackgroundMarker = marker;
    if (m_pMT) {
        // A size the owner cannot tell leaves the reference as it was.
        double width = m_dReferenceWidth;
        double height = m_dReferenceHeight;
        if (SUCCEEDED(m_pMT->get_Width(&width)))
            m_dReferenceWidth = width;
        if (SUCCEEDED(m_pMT->get_Height(&height)))
            m_dReferenceHeight = height;
    }
    return S_OK;
}

HRESULT ZKRMarkerBackground::get_BackgroundMarker(IZKRBasicMarkerSymbol** ppiMarker) {
    ZOLT_CHECK_POINTER(ppiMarker);
    return m_ipBackgroundMarker.CopyTo(ppiMarker);
}

HRESULT ZKRMarkerBackground::put_ScaleType(zoltZKRMarkerBackgroundScale type) {
    m_eScaleType = type;
    return S_OK;
}

HRESULT ZKRMarkerBackground::get_ScaleType(zoltZKRMarkerBackgroundScale* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_eScaleType;
    return S_OK;
}

bool ZKRMarkerBackground::IsVisible() {
    if (!m_ipBackgroundMarker)
        return false;
    const NestingGuard nesting;
    // At the nesting bound the answer is plainly no, since a bool cannot carry the failure.
    if (!nesting)
        return false;
    // Only the flag counts: a marker that does not answer is not visible.
    SHORT visible = VARIANT_FALSE;
    m_ipBackgroundMarker->IsVisible(&visible);
    return visible != VARIANT_FALSE;
}

HRESULT ZKRMarkerBackground::Do(IZKRCanvas* canvas, const Trelmar::DPoint& point,
                                const Trelmar::Transformation2D* transform, long /*layer*/,
                                PaintOpRequestArgs& request) {
    request.Reset();
    if (!m_ipBackgroundMarker)
        return request.IsResultFalse() ? S_FALSE : S_OK;
    // A background marker may be its owner, or hold it.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();

    Trelmar::Transformation2D t;
    HRESULT hr = GetTransform(canvas, t);
    if (FAILED(hr))
        return hr;
    // The order matters: `transform` works on local coordinates, and the point is added last,
    // untouched by it. With a doubling and the point (100, 50), a fitted (5, 0) becomes (10, 0)
    // and lands at (110, 50).
    if (transform)
        t.Append(*transform);
    t.dx += point.x;
    t.dy += point.y;

    Trelmar::DPoint origin(0.0, 0.0);
    IZKRBasicMarkerSymbol* marker = m_ipBackgroundMarker.Get();
    switch (request.m_kind) {
        case kDrawRequest: {
            // Counted before both calls, so that a refusal in SetupCanvas or in DrawMarker shows.
            const unsigned refusals = NestingGuard::Refusals();
            // The background is decoration: its own draw failures do not end the owner's.
            marker->SetupCanvas(canvas);
            marker->DrawMarker(canvas, 0.0, 0.0, &t, -1);
            // A cycle below is not: the bound was hit there.
            return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : S_OK;
        }
        case kHitTestRequest: {
            // The cast relies on m_kind naming the actual class of the request. Unlike drawing,
            // the tests and the bounds hand the marker's own return code back.
            auto& hit = static_cast<HitTestRequestArgs&>(request);
            return marker->HitTestMarker(&hit.m_point, hit.m_tolerance, canvas, &origin, &t, -1,
                                         hit.m_pResult);
        }
        case kIntersectTestRequest: {
            auto& test = static_cast<IntersectTestRequestArgs&>(request);
            return marker->IntersectTestMarker(test.m_ipTest.Get(), test.m_tolerance, canvas,
                                               &origin, &t, -1, test.m_option, test.m_pResult);
        }
        case kQueryBoundsRequest: {
            auto& bounds = static_cast<QueryBoundsRequestArgs&>(request);
            return marker->QueryMarkerBounds(
                canvas, &origin, zoltZKRBoundsType(bounds.m_boundsType), &t, -1, bounds.m_pBounds);
        }
        default:
            ZOLT_REPORT("RETURN_ERROR");
            return E_UNEXPECTED;
    }
}

}  // namespace ZKR
