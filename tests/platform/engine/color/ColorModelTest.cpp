// The arithmetic of the colour models: exact hue models, CMYK, and Lab
// through Little CMS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ColorTestSupport.h"
#include "engine/color/ColorModel.h"

namespace {

using namespace ZKR::ColorModel;
using zolt::test::ModelOf;
using zolt::test::Rgb8;
using zolt::test::RgbaOf;
using zolt::test::ToType;

// ToWord widens each byte to a 16-bit word, so 128 becomes 128 x 257 = 32896 and 255 becomes the
// full 65535. Arguments must lie in 0 to 255, because the cast to uint8_t wraps anything else.
constexpr Rgb16 Bytes(int r, int g, int b) {
    return {ToWord(uint8_t(r)), ToWord(uint8_t(g)), ToWord(uint8_t(b))};
}

// One colour with its expected triple in both hue models. Hue runs from 0 to 60000, 10000 for each
// sixth of the circle, so green sits at 20000; the other two values run from 0 to 10000. The HLS
// triple is ordered hue, lightness, saturation: pure red is {0, 5000, 10000}.
struct HueCase {
    Rgb16 rgb;
    HueTriple hsv;
    HueTriple hls;
};

TEST(ColorModelTest, HueModelsOfKnownColours) {
    const HueCase cases[] = {
        {Bytes(255, 0, 0), {0, 10000, 10000}, {0, 5000, 10000}},
        {Bytes(255, 255, 0), {10000, 10000, 10000}, {10000, 5000, 10000}},
        {Bytes(0, 255, 0), {20000, 10000, 10000}, {20000, 5000, 10000}},
        {Bytes(0, 255, 255), {30000, 10000, 10000}, {30000, 5000, 10000}},
        {Bytes(0, 0, 255), {40000, 10000, 10000}, {40000, 5000, 10000}},
        {Bytes(255, 0, 255), {50000, 10000, 10000}, {50000, 5000, 10000}},
        // 128 x 257 / 65535 = 0.50196: levels round to 5020.
        {Bytes(255, 128, 0), {5020, 10000, 10000}, {5020, 5000, 10000}},
        // Greys have hue 0 and no saturation.
        {Bytes(128, 128, 128), {0, 0, 5020}, {0, 5020, 0}},
        {Bytes(0, 0, 0), {0, 0, 0}, {0, 0, 0}},
        {Bytes(255, 255, 255), {0, 0, 10000}, {0, 10000, 0}},
        // Just below red on the circle: the hue stays below 60000.
        {Rgb16{65535, 0, 7}, {59999, 10000, 10000}, {59999, 5000, 10000}},
    };
    // The {65535, 0, 7} case guards the wrap at the top of the circle: 60000 - 10000 x 7 / 65535 =
    // 59998.93, which rounds to 59999.
    for (const HueCase& c : cases) {
        EXPECT_EQ(HsvFromRgb(c.rgb), c.hsv) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
        EXPECT_EQ(HlsFromRgb(c.rgb), c.hls) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
    }
    // Hue 60000 is the same hue as 0.
    EXPECT_EQ(RgbFromHsv({60000, 10000, 10000}), RgbFromHsv({0, 10000, 10000}));
    EXPECT_EQ(RgbFromHls({60000, 5000, 10000}), Bytes(255, 0, 0));
}

// Every byte triple on a grid goes through each model and back to within
// one unit of 8 bits.
TEST(ColorModelTest, RoundTripsStayWithinOneByteUnit) {
    // Largest error seen for each model, in the same order as back below. Collecting maxima gives
    // one verdict per model instead of a message for each of the 18 x 18 x 18 = 5832 colours.
    int worst[4] = {};
    // A step of 15 divides 255 exactly, so the grid includes both ends of each channel and the
    // greys between.
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 15)
            for (int b = 0; b <= 255; b += 15) {
                const Rgb16 rgb = Bytes(r, g, b);
                // The last slot starts empty because RgbFromLab reports through an HRESULT and
                // fills its result by pointer, while the other models return theirs directly.
                Rgb16 back[4] = {RgbFromHsv(HsvFromRgb(rgb)),
                                 RgbFromHls(HlsFromRgb(rgb)),
                                 RgbFromCmyk(CmykFromRgb(rgb)),
                                 {}};
                std::array<uint16_t, 3> lab;
                // A failed conversion must end the test here, since lab is not initialised and
                // would be read by the next line.
                ASSERT_EQ(LabFromRgb(rgb, {}, &lab), S_OK);
                ASSERT_EQ(RgbFromLab(lab, {}, &back[3]), S_OK);
                for (int m = 0; m < 4; ++m) {
                    // The error is measured in bytes, not words, and the worst of the three
                    // channels counts.
                    const int d =
                        std::max({std::abs(ToByte(back[m].r) - r), std::abs(ToByte(back[m].g) - g),
                                  std::abs(ToByte(back[m].b) - b)});
                    worst[m] = std::max(worst[m], d);
                }
            }
    EXPECT_LE(worst[0], 1) << "HSV";
    EXPECT_LE(worst[1], 1) << "HLS";
    EXPECT_LE(worst[2], 1) << "CMYK";
    EXPECT_LE(worst[3], 1) << "Lab";
}

