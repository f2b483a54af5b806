/*
 * Holds the settings of a stroke, answers questions about them, and copies, scales and visits the
 * op. Boolean settings are narrowed to 0 or 1 by FlagOf on the way in and leave through
 * AnswerFlag, which gives the answer in the return code as well. The effect is kept twice, as
 * itself and as the pen template it may offer, so code that replaces m_ipEffect has to call
 * RefreshEffectTemplate afterwards. The small state helpers turn failed calls on the pattern or
 * template into neutral values, so their callers need no error path.
 */
#include "painting/ops/ZKRSimpleStrokeOp.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/symbol/ZKRSymbol.h"
#include "qoncore/Assert.h"

namespace ZKR {

namespace {

// The byte-flag getters: VARIANT_TRUE / S_OK for set, VARIANT_FALSE /
// S_FALSE for clear; the pointer may be null.
HRESULT AnswerFlag(uint8_t flag, VARIANT_BOOL* out) {
    // Clear is S_FALSE, still a success code, so a caller that tests SUCCEEDED learns nothing
    // about the flag.
    if (out != nullptr)
        *out = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return flag ? S_OK : S_FALSE;
}

// Any nonzero value counts as set: VARIANT_TRUE, which is -1, and a plain 1 are both stored as 1.
uint8_t FlagOf(VARIANT_BOOL value) {
    return value != 0 ? 1 : 0;
}

}  // namespace

IZKRGeometry* ZKRSimpleStrokeOp::Shape::Geometry() const {
    // The path wins if both were set; with neither set the result is null.
    if (path != nullptr)
        return path;
    return multiPath;
}

// --- state the routes share ---------------------------------------------------

LONG ZKRSimpleStrokeOp::TemplateKind() const {
    // A template that cannot tell its kind is treated as kind 0, an effect that works as geometry.
    LONG kind = 0;
    if (m_ipEffectTemplate && FAILED(m_ipEffectTemplate->get_Kind(&kind)))
        kind = 0;
    return kind;
}

void ZKRSimpleStrokeOp::RefreshEffectTemplate() {
    // An effect without the pen template interface leaves the member empty, which also drops the
    // template of the effect before it.
    m_ipEffectTemplate = m_ipEffect.As<IZKRPenTemplate>();
}

// Tells whether the effect needs a geometry pass. Active dashes are checked first: with them any
// effect counts, even a template of kind 1 that the pen could otherwise apply itself. Without them
// kind 1 gives false, while other kinds and plain effects give true. The dash switch alone is not
// enough; the list must hold values.
bool ZKRSimpleStrokeOp::HasComplexEffect() const {
    if (m_bUseDashTemplate && !m_DashTemplate.empty())
        return m_ipEffect != nullptr;
    if (m_ipEffectTemplate)
        return TemplateKind() != 1;
    return m_ipEffect != nullptr;
}

// Only a width of exactly 0 is ruled out here; a negative one passes.
bool ZKRSimpleStrokeOp::IsDrawable() const {
    return m_bEnabled && m_ipPattern && m_Width != 0.0;
}

zoltZKRPatternType ZKRSimpleStrokeOp::PatternType() const {
    // No pattern and a failed call both give 0, on which every bit test fails.
    zoltZKRPatternType type = zoltZKRPatternType(0);
    if (m_ipPattern && FAILED(m_ipPattern->get_Type(&type)))
        type = zoltZKRPatternType(0);
    return type;
}

bool ZKRSimpleStrokeOp::PatternChangesPen() const {
    LONG flags = 0;
    if (!m_ipPattern || FAILED(m_ipPattern->QueryModifiedGSFlags(&flags)))
        return false;
    return (flags & zoltZKRGraphicStatePen) != 0;
}

// --- IZKRPaintingOp: the simple operations --------------------------------------

HRESULT ZKRSimpleStrokeOp::get_Type(zoltZKRPaintingOp* pType) {
    ZOLT_CHECK_POINTER(pType);
    *pType = zoltZKRPaintingOpStroke;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::SetupCanvas(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    // A pattern that changes the pen while it paints gets the pen set up by
    // the draw itself, right before it paints.
    if (PatternChangesPen())
        return S_OK;
    // The full form is asked for, so the pattern's colour or texture goes on the pen as well.
    return SetupPen(piCanvas, true);
}

HRESULT ZKRSimpleStrokeOp::putref_GeometricEffect(IZKRGeometricEffect* piEffect) {
    if (m_ipEffect.Get() != piEffect)
        m_ipEffect = piEffect;
    // Runs even when the pointer is unchanged, so the template is derived anew on each call. A
    // null effect clears both members.
    RefreshEffectTemplate();
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::get_GeometricEffect(IZKRGeometricEffect** ppiEffect) {
    ZOLT_CHECK_POINTER(ppiEffect);
    return m_ipEffect.CopyTo(ppiEffect);
}

HRESULT ZKRSimpleStrokeOp::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    LONG flags = 0;
    if (m_bEnabled && m_ipPattern) {
        if (FAILED(m_ipPattern->QueryModifiedGSFlags(&flags)))
            flags = 0;
        // The stroke sets up the pen whatever the pattern reports, so the pen bit is added even if
        // the pattern's call failed. A disabled op or one without a pattern reports 0.
        flags |= zoltZKRGraphicStatePen;
    }
    *pGraphicStateMask = flags;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::HasClipping(VARIANT_BOOL* pbYesNo) {
    if (pbYesNo != nullptr)
        *pbYesNo = VARIANT_FALSE;
    return S_FALSE;
}

HRESULT ZKRSimpleStrokeOp::put_Enabled(VARIANT_BOOL enabled) {
    m_bEnabled = FlagOf(enabled);
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::get_Enabled(VARIANT_BOOL* pbEnabled) {
    return AnswerFlag(m_bEnabled, pbEnabled);
}

HRESULT ZKRSimpleStrokeOp::IsVisible(VARIANT_BOOL* pbVisible) {
    bool visible = m_bEnabled && m_ipPattern && m_Width != 0.0;
    if (visible) {
        short patternVisible = VARIANT_FALSE;
        // A pattern that fails to answer counts as invisible, and so does one whose type lacks the
        // strokable bit. Either way the caller gets S_FALSE and no error.
        visible = SUCCEEDED(m_ipPattern->IsVisible(&patternVisible)) && patternVisible != 0 &&
                  (PatternType() & zoltZKRPatternStrokable) != 0;
    }
    return AnswerFlag(visible ? 1 : 0, pbVisible);
}

HRESULT ZKRSimpleStrokeOp::Duplicate(IZKRPaintingOp** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    // The smart pointer owns the half-built copy, so each early return below releases it and the
    // caller's pointer stays null.
    ComPtr<ZKRSimpleStrokeOp> copy =
        ComPtr<ZKRSimpleStrokeOp>::Attach(new (std::nothrow) ZKRSimpleStrokeOp());
    if (!copy)
        return E_OUTOFMEMORY;
    if (m_ipPattern) {
        const HRESULT hr = m_ipPattern->Duplicate(copy->m_ipPattern.Put());
        if (FAILED(hr))
            return hr;
    }
    // Pattern and effect are duplicated, not shared, so a later Scale on one op does not reach the
    // other's parts.
    const HRESULT hr = CloneGeometricEffect(m_ipEffect, copy->m_ipEffect.Put());
    if (FAILED(hr))
        return hr;
    // The template is derived from the cloned effect; copying the member would tie the copy to the
    // source's effect.
    copy->RefreshEffectTemplate();
    copy->m_Width = m_Width;
    copy->m_MiterLimit = m_MiterLimit;
    copy->m_Caps = m_Caps;
    copy->m_Joins = m_Joins;
    copy->m_TemplateOffset = m_TemplateOffset;
    copy->m_TemplateOffset2 = m_TemplateOffset2;
    copy->m_ResetOption = m_ResetOption;
    copy->m_bUseDashTemplate = m_bUseDashTemplate;
    copy->m_bDashOption = m_bDashOption;
    // The dash list can allocate once it outgrows its 8 inline values, and the exception must not
    // cross the interface boundary.
    try {
        copy->m_DashTemplate = m_DashTemplate;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    copy->m_bEnabled = m_bEnabled;
    copy->m_bSaveCanvasState = m_bSaveCanvasState;
    copy->m_bColorLock = m_bColorLock;
    copy->m_bBrushOption = m_bBrushOption;
    *ppiCopy = static_cast<IZKRSimpleStrokeOp*>(copy.Detach());
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::Scale(double factor) {
    // The parts' answers do not decide.
    if (m_ipEffect)
        m_ipEffect->Scale(factor);
    if (m_ipPattern)
        m_ipPattern->Scale(factor);
    m_Width *= factor;
    m_TemplateOffset *= factor;
    m_TemplateOffset2 *= factor;
    m_MiterLimit *= factor;
    // The dashes take the same factor as the two offsets, so the pattern keeps its proportions:
    // dashes 4 and 2 at offset 1, scaled by 1.5, become 6 and 3 at offset 1.5.
    for (double& dash : m_DashTemplate)
        dash *= factor;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::QueryInflateCoefs(double angle, double* factor, double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    ZOLT_CHECK_POINTER(factor);
    *pValue = 0.0;
    *factor = 1.0;
    // With nothing to stroke, the pair 1 and 0 means no growth.
    if (!m_bEnabled || !m_ipPattern)
        return S_OK;
    // An effect changes the corners: the caller's angle says nothing about them.
    if (m_ipEffect)
        angle = 0.0;
    const double width = m_Width;
    double value = width > 0.0 ? width / 2.0 : 0.0;
    // A mitred corner reaches half the width divided by the sine of half the angle, capped by the
    // limit. Width 4 and limit 10 at a right angle give 2 / 0.707, about 2.83; the cap is 20. A
    // sine of 0 would divide by zero, so it takes the cap, which makes angle 0 the largest answer.
    if (width > 0.0 && m_Joins == zoltZKRJoinsMiter && m_MiterLimit > 1.0) {
        const double spike = m_MiterLimit * width / 2.0;
        const double s = std::sin(angle / 2.0);
        value = s == 0.0 ? spike : std::min(value / std::fabs(s), spike);
    }
    if (m_ipEffect) {
        double f = 1.0;
        double a = 0.0;
        const HRESULT hr = m_ipEffect->QueryInflateCoefs(&f, &a);
        if (FAILED(hr))
            return hr;
        *factor = f;
        // The effect's growth is applied on top of the pen's: a value of 2 with a factor of 1.5
        // and an addend of 3 becomes 6. If the effect fails, the outputs stay at 0 and 1.
        value = value * f + a;
    }
    *pValue = value;
    return S_OK;
}

// --- IZKRSimplePaintingOp -------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::put_SaveCanvasState(VARIANT_BOOL save) {
    m_bSaveCanvasState = FlagOf(save);
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::get_SaveCanvasState(VARIANT_BOOL* pbSave) {
    return AnswerFlag(m_bSaveCanvasState, pbSave);
}

// --- IZKRSimpleStrokeOp -----------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::putref_Pattern(IZKRPattern* piPattern) {
    // Any pattern is accepted, null included; IsCompatibleWithPattern is a separate question that
    // this setter does not ask.
    m_ipPattern = piPattern;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::get_Pattern(IZKRPattern** ppiPattern) {
    ZOLT_CHECK_POINTER(ppiPattern);
    return m_ipPattern.CopyTo(ppiPattern);
}

HRESULT ZKRSimpleStrokeOp::IsCompatibleWithPattern(IZKRPattern* piPattern, short* pbYesNo) {
    bool compatible = true;
    // No pattern at all counts as compatible. Solid is compared as a whole value, the brush and
    // rectangle families as bits.
    if (piPattern != nullptr) {
        zoltZKRPatternType type = zoltZKRPatternType(0);
        if (FAILED(piPattern->get_Type(&type)))
            type = zoltZKRPatternType(0);
        // The pen strokes with a colour or a brush; a rectangle pattern is
        // clipped to the stroke. Custom patterns cannot follow a stroke.
        compatible = type == zoltZKRPatternSolid ||
                     (type & (zoltZKRPatternFamilyBrush | zoltZKRPatternFamilyRect)) != 0;
    }
    return AnswerFlag(compatible ? 1 : 0, pbYesNo);
}

HRESULT ZKRSimpleStrokeOp::put_Width(double width) {
    m_Width = width;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::get_Width(double* pWidth) {
    ZOLT_CHECK_POINTER(pWidth);
    *pWidth = m_Width;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::put_Caps(zoltZKRCaps caps) {
    m_Caps = caps;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::get_Caps(zoltZKRCaps* pCaps) {
    ZOLT_CHECK_POINTER(pCaps);
    *pCaps = m_Caps;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::put_Joins(zoltZKRJoins joins) {
    m_Joins = joins;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::get_Joins(zoltZKRJoins* pJoins) {
    ZOLT_CHECK_POINTER(pJoins);
    *pJoins = m_Joins;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::put_MiterLimit(double limit) {
    m_MiterLimit = limit;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::get_MiterLimit(double* pMiter) {
    ZOLT_CHECK_POINTER(pMiter);
    *pMiter = m_MiterLimit;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::put_UseDashTemplate(short use) {
    // Turns dashing on or off without touching the stored dash values.
    m_bUseDashTemplate = FlagOf(use);
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::get_UseDashTemplate(short* pbUse) {
    return AnswerFlag(m_bUseDashTemplate, pbUse);
}

HRESULT ZKRSimpleStrokeOp::put_TemplateOffset(double offset) {
    // Sets the first offset; m_TemplateOffset2 keeps its value.
    m_TemplateOffset = offset;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::get_TemplateOffset(double* TemplateOffset) {
    ZOLT_CHECK_POINTER(TemplateOffset);
    *TemplateOffset = m_TemplateOffset;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::put_BrushOption(short option) {
    m_bBrushOption = FlagOf(option);
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::get_BrushOption(short* pbOption) {
    return AnswerFlag(m_bBrushOption, pbOption);
}

// --- IZKRVisitable ------------------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    // Without a visitor there is nothing to call.
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    short descend = VARIANT_FALSE;
    // The op is visited before its parts, then the effect, then the pattern. The visitor's return
    // code is not looked at: the stop and descend flags steer the walk.
    piVisitor->VisitPaintingOp(static_cast<IZKRSimpleStrokeOp*>(this), &descend, pbStop);
    if (!*pbStop && descend) {
        if (ComPtr<IZKRVisitable> effect = m_ipEffect.As<IZKRVisitable>())
            effect->Accept(piVisitor, pbStop);
        // A stop raised inside the effect also keeps the pattern from being visited.
        if (!*pbStop) {
            if (ComPtr<IZKRVisitable> pattern = m_ipPattern.As<IZKRVisitable>())
                pattern->Accept(piVisitor, pbStop);
        }
    }
    // Runs after a stop too, so each VisitPaintingOp is paired with one Leave. The method returns
    // S_OK even then, and the caller has to read the stop flag.
    piVisitor->Leave();
    return S_OK;
}

// --- IZKRColorLock ---------------------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::put_ColorLock(VARIANT_BOOL locked) {
    // The lock is just stored here; the pattern is not told about it.
    m_bColorLock = FlagOf(locked);
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::get_ColorLock(VARIANT_BOOL* pbLocked) {
    return AnswerFlag(m_bColorLock, pbLocked);
}

}  // namespace ZKR
