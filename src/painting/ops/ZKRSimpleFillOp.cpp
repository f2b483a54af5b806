// The simple fill op: properties, inflate pair, visiting, combination,
// snapping and Duplicate.
#include "painting/ops/ZKRSimpleFillOp.h"

#include <new>

#include "core/symbol/ZKRSymbol.h"
#include "engine/Results.h"
#include "painting/ops/ZKRFillSupport.h"
#include "qoncore/Assert.h"

namespace ZKR {

namespace {

// VARIANT_TRUE is -1, so a plain cast of true, which gives 1, would fail a caller's comparison
// with VARIANT_TRUE.
VARIANT_BOOL AsBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// A flag getter's answer: the flag (when asked for), S_FALSE when false.
HRESULT AnswerFlag(bool value, VARIANT_BOOL* out) {
    // A null out is accepted, and the answer is then the HRESULT alone. S_FALSE also passes
    // SUCCEEDED, so a caller must compare with S_OK to tell yes from no.
    if (out)
        *out = AsBool(value);
    return value ? S_OK : S_FALSE;
}

// Folds an effect's pair into (factor, value).
void Fold(double f, double a, double* factor, double* value) {
    *value = f * *value + a;
    *factor = *factor * f;
}

}  // namespace

// --- IZKRPaintingOp: properties ---

HRESULT ZKRSimpleFillOp::get_Type(zoltZKRPaintingOp* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = zoltZKRPaintingOpFill;
    return S_OK;
}

// Keeps a reference to the caller's effect, not a copy as SetFillEffect does. Null removes the
// effect, and painting then goes straight to PaintInt.
HRESULT ZKRSimpleFillOp::putref_GeometricEffect(IZKRGeometricEffect* piEffect) {
    m_ipEffect = piEffect;
    return S_OK;
}

HRESULT ZKRSimpleFillOp::get_GeometricEffect(IZKRGeometricEffect** ppiEffect) {
    ZOLT_CHECK_POINTER(ppiEffect);
    return m_ipEffect.CopyTo(ppiEffect);
}

HRESULT ZKRSimpleFillOp::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    // SetupCanvas returns early in the same two cases, so nothing on the canvas changes.
    if (!IsEnabled() || !m_ipPattern)
        return S_OK;
    LONG flags = 0;
    // The result is not checked: flags starts at 0, so a query that fails without writing ends as
    // the brush flag below.
    m_ipPattern->QueryModifiedGSFlags(&flags);
    // A pattern that changes nothing still leaves the op's brush behind.
    *pGraphicStateMask = flags != 0 ? flags : zoltZKRGraphicStateBrush;
    return S_OK;
}

// A fixed no, whatever the pattern. The pattern's own HasClipping only steers how painting builds
// its clip.
HRESULT ZKRSimpleFillOp::HasClipping(VARIANT_BOOL* pbYesNo) {
    if (pbYesNo)
        *pbYesNo = VARIANT_FALSE;
    return S_FALSE;
}

// Stored as given. After put_Enabled(1), get_Enabled still answers VARIANT_TRUE (-1), because it
// goes through IsEnabled and AnswerFlag.
HRESULT ZKRSimpleFillOp::put_Enabled(VARIANT_BOOL enabled) {
    m_bEnabled = enabled;
    return S_OK;
}

HRESULT ZKRSimpleFillOp::get_Enabled(VARIANT_BOOL* pbEnabled) {
    return AnswerFlag(IsEnabled(), pbEnabled);
}

HRESULT ZKRSimpleFillOp::IsVisible(VARIANT_BOOL* pbVisible) {
    bool visible = false;
    if (IsEnabled() && m_ipPattern) {
        VARIANT_BOOL patternVisible = VARIANT_FALSE;
        m_ipPattern->IsVisible(&patternVisible);
        // Any non-zero answer is true, whatever a peer writes for it.
        visible = patternVisible != 0 && IsFillableType(PatternTypeOf(m_ipPattern.Get()));
    }
    return AnswerFlag(visible, pbVisible);
}

