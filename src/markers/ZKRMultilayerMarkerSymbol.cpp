// The multilayer marker symbol: construction, properties, the native
// interface, the answers gathered from the layers, Duplicate, the marker
// options and visiting.
#include "markers/ZKRMultilayerMarkerSymbol.h"

#include <new>

#include "com/OleAuto.h"
#include "core/nesting/NestingGuard.h"
#include "ostrivel/IZKRMarkerSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"

namespace ZKR {

// Both collections are members built on the symbol's controlling unknown, so a reference to either
// is counted on the symbol and keeps it alive. The base comes first because it supplies that
// unknown.
ZKRMultilayerMarkerSymbol::ZKRMultilayerMarkerSymbol(IUnknown* outer)
    : ZKRMarkerSymbolObject(outer),
      m_layers(GetControllingUnknown()),
      m_clippingLayers(GetControllingUnknown()) {
    RenewExportGuid();
}

ZKRMultilayerMarkerSymbol::~ZKRMultilayerMarkerSymbol() = default;

// Gives the symbol a new identity for export. The constructor and the setters of the marker
// options, halo size and clipping type call it, so an id taken before such a change no longer
// matches.
void ZKRMultilayerMarkerSymbol::RenewExportGuid() {
    CoCreateGuid(&m_exportGuid);
}

// --- IZKRMultilayerMarkerSymbol ---

HRESULT ZKRMultilayerMarkerSymbol::get_Collection(IZKRMarkerSymbolCollection** ppiCollection) {
    ZOLT_CHECK_POINTER(ppiCollection);
    return m_layers.QueryInterface(iid_of<IZKRMarkerSymbolCollection>(),
                                   reinterpret_cast<void**>(ppiCollection));
}

HRESULT ZKRMultilayerMarkerSymbol::get_MarkerOptions(zoltZKRMarkerOpts* pOpts) {
    ZOLT_CHECK_POINTER(pOpts);
    *pOpts = static_cast<zoltZKRMarkerOpts>(m_markerOptions);
    return S_OK;
}

HRESULT ZKRMultilayerMarkerSymbol::put_MarkerOptions(zoltZKRMarkerOpts options) {
    m_markerOptions = static_cast<LONG>(options);
    RenewExportGuid();
    return S_OK;
}

HRESULT ZKRMultilayerMarkerSymbol::put_HaloSize(double Value) {
    // Zero is accepted; NaN fails the comparison like a negative number. The check comes first, so
    // a refused value changes neither the size nor the export id.
    ZOLT_CHECK(Value >= 0, E_INVALIDARG);
    m_haloSize = Value;
    RenewExportGuid();
    return S_OK;
}

HRESULT ZKRMultilayerMarkerSymbol::get_HaloSize(double* pValue) {
    ZOLT_CHECK_POINTER(pValue);
    *pValue = m_haloSize;
    return S_OK;
}

HRESULT ZKRMultilayerMarkerSymbol::putref_HaloColor(IZKRColor* color) {
    // The symbol shares the caller's colour object rather than copying it; only Duplicate clones
    // it. Null removes the colour.
    m_ipHaloColor = color;
    return S_OK;
}

HRESULT ZKRMultilayerMarkerSymbol::get_HaloColor(IZKRColor** ppColor) {
    ZOLT_CHECK_POINTER(ppColor);
    return m_ipHaloColor.CopyTo(ppColor);
}

HRESULT ZKRMultilayerMarkerSymbol::get_Background(IZKRBackground** background) {
    ZOLT_CHECK_POINTER(background);
    return m_ipBackground.CopyTo(background);
}

HRESULT ZKRMultilayerMarkerSymbol::putref_Background(IZKRBackground* background) {
    m_ipBackground = background;
    return S_OK;
}

// --- Ostrivel::ICPPZKRMultilayerMarkerSymbol ---

LONG ZKRMultilayerMarkerSymbol::GetComplexHaloLayerIndex() {
    // Finds the first enabled layer with a complex halo. The index counts empty and disabled
    // entries too: with an empty entry, a disabled layer and then a match, the answer is 2.
    for (LONG i = 0; i < m_layers.Count(); ++i) {
        IZKRBasicMarkerSymbol* layer = m_layers.At(i);
        if (layer == nullptr)
            continue;
        // Preset to false, so a layer that fails to answer is passed over as disabled.
        SHORT enabled = VARIANT_FALSE;
        layer->get_Enabled(&enabled);
        if (!enabled)
            continue;
        const ComPtr<Ostrivel::ICPPZKRMarkerSymbol> native =
            QueryAs<Ostrivel::ICPPZKRMarkerSymbol>(layer);
        if (native && native->IsComplexHalo())
            return i;
    }
    return -1;
}

// The pointer carries the reference QueryInterface took, which the caller must release.
IZKRMarkerSymbolCollection* ZKRMultilayerMarkerSymbol::GetClippingCollection() {
    IZKRMarkerSymbolCollection* clipping = nullptr;
    m_clippingLayers.QueryInterface(iid_of<IZKRMarkerSymbolCollection>(),
                                    reinterpret_cast<void**>(&clipping));
    return clipping;
}

void ZKRMultilayerMarkerSymbol::SetClippingType(zoltZKRSymbolClippingType type) {
    // Setting the same type again keeps the export id.
    if (type == m_clippingType)
        return;
    m_clippingType = type;
    RenewExportGuid();
}

// --- IZKRSymbol ---

HRESULT ZKRMultilayerMarkerSymbol::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    if (!IsEnabled())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    // The layers' return codes are dropped, so a refusal deeper down shows only as a change in
    // this count. Without the comparison in the loop, a partial mask would be returned as
    // complete.
    const unsigned refusals = NestingGuard::Refusals();
    for (LONG i = 0; i < m_layers.Count(); ++i) {
        if (IZKRBasicMarkerSymbol* layer = m_layers.At(i)) {
            LONG mask = 0;
            layer->QueryModifiedGSFlags(&mask);
            if (NestingGuard::Refusals() != refusals)
                return nesting.Failure();
            *pGraphicStateMask |= mask;
        }
    }
    return S_OK;
}

