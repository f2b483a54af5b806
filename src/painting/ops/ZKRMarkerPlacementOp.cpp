// The marker placement op: construction, its properties, the inflate pair,
// copies, scaling and visiting.
#include "painting/ops/ZKRMarkerPlacementOp.h"

#include <cmath>
#include <new>

#include "core/nesting/NestingGuard.h"
#include "core/symbol/ZKRSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

namespace {

// The flag getters: VARIANT_TRUE / S_OK for set, VARIANT_FALSE / S_FALSE for
// clear; the pointer may be null.
HRESULT AnswerFlag(bool flag, VARIANT_BOOL* out) {
    if (out != nullptr)
        *out = flag ? VARIANT_TRUE : VARIANT_FALSE;
    // S_FALSE is a success code too, so a caller that tests only SUCCEEDED cannot tell clear from
    // set; it must compare the result with S_OK or read the out value.
    return flag ? S_OK : S_FALSE;
}

// Any nonzero value, VARIANT_TRUE (-1) included, becomes 1. Save writes the save-state and
// colour-lock bytes as they are stored, so they have to be normalised before they get there.
uint8_t FlagOf(VARIANT_BOOL value) {
    return value != 0 ? 1 : 0;
}

}  // namespace

// The marker collection is a member of the op, not a separate allocation, and is handed the op's
// controlling unknown. The base is constructed first, so that unknown is available when m_Markers
// is built.
ZKRMarkerPlacementOp::ZKRMarkerPlacementOp(IUnknown* outer)
    : Implements(outer), m_Markers(GetControllingUnknown()) {}

ZKRMarkerPlacementOp::~ZKRMarkerPlacementOp() = default;

bool ZKRMarkerPlacementOp::HasMarkers() const {
    return m_Markers.Count() > 0;
}

bool ZKRMarkerPlacementOp::HasVisibleMarker() const {
    for (LONG i = 0; i < m_Markers.Count(); ++i) {
        IZKRBasicMarkerSymbol* marker = m_Markers.At(i);
        // Preset to false and read only after a successful call, so a marker that fails to answer
        // counts as hidden. S_FALSE passes SUCCEEDED, which is why the flag itself is tested as
        // well.
        SHORT visible = VARIANT_FALSE;
        if (marker != nullptr && SUCCEEDED(marker->IsVisible(&visible)) && visible != 0)
            return true;
    }
    return false;
}

zoltZKRMarkerPlacementClipping ZKRMarkerPlacementOp::PlacementClipping() const {
    zoltZKRMarkerPlacementClipping clipping = zoltZKRMarkerPlacementClippingNone;
    // A failed getter may have written to the local, so the failure path returns the constant
    // instead. Callers can therefore ask without testing for a placement first.
    if (!m_ipPlacement || FAILED(m_ipPlacement->get_Clipping(&clipping)))
        return zoltZKRMarkerPlacementClippingNone;
    return clipping;
}

bool ZKRMarkerPlacementOp::PlacementFlattens() const {
    short flatten = VARIANT_FALSE;
    return m_ipPlacement && SUCCEEDED(m_ipPlacement->get_FlattenCurves(&flatten)) && flatten != 0;
}

// --- IZKRPaintingOp: the simple operations ---------------------------------------

HRESULT ZKRMarkerPlacementOp::get_Type(zoltZKRPaintingOp* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = zoltZKRPaintingOpComposite;
    return S_OK;
}

HRESULT ZKRMarkerPlacementOp::SetupCanvas(IZKRCanvas* piCanvas) {
    // Each marker sets the canvas up for itself as it is drawn.
    ZOLT_CHECK_POINTER(piCanvas);
    return S_OK;
}

HRESULT ZKRMarkerPlacementOp::putref_GeometricEffect(IZKRGeometricEffect* piEffect) {
    StoreAndMark(m_ipEffect, piEffect);
    return S_OK;
}

HRESULT ZKRMarkerPlacementOp::get_GeometricEffect(IZKRGeometricEffect** ppiEffect) {
    ZOLT_CHECK_POINTER(ppiEffect);
    return m_ipEffect.CopyTo(ppiEffect);
}