// Each part is scaled in place and its result ignored, so one failure does not hold back the
// others. The geometric effect and the pattern are held by reference, so other holders of them see
// the new scale too.
HRESULT ZKRSimpleFillOp::Scale(double factor) {
    if (m_ipEffect)
        m_ipEffect->Scale(factor);
    if (m_ipPattern)
        m_ipPattern->Scale(factor);
    if (m_ipFillEffect)
        m_ipFillEffect->Scale(factor);
    return S_OK;
}

// --- inflate pair ---

void ZKRSimpleFillOp::InflatePair(double* factor, double* value) {
    *factor = 1.0;
    *value = 0.0;
    // With the pair (2, 3) from the geometric effect and (1.5, 1) from the fill effect, the first
    // fold gives factor 2 and value 3. The second gives value 1.5 * 3 + 1 = 5.5 and factor 3.
    // Swapping the folds would change the value.
    if (!IsEnabled() || !m_ipPattern)
        return;
    // A pair that cannot be read adds nothing.
    double f = 1.0, a = 0.0;
    if (m_ipEffect && SUCCEEDED(m_ipEffect->QueryInflateCoefs(&f, &a)))
        Fold(f, a, factor, value);
    // Reset so that a fill effect that succeeds without writing folds in as (1, 0) instead of
    // repeating the geometric effect's pair.
    f = 1.0;
    a = 0.0;
    if (m_ipFillEffect && SUCCEEDED(m_ipFillEffect->QueryInflateCoefs(&f, &a)))
        Fold(f, a, factor, value);
}

Trelmar::DRect ZKRSimpleFillOp::EffectClip(IZKRCanvas* canvas, double extraValue) {
    Trelmar::DRect clip;
    if (FAILED(canvas->QueryVisibleBounds(&clip)))
        clip.SetEmpty();
    double factor = 1.0, value = 0.0;
    InflatePair(&factor, &value);
    // Geometry just outside the visible bounds can reach into them once the effects have grown it,
    // so the effect must not lose it to a tight clip.
    clip.Inflate(factor, value + extraValue);
    return clip;
}

// The angle is ignored: the pair is the same in every direction.
HRESULT ZKRSimpleFillOp::QueryInflateCoefs(double, double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    ZOLT_CHECK_POINTER(factor);
    InflatePair(factor, pValue);
    return S_OK;
}

// --- IZKRSimplePaintingOp, IZKRColorLock ---

HRESULT ZKRSimpleFillOp::put_SaveCanvasState(VARIANT_BOOL save) {
    // PaintInt reads this flag when it sets up its state guard.
    m_bSaveCanvasState = save != 0;
    return S_OK;
}

HRESULT ZKRSimpleFillOp::get_SaveCanvasState(VARIANT_BOOL* pbSave) {
    return AnswerFlag(m_bSaveCanvasState, pbSave);
}

HRESULT ZKRSimpleFillOp::put_ColorLock(VARIANT_BOOL locked) {
    m_bColorLock = locked != 0;
    return S_OK;
}

HRESULT ZKRSimpleFillOp::get_ColorLock(VARIANT_BOOL* pbLocked) {
    return AnswerFlag(m_bColorLock, pbLocked);
}

// --- IZKRSimpleFillOp ---

HRESULT ZKRSimpleFillOp::putref_Pattern(IZKRPattern* piPattern) {
    // A refused pattern leaves the current one in place. Null passes the test and clears the
    // pattern, after which the op paints nothing.
    if (piPattern && !IsFillableType(PatternTypeOf(piPattern)))
        return E_INVALIDARG;
    m_ipPattern = piPattern;
    return S_OK;
}

HRESULT ZKRSimpleFillOp::get_Pattern(IZKRPattern** ppiPattern) {
    ZOLT_CHECK_POINTER(ppiPattern);
    return m_ipPattern.CopyTo(ppiPattern);
}

HRESULT ZKRSimpleFillOp::SetFillEffect(IZKRFillOpEffect* piEffect) {
    // The old effect goes first, so a failed Duplicate leaves the op without a fill effect, not
    // with the previous one.
    m_ipFillEffect = nullptr;
    if (!piEffect)
        return S_OK;
    const HRESULT hr = piEffect->Duplicate(m_ipFillEffect.Put());
    if (FAILED(hr))
        m_ipFillEffect = nullptr;
    return hr;
}

