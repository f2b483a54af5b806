// Symbol marker graphics: construction, the symbol and the geometry with
// their views, drawing, copies and visiting.
#include "markers/ZKRSymbolMarkerGraphics.h"

#include <new>

#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/export/ExportCalls.h"
#include "host/HostGeometry.h"
#include "markers/ZKRSymbolMarkerGraphicsPoints.h"
#include "ostrivel/IZKRMultilayerMarkerSymbol.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "symbols/ABConverter.h"

namespace ZKR {

ZKRSymbolMarkerGraphics::ZKRSymbolMarkerGraphics() : Implements(nullptr) {}

ZKRSymbolMarkerGraphics::~ZKRSymbolMarkerGraphics() = default;

// Must run after each change of m_ipSymbol or m_ipGeometry. OnMarkerRoad looks only at the views,
// so a stale multipoint view would make Draw place markers at the points of a geometry the element
// no longer holds.
void ZKRSymbolMarkerGraphics::UpdateCachedInterfaces() {
    m_ipMarkerTransformation = QueryAs<IZKRMarkerTransformation>(m_ipSymbol.Get());
    m_ipBasicMarker = QueryAs<IZKRBasicMarkerSymbol>(m_ipSymbol.Get());
    m_ipMultiPoint = QueryAs<IZKRMultiPoint>(m_ipGeometry.Get());
}

// An absent symbol, a failed query and a false answer all count as not visible; the failure code
// itself is not passed on.
bool ZKRSymbolMarkerGraphics::SymbolVisible() {
    SHORT visible = VARIANT_FALSE;
    return m_ipSymbol && SUCCEEDED(m_ipSymbol->IsVisible(&visible)) && visible != VARIANT_FALSE;
}

// --- IZKRMarkerGraphics ---

HRESULT ZKRSymbolMarkerGraphics::SetupCanvas(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    if (!HasContent())
        return S_OK;
    // The guard is a local that lives until the method returns, so the nesting level stays counted
    // during the symbol's whole call.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return m_ipSymbol->SetupCanvas(piCanvas);
}

// There are two ways to draw. With a marker symbol and a multipoint, the element walks the points
// and places the marker at each one; any other pairing is a single DrawZKRGeometry call. Without a
// symbol or a geometry there is nothing to draw, which is a success.
HRESULT ZKRSymbolMarkerGraphics::Draw(IZKRCanvas* piCanvas,
                                      const Trelmar::Transformation2D* transform) {
    ZOLT_CHECK_POINTER(piCanvas);
    if (!HasContent())
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    if (OnMarkerRoad()) {
        // The markers' results are not consulted, only a refusal of the bound.
        return ForEachPoint(m_ipMultiPoint.Get(), [&](const Trelmar::DPoint& point) {
            // Set again before each marker, so every point is drawn with this element's value,
            // whatever the symbol carried before.
            m_ipBasicMarker->put_MarkerAsFill(m_markerAsFill);
            m_ipBasicMarker->DrawMarker(piCanvas, point.x, point.y, transform, -1);
            return true;
        });
    }
    // A marker-as-fill state would reach the symbol's own painting: it is
    // ended first. The symbol places nothing with the caller's transformation.
    if (m_markerAsFill != 0)
        DisableMarkerAsFill(piCanvas);
    return m_ipSymbol->DrawZKRGeometry(piCanvas, m_ipGeometry.Get(), -1);
}

HRESULT ZKRSymbolMarkerGraphics::IsVisible(SHORT* pbVisible) {
    // IsEmpty answers S_OK for an empty geometry. Any other result, a failure included, counts as
    // not empty and leaves the decision to the symbol.
    if (HasContent() && m_ipGeometry->IsEmpty(nullptr) != S_OK) {
        const NestingGuard nesting;
        if (!nesting) {
            if (pbVisible != nullptr)
                *pbVisible = VARIANT_FALSE;
            return nesting.Failure();
        }
        return m_ipSymbol->IsVisible(pbVisible);
    }
    if (pbVisible != nullptr)
        *pbVisible = VARIANT_FALSE;
    // S_FALSE goes with the false answer, so a caller that passes null for pbVisible can still
    // tell the outcome from the result.
    return S_FALSE;
}

HRESULT ZKRSymbolMarkerGraphics::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    return ForwardModifiedGSFlags(HasContent(), m_ipSymbol.Get(), pGraphicStateMask);
}

// Only the symbol is asked, so a missing geometry does not change the answer, unlike in
// QueryModifiedGSFlags.
HRESULT ZKRSymbolMarkerGraphics::HasClipping(SHORT* pbClipping) {
    return ForwardHasClipping(m_ipSymbol.Get(), pbClipping);
}

HRESULT ZKRSymbolMarkerGraphics::putref_Geometry(IZKRGeometry* geometry) {
    m_ipGeometry = geometry;
    UpdateCachedInterfaces();
    SetDirty();
    return S_OK;
}

