// The picture paint symbol: fills a path or multipath with one picture. The
// picture is stretched over the geometry's bounds, or fitted into them with
// its aspect ratio kept and shifted towards the relative anchor; crop
// margins above 0 push its sides outwards; unless the geometry is an
// axis-aligned rectangle drawn without margins, the geometry clips it.
//
// The picture itself (image, colour map, tint, texture filter and the
// cached canvas texture) lives in an inner picture marker that the symbol
// builds, owns and persists.
//
// Anchor, preserve flag and crop margins are run-time settings: the stream
// does not hold them (stored blocks keep loading), Duplicate copies them.
//
// Stream block: i16 version 1, the symbol base block, the inner picture
// marker's own block.
#pragma once

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "core/symbol/ZKRSymbolInterface.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "markers/ZKRPictureMarkerSymbol.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPicturePaintSymbol.h"
#include "ostrivel/IZKRVisitor.h"

namespace ZKR {

class ZKRPicturePaintSymbol
    : public zolt::Implements<
          ZKRPicturePaintSymbol, ZKRClone, ZKRFTMarshaller, ZKRSimpleSymbolHelper,
          ZKRSymbolInterface<ZKRPicturePaintSymbol, IZKRPicturePaintSymbol>, IZKRVisitable> {
public:
    ZOLT_CLASS_IDENTITY(ZKRPicturePaintSymbol)

    // What the drawing routine paints.
    enum GeometryKind { kindPath = 0, kindMultiPath = 1 };

    explicit ZKRPicturePaintSymbol(IUnknown* outer = nullptr);
    ~ZKRPicturePaintSymbol() override;

    // The class factory drops a symbol whose inner picture could not be made.
    HRESULT PostConstructionCheck() const;

    // --- the class's own operations ---
    HRESULT HasClipping(SHORT* clipping) override;
    // TRUE (S_OK) for a host geometry and for an engine geometry that is no
    // multipoint; FALSE (S_FALSE) otherwise. `supported` may be null.
    virtual HRESULT SupportsGeometry(IUnknown* geometry, SHORT* supported);
    // The hit test of one path, through the geometric effect when `useEffect`
    // is non-zero and there is one.
    virtual HRESULT HitTestPathWithEffect(Trelmar::DPoint* point, double tolerance,
                                          IZKRCanvas* canvas, IZKRPath* path, LONG layer,
                                          SHORT useEffect, SHORT* result);

    // --- IZKRSymbol entries of the class (the rest come from the base) ---
    HRESULT SetupCanvas(IZKRCanvas* canvas) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    HRESULT get_LayerCount(LONG* pNum) override;
    HRESULT IsVisible(SHORT* visible) override;
    HRESULT Duplicate(IZKRSymbol** ppiSymbol) override;
    // The base's stores, marking the symbol dirty when they change a value.
    HRESULT putref_GeometricEffect(IZKRGeometricEffect* effect) override;
    HRESULT put_Enabled(SHORT enabled) override;

    // --- IZKRBasicPaintSymbol: a picture has no pattern, width or fill size ---
    HRESULT ApplyPattern(IZKRColor* color) override;
    HRESULT QueryPattern(IZKRColor** color) override;
    HRESULT ApplyWidth(double width) override;
    HRESULT QueryWidth(double* width) override;
    HRESULT ApplyFillSize(double size) override;
    HRESULT QueryFillSize(double* size) override;
    HRESULT ApplyFillRotation(double angle) override;

    // --- IZKRPicturePaintSymbol ---
    HRESULT SetupPicture(IZKRImage* image, IZKRColorMap* colorMap, IZKRColor* tint,
                         short option) override;
    HRESULT get_TextureFilter(zoltZKRTextureFilter* pFilter) override;
    HRESULT put_TextureFilter(zoltZKRTextureFilter filter) override;
    HRESULT get_Image(IZKRImage** ppiImage) override;
    HRESULT get_ColorMap(IZKRColorMap** ppiColorMap) override;
    HRESULT get_ColorTint(IZKRColor** ppiColorTint) override;
    HRESULT ClearTextureCache() override;
    HRESULT GetPreserveAspectRatio(short* pValue, Trelmar::DPoint* pRelAnchorPoint) override;
    HRESULT SetPreserveAspectRatio(short preserve, Trelmar::DPoint* anchor) override;
    HRESULT GetCropMargins(double* pLeft, double* pTop, double* pRight, double* pBottom) override;
    HRESULT SetCropMargins(double left, double top, double right, double bottom) override;

    // --- IZKRVisitable ---
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // --- IPersistStream ---
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    // What the colour hooks hand the visitors.
    IZKRVisitable* VisitableSelf() { return static_cast<IZKRVisitable*>(this); }

    // --- hooks of the symbol base ---
    HRESULT QueryInflateCoefsImpl(double* factor, double* value) override;
    HRESULT ScaleImpl(double factor) override;
    HRESULT ApplyColorImpl(IZKRVisitable* self, IZKRColor* color) override;
    HRESULT QueryColorImpl(IZKRVisitable* self, IZKRColor** color) override;
    HRESULT DrawZKRPathImpl(IZKRCanvas* canvas, IZKRPath* path, LONG flags) override;
    HRESULT DrawZKRMultiPathImpl(IZKRCanvas* canvas, IZKRMultiPath* multiPath, LONG flags) override;
    HRESULT DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* multiPoint,
                                  LONG flags) override;
    HRESULT HitTestPathImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                            IZKRPath* path, LONG flags, SHORT* result) override;
    HRESULT HitTestPointImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas,
                             Trelmar::DPoint* markerPoint, Trelmar::Transformation2D* transform,
                             LONG flags, SHORT* result) override;
    HRESULT IntersectTestPathImpl(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                  IZKRPath* path, LONG flags, SHORT option, SHORT* result) override;
    HRESULT IntersectTestPointImpl(IFiguronWrapper* test, double tolerance, IZKRCanvas* canvas,
                                   Trelmar::DPoint* markerPoint,
                                   Trelmar::Transformation2D* transform, LONG flags, SHORT option,
                                   SHORT* result) override;
    HRESULT VisualSnapPathImpl(IZKRSnapSystem2D* snapSystem, IZKRPath* path, LONG flags,
                               SHORT* handled) override;
    HRESULT VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* point,
                                double pointValue, SHORT hasPointValue,
                                Trelmar::Transformation2D* transform, LONG flags,
                                SHORT* handled) override;
    HRESULT QueryZKRPathOutline(IZKRMultiPath* outline, IZKRCanvas* canvas, IZKRPath* path,
                                Trelmar::Transformation2D* transform) override;
    HRESULT QueryOutlineAtPoint(IZKRMultiPath* outline, IZKRCanvas* canvas, Trelmar::DPoint* point,
                                Trelmar::Transformation2D* transform) override;
    HRESULT QueryPathBounds(IZKRCanvas* canvas, IZKRPath* path, zoltZKRBoundsType type, LONG flags,
                            Trelmar::DRect* bounds) override;
    HRESULT QueryBoundsAtPoint(IZKRCanvas* canvas, Trelmar::DPoint* point, zoltZKRBoundsType type,
                               Trelmar::Transformation2D* transform, LONG flags,
                               Trelmar::DRect* bounds) override;

private:
    // The one drawing routine; `geometry` is the path or multipath of the kind.
    HRESULT DrawPicture(IZKRCanvas* canvas, IZKRGeometry* geometry, GeometryKind kind);
    // Enabled, with a picture that can be drawn.
    bool IsDrawable() const;
    // Where the texture goes within the geometry's bounds, for a texture of
    // w x h pixels.
    Trelmar::DRect TargetRectangle(const Trelmar::DRect& bounds, double w, double h) const;

    Trelmar::DPoint m_relAnchorPoint{0.0, 0.0};
    double m_cropLeft = 0.0;
    double m_cropRight = 0.0;
    double m_cropTop = 0.0;
    double m_cropBottom = 0.0;
    // Owns one reference; null only when it could not be made.
    ZKRPictureMarkerSymbol* m_pPictureMarkerSymbol = nullptr;
    SHORT m_bPreserveAspectRatio = VARIANT_FALSE;
};

}  // namespace ZKR