// Hands out the op's own duplicate, not the object once passed to SetFillEffect.
HRESULT ZKRSimpleFillOp::GetFillEffect(IZKRFillOpEffect** ppiEffect) {
    ZOLT_CHECK_POINTER(ppiEffect);
    return m_ipFillEffect.CopyTo(ppiEffect);
}

HRESULT ZKRSimpleFillOp::IsCompatibleWithPattern(IZKRPattern* piPattern, short* pbYesNo) {
    ZOLT_CHECK_POINTER(pbYesNo);
    // Same rule as putref_Pattern: null is acceptable, and otherwise the type decides.
    const bool yes = !piPattern || IsFillableType(PatternTypeOf(piPattern));
    *pbYesNo = AsBool(yes);
    return yes ? S_OK : S_FALSE;
}

// --- IZKRVisitable ---

HRESULT ZKRSimpleFillOp::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    // Without a visitor there is nothing to call.
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    short descend = VARIANT_FALSE;
    piVisitor->VisitPaintingOp(static_cast<IZKRSimpleFillOp*>(this), &descend, pbStop);
    // The geometric effect is walked before the pattern. Both write the same stop flag, so a stop
    // raised inside the effect skips the pattern.
    if (!*pbStop && descend) {
        // The fill effect is no part of the walk.
        if (ComPtr<IZKRVisitable> effect = QueryAs<IZKRVisitable>(m_ipEffect.Get()))
            effect->Accept(piVisitor, pbStop);
        if (!*pbStop) {
            if (ComPtr<IZKRVisitable> pattern = QueryAs<IZKRVisitable>(m_ipPattern.Get()))
                pattern->Accept(piVisitor, pbStop);
        }
    }
    // Pairs with VisitPaintingOp whether or not the walk went down or was stopped. The result is
    // S_OK even then, so a caller must read the stop flag.
    piVisitor->Leave();
    return S_OK;
}

// --- IZKRDrawOptimizer ---

HRESULT ZKRSimpleFillOp::CanBeBundled(IZKRCanvas*) {
    // A geometric effect changes the shape to be filled, so the fill can no longer share one draw
    // of the original path with the stroke.
    if (!m_ipPattern || !IsEnabled() || m_ipEffect)
        return S_FALSE;
    const zoltZKRPatternType type = PatternTypeOf(m_ipPattern.Get());
    // The conditional binds last, so this reads as (solid or brush family) ? S_OK : S_FALSE.
    // Rectangle and custom patterns need fill calls of their own.
    return type == zoltZKRPatternSolid || (type & zoltZKRPatternFamilyBrush) ? S_OK : S_FALSE;
}

HRESULT ZKRSimpleFillOp::FillAndStrokePath(IZKRCanvas*, IZKRPath*) {
    ZOLT_REPORT("0");
    return E_NOTIMPL;
}

HRESULT ZKRSimpleFillOp::FillAndStrokeMultiPath(IZKRCanvas*, IZKRMultiPath*) {
    ZOLT_REPORT("0");
    return E_NOTIMPL;
}

HRESULT ZKRSimpleFillOp::FillAndStrokeText(IZKRCanvas*) {
    ZOLT_REPORT("0");
    return E_NOTIMPL;
}

// --- snapping ---

