// The clipped painting-op group: construction, properties, visibility, the
// inflate pair, scaling, visiting and Duplicate.
#include "painting/ops/ZKRClippedPaintingOpGroup.h"

#include <cmath>
#include <new>

#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

// The collection is a member, not an object of its own, so it is given the group's controlling
// unknown. The base is initialised before the members, so that unknown can already be asked for
// here.
ZKRClippedPaintingOpGroup::ZKRClippedPaintingOpGroup(IUnknown* outer)
    : Implements(outer), m_Ops(GetControllingUnknown()) {}

ZKRClippedPaintingOpGroup::~ZKRClippedPaintingOpGroup() = default;

bool ZKRClippedPaintingOpGroup::IsComplete() const {
    // Only the number of entries counts, so the loops over the ops still test each one for null.
    return m_bEnabled && m_ipClippingSymbol && m_Ops.Count() > 0;
}

// False means either "not visible" or "nested too deep". A caller that must tell them apart
// compares NestingGuard::Refusals() before and after, as IsVisible does.
bool ZKRClippedPaintingOpGroup::Visible() {
    if (!IsComplete())
        return false;
    const NestingGuard nesting;
    if (!nesting)
        return false;
    // The count is a snapshot: if it is 4 here and 5 after an op has answered, the bound was hit
    // somewhere below that op.
    const unsigned refusals = NestingGuard::Refusals();
    bool opVisible = false;
    for (LONG i = 0; i < m_Ops.Count() && !opVisible; ++i) {
        IZKRSimplePaintingOp* op = m_Ops.At(i);
        VARIANT_BOOL visible = VARIANT_FALSE;
        // The out value decides, not the return code, since S_FALSE would pass SUCCEEDED as well.
        // One visible op is enough and ends the loop.
        opVisible = op != nullptr && SUCCEEDED(op->IsVisible(&visible)) && visible != VARIANT_FALSE;
        // The bound was hit below: the other ops would lead there again.
        if (NestingGuard::Refusals() != refusals)
            return false;
    }
    if (!opVisible)
        return false;
    SHORT visible = VARIANT_FALSE;
    // A symbol that fails to answer counts as not visible. IsComplete has already made sure that
    // the pointer is set.
    if (FAILED(m_ipClippingSymbol->IsVisible(&visible)) || visible == VARIANT_FALSE)
        return false;
    // A symbol that clips by itself leaves no shape to clip with.
    SHORT clips = VARIANT_FALSE;
    // The result is not tested: the starting value stands if the symbol writes nothing, and it
    // then counts as not clipping.
    m_ipClippingSymbol->HasClipping(&clips);
    return clips == VARIANT_FALSE;
}

// --- IZKRPaintingOp: properties ---

HRESULT ZKRClippedPaintingOpGroup::get_Type(zoltZKRPaintingOp* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = zoltZKRPaintingOpComposite;
    return S_OK;
}

HRESULT ZKRClippedPaintingOpGroup::SetupCanvas(IZKRCanvas*) {
    return S_OK;
}

HRESULT ZKRClippedPaintingOpGroup::putref_GeometricEffect(IZKRGeometricEffect* piEffect) {
    // Null clears the effect. Setting the same pointer again leaves the reference counts alone.
    if (m_ipEffect.Get() != piEffect)
        m_ipEffect = piEffect;
    return S_OK;
}

HRESULT ZKRClippedPaintingOpGroup::get_GeometricEffect(IZKRGeometricEffect** ppiEffect) {
    ZOLT_CHECK_POINTER(ppiEffect);
    return m_ipEffect.CopyTo(ppiEffect);
}

// The caller's mask is zeroed first and gets the union only at the end, so a refusal never leaves
// a partial mask. With ops answering 1 and 4 and a symbol answering 2, the result is 7.
HRESULT ZKRClippedPaintingOpGroup::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    if (!IsComplete())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    LONG mask = 0;
    for (LONG i = 0; i < m_Ops.Count(); ++i) {
        IZKRSimplePaintingOp* op = m_Ops.At(i);
        LONG flags = 0;
        if (op != nullptr && SUCCEEDED(op->QueryModifiedGSFlags(&flags)))
            mask |= flags;
        // A failing op is otherwise just left out of the mask, so the count is what shows that the
        // failure came from the nesting bound.
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
    }
    LONG flags = 0;
    if (SUCCEEDED(m_ipClippingSymbol->QueryModifiedGSFlags(&flags)))
        mask |= flags;
    if (NestingGuard::Refusals() != refusals)
        return NestingGuard::Failure();
    *pGraphicStateMask = mask;
    return S_OK;
}

