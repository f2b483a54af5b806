// The multilayer marker symbol: marker layers drawn one over the other at
// the same point (the first at the bottom), clipping layers that cut what
// the layers draw, an optional halo around all layers, an engine background
// behind them and an export GUID naming the marker's appearance for
// exporters that keep markers as reusable objects.
//
// Size: without an assigned frame the stored width and height carry only
// their signs; the size answered is the largest absolute layer width and
// height (10 when there is none), and the size setters resize the layers.
// With a frame the stored size is the size.
//
// The export GUID is renewed by construction, the marker options (put and
// ApplyMarkerOptions), the halo size, a changed clipping type, every size
// change (put_Width, put_Height, Resize, AssignFrame) and the end of Load;
// never by the halo colour, the background, the halo pass, SaveCanvasState,
// MarkerAsFill or the rotation, shear and offset setters.
//
// Every operation that hands a call on to the layers enters the shared
// nesting bound, so a marker reached again through its own layers is
// refused there.
//
// Stream block (version 5): i16 version; symbol base block; marker
// transformation block; layers (the op-collection block: i16 1, i16 1, u32
// count, the objects); u32 marker options; f64 halo size and halo colour
// (object) from version 2; background (object) from version 3; clipping
// layers (as the layers) and u32 clipping type from version 4; u8
// SaveCanvasState from version 5.
#pragma once

#include <cstdint>

#include "core/collections/ZKRMarkerSymbolCollection.h"
#include "engine/background/IZKRBackground.h"
#include "engine/color/ColorInterfaces.h"
#include "markers/ZKRMarkerSymbolObject.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRMarkerSymbol.h"
#include "ostrivel/IZKRMultilayerMarkerSymbol.h"