HRESULT ZKRMarkerPlacementOp::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    // A disabled op reports an empty mask without asking its markers. Otherwise the masks are
    // joined: markers answering 0x1 and 0x4 give 0x5, and one that fails adds nothing.
    if (!m_bEnabled)
        return S_OK;
    for (LONG i = 0; i < m_Markers.Count(); ++i) {
        IZKRBasicMarkerSymbol* marker = m_Markers.At(i);
        LONG flags = 0;
        if (marker != nullptr && SUCCEEDED(marker->QueryModifiedGSFlags(&flags)))
            *pGraphicStateMask |= flags;
    }
    return S_OK;
}

HRESULT ZKRMarkerPlacementOp::HasClipping(VARIANT_BOOL* pbYesNo) {
    if (!m_ipPlacement || !HasMarkers())
        return AnswerFlag(false, pbYesNo);
    // Geometry clipping by the placement settles the answer before a marker is asked.
    if (PlacementClipping() == zoltZKRMarkerPlacementClippingGeometry)
        return AnswerFlag(true, pbYesNo);
    for (LONG i = 0; i < m_Markers.Count(); ++i) {
        IZKRBasicMarkerSymbol* marker = m_Markers.At(i);
        if (marker == nullptr)
            continue;
        SHORT clipping = VARIANT_FALSE;
        const bool clips = SUCCEEDED(marker->HasClipping(&clipping)) && clipping != 0;
        // The return sits inside the loop: the first non-null marker answers for the whole op, and
        // a failed answer from it counts as no clipping.
        return AnswerFlag(clips, pbYesNo);
    }
    return AnswerFlag(false, pbYesNo);
}

HRESULT ZKRMarkerPlacementOp::put_Enabled(VARIANT_BOOL enabled) {
    StoreAndMark(m_bEnabled, enabled);
    return S_OK;
}

HRESULT ZKRMarkerPlacementOp::get_Enabled(VARIANT_BOOL* pbEnabled) {
    return AnswerFlag(m_bEnabled != 0, pbEnabled);
}

HRESULT ZKRMarkerPlacementOp::IsVisible(VARIANT_BOOL* pbVisible) {
    // The cheap tests come first, so the markers are walked only for an enabled op with a
    // placement. Without a placement the op is invisible whatever its markers say.
    return AnswerFlag(m_ipPlacement && m_bEnabled && HasVisibleMarker(), pbVisible);
}

HRESULT ZKRMarkerPlacementOp::Duplicate(IZKRPaintingOp** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // The copy stays owned by this local until Detach, so each early return below drops the
        // half-filled object and the caller still sees the null written at the start.
        ComPtr<ZKRMarkerPlacementOp> copy =
            ComPtr<ZKRMarkerPlacementOp>::Attach(new (std::nothrow) ZKRMarkerPlacementOp());
        if (!copy)
            return E_OUTOFMEMORY;
        copy->m_bEnabled = m_bEnabled;
        copy->m_bSaveCanvasState = m_bSaveCanvasState;
        copy->m_bColorLock = m_bColorLock;
        HRESULT hr = S_OK;
        if (m_ipPlacement) {
            // The placement is duplicated into the copy's own slot rather than shared. An op
            // without one is still copied, with the slot left empty.
            hr = m_ipPlacement->Duplicate(copy->m_ipPlacement.Put());
            if (FAILED(hr))
                return hr;
        }
        hr = CloneGeometricEffect(m_ipEffect, copy->m_ipEffect.Put());
        if (FAILED(hr))
            return hr;
        hr = m_Markers.CopyTo(&copy->m_Markers);
        if (FAILED(hr))
            return hr;
        *ppiCopy = static_cast<IZKRMarkerPlacementOp*>(copy.Detach());
        return S_OK;
    });
}

