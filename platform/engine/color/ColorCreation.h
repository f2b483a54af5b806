// The engine library's colour constructors.
#pragma once

#include "engine/color/ColorInterfaces.h"

namespace ZKR {

// A new opaque black colour of a data model (RGB, CMYK, HSV, the hue model,
// Lab) in the model's default space; E_INVALIDARG for other models.
HRESULT CreateColorOfModel(zoltZKRColorSpaceType model, IZKRColor** color);

// Components and alpha as bytes (255 opaque), in the default spaces.
HRESULT CreateRGBColor8(BYTE red, BYTE green, BYTE blue, BYTE alpha, IZKRColor** color);
HRESULT CreateCMYKColor8(BYTE cyan, BYTE magenta, BYTE yellow, BYTE black, BYTE alpha,
                         IZKRColor** color);

// A new point colour (ModelColors.h: PointColor), opaque black, value 0.
HRESULT CreatePointColor(IZKRObject4** color);

// A spot colour rendered through a copy of `alternate`, which must be a
// colour of a plain model (not a spot colour).
HRESULT CreateSpotColor(BSTR name, USHORT tint, USHORT alpha, IZKRColor* alternate,
                        IZKRColor** color);

}  // namespace ZKR
