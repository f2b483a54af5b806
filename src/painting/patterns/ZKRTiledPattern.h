// The tiled pattern: a brush pattern that tiles an image, with an optional
// colour map and tint, over what fills and strokes paint. The brush maps the
// image's unit square onto one tile by
//   translate(offsets) * rotate(rotation - angle) * shear * scale(width, height)
// (angle 0 for QueryBrush, the caller's display angle for
// SetupBrushParameters).
//
// The texture brush is made lazily by QueryBrush and reused until a setter
// changes a value. The cache is read and replaced only under one process-wide
// recursive lock shared by every tiled pattern; the brush is built outside it
// and the first writer wins. The other fields have no lock.
//
// Stream block (version 4): i16 version, u32 wrap mode x, u32 wrap mode y,
// u32 texture filter, image, colour map and tint as objects, f64 width,
// f64 height, f64 shear x and f64 shear y (from version 4), f64 rotation,
// f64 offset x, f64 offset y.
#pragma once

#include <cstdint>

#include "base/Implements.h"
#include "com/ComPtr.h"
#include "engine/canvas/IZKRTextureBrush.h"
#include "engine/color/ColorInterfaces.h"
#include "engine/persist/ZKRClone.h"
#include "engine/persist/ZKRFTMarshaller.h"
#include "engine/raster/IZKRImage.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRColorMap.h"
#include "ostrivel/IZKRPattern.h"
#include "ostrivel/IZKRVisitor.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

class ZKRTiledPattern : public zolt::Implements<ZKRTiledPattern, ZKRClone, ZKRFTMarshaller,
                                                IZKRTiledPattern, IZKRVisitable> {
public:
    ZOLT_CLASS_IDENTITY(ZKRTiledPattern)

    explicit ZKRTiledPattern(IUnknown* outer = nullptr);
    ~ZKRTiledPattern() override;

    // IZKRPattern
    HRESULT get_Type(zoltZKRPatternType* pType) override;
    HRESULT QueryModifiedGSFlags(LONG* pGraphicStateMask) override;
    // Visible with a non-empty image; the pointer may be null.
    HRESULT IsVisible(short* pbVisible) override;
    // The tile keeps its size: the pattern is resized through its visitors.
    HRESULT Scale(double factor) override;
    // Clones the image, map and tint; the copy makes its own brush.
    HRESULT Duplicate(IZKRPattern** ppiCopy) override;

    // IZKRBrushPattern: the cached texture brush, made when missing or out
    // of date; S_OK and no brush without an image.
    HRESULT QueryBrush(IZKRBrush** ppiBrush) override;

    // IZKRTiledPattern
    HRESULT SetupPicture(IZKRImage* image, IZKRColorMap* colorMap, IZKRColor* tint,
                         short adapt) override;
    HRESULT get_Image(IZKRImage** ppiImage) override;
    HRESULT get_ColorMap(IZKRColorMap** ppiColorMap) override;
    HRESULT get_ColorTint(IZKRColor** ppiColorTint) override;
    HRESULT Resize(double height) override;
    HRESULT put_Height(double height) override;
    HRESULT get_Height(double* pY) override;
    HRESULT put_Width(double width) override;
    HRESULT get_Width(double* pX) override;
    HRESULT put_Rotation(double radians) override;
    HRESULT get_Rotation(double* pRad) override;
    HRESULT put_ShearX(double tangent) override;
    HRESULT get_ShearX(double* pTangent) override;
    HRESULT put_ShearY(double tangent) override;
    HRESULT get_ShearY(double* pTangent) override;
    HRESULT put_OffsetX(double offset) override;
    HRESULT get_OffsetX(double* pOffset) override;
    HRESULT put_OffsetY(double offset) override;
    HRESULT get_OffsetY(double* pOffset) override;
    HRESULT put_TextureFilter(zoltZKRTextureFilter mode) override;
    HRESULT get_TextureFilter(zoltZKRTextureFilter* mode) override;
    HRESULT put_WrapModeX(zoltZKRWrapMode mode) override;
    HRESULT get_WrapModeX(zoltZKRWrapMode* mode) override;
    HRESULT put_WrapModeY(zoltZKRWrapMode mode) override;
    HRESULT get_WrapModeY(zoltZKRWrapMode* mode) override;
    HRESULT SetupBrushParameters(IZKRTextureBrush* piBrush, double angle) override;
    HRESULT ClearBrushCache() override;

    // IZKRVisitable
    HRESULT Accept(IZKRVisitor* piVisitor, short* pbStop) override;

    // IPersistStream
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    // The tile transformation for a display angle.
    Trelmar::Transformation2D TileTransformation(double angle) const;

private:
    // Puts the tile transformation, the filter and the wrap modes on a brush.
    HRESULT ApplyBrushParameters(IZKRTextureBrush* brush, double angle) const;
    // Stores a value; when it changed, the brush is out of date and the
    // pattern has something to save (a fill reports its pattern's dirty
    // state, so a host would otherwise skip saving the change).
    template <typename T>
    HRESULT Store(T* field, T value) {
        if (StoreAndMark(*field, value))
            m_BrushDirty = true;
        return S_OK;
    }
    // Drops the cached brush under the tiled brush lock.
    void ReleaseBrush();

    double m_OffsetX = 0.0;
    double m_OffsetY = 0.0;
    double m_Width = 10.0;
    double m_Height = 10.0;
    double m_ShearX = 0.0;
    double m_ShearY = 0.0;
    double m_Rotation = 0.0;
    ComPtr<IZKRImage> m_ipImage;
    ComPtr<IZKRColorMap> m_ipColorMap;
    ComPtr<IZKRColor> m_ipColorTint;
    ComPtr<IZKRTextureBrush> m_ipBrush;
    uint32_t m_TextureFilter = 2;
    uint32_t m_WrapModeX = 0;
    uint32_t m_WrapModeY = 0;
    bool m_BrushDirty = true;
};

}  // namespace ZKR
