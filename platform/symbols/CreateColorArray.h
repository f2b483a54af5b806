// The symbol support library's colour-array helper: the colours a ramp
// generates with a canvas's colour settings.
#pragma once

#include "ostrivel/ColorRamps.h"

namespace ZKR {

// `nColors` colours of `ramp`, generated with the intent, conversion flag,
// conversion rule and transform quality as given (a canvas's colour
// settings). With `colorSpace` every colour is then converted into that
// space with the same settings; null keeps the ramp's own space.
// `resizeMode` 0 asks the ramp for exactly `nColors`; no other mode exists
// (E_INVALIDARG). A ramp without the native generation interface is asked
// through IZKRColorRamp::CreateColors, which uses the ramp's defaults.
HRESULT CreateColorArray(IZKRColorRamp* ramp, int nColors, zoltZKRColorRenderingIntent intent,
                         bool conversionFlag, zoltZKRColorConversionRule rule,
                         zoltZKRColorTransformQuality quality, IZKRColorArray** colors,
                         IZKRColorSpace* colorSpace, int resizeMode);

}  // namespace ZKR
