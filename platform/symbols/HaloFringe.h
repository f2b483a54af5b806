// The symbol support library's halo fringes for soft edges and materials,
// handed out "zkrb"-encoded (engine/raster/ZkrbEncoding.h) in a new memory
// stream positioned at its start, with its byte count.
#pragma once

#include "com/Unknown.h"
#include "engine/geometry/Geometry.h"
#include "engine/raster/IZKRImage.h"

namespace ZKR {

// The default fringe: 64 x 1 white pixels whose alpha falls evenly from 255
// at the left to 0 at the right (pixel i: round(255 x (63 - i) / 63)).
HRESULT CreateHaloFringeRGBA8(IStream** stream, ULONGLONG* byteSize);

// The image itself as a fringe: its pixels and resolution re-encoded. The
// engine and the flag do not change the result. A null image: E_POINTER;
// an empty one: E_INVALIDARG.
HRESULT CreateHaloFringeFromImage(IZKREngine* engine, IZKRImage* image, bool flag, IStream** stream,
                                  ULONGLONG* byteSize);

}  // namespace ZKR
