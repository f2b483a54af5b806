// The generic marker symbol: construction, properties, the IZKRSymbol
// answers taken from the content, the content's frame, Duplicate and
// visiting.
#include "markers/ZKRMarkerSymbol.h"

#include <new>

#include "core/nesting/NestingGuard.h"
#include "markers/ZKRMarkerGraphicsCollection.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

// Wraps a replaceable content marker as a symbol and answers most questions by asking that
// content, after checks of its own such as being enabled, having a size or having content at all.
// The constructor supplies an empty graphics collection, and PostConstructionCheck reports if that
// failed. Calls that may lead through the content into further symbols are mostly bounded by a
// NestingGuard, here or in the content. The content's frame feeds the inherited matrix
// calculations, and the two update hooks fill the local transformation record from the frame, the
// bounds and the halo settings.
ZKRMarkerSymbol::ZKRMarkerSymbol(IUnknown* outer) : ZKRMarkerSymbolObject(outer) {
    // The collection starts with the construction reference, which we keep.
    m_ipContent = ComPtr<IZKRMarker>::Attach(new (std::nothrow) ZKRMarkerGraphicsCollection());
    m_contentMissing = !m_ipContent;
}

ZKRMarkerSymbol::~ZKRMarkerSymbol() = default;

// A constructor cannot return a code, so the failed allocation is kept in m_contentMissing and
// reported here. The flag is separate from m_ipContent because a null content is allowed later,
// through putref_Marker.
HRESULT ZKRMarkerSymbol::PostConstructionCheck() const {
    return m_contentMissing ? E_OUTOFMEMORY : S_OK;
}

// --- measures ---

bool ZKRMarkerSymbol::IsMarkerVisible() {
    // A NaN size is not 0.0, so it counts as a size.
    if (!IsEnabled() || !m_ipContent || m_width == 0.0 || m_height == 0.0)
        return false;
    // A refusal of the bound counts as not visible, since a bool has no room for the failure.
    const NestingGuard nesting;
    if (!nesting)
        return false;
    SHORT visible = VARIANT_FALSE;
    // Compared with S_OK and not through SUCCEEDED, because S_FALSE is a success code that means
    // not visible.
    return m_ipContent->IsVisible(&visible) == S_OK;
}

Trelmar::DRect ZKRMarkerSymbol::ContentFrame() {
    Trelmar::DRect frame;
    if (m_ipContent) {
        const NestingGuard nesting;
        // Any code but S_OK counts as no frame. Emptying matters because a failing content may
        // have written part of its answer, as the collection does with its union so far.
        if (nesting && m_ipContent->QueryFrame(&frame) != S_OK)
            frame.SetEmpty();
    }
    return frame;
}

Trelmar::Transformation2D ZKRMarkerSymbol::ContentMatrix() {
    const Trelmar::DRect frame = ContentFrame();
    Trelmar::Transformation2D matrix;
    CalculateLocalMatrix(&frame, &matrix);
    return matrix;
}

// --- IZKRMarkerSymbol ---

HRESULT ZKRMarkerSymbol::get_MarkerOptions(zoltZKRMarkerOpts* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = static_cast<zoltZKRMarkerOpts>(m_markerOptions);
    return S_OK;
}

// Stores the options for this symbol alone; ApplyMarkerOptions is the call that also hands them to
// the content.
HRESULT ZKRMarkerSymbol::put_MarkerOptions(zoltZKRMarkerOpts options) {
    m_markerOptions = static_cast<LONG>(options);
    return S_OK;
}

HRESULT ZKRMarkerSymbol::get_Marker(IZKRMarker** marker) {
    ZOLT_CHECK_POINTER(marker);
    return m_ipContent.CopyTo(marker);
}

// Takes the caller's object itself, not a duplicate. Null is accepted and leaves the symbol
// without content, which the other methods test for.
HRESULT ZKRMarkerSymbol::putref_Marker(IZKRMarker* marker) {
    m_ipContent = marker;
    return S_OK;
}

HRESULT ZKRMarkerSymbol::put_HaloSize(double size) {
    if (size < 0.0)
        return E_INVALIDARG;
    m_haloSize = size;
    return S_OK;
}

HRESULT ZKRMarkerSymbol::get_HaloSize(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_haloSize;
    return S_OK;
}

HRESULT ZKRMarkerSymbol::putref_HaloColor(IZKRColor* color) {
    m_ipHaloColor = color;
    return S_OK;
}

