/*
 * Implements the area text op's property, copy, measuring and stream methods, mostly as thin calls
 * into the shared text op support. The op derives from the text properties block, so it passes
 * itself as the block next to its flags and effect. The property setters mark the op dirty, and a
 * successful load clears that. Duplicating, measuring, visiting and saving open a nesting guard
 * first and return its failure when refused. Flag getters also answer through the result code,
 * S_FALSE for an unset flag, so a caller must not take every success code as a yes.
 */
#include "painting/ops/ZKRAreaTextPaintingOp.h"

#include <cmath>
#include <new>

#include "core/nesting/NestingGuard.h"
#include "core/symbol/ZKRSymbol.h"
#include "painting/ops/TextPaintingOpSupport.h"
#include "qoncore/Assert.h"

namespace ZKR {

using TextOpSupport::AnswerFlag;
using TextOpSupport::FlagOf;

HRESULT ZKRAreaTextPaintingOp::get_Type(zoltZKRPaintingOp* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = zoltZKRPaintingOpStroke;
    return S_OK;
}

// Only the pointer is checked; the canvas is left as it is.
HRESULT ZKRAreaTextPaintingOp::SetupCanvas(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    return S_OK;
}

HRESULT ZKRAreaTextPaintingOp::putref_GeometricEffect(IZKRGeometricEffect* piEffect) {
    m_ipEffect = piEffect;
    SetDirty();
    return S_OK;
}

HRESULT ZKRAreaTextPaintingOp::get_GeometricEffect(IZKRGeometricEffect** ppiEffect) {
    ZOLT_CHECK_POINTER(ppiEffect);
    return m_ipEffect.CopyTo(ppiEffect);
}

HRESULT ZKRAreaTextPaintingOp::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    return TextOpSupport::ModifiedGSFlags(m_bEnabled, m_ipFormattedText.Get(), HasGlyphShadow(),
                                          pGraphicStateMask);
}

HRESULT ZKRAreaTextPaintingOp::PaintText(IZKRCanvas*) {
    ZOLT_REPORT("0");
    return E_NOTIMPL;
}

HRESULT ZKRAreaTextPaintingOp::HasClipping(VARIANT_BOOL* pbYesNo) {
    return TextOpSupport::TextClipping(m_ipFormattedText.Get(), pbYesNo);
}

HRESULT ZKRAreaTextPaintingOp::put_Enabled(VARIANT_BOOL enabled) {
    // VARIANT_TRUE is -1, so the value is folded to 0 or 1 before it goes into the byte field.
    m_bEnabled = FlagOf(enabled);
    SetDirty();
    return S_OK;
}

HRESULT ZKRAreaTextPaintingOp::get_Enabled(VARIANT_BOOL* pbYesNo) {
    ZOLT_CHECK_POINTER(pbYesNo);
    return AnswerFlag(m_bEnabled, pbYesNo);
}

HRESULT ZKRAreaTextPaintingOp::IsVisible(VARIANT_BOOL* pbVisible) {
    return TextOpSupport::TextVisible(m_bEnabled, m_ipFormattedText.Get(), pbVisible);
}

HRESULT ZKRAreaTextPaintingOp::VisualSnapPath(IZKRSnapSystem2D*, IZKRPath*, VARIANT_BOOL*) {
    return S_OK;
}

HRESULT ZKRAreaTextPaintingOp::Duplicate(IZKRPaintingOp** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // Attach takes over the new object's first reference, so an early return below frees the
    // half-filled copy. Detach at the end passes that reference to the caller, who has to release
    // it.
    ComPtr<ZKRAreaTextPaintingOp> copy =
        ComPtr<ZKRAreaTextPaintingOp>::Attach(new (std::nothrow) ZKRAreaTextPaintingOp());
    if (!copy)
        return E_OUTOFMEMORY;
    // Both bundles are filled by position, and the three flags share one type, so two swapped
    // entries would still compile and copy the wrong flag.
    const HRESULT hr = TextOpSupport::CopyTextOp(
        {&m_bEnabled, &m_bSaveCanvasState, &m_bColorLock, &m_ipEffect, this},
        {&copy->m_bEnabled, &copy->m_bSaveCanvasState, &copy->m_bColorLock, &copy->m_ipEffect,
         copy.Get()});
    if (FAILED(hr))
        return hr;
    *ppiCopy = static_cast<IZKRAreaTextPaintingOp*>(copy.Detach());
    return S_OK;
}

HRESULT ZKRAreaTextPaintingOp::Scale(double factor) {
    return TextOpSupport::ScaleTextOp(m_ipEffect.Get(), m_ipFormattedText.Get(), factor);
}