// The answer is constant, even for a disabled or incomplete group, and a null pointer is accepted.
HRESULT ZKRClippedPaintingOpGroup::HasClipping(VARIANT_BOOL* pbYesNo) {
    if (pbYesNo != nullptr)
        *pbYesNo = VARIANT_TRUE;
    return S_OK;
}

HRESULT ZKRClippedPaintingOpGroup::put_Enabled(VARIANT_BOOL enabled) {
    // Any nonzero value enables: 1 goes in and VARIANT_TRUE, which is -1, comes back from
    // get_Enabled.
    m_bEnabled = enabled != 0;
    return S_OK;
}

HRESULT ZKRClippedPaintingOpGroup::get_Enabled(VARIANT_BOOL* pbEnabled) {
    if (pbEnabled != nullptr)
        *pbEnabled = m_bEnabled ? VARIANT_TRUE : VARIANT_FALSE;
    // The return code repeats the state, so a caller may pass null and compare with S_OK;
    // SUCCEEDED would not tell the two apart.
    return m_bEnabled ? S_OK : S_FALSE;
}

HRESULT ZKRClippedPaintingOpGroup::IsVisible(VARIANT_BOOL* pbVisible) {
    // The snapshot is taken outside Visible so that it also covers the guard in there and the
    // clipping symbol's answers, after which Visible does not compare the count.
    const unsigned refusals = NestingGuard::Refusals();
    const bool visible = Visible();
    if (pbVisible != nullptr)
        *pbVisible = visible ? VARIANT_TRUE : VARIANT_FALSE;
    // A graph nested beyond the bound has no answer.
    if (NestingGuard::Refusals() != refusals)
        return NestingGuard::Failure();
    return visible ? S_OK : S_FALSE;
}

HRESULT ZKRClippedPaintingOpGroup::VisualSnapPath(IZKRSnapSystem2D*, IZKRPath*, VARIANT_BOOL*) {
    return S_OK;
}

// Disabled and incomplete groups are scaled too, so that their parts have the right size once the
// group is used. That is why the pointers are tested here instead of calling IsComplete.
HRESULT ZKRClippedPaintingOpGroup::Scale(double factor) {
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    if (m_ipClippingSymbol)
        m_ipClippingSymbol->Scale(factor);
    for (LONG i = 0; i < m_Ops.Count(); ++i) {
        if (IZKRSimplePaintingOp* op = m_Ops.At(i))
            op->Scale(factor);
    }
    return S_OK;
}

// The two maxima are taken separately and may come from different ops: (1.5, 2) and (1.2, 6) give
// (1.5, 6). The clipping symbol is not asked. On a refusal the outputs may already hold the maxima
// so far.
HRESULT ZKRClippedPaintingOpGroup::QueryInflateCoefs(double angle, double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    ZOLT_CHECK_POINTER(factor);
    *pValue = 0.0;
    *factor = 1.0;
    if (!IsComplete())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    for (LONG i = 0; i < m_Ops.Count(); ++i) {
        IZKRSimplePaintingOp* op = m_Ops.At(i);
        if (op == nullptr)
            continue;
        // An op that cannot answer (or answers NaN) widens nothing.
        double f = 1.0, v = 0.0;
        if (SUCCEEDED(op->QueryInflateCoefs(angle, &f, &v))) {
            // The comparison is false for NaN, and the starting values act as floors: a factor of
            // 0.8 leaves 1.0 and a negative value leaves 0.0.
            if (f > *factor)
                *factor = f;
            if (v > *pValue)
                *pValue = v;
        }
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
    }
    return S_OK;
}

// --- IZKRClippedPaintingOpGroup ---

