// The Little CMS transforms between sRGB and CIE Lab (D50), made once per
// combination of settings and shared by every conversion.
#pragma once

#include "engine/color/ColorModel.h"

namespace ZKR::ColorModel {

// rgb: three components 0..1; lab: L 0..100, a and b about -128..127.
// E_INVALIDARG for an unknown rendering intent; E_FAIL when Little CMS cannot
// build the transform.
HRESULT TransformRgbToLab(const double rgb[3], double lab[3], const ConversionSettings& settings);
// Components outside 0..1 (colours out of the sRGB gamut) are passed back
// unclipped; the caller clips.
HRESULT TransformLabToRgb(const double lab[3], double rgb[3], const ConversionSettings& settings);

}  // namespace ZKR::ColorModel