// The value adds up in steps, and the factor comes from the effect alone. With a text value of 2,
// a shadow offset of (3, 4), a halo of 1 and an effect answering factor 1.5 and value 2, the sum
// is 2 + 5 + 1 + 2 = 10 and the factor 1.5. Without an effect it would be 8 and 1.
HRESULT ZKRAreaTextPaintingOp::QueryInflateCoefs(double, double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    ZOLT_CHECK_POINTER(factor);
    *factor = 1.0;
    *pValue = 0.0;
    // The neutral factor 1 and value 0 are already stored, so an op that draws nothing asks for no
    // growth. The text is asked by its result code alone, and anything but S_OK, a failure
    // included, counts as not visible.
    if (!m_bEnabled || !m_ipFormattedText || m_ipFormattedText->IsVisible(nullptr) != S_OK)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    double textFactor = 1.0;
    double value = 0.0;
    // The text answers for its draws; a draw that reached the bound below
    // leaves no answer worth having.
    const unsigned refusals = NestingGuard::Refusals();
    HRESULT hr = m_ipFormattedText->QueryInflateCoefs(&textFactor, &value);
    if (FAILED(hr))
        return hr;
    // The text can report success although a nested call was turned away. A changed refusal count
    // reveals that, and the call then fails instead of passing on an incomplete value.
    if (NestingGuard::Refusals() != refusals)
        return NestingGuard::Failure();
    // The shadow reaches as far as the length of its offset, whatever its direction.
    if (HasGlyphShadow())
        value += std::sqrt(m_GlyphShadowOffsetX * m_GlyphShadowOffsetX +
                           m_GlyphShadowOffsetY * m_GlyphShadowOffsetY);
    if (HasHalo())
        value += m_HaloSize;
    if (m_ipEffect) {
        // The effect's value is added to the text's, not scaled by its factor.
        double f = 1.0;
        double a = 0.0;
        hr = m_ipEffect->QueryInflateCoefs(&f, &a);
        if (FAILED(hr))
            return hr;
        *factor = f;
        value += a;
    }
    *pValue = value;
    return S_OK;
}

HRESULT ZKRAreaTextPaintingOp::put_SaveCanvasState(VARIANT_BOOL save) {
    m_bSaveCanvasState = FlagOf(save);
    SetDirty();
    return S_OK;
}

HRESULT ZKRAreaTextPaintingOp::get_SaveCanvasState(VARIANT_BOOL* pbSave) {
    // Unlike get_Enabled, this getter takes a null pointer; the result code alone then carries the
    // answer.
    return AnswerFlag(m_bSaveCanvasState, pbSave);
}

HRESULT ZKRAreaTextPaintingOp::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // The cast names one interface of the op, which has several bases, as the identity the visitor
    // receives.
    return TextOpSupport::AcceptTextOp(static_cast<IZKRAreaTextPaintingOp*>(this), m_ipEffect.Get(),
                                       *this, piVisitor, pbStop);
}

HRESULT ZKRAreaTextPaintingOp::put_ColorLock(VARIANT_BOOL locked) {
    m_bColorLock = FlagOf(locked);
    SetDirty();
    return S_OK;
}

HRESULT ZKRAreaTextPaintingOp::get_ColorLock(VARIANT_BOOL* pbLocked) {
    return AnswerFlag(m_bColorLock, pbLocked);
}

HRESULT ZKRAreaTextPaintingOp::GetClassID(CLSID* pClassID) {
    ZOLT_CHECK_POINTER(pClassID);
    *pClassID = CLSID_ZKRAreaTextPaintingOp;
    return S_OK;
}

HRESULT ZKRAreaTextPaintingOp::Save(IStream* pStm, BOOL fClearDirty) {
    ZOLT_CHECK_POINTER(pStm);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const HRESULT hr = TextOpSupport::SaveTextOp(
        pStm, fClearDirty, {&m_bEnabled, &m_bSaveCanvasState, &m_bColorLock, &m_ipEffect, this});
    return SaveCompleted(hr, fClearDirty);
}

HRESULT ZKRAreaTextPaintingOp::Load(IStream* pStm) {
    ZOLT_CHECK_POINTER(pStm);
    const HRESULT hr = TextOpSupport::LoadTextOp(
        pStm, {&m_bEnabled, &m_bSaveCanvasState, &m_bColorLock, &m_ipEffect, this});
    // The op counts as unchanged only after a complete load. After a failure the fields read so
    // far keep their new values, and the dirty mark is not cleared here.
    if (SUCCEEDED(hr))
        SetDirty(false);
    return hr;
}

}  // namespace ZKR
