// The colour objects: model interfaces, component storage, conversions into
// colour spaces, the class factory, colour management and spot colours.
#include <gtest/gtest.h>

#include <cstring>

#include "ColorTestSupport.h"
#include "com/Instance.h"
#include "com/OleAuto.h"
#include "engine/ClassFactory.h"
#include "engine/color/ColorManagement.h"

namespace {

using zolt::test::ModelOf;
using zolt::test::Rgb8;
using zolt::test::RgbaOf;
using zolt::test::ToType;

// Fetches a colour space from colour management. Tests compare the returned pointer with the space
// a colour reports, which works because management hands out one shared object per type. EXPECT is
// used because the fatal ASSERT macros need a function returning void.
ComPtr<IZKRColorSpace> Space(zoltZKRColorSpaceType type) {
    ComPtr<IZKRColorManagement> management;
    EXPECT_EQ(ZKR::GetZKRColorManagement(management.Put()), S_OK);
    ComPtr<IZKRColorSpace> space;
    EXPECT_EQ(management->GetColorSpace(type, space.Put()), S_OK);
    return space;
}

// Builds an HSV colour from raw values: CreateColor6 makes it and put_HSVA fills it. Values must
// be in range, or put_HSVA refuses them and the calling test fails.
ComPtr<IZKRColor> Hsv(zoltHSVA v) {
    ComPtr<IZKRClassFactory> factory;
    EXPECT_EQ(ZKR::GetZKRClassFactory(factory.Put()), S_OK);
    ComPtr<IZKRColor> c;
    EXPECT_EQ(factory->CreateColor6(c.Put()), S_OK);
    EXPECT_EQ(QueryAs<IZKRHSVColor>(c.Get())->put_HSVA(v), S_OK);
    return c;
}

TEST(ColorObjectsTest, ClassFactoryMakesColoursOfEachKind) {
    ComPtr<IZKRClassFactory> factory;
    ASSERT_EQ(ZKR::GetZKRClassFactory(factory.Put()), S_OK);
    // The four flags say which interfaces the colour must answer to, and spaceType names the space
    // it must report. HSV and HLS colours also answer as RGB colours and live in the RGB space,
    // while Lab and CMYK have spaces of their own.
    struct Case {
        zoltZKRColorSpaceType kind;
        bool rgb, hsv, type4, lab;
        zoltZKRColorSpaceType spaceType;
    };
    const Case cases[] = {
        {zoltZKRColorSpaceRGB, true, false, false, false, zoltZKRColorSpaceRGB},
        {zoltZKRColorSpaceHSV, true, true, false, false, zoltZKRColorSpaceRGB},
        {zoltZKRColorSpaceHLS, true, false, true, false, zoltZKRColorSpaceRGB},
        {zoltZKRColorSpaceLab, false, false, false, true, zoltZKRColorSpaceLab},
        {zoltZKRColorSpaceCMYK, false, false, false, false, zoltZKRColorSpaceCMYK},
    };
    for (const Case& c : cases) {
        ComPtr<IZKRColor> color;
        ASSERT_EQ(factory->CreateColorOfKind(c.kind, color.Put()), S_OK) << c.kind;
        EXPECT_EQ(ModelOf(color.Get()), c.kind);
        EXPECT_EQ(bool(QueryAs<IZKRRGBColor>(color.Get())), c.rgb) << c.kind;
        EXPECT_EQ(bool(QueryAs<IZKRHSVColor>(color.Get())), c.hsv) << c.kind;
        EXPECT_EQ(bool(QueryAs<IZKRType4Color>(color.Get())), c.type4) << c.kind;
        EXPECT_EQ(bool(QueryAs<IZKRLabColor>(color.Get())), c.lab) << c.kind;
        ComPtr<IZKRColorSpace> space;
        ASSERT_EQ(color->get_ColorSpace(space.Put()), S_OK);
        // Compares pointers, not types: a new colour must refer to the shared space itself.
        EXPECT_EQ(space.Get(), Space(c.spaceType).Get());
        // A new colour is opaque black in each model. For CMYK this rules out starting with all
        // inks at zero, which would be white.
        EXPECT_EQ(RgbaOf(color.Get()), (std::array<int, 4>{0, 0, 0, 255})) << c.kind;
    }
    ComPtr<IZKRColor> hsv, hls, none;
    ASSERT_EQ(factory->CreateColor6(hsv.Put()), S_OK);
    EXPECT_EQ(ModelOf(hsv.Get()), zoltZKRColorSpaceHSV);
    ASSERT_EQ(factory->CreateColor7(hls.Put()), S_OK);
    EXPECT_EQ(ModelOf(hls.Get()), zoltZKRColorSpaceHLS);
    // A spot colour needs a name and an alternate colour, which this call has no way to pass, so
    // the kind is refused and the output stays null.
    EXPECT_EQ(factory->CreateColorOfKind(zoltZKRColorSpaceSpot, none.Put()), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}

TEST(ColorObjectsTest, ComponentStorageIsTheColoursOwn) {
    ComPtr<IZKRColor> rgb = Rgb8(10, 20, 30, 40);
    void* storage = nullptr;
    LONG size = 0, count = 0, format = 0;
    // The pointer leads to the colour's live storage, not to a copy, so it must not be used after
    // the colour is gone. The size is in bytes: four 16-bit words, alpha included, make 8.
    ASSERT_EQ(rgb->QueryComponents(&storage, &size, &count, &format), S_OK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(format, c_ZKRColorFormat16);
    EXPECT_EQ(size, 8);
    uint16_t* words = static_cast<uint16_t*>(storage);
    EXPECT_EQ(words[0], 10 * 257);
    words[0] = 200 * 257;  // red, written in place
    EXPECT_EQ(RgbaOf(rgb.Get()), (std::array<int, 4>{200, 20, 30, 40}));

    ComPtr<IZKRColor> cmyk;
    // The arguments are the four inks followed by alpha. The storage reports just 4 components of
    // 8 bits, so alpha is not among them, unlike in an RGB colour.
    ASSERT_EQ(ZKR::CreateCMYKColor8(1, 2, 3, 4, 255, cmyk.Put()), S_OK);
    ASSERT_EQ(cmyk->QueryComponents(&storage, &size, &count, &format), S_OK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(format, c_ZKRColorFormat8);
    static_cast<uint8_t*>(storage)[3] = 255;  // full black ink
    EXPECT_EQ(RgbaOf(cmyk.Get()), (std::array<int, 4>{0, 0, 0, 255}));
    BYTE inks[4];
    // Reading through the interface must show the byte written in place, so both ways reach the
    // same data.
    ASSERT_EQ(QueryAs<IZKRCMYKColor>(cmyk.Get())->get_Components(inks), S_OK);
    EXPECT_EQ(inks[3], 255);
}

TEST(ColorObjectsTest, Finish15BringsDirectWritesBackIntoRange) {
    ComPtr<IZKRColor> hsv = Hsv({100, 200, 300, 400});
    void* storage = nullptr;
    LONG size = 0, count = 0, format = 0;
    ASSERT_EQ(hsv->QueryComponents(&storage, &size, &count, &format), S_OK);
    uint16_t* w = static_cast<uint16_t*>(storage);
    // Direct writes bypass the range check of put_HSVA, so the colour holds invalid values until
    // Finish15 is called. It has to follow the writes and come before the colour is used again.
    w[0] = 65000;
    w[1] = 12000;
    ASSERT_EQ(hsv->Finish15(), S_OK);
    zoltHSVA v{};
    ASSERT_EQ(QueryAs<IZKRHSVColor>(hsv.Get())->get_HSVA(&v), S_OK);
    // Hue and saturation are cut to their limits, while the value 300 and alpha 400, which were in
    // range, stay as they were.
    EXPECT_EQ(v, (zoltHSVA{60000, 10000, 300, 400}));
}

TEST(ColorObjectsTest, HsvAndHueModelRefuseOutOfRangeValues) {
    // The colour made here is a temporary; the interface pointer returned by QueryAs holds its own
    // reference and keeps the object alive for the rest of the test.
    ComPtr<IZKRHSVColor> hsv = QueryAs<IZKRHSVColor>(Hsv({0, 0, 0, 0}).Get());
    struct Case {
        zoltHSVA v;
        HRESULT hr;
    };
    // The limits are inclusive: 60000 and 10000 are accepted and one more is refused. Unlike
    // Finish15, the setter rejects instead of clamping. Alpha may use the full 16 bits.
    const Case cases[] = {
        {{60001, 0, 0, 0}, E_INVALIDARG},     {{0, 10001, 0, 0}, E_INVALIDARG},
        {{0, 0, 10001, 0}, E_INVALIDARG},     {{60000, 10000, 10000, 0}, S_OK},
        {{60000, 10000, 10000, 65535}, S_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hsv->put_HSVA(c.v), c.hr) << c.v.H << " " << c.v.S << " " << c.v.V;
        zoltHSVA now{};
        ASSERT_EQ(hsv->get_HSVA(&now), S_OK);
        // The stored value is compared after an accepted write; for a refused one the result code
        // is what counts.
        if (c.hr == S_OK) {
            EXPECT_EQ(now, c.v);
        }
    }
    ComPtr<IZKRClassFactory> factory;
    ASSERT_EQ(ZKR::GetZKRClassFactory(factory.Put()), S_OK);
    ComPtr<IZKRColor> hls;
    ASSERT_EQ(factory->CreateColor7(hls.Put()), S_OK);
    ComPtr<IZKRType4Color> type4 = QueryAs<IZKRType4Color>(hls.Get());
    EXPECT_EQ(type4->put_Components(60001, 0, 0, 0), E_INVALIDARG);
    // The order is hue, lightness, saturation, alpha. Lightness 5000 is the middle of the range,
    // where full saturation gives the pure hue; at 10000 the colour would be white.
    EXPECT_EQ(type4->put_Components(0, 5000, 10000, 9), S_OK);
    EXPECT_EQ(RgbaOf(hls.Get())[0], 255);  // hue 0 at full saturation is red
}

TEST(ColorObjectsTest, ValueCarriesAColourBetweenRgbBasedModels) {
    ComPtr<IZKRColor> hsv = Hsv({20000, 10000, 5000, 1234});  // dark green
    ULONGLONG value = 0;
    // The value packs four 16-bit words into 64 bits, in RGB terms, so a colour of one RGB-based
    // model can hand it to another without either knowing the other's model.
    ASSERT_EQ(QueryAs<IZKRRGBColor>(hsv.Get())->get_Value(&value), S_OK);
    ComPtr<IZKRColor> rgb = Rgb8(0, 0, 0);
    ASSERT_EQ(QueryAs<IZKRRGBColor>(rgb.Get())->put_Value(value), S_OK);
    EXPECT_EQ(RgbaOf(rgb.Get()), RgbaOf(hsv.Get()));
    // Half of full value is 32768, which rounds to byte 128, and alpha 1234 / 257 = 4.8 rounds to
    // 5.
    EXPECT_EQ(RgbaOf(rgb.Get()), (std::array<int, 4>{0, 128, 0, 5}));
    USHORT alpha = 0;
    ASSERT_EQ(rgb->get_Alpha(&alpha), S_OK);
    // The byte above hides most of alpha's precision; this shows that all 16 bits survived the
    // transfer.
    EXPECT_EQ(alpha, 1234);

    // An RGB grey given to an HSV colour has no saturation and hue 0.
    ComPtr<IZKRColor> grey = Rgb8(90, 90, 90);
    ASSERT_EQ(QueryAs<IZKRRGBColor>(grey.Get())->get_Value(&value), S_OK);
    // Here the value goes the other way: the HSV colour has to convert the RGB words into its own
    // model. Its former hue of 20000 must not linger, because a grey has no hue to replace it
    // with.
    ASSERT_EQ(QueryAs<IZKRHSVColor>(hsv.Get())->put_Value(value), S_OK);
    zoltHSVA v{};
    ASSERT_EQ(QueryAs<IZKRHSVColor>(hsv.Get())->get_HSVA(&v), S_OK);
    EXPECT_EQ(v.H, 0);
    EXPECT_EQ(v.S, 0);

    BYTE bgra[4];
    ASSERT_EQ(QueryAs<IZKRRGBColor>(Rgb8(1, 2, 3, 4).Get())->get_Components(bgra), S_OK);
    // The bytes come out as blue, green, red, alpha, the reverse of the channel order Rgb8 takes.
    EXPECT_EQ(std::vector<int>(bgra, bgra + 4), (std::vector<int>{3, 2, 1, 4}));
}

TEST(ColorObjectsTest, ConvertToColorSpaceChoosesTheModelOfTheTarget) {
    ComPtr<IZKRColor> rgb = Rgb8(200, 40, 10);
    // One colour in five models, so that each source model meets each target space in the loops
    // below.
    ComPtr<IZKRColor> sources[] = {
        rgb, ToType(rgb.Get(), zoltZKRColorSpaceHSV), ToType(rgb.Get(), zoltZKRColorSpaceHLS),
        ToType(rgb.Get(), zoltZKRColorSpaceLab), ToType(rgb.Get(), zoltZKRColorSpaceCMYK)};
    for (const ComPtr<IZKRColor>& source : sources) {
        const zoltZKRColorSpaceType model = ModelOf(source.Get());
        // The reference is taken from each source and not from the original RGB colour, since
        // making the source may already have rounded a channel.
        const auto before = RgbaOf(source.Get());
        for (zoltZKRColorSpaceType target :
             {zoltZKRColorSpaceRGB, zoltZKRColorSpaceLab, zoltZKRColorSpaceCMYK}) {
            ComPtr<IZKRColorSpace> space = Space(target);
            ComPtr<IZKRColor> converted;
            ASSERT_EQ(source->ConvertToColorSpace(
                          space.Get(), zoltZKRColorIntentRelativeColorimetric, VARIANT_TRUE,
                          zoltZKRColorRuleDefault, zoltZKRColorQualityNormal, converted.Put()),
                      S_OK);
            // RGB-based models stay as they are in an RGB space.
            const bool keeps = target == zoltZKRColorSpaceRGB &&
                               (model == zoltZKRColorSpaceRGB || model == zoltZKRColorSpaceHSV ||
                                model == zoltZKRColorSpaceHLS);
            EXPECT_EQ(ModelOf(converted.Get()), keeps ? model : target)
                << model << " into " << target;
            ComPtr<IZKRColorSpace> got;
            ASSERT_EQ(converted->get_ColorSpace(got.Put()), S_OK);
            // The result must refer to the very space object that was passed in, also when the
            // model was kept.
            EXPECT_EQ(got.Get(), space.Get());
            // The tolerance is 2 because a channel can be rounded on the way into the target model
            // and again when it is rendered back to bytes.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(RgbaOf(converted.Get())[i], before[i], 2)
                    << model << " into " << target;
        }
        EXPECT_EQ(ModelOf(source.Get()), model);  // the source is unchanged
        EXPECT_EQ(RgbaOf(source.Get()), before);
    }
    ComPtr<IZKRColor> out;
    // A missing space and an unknown intent have different error codes, and in neither case may a
    // colour be handed out. The second call uses a valid space, so the intent alone causes its
    // failure.
    EXPECT_EQ(
        rgb->ConvertToColorSpace(nullptr, zoltZKRColorIntentPerceptual, VARIANT_TRUE,
                                 zoltZKRColorRuleDefault, zoltZKRColorQualityNormal, out.Put()),
        E_POINTER);
    EXPECT_EQ(rgb->ConvertToColorSpace(
                  Space(zoltZKRColorSpaceLab).Get(), zoltZKRColorRenderingIntent(7), VARIANT_TRUE,
                  zoltZKRColorRuleDefault, zoltZKRColorQualityNormal, out.Put()),
              E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
}

TEST(ColorObjectsTest, CloneIsIndependentAndKeepsTheSpace) {
    ComPtr<IZKRColor> lab = ToType(Rgb8(50, 100, 150).Get(), zoltZKRColorSpaceLab);
    ComPtr<IZKRColor> copy;
    ASSERT_EQ(lab->Clone(copy.Put()), S_OK);
    ASSERT_NE(copy.Get(), lab.Get());
    // Changing the copy must leave the source alone: its alpha is still the opaque 65535.
    ASSERT_EQ(copy->put_Alpha(7), S_OK);
    USHORT alpha = 0;
    ASSERT_EQ(lab->get_Alpha(&alpha), S_OK);
    EXPECT_EQ(alpha, 65535);
    ComPtr<IZKRColorSpace> a, b;
    ASSERT_EQ(lab->get_ColorSpace(a.Put()), S_OK);
    ASSERT_EQ(copy->get_ColorSpace(b.Put()), S_OK);
    // The components are duplicated but the space is not; both colours refer to the same space
    // object.
    EXPECT_EQ(a.Get(), b.Get());
}

TEST(ColorObjectsTest, ThePointColourKeepsItsValueAndIsAColour) {
    ComPtr<IZKRClassFactory> factory;
    ASSERT_EQ(ZKR::GetZKRClassFactory(factory.Put()), S_OK);
    ComPtr<IZKRObject4> point;
    ASSERT_EQ(factory->CreateObject4(point.Put()), S_OK);
    ASSERT_NE(point, nullptr);
    // Starting from 1 proves that the call really writes the initial 0.
    ULONG value = 1;
    ASSERT_EQ(point->Call19(&value), S_OK);
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(point->Call18(0x80332211u), S_OK);
    ASSERT_EQ(point->Call19(&value), S_OK);
    EXPECT_EQ(value, 0x80332211u);
    EXPECT_EQ(point->Call19(nullptr), E_POINTER);

    // An opaque black RGB colour whose copies carry the value too.
    ComPtr<IZKRColor> color = QueryAs<IZKRColor>(point.Get());
    ASSERT_NE(color, nullptr);
    BYTE argb[4] = {};
    // Query8 fills four bytes with alpha first. The number stored by Call18 does not affect the
    // colour, which is still opaque black although 0x80332211 was set.
    ASSERT_EQ(color->Query8(argb), S_OK);
    EXPECT_EQ(argb[0], 255);
    // The bytes are promoted to int before adding, so the sum can be 0 only if each of them is 0.
    EXPECT_EQ(argb[1] + argb[2] + argb[3], 0);
    ComPtr<IZKRColor> copy;
    ASSERT_EQ(color->Clone(copy.Put()), S_OK);
    ComPtr<IZKRObject4> copied = QueryAs<IZKRObject4>(copy.Get());
    ASSERT_NE(copied, nullptr);
    // The original is changed after the copy was made, so a copy that shared its value would now
    // read 5.
    ASSERT_EQ(point->Call18(5), S_OK);
    ASSERT_EQ(copied->Call19(&value), S_OK);
    EXPECT_EQ(value, 0x80332211u);
}

TEST(ColorObjectsTest, EqualityRenderedAndOfContent) {
    ComPtr<IZKRColor> red = Rgb8(255, 0, 0);
    ComPtr<IZKRColor> redHsv = ToType(red.Get(), zoltZKRColorSpaceHSV);
    VARIANT_BOOL equal = VARIANT_FALSE;
    // IsEqual exists on two interfaces with different meanings. On IZKRColor it compares the
    // rendered colours, so red in RGB equals red in HSV; on IClone, used further down, the model
    // counts as well.
    ASSERT_EQ(red->IsEqual(redHsv.Get(), nullptr, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);  // they render alike
    ASSERT_EQ(red->IsEqual(Rgb8(0, 0, 255).Get(), nullptr, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);

    ComPtr<IClone> clone = QueryAs<IClone>(red.Get());
    ASSERT_TRUE(clone);
    ASSERT_EQ(clone->IsEqual(QueryAs<IClone>(Rgb8(255, 0, 0).Get()).Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    // The same colour in another representation is other content.
    ASSERT_EQ(clone->IsEqual(QueryAs<IClone>(redHsv.Get()).Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);

    // Assign converts into the target's own model.
    ComPtr<IClone> target = QueryAs<IClone>(Hsv({0, 0, 0, 0}).Get());
    // The target stays an HSV colour and takes on the source's colour: blue is hue 40000 at full
    // saturation and value. Alpha is assigned too, going from 0 to 65535.
    ASSERT_EQ(target->Assign(QueryAs<IClone>(Rgb8(0, 0, 255).Get()).Get()), S_OK);
    zoltHSVA v{};
    ASSERT_EQ(QueryAs<IZKRHSVColor>(target.Get())->get_HSVA(&v), S_OK);
    EXPECT_EQ(v, (zoltHSVA{40000, 10000, 10000, 65535}));
}

TEST(ColorObjectsTest, ColourManagementIsOneObjectWithSharedSpaces) {
    ComPtr<IZKRColorManagement> engine, created;
    ASSERT_EQ(ZKR::GetZKRColorManagement(engine.Put()), S_OK);
    // Creating the object through COM must lead to the one the engine function returns; otherwise
    // the two would hold different spaces, and the pointer comparisons between spaces would fail.
    ASSERT_EQ(CoCreateInstance(CLSID_ZKRColorManagement, nullptr, CLSCTX_ALL,
                               iid_of<IZKRColorManagement>(), created.PutVoid()),
              S_OK);
    EXPECT_TRUE(IsSameObject(engine.Get(), created.Get()));
    // HSV and HLS have spaces of their own here, although a colour of those models reports the RGB
    // space.
    for (zoltZKRColorSpaceType type :
         {zoltZKRColorSpaceRGB, zoltZKRColorSpaceCMYK, zoltZKRColorSpaceHSV, zoltZKRColorSpaceHLS,
          zoltZKRColorSpaceLab}) {
        ComPtr<IZKRColorSpace> a, b;
        ASSERT_EQ(engine->GetColorSpace(type, a.Put()), S_OK);
        ASSERT_EQ(created->GetColorSpace(type, b.Put()), S_OK);
        EXPECT_EQ(a.Get(), b.Get());
        zoltZKRColorSpaceType got;
        ASSERT_EQ(a->get_Type(&got), S_OK);
        EXPECT_EQ(got, type);
    }
    ComPtr<IZKRColorSpace> none;
    // A spot space belongs to one particular ink, so there is no shared one to return. Type 0 is
    // refused in the same way, and the output pointer stays null.
    EXPECT_EQ(engine->GetColorSpace(zoltZKRColorSpaceSpot, none.Put()), E_INVALIDARG);
    EXPECT_EQ(engine->GetColorSpace(zoltZKRColorSpaceType(0), none.Put()), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}

TEST(ColorObjectsTest, SpotColourRendersItsTintOfTheAlternate) {
    BSTR name = SysAllocString(u"Signal red");
    ComPtr<IZKRColor> red = Rgb8(255, 0, 0);
    ComPtr<IZKRColor> spot;
    ASSERT_EQ(ZKR::CreateSpotColor(name, 32768, 65535, red.Get(), spot.Put()), S_OK);
    // The name is freed before it is read back below, so the spot colour must have made its own
    // copy.
    SysFreeString(name);
    EXPECT_EQ(ModelOf(spot.Get()), zoltZKRColorSpaceSpot);
    // Half the ink: half way from white to red.
    EXPECT_EQ(RgbaOf(spot.Get()), (std::array<int, 4>{255, 127, 127, 255}));
    ComPtr<IZKRSpotColor> asSpot = QueryAs<IZKRSpotColor>(spot.Get());
    ASSERT_TRUE(asSpot);
    BSTR got = nullptr;
    ASSERT_EQ(asSpot->get_Name(&got), S_OK);
    EXPECT_EQ(std::u16string(got), u"Signal red");
    // The caller owns the returned string and has to free it; the comparison above works on a
    // temporary copy.
    SysFreeString(got);

    ComPtr<IZKRColorSpace> space;
    ASSERT_EQ(spot->get_ColorSpace(space.Put()), S_OK);
    ComPtr<IZKRSpotColorSpace> spotSpace = QueryAs<IZKRSpotColorSpace>(space.Get());
    ASSERT_TRUE(spotSpace);
    ComPtr<IZKRColorSpace> alternateSpace;
    ComPtr<IZKRColor> alternate;
    // The alternate is the full ink at tint 65535, so it renders as plain red and not as the half
    // tint of the spot colour.
    ASSERT_EQ(spotSpace->GetAlternateColor(alternateSpace.Put(), alternate.Put()), S_OK);
    EXPECT_NE(alternate.Get(), red.Get());  // a copy
    EXPECT_EQ(RgbaOf(alternate.Get()), RgbaOf(red.Get()));
    EXPECT_EQ(alternateSpace.Get(), Space(zoltZKRColorSpaceRGB).Get());

    // The space holds the ink's alternate colour, so a spot colour cannot be moved into an
    // ordinary space.
    EXPECT_EQ(spot->putref_ColorSpace(Space(zoltZKRColorSpaceRGB).Get()), E_INVALIDARG);
    ComPtr<IZKRColor> spotOfSpot;
    // The alternate must be an ordinary colour; a spot colour based on another one is refused,
    // which rules out chains of alternates.
    EXPECT_EQ(ZKR::CreateSpotColor(nullptr, 1, 1, spot.Get(), spotOfSpot.Put()), E_INVALIDARG);
    zoltHSVA v{};
    ASSERT_EQ(QueryAs<IZKRHSVColor>(ToType(spot.Get(), zoltZKRColorSpaceHSV).Get())->get_HSVA(&v),
              S_OK);
    EXPECT_EQ(v.H, 0);
    // The tint has its largest channel at 65535 and its smallest at 32767, so its saturation is
    // 32768 / 65535, or 5000 of 10000.
    EXPECT_NEAR(v.S, 5000, 2);
}

}  // namespace
