// The support library's images of colour ramps, over a ramp double whose
// colours are known: colour i of n is grey round(255 x i / (n - 1)).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "../engine/raster/ImageTestSupport.h"
#include "com/ComObject.h"
#include "engine/color/ColorCreation.h"
#include "symbols/ColorRampImages.h"

namespace {

using namespace zolt::test;

// Checks the vector, rectangle and circle images built from a colour ramp, pixel by pixel, against
// colours that can be worked out by hand. GreyRamp notes the settings of a request and answers
// with its preset failure or with a ListArray of greys. The fixture's Vector and Square call the
// image constructors and copy the result into an Image, whose Grey reads one pixel and checks its
// alpha on the way. The tests share the fixture's ramp with the code under test: they set its
// failure beforehand and read its list of requests afterwards.
class ListArray : public ComObject<ListArray, IZKRColorArray> {
public:
    HRESULT RemoveAll() override {
        m_colors.clear();
        return S_OK;
    }
    HRESULT get_Count(int* count) override {
        *count = int(m_colors.size());
        return S_OK;
    }
    // The index is checked as a signed number before the cast, since a negative one would turn
    // into a huge size_t.
    HRESULT GetColorAt(int index, IZKRColor** color) override {
        if (index < 0 || index >= int(m_colors.size()))
            return E_INVALIDARG;
        return m_colors[size_t(index)].CopyTo(color);
    }
    HRESULT AppendColor(IZKRColor* color) override {
        // The list has to hold its own reference, because the ComPtr that CreateColorsEx passes
        // from ends with each round of its loop.
        m_colors.push_back(color);
        return S_OK;
    }

private:
    std::vector<ComPtr<IZKRColor>> m_colors;
};

// The fields stand in the argument order of CreateColorsEx, so a braced list of the arguments
// fills them correctly. The defaulted comparison lets a test compare the whole list of requests at
// once.
struct Settings {
    int count;
    zoltZKRColorRenderingIntent intent;
    bool conversionFlag;
    zoltZKRColorConversionRule rule;
    zoltZKRColorTransformQuality quality;
    bool operator==(const Settings&) const = default;
};

// Only CreateColorsEx produces colours. CreateColors answers E_NOTIMPL, so an image constructor
// that went through it would fail these tests.
class GreyRamp : public ComObject<GreyRamp, IZKRColorRamp, Ostrivel::ICPPZKRColorRamp> {
public:
    HRESULT get_Type(zoltZKRColorRampType* type) override {
        *type = zoltZKRColorRampContinuous;
        return S_OK;
    }
    HRESULT get_IsEmpty(VARIANT_BOOL*) override { return S_FALSE; }
    HRESULT ColorCountRange(int*, int*) override { return E_NOTIMPL; }
    HRESULT putref_ColorSpace(IZKRColorSpace*) override { return E_NOTIMPL; }
    HRESULT get_ColorSpace(IZKRColorSpace**) override { return E_NOTIMPL; }
    HRESULT CreateColors(int, IZKRColorArray**) override { return E_NOTIMPL; }
    std::pair<HRESULT, ComPtr<IZKRColorArray>> CreateColorsEx(
        int n, zoltZKRColorRenderingIntent intent, bool flag, zoltZKRColorConversionRule rule,
        zoltZKRColorTransformQuality quality) override {
        // Noted before the failure check, so a refused request counts as asked as well.
        asked.push_back({n, intent, flag, rule, quality});
        if (FAILED(failure))
            return {failure, nullptr};
        ComPtr<ListArray> colors = MakeComObject<ListArray>();
        for (int i = 0; i < n; ++i) {
            // Needs n of at least 2, because n - 1 is the divisor. lround takes halves away from
            // zero: for n = 9 and i = 4, 255 x 4 / 8 = 127.5 becomes 128.
            const BYTE grey = BYTE(std::lround(255.0 * i / (n - 1)));
            ComPtr<IZKRColor> color;
            // Alpha runs against the grey, so an image that dropped alpha or filled it with a
            // constant would be noticed in Image::Grey.
            ZKR::CreateRGBColor8(grey, grey, grey, BYTE(255 - grey), color.Put());
            colors->AppendColor(color.Get());
        }
        return {S_OK, ComPtr<IZKRColorArray>(colors.Get())};
    }

    std::vector<Settings> asked;
    // A test sets this to make the next requests fail; it stays in force until it is set back to
    // S_OK.
    HRESULT failure = S_OK;
};

// The ramp double stores these three values without acting on them, so they only have to arrive
// unchanged.
constexpr auto c_Intent = zoltZKRColorRenderingIntent(3);
constexpr auto c_Rule = zoltZKRColorConversionRule(2);
constexpr auto c_Quality = zoltZKRColorTransformQuality(1);

struct Image {
    double width = 0, height = 0;
    std::vector<BYTE> pixels;
    // The grey and alpha of pixel (x, y); grey g has alpha 255 - g.
    int Grey(int x, int y) const {
        // Pixels take four bytes each, and rows follow one another without padding. In an image 9
        // wide, pixel (6, 4) starts at (4 x 9 + 6) x 4 = 168.
        const BYTE* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        // Alpha is the fourth byte. The colour bytes of a grey are equal, so reading the first one
        // works whatever the channel order.
        EXPECT_EQ(p[3], 255 - p[0]);
        return p[0];
    }
};

Image Read(IZKRImage* image) {
    Image read;
    image->QuerySize(&read.width, &read.height);
    read.pixels = PixelsOf(image);
    return read;
}

class RampImages : public ::testing::Test {
protected:
    Image Vector(int size) {
        ComPtr<IZKRImage> image;
        // The false between the intent and the rule is the one that reaches the ramp as
        // conversionFlag.
        EXPECT_EQ(ZKR::CreateImageVectorFromColorRamp(ramp.Get(), size, true, false, c_Intent,
                                                      false, c_Rule, c_Quality, image.Put()),
                  S_OK);
        return image ? Read(image.Get()) : Image{};
    }
    Image Square(bool circle, int size) {
        ComPtr<IZKRImage> image;
        // Both constructors have the same signature, so one function pointer serves for either
        // shape and the arguments are written once.
        const auto make =
            circle ? &ZKR::CreateImageCircleFromColorRamp : &ZKR::CreateImageRectangleFromColorRamp;
        EXPECT_EQ(make(ramp.Get(), size, true, c_Intent, false, c_Rule, c_Quality, image.Put()),
                  S_OK);
        return image ? Read(image.Get()) : Image{};
    }

