/*
 * Converts colour values between RGB, HSV, HLS, Lab and CMYK. Convert goes through 16-bit RGB:
 * ToRgb reads the source model, FromRgb writes the target, and alpha is carried beside them
 * unchanged. The hue models and CMYK use integer fractions, while Lab goes through floating point
 * and is the only model whose conversion uses the settings. Hue runs over a circle of 60000 in six
 * sectors of 10000, which is also full scale for the other two components.
 */
#include "engine/color/ColorModel.h"

#include <algorithm>
#include <cmath>

#include "engine/color/LabTransforms.h"

namespace ZKR::ColorModel {

namespace {

constexpr uint64_t c_Word = 65535;

// a / b rounded half up, for a >= 0 and b > 0.
constexpr uint64_t RoundDiv(uint64_t a, uint64_t b) {
    return (2 * a + b) / (2 * b);
}

// a / b rounded half away from zero, for b > 0.
constexpr int64_t RoundDivSigned(int64_t a, int64_t b) {
    const int64_t q = int64_t(RoundDiv(uint64_t(a < 0 ? -a : a), uint64_t(b)));
    return a < 0 ? -q : q;
}

// Scales a fraction of 0 to 1 to a word: 5000 of 10000 is 32767.5 and becomes 32768. Even over
// 1e12 the doubled product stays near 1.3e17, well inside 64 bits.
constexpr uint16_t Word(uint64_t numerator, uint64_t denominator) {
    return uint16_t(RoundDiv(numerator * c_Word, denominator));
}

// The hue of an RGB colour on the 60000 circle; 0 for greys.
uint16_t HueOf(int64_t r, int64_t g, int64_t b, int64_t max, int64_t delta) {
    if (delta == 0)
        return 0;
    // The largest channel picks the base, red 0, green 20000 or blue 40000, and the difference of
    // the other two moves it by up to one sector. Magenta ties red and blue and takes the red
    // branch: -10000, wrapped to 50000.
    int64_t h;
    if (max == r)
        h = RoundDivSigned((g - b) * c_MaxLevel, delta);
    else if (max == g)
        h = 2 * c_MaxLevel + RoundDivSigned((b - r) * c_MaxLevel, delta);
    else
        h = 4 * c_MaxLevel + RoundDivSigned((r - g) * c_MaxLevel, delta);
    if (h < 0)
        h += c_HueCircle;
    if (h >= c_HueCircle)
        h -= c_HueCircle;
    return uint16_t(h);
}

uint16_t ClampWord(double value) {
    // Written as a negation so that NaN also ends up as 0 instead of reaching the integer cast.
    if (!(value > 0.0))
        return 0;
    if (value >= 65535.0)
        return 0xFFFF;
    return uint16_t(std::trunc(value + 0.5));
}

}  // namespace

bool IsDataModel(zoltZKRColorSpaceType model) {
    switch (model) {
        case zoltZKRColorSpaceRGB:
        case zoltZKRColorSpaceCMYK:
        case zoltZKRColorSpaceHSV:
        case zoltZKRColorSpaceHLS:
        case zoltZKRColorSpaceLab:
            return true;
        default:
            return false;
    }
}

bool IsRgbBased(zoltZKRColorSpaceType model) {
    return model == zoltZKRColorSpaceRGB || model == zoltZKRColorSpaceHSV ||
           model == zoltZKRColorSpaceHLS;
}

// In the result x is saturation and y is value. (65535, 32768, 0) has max 65535 and min 0, so both
// are 10000 and hue is 5000.
HueTriple HsvFromRgb(const Rgb16& rgb) {
    const int64_t r = rgb.r, g = rgb.g, b = rgb.b;
    const int64_t max = std::max({r, g, b});
    const int64_t min = std::min({r, g, b});
    const uint16_t v = uint16_t(RoundDiv(uint64_t(max) * c_MaxLevel, c_Word));
    if (max == 0)
        return {0, 0, v};
    const uint16_t s = uint16_t(RoundDiv(uint64_t(max - min) * c_MaxLevel, uint64_t(max)));
    return {HueOf(r, g, b, max, max - min), s, v};
}

Rgb16 RgbFromHsv(const HueTriple& hsv) {
    const uint64_t v = std::min<uint16_t>(hsv.y, c_MaxLevel);
    const uint64_t s = std::min<uint16_t>(hsv.x, c_MaxLevel);
    if (s == 0) {
        const uint16_t w = Word(v, c_MaxLevel);
        return {w, w, w};
    }
    // A hue of 60000 is the same point as 0, not a seventh sector.
    const uint32_t h = hsv.h >= c_HueCircle ? 0 : hsv.h;
    const uint32_t sector = h / c_MaxLevel;
    const uint64_t f = h % c_MaxLevel;
    // Every value below over 1e12: V (1e4) x level (1e8).
    constexpr uint64_t den = 1000000000000ull;
    // p is the low level; q falls and t rises across the sector. Hue 5000 at full saturation and
    // value is sector 0 with f 5000: t is 5e11, giving (65535, 32768, 0).
    const uint64_t V = v * 100000000ull;
    const uint64_t p = v * (c_MaxLevel - s) * c_MaxLevel;
    const uint64_t q = v * (100000000ull - s * f);
    const uint64_t t = v * (100000000ull - s * (c_MaxLevel - f));
    uint64_t r, g, b;
    switch (sector) {
        case 0:
            r = V, g = t, b = p;
            break;
        case 1:
            r = q, g = V, b = p;
            break;
        case 2:
            r = p, g = V, b = t;
            break;
        case 3:
            r = p, g = q, b = V;
            break;
        case 4:
            r = t, g = p, b = V;
            break;
        default:
            r = V, g = p, b = q;
            break;
    }
    return {Word(r, den), Word(g, den), Word(b, den)};
}

HueTriple HlsFromRgb(const Rgb16& rgb) {
    const int64_t r = rgb.r, g = rgb.g, b = rgb.b;
    const int64_t max = std::max({r, g, b});
    const int64_t min = std::min({r, g, b});
    const uint64_t sum = uint64_t(max + min);
    const uint16_t l = uint16_t(RoundDiv(sum * c_MaxLevel, 2 * c_Word));
    const int64_t delta = max - min;
    if (delta == 0)
        return {0, l, 0};
    // The widest spread possible at this lightness, which shrinks towards black and white. (65535,
    // 32768, 32768) has sum 98303, so spread is 131070 - 98303 = 32767, equal to delta, and s is
    // 10000. Unequal channels keep it above 0.
    const uint64_t spread = sum <= c_Word ? sum : 2 * c_Word - sum;
    const uint16_t s = uint16_t(RoundDiv(uint64_t(delta) * c_MaxLevel, spread));
    return {HueOf(r, g, b, max, delta), l, s};
}

Rgb16 RgbFromHls(const HueTriple& hls) {
    const uint64_t l = std::min<uint16_t>(hls.x, c_MaxLevel);
    const uint64_t s = std::min<uint16_t>(hls.y, c_MaxLevel);
    if (s == 0) {
        const uint16_t w = Word(l, c_MaxLevel);
        return {w, w, w};
    }
    // m1 and m2 over 1e8; a channel over 1e12.
    const uint64_t m2 = l <= c_MaxLevel / 2 ? l * (c_MaxLevel + s) : (l + s) * c_MaxLevel - l * s;
    // m1 and m2 are the lowest and highest channel levels, with the lightness as their mean. l
    // 7500 and s 10000 give m2 1e8 and m1 5e7, so hue 0 becomes (65535, 32768, 32768).
    const uint64_t m1 = 2 * l * c_MaxLevel - m2;
    constexpr uint64_t den = 1000000000000ull;
    // One curve serves the three channels: it rises from m1 to m2 over the first sixth of the
    // circle, stays until half way, falls for a sixth and then stays at m1.
    auto channel = [&](uint32_t hue) {
        uint64_t n;
        if (hue < c_MaxLevel)
            n = m1 * c_MaxLevel + (m2 - m1) * hue;
        else if (hue < 3 * c_MaxLevel)
            n = m2 * c_MaxLevel;
        else if (hue < 4 * c_MaxLevel)
            n = m1 * c_MaxLevel + (m2 - m1) * (4 * c_MaxLevel - hue);
        else
            n = m1 * c_MaxLevel;
        return Word(n, den);
    };
    const uint32_t h = hls.h >= c_HueCircle ? 0 : hls.h;
    const uint32_t third = c_HueCircle / 3;
    // Red reads the curve a third ahead of the hue and blue a third behind; adding the circle
    // first keeps the unsigned subtraction from wrapping.
    return {channel((h + third) % c_HueCircle), channel(h),
            channel((h + c_HueCircle - third) % c_HueCircle)};
}

std::array<uint8_t, 4> CmykFromRgb(const Rgb16& rgb) {
    const uint64_t max = std::max({rgb.r, rgb.g, rgb.b});
    // Black goes to the black ink alone, and the ink formula must not divide by a max of 0.
    if (max == 0)
        return {0, 0, 0, 255};
    // Inks are relative to the brightest channel, whose own ink is 0. (65535, 32768, 0) gives inks
    // 0, 127, 255 and black 0.
    auto ink = [&](uint64_t c) { return uint8_t(RoundDiv((max - c) * 255, max)); };
    return {ink(rgb.r), ink(rgb.g), ink(rgb.b), uint8_t(RoundDiv((c_Word - max) * 255, c_Word))};
}

Rgb16 RgbFromCmyk(const std::array<uint8_t, 4>& cmyk) {
    const uint64_t white = 255u - cmyk[3];
    // Byte inks are coarser than words, so a round trip drifts: magenta 127 without black gives
    // 128 * 257 = 32896 where 32768 went in.
    auto level = [&](uint8_t ink) { return Word((255u - ink) * white, 255u * 255u); };
    return {level(cmyk[0]), level(cmyk[1]), level(cmyk[2])};
}

// Writes lab only on success. The word range holds a and b from -128 to 127, and ClampWord clips
// what lies outside.
HRESULT LabFromRgb(const Rgb16& rgb, const ConversionSettings& settings,
                   std::array<uint16_t, 3>* lab) {
    const double in[3] = {rgb.r / 65535.0, rgb.g / 65535.0, rgb.b / 65535.0};
    double out[3];
    const HRESULT hr = TransformRgbToLab(in, out, settings);
    if (FAILED(hr))
        return hr;
    (*lab)[0] = ClampWord(out[0] / 100.0 * 65535.0);
    (*lab)[1] = ClampWord((out[1] + 128.0) * 257.0);
    (*lab)[2] = ClampWord((out[2] + 128.0) * 257.0);
    return S_OK;
}

HRESULT RgbFromLab(const std::array<uint16_t, 3>& lab, const ConversionSettings& settings,
                   Rgb16* rgb) {
    const double in[3] = {lab[0] * 100.0 / 65535.0, lab[1] / 257.0 - 128.0, lab[2] / 257.0 - 128.0};
    double out[3];
    const HRESULT hr = TransformLabToRgb(in, out, settings);
    if (FAILED(hr))
        return hr;
    *rgb = {ClampWord(out[0] * 65535.0), ClampWord(out[1] * 65535.0), ClampWord(out[2] * 65535.0)};
    return S_OK;
}

HRESULT ToRgb(const ColorData& color, const ConversionSettings& settings, Rgb16* rgb) {
    const auto& w = color.words;
    switch (color.model) {
        case zoltZKRColorSpaceRGB:
            *rgb = {w[0], w[1], w[2]};
            return S_OK;
        case zoltZKRColorSpaceHSV:
            *rgb = RgbFromHsv({w[0], w[1], w[2]});
            return S_OK;
        case zoltZKRColorSpaceHLS:
            *rgb = RgbFromHls({w[0], w[1], w[2]});
            return S_OK;
        case zoltZKRColorSpaceLab:
            return RgbFromLab({w[0], w[1], w[2]}, settings, rgb);
        case zoltZKRColorSpaceCMYK:
            *rgb = RgbFromCmyk(color.bytes);
            return S_OK;
        default:
            return E_INVALIDARG;
    }
}

HRESULT FromRgb(const Rgb16& rgb, uint16_t alpha, zoltZKRColorSpaceType model,
                const ConversionSettings& settings, ColorData* out) {
    ColorData result;
    result.model = model;
    switch (model) {
        case zoltZKRColorSpaceRGB:
            result.words = {rgb.r, rgb.g, rgb.b, alpha};
            break;
        case zoltZKRColorSpaceHSV: {
            const HueTriple t = HsvFromRgb(rgb);
            result.words = {t.h, t.x, t.y, alpha};
            break;
        }
        case zoltZKRColorSpaceHLS: {
            const HueTriple t = HlsFromRgb(rgb);
            result.words = {t.h, t.x, t.y, alpha};
            break;
        }
        case zoltZKRColorSpaceLab: {
            std::array<uint16_t, 3> lab;
            const HRESULT hr = LabFromRgb(rgb, settings, &lab);
            if (FAILED(hr))
                return hr;
            result.words = {lab[0], lab[1], lab[2], alpha};
            break;
        }
        case zoltZKRColorSpaceCMYK:
            result.bytes = CmykFromRgb(rgb);
            result.cmykAlpha = alpha;
            break;
        default:
            return E_INVALIDARG;
    }
    *out = result;
    return S_OK;
}

HRESULT Convert(const ColorData& color, zoltZKRColorSpaceType model,
                const ConversionSettings& settings, ColorData* out) {
    if (!IsDataModel(model) || !IsDataModel(color.model))
        return E_INVALIDARG;
    // The same model is copied as is; a trip through RGB would round components and lose the hue
    // of a grey.
    if (color.model == model) {
        *out = color;
        return S_OK;
    }
    Rgb16 rgb{};
    const HRESULT hr = ToRgb(color, settings, &rgb);
    if (FAILED(hr))
        return hr;
    return FromRgb(rgb, color.Alpha(), model, settings, out);
}

void Normalize(ColorData* color) {
    if (color->model != zoltZKRColorSpaceHSV && color->model != zoltZKRColorSpaceHLS)
        return;
    auto& w = color->words;
    // The limit itself is allowed, so a hue of 60000 stays, though the conversions read it as 0.
    w[0] = std::min<uint16_t>(w[0], c_HueCircle);
    w[1] = std::min<uint16_t>(w[1], c_MaxLevel);
    w[2] = std::min<uint16_t>(w[2], c_MaxLevel);
}

// Valid means that Normalize has nothing to change: saturation 10001 in HSV fails, while RGB words
// pass whatever they hold.
bool IsValid(const ColorData& color) {
    ColorData copy = color;
    Normalize(&copy);
    return copy == color;
}

}  // namespace ZKR::ColorModel
