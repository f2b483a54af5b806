// The picture marker symbol: a raster image drawn as a marker, with an
// optional colour map and tint, through a cached canvas texture.
#pragma once

#include "ostrivel/IZKRBasicMarkerSymbol.h"
#include "ostrivel/IZKRPattern.h"

struct IZKRPictureMarkerSymbol : IZKRBasicMarkerSymbol {
    // Stores the three objects (each may be null) and drops the cached
    // texture; a non-zero `sizeFromPicture` sizes the marker from the image.
    virtual HRESULT SetupPicture(IZKRImage* image, IZKRColorMap* colorMap, IZKRColor* tint,
                                 short sizeFromPicture) = 0;               // 43
    virtual HRESULT get_TextureFilter(zoltZKRTextureFilter* pFilter) = 0;  // 44
    virtual HRESULT put_TextureFilter(zoltZKRTextureFilter filter) = 0;    // 45
    virtual HRESULT get_Image(IZKRImage** ppiImage) = 0;                   // 46
    virtual HRESULT get_ColorMap(IZKRColorMap** ppiColorMap) = 0;          // 47
    virtual HRESULT get_ColorTint(IZKRColor** ppiColorTint) = 0;           // 48
    // Drops the cached texture; the next draw makes a new one.
    virtual HRESULT ClearTextureCache() = 0;  // 49
};
ZOLT_DECLARE_IID(IZKRPictureMarkerSymbol, "A425F285-FF21-43E3-9302-53D36C15DFA4",
                 IZKRBasicMarkerSymbol);
