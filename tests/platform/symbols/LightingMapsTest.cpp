// The support library's reflection, bump and halo-fringe maps: pixels
// computed by hand, read back through the engine image as effects do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "../engine/raster/ImageTestSupport.h"
#include "symbols/HaloFringe.h"
#include "symbols/LightingMaps.h"

namespace {

using namespace zolt::test;
using ::testing::ElementsAre;

// The lighting model's defaults, with the maximum an effect hands.
const ZKR::PhongDescriptorRGB c_Defaults(255, 1.1, 1.1, 0.46, 9.0);
// 30 degrees, whose sine is 1/2. That keeps the products worked out by hand below short.
constexpr double c_Inclination = std::numbers::pi / 6;

// Reads an encoder's output the way the effects do: an image filled with
// LoadFromStream("zkrb").
ComPtr<ZKR::EngineImage> Decode(IStream* stream, ULONGLONG size) {
    ComPtr<ZKR::EngineImage> image = ZKR::EngineImage::Create();
    EXPECT_EQ(image->LoadFromStream(u"zkrb", stream, size, VARIANT_TRUE), S_OK);
    return image;
}

// A decoded image as rows of four bytes per pixel without padding, so pixel (x, y) starts at (y x
// width + x) x 4. The sizes are doubles because QuerySize writes doubles.
struct Raster {
    double width = 0, height = 0;
    std::vector<BYTE> pixels;
    // Returns one channel for the pixel, after checking that the three colour bytes agree and that
    // the pixel is opaque. Each map read through it is thereby also tested for being grey and
    // having alpha 255.
    int Grey(int x, int y) const {
        const BYTE* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_EQ(p[3], 255);
        return p[0];
    }
};

// Runs an encoder and reads its stream back, so the tests compare pixels and not file bytes. The
// encoder is any callable that fills a stream and a size. If it leaves no stream, the result is an
// empty raster, because there is nothing to decode.
template <class Encode>
Raster Encoded(Encode&& encode) {
    ComPtr<IStream> stream;
    ULONGLONG size = 0;
    EXPECT_EQ(encode(stream.Put(), &size), S_OK);
    if (!stream)
        return {};
    const ComPtr<ZKR::EngineImage> image = Decode(stream.Get(), size);
    Raster raster;
    image->QuerySize(&raster.width, &raster.height);
    raster.pixels = PixelsOf(static_cast<IZKRImage*>(image.Get()));
    return raster;
}

// The default intensity of 0.8 times the descriptor's maximum of 255 gives 204, the factor in the
// sums below.
Raster Reflection(int size, double inclination, double intensity = 0.8) {
    return Encoded([&](IStream** s, ULONGLONG* n) {
        return ZKR::CreateReflectionMapRGBA8(size, inclination, intensity, c_Defaults, s, n);
    });
}

IZKRImage* AsImage(const ComPtr<ZKR::EngineImage>& image) {
    return static_cast<IZKRImage*>(image.Get());
}

TEST(ReflectionMapTest, LightsASphereSeenFromAbove) {
    // Normals are taken at pixel centres. In a map of size 3 the left column lies at 0.5 / 1.5 - 1
    // = -2/3. Even its corners are inside the disc, as 4/9 + 4/9 < 1. In a map of size 4 a corner
    // lies at (-3/4, -3/4), and 9/16 + 9/16 > 1, which is why the case outside the disc needs the
    // larger map.
    const Raster map = Reflection(3, c_Inclination);
    EXPECT_EQ(map.width, 3.0);
    EXPECT_EQ(map.height, 3.0);
    // Middle pixel, N = (0, 0, 1): N.L = R.V = 1/2, so 204 x (0.46 + 0.55 +
    // 1.1 / 512) = 204 x 1.01215 = 206.48.
    EXPECT_EQ(map.Grey(1, 1), 206);
    // Left middle pixel, N = (-2/3, 0, sqrt(5)/3): N.L = -0.2047 and R.V < 0,
    // only the ambient term: 204 x 0.46 = 93.84.
    EXPECT_EQ(map.Grey(0, 1), 94);
    // Right middle pixel, N.L = 0.95: clamped.
    EXPECT_EQ(map.Grey(2, 1), 255);
    // Outside the disc (a corner of a 4 x 4 map) the normal is (0, 0, 1).
    EXPECT_EQ(Reflection(4, c_Inclination).Grey(0, 0), 206);
}

TEST(ReflectionMapTest, FollowsTheInclinationAndIntensity) {
    // At 15 degrees N.L = R.V = sin 15° = 0.2588: 204 x (0.46 + 1.1 x 0.2588)
    // = 151.92.
    EXPECT_EQ(Reflection(3, std::numbers::pi / 12).Grey(1, 1), 152);
    // Half the intensity: 102 x 1.01215 = 103.24.
    EXPECT_EQ(Reflection(3, c_Inclination, 0.4).Grey(1, 1), 103);
    // Both refused calls share this stream, and it must still be null after them: the size is
    // rejected before any output is handed out.
    ComPtr<IStream> stream;
    ULONGLONG size = 0;
    EXPECT_EQ(ZKR::CreateReflectionMapRGBA8(0, 0.5, 0.8, c_Defaults, stream.Put(), &size),
              E_INVALIDARG);
    EXPECT_EQ(ZKR::CreateReflectionMapRGBA8(16385, 0.5, 0.8, c_Defaults, stream.Put(), &size),
              E_INVALIDARG);
    EXPECT_FALSE(stream);
}

TEST(BumpMapTest, SimpleMapIsHalfTheHorizontalLuminanceDifference) {
    // Grey 10, pure red (luminance 76.245), grey 200.
    const ComPtr<ZKR::EngineImage> image =
        ImageOf(3, 1, {10, 10, 10, 255, 255, 0, 0, 255, 200, 200, 200, 0});
    // The flag makes no difference to the pixels, so both values are held to the same numbers.
    for (bool flag : {false, true}) {
        const Raster bump = Encoded([&](IStream** s, ULONGLONG* n) {
            return ZKR::CreateBumpMapSimple(nullptr, AsImage(image), flag, s, n);
        });
        // (76.245 - 10) / 2, (200 - 10) / 2, (200 - 76.245) / 2 above 128.
        EXPECT_EQ(bump.Grey(0, 0), 161);
        // An inner pixel takes its right neighbour minus its left one. At the ends the pixel
        // itself stands in for the missing neighbour, and the difference is still halved. The last
        // pixel of the source has alpha 0, yet its luminance of 200 counts in full.
        EXPECT_EQ(bump.Grey(1, 0), 223);
        EXPECT_EQ(bump.Grey(2, 0), 190);
    }
    // A step from 0 to 255 is clamped.
    const ComPtr<ZKR::EngineImage> step = ImageOf(2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
    // The first pixel comes to 128 + 255 / 2 = 255.5, just over the range, and has to stop at 255
    // instead of wrapping round to a dark value.
    const Raster clamped = Encoded([&](IStream** s, ULONGLONG* n) {
        return ZKR::CreateBumpMapSimple(nullptr, AsImage(step), false, s, n);
    });
    EXPECT_EQ(clamped.Grey(0, 0), 255);
}

TEST(BumpMapTest, NormalMapIsLitWithTheLightTurnedByTheRotation) {
    // Every pixel white: N = (1, 1, 1) / sqrt 3.
    const ComPtr<ZKR::EngineImage> image = ImageOf(1, 1, {255, 255, 255, 255});
    // The maximum is 100 and not 255 so that the lit pixel stays below the clamp: 1.1237 x 255 is
    // about 287 and would read 255, hiding errors in the sum.
    const ZKR::PhongDescriptorRGB light(100, 1.1, 1.1, 0.46, 9.0);
    // The angle before the rotation is fixed at 0, so the light lies in the plane of the image and
    // the rotation alone decides its direction.
    const auto lit = [&](double rotation) {
        return Encoded([&](IStream** s, ULONGLONG* n) {
                   return ZKR::CreateBumpMapFromNormalMap(nullptr, AsImage(image), 0.0, rotation,
                                                          false, light, s, n);
               })
            .Grey(0, 0);
    };
    // L = (1, 0, 0): N.L = 1/sqrt 3, R.V = 2/3, 100 x (0.46 + 0.63509 +
    // 1.1 x (2/3)^9) = 112.37.
    EXPECT_EQ(lit(0.0), 112);
    // L turned to (-1, 0, 0) lights nothing but the ambient term.
    EXPECT_EQ(lit(std::numbers::pi), 46);
}

TEST(HaloFringeTest, DefaultFringeFadesAlphaAcross64Pixels) {
    const Raster fringe =
        Encoded([](IStream** s, ULONGLONG* n) { return ZKR::CreateHaloFringeRGBA8(s, n); });
    EXPECT_EQ(fringe.width, 64.0);
    EXPECT_EQ(fringe.height, 1.0);
    // Alpha is read straight from the bytes because Grey insists on opaque pixels. It falls in a
    // line from 255 at pixel 0 to 0 at pixel 63, while the colour stays white.
    const auto alpha = [&](int x) { return int(fringe.pixels[size_t(x) * 4 + 3]); };
    EXPECT_EQ(alpha(0), 255);
    EXPECT_EQ(alpha(21), 170);  // 255 x 42 / 63
    EXPECT_EQ(alpha(63), 0);
    EXPECT_THAT(std::vector<BYTE>(fringe.pixels.begin(), fringe.pixels.begin() + 3),
                ElementsAre(255, 255, 255));
}

TEST(HaloFringeTest, FringeFromAnImageIsTheImageReencoded) {
    const std::vector<BYTE> rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    // The two resolutions differ, so swapping them would show in the bytes. The small alphas of 4
    // and 8 would show any multiplication of the colours by alpha.
    const ComPtr<ZKR::EngineImage> image = ImageOf(1, 2, rgba, 300.0, 150.0);
    ComPtr<IStream> stream;
    ULONGLONG size = 0;
    ASSERT_EQ(ZKR::CreateHaloFringeFromImage(nullptr, AsImage(image), true, stream.Put(), &size),
              S_OK);
    EXPECT_EQ(BytesOf(stream.Get()), ZkrbBytes(1, 2, 300.0, 150.0, rgba));
    // The reported size covers the whole stream: 8 bytes of pixels and 28 around them.
    EXPECT_EQ(size, 36u);
}

TEST(ImageEncodersTest, RefuseEmptyAndMissingImages) {
    const ComPtr<ZKR::EngineImage> empty = ZKR::EngineImage::Create();
    const ZKR::PhongDescriptorRGB& light = c_Defaults;
    using Encoder = std::function<HRESULT(IZKRImage*, IStream**, ULONGLONG*)>;
    // The three encoders take different arguments. Wrapping them in one signature lets a single
    // loop hold them all to the same error rules.
    const Encoder encoders[] = {
        [](IZKRImage* i, IStream** s, ULONGLONG* n) {
            return ZKR::CreateHaloFringeFromImage(nullptr, i, false, s, n);
        },
        [](IZKRImage* i, IStream** s, ULONGLONG* n) {
            return ZKR::CreateBumpMapSimple(nullptr, i, false, s, n);
        },
        [&](IZKRImage* i, IStream** s, ULONGLONG* n) {
            return ZKR::CreateBumpMapFromNormalMap(nullptr, i, 0.5, 0.5, false, light, s, n);
        },
    };
    for (const Encoder& encode : encoders) {
        ComPtr<IStream> stream;
        // A value other than 0, so that the last check proves that the refused calls clear the
        // size.
        ULONGLONG size = 7;
        EXPECT_EQ(encode(AsImage(empty), stream.Put(), &size), E_INVALIDARG);
        EXPECT_EQ(encode(nullptr, stream.Put(), &size), E_POINTER);
        EXPECT_FALSE(stream);
        EXPECT_EQ(size, 0u);
    }
}

}  // namespace
