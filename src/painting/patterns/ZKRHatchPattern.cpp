// The hatch pattern: construction, its properties, the queries over its
// strokes, copies and visiting.
#include "painting/patterns/ZKRHatchPattern.h"

#include <new>

#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

// Implements the hatch pattern's state and its queries over the embedded strokes; the filling code
// reads the same separation, rotation and offsets. Queries and the visitor walk go through the
// strokes by index and skip null entries. Methods that call into strokes or copy them first take a
// NestingGuard, because a stroke may lead back to this pattern. The setters only store values,
// which take effect when the next fill builds its matrix.
ZKRHatchPattern::ZKRHatchPattern(IUnknown* outer)
    : Implements(outer), m_strokes(GetControllingUnknown()) {}

ZKRHatchPattern::~ZKRHatchPattern() = default;

// A disabled stroke still counts here, while a collection holding only null entries counts as
// empty; FillRect then returns S_FALSE before it pushes any graphic state.
bool ZKRHatchPattern::HasStrokes() const {
    for (LONG i = 0; i < m_strokes.Count(); ++i) {
        if (m_strokes.At(i) != nullptr)
            return true;
    }
    return false;
}

// --- IZKRPattern ---

HRESULT ZKRHatchPattern::get_Type(zoltZKRPatternType* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = zoltZKRPatternHatch;
    return S_OK;
}

HRESULT ZKRHatchPattern::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // The refusal count is taken before the loop, so a change after a stroke's call shows that the
    // bound was hit somewhere beneath it, even if that stroke swallowed the error.
    const unsigned refusals = NestingGuard::Refusals();
    for (LONG i = 0; i < m_strokes.Count(); ++i) {
        IZKRSimplePaintingOp* op = m_strokes.At(i);
        if (op == nullptr)
            continue;
        LONG flags = 0;
        // A stroke that fails adds nothing and does not end the query; flags 1 and 4 from two
        // strokes give 5.
        if (SUCCEEDED(op->QueryModifiedGSFlags(&flags)))
            *pGraphicStateMask |= flags;
        // The bound was hit below: the other strokes would lead there again.
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
    }
    return S_OK;
}

// The result code carries the answer too, which is what serves a caller passing null: S_OK for
// visible, S_FALSE when no stroke is.
HRESULT ZKRHatchPattern::IsVisible(short* pbVisible) {
    if (pbVisible != nullptr)
        *pbVisible = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    for (LONG i = 0; i < m_strokes.Count(); ++i) {
        IZKRSimplePaintingOp* op = m_strokes.At(i);
        VARIANT_BOOL visible = VARIANT_FALSE;
        // A visible stroke settles the answer at once, before the refusal check; a failing one
        // counts as not visible.
        if (op != nullptr && SUCCEEDED(op->IsVisible(&visible)) && visible != VARIANT_FALSE) {
            if (pbVisible != nullptr)
                *pbVisible = VARIANT_TRUE;
            return S_OK;
        }
        if (NestingGuard::Refusals() != refusals)
            return NestingGuard::Failure();
    }
    return S_FALSE;
}

HRESULT ZKRHatchPattern::Scale(double) {
    return S_OK;
}

HRESULT ZKRHatchPattern::Duplicate(IZKRPattern** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // The smart pointer owns the copy until Detach, so a failed stroke copy releases it and
        // leaves the caller's pointer null.
        ComPtr<ZKRHatchPattern> copy =
            ComPtr<ZKRHatchPattern>::Attach(new (std::nothrow) ZKRHatchPattern());
        if (!copy)
            return E_OUTOFMEMORY;
        const HRESULT hr = m_strokes.CopyTo(&copy->m_strokes);
        if (FAILED(hr))
            return hr;
        // Fields are assigned directly, not through put_Separation, so a separation loaded from a
        // stream that the setter would refuse is still duplicated.
        copy->m_Separation = m_Separation;
        copy->m_OffsetX = m_OffsetX;
        copy->m_OffsetY = m_OffsetY;
        copy->m_Rotation = m_Rotation;
        *ppiCopy = static_cast<IZKRHatchPattern*>(copy.Detach());
        return S_OK;
    });
}