HRESULT ZKRMarkerSymbol::get_HaloColor(IZKRColor** ppColor) {
    ZOLT_CHECK_POINTER(ppColor);
    return m_ipHaloColor.CopyTo(ppColor);
}

// --- IZKRSymbol ---

HRESULT ZKRMarkerSymbol::SetupCanvas(IZKRCanvas* canvas) {
    if (!IsEnabled() || !m_ipContent)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const HRESULT hr = m_ipContent->SetupCanvas(canvas);
    // Success codes such as S_FALSE are folded into S_OK; only failures pass through.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ZKRMarkerSymbol::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    if (!IsEnabled() || !m_ipContent)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return m_ipContent->QueryModifiedGSFlags(pGraphicStateMask);
}

// Does not depend on the symbol being enabled, unlike QueryModifiedGSFlags. Without content,
// clipping may be null and S_FALSE alone gives the answer.
HRESULT ZKRMarkerSymbol::HasClipping(SHORT* clipping) {
    if (!m_ipContent) {
        if (clipping != nullptr)
            *clipping = VARIANT_FALSE;
        return S_FALSE;
    }
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return m_ipContent->HasClipping(clipping);
}

HRESULT ZKRMarkerSymbol::get_LayerCount(LONG* pNum) {
    ZOLT_CHECK_POINTER(pNum);
    *pNum = 0;
    if (!m_ipContent)
        return S_OK;
    // For the collection this is the slot count, empty slots included, so a count of 3 means
    // layers 0 to 2. It calls no element, hence no guard.
    return m_ipContent->get_Count(pNum);
}

HRESULT ZKRMarkerSymbol::IsVisible(SHORT* visible) {
    const bool yes = IsMarkerVisible();
    if (visible != nullptr)
        *visible = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

HRESULT ZKRMarkerSymbol::Duplicate(IZKRSymbol** ppiSymbol) {
    ZOLT_CHECK_POINTER(ppiSymbol);
    *ppiSymbol = nullptr;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        ComPtr<ZKRMarkerSymbol> copy =
            ComPtr<ZKRMarkerSymbol>::Attach(new (std::nothrow) ZKRMarkerSymbol());
        if (!copy)
            return E_OUTOFMEMORY;
        // Drops the collection that the constructor has just made, so a symbol without content
        // yields a copy without content.
        copy->m_ipContent = nullptr;
        HRESULT hr = DuplicateBase(copy.Get());
        if (SUCCEEDED(hr))
            hr = ZKRMarkerTransformation::CopyTo(copy.Get());
        // Content and halo colour are duplicated, not shared, so later changes to the copy do not
        // reach this symbol. The first failure skips the remaining steps, and the smart pointer
        // releases the unfinished copy.
        if (SUCCEEDED(hr) && m_ipContent)
            hr = m_ipContent->Duplicate(copy->m_ipContent.Put());
        if (SUCCEEDED(hr) && m_ipHaloColor)
            hr = m_ipHaloColor->Clone(copy->m_ipHaloColor.Put());
        if (FAILED(hr))
            return hr;
        copy->m_haloSize = m_haloSize;
        copy->m_bColorLock = m_bColorLock;
        copy->m_markerOptions = m_markerOptions;
        copy->m_bSaveCanvasState = m_bSaveCanvasState;
        copy->m_bComplexHalo = m_bComplexHalo;
        *ppiSymbol = static_cast<IZKRMarkerSymbol*>(copy.Detach());
        return S_OK;
    });
}

// --- IZKRBasicMarkerSymbol ---

HRESULT ZKRMarkerSymbol::ApplyMarkerOptions(zoltZKRMarkerOpts options) {
    // Stored before the guard is tried, so the symbol keeps the new options even if the call is
    // refused. The content's own code is not consulted.
    m_markerOptions = static_cast<LONG>(options);
    if (m_ipContent) {
        const NestingGuard nesting;
        if (!nesting)
            return nesting.Failure();
        m_ipContent->ApplyMarkerOptions(options);
    }
    return S_OK;
}

// --- IZKRMarkerTransformation ---

HRESULT ZKRMarkerSymbol::QueryFrame(Trelmar::DRect* pFrame) {
    return InternalQueryFrame(pFrame);
}

HRESULT ZKRMarkerSymbol::InternalQueryFrame(Trelmar::DRect* pFrame) {
    ZOLT_CHECK_POINTER(pFrame);
    if (!m_ipContent) {
        pFrame->SetEmpty();
        return S_FALSE;
    }
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const HRESULT hr = m_ipContent->QueryFrame(pFrame);
    // A content without a frame leaves the marker without one.
    return hr == S_OK && pFrame->IsEmpty() ? S_FALSE : hr;
}