// The same round trip at the level of colour objects, where conversion also has to set the model
// and carry alpha along.
TEST(ColorModelTest, ColourObjectsRoundTripThroughHsvAndLab) {
    const BYTE samples[][3] = {{0, 0, 0},    {255, 255, 255}, {12, 200, 99},
                               {250, 3, 77}, {128, 64, 32},   {1, 2, 254}};
    for (const auto& s : samples) {
        ComPtr<IZKRColor> rgb = Rgb8(s[0], s[1], s[2]);
        for (zoltZKRColorSpaceType via : {zoltZKRColorSpaceHSV, zoltZKRColorSpaceLab}) {
            ComPtr<IZKRColor> there = ToType(rgb.Get(), via);
            EXPECT_EQ(ModelOf(there.Get()), via);
            const auto back = RgbaOf(ToType(there.Get(), zoltZKRColorSpaceRGB).Get());
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(back[i], s[i], 1) << "via " << via;
            // Alpha takes no part in the colour arithmetic, so it must come back exactly, without
            // the tolerance the channels get.
            EXPECT_EQ(back[3], 255);
        }
    }
}

TEST(ColorModelTest, LabOfWhiteBlackAndPrimaries) {
    std::array<uint16_t, 3> lab;
    ASSERT_EQ(LabFromRgb(Bytes(255, 255, 255), {}, &lab), S_OK);
    // Lab words are scaled: L 0 to 100 covers 0 to 65535, and a and b are stored as (value + 128)
    // x 257. A neutral colour therefore has a and b at 128 x 257 = 32896, not at 0.
    EXPECT_NEAR(lab[0], 65535, 3);
    EXPECT_NEAR(lab[1], 128 * 257, 3);
    EXPECT_NEAR(lab[2], 128 * 257, 3);
    ASSERT_EQ(LabFromRgb(Bytes(0, 0, 0), {}, &lab), S_OK);
    EXPECT_NEAR(lab[0], 0, 3);
    // sRGB red in D50 Lab: about (54.3, 80.8, 69.9).
    ASSERT_EQ(LabFromRgb(Bytes(255, 0, 0), {}, &lab), S_OK);
    // These lines undo the word encoding before comparing: L 54.3 is stored near 35586, and a 80.8
    // near (80.8 + 128) x 257 = 53662.
    EXPECT_NEAR(lab[0] * 100.0 / 65535.0, 54.3, 0.5);
    EXPECT_NEAR(lab[1] / 257.0 - 128.0, 80.8, 0.5);
    EXPECT_NEAR(lab[2] / 257.0 - 128.0, 69.9, 0.5);
}

TEST(ColorModelTest, EveryRenderingIntentConvertsAndOthersAreRefused) {
    // sRGB and Lab are matrix-shaper profiles with a D50 media white: the four
    // intents agree on them, and black-point compensation has no black to move.
    for (int intent = 0; intent < 4; ++intent)
        for (bool bpc : {false, true}) {
            ConversionSettings settings{zoltZKRColorRenderingIntent(intent), bpc,
                                        zoltZKRColorQualityHigh};
            std::array<uint16_t, 3> lab;
            ASSERT_EQ(LabFromRgb(Bytes(255, 255, 255), settings, &lab), S_OK) << intent;
            EXPECT_NEAR(lab[0], 65535, 3);
            EXPECT_NEAR(lab[1], 128 * 257, 3);
            Rgb16 rgb{};
            ASSERT_EQ(RgbFromLab(lab, settings, &rgb), S_OK);
            EXPECT_EQ(ToByte(rgb.b), 255);
        }
    // Just the intent is changed from the defaults, so the refusal in both directions can be put
    // down to it. The valid intents used above are 0 to 3.
    ConversionSettings bad;
    bad.intent = zoltZKRColorRenderingIntent(9);
    std::array<uint16_t, 3> lab;
    EXPECT_EQ(LabFromRgb(Bytes(1, 2, 3), bad, &lab), E_INVALIDARG);
    Rgb16 rgb{};
    EXPECT_EQ(RgbFromLab(lab, bad, &rgb), E_INVALIDARG);
}

TEST(ColorModelTest, CmykOfKnownColours) {
    // With black the largest channel is 0, so the ink formula has nothing to divide by; the
    // expected answer is black ink alone with the three colours at zero.
    EXPECT_EQ(CmykFromRgb(Bytes(0, 0, 0)), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(CmykFromRgb(Bytes(0, 255, 255)), (std::array<uint8_t, 4>{255, 0, 0, 0}));
    // Inks round half up: magenta 25700 x 255 / 51400 = 127.5, black
    // 14135 x 255 / 65535 = 55.0006.
    EXPECT_EQ(CmykFromRgb(Bytes(200, 100, 0)), (std::array<uint8_t, 4>{0, 128, 255, 55}));
    EXPECT_EQ(RgbFromCmyk({255, 0, 0, 0}), Bytes(0, 255, 255));
    EXPECT_EQ(RgbFromCmyk({0, 0, 0, 255}), Bytes(0, 0, 0));
}

TEST(ColorModelTest, NormalizeBringsDirectWritesIntoRange) {
    ColorData hsv;
    hsv.model = zoltZKRColorSpaceHSV;
    // Values above the limit are clamped, not wrapped: hue 65000 becomes 60000 and not 5000.
    // Saturation 12000 drops to 10000, a value already at its limit stays, and the fourth word is
    // left alone.
    hsv.words = {65000, 12000, 10000, 7};
    EXPECT_FALSE(IsValid(hsv));
    Normalize(&hsv);
    EXPECT_EQ(hsv.words, (std::array<uint16_t, 4>{60000, 10000, 10000, 7}));
    EXPECT_TRUE(IsValid(hsv));
    // Lab and RGB words cover their whole range.
    ColorData lab;
    lab.model = zoltZKRColorSpaceLab;
    lab.words = {65535, 65535, 0, 0};
    EXPECT_TRUE(IsValid(lab));
}

}  // namespace
