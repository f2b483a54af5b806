// The text marker symbol: a marker whose content is the formatted text of
// its text properties block, laid out by the canvas in a box of the text's
// own frame and drawn with an optional glyph shadow, halo and background
// marker. It pushes nothing on the canvas's transformation chain: each
// operation builds a text matrix from the local matrix and the marker's
// device point and hands it to the canvas as the text transformation.
//
// The text frame is the formatted text's measured extent, cached in the
// text properties block and refreshed under the process-wide text lock
// (RefreshTextMetrics) whenever it is needed and stale. The size follows
// the text (size options 1) or is stored (0); the anchor follows the first
// paragraph's alignment (anchor point options 0) or is stored.
//
// Stream block (version 2): i16 version; symbol base block; transformation
// base block; background block (i16 version 1, background marker object,
// u32 scale type, f64 reference width and height); f64 width, height; f64
// anchor x, y; u32 anchor units; u32 size options; u32 anchor point
// options; text properties block; u8 SaveCanvasState (version 2 on).
#pragma once

#include <cstdint>

#include "markers/ZKRMarkerBackground.h"
#include "markers/ZKRMarkerSymbolObject.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRTextMarkerSymbol.h"
#include "text/ZKRTextPropertiesImpl.h"

namespace ZKR {

class ZKRTextMarkerSymbol
    : public ZKRMarkerSymbolObject<ZKRTextMarkerSymbol, IZKRTextMarkerSymbol, ZKRNoColorLock,
                                   ZKRMarkerTransformationBase, ZKRMarkerBackground,
                                   ZKRTextPropertiesImpl> {
public:
    ZOLT_CLASS_IDENTITY(ZKRTextMarkerSymbol)

    explicit ZKRTextMarkerSymbol(IUnknown* outer = nullptr);
    ~ZKRTextMarkerSymbol() override;

    // Two entries after the marker object's own, with no role here.
    virtual HRESULT Reserved1();
    virtual HRESULT Reserved2();

    // --- IZKRTextMarkerSymbol ---
    HRESULT put_SizeOptions(zoltZKRTextMarkerSizeOptions options) override;
    HRESULT get_SizeOptions(zoltZKRTextMarkerSizeOptions* options) override;
    HRESULT put_AnchorPointOptions(zoltZKRTextMarkerAnchorPointOptions options) override;
    HRESULT get_AnchorPointOptions(zoltZKRTextMarkerAnchorPointOptions* options) override;

    // --- IZKRSymbol entries of the class ---
    HRESULT SetupCanvas(IZKRCanvas* canvas) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT HasClipping(SHORT* clipping) override;
    HRESULT get_LayerCount(LONG* pNum) override;
    HRESULT IsVisible(SHORT* visible) override;
    HRESULT Duplicate(IZKRSymbol** ppiSymbol) override;

    // --- IZKRBasicMarkerSymbol ---
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate estimate,
                                  const Trelmar::Transformation2D* transform, Trelmar::DRect* pRect,
                                  Trelmar::Transformation2D* resultTransform) override;
    HRESULT VisualSnapMarker(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* at, double tolerance,
                             SHORT option, Trelmar::Transformation2D* transform, LONG layer,
                             SHORT* pbSnapped) override;
    HRESULT put_MarkerAsFill(SHORT value) override;
    HRESULT get_MarkerAsFill(SHORT* value) override;

