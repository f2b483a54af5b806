// The random HSV colour ramp: the generator's sequence, the bounds, the
// value floor, Lab spacing and persistence.
#include <gtest/gtest.h>

#include <cmath>

#include "RampTestSupport.h"
#include "engine/Results.h"
#include "engine/color/ColorSpacePersist.h"
#include "qoncore/Stream.h"

namespace {

using namespace zolt::test;

// drand48's recurrence, written out independently of the ramp's.
class Lcg48 {
public:
    // The seed becomes the low 32 bits of the state as it is. srand48 would instead shift it up by
    // 16 bits and add 0x330E, so these numbers differ from the C library's for the same seed.
    explicit Lcg48(uint32_t seed) : m_x(seed) {}
    uint32_t Step() {
        // The product can pass 2^64, yet unsigned arithmetic wraps modulo 2^64, a multiple of
        // 2^48, so the low 48 bits stay exact.
        m_x = (m_x * 25214903917ull + 11) % (1ull << 48);
        // The upper 32 of the 48 bits are the output. Seed 0 gives state 11, hence 0; then state
        // 277363943098, hence 4232237.
        return uint32_t(m_x >> 16);
    }

private:
    uint64_t m_x;
};

class RandomHSVRampTest : public ModuleTest {
protected:
    // Reads the colours back through the HSV interface, so it fits a ramp that delivers HSV.
    // CreateColors starts again from the seed, so a second call with the same inputs gives the
    // same list. Without an array the result is an empty vector, which is why tests that index it
    // check the size first.
    std::vector<zoltHSVA> Generate(int n) {
        ComPtr<IZKRColorArray> colors;
        EXPECT_EQ(m_ramp->CreateColors(n, colors.Put()), S_OK);
        std::vector<zoltHSVA> out;
        if (!colors)
            return out;
        for (const auto& c : ColorsOf(colors.Get()))
            out.push_back(HsvaOf(c.Get()));
        return out;
    }
    void Bounds(zoltHSVA min, zoltHSVA max) {
        ASSERT_EQ(m_ramp->put_MinHSV(min), S_OK);
        ASSERT_EQ(m_ramp->put_MaxHSV(max), S_OK);
    }

    void SetUp() override {
        ModuleTest::SetUp();
        m_ramp = Create<IZKRRandomHSVColorRamp>(CLSID_ZKRRandomHSVColorRamp);
    }
    // The ramp is released before the base class's teardown; as a member it would otherwise live
    // until the fixture is destroyed.
    void TearDown() override {
        m_ramp = nullptr;
        ModuleTest::TearDown();
    }

    ComPtr<IZKRRandomHSVColorRamp> m_ramp;
};

TEST_F(RandomHSVRampTest, NewRampIsNeverEmpty) {
    VARIANT_BOOL empty = VARIANT_TRUE;
    EXPECT_EQ(m_ramp->get_IsEmpty(&empty), S_FALSE);
    EXPECT_EQ(empty, VARIANT_FALSE);
    int lo = 0, hi = 0;
    ASSERT_EQ(m_ramp->ColorCountRange(&lo, &hi), S_OK);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 65536);
    zoltHSVA min{}, max{};
    ASSERT_EQ(m_ramp->get_MinHSV(&min), S_OK);
    ASSERT_EQ(m_ramp->get_MaxHSV(&max), S_OK);
    EXPECT_EQ(min, (zoltHSVA{0, 0, 0, 65535}));
    EXPECT_EQ(max, (zoltHSVA{60000, 10000, 10000, 65535}));
}

TEST_F(RandomHSVRampTest, FirstColourOfSeedZero) {
    ASSERT_EQ(m_ramp->put_Seed(0), S_OK);
    const auto colors = Generate(1);
    ASSERT_EQ(colors.size(), 1u);
    // Alpha's bounds are equal by default, so no step is spent on it. The first three steps are 0,
    // 4232237 and 178803790: saturation is 0 % 10000 = 0, value 4232237 % 10000 = 2237 and hue
    // 178803790 % 60000 = 3790.
    EXPECT_EQ(colors[0], (zoltHSVA{3790, 0, 2237, 65535}));
}

