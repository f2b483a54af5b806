// The symbol support library's images of colour ramps, which continuous
// gradients paint with as texture brushes. Each asks the ramp for `size`
// colours through CreateColorArray with the colour settings given and puts
// colour i where the ramp's position i lies:
//   vector:    size x 1, pixel i is colour i;
//   rectangle: size x size, the index grows from 0 at the centre to size - 1
//              at the edge midpoints by max(|dx|, |dy|);
//   circle:    size x size, the same by the distance sqrt(dx² + dy²), so
//              the corners, beyond the edge midpoints, take the last colour.
// With c = (size - 1) / 2 and (dx, dy) a pixel's offset from (c, c), the
// index of a pixel at distance d is round((d - d0) / (c - d0) x (size - 1)),
// clamped, where d0 = c - floor(c) is the distance of the pixels next to the
// centre (0 for odd sizes, 0.5 for even ones). Pixels are RGBA at 96 pixels
// per inch. The flags do not change the image. A size that is no raster
// size: E_INVALIDARG; the ramp's failure is returned.
#pragma once

#include "engine/raster/IZKRImage.h"
#include "ostrivel/ColorRamps.h"

namespace ZKR {

HRESULT CreateImageVectorFromColorRamp(IZKRColorRamp* ramp, int size, bool flag1, bool flag2,
                                       zoltZKRColorRenderingIntent intent, bool conversionFlag,
                                       zoltZKRColorConversionRule rule,
                                       zoltZKRColorTransformQuality quality, IZKRImage** image);

HRESULT CreateImageRectangleFromColorRamp(IZKRColorRamp* ramp, int size, bool flag,
                                          zoltZKRColorRenderingIntent intent, bool conversionFlag,
                                          zoltZKRColorConversionRule rule,
                                          zoltZKRColorTransformQuality quality, IZKRImage** image);

HRESULT CreateImageCircleFromColorRamp(IZKRColorRamp* ramp, int size, bool flag,
                                       zoltZKRColorRenderingIntent intent, bool conversionFlag,
                                       zoltZKRColorConversionRule rule,
                                       zoltZKRColorTransformQuality quality, IZKRImage** image);

}  // namespace ZKR