    ComPtr<GreyRamp> ramp = MakeComObject<GreyRamp>();
};

TEST_F(RampImages, VectorHoldsTheColoursInOrder) {
    const Image image = Vector(128);
    EXPECT_EQ(image.width, 128.0);
    EXPECT_EQ(image.height, 1.0);
    EXPECT_EQ(image.Grey(0, 0), 0);
    EXPECT_EQ(image.Grey(127, 0), 255);
    EXPECT_EQ(image.Grey(64, 0), 129);  // round(255 x 64 / 127 = 128.5)
    // The settings reach the ramp.
    EXPECT_EQ(ramp->asked, (std::vector<Settings>{{128, c_Intent, false, c_Rule, c_Quality}}));
}

TEST_F(RampImages, SquaresGrowFromTheCentreToTheEdge) {
    for (bool circle : {false, true}) {
        SCOPED_TRACE(circle ? "circle" : "rectangle");
        for (int size : {256, 9}) {
            SCOPED_TRACE(size);
            const Image image = Square(circle, size);
            EXPECT_EQ(image.width, double(size));
            EXPECT_EQ(image.height, double(size));
            // An even size has no middle pixel: 256 gives mid 128 and last - mid 127, and both
            // must show colour 0. For 9 the two are the same pixel, 4.
            const int mid = size / 2, last = size - 1;
            // Colour 0 at the centre, the last colour at the edge midpoints.
            EXPECT_EQ(image.Grey(mid, mid), 0);
            EXPECT_EQ(image.Grey(last - mid, last - mid), 0);
            for (auto [x, y] : {std::pair{0, mid}, {last, mid}, {mid, 0}, {mid, last}})
                EXPECT_EQ(image.Grey(x, y), 255) << x << ", " << y;
            // The corners: the edge for the rectangle, beyond it for the circle.
            EXPECT_EQ(image.Grey(0, 0), 255);
        }
    }
    // 9 pixels, c = 4: pixel (6, 4) lies 2 from the centre, index 2 / 4 x 8 =
    // 4 (grey 128) for both; pixel (6, 6): max 2 for the rectangle, distance
    // 2.83 (index round(5.66) = 6, grey 191) for the circle.
    EXPECT_EQ(Square(false, 9).Grey(6, 4), 128);
    // On the row through the centre both ways of measuring distance agree, so only the diagonal
    // pixel (6, 6) tells the shapes apart.
    EXPECT_EQ(Square(true, 9).Grey(6, 4), 128);
    EXPECT_EQ(Square(false, 9).Grey(6, 6), 128);
    // Colour 6 of 9 is round(255 x 6 / 8 = 191.25) = 191.
    EXPECT_EQ(Square(true, 9).Grey(6, 6), 191);
}

TEST_F(RampImages, RampFailuresAndBadSizesAreReturned) {
    // The ramp's own error code must come back unchanged from the constructors, with no image
    // handed out.
    ramp->failure = E_ABORT;
    ComPtr<IZKRImage> image;
    EXPECT_EQ(ZKR::CreateImageVectorFromColorRamp(ramp.Get(), 128, true, false, c_Intent, true,
                                                  c_Rule, c_Quality, image.Put()),
              E_ABORT);
    EXPECT_EQ(ZKR::CreateImageCircleFromColorRamp(ramp.Get(), 16, true, c_Intent, true, c_Rule,
                                                  c_Quality, image.Put()),
              E_ABORT);
    EXPECT_FALSE(image);
    ramp->failure = S_OK;
    // The two failed calls above were noted as requests; without this the check for an empty list
    // below could not hold.
    ramp->asked.clear();
    EXPECT_EQ(ZKR::CreateImageRectangleFromColorRamp(ramp.Get(), 0, true, c_Intent, true, c_Rule,
                                                     c_Quality, image.Put()),
              E_INVALIDARG);
    EXPECT_EQ(ZKR::CreateImageRectangleFromColorRamp(ramp.Get(), 16385, true, c_Intent, true,
                                                     c_Rule, c_Quality, image.Put()),
              E_INVALIDARG);
    // Sizes 0 and 16385 are refused before the ramp is asked for any colours.
    EXPECT_TRUE(ramp->asked.empty());
    // Size 16 was accepted above, so the null ramp is the only reason left for a refusal.
    EXPECT_EQ(ZKR::CreateImageRectangleFromColorRamp(nullptr, 16, true, c_Intent, true, c_Rule,
                                                     c_Quality, image.Put()),
              E_POINTER);
    EXPECT_FALSE(image);
}

}  // namespace
