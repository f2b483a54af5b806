// The simple marker symbol: construction, properties, its measures, the
// one-size marker transformation, Duplicate and visiting.
#include "markers/ZKRSimpleMarkerSymbol.h"

#include <cmath>

#include "engine/color/ColorInterfaces.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

namespace {

// A null source leaves the copy null and still returns S_OK, so a marker without a fill or an
// outline duplicates as one without.
HRESULT CloneColor(const ComPtr<IZKRColor>& source, ComPtr<IZKRColor>* copy) {
    *copy = nullptr;
    if (!source)
        return S_OK;
    return source->Clone(copy->Put());
}

}  // namespace

ZKRSimpleMarkerSymbol::ZKRSimpleMarkerSymbol(IUnknown* outer) : ZKRMarkerSymbolObject(outer) {}

ZKRSimpleMarkerSymbol::~ZKRSimpleMarkerSymbol() = default;

// --- measures ---

bool ZKRSimpleMarkerSymbol::IsMarkerVisible() const {
    // A NaN width is not 0.0, so it counts as an outline.
    return IsEnabled() && (m_ipColor || (m_ipStrokeColor && m_strokeWidth != 0.0));
}

Trelmar::DPoint ZKRSimpleMarkerSymbol::QueryCenterOffset() const {
    Trelmar::DPoint anchor = m_anchor;
    // In relative units the anchor is a fraction of the height: with height 10, anchor (0.5, 0)
    // becomes (5, 0). If m_cos is 0, m_sin is 1 and the offsets are 0, the result is then (0, -5).
    if (m_anchorUnits != zoltZKRUnitsAbsolute)
        anchor = anchor * m_height;
    return {m_offsetX - (m_cos * anchor.x - m_sin * anchor.y),
            m_offsetY - (m_sin * anchor.x + m_cos * anchor.y)};
}

double ZKRSimpleMarkerSymbol::HalfSize() const {
    return std::fabs(m_height * 0.5);
}

// --- IZKRSimpleMarkerSymbol ---

HRESULT ZKRSimpleMarkerSymbol::putref_Color(IZKRColor* color) {
    // Null is accepted and removes the fill; the marker then stays visible only through its
    // outline.
    m_ipColor = color;
    return S_OK;
}

HRESULT ZKRSimpleMarkerSymbol::get_Color(IZKRColor** color) {
    ZOLT_CHECK_POINTER(color);
    return m_ipColor.CopyTo(color);
}

HRESULT ZKRSimpleMarkerSymbol::putref_StrokeColor(IZKRColor* color) {
    m_ipStrokeColor = color;
    return S_OK;
}

HRESULT ZKRSimpleMarkerSymbol::get_StrokeColor(IZKRColor** color) {
    ZOLT_CHECK_POINTER(color);
    return m_ipStrokeColor.CopyTo(color);
}

// The width is stored unchecked. A width of 0 switches the outline off even while a stroke colour
// is set.
HRESULT ZKRSimpleMarkerSymbol::put_StrokeWidth(double width) {
    m_strokeWidth = width;
    return S_OK;
}

HRESULT ZKRSimpleMarkerSymbol::get_StrokeWidth(double* value) {
    ZOLT_CHECK_POINTER(value);
    *value = m_strokeWidth;
    return S_OK;
}

HRESULT ZKRSimpleMarkerSymbol::put_Type(zoltZKRSimpleMarkerSymbolType type) {
    m_type = static_cast<LONG>(type);
    return S_OK;
}

HRESULT ZKRSimpleMarkerSymbol::get_Type(zoltZKRSimpleMarkerSymbolType* value) {
    ZOLT_CHECK_POINTER(value);
    *value = static_cast<zoltZKRSimpleMarkerSymbolType>(m_type);
    return S_OK;
}

// --- IZKRSymbol ---

HRESULT ZKRSimpleMarkerSymbol::SetupCanvas(IZKRCanvas*) {
    return S_OK;
}

// Bit 1 stands for the fill and bit 2 for the outline, so a marker with both answers 3. The
// enabled state plays no part here, unlike in IsMarkerVisible.
HRESULT ZKRSimpleMarkerSymbol::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    LONG mask = 0;
    if (m_ipColor)
        mask |= 1;
    // This must stay the same outline test as in IsMarkerVisible, or the mask and the visibility
    // would disagree.
    if (m_ipStrokeColor && m_strokeWidth != 0.0)
        mask |= 2;
    *pGraphicStateMask = mask;
    return S_OK;
}

HRESULT ZKRSimpleMarkerSymbol::HasClipping(SHORT* clipping) {
    if (clipping != nullptr)
        *clipping = VARIANT_FALSE;
    return S_FALSE;
}

HRESULT ZKRSimpleMarkerSymbol::get_LayerCount(LONG* pNum) {
    ZOLT_CHECK_POINTER(pNum);
    *pNum = 1;
    return S_OK;
}