// Only drops the assigned frame; the collection works out the union anew at the next QueryFrame.
HRESULT ZKRMarkerSymbol::RecalculateFrame() {
    if (!m_ipContent)
        return S_OK;
    return m_ipContent->ResetFrame();
}

HRESULT ZKRMarkerSymbol::AssignFrame(Trelmar::DRect* pFrame, short keepAspect) {
    ZOLT_CHECK_POINTER(pFrame);
    if (!m_ipContent)
        return S_OK;
    m_ipContent->AssignFrame(pFrame);
    const double frameWidth = pFrame->Width();
    const double frameHeight = pFrame->Height();
    // The height stays and the width follows the frame's proportions: height 10 with a 40 by 20
    // frame gives width 20. The zero tests keep the division finite and prevent a flat frame from
    // setting a zero width, which would hide the marker.
    if (keepAspect != 0 && !pFrame->IsEmpty() && frameWidth != 0.0 && frameHeight != 0.0)
        ZKRMarkerTransformation::put_Width(m_height * frameWidth / frameHeight);
    return S_OK;
}

// --- IZKRVisitable ---

HRESULT ZKRMarkerSymbol::Accept(IZKRVisitor* visitor, short* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    *pbStop = VARIANT_FALSE;
    ZOLT_CHECK_POINTER(visitor);
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // Preset to false, so the effect and the content are visited only if the visitor asks for
        // them; the collection presets true.
        short children = VARIANT_FALSE;
        visitor->VisitMarkerSymbol(static_cast<IZKRMarkerSymbol*>(this), &children, pbStop);
        if (children && !*pbStop) {
            if (const ComPtr<IZKRVisitable> effect = QueryAs<IZKRVisitable>(m_ipEffect.Get()))
                effect->Accept(visitor, pbStop);
        }
        // The stop flag is tested again because the effect's visit may have set it.
        if (children && !*pbStop) {
            if (const ComPtr<IZKRVisitable> content = QueryAs<IZKRVisitable>(m_ipContent.Get()))
                content->Accept(visitor, pbStop);
        }
        visitor->Leave();
        return S_OK;
    });
}

// --- IPersistStream ---

HRESULT ZKRMarkerSymbol::IsDirty() {
    if (ZKRPersistStreamBase::IsDirty() == S_OK || IsChanged())
        return S_OK;
    return S_FALSE;
}

// --- the local transformation hooks ---

void ZKRMarkerSymbol::PreUpdateLocalTransformation(IZKRCanvas* canvas,
                                                   ZKRMarkerLocalTransformationInfo* record) {
    if (record == nullptr)
        return;
    Trelmar::DRect frame;
    HRESULT hr = E_FAIL;
    // Remembered so that a failed frame query caused by the nesting bound can be told from other
    // failures.
    const unsigned refusals = NestingGuard::Refusals();
    if (m_ipContent)
        hr = m_ipContent->QueryFrame(&frame);
    if (hr != S_OK) {
        // A refusal of the nesting bound below has been reported there.
        if (NestingGuard::Refusals() == refusals)
            ZOLT_REPORT("hr == ((HRESULT)0L)");
        frame.SetEmpty();
    }
    Trelmar::DRect reference = frame;
    // With the transformation flag off, the reference is the content's real bounds over all
    // layers, without a transform, and not its frame. It is emptied first because the result of
    // QueryBounds is not checked, and a call that writes nothing must not leave the frame in it.
    if (!GetTransformationFlag() && m_ipContent) {
        reference.SetEmpty();
        m_ipContent->QueryBounds(canvas, static_cast<zoltZKRBoundsType>(0), nullptr, -1,
                                 &reference);
    }
    CalculateLocalTransformationWithReference(&frame, &reference, record);
}

void ZKRMarkerSymbol::PostUpdateLocalTransformation(ZKRMarkerLocalTransformationInfo* record) {
    if (record == nullptr)
        return;
    // VARIANT_TRUE is -1, so these words hold -1 or 0; marker options of 4 are recorded as -1, not
    // as 4.
    record->modeWord = GetTransformationFlag() ? VARIANT_TRUE : VARIANT_FALSE;
    record->optionWord = m_markerOptions != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    record->markerWord = HasHalo() ? VARIANT_TRUE : VARIANT_FALSE;
    record->markerValue = m_haloSize;
}

}  // namespace ZKR