// The answer is given twice, in the flag and as S_OK or S_FALSE, so clipping may be null. The
// search ends at the first layer that clips; a nesting refusal returns before the flag is written.
HRESULT ZKRMultilayerMarkerSymbol::HasClipping(SHORT* clipping) {
    bool clips = false;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    const unsigned refusals = NestingGuard::Refusals();
    // A disabled layer that clips still counts; the clipping layers do not.
    for (LONG i = 0; i < m_layers.Count() && !clips; ++i) {
        if (IZKRBasicMarkerSymbol* layer = m_layers.At(i)) {
            SHORT answer = VARIANT_FALSE;
            layer->HasClipping(&answer);
            if (NestingGuard::Refusals() != refusals)
                return nesting.Failure();
            clips = answer != VARIANT_FALSE;
        }
    }
    if (clipping != nullptr)
        *clipping = clips ? VARIANT_TRUE : VARIANT_FALSE;
    return clips ? S_OK : S_FALSE;
}

// Empty entries are counted, so the result is also the upper bound for layer indexes.
HRESULT ZKRMultilayerMarkerSymbol::get_LayerCount(LONG* pCount) {
    ZOLT_CHECK_POINTER(pCount);
    *pCount = m_layers.Count();
    return S_OK;
}

// Visible means enabled with at least one visible layer, so a symbol without layers is not
// visible. The code is S_OK or S_FALSE, and visible may be null.
HRESULT ZKRMultilayerMarkerSymbol::IsVisible(SHORT* visible) {
    bool yes = false;
    if (IsEnabled()) {
        const NestingGuard nesting;
        const unsigned refusals = NestingGuard::Refusals();
        // Unlike the other queries, this one has no failure to return: a refused guard skips the
        // loop and a refusal inside a layer ends it, both giving not visible.
        for (LONG i = 0; nesting && i < m_layers.Count() && !yes; ++i) {
            if (IZKRBasicMarkerSymbol* layer = m_layers.At(i)) {
                SHORT answer = VARIANT_FALSE;
                layer->IsVisible(&answer);
                if (NestingGuard::Refusals() != refusals)
                    break;
                yes = answer != VARIANT_FALSE;
            }
        }
    }
    if (visible != nullptr)
        *visible = yes ? VARIANT_TRUE : VARIANT_FALSE;
    return yes ? S_OK : S_FALSE;
}

