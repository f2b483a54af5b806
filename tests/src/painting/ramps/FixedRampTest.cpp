// The fixed colour ramp: the held array's colours, converted.
#include <gtest/gtest.h>

#include "RampTestSupport.h"
#include "engine/Results.h"
#include "qoncore/Stream.h"

namespace {

using namespace zolt::test;

// Checks a ramp that hands out the colours of an array it was given instead of computing them.
// Tests set the array with putref_Colors, ask for a number of colours with CreateColors, and
// compare models and words. The permitted count is taken when the array is set, while the colours
// are read when CreateColors runs, so changing the array in between makes the two disagree. Other
// tests cover colours that need conversion, a failing engine step, and saving and loading.
class FixedRampTest : public ModuleTest {
protected:
    // Appends in list order, so indexes in the tests match the order of the arguments. A failed
    // append is recorded with EXPECT because gtest's ASSERT macros return without a value, which
    // does not compile in a function that returns one.
    ComPtr<IZKRColorArray> ArrayOf(std::initializer_list<ComPtr<IZKRColor>> colors) {
        ComPtr<IZKRColorArray> array = Create<IZKRColorArray>(CLSID_ZKRColorArray);
        for (const auto& c : colors)
            EXPECT_EQ(array->AppendColor(c.Get()), S_OK);
        return array;
    }
    std::pair<int, int> Range() {
        // No count can be -1, so a call that succeeds without writing its results shows up instead
        // of passing for an empty range.
        int lo = -1, hi = -1;
        EXPECT_EQ(m_ramp->ColorCountRange(&lo, &hi), S_OK);
        return {lo, hi};
    }

    void SetUp() override {
        ModuleTest::SetUp();
        m_ramp = Create<IZKRFixedColorRamp>(CLSID_ZKRFixedColorRamp);
    }
    void TearDown() override {
        m_ramp = nullptr;
        ModuleTest::TearDown();
    }