HRESULT ZKRMarkerPlacementOp::Scale(double factor) {
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // The parts hold the distances the op saves; their answers do not decide.
    if (factor != 1.0 && (m_ipPlacement || m_ipEffect || HasMarkers()))
        SetDirty();
    if (m_ipPlacement)
        m_ipPlacement->Scale(factor);
    if (m_ipEffect)
        m_ipEffect->Scale(factor);
    // The count is taken after the placement and the effect were scaled, so only a refusal that
    // arises under a marker ends the loop. Markers scaled before that point stay scaled; nothing
    // is rolled back.
    const unsigned refusals = NestingGuard::Refusals();
    for (LONG i = 0; i < m_Markers.Count(); ++i) {
        if (IZKRBasicMarkerSymbol* marker = m_Markers.At(i))
            marker->Scale(factor);
        // The bound was hit below: the other markers would lead there again.
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
    }
    return S_OK;
}

// --- inflate coefficients ----------------------------------------------------------

HRESULT ZKRMarkerPlacementOp::QueryInflateCoefs(double, double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    ZOLT_CHECK_POINTER(factor);
    *pValue = 0.0;
    *factor = 1.0;
    // With geometry clipping the neutral pair (1, 0) is the answer even when the markers have a
    // reach of their own, and the call still succeeds.
    if (!m_bEnabled || !m_ipPlacement || !HasMarkers() ||
        PlacementClipping() == zoltZKRMarkerPlacementClippingGeometry)
        return S_OK;
    return QueryInflateCoefsImpl(factor, pValue);
}

// Chains three steps: the effect turns a size x into f * x + a, the markers add their largest
// reach m, and the placement scales the sum by s and adds t. With f = 1, a = 2, m = 5, s = 1.5 and
// t = 1, the factor is 1.5 and the value (5 + 2) * 1.5 + 1 = 11.5. The outputs are written only at
// the end, so a failure leaves what the caller put there.
HRESULT ZKRMarkerPlacementOp::QueryInflateCoefsImpl(double* factor, double* pValue) {
    ZOLT_CHECK(factor && pValue && m_ipPlacement, E_POINTER);
    double f = 1.0;
    double a = 0.0;
    if (m_ipEffect) {
        const HRESULT hr = m_ipEffect->QueryInflateCoefs(&f, &a);
        if (FAILED(hr))
            return hr;
    }
    // The markers' largest reach; a marker that cannot tell (NaN) adds none.
    double m = 0.0;
    for (LONG i = 0; i < m_Markers.Count(); ++i) {
        IZKRBasicMarkerSymbol* marker = m_Markers.At(i);
        if (marker == nullptr)
            continue;
        double markerFactor = 1.0;
        double markerValue = 0.0;
        // A failing marker is skipped, whereas a failing effect or placement fails the whole
        // query. Only the marker's value is used; its factor does not enter the result.
        if (FAILED(marker->QueryInflateCoefs(&markerFactor, &markerValue)) ||
            std::isnan(markerValue))
            continue;
        // The maximum starts at 0, so a negative value cannot reduce the reach.
        if (markerValue > m)
            m = markerValue;
    }
    double s = 1.0;
    double t = 0.0;
    const HRESULT hr = m_ipPlacement->QueryInflateCoefs(&s, &t);
    if (FAILED(hr))
        return hr;
    *pValue = (m + a) * s + t;
    *factor = s * f;
    return S_OK;
}

// Applies the same tests as QueryInflateCoefs but has no HRESULT to return, so a failure falls
// back to the neutral pair and the caller can use both numbers unchecked. Both pointers must be
// valid: they are written before any test.
void ZKRMarkerPlacementOp::GrowthCoefs(double* factor, double* value) {
    *factor = 1.0;
    *value = 0.0;
    if (!m_bEnabled || !m_ipPlacement || !HasMarkers() ||
        PlacementClipping() == zoltZKRMarkerPlacementClippingGeometry)
        return;
    if (FAILED(QueryInflateCoefsImpl(factor, value))) {
        *factor = 1.0;
        *value = 0.0;
    }
}

// --- IZKRSimplePaintingOp --------------------------------------------------------------

HRESULT ZKRMarkerPlacementOp::put_SaveCanvasState(VARIANT_BOOL save) {
    // Normalising before the store means that -1 and 5 both end up as the same stored 1.
    StoreAndMark(m_bSaveCanvasState, FlagOf(save));
    return S_OK;
}

