// Colours and colour spaces through streams.
#include <gtest/gtest.h>

#include <functional>

#include "ColorTestSupport.h"
#include "com/OleAuto.h"
#include "engine/Results.h"
#include "engine/color/ColorManagement.h"
#include "engine/color/ColorSpacePersist.h"
#include "qoncore/Stream.h"

namespace {

using zolt::test::ModelOf;
using zolt::test::NewStream;
using zolt::test::Rewind;
using zolt::test::Rgb8;
using zolt::test::RgbaOf;
using zolt::test::ToType;

// Writes the colour as an object and reads it back as a new one. The stream has to be rewound in
// between, because saving leaves the position behind the data.
ComPtr<IZKRColor> SaveAndLoad(IZKRColor* color) {
    ComPtr<IStream> stream = NewStream();
    EXPECT_EQ(Qon::SaveObject(stream.Get(), color), S_OK);
    Rewind(stream.Get());
    ComPtr<IZKRColor> loaded;
    EXPECT_EQ(Qon::LoadObjectAs<IZKRColor>(stream.Get(), loaded.Put()), S_OK);
    return loaded;
}

// The tint 40000 and alpha 30000 differ from each other and from the defaults, so a swapped or
// dropped field shows up after loading. The name and the alternate are released here, leaving the
// spot colour to keep what it needs.
ComPtr<IZKRColor> Spot() {
    BSTR name = SysAllocString(u"Ink 7");
    ComPtr<IZKRColor> spot;
    EXPECT_EQ(ZKR::CreateSpotColor(name, 40000, 30000, Rgb8(0, 90, 200).Get(), spot.Put()), S_OK);
    SysFreeString(name);
    return spot;
}

TEST(ColorPersistTest, EveryModelRoundTrips) {
    ComPtr<IZKRColor> rgb = Rgb8(12, 34, 56, 78);
    ComPtr<IZKRColor> cmyk;
    ASSERT_EQ(ZKR::CreateCMYKColor8(10, 20, 30, 40, 50, cmyk.Put()), S_OK);
    // The alphas, 78 and 50 in bytes and 30000 in the spot colour, are not opaque, so a lost alpha
    // would be noticed as well.
    ComPtr<IZKRColor> colors[] = {rgb,
                                  ToType(rgb.Get(), zoltZKRColorSpaceHSV),
                                  ToType(rgb.Get(), zoltZKRColorSpaceHLS),
                                  ToType(rgb.Get(), zoltZKRColorSpaceLab),
                                  cmyk,
                                  Spot()};
    for (const ComPtr<IZKRColor>& color : colors) {
        ComPtr<IZKRColor> loaded = SaveAndLoad(color.Get());
        ASSERT_TRUE(loaded);
        EXPECT_NE(loaded.Get(), color.Get());
        EXPECT_EQ(ModelOf(loaded.Get()), ModelOf(color.Get()));
        VARIANT_BOOL equal = VARIANT_FALSE;
        // The IClone comparison looks at content, so a colour that came back in another model but
        // rendered alike would fail here.
        ASSERT_EQ(
            QueryAs<IClone>(color.Get())->IsEqual(QueryAs<IClone>(loaded.Get()).Get(), &equal),
            S_OK);
        EXPECT_EQ(equal, VARIANT_TRUE) << ModelOf(color.Get());
        EXPECT_EQ(RgbaOf(loaded.Get()), RgbaOf(color.Get()));
        // S_FALSE means not dirty: a colour fresh from a stream has no unsaved change.
        EXPECT_EQ(QueryAs<IPersistStream>(loaded.Get())->IsDirty(), S_FALSE);
    }
}

TEST(ColorPersistTest, FaultyColourBlocksAreRefused) {
    // Each case writes its own broken block, and expected tells a version that is too new apart
    // from damaged data.
    struct Case {
        const char* what;
        std::function<void(IStream*)> write;
        HRESULT expected;
    };
    // Writes raw component words. It returns nothing, as ASSERT_EQ requires.
    auto words = [](IStream* s, std::initializer_list<uint16_t> values) {
        for (uint16_t v : values)
            ASSERT_EQ(Qon::QonStreamWrite(s, v), S_OK);
    };
    const Case cases[] = {
        {"newer version", [&](IStream* s) { ASSERT_EQ(Qon::QonStreamWrite(s, int16_t(2)), S_OK); },
         ZKR_E_STREAMVERSION},
        {"hue above the circle",
         [&](IStream* s) {
             // A colour block is a version, four component words and then a space block. This one
             // is complete and ends with an empty space, so the hue, one above the limit of 60000,
             // is the sole reason to refuse it.
             ASSERT_EQ(Qon::QonStreamWrite(s, int16_t(1)), S_OK);
             words(s, {60001, 0, 0, 0});
             ASSERT_EQ(ZKR::SaveColorSpace(s, nullptr), S_OK);
         },
         E_FAIL},
        {"truncated components",
         [&](IStream* s) {
             ASSERT_EQ(Qon::QonStreamWrite(s, int16_t(1)), S_OK);
             // Two of the four words are present, so reading the components runs out of data.
             words(s, {1, 2});
         },
         E_FAIL},
        {"missing space block",
         [&](IStream* s) {
             ASSERT_EQ(Qon::QonStreamWrite(s, int16_t(1)), S_OK);
             // The components are complete and in range; the stream ends where the space block
             // should begin.
             words(s, {1, 2, 3, 4});
         },
         E_FAIL},
    };
    for (const Case& c : cases) {
        ComPtr<IStream> stream = NewStream();
        c.write(stream.Get());
        Rewind(stream.Get());
        // This grey has value 9 x 257 / 65535 x 10000 = 353, unlike any of the words in the
        // streams, so a partly applied load would be visible.
        ComPtr<IZKRColor> hsv = ToType(Rgb8(9, 9, 9).Get(), zoltZKRColorSpaceHSV);
        zoltHSVA before{};
        ASSERT_EQ(QueryAs<IZKRHSVColor>(hsv.Get())->get_HSVA(&before), S_OK);
        EXPECT_EQ(QueryAs<IPersistStream>(hsv.Get())->Load(stream.Get()), c.expected) << c.what;
        zoltHSVA after{};
        ASSERT_EQ(QueryAs<IZKRHSVColor>(hsv.Get())->get_HSVA(&after), S_OK);
        EXPECT_EQ(after, before) << c.what;  // a failed load changes nothing
    }
}

TEST(ColorPersistTest, ColourSpaceBlocks) {
    ComPtr<IZKRColorManagement> management;
    ASSERT_EQ(ZKR::GetZKRColorManagement(management.Put()), S_OK);
    ComPtr<IZKRColorSpace> lab;
    ASSERT_EQ(management->GetColorSpace(zoltZKRColorSpaceLab, lab.Put()), S_OK);

    // Saves a space, which may be null, and returns the result of loading it. It uses EXPECT
    // because a lambda that returns a value cannot contain ASSERT.
    auto roundTrip = [](IZKRColorSpace* space, bool allowNone, ComPtr<IZKRColorSpace>* loaded) {
        ComPtr<IStream> stream = NewStream();
        EXPECT_EQ(ZKR::SaveColorSpace(stream.Get(), space), S_OK);
        Rewind(stream.Get());
        return ZKR::LoadColorSpace(stream.Get(), loaded->Put(), allowNone);
    };
    ComPtr<IZKRColorSpace> loaded;
    EXPECT_EQ(roundTrip(lab.Get(), true, &loaded), S_OK);
    EXPECT_EQ(loaded.Get(), lab.Get());  // the shared space, not a copy
    // An absent space is saved as a valid block. The pointer still held the Lab space from the
    // step before, so loading has to reset it to null.
    EXPECT_EQ(roundTrip(nullptr, true, &loaded), S_OK);
    EXPECT_EQ(loaded, nullptr);
    // The same saved data is refused when the caller does not allow an absent space.
    EXPECT_EQ(roundTrip(nullptr, false, &loaded), E_FAIL);

    ComPtr<IZKRColorSpace> spotSpace;
    ASSERT_EQ(Spot()->get_ColorSpace(spotSpace.Put()), S_OK);
    ASSERT_EQ(roundTrip(spotSpace.Get(), true, &loaded), S_OK);
    ComPtr<IZKRColor> alternate;
    ASSERT_EQ(
        QueryAs<IZKRSpotColorSpace>(loaded.Get())->GetAlternateColor(nullptr, alternate.Put()),
        S_OK);
    // The alternate colour travels inside the spot space's block, so the space can be restored
    // without the spot colour it came from.
    EXPECT_EQ(RgbaOf(alternate.Get()), (std::array<int, 4>{0, 90, 200, 255}));

    struct Raw {
        int16_t version;
        uint32_t type;
        HRESULT expected;
    };
    // A newer version has its own error code, while the unknown types 9 and 0x80000001 count as
    // damaged data. The second has its top bit set and would be negative as a signed number.
    for (const Raw& raw :
         {Raw{2, 1, ZKR_E_STREAMVERSION}, Raw{1, 9, E_FAIL}, Raw{1, 0x80000001u, E_FAIL}}) {
        ComPtr<IStream> stream = NewStream();
        ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), raw.version), S_OK);
        ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), raw.type), S_OK);
        Rewind(stream.Get());
        EXPECT_EQ(ZKR::LoadColorSpace(stream.Get(), loaded.Put(), true), raw.expected) << raw.type;
        // Before the first round the pointer held the spot space, so a failed load must clear the
        // output as well as report the error.
        EXPECT_EQ(loaded, nullptr);
    }
    // The stream ends after the version, so the type cannot be read.
    ComPtr<IStream> truncated = NewStream();
    ASSERT_EQ(Qon::QonStreamWrite(truncated.Get(), int16_t(1)), S_OK);
    Rewind(truncated.Get());
    EXPECT_EQ(ZKR::LoadColorSpace(truncated.Get(), loaded.Put(), true), E_FAIL);
}

}  // namespace