TEST_F(RandomHSVRampTest, OnlyHueDrawsStepWhenTheOtherBoundsAreEqual) {
    ASSERT_EQ(m_ramp->put_Seed(12345), S_OK);
    Bounds({0, 5000, 8000, 65535}, {60000, 5000, 8000, 65535});
    const auto colors = Generate(300);  // no spacing from 200 colours on
    ASSERT_EQ(colors.size(), 300u);
    Lcg48 lcg(12345);
    for (const zoltHSVA& c : colors) {
        // One step per colour: equal bounds for alpha, saturation and value must consume nothing,
        // or the two sequences part. The first step of seed 12345 is 454757875, so the first hue
        // is 454757875 % 60000 = 17875.
        EXPECT_EQ(c.H, lcg.Step() % 60000);
        EXPECT_EQ(c.S, 5000);
        EXPECT_EQ(c.V, 8000);
        EXPECT_EQ(c.A, 65535);
    }
}

TEST_F(RandomHSVRampTest, DrawsAlphaThenSaturationThenValueThenHue) {
    // Every range differs, so any other order of the four draws gives other
    // colours. Worked out from the recurrence: seed 12345, four steps per
    // colour, A in [30000, 60000), S in [1000, 9000), V in [4000, 9000),
    // H in [10000, 40000); 200 colours, so no spacing test.
    ASSERT_EQ(m_ramp->put_Seed(12345), S_OK);
    Bounds({10000, 1000, 4000, 30000}, {40000, 9000, 9000, 60000});
    const auto colors = Generate(200);
    ASSERT_GE(colors.size(), 4u);
    // The alpha shows how a range is applied: the first step, 454757875, % 30000 is 17875, and
    // 30000 + 17875 = 47875.
    EXPECT_EQ(colors[0], (zoltHSVA{15737, 4331, 6694, 47875}));
    EXPECT_EQ(colors[1], (zoltHSVA{27265, 7925, 5202, 50468}));
    EXPECT_EQ(colors[2], (zoltHSVA{27282, 3347, 8582, 43514}));
    EXPECT_EQ(colors[3], (zoltHSVA{21985, 4872, 5269, 46859}));
}

TEST_F(RandomHSVRampTest, MinimumHueAboveTheMaximumWrapsThroughZero) {
    ASSERT_EQ(m_ramp->put_Seed(7), S_OK);
    Bounds({50000, 5000, 8000, 65535}, {10000, 5000, 8000, 65535});
    bool upper = false, lower = false;
    Lcg48 lcg(7);
    for (const zoltHSVA& c : Generate(400)) {
        EXPECT_TRUE(c.H >= 50000 || c.H < 10000) << c.H;
        EXPECT_LT(c.H, 60000);
        // The arc is 20000 wide, 10000 up to the top of the circle and 10000 past it. An offset of
        // 15000 gives 65000 % 60000 = 5000. The ramp takes one step per colour here, so this line
        // must stay the loop's sole call of Step.
        EXPECT_EQ(c.H, (50000 + lcg.Step() % 20000) % 60000);
        upper |= c.H >= 50000;
        lower |= c.H < 10000;
    }
    EXPECT_TRUE(upper && lower);

    // 60000 and 0 are one point of the circle: an arc of no width, that hue.
    Bounds({60000, 5000, 8000, 65535}, {0, 5000, 8000, 65535});
    for (const zoltHSVA& c : Generate(250))
        EXPECT_EQ(c.H, 0);
}

