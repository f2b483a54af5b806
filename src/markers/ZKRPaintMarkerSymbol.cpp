// The paint marker symbol: construction, the paint symbol, the drawable
// rule, the IZKRSymbol answers of the class, the hooks that hand paths to
// the paint symbol, visiting and Duplicate.
#include "markers/ZKRPaintMarkerSymbol.h"

#include <new>

#include "core/nesting/NestingGuard.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

// The outer object is for COM aggregation; null makes a stand-alone marker, as Duplicate does. The
// paint symbol starts out null, so the marker draws nothing until one is set.
ZKRPaintMarkerSymbol::ZKRPaintMarkerSymbol(IUnknown* outer) : ZKRMarkerSymbolObject(outer) {}

ZKRPaintMarkerSymbol::~ZKRPaintMarkerSymbol() = default;

// Enters no nesting bound itself, although asking the paint symbol for its visibility can lead
// back to this marker. A caller must therefore hold a guard first, as IsVisible and
// DrawMarkerInternal do.
bool ZKRPaintMarkerSymbol::IsDrawable(bool withVisibility) const {
    if (!m_ipEffect || !IsEnabled() || !m_ipSymbol)
        return false;
    // Only the value counts: an effect that cannot answer leaves it 0.
    ULONG kind = 0;
    m_ipEffect->Query3(1, &kind);
    if (kind < 2)
        return false;
    // Compared with S_OK because S_FALSE, the answer for invisible, is a success code as well and
    // would pass a SUCCEEDED test.
    return !withVisibility || m_ipSymbol->IsVisible(nullptr) == S_OK;
}

// --- IZKRPaintMarkerSymbol ---

HRESULT ZKRPaintMarkerSymbol::putref_Symbol(IZKRBasicPaintSymbol* symbol) {
    // Keeps a shared reference, not a copy, so later changes to the paint symbol show in this
    // marker. Null clears it, and so does an object that does not offer IZKRSymbol; both answer
    // S_OK.
    m_ipSymbol = symbol ? QueryAs<IZKRSymbol>(symbol) : ComPtr<IZKRSymbol>();
    return S_OK;
}

HRESULT ZKRPaintMarkerSymbol::get_Symbol(IZKRBasicPaintSymbol** ppiSymbol) {
    ZOLT_CHECK_POINTER(ppiSymbol);
    *ppiSymbol = nullptr;
    // Having no paint symbol is a success with a null result, so callers must test the pointer as
    // well as the code.
    if (!m_ipSymbol)
        return S_OK;
    return m_ipSymbol->QueryInterface(iid_of<IZKRBasicPaintSymbol>(),
                                      reinterpret_cast<void**>(ppiSymbol));
}

// --- IZKRSymbol ---

HRESULT ZKRPaintMarkerSymbol::SetupCanvas(IZKRCanvas* canvas) {
    // A marker that cannot paint has nothing to prepare and answers success. The guard below stays
    // alive until the paint symbol has returned, which is what bounds a cycle.
    if (!m_ipSymbol || !IsEnabled() || !m_ipEffect)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return m_ipSymbol->SetupCanvas(canvas);
}

HRESULT ZKRPaintMarkerSymbol::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    if (!IsEnabled() || !m_ipSymbol)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return m_ipSymbol->QueryModifiedGSFlags(pGraphicStateMask);
}

// Passes the question on whether or not the marker is enabled or has an effect. Without a paint
// symbol the answer is no, given as S_FALSE, and the flag may then be null.
HRESULT ZKRPaintMarkerSymbol::HasClipping(SHORT* pbClipping) {
    if (m_ipSymbol) {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        return m_ipSymbol->HasClipping(pbClipping);
    }
    if (pbClipping != nullptr)
        *pbClipping = VARIANT_FALSE;
    return S_FALSE;
}

HRESULT ZKRPaintMarkerSymbol::get_LayerCount(LONG* pNum) {
    // The marker counts as one layer, however many layers its paint symbol has.
    ZOLT_CHECK_POINTER(pNum);
    *pNum = 1;
    return S_OK;
}

HRESULT ZKRPaintMarkerSymbol::IsVisible(SHORT* pbVisible) {
    const NestingGuard nesting;
    // The visibility condition is left out of the check because the paint symbol is asked right
    // here, with the caller's flag. A refused guard answers invisible instead of an error; callers
    // that must tell the two apart compare the refusal count, as CheckDrawable does.
    if (nesting && IsDrawable(false))
        return m_ipSymbol->IsVisible(pbVisible);
    if (pbVisible != nullptr)
        *pbVisible = VARIANT_FALSE;
    return S_FALSE;
}

