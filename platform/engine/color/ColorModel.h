// The representations of the colour models and the conversions between
// them. RGB is the hub: HSV, the hue model and CMYK are computed from it with
// exact integer arithmetic, Lab through Little CMS (LabTransforms.h).
#pragma once

#include <array>

#include "com/Types.h"
#include "engine/color/ColorTypes.h"

namespace ZKR::ColorModel {

constexpr uint16_t c_HueCircle = 60000;
constexpr uint16_t c_MaxLevel = 10000;  // S, V, L of the hue models

struct Rgb16 {
    uint16_t r, g, b;
    friend constexpr bool operator==(const Rgb16&, const Rgb16&) = default;
};

// Three values of a hue model: hue 0..60000, then two levels 0..10000.
struct HueTriple {
    uint16_t h, x, y;
    friend constexpr bool operator==(const HueTriple&, const HueTriple&) = default;
};

// One colour's own representation.
//   RGB   words R, G, B, A            (16-bit components)
//   HSV   words H, S, V, A
//   HLS   words H, L, S, A
//   Lab   words L, a, b, A            (L 0..65535 for 0..100, a/b (v+128)*257)
//   CMYK  bytes C, M, Y, K and the 16-bit alpha beside them
struct ColorData {
    zoltZKRColorSpaceType model = zoltZKRColorSpaceRGB;
    std::array<uint16_t, 4> words{0, 0, 0, 0xFFFF};
    std::array<uint8_t, 4> bytes{0, 0, 0, 0};
    uint16_t cmykAlpha = 0xFFFF;

    uint16_t Alpha() const { return model == zoltZKRColorSpaceCMYK ? cmykAlpha : words[3]; }
    void SetAlpha(uint16_t alpha) {
        if (model == zoltZKRColorSpaceCMYK)
            cmykAlpha = alpha;
        else
            words[3] = alpha;
    }
    friend bool operator==(const ColorData&, const ColorData&) = default;
};

// Settings handed to the Lab transforms.
struct ConversionSettings {
    zoltZKRColorRenderingIntent intent = zoltZKRColorIntentRelativeColorimetric;
    bool blackPointCompensation = true;
    zoltZKRColorTransformQuality quality = zoltZKRColorQualityNormal;
};

// True for the models this module represents with ColorData.
bool IsDataModel(zoltZKRColorSpaceType model);
// True for models whose colours live in an RGB space (RGB, HSV, HLS).
bool IsRgbBased(zoltZKRColorSpaceType model);

HueTriple HsvFromRgb(const Rgb16& rgb);
Rgb16 RgbFromHsv(const HueTriple& hsv);
HueTriple HlsFromRgb(const Rgb16& rgb);
Rgb16 RgbFromHls(const HueTriple& hls);
std::array<uint8_t, 4> CmykFromRgb(const Rgb16& rgb);
Rgb16 RgbFromCmyk(const std::array<uint8_t, 4>& cmyk);

// Lab words from and to RGB through the colour transforms; E_INVALIDARG for
// an unknown rendering intent, E_FAIL when a transform cannot be made.
HRESULT LabFromRgb(const Rgb16& rgb, const ConversionSettings& settings,
                   std::array<uint16_t, 3>* lab);
HRESULT RgbFromLab(const std::array<uint16_t, 3>& lab, const ConversionSettings& settings,
                   Rgb16* rgb);

// The colour as sRGB; Lab goes through the transforms.
HRESULT ToRgb(const ColorData& color, const ConversionSettings& settings, Rgb16* rgb);
// The RGB colour `rgb` with `alpha` expressed in `model`.
HRESULT FromRgb(const Rgb16& rgb, uint16_t alpha, zoltZKRColorSpaceType model,
                const ConversionSettings& settings, ColorData* out);
// `color` expressed in `model` (a copy when the model is the same).
// E_INVALIDARG for a model this module does not represent.
HRESULT Convert(const ColorData& color, zoltZKRColorSpaceType model,
                const ConversionSettings& settings, ColorData* out);

// Clamps every component into its model's range (hue <= 60000, levels <=
// 10000); the other models' words and bytes cover their whole range.
void Normalize(ColorData* color);
// Whether the components lie in their model's ranges.
bool IsValid(const ColorData& color);

// The exchange value of RGB-based colours (see IZKRRGBColor).
constexpr ULONGLONG PackValue(const Rgb16& rgb, uint16_t alpha) {
    return ULONGLONG(rgb.r) | (ULONGLONG(rgb.g) << 16) | (ULONGLONG(rgb.b) << 32) |
           (ULONGLONG(alpha) << 48);
}
constexpr Rgb16 UnpackRgb(ULONGLONG value) {
    return {uint16_t(value), uint16_t(value >> 16), uint16_t(value >> 32)};
}
constexpr uint16_t UnpackAlpha(ULONGLONG value) {
    return uint16_t(value >> 48);
}

// 16-bit level to byte and back, rounding to the nearest.
constexpr uint8_t ToByte(uint16_t word) {
    return uint8_t((uint32_t(word) + 128) / 257);
}
constexpr uint16_t ToWord(uint8_t byte) {
    return uint16_t(byte * 257u);
}

}  // namespace ZKR::ColorModel