TEST_F(RandomHSVRampTest, LoadedBoundsOffTheCircleAreRefused) {
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), int16_t(2)), S_OK);
    ASSERT_EQ(ZKR::SaveColorSpace(stream.Get(), EngineSpace(zoltZKRColorSpaceRGB).Get()), S_OK);
    // Four words of the minimum, then four of the maximum, each in H, S, V, A order. The loop
    // variable's type matters: QonStreamWrite must see 16-bit values, or the words would take up a
    // different number of bytes.
    for (uint16_t w : {65535, 0, 0, 65535, 0, 10000, 10000, 65535})
        ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), w), S_OK);
    ASSERT_EQ(Qon::QonStreamWrite(stream.Get(), uint32_t(1)), S_OK);
    Rewind(stream.Get());
    // The setters refuse a hue above the circle, so a hand-written stream is the way to get one
    // into the ramp. Loading does not check it; CreateColors does.
    ASSERT_EQ(QueryAs<IPersistStream>(m_ramp.Get())->Load(stream.Get()), S_OK);
    zoltHSVA min{};
    ASSERT_EQ(m_ramp->get_MinHSV(&min), S_OK);
    EXPECT_EQ(min.H, 65535);  // loaded as stored
    ExpectReport("zoltHSVA::validate(hSVA)");
    ComPtr<IZKRColorArray> colors;
    EXPECT_EQ(m_ramp->CreateColors(3, colors.Put()), E_INVALIDARG);
    EXPECT_EQ(colors, nullptr);
}

TEST_F(RandomHSVRampTest, ValueFloorRisesAfterTheFirstDarkColour) {
    ASSERT_EQ(m_ramp->put_Seed(99), S_OK);
    Bounds({0, 0, 0, 65535}, {60000, 10000, 10000, 65535});
    const auto colors = Generate(600);
    size_t firstDark = colors.size();
    for (size_t i = 0; i < colors.size(); ++i)
        if (colors[i].V < 1000) {
            firstDark = i;
            break;
        }
    ASSERT_LT(firstDark, colors.size()) << "the seed never drew a dark colour";
    for (size_t i = firstDark + 1; i < colors.size(); ++i)
        EXPECT_GE(colors[i].V, 3000) << i;

    // With an upper value below 3000 the floor stops there: every later value is it.
    Bounds({0, 0, 0, 65535}, {60000, 10000, 2000, 65535});
    const auto low = Generate(300);
    firstDark = low.size();
    for (size_t i = 0; i < low.size(); ++i)
        if (low[i].V < 1000) {
            firstDark = i;
            break;
        }
    ASSERT_LT(firstDark, low.size());
    for (size_t i = firstDark + 1; i < low.size(); ++i)
        EXPECT_EQ(low[i].V, 2000) << i;
}

TEST_F(RandomHSVRampTest, ValueFloorFromLowBoundsOfExactly1000And2000) {
    // A low value of 1000 rises to 3000 after the first value below 2000; a
    // low value of 2000 after the first value below 3000.
    struct Case {
        uint16_t lowV;
        uint16_t raisesBelow;
    };
    // With the low value of 0 in the test above, the three cases share a pattern: the trigger is
    // the low value plus 1000, and the new floor is 3000.
    for (const Case c : {Case{1000, 2000}, Case{2000, 3000}}) {
        SCOPED_TRACE(c.lowV);
        ASSERT_EQ(m_ramp->put_Seed(4242), S_OK);
        Bounds({0, 0, c.lowV, 65535}, {60000, 10000, 10000, 65535});
        const auto colors = Generate(400);
        size_t first = colors.size();
        for (size_t i = 0; i < colors.size(); ++i) {
            ASSERT_GE(colors[i].V, c.lowV) << i;
            if (colors[i].V < c.raisesBelow) {
                first = i;
                break;
            }
        }
        ASSERT_LT(first, colors.size()) << "the seed never drew a value that raises the floor";
        for (size_t i = first + 1; i < colors.size(); ++i)
            ASSERT_GE(colors[i].V, 3000) << i;
    }
}

