// The generic marker symbol: any IZKRMarker content (by default a new, empty
// marker graphics collection) fitted into the marker's size through its
// marker transformation, placed at each point, optionally surrounded by a
// halo, every query handed to the content in marker-local coordinates.
//
// Visible: enabled, a content set, width and height both non-zero (NaN
// counts as non-zero) and the content visible. Halo on: halo size > 0 and a
// halo colour set (for drawing also: the canvas mode word lacks 0x2).
//
// The marker's frame is always its content's; a frame stored in the marker
// transformation is never answered.
//
// Every call that hands on to the content enters the shared nesting bound,
// so a content that leads back to this marker is refused there.
//
// Stream block (version 3): i16 version; symbol base block; marker
// transformation block; content (object); u32 marker options; f64 halo
// size; halo colour (object); u8 colour lock; u8 SaveCanvasState (from
// version 2); u8 complex halo (from version 3).
#pragma once

#include "engine/color/ColorInterfaces.h"
#include "markers/ZKRMarkerSymbolObject.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRMarkerSymbol.h"

namespace ZKR {

class ZKRMarkerSymbol
    : public ZKRMarkerSymbolObject<ZKRMarkerSymbol, IZKRMarkerSymbol, ZKRColorLockImpl,
                                   ZKRMarkerTransformation, Ostrivel::ICPPZKRMarkerSymbol> {
public:
    ZOLT_CLASS_IDENTITY(ZKRMarkerSymbol)

    explicit ZKRMarkerSymbol(IUnknown* outer = nullptr);
    ~ZKRMarkerSymbol() override;

    // E_OUTOFMEMORY when the default content could not be made.
    HRESULT PostConstructionCheck() const;

    // --- IZKRMarkerSymbol ---
    HRESULT get_MarkerOptions(zoltZKRMarkerOpts* options) override;
    HRESULT put_MarkerOptions(zoltZKRMarkerOpts options) override;
    HRESULT get_Marker(IZKRMarker** marker) override;
    HRESULT putref_Marker(IZKRMarker* marker) override;
    HRESULT put_HaloSize(double size) override;
    HRESULT get_HaloSize(double* size) override;
    HRESULT putref_HaloColor(IZKRColor* color) override;
    HRESULT get_HaloColor(IZKRColor** ppColor) override;

    // --- Ostrivel::ICPPZKRMarkerSymbol ---
    void SetComplexHalo(bool complex) override { m_bComplexHalo = complex ? 1 : 0; }
    bool IsComplexHalo() override { return m_bComplexHalo != 0; }

    // --- IZKRSymbol entries of the class ---
    HRESULT SetupCanvas(IZKRCanvas* canvas) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT HasClipping(SHORT* clipping) override;
    HRESULT get_LayerCount(LONG* pNum) override;
    HRESULT IsVisible(SHORT* visible) override;
    HRESULT Duplicate(IZKRSymbol** ppiSymbol) override;

    // --- IZKRBasicMarkerSymbol ---
    HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts options) override;
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                  const Trelmar::Transformation2D* transform, Trelmar::DRect* pRect,
                                  Trelmar::Transformation2D* resultTransform) override;

    // --- IZKRMarkerTransformation: the frame is the content's ---
    HRESULT QueryFrame(Trelmar::DRect* pFrame) override;
    HRESULT InternalQueryFrame(Trelmar::DRect* pFrame) override;
    HRESULT RecalculateFrame() override;
    HRESULT AssignFrame(Trelmar::DRect* pFrame, short keepAspect) override;

    // --- IZKRVisitable: the effect, then the content ---
    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override;

    // --- IPersistStream ---
    HRESULT GetClassID(CLSID* pClassID) override;
    // Dirty also while the marker transformation says it changed.
    HRESULT IsDirty() override;
    HRESULT Load(IStream* piStream) override;
    HRESULT Save(IStream* piStream, BOOL fClearDirty) override;

    // --- hooks of the marker base (`flags` is the content's layer) ---
    HRESULT QueryInflateCoefsImpl(double* factor, double* value) override;
    HRESULT ScaleImpl(double factor) override;
    HRESULT DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* piMP, LONG flags) override;
    HRESULT DrawMarkerInternal(IZKRCanvas* canvas, double x, double y,
                               const Trelmar::Transformation2D* transform, LONG layer) override;
    HRESULT HitTestPointImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* piCanvas,
                             Trelmar::DPoint* pMarkerPosition, Trelmar::Transformation2D* transform,
                             LONG flags, SHORT* pbHit) override;
    HRESULT IntersectTestPointImpl(IFiguronWrapper* test, double tolerance, IZKRCanvas* piCanvas,
                                   Trelmar::DPoint* at, Trelmar::Transformation2D* transform,
                                   LONG flags, SHORT option, SHORT* pbResult) override;
    HRESULT VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* at,
                                double pointValue, SHORT hasPointValue,
                                Trelmar::Transformation2D* transform, LONG flags,
                                SHORT* pbSnapped) override;
    HRESULT QueryOutlineAtPoint(IZKRMultiPath* piOutline, IZKRCanvas* canvas, Trelmar::DPoint* at,
                                Trelmar::Transformation2D* transform) override;
    HRESULT QueryBoundsAtPoint(IZKRCanvas* piCanvas, Trelmar::DPoint* at, zoltZKRBoundsType type,
                               Trelmar::Transformation2D* transform, LONG flags,
                               Trelmar::DRect* rect) override;

    // The marker hooks of the transformation helper.
    void PreUpdateLocalTransformation(IZKRCanvas* canvas,
                                      ZKRMarkerLocalTransformationInfo* record) override;
    void PostUpdateLocalTransformation(ZKRMarkerLocalTransformationInfo* record) override;

    // --- the class's own measures ---
    bool IsMarkerVisible();
    // Halo size > 0 and a halo colour; the canvas is not consulted.
    bool HasHalo() const { return m_haloSize > 0.0 && m_ipHaloColor; }
    // The content's frame; empty without content or when it has none.
    Trelmar::DRect ContentFrame();
    // Content coordinates to marker coordinates.
    Trelmar::Transformation2D ContentMatrix();

private:
    // What one marker of a multipoint draws; see ZKRMarkerSymbolDraw.cpp.
    class Painter;
    // Writes the content's outline into `target`, with the halo copies when
    // the halo is on.
    HRESULT WriteContentOutline(IZKRMultiPath* target, IZKRCanvas* canvas,
                                const Trelmar::Transformation2D* transform);

    ComPtr<IZKRMarker> m_ipContent;  // null: no content
    LONG m_markerOptions = 0;
    double m_haloSize = 0.0;  // never negative
    ComPtr<IZKRColor> m_ipHaloColor;
    uint8_t m_bComplexHalo = 0;
    bool m_contentMissing = false;  // the default content could not be made
};

}  // namespace ZKR