// --- IZKRRectPattern ---

HRESULT ZKRHatchPattern::HasClipping(short* pbClipping) {
    if (pbClipping != nullptr)
        *pbClipping = VARIANT_TRUE;
    return S_OK;
}

// --- IZKRHatchPattern ---

HRESULT ZKRHatchPattern::get_StrokeCollection(IZKRSimplePaintingOpCollection** ppiStrokes) {
    ZOLT_CHECK_POINTER(ppiStrokes);
    // Hands out the pattern's own collection, not a copy: edits made through it change later
    // fills. The caller must release the reference.
    return m_strokes.QueryInterface(iid_of<IZKRSimplePaintingOpCollection>(),
                                    reinterpret_cast<void**>(ppiStrokes));
}

HRESULT ZKRHatchPattern::put_Separation(double separation) {
    // Written so that NaN is refused as well.
    if (!(separation > 0.0))
        return ZKR_E_OUTOFRANGE;
    m_Separation = separation;
    return S_OK;
}

HRESULT ZKRHatchPattern::get_Separation(double* pSeparation) {
    ZOLT_CHECK_POINTER(pSeparation);
    *pSeparation = m_Separation;
    return S_OK;
}

HRESULT ZKRHatchPattern::put_Rotation(double radians) {
    // The angle is kept as given, without reduction to one turn: 7.0 reads back as 7.0.
    m_Rotation = radians;
    return S_OK;
}

HRESULT ZKRHatchPattern::get_Rotation(double* pRad) {
    ZOLT_CHECK_POINTER(pRad);
    *pRad = m_Rotation;
    return S_OK;
}

HRESULT ZKRHatchPattern::put_OffsetX(double offset) {
    m_OffsetX = offset;
    return S_OK;
}

HRESULT ZKRHatchPattern::get_OffsetX(double* pOffset) {
    ZOLT_CHECK_POINTER(pOffset);
    *pOffset = m_OffsetX;
    return S_OK;
}

HRESULT ZKRHatchPattern::put_OffsetY(double offset) {
    // The offsets are added after rotation and scaling, so they are map distances along the map
    // axes. With rotation 0 and separation 10, an offset of 5 moves the lines by half a gap, and
    // 10 puts them back on the same positions.
    m_OffsetY = offset;
    return S_OK;
}

HRESULT ZKRHatchPattern::get_OffsetY(double* pOffset) {
    ZOLT_CHECK_POINTER(pOffset);
    *pOffset = m_OffsetY;
    return S_OK;
}

// --- IZKRVisitable ---

HRESULT ZKRHatchPattern::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    // Without a visitor there is nothing to call.
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting) {
        // Nothing was visited, so nothing is left; the stop ends the walk
        // above, which would otherwise try every other branch down to here.
        *pbStop = VARIANT_TRUE;
        return nesting.Failure();
    }
    short descend = VARIANT_FALSE;
    piVisitor->VisitPattern(static_cast<IZKRHatchPattern*>(this), &descend, pbStop);
    if (!*pbStop && descend) {
        // The stop flag is shared with the strokes: one that sets it, including through a nested
        // refusal, ends this loop and the caller's walk.
        for (LONG i = 0; i < m_strokes.Count() && !*pbStop; ++i) {
            if (const ComPtr<IZKRVisitable> op = QueryAs<IZKRVisitable>(m_strokes.At(i)))
                op->Accept(piVisitor, pbStop);
        }
    }
    // Leave pairs with VisitPattern, so it runs even after a stop or when the visitor declined to
    // descend.
    piVisitor->Leave();
    return S_OK;
}

}  // namespace ZKR
