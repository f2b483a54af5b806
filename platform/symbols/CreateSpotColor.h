// The symbol support library's spot colour from percentages, as tagged text
// gives tint and alpha. It stands beside the engine library's constructor,
// which takes 16-bit words: double arguments choose this form, USHORT ones
// that one.
#pragma once

#include "engine/color/ColorCreation.h"

namespace ZKR {

// Each percentage is limited to 0 .. 100 (not a number counts as 100) and
// becomes the word round(p x 65535 / 100), halves away from zero (50 gives
// 32768); then the engine's constructor makes the colour.
HRESULT CreateSpotColor(BSTR name, double tintPercent, double alphaPercent, IZKRColor* alternate,
                        IZKRColor** color);

// The 16-bit word of a percentage, as CreateSpotColor maps it.
USHORT PercentToWord(double percent);

}  // namespace ZKR