HRESULT ZKRMarkerPlacementOp::get_SaveCanvasState(VARIANT_BOOL* pbSave) {
    return AnswerFlag(m_bSaveCanvasState != 0, pbSave);
}

// --- IZKRMarkerPlacementOp -----------------------------------------------------------

HRESULT ZKRMarkerPlacementOp::get_MarkerCollection(
    IZKRMarkerSymbolCollection** ppiMarkerSymbolCollection) {
    ZOLT_CHECK_POINTER(ppiMarkerSymbolCollection);
    // The caller gets an interface on the op's own list, not a copy, so edits made through it
    // change this op.
    return m_Markers.QueryInterface(iid_of<IZKRMarkerSymbolCollection>(),
                                    reinterpret_cast<void**>(ppiMarkerSymbolCollection));
}

HRESULT ZKRMarkerPlacementOp::putref_MarkerPlacement(IZKRMarkerPlacement* piPlacement) {
    StoreAndMark(m_ipPlacement, piPlacement);
    return S_OK;
}

HRESULT ZKRMarkerPlacementOp::get_MarkerPlacement(IZKRMarkerPlacement** ppiMarkerPlacement) {
    ZOLT_CHECK_POINTER(ppiMarkerPlacement);
    return m_ipPlacement.CopyTo(ppiMarkerPlacement);
}

// --- IZKRVisitable ---------------------------------------------------------------------

HRESULT ZKRMarkerPlacementOp::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    // Without a visitor there is nothing to call.
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    short descend = VARIANT_FALSE;
    // descend is preset to false, so a visitor that does not set it sees the op but none of its
    // children. The result of the call is not used; only the two flags steer the walk.
    piVisitor->VisitPaintingOp(static_cast<IZKRMarkerPlacementOp*>(this), &descend, pbStop);
    if (!*pbStop && descend) {
        const auto offer = [&](IUnknown* child) {
            // A child without IZKRVisitable is passed over and does not end the walk.
            if (const ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(child))
                visitable->Accept(piVisitor, pbStop);
            return *pbStop == VARIANT_FALSE;
        };
        // The short-circuit keeps the order effect, placement, markers, and a stop raised by one
        // child keeps the later ones from being offered.
        if (offer(m_ipEffect.Get()) && offer(m_ipPlacement.Get())) {
            for (LONG i = 0; i < m_Markers.Count(); ++i) {
                IZKRBasicMarkerSymbol* marker = m_Markers.At(i);
                if (marker != nullptr && !offer(marker))
                    break;
            }
        }
    }
    // Leave pairs with the VisitPaintingOp call above, so it also runs after a stop or when the
    // visitor did not descend. A refused nesting returns before both.
    piVisitor->Leave();
    return S_OK;
}

// --- IZKRColorLock ---------------------------------------------------------------------

HRESULT ZKRMarkerPlacementOp::put_ColorLock(VARIANT_BOOL locked) {
    StoreAndMark(m_bColorLock, FlagOf(locked));
    return S_OK;
}

HRESULT ZKRMarkerPlacementOp::get_ColorLock(VARIANT_BOOL* pbLocked) {
    return AnswerFlag(m_bColorLock != 0, pbLocked);
}

// --- the bounds receivers ------------------------------------------------------------

HRESULT ZKRMarkerPlacementOp::putref_MarkerBoundsReceiver(IUnknown* piReceiver) {
    // A plain assignment that leaves the dirty state alone, since a receiver is not part of the
    // stream.
    if (m_ipBoundsReceiver.Get() != piReceiver)
        m_ipBoundsReceiver = piReceiver;
    return S_OK;
}

HRESULT ZKRMarkerPlacementOp::putref_MarkerBoundsReceiver2(IUnknown* piReceiver) {
    if (m_ipBoundsReceiver2.Get() != piReceiver)
        m_ipBoundsReceiver2 = piReceiver;
    return S_OK;
}

}  // namespace ZKR
