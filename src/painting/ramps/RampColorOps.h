// Colour steps the ramps share: conversions with the caller's settings, the
// 64-bit value that carries a colour between RGB-based colours, and a new
// colour array.
#pragma once

#include "com/ComPtr.h"
#include "ostrivel/ColorRamps.h"

namespace ZKR::Ramps {

// The settings every conversion of one generation passes to the engine.
struct ConversionSettings {
    zoltZKRColorRenderingIntent intent = zoltZKRColorIntentRelativeColorimetric;
    bool conversionFlag = true;
    zoltZKRColorConversionRule rule = zoltZKRColorRuleDefault;
    zoltZKRColorTransformQuality quality = zoltZKRColorQualityNormal;
};

// The settings IZKRColorRamp::CreateColors and IZKRContinuousColorRamp::ColorAt use.
constexpr ConversionSettings c_DefaultConversion{};

// The type of `space`; 0 for no space or a space that does not answer.
zoltZKRColorSpaceType SpaceTypeOf(IZKRColorSpace* space);

// `color` converted into `space` with the settings. Without a space there is
// nothing to convert into: the result is a copy.
HRESULT ConvertInto(IZKRColor* color, IZKRColorSpace* space, const ConversionSettings& settings,
                    ComPtr<IZKRColor>* converted);

// The 64-bit value of `color`. A colour that does not offer IZKRRGBColor is
// first expressed as an RGB colour; one that cannot be is refused.
HRESULT GetColorValue(IZKRColor* color, ULONGLONG* value);
// Gives `target` the colour of `source` through their values.
HRESULT CopyColorValue(IZKRColor* source, IZKRColor* target);

// A new colour array created by class identifier; E_OUTOFMEMORY without one.
HRESULT NewColorArray(ComPtr<IZKRColorArray>* colors);
// A new colour array with room for `count` colours.
HRESULT NewColorArray(size_t count, ComPtr<IZKRColorArray>* colors);
// Appends `made`, a colour the ramp has just made and holds alone: the
// engine's array takes it as it is, any other array through AppendColor.
HRESULT AppendMade(IZKRColorArray* colors, ComPtr<IZKRColor> made);

}  // namespace ZKR::Ramps