HRESULT ZKRClippedPaintingOpGroup::get_Collection(IZKRSimplePaintingOpCollection** ppiCollection) {
    ZOLT_CHECK_POINTER(ppiCollection);
    // The caller gets an interface on the group's own collection, not a copy, so changes made
    // through it change what the group paints.
    return m_Ops.QueryInterface(iid_of<IZKRSimplePaintingOpCollection>(),
                                reinterpret_cast<void**>(ppiCollection));
}

HRESULT ZKRClippedPaintingOpGroup::putref_ClippingSymbol(IZKRBasicPaintSymbol* piSymbol) {
    // Null is accepted and leaves the group incomplete, so it is neither visible nor painted.
    if (m_ipClippingSymbol.Get() != piSymbol)
        m_ipClippingSymbol = piSymbol;
    return S_OK;
}

HRESULT ZKRClippedPaintingOpGroup::get_ClippingSymbol(IZKRBasicPaintSymbol** ppiClippingSymbol) {
    ZOLT_CHECK_POINTER(ppiClippingSymbol);
    return m_ipClippingSymbol.CopyTo(ppiClippingSymbol);
}

HRESULT ZKRClippedPaintingOpGroup::put_ClippingType(zoltZKRSymbolClippingType type) {
    // Painting only asks whether this is the inside type, so a stored 7 clips like the outside
    // type and still reads back as 7.
    m_ClippingType = type;
    return S_OK;
}

HRESULT ZKRClippedPaintingOpGroup::get_ClippingType(zoltZKRSymbolClippingType* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = static_cast<zoltZKRSymbolClippingType>(m_ClippingType);
    return S_OK;
}

// --- IZKRVisitable ---

HRESULT ZKRClippedPaintingOpGroup::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    // Without a visitor there is nothing to call.
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting) {
        // The stop ends the walk above, which would otherwise try every
        // other branch down to here.
        *pbStop = VARIANT_TRUE;
        return nesting.Failure();
    }
    // The walk goes into the ops only if the visitor sets this. A visitor that leaves it alone
    // sees just the group.
    short descend = VARIANT_FALSE;
    piVisitor->VisitPaintingOp(static_cast<IZKRClippedPaintingOpGroup*>(this), &descend, pbStop);
    if (!*pbStop && descend) {
        // The same stop flag is passed to each op, so a stop raised deep in one op also ends the
        // loop over its siblings.
        for (LONG i = 0; i < m_Ops.Count() && !*pbStop; ++i) {
            if (const ComPtr<IZKRVisitable> op = QueryAs<IZKRVisitable>(m_Ops.At(i)))
                op->Accept(piVisitor, pbStop);
        }
    }
    // Leave matches the visit above even when the visitor stopped or did not descend. The refused
    // path returns earlier, with neither call made.
    piVisitor->Leave();
    return S_OK;
}

// --- Duplicate ---

HRESULT ZKRClippedPaintingOpGroup::Duplicate(IZKRPaintingOp** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // Attach takes over the reference that the new object starts with. Until Detach, any early
        // return releases the half-built copy, and the caller's pointer stays null.
        ComPtr<ZKRClippedPaintingOpGroup> copy = ComPtr<ZKRClippedPaintingOpGroup>::Attach(
            new (std::nothrow) ZKRClippedPaintingOpGroup());
        if (!copy)
            return E_OUTOFMEMORY;
        copy->m_bEnabled = m_bEnabled;
        copy->m_ClippingType = m_ClippingType;
        // The symbol is duplicated, not shared, so scaling the copy does not reach this group's
        // symbol. Duplicate hands back the general symbol interface, hence the query.
        if (m_ipClippingSymbol) {
            ComPtr<IZKRSymbol> symbol;
            const HRESULT hr = m_ipClippingSymbol->Duplicate(symbol.Put());
            if (FAILED(hr))
                return hr;
            copy->m_ipClippingSymbol = QueryAs<IZKRBasicPaintSymbol>(symbol.Get());
        }
        const HRESULT hr = m_Ops.CopyTo(&copy->m_Ops);
        if (FAILED(hr))
            return hr;
        *ppiCopy = static_cast<IZKRClippedPaintingOpGroup*>(copy.Detach());
        return S_OK;
    });
}

}  // namespace ZKR
