// The picture paint symbol: one picture stretched over (or fitted into) the
// bounds of the geometry it paints, optionally enlarged by crop margins and
// clipped to the geometry.
#pragma once

#include "ostrivel/IZKRBasicPaintSymbol.h"
#include "ostrivel/IZKRPattern.h"

struct IZKRPicturePaintSymbol : IZKRBasicPaintSymbol {
    // Stores the three objects (each may be null) in the picture and drops
    // its cached texture; a non-zero `option` sizes the picture from the image.
    virtual HRESULT SetupPicture(IZKRImage* image, IZKRColorMap* colorMap, IZKRColor* tint,
                                 short option) = 0;
    virtual HRESULT get_TextureFilter(zoltZKRTextureFilter* pFilter) = 0;
    virtual HRESULT put_TextureFilter(zoltZKRTextureFilter filter) = 0;
    virtual HRESULT get_Image(IZKRImage** ppiImage) = 0;
    virtual HRESULT get_ColorMap(IZKRColorMap** ppiColorMap) = 0;
    virtual HRESULT get_ColorTint(IZKRColor** ppiColorTint) = 0;
    // Drops the cached texture; the next draw makes a new one.
    virtual HRESULT ClearTextureCache() = 0;
    // Whether the picture keeps its aspect ratio, and where it sits in the
    // bounds then: (0, 0) centred, -1 / +1 against an edge.
    virtual HRESULT GetPreserveAspectRatio(short* pValue, Trelmar::DPoint* pRelAnchorPoint) = 0;
    virtual HRESULT SetPreserveAspectRatio(short preserve, Trelmar::DPoint* anchor) = 0;
    // Margins by which the picture reaches beyond the bounds; only those
    // above 0 take effect.
    virtual HRESULT GetCropMargins(double* pLeft, double* pTop, double* pRight,
                                   double* pBottom) = 0;
    virtual HRESULT SetCropMargins(double left, double top, double right, double bottom) = 0;
};
ZOLT_DECLARE_IID(IZKRPicturePaintSymbol, "98740C81-7CBE-4CC2-9442-86940C920E34",
                 IZKRBasicPaintSymbol);
