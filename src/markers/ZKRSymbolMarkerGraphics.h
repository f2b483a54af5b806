// Symbol marker graphics: one element of a marker graphics collection, a
// symbol together with the engine geometry it is drawn on, both in the
// coordinates of the marker picture.
//
// Marker road: when the symbol is a marker symbol and the geometry a
// multipoint, the element places the marker at each point itself through
// IZKRBasicMarkerSymbol; any other pairing (a paint symbol on a path, a
// marker on a path) goes to the symbol's ordinary IZKRSymbol entries.
//
// The symbol's marker transformation, the symbol as a marker and the
// geometry as a multipoint are kept as views, refreshed together after
// every change of the symbol or the geometry.
//
// Every operation that hands the call on to the symbol enters the shared
// nesting bound, so a symbol that leads back to this element ends.
//
// Stream block (version 1): i16 version; the symbol (object); the geometry
// (object).
#pragma once

#include "base/Implements.h"
#include "core/collections/ZKRCollectionItem.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRMarkerGraphics.h"
#include "ostrivel/IZKRVisitor.h"
#include "ostrivel/MarkerTransformation.h"

namespace ZKR {

class ZKRSymbolMarkerGraphics
    : public zolt::Implements<ZKRSymbolMarkerGraphics, ZKRClone, ZKRFTMarshaller,
                              IZKRSymbolMarkerGraphics, IZKRVisitable, ZKRCollectionItem> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSymbolMarkerGraphics)

    ZKRSymbolMarkerGraphics();
    ~ZKRSymbolMarkerGraphics() override;

    // --- IZKRMarkerGraphics ---
    HRESULT SetupCanvas(IZKRCanvas* piCanvas) override;
    // The caller's transformation places the markers of the marker road only.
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
    // Holds the geometry itself (null allowed).
    HRESULT putref_Geometry(IZKRGeometry* geometry) override;
    // Holds a copy: a host geometry converted, an engine geometry cloned.
    HRESULT AssignGeometry(IUnknown* piGeometry) override;
    HRESULT get_Geometry(IZKRGeometry** ppiGeometry) override;
    HRESULT Duplicate(IZKRMarkerGraphics** ppiCopy) override;
    // Only a multilayer marker symbol is told.
    HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts options) override;
    HRESULT put_MarkerAsFill(SHORT value) override;
    HRESULT get_MarkerAsFill(SHORT* value) override;
    // The content must answer IZKRSymbol (else E_NOINTERFACE, nothing
    // changes); null clears the symbol.
    HRESULT putref_Content(IUnknown* content) override;

    // --- IZKRSymbolMarkerGraphics ---
    HRESULT get_Symbol(IZKRSymbol** ppiSymbol) override;

    // --- IZKRVisitable: the element, then its symbol ---
    HRESULT Accept(IZKRVisitor* piVisitor, SHORT* pbStop) override;

    // --- IPersistStream ---
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* piStream) override;
    HRESULT Save(IStream* piStream, BOOL fClearDirty) override;

    // Refreshes the three views from the symbol and the geometry.
    void UpdateCachedInterfaces();

private:
    bool OnMarkerRoad() const { return m_ipBasicMarker && m_ipMultiPoint; }
    // A symbol and a geometry are both set.
    bool HasContent() const { return m_ipSymbol && m_ipGeometry; }
    // The symbol answers visible (an absent symbol does not).
    bool SymbolVisible();
    // The geometry's bounds (mapped by `transform` when given) grown by the
    // symbol's inflate pair.
    void InflatedGeometryBounds(const Trelmar::Transformation2D* transform, Trelmar::DRect* rect);

    ComPtr<IZKRGeometry> m_ipGeometry;
    ComPtr<IZKRSymbol> m_ipSymbol;
    // Views of the two above, never persisted.
    ComPtr<IZKRMarkerTransformation> m_ipMarkerTransformation;
    ComPtr<IZKRBasicMarkerSymbol> m_ipBasicMarker;
    ComPtr<IZKRMultiPoint> m_ipMultiPoint;
    SHORT m_markerAsFill = 0;  // not persisted, not duplicated
};

}  // namespace ZKR