std::vector<std::array<double, 3>> LabsOf(IZKRColorArray* colors) {
    std::vector<std::array<double, 3>> labs;
    for (const auto& c : ColorsOf(colors)) {
        ComPtr<IZKRColor> lab;
        EXPECT_EQ(c->ConvertToType(zoltZKRColorSpaceLab, lab.Put()), S_OK);
        USHORT w[4];
        EXPECT_EQ(QueryAs<IZKRLabColor>(lab.Get())->get_Lab(&w[0], &w[1], &w[2], &w[3]), S_OK);
        // L's word spans 0 to 100. For a and b, 257 words make one unit: 0 is -128, 32896 is 0 and
        // 65535 is 127.
        labs.push_back({w[0] * 100.0 / 65535.0, w[1] / 257.0 - 128.0, w[2] / 257.0 - 128.0});
    }
    return labs;
}

double Distance(const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::sqrt(std::pow(p[0] - q[0], 2) + std::pow(p[1] - q[1], 2) +
                     std::pow(p[2] - q[2], 2));
}

TEST_F(RandomHSVRampTest, ShortListsKeepTheirColoursApartInLab) {
    // Three saturated colours 127 apart (130 - 3) exist in plenty round the
    // hue circle (red, green and blue lie 175 and more apart), so the spacing
    // holds without 50 rejections in a row lowering it.
    Bounds({0, 10000, 10000, 65535}, {60000, 10000, 10000, 65535});
    for (int seed : {0, 1, 2, 3, 4, 5}) {
        ASSERT_EQ(m_ramp->put_Seed(seed), S_OK);
        ComPtr<IZKRColorArray> colors;
        ASSERT_EQ(m_ramp->CreateColors(3, colors.Put()), S_OK);
        const auto labs = LabsOf(colors.Get());
        ASSERT_EQ(labs.size(), 3u);
        for (size_t i = 0; i < labs.size(); ++i)
            for (size_t j = i + 1; j < labs.size(); ++j)
                EXPECT_GE(Distance(labs[i], labs[j]), 127.0)
                    << "seed " << seed << ": " << i << ", " << j;
    }
    // Without the spacing (200 colours and more) neighbours come as drawn.
    ASSERT_EQ(m_ramp->put_Seed(0), S_OK);
    // Hues 0 to 99 of 60000 cover about 0.6 of a degree, so two colours drawn without spacing are
    // nearly the same.
    Bounds({0, 10000, 10000, 65535}, {100, 10000, 10000, 65535});
    ComPtr<IZKRColorArray> many;
    ASSERT_EQ(m_ramp->CreateColors(200, many.Put()), S_OK);
    const auto labs = LabsOf(many.Get());
    EXPECT_LT(Distance(labs[0], labs[1]), 1.0);
}

TEST_F(RandomHSVRampTest, SpacingGivesWayWhenColoursCannotBeKeptApart) {
    // Hues 0 to 10 are all but one colour: every run of 50 rejections lowers
    // the spacing by one until it accepts anything.
    ASSERT_EQ(m_ramp->put_Seed(11), S_OK);
    Bounds({0, 10000, 10000, 65535}, {10, 10000, 10000, 65535});
    // 150 is below the limit of 200, so spacing applies. There are ten possible hues, so 150
    // colours must repeat some, and the ramp has to accept a distance of 0 or it could not finish.
    const auto colors = Generate(150);
    ASSERT_EQ(colors.size(), 150u);
    for (const zoltHSVA& c : colors)
        EXPECT_LT(c.H, 10);
}