    ComPtr<IZKRFixedColorRamp> m_ramp;
};

TEST_F(FixedRampTest, NewRampGivesAnEmptyArray) {
    zoltZKRColorRampType type;
    ASSERT_EQ(m_ramp->get_Type(&type), S_OK);
    EXPECT_EQ(type, zoltZKRColorRampFixed);
    // A null out pointer is accepted here and the call still returns S_OK.
    EXPECT_EQ(m_ramp->get_IsEmpty(nullptr), S_OK);
    ComPtr<IZKRColorArray> colors;
    // With no array set, a count of zero still yields a real array with nothing in it, whereas
    // get_Colors below yields null because it returns the held array itself.
    ASSERT_EQ(m_ramp->CreateColors(0, colors.Put()), S_OK);
    EXPECT_TRUE(ColorsOf(colors.Get()).empty());
    ASSERT_EQ(m_ramp->get_Colors(colors.Put()), S_OK);
    EXPECT_EQ(colors, nullptr);
}

TEST_F(FixedRampTest, DeliversExactlyTheHeldCountConverted) {
    // Three models are mixed so that both the plain and the converting paths run. 128 * 257 =
    // 32896 = 0x8080 is the byte 128 widened to a word; with both Lab colour axes at this middle
    // value and lightness full, the colour is white, as checked below.
    ComPtr<IZKRColorArray> array =
        ArrayOf({RgbWords(1, 2, 3), HsvColor(40000, 10000, 10000),
                 LabWords(65535, 128 * 257, 128 * 257), RgbWords(4, 5, 6), RgbWords(7, 8, 9)});
    ASSERT_EQ(m_ramp->putref_Colors(array.Get()), S_OK);
    EXPECT_EQ(Range(), std::make_pair(5, 5));
    // One below and one above the held count of 5: the ramp neither shortens the list nor repeats
    // colours to fill it.
    for (int wrong : {4, 6}) {
        ExpectReport("nColors == m_nColorsMax");
        ComPtr<IZKRColorArray> none;
        EXPECT_EQ(m_ramp->CreateColors(wrong, none.Put()), E_INVALIDARG);
        EXPECT_EQ(none, nullptr);
    }
    ComPtr<IZKRColorArray> colors;
    ASSERT_EQ(m_ramp->CreateColors(5, colors.Put()), S_OK);
    const auto list = ColorsOf(colors.Get());
    ASSERT_EQ(list.size(), 5u);
    // In the default RGB space every colour comes out as an RGB colour.
    for (const auto& c : list)
        EXPECT_EQ(ModelOf(c.Get()), zoltZKRColorSpaceRGB);
    // This colour is already RGB, so its words must come through unchanged; alpha is full because
    // RgbWords was given none.
    EXPECT_EQ(WordsOf(list[0].Get()), (std::array<uint16_t, 4>{1, 2, 3, 0xFFFF}));
    EXPECT_EQ(RgbaOf(list[1].Get()), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(RgbaOf(list[2].Get()), (std::array<int, 4>{255, 255, 255, 255}));
    ComPtr<IZKRColorSpace> space;
    ASSERT_EQ(list[1]->get_ColorSpace(space.Put()), S_OK);

    // In a Lab ramp space they come out as Lab colours.
    ASSERT_EQ(m_ramp->putref_ColorSpace(EngineSpace(zoltZKRColorSpaceLab).Get()), S_OK);
    // The array is not set again: the ramp's space is applied when the colours are made, so the
    // same held colours now come out in Lab.
    ASSERT_EQ(m_ramp->CreateColors(5, colors.Put()), S_OK);
    for (const auto& c : ColorsOf(colors.Get()))
        EXPECT_EQ(ModelOf(c.Get()), zoltZKRColorSpaceLab);
}

TEST_F(FixedRampTest, RangeIsTheCountWhenTheArrayWasSet) {
    ComPtr<IZKRColorArray> array =
        ArrayOf({RgbWords(1, 1, 1), RgbWords(2, 2, 2), RgbWords(3, 3, 3)});
    ASSERT_EQ(m_ramp->putref_Colors(array.Get()), S_OK);
    // The ramp refers to this same array, which now has four colours, yet its range stays at the
    // three counted when it was set.
    ASSERT_EQ(array->AppendColor(RgbWords(4, 4, 4).Get()), S_OK);
    EXPECT_EQ(Range(), std::make_pair(3, 3));
    ComPtr<IZKRColorArray> colors;
    ASSERT_EQ(m_ramp->CreateColors(3, colors.Put()), S_OK);
    EXPECT_EQ(WordsOf(ColorsOf(colors.Get())[2].Get())[0], 3);

    // The range still says 3, so a request for 3 passes the count check and fails only when the
    // ramp fetches a colour from the emptied array. That is why the report expected below is about
    // an index and not about nColors.
    ASSERT_EQ(array->RemoveAll(), S_OK);
    ExpectReport("index is out of range.");
    EXPECT_EQ(m_ramp->CreateColors(3, colors.Put()), E_INVALIDARG);
    EXPECT_EQ(colors, nullptr);

    ASSERT_EQ(m_ramp->putref_Colors(array.Get()), S_OK);  // setting again refreshes the range
    EXPECT_EQ(Range(), std::make_pair(0, 0));
    // A null array is a valid setting that clears the ramp, and its range is then 0 to 0.
    ASSERT_EQ(m_ramp->putref_Colors(nullptr), S_OK);
    EXPECT_EQ(Range(), std::make_pair(0, 0));
}

TEST_F(FixedRampTest, ColourWithoutTheRgbInterfaceIsConvertedOrRefused) {
    // A colour whose conversion into the RGB space keeps it as a Lab colour
    // without IZKRRGBColor: its value is taken through an RGB version of it.
    ComPtr<ForwardingColor> labLike =
        MakeComObject<ForwardingColor>(LabWords(65535, 128 * 257, 128 * 257).Get());
    labLike->keepModelInSpaces = true;
    ASSERT_EQ(m_ramp->putref_Colors(ArrayOf({labLike}).Get()), S_OK);
    ComPtr<IZKRColorArray> colors;
    ASSERT_EQ(m_ramp->CreateColors(1, colors.Put()), S_OK);
    const auto list = ColorsOf(colors.Get());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(ModelOf(list[0].Get()), zoltZKRColorSpaceRGB);
    EXPECT_EQ(RgbaOf(list[0].Get()), (std::array<int, 4>{255, 255, 255, 255}));

    // One that cannot be expressed in RGB either is refused with its code.
    labLike->convertToTypeResult = E_UNEXPECTED;
    ASSERT_EQ(m_ramp->putref_Colors(ArrayOf({labLike}).Get()), S_OK);
    EXPECT_EQ(m_ramp->CreateColors(1, colors.Put()), E_UNEXPECTED);
    EXPECT_EQ(colors, nullptr);
}

TEST_F(FixedRampTest, FailingEngineStepsEndTheCall) {
    ASSERT_EQ(m_ramp->putref_Colors(ArrayOf({HsvColor(1, 2, 3)}).Get()), S_OK);
    // Installed only after the ramp, the array and its colour exist, so the failure can meet
    // nothing but CreateColors. The held colour is HSV, so an RGB colour has to be made for it,
    // and the factory's error code must come back unchanged.
    ScopedClassFactory factory;
    factory->colorOfKindResult = E_OUTOFMEMORY;
    ComPtr<IZKRColorArray> colors;
    EXPECT_EQ(m_ramp->CreateColors(1, colors.Put()), E_OUTOFMEMORY);
    EXPECT_EQ(colors, nullptr);
}

TEST_F(FixedRampTest, SaveLoadGivesAnEqualUnsharedArray) {
    ComPtr<IZKRColorArray> array = ArrayOf({RgbWords(10, 20, 30), HsvColor(1000, 2000, 3000)});
    ASSERT_EQ(m_ramp->putref_Colors(array.Get()), S_OK);
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(Qon::SaveObject(stream.Get(), m_ramp.Get()), S_OK);
    // Saving leaves the stream positioned after the data, so loading must start from the beginning
    // again.
    Rewind(stream.Get());
    ComPtr<IZKRFixedColorRamp> loaded;
    ASSERT_EQ(Qon::LoadObjectAs<IZKRFixedColorRamp>(stream.Get(), loaded.Put()), S_OK);
    // Loading must set the range from the loaded array, just as putref_Colors does, or
    // CreateColors would refuse the right count of 2.
    int lo = 0, hi = 0;
    ASSERT_EQ(loaded->ColorCountRange(&lo, &hi), S_OK);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 2);
    ComPtr<IZKRColorArray> held;
    ASSERT_EQ(loaded->get_Colors(held.Put()), S_OK);
    // The loaded ramp has an array of its own, so later changes to the first array cannot reach
    // it.
    EXPECT_NE(held.Get(), array.Get());
    const auto list = ColorsOf(held.Get());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(WordsOf(list[0].Get()), (std::array<uint16_t, 4>{10, 20, 30, 0xFFFF}));
    // The colour is still HSV: saving stores the held colours as they are, and conversion belongs
    // to CreateColors alone.
    EXPECT_EQ(HsvaOf(list[1].Get()), (zoltHSVA{1000, 2000, 3000, 65535}));

    ComPtr<IStream> newer = NewStream();
    // The stream holds nothing but a version number, which is enough because Load must refuse an
    // unknown version before it reads further.
    ASSERT_EQ(Qon::QonStreamWrite(newer.Get(), int16_t(3)), S_OK);
    Rewind(newer.Get());
    EXPECT_EQ(QueryAs<IPersistStream>(loaded.Get())->Load(newer.Get()), ZKR_E_STREAMVERSION);
}

}  // namespace