// Builds a separate symbol and hands it out only when every part has been copied; until then
// *ppiSymbol stays null.
HRESULT ZKRMultilayerMarkerSymbol::Duplicate(IZKRSymbol** ppiSymbol) {
    ZOLT_CHECK_POINTER(ppiSymbol);
    *ppiSymbol = nullptr;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // Attach takes over the reference the new object starts with, without adding another. The
        // constructor has already given the copy an export id of its own.
        ComPtr<ZKRMultilayerMarkerSymbol> copy = ComPtr<ZKRMultilayerMarkerSymbol>::Attach(
            new (std::nothrow) ZKRMultilayerMarkerSymbol());
        if (!copy)
            return E_OUTOFMEMORY;
        copy->m_markerOptions = m_markerOptions;
        HRESULT hr = DuplicateBase(copy.Get());
        if (SUCCEEDED(hr))
            hr = ZKRMarkerTransformation::CopyTo(copy.Get());
        if (SUCCEEDED(hr))
            hr = m_layers.CopyTo(&copy->m_layers);
        if (SUCCEEDED(hr))
            hr = m_clippingLayers.CopyTo(&copy->m_clippingLayers);
        // The colour is cloned, so later changes to one symbol's colour do not reach the other. A
        // missing colour stays missing.
        if (SUCCEEDED(hr) && m_ipHaloColor)
            hr = m_ipHaloColor->Clone(copy->m_ipHaloColor.Put());
        if (SUCCEEDED(hr)) {
            copy->m_haloSize = m_haloSize;
            copy->m_clippingType = m_clippingType;
            copy->m_bSaveCanvasState = m_bSaveCanvasState;
            if (m_ipBackground)
                hr = m_ipBackground->Clone(copy->m_ipBackground.Put());
        }
        // Leaving here releases the half-filled copy through its ComPtr; on success Detach passes
        // that reference to the caller.
        if (FAILED(hr))
            return hr;
        *ppiSymbol = static_cast<IZKRMultilayerMarkerSymbol*>(copy.Detach());
        return S_OK;
    });
}

// --- IZKRBasicMarkerSymbol ---

HRESULT ZKRMultilayerMarkerSymbol::ApplyMarkerOptions(zoltZKRMarkerOpts options) {
    // The symbol's own options are set before the guard is taken, so they hold even when the
    // nesting is refused.
    m_markerOptions = static_cast<LONG>(options);
    RenewExportGuid();
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    for (LONG i = 0; i < m_layers.Count(); ++i) {
        if (IZKRBasicMarkerSymbol* layer = m_layers.At(i))
            layer->ApplyMarkerOptions(options);
    }
    return S_OK;
}

// --- IZKRVisitable ---

HRESULT ZKRMultilayerMarkerSymbol::Accept(IZKRVisitor* piVisitor, short* pbStop) {
    ZOLT_CHECK_POINTER(piVisitor);
    ZOLT_CHECK_POINTER(pbStop);
    *pbStop = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        // Children are visited unless the visitor clears this flag.
        short children = VARIANT_TRUE;
        piVisitor->VisitMarkerSymbol(static_cast<IZKRMultilayerMarkerSymbol*>(this), &children,
                                     pbStop);
        if (children && !*pbStop) {
            if (const ComPtr<IZKRVisitable> effect = QueryAs<IZKRVisitable>(m_ipEffect.Get()))
                effect->Accept(piVisitor, pbStop);
            // The flag is tested before each layer, so a stop raised by the effect or an earlier
            // layer skips the rest.
            for (LONG i = 0; i < m_layers.Count() && !*pbStop; ++i) {
                if (const ComPtr<IZKRVisitable> layer = QueryAs<IZKRVisitable>(m_layers.At(i)))
                    layer->Accept(piVisitor, pbStop);
            }
        }
        // Called after a stop or skipped children as well, so that each VisitMarkerSymbol is
        // paired with a Leave.
        piVisitor->Leave();
        return S_OK;
    });
}

// --- the local transformation hooks ---

void ZKRMultilayerMarkerSymbol::PreUpdateLocalTransformation(
    IZKRCanvas*, ZKRMarkerLocalTransformationInfo* record) {
    if (record == nullptr)
        return;
    Trelmar::DRect frame;
    // Anything but S_OK counts as no frame, S_FALSE included. The calculation still runs, with an
    // empty frame.
    if (MarkerFrame(&frame) != S_OK) {
        ZOLT_REPORT("hr == ((HRESULT)0L)");
        frame.SetEmpty();
    }
    if (frame.IsEmpty())
        ZOLT_REPORT("!frame.IsEmpty()");
    CalculateLocalTransformation(&frame, record);
}

void ZKRMultilayerMarkerSymbol::PostUpdateLocalTransformation(
    ZKRMarkerLocalTransformationInfo* record) {
    if (record == nullptr)
        return;
    record->modeWord = GetTransformationFlag() ? VARIANT_TRUE : VARIANT_FALSE;
    // Options 1 and 2 give the same word here; the record tells only zero from non-zero.
    record->optionWord = m_markerOptions != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    record->markerWord = HasHalo() ? VARIANT_TRUE : VARIANT_FALSE;
    // Written with or without a halo, so markerWord decides whether the value applies.
    record->markerValue = m_haloSize;
}

}  // namespace ZKR
