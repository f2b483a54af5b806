// The simple marker symbol: a shape of one size with an optional fill
// colour and an optional outline, which the canvas draws itself with one
// DrawSimpleMarker call per marker. The symbol computes only where the shape
// goes (the marker point moved by the centre offset) and how large it is:
// its size is the marker transformation's height, its width always the
// height; rotation, shear and frame do not shape it. The shape code is
// stored, copied and persisted only.
//
// Visible: enabled, and a fill colour, or a stroke colour with a stroke
// width other than 0 (NaN counts as non-zero).
//
// Stream block (version 2): i16 version; symbol base block; marker
// transformation block; fill colour and stroke colour (objects); f64 stroke
// width; u32 type; u8 colour lock; u8 SaveCanvasState (version 2 on).
#pragma once

#include "engine/color/ColorInterfaces.h"
#include "markers/ZKRMarkerSymbolObject.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSimpleMarkerSymbol.h"

namespace ZKR {

class ZKRSimpleMarkerSymbol
    : public ZKRMarkerSymbolObject<ZKRSimpleMarkerSymbol, IZKRSimpleMarkerSymbol> {
public:
    ZOLT_CLASS_IDENTITY(ZKRSimpleMarkerSymbol)

    explicit ZKRSimpleMarkerSymbol(IUnknown* outer = nullptr);
    ~ZKRSimpleMarkerSymbol() override;

    // --- IZKRSimpleMarkerSymbol ---
    HRESULT putref_Color(IZKRColor* color) override;
    HRESULT get_Color(IZKRColor** color) override;
    HRESULT putref_StrokeColor(IZKRColor* color) override;
    HRESULT get_StrokeColor(IZKRColor** color) override;
    HRESULT put_StrokeWidth(double width) override;
    HRESULT get_StrokeWidth(double* value) override;
    HRESULT put_Type(zoltZKRSimpleMarkerSymbolType type) override;
    HRESULT get_Type(zoltZKRSimpleMarkerSymbolType* value) override;

    // --- IZKRSymbol entries of the class (the rest come from the base) ---
    HRESULT SetupCanvas(IZKRCanvas* canvas) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT HasClipping(SHORT* clipping) override;
    HRESULT get_LayerCount(LONG* pNum) override;
    HRESULT IsVisible(SHORT* visible) override;
    HRESULT Duplicate(IZKRSymbol** ppiSymbol) override;

    // --- IZKRBasicMarkerSymbol ---
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                  const Trelmar::Transformation2D* transform, Trelmar::DRect* pRect,
                                  Trelmar::Transformation2D* rectToParent) override;

    // --- IZKRMarkerTransformation: one size for width and height ---
    HRESULT put_Height(double height) override;
    HRESULT get_Height(double* pX) override;
    HRESULT put_Width(double width) override;
    HRESULT get_Width(double* pX) override;
    HRESULT AssignFrame(Trelmar::DRect* pFrame, short keepAspect) override;
    HRESULT InternalQueryFrame(Trelmar::DRect* pFrame) override;

    // --- IZKRVisitable ---
    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override;

    // --- IPersistStream ---
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    // --- hooks of the marker base (`flags` is the layer: 0 and -1 alike) ---
    HRESULT QueryInflateCoefsImpl(double* factor, double* value) override;
    HRESULT ScaleImpl(double factor) override;
    HRESULT ApplyColorImpl(IZKRVisitable* self, IZKRColor* color) override;
    HRESULT QueryColorImpl(IZKRVisitable* self, IZKRColor** ppiColor) override;
    HRESULT DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* piMP, LONG flags) override;
    HRESULT DrawMarkerInternal(IZKRCanvas* canvas, double x, double y,
                               const Trelmar::Transformation2D* transform, LONG layer) override;
    HRESULT HitTestPointImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* piCanvas,
                             Trelmar::DPoint* at, Trelmar::Transformation2D* transform, LONG flags,
                             SHORT* pbHit) override;
    HRESULT IntersectTestPointImpl(IFiguronWrapper* piTestPath, double tolerance,
                                   IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                   Trelmar::Transformation2D* transform, LONG flags, SHORT option,
                                   SHORT* pbResult) override;
    HRESULT VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* at,
                                double pointValue, SHORT hasPointValue,
                                Trelmar::Transformation2D* transform, LONG flags,
                                SHORT* pbSnapped) override;
    HRESULT QueryOutlineAtPoint(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                                Trelmar::DPoint* at, Trelmar::Transformation2D* transform) override;
    HRESULT QueryBoundsAtPoint(IZKRCanvas* piCanvas, Trelmar::DPoint* at, zoltZKRBoundsType type,
                               Trelmar::Transformation2D* transform, LONG flags,
                               Trelmar::DRect* rect) override;

    // The marker hooks of the transformation helper.
    void PostUpdateLocalTransformation(ZKRMarkerLocalTransformationInfo* record) override;

    // --- the class's own measures ---
    // Enabled and something to paint.
    bool IsMarkerVisible() const;
    // The displacement of the shape's centre from the marker point: the
    // offsets minus the anchor (relative units: times the height) turned by
    // the rotation.
    Trelmar::DPoint QueryCenterOffset() const;
    // |height / 2|.
    double HalfSize() const;

private:
    // What one DrawSimpleMarker call paints; see ZKRSimpleMarkerSymbolDraw.cpp.
    class Painter;

    ComPtr<IZKRColor> m_ipColor;        // fill; null: no fill
    ComPtr<IZKRColor> m_ipStrokeColor;  // outline; null: no outline
    double m_strokeWidth = 0.0;
    LONG m_type = 0;
};

}  // namespace ZKR
