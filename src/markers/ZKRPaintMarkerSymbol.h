// The paint marker symbol: the marker has no shape or transformation of its
// own. Its geometric effect turns the marker point into paths (an area about
// the point) and its paint symbol paints them. Without an effect, or with an
// effect that does not make areas of a point, the marker shows nothing.
//
// Drawable, tested in this order: an effect is set, the symbol is enabled,
// a paint symbol is set, the effect's Query3(1) reports 2 or more, the paint
// symbol's IsVisible(null) answers exactly S_OK. Nothing is cached.
//
// Every operation that reaches the paint symbol enters the nesting bound: a
// paint symbol may hold a marker placement that holds this marker again.
//
// Stream block (version 2): i16 version; symbol base block; paint symbol
// (object, as IZKRSymbol); u8 colour lock; u8 SaveCanvasState (version 2 on).
#pragma once

#include "markers/ZKRMarkerSymbolObject.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPaintMarkerSymbol.h"

namespace ZKR {

class ZKRPaintMarkerSymbol
    : public ZKRMarkerSymbolObject<ZKRPaintMarkerSymbol, IZKRPaintMarkerSymbol, ZKRColorLockImpl,
                                   ZKRNoMarkerTransformation> {
public:
    ZOLT_CLASS_IDENTITY(ZKRPaintMarkerSymbol)

    explicit ZKRPaintMarkerSymbol(IUnknown* outer = nullptr);
    ~ZKRPaintMarkerSymbol() override;

    // --- IZKRPaintMarkerSymbol ---
    HRESULT putref_Symbol(IZKRBasicPaintSymbol* symbol) override;
    HRESULT get_Symbol(IZKRBasicPaintSymbol** ppiSymbol) override;

    // --- IZKRSymbol entries of the class (the rest come from the base) ---
    HRESULT SetupCanvas(IZKRCanvas* canvas) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT HasClipping(SHORT* pbClipping) override;
    HRESULT get_LayerCount(LONG* pNum) override;
    HRESULT IsVisible(SHORT* pbVisible) override;
    HRESULT Duplicate(IZKRSymbol** ppiSymbol) override;
    // Paths reach the paint symbol through Draw and the effect instead.
    HRESULT DrawZKRPath(IZKRCanvas* canvas, IZKRPath* path, LONG flags) override;
    HRESULT DrawZKRMultiPath(IZKRCanvas* canvas, IZKRMultiPath* multiPath, LONG flags) override;

    // --- IZKRBasicMarkerSymbol ---
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                  const Trelmar::Transformation2D* transform, Trelmar::DRect* pRect,
                                  Trelmar::Transformation2D* rectToParent) override;
    HRESULT QueryMarkerBounds(IZKRCanvas* canvas, Trelmar::DPoint* at, zoltZKRBoundsType type,
                              Trelmar::Transformation2D* transform, LONG layer,
                              Trelmar::DRect* rect) override;
    HRESULT QueryMarkerOutline(IZKRMultiPath* outline, IZKRCanvas* canvas,
                               Trelmar::Transformation2D* transform) override;
    HRESULT VisualSnapMarker(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* at, double tolerance,
                             SHORT option, Trelmar::Transformation2D* transform, LONG layer,
                             SHORT* pbSnapped) override;
    HRESULT put_MarkerAsFill(SHORT value) override;
    HRESULT get_MarkerAsFill(SHORT* value) override;

    // --- IZKRVisitable ---
    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override;

    // --- IPersistStream ---
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    // --- hooks of the marker base ---
    HRESULT QueryInflateCoefsImpl(double* factor, double* pValue) override;
    HRESULT ScaleImpl(double factor) override;
    HRESULT DrawZKRPathImpl(IZKRCanvas* canvas, IZKRPath* path, LONG flags) override;
    HRESULT DrawZKRMultiPathImpl(IZKRCanvas* canvas, IZKRMultiPath* multiPath, LONG flags) override;
    HRESULT DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* multiPoint,
                                  LONG flags) override;
    HRESULT HitTestPathImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                            IZKRPath* path, LONG flags, SHORT* pbHit) override;
    HRESULT HitTestPointImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                             Trelmar::DPoint* at, Trelmar::Transformation2D* transform, LONG flags,
                             SHORT* pbHit) override;
    HRESULT IntersectTestPathImpl(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                  IZKRPath* path, LONG flags, SHORT option,
                                  SHORT* pbResult) override;
    HRESULT IntersectTestPointImpl(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                   Trelmar::DPoint* at, Trelmar::Transformation2D* transform,
                                   LONG flags, SHORT option, SHORT* pbResult) override;
    HRESULT QueryZKRPathOutline(IZKRMultiPath* outline, IZKRCanvas* canvas, IZKRPath* path,
                                Trelmar::Transformation2D* transform) override;
    HRESULT QueryPathBounds(IZKRCanvas* canvas, IZKRPath* path, zoltZKRBoundsType type, LONG flags,
                            Trelmar::DRect* bounds) override;
    HRESULT DrawMarkerInternal(IZKRCanvas* canvas, double x, double y,
                               const Trelmar::Transformation2D* transform, LONG layer) override;
    // The transformation hooks are the helper's defaults: nothing for the
    // record's components, the words set to (TRUE, FALSE).

    IZKRSymbol* PaintSymbol() const { return m_ipSymbol.Get(); }

private:
    // The drawable rule; `withVisibility` false stops after the fourth condition.
    bool IsDrawable(bool withVisibility = true) const;
    // The paint symbol painting one path or multipath inside the
    // SaveCanvasState bracket.
    HRESULT PaintShape(IZKRCanvas* canvas, IZKRGeometry* shape, bool multi, LONG flags);
    // A one-point multipoint of the canvas's engine.
    static HRESULT MakePointOnCanvas(IZKRCanvas* canvas, const Trelmar::DPoint& point,
                                     ComPtr<IZKRMultiPoint>* multiPoint);

    ComPtr<IZKRSymbol> m_ipSymbol;
};

}  // namespace ZKR