namespace ZKR {

class ZKRMultilayerMarkerSymbol
    : public ZKRMarkerSymbolObject<ZKRMultilayerMarkerSymbol, IZKRMultilayerMarkerSymbol,
                                   ZKRNoColorLock, ZKRMarkerTransformation,
                                   Ostrivel::ICPPZKRMultilayerMarkerSymbol> {
public:
    ZOLT_CLASS_IDENTITY(ZKRMultilayerMarkerSymbol)

    // The clipping type of a new marker: no clipping.
    static constexpr zoltZKRSymbolClippingType c_NoClipping =
        static_cast<zoltZKRSymbolClippingType>(0xFFFFFFFFu);

    explicit ZKRMultilayerMarkerSymbol(IUnknown* outer = nullptr);
    ~ZKRMultilayerMarkerSymbol() override;

    // --- IZKRMultilayerMarkerSymbol ---
    HRESULT get_Collection(IZKRMarkerSymbolCollection** ppiCollection) override;
    HRESULT get_MarkerOptions(zoltZKRMarkerOpts* pOpts) override;
    HRESULT put_MarkerOptions(zoltZKRMarkerOpts options) override;
    HRESULT put_HaloSize(double size) override;
    HRESULT get_HaloSize(double* pValue) override;
    HRESULT putref_HaloColor(IZKRColor* color) override;
    HRESULT get_HaloColor(IZKRColor** ppColor) override;
    HRESULT get_Background(IZKRBackground** background) override;
    HRESULT putref_Background(IZKRBackground* background) override;

    // --- Ostrivel::ICPPZKRMultilayerMarkerSymbol ---
    LONG GetComplexHaloLayerIndex() override;
    bool HasSimpleHalo() override { return HasHalo(); }
    void SetHaloPass(LONG pass) override { m_haloPass = static_cast<uint32_t>(pass); }
    IZKRMarkerSymbolCollection* GetClippingCollection() override;
    void SetClippingType(zoltZKRSymbolClippingType type) override;
    zoltZKRSymbolClippingType GetClippingType() override { return m_clippingType; }

    // --- IZKRSymbol entries of the class ---
    HRESULT SetupCanvas(IZKRCanvas* canvas) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT HasClipping(SHORT* clipping) override;
    HRESULT get_LayerCount(LONG* pCount) override;
    HRESULT IsVisible(SHORT* visible) override;
    HRESULT Duplicate(IZKRSymbol** ppiSymbol) override;

    // --- IZKRBasicMarkerSymbol ---
    // A multipoint drawn through the layers' cached images, stamped at the
    // points' device positions; with all layers asked for, each point's
    // attribute picks its layer and an optional tint.
    HRESULT CachedDrawZKRGeometry(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG cacheOption,
                                  LONG layer) override;
    HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts options) override;
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                  const Trelmar::Transformation2D* transform, Trelmar::DRect* pRect,
                                  Trelmar::Transformation2D* resultTransform) override;

    // --- IZKRMarkerTransformation: the size model ---
    HRESULT put_Width(double width) override;
    HRESULT get_Width(double* pX) override;
    HRESULT put_Height(double height) override;
    HRESULT get_Height(double* pY) override;
    HRESULT Resize(double size) override;
    HRESULT AssignFrame(Trelmar::DRect* pFrame, short keepAspect) override;
    // The layers' offsets (not the clipping layers', not the marker's own).
    HRESULT ScaleOffset(double factor) override;
    // The centred frame of the effective size.
    HRESULT InternalQueryFrame(Trelmar::DRect* pFrame) override;
    // The effective size.
    HRESULT QuerySizeForFrame(const Trelmar::DRect* frame, double* width, double* height) override;

    // --- IZKRVisitable: the effect, then the layers (not the clipping layers) ---
    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override;

    // --- IPersistStream ---
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* piStream) override;
    HRESULT Save(IStream* piStream, BOOL fClearDirty) override;

    // --- hooks of the marker base ---
    HRESULT QueryInflateCoefsImpl(double* factor, double* value) override;
    HRESULT ScaleImpl(double factor) override;
    HRESULT DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* piMP, LONG layer) override;
    HRESULT DrawMarkerInternal(IZKRCanvas* piCanvas, double x, double y,
                               const Trelmar::Transformation2D* transform, LONG layer) override;
    // A host point is culled against the visible rectangle grown by the
    // marker's reach; other geometries go the symbol base's way.
    HRESULT DrawGeometryImpl(IZKRCanvas* canvas, IGeometry* geometry, LONG layer) override;
    // One marker once the canvas is placed at (x, y): background, clipping
    // layers, halo, layers. `T0` is the local transformation before the
    // marker location was set.
    HRESULT DrawMarkerInternalImpl(IZKRCanvas* piCanvas, double x, double y,
                                   const Trelmar::Transformation2D* transform, LONG layer,
                                   const Trelmar::Transformation2D* T0);
    HRESULT HitTestPointImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* piCanvas,
                             Trelmar::DPoint* at, Trelmar::Transformation2D* transform, LONG layer,
                             SHORT* pbHit) override {
        return HitTestPointImplReal(point, tolerance, piCanvas, at, transform, layer, pbHit);
    }
    HRESULT IntersectTestPointImpl(IFiguronWrapper* test, double tolerance, IZKRCanvas* piCanvas,
                                   Trelmar::DPoint* at, Trelmar::Transformation2D* transform,
                                   LONG layer, SHORT option, SHORT* pbResult) override {
        return IntersectTestPointImplReal(test, tolerance, piCanvas, at, transform, layer, option,
                                          pbResult);
    }
    HRESULT VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* at, double tolerance,
                                SHORT option, Trelmar::Transformation2D* transform, LONG layer,
                                SHORT* pbSnapped) override;
    HRESULT QueryOutlineAtPoint(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                                Trelmar::DPoint* at, Trelmar::Transformation2D* transform) override;
    HRESULT QueryBoundsAtPoint(IZKRCanvas* piCanvas, Trelmar::DPoint* at, zoltZKRBoundsType type,
                               Trelmar::Transformation2D* transform, LONG layer,
                               Trelmar::DRect* rect) override;

    // The hit and intersection tests: the marker placed at `at`, each layer
    // asked at the origin in the marker's coordinates.
    HRESULT HitTestPointImplReal(Trelmar::DPoint* point, double tolerance, IZKRCanvas* piCanvas,
                                 Trelmar::DPoint* at, Trelmar::Transformation2D* transform,
                                 LONG layer, SHORT* pbHit);
    HRESULT IntersectTestPointImplReal(IFiguronWrapper* test, double tolerance,
                                       IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                       Trelmar::Transformation2D* transform, LONG layer,
                                       SHORT option, SHORT* pbResult);

    // The marker hooks of the transformation helper.
    void PreUpdateLocalTransformation(IZKRCanvas* canvas,
                                      ZKRMarkerLocalTransformationInfo* record) override;
    void PostUpdateLocalTransformation(ZKRMarkerLocalTransformationInfo* record) override;

    // --- the class's own measures ---
    // The size derived from the layers, with the signs of the stored size,
    // whatever the frame state.
    Trelmar::DPoint UpdateSizeFromChildren();
    // Halo size > 0 and a halo colour; the canvas is not consulted.
    bool HasHalo() const { return m_haloSize > 0.0 && m_ipHaloColor; }
    // The stored frame when one is assigned, else the centred frame.
    HRESULT MarkerFrame(Trelmar::DRect* frame);
    // The placing matrix: the local matrix of `frame`, `at` (optional)
    // added to its translation, then `transform` (optional).
    Trelmar::Transformation2D PlacingMatrix(const Trelmar::DRect& frame, const Trelmar::DPoint* at,
                                            const Trelmar::Transformation2D* transform);

    // --- export decisions ---
    // What one marker draw opened for an exporter.
    struct ExportState {
        bool markerObject = false;
        bool markerAsFill = false;
        bool group = false;
        ComPtr<IZKREngine> engine;  // taken by a decision
    };
    // The marker's rectangle for an exporter and whether it meets (inside
    // FALSE) or lies within (inside TRUE) the canvas rectangle; `crosses`:
    // it meets the canvas rectangle without lying within it.
    bool QueryMarkerObjectBounds(IZKRCanvas* canvas, Trelmar::DRect& rect, bool inside,
                                 bool* crosses);
    bool CanWrapNestedMultilayer(IZKRMultilayerMarkerSymbol* nested);
    bool HasNestedMarkerObject(IZKRMarkerSymbol* marker);
    static bool IsLayerCollectionDirty(ZKRMarkerSymbolCollection& collection);
    static void ClearLayerCollectionDirty(ZKRMarkerSymbolCollection& collection);
    // Begins a marker object (or the marker-as-fill bracket, or defers the
    // object to a nested marker) for an all-layer draw with options 2.
    void DecideMarkerObject(IZKRCanvas* canvas, const Trelmar::Transformation2D& L,
                            const Trelmar::Transformation2D* transform, ExportState& state);
    // Opens the marker's export group; true when the marker misses the
    // canvas and is not drawn.
    bool DecideExportGroup(IZKRCanvas* canvas, ExportState& state);
    // Closes what the decisions opened.
    static void CloseExport(IZKRCanvas* canvas, ExportState& state);

    const GUID& ExportGuid() const { return m_exportGuid; }
    LONG MarkerOptions() const { return m_markerOptions; }
    uint32_t HaloPass() const { return m_haloPass; }
    ZKRMarkerSymbolCollection& Layers() { return m_layers; }
    ZKRMarkerSymbolCollection& ClippingLayers() { return m_clippingLayers; }

