// Value types of the engine's colour model: colour-space types, the HSVA
// quadruple and the settings a colour conversion takes.
#pragma once

#include "com/Types.h"

// The model of a colour's representation, and the type of a colour space.
enum zoltZKRColorSpaceType : int32_t {
    zoltZKRColorSpaceRGB = 1,   // the default space: sRGB
    zoltZKRColorSpaceCMYK = 2,  // device CMYK
    zoltZKRColorSpaceHSV = 3,   // hue, saturation, value over sRGB
    zoltZKRColorSpaceHLS = 4,   // hue, lightness, saturation over sRGB
    zoltZKRColorSpaceSpot = 5,  // named spot colours with an alternate colour
    zoltZKRColorSpaceLab = 6,   // CIE L*a*b* (D50)
};

// Rendering intents, numbered as colour management systems number them.
enum zoltZKRColorRenderingIntent : int32_t {
    zoltZKRColorIntentPerceptual = 0,
    zoltZKRColorIntentRelativeColorimetric = 1,
    zoltZKRColorIntentSaturation = 2,
    zoltZKRColorIntentAbsoluteColorimetric = 3,
};

// Conversion rule and transform quality travel with every conversion so that
// callers can pass the device's settings unchanged. This engine converts with
// double-precision transforms and clips out-of-gamut components whatever the
// rule; the quality picks the transform's precalculation.
enum zoltZKRColorConversionRule : int32_t {
    zoltZKRColorRuleClip = 0,
    zoltZKRColorRuleDefault = 1,
};

enum zoltZKRColorTransformQuality : int32_t {
    zoltZKRColorQualityNormal = 0,
    zoltZKRColorQualityHigh = 1,
    zoltZKRColorQualityLow = 2,
};

// H on a circle of 60000 units (0 and 60000 the same hue), S and V 0..10000,
// A 0..65535 with 65535 opaque. Passed and stored as 8 bytes.
struct zoltHSVA {
    uint16_t H;
    uint16_t S;
    uint16_t V;
    uint16_t A;

    static constexpr uint16_t c_HueCircle = 60000;
    static constexpr uint16_t c_MaxSV = 10000;

    // True when H, S and V lie in their ranges (A is always valid).
    static constexpr bool validate(const zoltHSVA& v) {
        return v.H <= c_HueCircle && v.S <= c_MaxSV && v.V <= c_MaxSV;
    }
    friend constexpr bool operator==(const zoltHSVA&, const zoltHSVA&) = default;
};
static_assert(sizeof(zoltHSVA) == 8);