HRESULT ZKRSimpleFillOp::VisualSnapPath(IZKRSnapSystem2D* piSnapSystem, IZKRPath* ipPath,
                                        VARIANT_BOOL* pbHandled) {
    // A null snap system leaves the canvas null, so the check below covers it as well.
    ComPtr<IZKRCanvas> ipCanvas;
    if (piSnapSystem)
        piSnapSystem->get_ZKRCanvas(ipCanvas.Put());
    ZOLT_CHECK(ipCanvas && ipPath, E_POINTER);
    // Without an effect there is no altered geometry to offer, and S_FALSE says so.
    if (!IsEnabled() || !m_ipEffect)
        return S_FALSE;

    const Trelmar::DRect clip = EffectClip(ipCanvas.Get(), 0.0);
    ComPtr<ICancelTracker> tracker;
    if (ComPtr<IZKRSnapSystem2DInternal> internal =
            QueryAs<IZKRSnapSystem2DInternal>(piSnapSystem)) {
        // The tracker is optional: the effect gets null when it cannot be read.
        if (FAILED(internal->get_CancelTracker(tracker.Put())))
            tracker = nullptr;
    }
    double tolerance = 0.0;
    ipCanvas->get_Tolerance(&tolerance);

    ComPtr<IZKRGeometryEnumerator> results;
    HRESULT hr = m_ipEffect->Apply(ipPath, &clip, tracker.Get(), 0.0, tolerance, results.Put());
    if (FAILED(hr))
        return hr;
    if (!results)
        return S_OK;
    // Looked up only once there are results, so an effect that yields nothing succeeds even on a
    // snap system without this interface.
    const ComPtr<IZKRSnapSystem2DInternal2> store =
        QueryAs<IZKRSnapSystem2DInternal2>(piSnapSystem);
    if (!store)
        return E_NOINTERFACE;
    for (;;) {
        ComPtr<IZKRGeometry> geometry;
        VARIANT_BOOL fetched = VARIANT_FALSE;
        hr = results->Next(geometry.Put(), &fetched);
        if (FAILED(hr))
            return hr;
        if (!fetched || !geometry)
            return S_OK;
        hr = store->AddSnapGeometry(nullptr, geometry.Get());
        if (FAILED(hr))
            return hr;
        // Set only after a geometry has been stored and never cleared here, so the caller must
        // preset it. Geometries stored before a later failure stay in the store.
        if (pbHandled)
            *pbHandled = VARIANT_TRUE;
    }
}

// --- Duplicate ---

HRESULT ZKRSimpleFillOp::Duplicate(IZKRPaintingOp** ppiFill) {
    ZOLT_CHECK_POINTER(ppiFill);
    *ppiFill = nullptr;
    // The nothrow form turns a failed allocation into E_OUTOFMEMORY. The smart pointer owns the
    // copy while it is built, so each early return releases it and the caller's pointer stays
    // null.
    ComPtr<ZKRSimpleFillOp> copy =
        ComPtr<ZKRSimpleFillOp>::Attach(new (std::nothrow) ZKRSimpleFillOp());
    if (!copy)
        return E_OUTOFMEMORY;

    if (m_ipPattern) {
        HRESULT hr = m_ipPattern->Duplicate(copy->m_ipPattern.Put());
        if (FAILED(hr))
            return hr;
        // A copy that changed its kind could no longer fill.
        if (!copy->m_ipPattern || !IsFillableType(PatternTypeOf(copy->m_ipPattern.Get())))
            return E_INVALIDARG;
    }
    HRESULT hr = CloneGeometricEffect(m_ipEffect, copy->m_ipEffect.Put());
    if (FAILED(hr))
        return hr;
    if (m_ipFillEffect) {
        // The copy goes through IClone, while SetFillEffect uses the effect's Duplicate. An effect
        // without IClone fails the whole duplication.
        const ComPtr<IClone> clonable = QueryAs<IClone>(m_ipFillEffect.Get());
        if (!clonable)
            return E_NOINTERFACE;
        ComPtr<IClone> clone;
        hr = clonable->Clone(clone.Put());
        if (FAILED(hr))
            return hr;
        if (!clone)
            return E_FAIL;
        hr = clone->QueryInterface(iid_of<IZKRFillOpEffect>(),
                                   reinterpret_cast<void**>(copy->m_ipFillEffect.Put()));
        if (FAILED(hr))
            return hr;
    }
    copy->m_bEnabled = m_bEnabled;
    copy->m_bSaveCanvasState = m_bSaveCanvasState;
    copy->m_bColorLock = m_bColorLock;
    *ppiFill = static_cast<IZKRSimpleFillOp*>(copy.Detach());
    // Detach has handed the copy's reference to the caller, who must release it.
    return S_OK;
}

}  // namespace ZKR
