// The images behind the textures of the fill-op effects and materials: the
// symbol support library hands each out as a "zkrb" stream, read back into a
// new engine image of the class factory.
#pragma once

#include "com/ComPtr.h"
#include "engine/ClassFactory.h"
#include "engine/raster/IZKRImage.h"

namespace ZKR {

// The image of `size` encoded bytes at the stream's position. A null
// factory or a factory that answers no image: E_FAIL.
HRESULT LoadEncodedImage(IZKRClassFactory* factory, IStream* stream, ULONGLONG size,
                         ComPtr<IZKRImage>& image);

}  // namespace ZKR
