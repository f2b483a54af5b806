// The stream block of a colour-space reference, written by everything that
// persists a colour space (colours, colour ramps):
//   i16 version 1, u32 type (0: no space), then for a spot colour space its
//   alternate colour through the framework's SaveObject.
// Loading maps the standard types to colour management's shared spaces.
#pragma once

#include "com/Unknown.h"
#include "engine/color/ColorInterfaces.h"

namespace ZKR {

HRESULT SaveColorSpace(IStream* stream, IZKRColorSpace* space);

// `allowNone`: a stored "no space" loads as null; without it that is E_FAIL.
// A newer block gives ZKR_E_STREAMVERSION, an unknown type E_FAIL.
HRESULT LoadColorSpace(IStream* stream, IZKRColorSpace** space, bool allowNone);

}  // namespace ZKR