    // --- IZKRMarkerTransformation ---
    HRESULT QueryFrame(Trelmar::DRect* pFrame) override;
    HRESULT AssignFrame(Trelmar::DRect* pFrame, short keepAspect) override;
    HRESULT RecalculateFrame() override;
    HRESULT ResetFrame() override;
    HRESULT SetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits units) override;
    HRESULT GetAnchorPoint(Trelmar::DPoint* pPoint, zoltZKRUnits* pUnits) override;
    HRESULT put_Height(double height) override;
    HRESULT get_Height(double* pY) override;
    HRESULT put_Width(double width) override;
    HRESULT get_Width(double* pX) override;

    // --- hooks of the transformation base ---
    HRESULT CopyTo(ZKRMarkerTransformationBase* pTarget) const override;
    HRESULT InternalQueryFrame(Trelmar::DRect* frame) override;
    HRESULT QuerySizeForFrame(const Trelmar::DRect* frame, double* width, double* height) override;
    HRESULT GetAnchorPointImpl(const Trelmar::DRect* frame, Trelmar::DPoint* anchor,
                               zoltZKRUnits* units) override;

    // --- IZKRVisitable ---
    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override;

    // --- IPersistStream (ZKRTextMarkerSymbolPersist.cpp) ---
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    // --- hooks of the marker base ---
    HRESULT QueryInflateCoefsImpl(double* factor, double* value) override;
    HRESULT ScaleImpl(double factor) override;
    // Drawing (ZKRTextMarkerSymbolDraw.cpp).
    HRESULT DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* piMP, LONG flags) override;
    HRESULT DrawMarkerInternal(IZKRCanvas* canvas, double x, double y,
                               const Trelmar::Transformation2D* transform, LONG layer) override;
    // Queries (ZKRTextMarkerSymbolQuery.cpp) on the caller's point and
    // tolerance, never on the canvas's transformation chain.
    HRESULT HitTestPointImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* piCanvas,
                             Trelmar::DPoint* at, Trelmar::Transformation2D* transform, LONG flags,
                             SHORT* pbHit) override;
    HRESULT IntersectTestPointImpl(IFiguronWrapper* piTestPath, double tolerance,
                                   IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                   Trelmar::Transformation2D* transform, LONG flags, SHORT option,
                                   SHORT* pbResult) override;
    HRESULT QueryOutlineAtPoint(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                                Trelmar::DPoint* at, Trelmar::Transformation2D* transform) override;
    HRESULT QueryBoundsAtPoint(IZKRCanvas* piCanvas, Trelmar::DPoint* at, zoltZKRBoundsType type,
                               Trelmar::Transformation2D* transform, LONG flags,
                               Trelmar::DRect* pBBox) override;

    // Brings the cached text extent and metric up to date, under the text
    // lock for the whole refresh. A failure leaves the metrics dirty.
    HRESULT RefreshTextMetrics();

    // Enabled, a formatted text, and the text writes TRUE (Visible) or
    // answers S_OK (ByResult) from IsVisible.
    bool IsTextVisible();
    bool IsTextVisibleByResult();

private:
    // The text frame (empty when the text is not visible) and its result.
    HRESULT TextFrame(Trelmar::DRect* frame);
    // The current width and height for size options 1 (10.0 for an empty
    // frame or a failed refresh).
    double TextExtent(bool horizontal, HRESULT* hr = nullptr);
    // The layout flag the canvas's SetTextInBox gets: `on` when Wrap is set.
    SHORT LayoutFlag(SHORT on) const { return m_bWrap ? on : SHORT(0); }
    // L of frame F: F's coordinates to marker coordinates.
    Trelmar::Transformation2D LocalMatrix(const Trelmar::DRect& frame);
    // L with `point` added, then `transform` (optional).
    static Trelmar::Transformation2D TextMatrix(const Trelmar::Transformation2D& local,
                                                const Trelmar::DPoint& point,
                                                const Trelmar::Transformation2D* transform);
    // One or two passes of halo, shadow and text under the current layout;
    // the last call's result.
    HRESULT DrawPasses(IZKRCanvas* canvas);
    // Whether the background marker's own IsVisible answers S_OK as well.
    bool BackgroundShowsFully();

    double m_width = 10.0;
    double m_height = 10.0;
    Trelmar::DPoint m_anchor{0.0, 0.0};
    zoltZKRTextMarkerSizeOptions m_sizeOptions = zoltZKRTextMarkerSizeFromText;
    zoltZKRTextMarkerAnchorPointOptions m_anchorOptions = zoltZKRTextMarkerAnchorFromAlignment;
    zoltZKRUnits m_anchorUnits = zoltZKRUnitsRelative;
};

}  // namespace ZKR
