// The picture marker symbol: a raster image drawn as a marker, optionally
// recoloured by a colour map and tinted. It draws through a canvas texture
// made from image, colour map and tint, which it caches (one entry per
// marker, kept while the canvases it is used on accept it). The picture
// paint symbol owns one of these, built directly, and uses SetupPicture,
// GetTexture, CopyTo and the stream block.
//
// Visible: enabled, an image that is not empty, width and height non-zero.
// The natural frame is the image's pixel rectangle (0, 0, width, height).
//
// Every cached texture of every picture marker is read, replaced and
// dropped under one process-wide recursive lock (TextureLock()); the canvas
// makes a texture with that lock released, between its own Lock and Unlock.
//
// Stream block (version 2): i16 version; symbol base block; marker
// transformation block; image, colour map and tint (objects); u32 texture
// filter; u8 colour lock; u8 SaveCanvasState (version 2 on).
#pragma once

#include <cstdint>

#include "engine/color/ColorInterfaces.h"
#include "engine/raster/IZKRCanvasImage.h"
#include "engine/raster/IZKRImage.h"
#include "markers/ZKRMarkerSymbolObject.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRColorMap.h"
#include "ostrivel/IZKRPictureMarkerSymbol.h"
#include "qoncore/Lock.h"

namespace ZKR {

class ZKRPictureMarkerSymbol
    : public ZKRMarkerSymbolObject<ZKRPictureMarkerSymbol, IZKRPictureMarkerSymbol> {
public:
    ZOLT_CLASS_IDENTITY(ZKRPictureMarkerSymbol)

    // The texture filter a new marker draws with.
    static constexpr uint32_t c_DefaultTextureFilter = 2;

    explicit ZKRPictureMarkerSymbol(IUnknown* outer = nullptr);
    ~ZKRPictureMarkerSymbol() override;

    // The lock that guards the cached texture of every picture marker.
    static QonCriticalSection& TextureLock();

    // --- IZKRPictureMarkerSymbol ---
    HRESULT SetupPicture(IZKRImage* image, IZKRColorMap* colorMap, IZKRColor* tint,
                         short sizeFromPicture) override;
    HRESULT get_TextureFilter(zoltZKRTextureFilter* pFilter) override;
    HRESULT put_TextureFilter(zoltZKRTextureFilter filter) override;
    HRESULT get_Image(IZKRImage** ppiImage) override;
    HRESULT get_ColorMap(IZKRColorMap** ppiColorMap) override;
    HRESULT get_ColorTint(IZKRColor** ppiColorTint) override;
    HRESULT ClearTextureCache() override;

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

    // --- IZKRMarkerTransformation ---
    HRESULT InternalQueryFrame(Trelmar::DRect* pFrame) override;

    // --- IZKRVisitable ---
    HRESULT Accept(IZKRVisitor* visitor, short* pbStop) override;

    // --- IPersistStream ---
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    // --- hooks of the marker base ---
    // Drawing (ZKRPictureMarkerSymbolDraw.cpp): one DrawImage of the texture
    // into the frame per marker. A wire canvas (canvas mode 0x1) draws every
    // marker, visible or not, with no texture and a size of 0 x 0.
    HRESULT QueryInflateCoefsImpl(double* factor, double* value) override;
    HRESULT ScaleImpl(double factor) override;
    HRESULT DrawZKRMultiPointImpl(IZKRCanvas* canvas, IZKRMultiPoint* piMP, LONG flags) override;
    HRESULT DrawMarkerInternal(IZKRCanvas* canvas, double x, double y,
                               const Trelmar::Transformation2D* transform, LONG layer) override;
    // The local transformation maps the frame onto the marker's size; the
    // marker always goes through the canvas's text and marker transformations.
    void PreUpdateLocalTransformation(IZKRCanvas* canvas,
                                      ZKRMarkerLocalTransformationInfo* record) override;
    void PostUpdateLocalTransformation(ZKRMarkerLocalTransformationInfo* record) override;
    // Queries (ZKRPictureMarkerSymbolQuery.cpp) on the frame or the image
    // rectangle, never on pixels.
    HRESULT HitTestPointImpl(Trelmar::DPoint* point, double tolerance, IZKRCanvas* piCanvas,
                             Trelmar::DPoint* at, Trelmar::Transformation2D* transform, LONG flags,
                             SHORT* pbHit) override;
    HRESULT IntersectTestPointImpl(IFiguronWrapper* piTestPath, double tolerance,
                                   IZKRCanvas* piCanvas, Trelmar::DPoint* at,
                                   Trelmar::Transformation2D* transform, LONG flags, SHORT option,
                                   SHORT* pbYesNo) override;
    HRESULT VisualSnapPointImpl(IZKRSnapSystem2D* snapSystem, Trelmar::DPoint* at,
                                double pointValue, SHORT hasPointValue,
                                Trelmar::Transformation2D* transform, LONG flags,
                                SHORT* pbSnapped) override;
    HRESULT QueryOutlineAtPoint(IZKRMultiPath* piOutlinePath, IZKRCanvas* canvas,
                                Trelmar::DPoint* at, Trelmar::Transformation2D* transform) override;
    HRESULT QueryBoundsAtPoint(IZKRCanvas* piCanvas, Trelmar::DPoint* at, zoltZKRBoundsType type,
                               Trelmar::Transformation2D* transform, LONG flags,
                               Trelmar::DRect* pBBox) override;

    // --- what the owner of an inner marker and the drawing code use ---
    // The texture for the canvas with a reference added: the cached one
    // while the canvas accepts it, else a new one that replaces it. Lock or
    // CreateImage failures are returned with no texture; a failed creation
    // also drops the cached one.
    HRESULT GetTexture(IZKRCanvas* canvas, IZKRCanvasImage** texture);
    // Everything Duplicate copies, into `target`: the enabled flag, a clone
    // of the effect, the marker transformation, clones of image, colour map
    // and tint, the colour lock, the texture filter and SaveCanvasState. The
    // first failure is returned.
    HRESULT CopyTo(ZKRPictureMarkerSymbol* target) const;
    using ZKRMarkerTransformation::CopyTo;
    // Enabled, a non-empty image, width and height non-zero.
    bool IsMarkerVisible() const;

    IZKRImage* Image() const { return m_ipImage.Get(); }
    uint32_t TextureFilter() const { return m_textureFilter; }

private:
    class Painter;

    // Width and height in points from the image's pixel size and resolution.
    void SizeFromImage();
    // The assigned frame, else the image's pixel rectangle (empty without
    // an image); `hr` (optional) receives the natural frame's result.
    Trelmar::DRect DrawingFrame(HRESULT* hr = nullptr);
    // The image's opaque box (IZKRImage::QueryBounds24, rows from the top);
    // flipped, its y values are taken within the pixel height (y up).
    // Empty without an image.
    Trelmar::DRect ImageRectangle(bool flipped) const;
    // L(frame): frame coordinates to marker coordinates.
    Trelmar::Transformation2D LocalMatrix(const Trelmar::DRect& frame);

    ComPtr<IZKRImage> m_ipImage;
    ComPtr<IZKRColorMap> m_ipColorMap;
    ComPtr<IZKRColor> m_ipColorTint;
    uint32_t m_textureFilter = c_DefaultTextureFilter;
    ComPtr<IZKRCanvasImage> m_ipTexture;  // only under TextureLock()
};

}  // namespace ZKR