// The answer is given twice, in the flag and as S_OK or S_FALSE, so a caller may pass null and
// read the return value alone.
HRESULT ZKRSimpleMarkerSymbol::IsVisible(SHORT* visible) {
    const bool yes = IsMarkerVisible();
    if (visible != nullptr)
        *visible = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

HRESULT ZKRSimpleMarkerSymbol::Duplicate(IZKRSymbol** ppiSymbol) {
    ZOLT_CHECK_POINTER(ppiSymbol);
    *ppiSymbol = nullptr;
    return Qon::CallAtBoundary([&] {
        // The smart pointer owns the copy until Detach hands it to the caller. Any earlier failure
        // releases it and leaves *ppiSymbol null.
        ComPtr<ZKRSimpleMarkerSymbol> copy =
            ComPtr<ZKRSimpleMarkerSymbol>::Attach(new ZKRSimpleMarkerSymbol());
        HRESULT hr = DuplicateBase(copy.Get());
        if (SUCCEEDED(hr))
            hr = ZKRMarkerTransformation::CopyTo(copy.Get());
        // The colours are cloned rather than shared, so a later change to a colour object of one
        // marker does not show in the other.
        if (SUCCEEDED(hr))
            hr = CloneColor(m_ipColor, &copy->m_ipColor);
        if (SUCCEEDED(hr))
            hr = CloneColor(m_ipStrokeColor, &copy->m_ipStrokeColor);
        if (FAILED(hr))
            return hr;
        copy->m_strokeWidth = m_strokeWidth;
        copy->m_bColorLock = m_bColorLock;
        copy->m_bSaveCanvasState = m_bSaveCanvasState;
        copy->m_type = m_type;
        *ppiSymbol = static_cast<IZKRSimpleMarkerSymbol*>(copy.Detach());
        return S_OK;
    });
}

// --- the colour hooks: the fill colour, without a walk ---

HRESULT ZKRSimpleMarkerSymbol::ApplyColorImpl(IZKRVisitable*, IZKRColor* color) {
    // Only the fill changes; the stroke colour keeps its value.
    return putref_Color(color);
}

HRESULT ZKRSimpleMarkerSymbol::QueryColorImpl(IZKRVisitable*, IZKRColor** ppiColor) {
    ZOLT_CHECK_POINTER(ppiColor);
    return m_ipColor.CopyTo(ppiColor);
}

// --- IZKRMarkerTransformation ---

HRESULT ZKRSimpleMarkerSymbol::put_Height(double height) {
    // Both calls name the base class because this class's own put_Width ignores its argument; an
    // unqualified call would leave the stored width behind the height.
    ZKRMarkerTransformation::put_Height(height);
    return ZKRMarkerTransformation::put_Width(height);
}

HRESULT ZKRSimpleMarkerSymbol::get_Height(double* pX) {
    ZOLT_CHECK_POINTER(pX);
    *pX = m_height;
    return S_OK;
}

HRESULT ZKRSimpleMarkerSymbol::put_Width(double) {
    // S_FALSE is a success code: the caller sees no error, but the size stays as put_Height set
    // it.
    return S_FALSE;
}

HRESULT ZKRSimpleMarkerSymbol::get_Width(double* pX) {
    ZOLT_CHECK_POINTER(pX);
    *pX = m_height;
    return S_OK;
}

HRESULT ZKRSimpleMarkerSymbol::AssignFrame(Trelmar::DRect*, short) {
    return S_FALSE;
}

HRESULT ZKRSimpleMarkerSymbol::InternalQueryFrame(Trelmar::DRect* pFrame) {
    ZOLT_CHECK_POINTER(pFrame);
    // Emptied before the visibility test, so an invisible marker yields an empty frame along with
    // S_FALSE. A visible one of height 10 yields (-5, -5, 5, 5), centred on the origin without
    // offset or anchor.
    pFrame->SetEmpty();
    if (!IsMarkerVisible())
        return S_FALSE;
    // A negative size gives the same frame, its corners in order.
    const double half = std::fabs(m_height * 0.5);
    *pFrame = Trelmar::DRect(-half, -half, half, half);
    return S_OK;
}

void ZKRSimpleMarkerSymbol::PostUpdateLocalTransformation(
    ZKRMarkerLocalTransformationInfo* record) {
    if (record == nullptr)
        return;
    record->modeWord = VARIANT_TRUE;
    record->optionWord = VARIANT_FALSE;
}

// --- IZKRVisitable: no children ---

HRESULT ZKRSimpleMarkerSymbol::Accept(IZKRVisitor* visitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    *pbStop = VARIANT_FALSE;
    // Tested after the stop flag is cleared, so the flag is defined even when the visitor is null.
    ZOLT_CHECK_POINTER(visitor);
    return Qon::CallAtBoundary([&] {
        // The visitor may write its wish to see children here; it is not read, as there are none
        // to walk.
        short children = VARIANT_FALSE;
        visitor->VisitMarkerSymbol(static_cast<IZKRSimpleMarkerSymbol*>(this), &children, pbStop);
        // Leave follows each visit, even one that set the stop flag, so the visitor's enter and
        // leave calls stay paired.
        visitor->Leave();
        return S_OK;
    });
}

}  // namespace ZKR
