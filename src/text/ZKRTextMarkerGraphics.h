// Text marker graphics: one element of a marker graphics collection, a text
// painter together with the engine geometry its text is laid out on and that
// geometry's type, all in the coordinates of the marker picture.
//
// Drawing and the two tests hand the whole geometry to the painter. The
// bounds and outline queries treat a multipoint themselves: the text is laid
// out once at the origin and repeated at every point.
//
// The painter as a marker transformation and the geometry as a multipoint
// are kept as views, refreshed together after every change of either.
//
// Stream block (version 1): i16 version; the painter (object); the geometry
// (object); i32 geometry type.
#pragma once

#include "base/Implements.h"
#include "core/collections/ZKRCollectionItem.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRMarkerGraphics.h"
#include "ostrivel/IZKRTextPainter.h"
#include "ostrivel/IZKRVisitor.h"
#include "ostrivel/MarkerTransformation.h"

namespace ZKR {

class ZKRTextMarkerGraphics
    : public zolt::Implements<ZKRTextMarkerGraphics, ZKRClone, ZKRFTMarshaller,
                              IZKRTextMarkerGraphics, IZKRVisitable, ZKRCollectionItem> {
public:
    ZOLT_CLASS_IDENTITY(ZKRTextMarkerGraphics)

    ZKRTextMarkerGraphics();
    ~ZKRTextMarkerGraphics() override;

    // --- IZKRMarkerGraphics ---
    // Nothing to prepare: the painter sets its canvas up when it draws.
    HRESULT SetupCanvas(IZKRCanvas* piCanvas) override;
    HRESULT Draw(IZKRCanvas* piCanvas, const Trelmar::Transformation2D* transform) override;
    HRESULT IsVisible(SHORT* pbVisible) override;
    HRESULT QueryFrame(Trelmar::DRect* pRect) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT HasClipping(SHORT* pbClipping) override;
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                  const Trelmar::Transformation2D* transform,
                                  Trelmar::DRect* pRect) override;
    HRESULT QueryBounds(IZKRCanvas* piCanvas, zoltZKRBoundsType type,
                        const Trelmar::Transformation2D* transform, Trelmar::DRect* pRect) override;
    HRESULT QueryOutline(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                         const Trelmar::Transformation2D* transform) override;
    HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* piCanvas,
                    const Trelmar::Transformation2D* transform, SHORT* pbHit) override;
    HRESULT IntersectTest(IFiguronWrapper* piTest, double tolerance, IZKRCanvas* piCanvas,
                          const Trelmar::Transformation2D* transform, SHORT option,
                          SHORT* pbResult) override;
    // Holds the geometry itself (null allowed); the type becomes 4.
    HRESULT putref_Geometry(IZKRGeometry* geometry) override;
    HRESULT AssignGeometry(IUnknown* piGeometry) override;
    HRESULT get_Geometry(IZKRGeometry** ppiGeometry) override;
    HRESULT Duplicate(IZKRMarkerGraphics** ppiCopy) override;
    HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts options) override;
    HRESULT put_MarkerAsFill(SHORT value) override;
    HRESULT get_MarkerAsFill(SHORT* value) override;
    // The content must answer IZKRTextPainter (else E_NOINTERFACE, nothing
    // changes); null clears the painter.
    HRESULT putref_Content(IUnknown* content) override;

    // --- IZKRTextMarkerGraphics ---
    HRESULT get_TextPainter(IZKRTextPainter** ppiTextPainter) override;
    // Holds a copy: a host geometry converted (taking the host's type), an
    // engine geometry cloned (the given type, 4 for 0).
    HRESULT SetGeometry(IUnknown* piGeometry, zoltGeometryType type) override;

    // --- IZKRVisitable: the element, then its painter ---
    HRESULT Accept(IZKRVisitor* piVisitor, SHORT* pbStop) override;

    // --- IPersistStream ---
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* piStream) override;
    HRESULT Save(IStream* piStream, BOOL fClearDirty) override;

    // Refreshes the two views from the painter and the geometry.
    void UpdateCachedInterfaces();

private:
    bool HasContent() const { return m_ipTextPainter && m_ipGeometry; }
    bool TextEmpty() const { return m_ipTextPainter->get_IsEmpty(nullptr) == S_OK; }
    bool OnMultiPointRoad() const;
    // Calls `call()` with the caller's transformation on the canvas, when
    // one is given, and puts the canvas's own back.
    template <class Call>
    HRESULT UnderTransformation(IZKRCanvas* canvas, const Trelmar::Transformation2D* transform,
                                Call&& call);

    ComPtr<IZKRGeometry> m_ipGeometry;
    zoltGeometryType m_geometryType = zoltGeometryNull;
    ComPtr<IZKRTextPainter> m_ipTextPainter;
    // Views of the two above, never persisted.
    ComPtr<IZKRMarkerTransformation> m_ipMarkerTransformation;
    ComPtr<IZKRMultiPoint> m_ipMultiPoint;
    SHORT m_markerAsFill = 0;  // not persisted, not duplicated
};

template <class Call>
HRESULT ZKRTextMarkerGraphics::UnderTransformation(IZKRCanvas* canvas,
                                                   const Trelmar::Transformation2D* transform,
                                                   Call&& call) {
    if (transform == nullptr)
        return call();
    Trelmar::Transformation2D saved;
    HRESULT hr = canvas->get_Transformation(&saved);
    if (FAILED(hr))
        return hr;
    hr = canvas->put_Transformation(transform);
    if (FAILED(hr))
        return hr;
    hr = call();
    canvas->put_Transformation(&saved);
    return hr;
}

}  // namespace ZKR