private:
    HRESULT CachedDrawImpl(IZKRCanvas* canvas, IZKRGeometry* geometry, LONG cacheOption,
                           LONG layer);
    // The two roads of CachedDrawZKRGeometry once the cache was asked for.
    HRESULT DrawPointsUncached(IZKRCanvas* canvas, IZKRGeometry* geometry, IZKRPointEnum* points,
                               LONG layer);
    HRESULT DrawPointsCached(IZKRCanvas* canvas, IZKRPointEnum* points, LONG layer);
    void RenewExportGuid();
    // put_Width / put_Height without a frame: resizes the layers along one axis.
    void ResizeLayersAlong(bool width, double value);
    // The stored width (height) of the marker transformation itself.
    HRESULT StoreWidth(double width) { return ZKRMarkerTransformation::put_Width(width); }
    HRESULT StoreHeight(double height) { return ZKRMarkerTransformation::put_Height(height); }
    HRESULT SetSize(bool width, double value);
    // What a nested multilayer marker holds in its first layer, for the
    // marker-object decision: 0 begin, 1 defer, 2 no object.
    int NestedDecision(IZKRMarkerSymbol* generic);
    // Whether some layer is enabled and visible.
    bool HasVisibleEnabledLayer();
    // Draws the enabled layers of a pass at the marker's origin; the first
    // failure ends the pass and is not handed on.
    void DrawPass(IZKRCanvas* canvas, ZKRMarkerSymbolCollection& list, LONG first, LONG last,
                  bool setup, bool haloPass);
    // The layer at a slot when it is there and enabled, else null.
    IZKRBasicMarkerSymbol* EnabledLayer(LONG index) const;
    // The background's bounds for the marker under `transform` (empty when
    // there is none).
    HRESULT QueryBackgroundBounds(IZKRCanvas* canvas, zoltZKRBoundsType type,
                                  const Trelmar::Transformation2D* transform,
                                  Trelmar::DRect* bounds);
    // Places the marker at `at` on the canvas and hands `test` the chain's test record.
    template <class Test>
    HRESULT TestAt(IZKRCanvas* canvas, const Trelmar::DPoint& at,
                   const Trelmar::Transformation2D* transform, Test&& test);
    // Scales one layer's offsets and the sizes of its inner symbols.
    static void ScaleLayer(IZKRBasicMarkerSymbol* layer, double factor);

    double m_haloSize = 0.0;  // never negative
    ComPtr<IZKRColor> m_ipHaloColor;
    ZKRMarkerSymbolCollection m_layers;
    ZKRMarkerSymbolCollection m_clippingLayers;
    ComPtr<IZKRBackground> m_ipBackground;
    GUID m_exportGuid{};
    uint32_t m_nestingDepth = 0;  // marker-object decisions under way
    LONG m_markerOptions = 0;
    zoltZKRSymbolClippingType m_clippingType = c_NoClipping;
    uint32_t m_haloPass = 0;
};

}  // namespace ZKR
