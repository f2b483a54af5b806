// Text marker graphics: construction, the painter and the geometry with
// their views, the painter calls, copies and visiting.
#include "text/ZKRTextMarkerGraphics.h"

#include <new>

#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "host/HostGeometry.h"
#include "markers/ZKRSymbolMarkerGraphicsPoints.h"
#include "qoncore/Assert.h"
#include "qoncore/Boundary.h"
#include "symbols/ABConverter.h"

namespace ZKR {

ZKRTextMarkerGraphics::ZKRTextMarkerGraphics() : Implements(nullptr) {}

ZKRTextMarkerGraphics::~ZKRTextMarkerGraphics() = default;

// Has to follow each change of the painter or the geometry: the views hold references of their
// own, so a stale one would keep a replaced object alive and answer for it.
void ZKRTextMarkerGraphics::UpdateCachedInterfaces() {
    m_ipMarkerTransformation = QueryAs<IZKRMarkerTransformation>(m_ipTextPainter.Get());
    m_ipMultiPoint = QueryAs<IZKRMultiPoint>(m_ipGeometry.Get());
}

// Asks the geometry for its type and ignores m_geometryType, which putref_Geometry sets to polygon
// whatever the geometry is. Needs a held geometry; a failing query counts as no multipoint.
bool ZKRTextMarkerGraphics::OnMultiPointRoad() const {
    LONG kind = zoltZKRGeometryTypeNull;
    return SUCCEEDED(m_ipGeometry->get_GeometryType(&kind)) &&
           kind == zoltZKRGeometryTypeMultiPoint;
}

// --- IZKRMarkerGraphics ---

HRESULT ZKRTextMarkerGraphics::SetupCanvas(IZKRCanvas* piCanvas) {
    ZOLT_CHECK_POINTER(piCanvas);
    return S_OK;
}

HRESULT ZKRTextMarkerGraphics::Draw(IZKRCanvas* piCanvas,
                                    const Trelmar::Transformation2D* transform) {
    ZOLT_CHECK_POINTER(piCanvas);
    if (!HasContent())
        return S_OK;
    // Taken before the painter is called and held until it returns. When the guard refuses,
    // neither the painter nor the canvas transformation has been touched.
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return UnderTransformation(piCanvas, transform, [&] {
        return m_ipTextPainter->DrawZKRGeometry(piCanvas, m_ipGeometry.Get(), m_geometryType);
    });
}

HRESULT ZKRTextMarkerGraphics::HitTest(Trelmar::DPoint* point, double tolerance,
                                       IZKRCanvas* piCanvas,
                                       const Trelmar::Transformation2D* transform, SHORT* pbHit) {
    ZOLT_CHECK_POINTER(piCanvas);
    ZOLT_CHECK_POINTER(pbHit);
    *pbHit = VARIANT_FALSE;
    // pbHit is already false here, so this exit and the guard's both leave a plain miss for the
    // caller.
    if (!HasContent())
        return S_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return UnderTransformation(piCanvas, transform, [&] {
        return m_ipTextPainter->HitTest(point, tolerance, piCanvas, m_ipGeometry.Get(),
                                        m_geometryType, pbHit);
    });
}

HRESULT ZKRTextMarkerGraphics::IntersectTest(IFiguronWrapper* piTest, double tolerance,
                                             IZKRCanvas* piCanvas,
                                             const Trelmar::Transformation2D* transform,
                                             SHORT option, SHORT* pbResult) {
    ZOLT_CHECK(piTest && piCanvas, E_POINTER);
    ZOLT_CHECK_POINTER(pbResult);
    // pbResult is not reset: without content the caller's own value decides the result, and with
    // content the painter receives it as it came.
    if (!HasContent())
        return *pbResult != 0 ? S_OK : S_FALSE;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return UnderTransformation(piCanvas, transform, [&] {
        return m_ipTextPainter->IsIntersecting(piTest, tolerance, piCanvas, m_ipGeometry.Get(),
                                               m_geometryType, option, pbResult);
    });
}

HRESULT ZKRTextMarkerGraphics::IsVisible(SHORT* pbVisible) {
    bool visible = false;
    // The two emptiness tests treat a failure differently: a geometry that cannot tell counts as
    // filled, while the painter must answer S_FALSE outright for the text to be visible.
    if (HasContent() && m_ipGeometry->IsEmpty(nullptr) != S_OK) {
        const NestingGuard nesting;
        if (!nesting) {
            if (pbVisible != nullptr)
                *pbVisible = VARIANT_FALSE;
            return nesting.Failure();
        }
        visible = m_ipTextPainter->get_IsEmpty(nullptr) == S_FALSE;
    }
    if (pbVisible != nullptr)
        *pbVisible = visible ? VARIANT_TRUE : VARIANT_FALSE;
    return visible ? S_OK : S_FALSE;
}

HRESULT ZKRTextMarkerGraphics::QueryModifiedGSFlags(LONG* pGraphicStateMask) {
    ZOLT_CHECK_POINTER(pGraphicStateMask);
    *pGraphicStateMask = 0;
    return ForwardModifiedGSFlags(HasContent(), m_ipTextPainter.Get(), pGraphicStateMask);
}

HRESULT ZKRTextMarkerGraphics::HasClipping(SHORT* pbClipping) {
    return ForwardHasClipping(m_ipTextPainter.Get(), pbClipping);
}

HRESULT ZKRTextMarkerGraphics::putref_Geometry(IZKRGeometry* geometry) {
    // Set even when the same geometry comes in again, so a type given earlier through SetGeometry
    // does not survive this call.
    m_geometryType = zoltGeometryPolygon;
    if (m_ipGeometry.Get() != geometry)
        m_ipGeometry = geometry;
    UpdateCachedInterfaces();
    SetDirty();
    return S_OK;
}

HRESULT ZKRTextMarkerGraphics::AssignGeometry(IUnknown* piGeometry) {
    // The null type leaves the choice to SetGeometry: the host's own type for a host geometry,
    // polygon for an engine geometry.
    return SetGeometry(piGeometry, zoltGeometryNull);
}

HRESULT ZKRTextMarkerGraphics::get_Geometry(IZKRGeometry** ppiGeometry) {
    ZOLT_CHECK_POINTER(ppiGeometry);
    return m_ipGeometry.CopyTo(ppiGeometry);
}

HRESULT ZKRTextMarkerGraphics::Duplicate(IZKRMarkerGraphics** ppiCopy) {
    ZOLT_CHECK_POINTER(ppiCopy);
    *ppiCopy = nullptr;
    const NestingGuard nesting;
    if (!nesting)
        return nesting.Failure();
    return Qon::CallAtBoundary([&] {
        ComPtr<ZKRTextMarkerGraphics> copy =
            ComPtr<ZKRTextMarkerGraphics>::Attach(new (std::nothrow) ZKRTextMarkerGraphics());
        if (!copy)
            return E_OUTOFMEMORY;
        copy->m_geometryType = m_geometryType;
        HRESULT hr = S_OK;
        // The copy gets a painter and a geometry of its own instead of sharing these. Either may
        // be missing, and the copy then lacks it too. On a failure the smart pointer releases the
        // half-built copy and ppiCopy stays null.
        if (m_ipTextPainter)
            hr = m_ipTextPainter->Duplicate(copy->m_ipTextPainter.Put());
        if (SUCCEEDED(hr) && m_ipGeometry)
            hr = m_ipGeometry->Clone(copy->m_ipGeometry.Put());
        if (FAILED(hr))
            return hr;
        copy->UpdateCachedInterfaces();
        *ppiCopy = static_cast<IZKRTextMarkerGraphics*>(copy.Detach());
        return S_OK;
    });
}

HRESULT ZKRTextMarkerGraphics::ApplyMarkerOptions(zoltZKRMarkerOpts) {
    return S_OK;
}

HRESULT ZKRTextMarkerGraphics::put_MarkerAsFill(SHORT value) {
    // No SetDirty here, because the flag is not part of the saved stream.
    m_markerAsFill = value;
    return S_OK;
}

HRESULT ZKRTextMarkerGraphics::get_MarkerAsFill(SHORT* value) {
    // Any non-zero value reads back as VARIANT_TRUE: 5 put in comes out as -1. The result says the
    // same, so value may be null.
    if (value != nullptr)
        *value = m_markerAsFill != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return m_markerAsFill != 0 ? S_OK : S_FALSE;
}

HRESULT ZKRTextMarkerGraphics::putref_Content(IUnknown* content) {
    ComPtr<IZKRTextPainter> painter;
    if (content != nullptr) {
        // Queried into a local first, so that refused content leaves the held painter and its view
        // in place.
        painter = QueryAs<IZKRTextPainter>(content);
        if (!painter)
            return E_NOINTERFACE;
    }
    if (m_ipTextPainter.Get() != painter.Get())
        m_ipTextPainter = std::move(painter);
    UpdateCachedInterfaces();
    SetDirty();
    return S_OK;
}

// --- IZKRTextMarkerGraphics ---

HRESULT ZKRTextMarkerGraphics::get_TextPainter(IZKRTextPainter** ppiTextPainter) {
    ZOLT_CHECK_POINTER(ppiTextPainter);
    return m_ipTextPainter.CopyTo(ppiTextPainter);
}

HRESULT ZKRTextMarkerGraphics::SetGeometry(IUnknown* piGeometry, zoltGeometryType type) {
    ZOLT_CHECK_POINTER(piGeometry);
    // The argument may be the held geometry itself.
    const ComPtr<IUnknown> source = piGeometry;
    // Dropped before the copy is made, so a failed conversion or clone leaves the element without
    // a geometry and marked dirty. The local reference keeps the argument alive if the member held
    // the last other one.
    m_ipGeometry = nullptr;
    UpdateCachedInterfaces();
    SetDirty();
    ComPtr<IZKRGeometry> copy;
    // The host interface is tried first, so an object that answers both is converted, and its own
    // type wins over the argument.
    if (const ComPtr<IGeometry> host = QueryAs<IGeometry>(piGeometry)) {
        const HRESULT hr = ABConverter(true).PlexorGeometryToZKR(nullptr, host.Get(), nullptr,
                                                                 nullptr, 0, copy.Put());
        if (FAILED(hr))
            return hr;
        LONG hostType = zoltGeometryNull;
        host->get_GeometryType(&hostType);
        m_geometryType = static_cast<zoltGeometryType>(hostType);
    } else if (const ComPtr<IZKRGeometry> engine = QueryAs<IZKRGeometry>(piGeometry)) {
        const HRESULT hr = engine->Clone(copy.Put());
        if (FAILED(hr))
            return hr;
        m_geometryType = type != zoltGeometryNull ? type : zoltGeometryPolygon;
    }
    // The straight-segment storage form: marker pictures are drawn often.
    if (const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(copy.Get()))
        path->put_Kind49(1);
    else if (const ComPtr<IZKRMultiPath> multiPath = QueryAs<IZKRMultiPath>(copy.Get()))
        multiPath->put_Kind35(1);
    // Stored only after the storage form is set, which touches the copy and not the caller's
    // geometry. The views emptied above are then rebuilt from it.
    m_ipGeometry = std::move(copy);
    UpdateCachedInterfaces();
    return S_OK;
}

// --- IZKRVisitable ---

HRESULT ZKRTextMarkerGraphics::Accept(IZKRVisitor* piVisitor, SHORT* pbStop) {
    ZOLT_CHECK_POINTER(pbStop);
    ZOLT_CHECK_POINTER(piVisitor);
    *pbStop = VARIANT_FALSE;
    const NestingGuard nesting;
    if (!nesting) {
        // The stop ends the walk above instead of trying every other branch.
        *pbStop = VARIANT_TRUE;
        return nesting.Failure();
    }
    SHORT children = VARIANT_FALSE;
    piVisitor->VisitTextMarkerGraphics(static_cast<IZKRTextMarkerGraphics*>(this), &children,
                                       pbStop);
    // The painter is walked only if the visitor asked for children and did not stop. A stop raised
    // inside the painter reaches the caller through pbStop, since the results of both calls are
    // dropped.
    if (children != VARIANT_FALSE && *pbStop == VARIANT_FALSE) {
        if (const ComPtr<IZKRVisitable> painter = QueryAs<IZKRVisitable>(m_ipTextPainter.Get()))
            painter->Accept(piVisitor, pbStop);
    }
    // Balances VisitTextMarkerGraphics, also after a stop or when the painter was not walked. The
    // refused guard returns before the visit and so needs no Leave.
    piVisitor->Leave();
    return S_OK;
}

}  // namespace ZKR
