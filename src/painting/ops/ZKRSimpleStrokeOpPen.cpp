// The simple stroke op's pen: its set-up on the canvas pen and the dash
// template that feeds it.
#include <algorithm>
#include <limits>

#include "engine/canvas/IZKRBrush.h"
#include "engine/color/ColorInterfaces.h"
#include "painting/ops/ZKRSimpleStrokeOp.h"
#include "painting/ops/ZKRStrokeCanvas.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

namespace {

// The reset option the pen is told apart from the others.
constexpr uint32_t c_ResetOptionSpecial = 256;

// What put_Option27 receives: how the dash offset resets.
LONG DashResetMode(bool dashOption, uint32_t resetOption) {
    // The dash option wins over the reset option: with it set, a reset option of 256 still gives
    // 2. Without it 256 gives 1 and any other value gives 0.
    if (dashOption)
        return 2;
    return resetOption == c_ResetOptionSpecial ? 1 : 0;
}

}  // namespace

// With `full` false only the stroke's form and dashes are set, even for an op that is not
// drawable. With `full` true the colour or texture follows, and an op that is not drawable leaves
// the pen untouched and succeeds.
HRESULT ZKRSimpleStrokeOp::SetupPen(IZKRCanvas* canvas, bool full) {
    if (full && !IsDrawable())
        return S_OK;
    ComPtr<IZKRPen> pen;
    HRESULT hr = canvas->get_Pen(pen.Put());
    if (FAILED(hr))
        return hr;
    if (!pen)
        return E_FAIL;
    // Their answers do not decide: a pen that refuses a value keeps its own.
    pen->put_Caps(m_Caps);
    pen->put_Joins(m_Joins);
    pen->put_Width(m_Width);
    pen->put_MiterLimit(static_cast<float>(m_MiterLimit));
    pen->SetOption29(0.0, 0.0, 0, 0);

    HRESULT dashes = S_OK;
    // The dash source is chosen in order: the op's own template if it is in use and has values,
    // then the effect's template, then no dashes.
    if (m_bUseDashTemplate && !m_DashTemplate.empty()) {
        // SimpleStrokeGeom replaces this offset when it is given one of its own, and adds the
        // template's again: 3 here and 2 there make 5.
        pen->put_DashOffset(m_TemplateOffset);
        pen->put_Option25(m_TemplateOffset2);
        pen->put_Option27(DashResetMode(m_bDashOption != 0, m_ResetOption));
        // SetDashPattern takes a LONG, so the size is capped before the cast; a larger one would
        // not fit.
        const size_t count =
            std::min<size_t>(m_DashTemplate.size(), std::numeric_limits<LONG>::max());
        dashes = pen->SetDashPattern(m_DashTemplate.data(), static_cast<LONG>(count));
        if (FAILED(dashes))
            return dashes;
    } else if (m_ipEffectTemplate && TemplateKind() != 0) {
        // A failure here does not stop the colour set-up. It reaches the caller only when `full`
        // is false.
        dashes = m_ipEffectTemplate->SetupPen(canvas);
    } else {
        // The pen belongs to the canvas and would otherwise keep the dashes of an earlier stroke.
        dashes = pen->ClearDashPattern();
        if (FAILED(dashes))
            return dashes;
    }
    if (!full)
        return dashes;

    hr = SetupPenColor(canvas, pen.Get());
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ZKRSimpleStrokeOp::SetupPenColor(IZKRCanvas* canvas, IZKRPen* pen) {
    if (!m_ipPattern)
        return S_OK;
    // The canvas keeps its own pen colour.
    if (StrokeCanvasModes(canvas) & zoltZKRCanvasModePlainKeepColor)
        return S_OK;
    // Solid is one exact type and is compared whole, while the brush family is a bit that several
    // types may share.
    const zoltZKRPatternType type = PatternType();
    if (type == zoltZKRPatternSolid) {
        ComPtr<IZKRSolidPattern> solid = m_ipPattern.As<IZKRSolidPattern>();
        if (!solid)
            return E_NOINTERFACE;
        ComPtr<IZKRColor> color;
        const HRESULT hr = solid->GetColor(color.Put());
        if (FAILED(hr))
            return hr;
        return pen->putref_Color(color.Get());
    }
    if (type & zoltZKRPatternFamilyBrush) {
        ComPtr<IZKRBrushPattern> brushPattern = m_ipPattern.As<IZKRBrushPattern>();
        if (!brushPattern)
            return E_NOINTERFACE;
        pen->put_Option31(m_bBrushOption ? VARIANT_TRUE : VARIANT_FALSE);
        ComPtr<IZKRBrush> brush;
        const HRESULT hr = brushPattern->QueryBrush(brush.Put());
        if (FAILED(hr))
            return hr;
        return pen->putref_Texture(brush.Get());
    }
    // Rectangle and custom patterns paint the stroke themselves.
    return S_OK;
}

// --- the dash template -------------------------------------------------------------

HRESULT ZKRSimpleStrokeOp::SetDashTemplate(SAFEARRAY* dashes, double offset, double offset2,
                                           zoltZKRTemplateOffsetResetOption reset, short option) {
    if (dashes != nullptr) {
        VARTYPE vt = VT_EMPTY;
        // The checks come before the old template is cleared, so an array of the wrong type or
        // dimension changes nothing. A null array is accepted and leaves the template empty.
        if (FAILED(SafeArrayGetVartype(dashes, &vt)) || vt != VT_R8 || SafeArrayGetDim(dashes) != 1)
            return E_INVALIDARG;
    }
    m_DashTemplate.clear();
    if (dashes != nullptr) {
        // Reading one bound is enough because the array has one dimension. Its lower bound does
        // not matter, since the data pointer starts at the first element.
        const ULONG count = dashes->rgsabound[0].cElements;
        if (count > 0) {
            if (SafeArrayGetElemsize(dashes) != sizeof(double) || SafeArrayGetDim(dashes) != 1)
                return E_INVALIDARG;
            void* data = nullptr;
            HRESULT hr = SafeArrayAccessData(dashes, &data);
            if (FAILED(hr))
                return hr;
            // The assignment allocates and can throw. CallAtBoundary gives back an HRESULT, so the
            // unlock below is still reached.
            hr = Qon::CallAtBoundary([&] {
                const double* values = static_cast<const double*>(data);
                m_DashTemplate.assign(values, values + count);
                return S_OK;
            });
            // The unlock comes before the result is checked, because an array left locked could
            // not be destroyed by its owner.
            SafeArrayUnaccessData(dashes);
            if (FAILED(hr))
                return hr;
        }
    }
    // These values change only after the dashes were copied. m_bUseDashTemplate is not touched,
    // and SetupPen ignores the template until that flag is set.
    m_ResetOption = static_cast<uint32_t>(reset);
    m_TemplateOffset = offset;
    m_bDashOption = option != 0 ? 1 : 0;
    m_TemplateOffset2 = offset2;
    return S_OK;
}

HRESULT ZKRSimpleStrokeOp::GetDashTemplate(SAFEARRAY** pTemplate, double* pTemplateOffset,
                                           double* offset2, zoltZKRTemplateOffsetResetOption* reset,
                                           short* option) {
    ZOLT_CHECK(pTemplate && pTemplateOffset, E_POINTER);
    ZOLT_CHECK(offset2 && reset && option, E_POINTER);
    *pTemplate = nullptr;
    // An empty template is returned as a null array with S_OK, so callers must expect null. The
    // values are handed out whether or not the template is in use.
    if (!m_DashTemplate.empty()) {
        // The wrapper owns the array until Detach passes it to the caller, so a failed lock does
        // not leak it.
        zolt::SafeArrayPtr array(
            SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(m_DashTemplate.size())));
        if (!array.Get())
            return E_OUTOFMEMORY;
        void* data = nullptr;
        const HRESULT hr = SafeArrayAccessData(array.Get(), &data);
        if (FAILED(hr))
            return hr;
        std::copy(m_DashTemplate.begin(), m_DashTemplate.end(), static_cast<double*>(data));
        SafeArrayUnaccessData(array.Get());
        *pTemplate = array.Detach();
    }
    *pTemplateOffset = m_TemplateOffset;
    *offset2 = m_TemplateOffset2;
    *reset = static_cast<zoltZKRTemplateOffsetResetOption>(m_ResetOption);
    *option = m_bDashOption ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

}  // namespace ZKR