HRESULT ZKRPaintMarkerSymbol::DrawZKRPath(IZKRCanvas*, IZKRPath*, LONG) {
    return S_OK;
}

HRESULT ZKRPaintMarkerSymbol::DrawZKRMultiPath(IZKRCanvas*, IZKRMultiPath*, LONG) {
    return S_OK;
}

// Makes a deep copy as far as the paint symbol goes: it is duplicated, not shared. The output
// stays null unless every step succeeds.
HRESULT ZKRPaintMarkerSymbol::Duplicate(IZKRSymbol** ppiSymbol) {
    ZOLT_CHECK_POINTER(ppiSymbol);
    *ppiSymbol = nullptr;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // Attach takes over the new object's first reference without adding one. From here an
        // early return releases the half-built copy, and Detach at the end passes that reference
        // to the caller.
        ComPtr<ZKRPaintMarkerSymbol> copy =
            ComPtr<ZKRPaintMarkerSymbol>::Attach(new (std::nothrow) ZKRPaintMarkerSymbol());
        if (!copy)
            return E_OUTOFMEMORY;
        // The paint symbol is duplicated only after the base state has been copied. A marker
        // without one gives a copy without one, which is no error.
        HRESULT hr = DuplicateBase(copy.Get());
        if (SUCCEEDED(hr) && m_ipSymbol)
            hr = m_ipSymbol->Duplicate(copy->m_ipSymbol.Put());
        if (FAILED(hr))
            return hr;
        copy->m_bColorLock = m_bColorLock;
        copy->m_bSaveCanvasState = m_bSaveCanvasState;
        *ppiSymbol = static_cast<IZKRPaintMarkerSymbol*>(copy.Detach());
        return S_OK;
    });
}

// --- IZKRBasicMarkerSymbol differences ---

HRESULT ZKRPaintMarkerSymbol::VisualSnapMarker(IZKRSnapSystem2D*, Trelmar::DPoint*, double, SHORT,
                                               Trelmar::Transformation2D*, LONG, SHORT*) {
    // Never snaps. The flag is not written, so the caller has to go by S_FALSE.
    return S_FALSE;
}

HRESULT ZKRPaintMarkerSymbol::put_MarkerAsFill(SHORT) {
    return E_NOTIMPL;
}

HRESULT ZKRPaintMarkerSymbol::get_MarkerAsFill(SHORT*) {
    return E_NOTIMPL;
}

// --- IZKRVisitable: the effect, then the paint symbol ---

HRESULT ZKRPaintMarkerSymbol::Accept(IZKRVisitor* visitor, short* pbStop) {
    // Checked and cleared before the visitor is tested, so a null visitor still leaves a defined
    // stop flag.
    ZOLT_CHECK_POINTER(pbStop);
    *pbStop = VARIANT_FALSE;
    ZOLT_CHECK_POINTER(visitor);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        short children = VARIANT_FALSE;
        // The visitor decides through the two flags: the children are entered only if it asks for
        // them and does not stop. Leave is called in either case, to pair with this visit.
        visitor->VisitMarkerSymbol(static_cast<IZKRPaintMarkerSymbol*>(this), &children, pbStop);
        if (children && !*pbStop) {
            if (const ComPtr<IZKRVisitable> effect = QueryAs<IZKRVisitable>(m_ipEffect.Get()))
                effect->Accept(visitor, pbStop);
            // Tested again because the effect's own visit may have set it; the paint symbol is
            // then skipped. The children's result codes are ignored, so the flag is the one way to
            // stop.
            if (!*pbStop) {
                if (const ComPtr<IZKRVisitable> paint = QueryAs<IZKRVisitable>(m_ipSymbol.Get()))
                    paint->Accept(visitor, pbStop);
            }
        }
        visitor->Leave();
        return S_OK;
    });
}

// --- hooks ---

HRESULT ZKRPaintMarkerSymbol::QueryInflateCoefsImpl(double* factor, double* pValue) {
    // Without something to paint, the answer is the neutral pair: a factor of 1 and an added value
    // of 0.
    ZOLT_CHECK_POINTER(factor);
    ZOLT_CHECK_POINTER(pValue);
    if (m_ipSymbol && m_ipEffect && IsEnabled()) {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        return m_ipSymbol->QueryInflateCoefs(factor, pValue);
    }
    *factor = 1.0;
    *pValue = 0.0;
    return S_OK;
}