TEST_F(RandomHSVRampTest, BoundsAndCountsAreChecked) {
    ExpectReport("zoltHSVA::validate(hSVA)");
    EXPECT_EQ(m_ramp->put_MinHSV({60001, 0, 0, 0}), E_INVALIDARG);
    ExpectReport("zoltHSVA::validate(hSVA)");
    EXPECT_EQ(m_ramp->put_MaxHSV({0, 0, 10001, 0}), E_INVALIDARG);
    zoltHSVA min{};
    ASSERT_EQ(m_ramp->get_MinHSV(&min), S_OK);
    EXPECT_EQ(min, (zoltHSVA{0, 0, 0, 65535}));  // unchanged
    // The top of each range is itself allowed, and alpha takes 0 as well as 65535.
    EXPECT_EQ(m_ramp->put_MinHSV({60000, 10000, 10000, 0}), S_OK);
    EXPECT_EQ(m_ramp->put_MinHSV({60000, 10000, 10000, 65535}), S_OK);

    ComPtr<IZKRColorArray> colors;
    for (int n : {0, -1, 65537}) {
        ExpectReport("nColors > 0 && nColors <= ZKRColorArray::c_MaxColorCount");
        EXPECT_EQ(m_ramp->CreateColors(n, colors.Put()), E_INVALIDARG) << n;
        EXPECT_EQ(colors, nullptr);
    }
    ASSERT_EQ(m_ramp->CreateColors(65536, colors.Put()), S_OK);
    int count = 0;
    ASSERT_EQ(colors->get_Count(&count), S_OK);
    EXPECT_EQ(count, 65536);
}

TEST_F(RandomHSVRampTest, SameInputsGiveTheSameColoursAfterSaveAndLoad) {
    ASSERT_EQ(m_ramp->put_Seed(-5), S_OK);
    Bounds({10000, 2000, 4000, 100}, {30000, 9000, 9500, 60000});
    const auto first = Generate(20);
    // Below 200 colours the spacing takes part, so the rejected draws must repeat exactly as well.
    EXPECT_EQ(Generate(20), first);

    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(Qon::SaveObject(stream.Get(), m_ramp.Get()), S_OK);
    Rewind(stream.Get());
    ComPtr<IZKRRandomHSVColorRamp> loaded;
    ASSERT_EQ(Qon::LoadObjectAs<IZKRRandomHSVColorRamp>(stream.Get(), loaded.Put()), S_OK);
    int seed = 0;
    ASSERT_EQ(loaded->get_Seed(&seed), S_OK);
    // The seed is stored as an unsigned 32-bit word, as LoadedBoundsOffTheCircleAreRefused writes
    // it, so a negative one shows that the sign survives.
    EXPECT_EQ(seed, -5);
    // Generate works on m_ramp, so swapping in the loaded ramp compares its colours with the
    // original's.
    m_ramp = loaded;
    EXPECT_EQ(Generate(20), first);
    for (const zoltHSVA& c : first) {
        EXPECT_TRUE(c.H >= 10000 && c.H < 30000);
        EXPECT_TRUE(c.S >= 2000 && c.S < 9000);
        EXPECT_TRUE(c.A >= 100 && c.A < 60000);
    }
}

TEST_F(RandomHSVRampTest, ColoursAreDeliveredInTheRampSpace) {
    ASSERT_EQ(m_ramp->put_Seed(3), S_OK);
    ASSERT_EQ(m_ramp->putref_ColorSpace(EngineSpace(zoltZKRColorSpaceLab).Get()), S_OK);
    ComPtr<IZKRColorArray> colors;
    ASSERT_EQ(m_ramp->CreateColors(3, colors.Put()), S_OK);
    for (const auto& c : ColorsOf(colors.Get()))
        EXPECT_EQ(ModelOf(c.Get()), zoltZKRColorSpaceLab);
}

TEST_F(RandomHSVRampTest, FailingWorkingColourEndsTheCall) {
    ScopedClassFactory factory;
    // The factory is replaced after SetUp has made the ramp, so the failure strikes inside
    // CreateColors, which asks for its working colour through CreateColor6. The error code must
    // come back unchanged, with no array.
    factory->color6Result = E_OUTOFMEMORY;
    ComPtr<IZKRColorArray> colors;
    EXPECT_EQ(m_ramp->CreateColors(3, colors.Put()), E_OUTOFMEMORY);
    EXPECT_EQ(colors, nullptr);
}

}  // namespace