HRESULT ZKRSymbolMarkerGraphics::AssignGeometry(IUnknown* piGeometry) {
    ZOLT_CHECK_POINTER(piGeometry);
    // The argument may be the held geometry itself.
    const ComPtr<IUnknown> source = piGeometry;
    // The old geometry goes before the copy is made. If the conversion or the clone then fails,
    // the element is left without a geometry, with its views refreshed and already marked dirty.
    m_ipGeometry = nullptr;
    UpdateCachedInterfaces();
    SetDirty();
    ComPtr<IZKRGeometry> copy;
    HRESULT hr = S_OK;
    // The host interface is tried first, so an object that answers both is converted and not
    // cloned.
    if (const ComPtr<IGeometry> host = QueryAs<IGeometry>(piGeometry)) {
        hr = ABConverter(true).PlexorGeometryToZKR(nullptr, host.Get(), nullptr, nullptr, 0,
                                                   copy.Put());
    } else if (const ComPtr<IZKRGeometry> engine = QueryAs<IZKRGeometry>(piGeometry)) {
        hr = engine->Clone(copy.Put());
    }
    if (FAILED(hr))
        return hr;
    // The straight-segment storage form: marker pictures are drawn often.
    if (const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(copy.Get()))
        path->put_Kind49(1);
    else if (const ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(copy.Get()))
        multiPath->put_Kind35(1);
    // The copy is stored only once its storage form is set. The views need this second refresh
    // because the one above ran while the geometry was null.
    m_ipGeometry = std::move(copy);
    UpdateCachedInterfaces();
    return S_OK;
}

HRESULT ZKRSymbolMarkerGraphics::get_Geometry(IZKRGeometry** ppiGeometry) {
    ZOLT_CHECK_POINTER(ppiGeometry);
    return m_ipGeometry.CopyTo(ppiGeometry);
}

HRESULT ZKRSymbolMarkerGraphics::Duplicate(IZKRMarkerGraphics** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        ComPtr<ZKRSymbolMarkerGraphics> copy =
            ComPtr<ZKRSymbolMarkerGraphics>::Attach(new (std::nothrow) ZKRSymbolMarkerGraphics());
        if (!copy)
            return E_OUTOFMEMORY;
        // The symbol and geometry are written straight into the copy. If either step fails, the
        // ComPtr releases the half-filled copy and the caller's pointer stays null.
        HRESULT hr = S_OK;
        if (m_ipSymbol)
            hr = m_ipSymbol->Duplicate(copy->m_ipSymbol.Put());
        if (SUCCEEDED(hr) && m_ipGeometry)
            hr = m_ipGeometry->Clone(copy->m_ipGeometry.Put());
        if (FAILED(hr))
            return hr;
        // The setters were bypassed, so the views are still null here. Without this call
        // OnMarkerRoad would be false for the copy, and a marker on a multipoint would be drawn
        // through DrawZKRGeometry instead.
        copy->UpdateCachedInterfaces();
        *ppiCopy = static_cast<IZKRSymbolMarkerGraphics*>(copy.Detach());
        return S_OK;
    });
}

HRESULT ZKRSymbolMarkerGraphics::ApplyMarkerOptions(zoltZKRMarkerOpts options) {
    // The query starts from the marker view, so a symbol that is no marker symbol also ends here
    // with S_OK.
    const ComPtr<IZKRMultilayerMarkerSymbol> multilayer =
        QueryAs<IZKRMultilayerMarkerSymbol>(m_ipBasicMarker.Get());
    if (!multilayer)
        return S_OK;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return multilayer->ApplyMarkerOptions(options);
}

// The value is kept as given and the element is not marked dirty, since this state is not part of
// the stream block.
HRESULT ZKRSymbolMarkerGraphics::put_MarkerAsFill(SHORT value) {
    m_markerAsFill = value;
    return S_OK;
}

// The answer is given twice, as a normalised flag and as the result: a stored 5 yields
// VARIANT_TRUE with S_OK, a stored 0 yields VARIANT_FALSE with S_FALSE. A null pointer is allowed
// and leaves just the result.
HRESULT ZKRSymbolMarkerGraphics::get_MarkerAsFill(SHORT* value) {
    if (value != nullptr)
        *value = m_markerAsFill != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return m_markerAsFill != 0 ? S_OK : S_FALSE;
}

HRESULT ZKRSymbolMarkerGraphics::putref_Content(IUnknown* content) {
    ComPtr<IZKRSymbol> symbol;
    // The new symbol is queried into a local first, so refused content returns before the held
    // symbol or its views are touched.
    if (content != nullptr) {
        symbol = QueryAs<IZKRSymbol>(content);
        if (!symbol)
            return E_NOINTERFACE;
    }
    m_ipSymbol = std::move(symbol);
    UpdateCachedInterfaces();
    SetDirty();
    return S_OK;
}

// --- IZKRSymbolMarkerGraphics ---

HRESULT ZKRSymbolMarkerGraphics::get_Symbol(IZKRSymbol** ppiSymbol) {
    ZOLT_CHECK_POINTER(ppiSymbol);
    return m_ipSymbol.CopyTo(ppiSymbol);
}

// --- IZKRVisitable ---

HRESULT ZKRSymbolMarkerGraphics::Accept(IZKRVisitor* piVisitor, SHORT* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting) {
        // The stop ends the walk above instead of trying every other branch.
        *pbStop = VARIANT_TRUE;
        return nesting.Failure();
    }
    // Starts true, so a visitor that does not write to it gets the symbol visited as well. The
    // result of the visit call is not consulted; only the two flags steer the walk.
    SHORT children = VARIANT_TRUE;
    piVisitor->VisitMarkerGraphics(static_cast<IZKRSymbolMarkerGraphics*>(this), &children, pbStop);
    if (children != VARIANT_FALSE && *pbStop == VARIANT_FALSE) {
        if (const ComPtr<IZKRVisitable> symbol = QueryAs<IZKRVisitable>(m_ipSymbol.Get()))
            symbol->Accept(piVisitor, pbStop);
    }
    // Called after every visit, even when the visitor asked to stop or declined the children, so
    // each VisitMarkerGraphics has its Leave. A nesting refusal returns before the visit and
    // therefore needs none.
    piVisitor->Leave();
    return S_OK;
}

}  // namespace ZKR