// Scales the paint symbol alone, even when the marker is disabled; the effect is not touched here.
HRESULT ZKRPaintMarkerSymbol::ScaleImpl(double factor) {
    if (!m_ipSymbol)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return m_ipSymbol->Scale(factor);
}

// The flag `multi` must match the real type of the shape, since the casts below are unchecked; the
// two hooks that follow pass matching pairs. A missing effect is reported but does not stop the
// painting.
HRESULT ZKRPaintMarkerSymbol::PaintShape(IZKRCanvas* canvas, IZKRGeometry* shape, bool multi,
                                         LONG flags) {
    if (!m_ipEffect)
        ZOLT_REPORT("m_ipEffect");
    if (!m_ipSymbol || !IsEnabled())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    HRESULT saved = S_OK;  // a failed save only means that nothing is restored
    // Lives until the method returns, so any restoring happens after the paint symbol has
    // finished.
    CanvasStateGuard state(canvas, &saved, !SavesCanvasState());
    const unsigned refusals = NestingGuard::Refusals();
    const HRESULT hr =
        multi ? m_ipSymbol->DrawZKRMultiPath(canvas, static_cast<IZKRMultiPath*>(shape), flags)
              : m_ipSymbol->DrawZKRPath(canvas, static_cast<IZKRPath*>(shape), flags);
    // A bound hit below (this marker placed again by its own paint symbol)
    // ends the draw even where a composite on the way let it pass.
    return NestingGuard::Refusals() != refusals ? NestingGuard::Failure() : hr;
}

HRESULT ZKRPaintMarkerSymbol::DrawZKRPathImpl(IZKRCanvas* canvas, IZKRPath* path, LONG flags) {
    return PaintShape(canvas, path, false, flags);
}

HRESULT ZKRPaintMarkerSymbol::DrawZKRMultiPathImpl(IZKRCanvas* canvas, IZKRMultiPath* multiPath,
                                                   LONG flags) {
    return PaintShape(canvas, multiPath, true, flags);
}

HRESULT ZKRPaintMarkerSymbol::DrawZKRMultiPointImpl(IZKRCanvas*, IZKRMultiPoint*, LONG) {
    // A multipoint is drawn as the effect's shapes or not at all.
    return S_OK;
}

HRESULT ZKRPaintMarkerSymbol::HitTestPathImpl(Trelmar::DPoint* point, double tolerance,
                                              IZKRCanvas* canvas, IZKRPath* path, LONG flags,
                                              SHORT* pbHit) {
    // Enabled state and visibility are not tested here: HitTestPointImpl applies the whole
    // drawable rule before the effect's shapes arrive.
    if (m_ipEffect && m_ipSymbol) {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        return m_ipSymbol->HitTest(point, tolerance, canvas, path, flags, pbHit);
    }
    if (pbHit != nullptr)
        *pbHit = VARIANT_FALSE;
    return S_FALSE;
}

HRESULT ZKRPaintMarkerSymbol::IntersectTestPathImpl(IFiguronWrapper* test, double tolerance,
                                                    IZKRCanvas* canvas, IZKRPath* path, LONG flags,
                                                    SHORT option, SHORT* pbResult) {
    if (m_ipEffect && m_ipSymbol) {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        return m_ipSymbol->IsIntersecting(test, tolerance, canvas, path, flags, option, pbResult);
    }
    // The incoming flag is kept, unlike in the hit test: a result already true before the call
    // still answers S_OK, so an earlier intersection is not lost.
    return pbResult != nullptr && *pbResult ? S_OK : S_FALSE;
}

HRESULT ZKRPaintMarkerSymbol::QueryZKRPathOutline(IZKRMultiPath* outline, IZKRCanvas* canvas,
                                                  IZKRPath* path,
                                                  Trelmar::Transformation2D* transform) {
    // The outline is left as it was, with nothing added to it, and that counts as success.
    if (!m_ipEffect || !m_ipSymbol)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return m_ipSymbol->QueryOutline(outline, canvas, path, transform);
}

HRESULT ZKRPaintMarkerSymbol::QueryPathBounds(IZKRCanvas* canvas, IZKRPath* path,
                                              zoltZKRBoundsType type, LONG flags,
                                              Trelmar::DRect* bounds) {
    if (m_ipEffect && m_ipSymbol) {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        return m_ipSymbol->QueryBounds(canvas, path, type, flags, bounds);
    }
    // An empty rectangle, not an error, tells the caller that nothing is painted.
    if (bounds != nullptr)
        bounds->SetEmpty();
    return S_OK;
}

}  // namespace ZKR
