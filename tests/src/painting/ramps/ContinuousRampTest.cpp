// The continuous colour ramp: parts, evaluation, generation, persistence.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RampTestSupport.h"
#include "engine/Results.h"
#include "engine/color/ColorSpacePersist.h"
#include "qoncore/Stream.h"

namespace {

using namespace zolt::test;

// Exercises a colour ramp built from parts, each blending from one colour to another between its
// own start position and the next part's start, or 1 for the last. Tests add parts through the
// fixture's Append helpers and sample them through At or RedAt; sampling picks the part, blends
// either component by component or around a hue circle, and brings the result into the ramp's
// colour space. The first part has to start at 0 and later ones may not go back, so tests that
// reuse a ramp empty it first. Streams written by hand cover the loads that must fail.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class ContinuousRampTest : public ModuleTest {
protected:
    // Puts the arguments that vary most first and defaults the rest to a non-polar part without a
    // space of its own. Space and direction are plain ints so that tests can pass values such as
    // 99 and 7, which the ramp has to refuse or ignore.
    HRESULT Append(IZKRColor* from, IZKRColor* to, double start, short polar = 0, int space = 0,
                   int direction = 0, IZKRColorSpace* partSpace = nullptr) {
        return m_ramp->AppendPart(partSpace, from, to, start, polar, zoltZKRColorSpaceType(space),
                                  zoltZKRPolarDirection(direction));
    }
    // Red word of a grey-free ramp of red ramps: from and to differ in red only.
    HRESULT AppendRed(uint16_t from, uint16_t to, double start) {
        return Append(RgbWords(from, 0, 0).Get(), RgbWords(to, 0, 0).Get(), start);
    }
    // On an expected failure the returned pointer stays null, which callers compare against to see
    // that no colour was handed out.
    ComPtr<IZKRColor> At(double position, HRESULT expected = S_OK) {
        ComPtr<IZKRColor> color;
        EXPECT_EQ(m_ramp->ColorAt(position, color.Put()), expected) << position;
        return color;
    }
    // A null colour reads as 0, so a failed evaluation is recorded by At and the test goes on
    // instead of crashing.
    uint16_t RedAt(double position) {
        ComPtr<IZKRColor> c = At(position);
        return c ? WordsOf(c.Get())[0] : 0;
    }
    int Count() {
        int n = -1;
        EXPECT_EQ(m_ramp->get_Count(&n), S_OK);
        return n;
    }
    void UseSpace(zoltZKRColorSpaceType type) {
        ASSERT_EQ(m_ramp->putref_ColorSpace(EngineSpace(type).Get()), S_OK);
    }

    void SetUp() override {
        ModuleTest::SetUp();
        m_ramp = Create<IZKRContinuousColorRamp>(CLSID_ZKRContinuousColorRamp);
    }
    void TearDown() override {
        m_ramp = nullptr;
        ModuleTest::TearDown();
    }

    ComPtr<IZKRContinuousColorRamp> m_ramp;
};

TEST_F(ContinuousRampTest, NewRampIsEmptyInTheDefaultSpace) {
    VARIANT_BOOL empty = VARIANT_FALSE;
    EXPECT_EQ(m_ramp->get_IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, VARIANT_TRUE);
    // The answer comes twice, through the out parameter and as S_OK or S_FALSE, so a null pointer
    // is accepted here, unlike in the other getters.
    EXPECT_EQ(m_ramp->get_IsEmpty(nullptr), S_OK);
    zoltZKRColorRampType type;
    ASSERT_EQ(m_ramp->get_Type(&type), S_OK);
    EXPECT_EQ(type, zoltZKRColorRampContinuous);
    int lo = -1, hi = -1;
    ASSERT_EQ(m_ramp->ColorCountRange(&lo, &hi), S_OK);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    ComPtr<IZKRColorSpace> space;
    ASSERT_EQ(m_ramp->get_ColorSpace(space.Put()), S_OK);
    // Compared by pointer: the ramp holds the engine's shared RGB space and not a copy.
    EXPECT_EQ(space.Get(), EngineSpace(zoltZKRColorSpaceRGB).Get());

    ASSERT_EQ(AppendRed(0, 1, 0.0), S_OK);
    EXPECT_EQ(m_ramp->get_IsEmpty(&empty), S_FALSE);
    EXPECT_EQ(empty, VARIANT_FALSE);
    ASSERT_EQ(m_ramp->ColorCountRange(&lo, &hi), S_OK);
    // One part is enough to give the full range: at least 2 colours, one for each end, and at most
    // the 65536 that a colour array takes.
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 65536);
}

TEST_F(ContinuousRampTest, RampBaseChecksItsArguments) {
    ExpectReport("pType");
    EXPECT_EQ(m_ramp->get_Type(nullptr), E_POINTER);
    int n = 0;
    ExpectReport("pnColorsMin");
    EXPECT_EQ(m_ramp->ColorCountRange(nullptr, &n), E_POINTER);
    ExpectReport("pnColorsMax");
    EXPECT_EQ(m_ramp->ColorCountRange(&n, nullptr), E_POINTER);
    ExpectReport("pColorSpace");
    EXPECT_EQ(m_ramp->putref_ColorSpace(nullptr), E_POINTER);
    ExpectReport("ppColorSpace");
    EXPECT_EQ(m_ramp->get_ColorSpace(nullptr), E_POINTER);
    // Null out pointer: refused before any generation is tried (no emptiness report).
    ExpectReport("ppColors");
    EXPECT_EQ(m_ramp->CreateColors(5, nullptr), E_POINTER);
    ExpectReport("pClassID");
    EXPECT_EQ(QueryAs<IPersistStream>(m_ramp.Get())->GetClassID(nullptr), E_POINTER);

    // Handing in the space already held changes no reference.
    ComPtr<IZKRColorSpace> held;
    ASSERT_EQ(m_ramp->get_ColorSpace(held.Put()), S_OK);
    // AddRef returns the new count and the Release undoes it at once, so both readings are taken
    // in the same way and can be compared.
    const ULONG before = held->AddRef();
    held->Release();
    EXPECT_EQ(m_ramp->putref_ColorSpace(held.Get()), S_OK);
    const ULONG after = held->AddRef();
    held->Release();
    EXPECT_EQ(after, before);
}

TEST_F(ContinuousRampTest, AppendPartChecksInOrder) {
    // The refused rows mostly carry faults for the later checks too, so the single report shows
    // which check comes first: the colours, the start, the interpolation space, then the
    // direction. Any non-zero polar value, 1 or -1, turns the last two checks on. NaN needs its
    // own row because it compares false with everything, so a plain less-than test would let it
    // in. A start equal to the previous one is allowed.
    struct Case {
        const char* report;  // the one report expected, or null
        HRESULT expected;
        bool nullFrom, nullTo;
        double start;
        short polar;
        int space, direction;
    };
    // Run against a ramp holding parts at 0 and 0.5.
    const Case cases[] = {
        {"pColorFrom", E_POINTER, true, true, 0.4, 1, 99, 7},
        {"pColorTo", E_POINTER, false, true, 0.4, 1, 99, 7},
        {"startPosition is less than previous.", E_INVALIDARG, false, false, 0.4, 1, 99, 7},
        {"startPosition is less than previous.", E_INVALIDARG, false, false, kNaN, 0, 0, 0},
        {"Invalid interpolationSpace", E_INVALIDARG, false, false, 0.5, -1, 99, 7},
        {"Invalid interpolationSpace", E_INVALIDARG, false, false, 0.5, 1, 5, 0},
        {"Invalid polarDirection", E_INVALIDARG, false, false, 0.5, 1, 6, 3},
        {nullptr, S_OK, false, false, 0.5, 0, 99, 7},  // non-polar keeps what it is given
        {nullptr, S_OK, false, false, 0.5, 1, 4, 2},
    };
    ASSERT_EQ(AppendRed(0, 1, 0.0), S_OK);
    ASSERT_EQ(AppendRed(0, 1, 0.5), S_OK);
    for (const Case& c : cases) {
        // Taken anew for each case because accepted rows make the ramp longer; a refused part must
        // leave the count as it was.
        const int before = Count();
        if (c.report)
            ExpectReport(c.report);
        ComPtr<IZKRColor> from = c.nullFrom ? nullptr : RgbWords(1, 1, 1);
        ComPtr<IZKRColor> to = c.nullTo ? nullptr : RgbWords(2, 2, 2);
        EXPECT_EQ(Append(from.Get(), to.Get(), c.start, c.polar, c.space, c.direction), c.expected)
            << (c.report ? c.report : "accepted");
        EXPECT_EQ(Count(), before + (c.expected == S_OK ? 1 : 0));
    }
    IZKRColorSpace* space = nullptr;
    IZKRColor *from = nullptr, *to = nullptr;
    double start = 0;
    short polar = 0;
    zoltZKRColorSpaceType interpolation;
    zoltZKRPolarDirection direction;
    // Parts 0 and 1 come from the setup, so index 2 is the first accepted row, the non-polar one.
    // Its 99 and 7 are stored unchanged because nothing checks them without the polar flag.
    ASSERT_EQ(m_ramp->GetPartAt(2, &space, &from, &to, &start, &polar, &interpolation, &direction),
              S_OK);
    EXPECT_EQ(interpolation, 99);
    EXPECT_EQ(direction, 7);
    EXPECT_EQ(space, EngineSpace(zoltZKRColorSpaceRGB).Get());  // no own space: the ramp's
    // The returned interfaces each carry a reference that the caller must release.
    space->Release();
    from->Release();
    to->Release();
}

TEST_F(ContinuousRampTest, FirstPartStartsAtZero) {
    // The start must equal 0 without tolerance, so even -0.0001 fails, and NaN fails because it is
    // unequal to everything.
    for (double start : {0.5, -0.0001, kNaN}) {
        ExpectReport("startPosition != 0 for the first color part.");
        EXPECT_EQ(AppendRed(0, 1, start), E_INVALIDARG);
    }
    EXPECT_EQ(Count(), 0);
}

TEST_F(ContinuousRampTest, GetPartAtChecksPointersThenIndex) {
    ASSERT_EQ(AppendRed(0, 1, 0.0), S_OK);
    IZKRColorSpace* space = nullptr;
    IZKRColor *from = nullptr, *to = nullptr;
    double start = 0;
    short polar = 0;
    zoltZKRColorSpaceType interpolation;
    zoltZKRPolarDirection direction;
    ExpectReport("ppColorSpace");
    EXPECT_EQ(m_ramp->GetPartAt(0, nullptr, &from, &to, &start, &polar, &interpolation, &direction),
              E_POINTER);
    ExpectReport("pPolarDirection");
    EXPECT_EQ(m_ramp->GetPartAt(0, &space, &from, &to, &start, &polar, &interpolation, nullptr),
              E_POINTER);
    // With one part held, these are the nearest indexes outside the valid range on either side.
    for (int index : {-1, 1}) {
        ExpectReport("index is out of bounds");
        EXPECT_EQ(m_ramp->GetPartAt(index, &space, &from, &to, &start, &polar, &interpolation,
                                    &direction),
                  E_INVALIDARG);
    }
    // None of the refused calls above has written to this pointer.
    EXPECT_EQ(from, nullptr);
}

TEST_F(ContinuousRampTest, PartSelectionAndClamping) {
    // The first part ends where the second starts, so its length is 0.5 and position 0.25 is
    // halfway. At 0.5 the second part already applies, which makes the colour jump from just under
    // 10000 to 20000.
    ASSERT_EQ(AppendRed(0, 10000, 0.0), S_OK);
    ASSERT_EQ(AppendRed(20000, 30000, 0.5), S_OK);
    EXPECT_EQ(RedAt(0.25), 5000);   // first part, t 0.5
    EXPECT_EQ(RedAt(0.5), 20000);   // second part, t 0
    EXPECT_EQ(RedAt(0.75), 25000);  // second part, t 0.5
    EXPECT_EQ(RedAt(1.7), 30000);   // clamped to 1
    EXPECT_EQ(RedAt(-3.0), 0);      // clamped to 0
    EXPECT_EQ(RedAt(std::numeric_limits<double>::infinity()), 30000);

    // The earlier part at 0.5 now has length zero and is passed over. The first part still ends at
    // 0.5, so 0.4 gives 0.4 / 0.5 = 0.8 of 10000.
    ASSERT_EQ(AppendRed(40000, 50000, 0.5), S_OK);  // a second start at 0.5 wins from there on
    EXPECT_EQ(RedAt(0.5), 40000);
    EXPECT_EQ(RedAt(0.4), 8000);  // first part, t 0.8
    EXPECT_EQ(RedAt(0.75), 45000);
}

TEST_F(ContinuousRampTest, PartOfLengthZeroEndsWithItsToColour) {
    ASSERT_EQ(AppendRed(0, 10000, 0.0), S_OK);
    ASSERT_EQ(AppendRed(60000, 65000, 1.0), S_OK);
    // The last part runs from 1 to 1, so there is no distance to divide by; it yields its end
    // colour, 65000, and not its start.
    EXPECT_EQ(RedAt(1.0), 65000);
    EXPECT_EQ(RedAt(0.999), 9990);
}

TEST_F(ContinuousRampTest, EvaluationFailures) {
    ExpectReport("Color Ramp is empty.");
    EXPECT_EQ(At(0.3, E_FAIL), nullptr);
    ASSERT_EQ(AppendRed(0, 1, 0.0), S_OK);
    ExpectReport("position is NaN.");
    EXPECT_EQ(At(kNaN, E_INVALIDARG), nullptr);
    ExpectReport("ppColor");
    EXPECT_EQ(m_ramp->ColorAt(0.5, nullptr), E_POINTER);
}

TEST_F(ContinuousRampTest, CreateColorsSamplesEvenlyFromZeroToOne) {
    // The native interface offers CreateColorsEx, which returns the result code and the array as a
    // pair instead of through an out parameter.
    ComPtr<Ostrivel::ICPPZKRColorRamp> native = QueryAs<Ostrivel::ICPPZKRColorRamp>(m_ramp.Get());
    ASSERT_TRUE(native);
    ExpectReport("Color Ramp is empty.");
    ComPtr<IZKRColorArray> colors;
    EXPECT_EQ(m_ramp->CreateColors(2, colors.Put()), E_FAIL);
    EXPECT_EQ(colors, nullptr);

    ASSERT_EQ(AppendRed(0, 60000, 0.0), S_OK);
    ExpectReport("nColors >= 2");
    EXPECT_EQ(m_ramp->CreateColors(1, colors.Put()), E_INVALIDARG);
    ExpectReport("nColors <= ZKRColorArray::c_MaxColorCount");
    auto [hr, none] = native->CreateColorsEx(65537, zoltZKRColorIntentPerceptual, true,
                                             zoltZKRColorRuleDefault, zoltZKRColorQualityNormal);
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(none, nullptr);

    ASSERT_EQ(m_ramp->CreateColors(2, colors.Put()), S_OK);
    auto list = ColorsOf(colors.Get());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(WordsOf(list[0].Get())[0], 0);
    EXPECT_EQ(WordsOf(list[1].Get())[0], 60000);
    ASSERT_EQ(m_ramp->CreateColors(5, colors.Put()), S_OK);
    list = ColorsOf(colors.Get());
    ASSERT_EQ(list.size(), 5u);
    // Five colours lie at i / 4, both ends included, so red climbs by 60000 / 4 = 15000 a step.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(WordsOf(list[i].Get())[0], 15000 * i);
}

TEST_F(ContinuousRampTest, ComponentBlendRoundsHalfUp) {
    // Red rises while green falls over the same range: both must round 32767.5 up to 32768,
    // whatever the direction of change.
    ASSERT_EQ(Append(RgbWords(0, 65535, 100).Get(), RgbWords(65535, 0, 101).Get(), 0.0), S_OK);
    const auto w = WordsOf(At(0.5).Get());
    EXPECT_EQ(w[0], 32768);  // truncate(32767.5 + 0.5)
    EXPECT_EQ(w[1], 32768);
    EXPECT_EQ(w[2], 101);  // 100.5 + 0.5
}

TEST_F(ContinuousRampTest, EightBitComponentBlendRoundsHalfUp) {
    // CMYK stores bytes: C 100 to 101 at the middle is truncate(100.5 + 0.5).
    UseSpace(zoltZKRColorSpaceCMYK);
    ComPtr<IZKRColor> from, to;
    ASSERT_EQ(ZKR::CreateCMYKColor8(100, 0, 50, 7, 255, from.Put()), S_OK);
    ASSERT_EQ(ZKR::CreateCMYKColor8(101, 3, 50, 7, 255, to.Put()), S_OK);
    ASSERT_EQ(Append(from.Get(), to.Get(), 0.0), S_OK);
    ComPtr<IZKRColor> mid = At(0.5);
    ASSERT_TRUE(mid);
    BYTE cmyk[4] = {};
    // The ramp space was set to CMYK, so the result still offers the CMYK interface and its byte
    // components can be read directly.
    ASSERT_EQ(QueryAs<IZKRCMYKColor>(mid.Get())->get_Components(cmyk), S_OK);
    EXPECT_EQ(cmyk[0], 101);
    EXPECT_EQ(cmyk[1], 2);  // 1.5 + 0.5
    EXPECT_EQ(cmyk[2], 50);
    EXPECT_EQ(cmyk[3], 7);
}

TEST_F(ContinuousRampTest, ComponentBlendReadsBothEndsInOneModel) {
    // Without new RGB colours from the engine, the converted ends are kept:
    // an HSV "from" and an RGB "to". The "to" end is brought into HSV first.
    ScopedClassFactory factory;
    factory->colorOfKindResult = E_FAIL;
    ASSERT_EQ(Append(HsvColor(0, 10000, 10000).Get(), RgbWords(0, 0, 65535).Get(), 0.0), S_OK);
    ComPtr<IZKRColor> mid = At(0.5);
    ASSERT_TRUE(mid);
    EXPECT_EQ(ModelOf(mid.Get()), zoltZKRColorSpaceHSV);
    // Blue has hue 40000 on a circle of 60000. This part is not polar, so hue is blended as an
    // ordinary number: halfway between 0 and 40000 is 20000, although the way through 50000 would
    // be shorter.
    EXPECT_EQ(HsvaOf(mid.Get()), (zoltHSVA{20000, 10000, 10000, 65535}));  // red to blue: green
}

TEST_F(ContinuousRampTest, ComponentBlendRefusesMismatchedStorage) {
    UseSpace(zoltZKRColorSpaceLab);
    ComPtr<ForwardingColor> odd = MakeComObject<ForwardingColor>(LabWords(1, 2, 3).Get());
    odd->keepModelInSpaces = true;
    // Makes the two ends disagree about their number of components although both are Lab, which
    // the component blend must refuse with a report.
    odd->countOverride = 3;
    ASSERT_EQ(Append(LabWords(4, 5, 6).Get(), odd.Get(), 0.0), S_OK);
    ExpectReport("Unsupported color format.");
    EXPECT_EQ(At(0.5, E_FAIL), nullptr);
}

// Two hues on a circle of 60000 units, the direction to run and the hue expected at t. Direction 0
// takes the shorter way, 1 increases and 2 decreases.
struct HueCase {
    uint16_t h1, h2;
    int direction;
    double t;
    uint16_t expected;
};

TEST_F(ContinuousRampTest, HsvPolarBlendRunsTheChosenWayRound) {
    // Increasing from 20000 to 10000 means running to 70000, so the middle is 45000. Decreasing
    // from 10000 to 20000 means running to -40000; the middle, -15000, is brought back by 60000 to
    // 45000. The shorter way from 10000 to 50000 goes down by 20000, and three quarters of that
    // gives -5000, hence 55000.
    const HueCase cases[] = {
        {50000, 10000, 0, 0.5, 60000},  // increasing through 60000, not wrapped to 0
        {10000, 50000, 0, 0.75, 55000},
        {20000, 10000, 1, 0.5, 45000},
        {10000, 20000, 2, 0.5, 45000},
        {10000, 40000, 0, 0.5, 25000},  // exactly half the circle: increasing
        {40000, 10000, 0, 0.5, 55000},
        {10000, 20000, 0, 0.5, 15000},
    };
    for (const HueCase& c : cases) {
        // Each case needs an empty ramp, or sampling would meet the parts of earlier cases as
        // well.
        ASSERT_EQ(m_ramp->RemoveAll(), S_OK);
        ASSERT_EQ(Append(HsvColor(c.h1, 10000, 10000).Get(), HsvColor(c.h2, 10000, 10000).Get(),
                         0.0, 1, zoltZKRColorSpaceHSV, c.direction),
                  S_OK);
        ComPtr<IZKRColor> color = At(c.t);
        ASSERT_TRUE(color);
        EXPECT_EQ(HsvaOf(color.Get()), (zoltHSVA{c.expected, 10000, 10000, 65535}))
            << c.h1 << " to " << c.h2 << " direction " << c.direction;
    }
}

TEST_F(ContinuousRampTest, HueBlendRoundsFractionsToTheNearestUnit) {
    // floor(x + 0.5): hue 10000 to 10003 at 0.5 is 10001.5, so 10002; at
    // 0.25 every component lies three quarters past a whole unit.
    ASSERT_EQ(Append(HsvColor(10000, 5000, 8000, 1000).Get(),
                     HsvColor(10003, 5003, 8001, 1003).Get(), 0.0, 1, zoltZKRColorSpaceHSV),
              S_OK);
    EXPECT_EQ(HsvaOf(At(0.5).Get()), (zoltHSVA{10002, 5002, 8001, 1002}));
    // Value moves by a quarter of 1 to 8000.25 and goes down to 8000, while 10000.75, 5000.75 and
    // 1000.75 go up.
    EXPECT_EQ(HsvaOf(At(0.25).Get()), (zoltHSVA{10001, 5001, 8000, 1001}));
}

TEST_F(ContinuousRampTest, HsvPolarBlendGivesAGreyTheOtherHue) {
    // A grey given in RGB has no hue: the blend keeps red's.
    ASSERT_EQ(Append(HsvColor(5000, 10000, 10000).Get(), RgbWords(32768, 32768, 32768).Get(), 0.0,
                     1, zoltZKRColorSpaceHSV),
              S_OK);
    // The grey has saturation 0 and value 5000, so halfway gives saturation 5000 and value 7500
    // while the hue stays at 5000.
    EXPECT_EQ(HsvaOf(At(0.5).Get()), (zoltHSVA{5000, 5000, 7500, 65535}));
    // Even at the grey end the borrowed hue remains, so no jump in hue appears as the position
    // reaches 1.
    EXPECT_EQ(HsvaOf(At(1.0).Get()).H, 5000);
    // The same the other way round.
    ASSERT_EQ(m_ramp->RemoveAll(), S_OK);
    ASSERT_EQ(Append(RgbWords(32768, 32768, 32768).Get(), HsvColor(5000, 10000, 10000).Get(), 0.0,
                     1, zoltZKRColorSpaceHSV),
              S_OK);
    EXPECT_EQ(HsvaOf(At(0.0).Get()).H, 5000);
    // A grey given as HSV keeps its own hue, 30000: the hue blends towards it.
    ASSERT_EQ(m_ramp->RemoveAll(), S_OK);
    ASSERT_EQ(Append(HsvColor(5000, 10000, 10000).Get(), HsvColor(30000, 0, 5000).Get(), 0.0, 1,
                     zoltZKRColorSpaceHSV),
              S_OK);
    // From 5000 to 30000 is 25000 upwards, less than half the circle, so the middle is 5000 +
    // 12500 = 17500. Having no saturation is therefore not enough to lose the hue; the grey must
    // also have come from a model without one.
    EXPECT_EQ(HsvaOf(At(0.5).Get()).H, 17500);
}

TEST_F(ContinuousRampTest, HuePolarBlendTakesColoursWithoutTheModelInterface) {
    // A "from" colour that reports HSV but offers no IZKRHSVColor is carried
    // over into a new HSV colour instead of being used through a null interface.
    ComPtr<ForwardingColor> hsvLike =
        MakeComObject<ForwardingColor>(HsvColor(10000, 10000, 10000).Get());
    hsvLike->keepModelInSpaces = true;
    ASSERT_EQ(
        Append(hsvLike.Get(), HsvColor(20000, 10000, 10000).Get(), 0.0, 1, zoltZKRColorSpaceHSV),
        S_OK);
    // The hue halfway between 10000 and 20000 shows that the first colour's values survived being
    // carried over.
    EXPECT_EQ(HsvaOf(At(0.5).Get()), (zoltHSVA{15000, 10000, 10000, 65535}));
}

TEST_F(ContinuousRampTest, HueModelPolarBlendUsesTheSecondHueModel) {
    ComPtr<IZKRColor> from = NewColor(zoltZKRColorSpaceHLS), to = NewColor(zoltZKRColorSpaceHLS);
    ASSERT_EQ(QueryAs<IZKRType4Color>(from.Get())->put_Components(50000, 5000, 10000, 65535), S_OK);
    ASSERT_EQ(QueryAs<IZKRType4Color>(to.Get())->put_Components(10000, 3000, 0, 65535), S_OK);
    // Hue takes the shorter way, from 50000 up to 70000, so the middle is 60000, left as it is and
    // not wrapped to 0. Had the unsaturated end taken over the other hue, the result would be
    // 50000.
    ASSERT_EQ(Append(from.Get(), to.Get(), 0.0, 1, zoltZKRColorSpaceHLS), S_OK);
    ComPtr<IZKRColor> mid = At(0.5);
    USHORT c[4] = {};
    ASSERT_EQ(QueryAs<IZKRType4Color>(mid.Get())->get_Components(&c[0], &c[1], &c[2], &c[3]), S_OK);
    // No grey rule in this model: the unsaturated end's hue 10000 counts.
    EXPECT_EQ(c[0], 60000);
    EXPECT_EQ(c[1], 4000);
    EXPECT_EQ(c[2], 5000);
}

// Lab words of lightness L and chroma `chroma` at `degrees`.
ComPtr<IZKRColor> LabPolar(double L, double chroma, double degrees) {
    const double h = degrees * std::acos(-1.0) / 180.0;
    // A Lab a or b value is stored as (v + 128) * 257, so 0 becomes the word 32896. Values must
    // stay within -128 to 127: 127 gives exactly 65535 and anything above would no longer fit the
    // word.
    auto word = [](double v) { return uint16_t(std::lround((v + 128.0) * 257.0)); };
    return LabWords(uint16_t(std::lround(L / 100.0 * 65535.0)), word(chroma * std::cos(h)),
                    word(chroma * std::sin(h)));
}

// Undoes the word encoding of LabPolar. Rounding to a word costs at most about 0.002 in a or b, so
// callers compare with a tolerance.
std::array<double, 3> LabOf(IZKRColor* color) {
    USHORT w[4] = {};
    EXPECT_EQ(QueryAs<IZKRLabColor>(color)->get_Lab(&w[0], &w[1], &w[2], &w[3]), S_OK);
    return {w[0] * 100.0 / 65535.0, w[1] / 257.0 - 128.0, w[2] / 257.0 - 128.0};
}

TEST_F(ContinuousRampTest, LabPolarBlendFromGrey) {
    UseSpace(zoltZKRColorSpaceLab);
    // Grey (hue angle atan2(0, 0) = 0) to a, b = 40, 30: the angle grows from
    // 0 to that of the 3-4-5 triangle while the chroma grows from 0 to 50.
    ASSERT_EQ(Append(LabWords(32768, 128 * 257, 128 * 257).Get(),
                     LabWords(39321, 168 * 257, 158 * 257).Get(), 0.0, 1, zoltZKRColorSpaceLab),
              S_OK);
    ComPtr<IZKRColor> mid = At(0.5);
    ASSERT_TRUE(mid);
    EXPECT_EQ(ModelOf(mid.Get()), zoltZKRColorSpaceLab);
    const auto lab = LabOf(mid.Get());
    // The angle of (40, 30) is about 36.9 degrees, so halfway lies near 18.4 degrees with chroma
    // 25, roughly a 23.7 and b 7.9. A straight blend of the components would give 20 and 15
    // instead.
    const double half = std::atan2(30.0, 40.0) / 2;
    EXPECT_NEAR(lab[0], 55.0, 0.01);
    EXPECT_NEAR(lab[1], 25.0 * std::cos(half), 0.01);
    EXPECT_NEAR(lab[2], 25.0 * std::sin(half), 0.01);
}

TEST_F(ContinuousRampTest, LabPolarWordsRoundHalfUp) {
    // Both ends on the positive a axis (hue angle 0): L' and a' are the
    // blended words plus 0.5, truncated. At 0.25 L is 1000.75 words, a is
    // 33896.75 words: 1001 and 33897; b stays at its zero word 32896.
    UseSpace(zoltZKRColorSpaceLab);
    ASSERT_EQ(Append(LabWords(1000, 33896, 32896).Get(), LabWords(1003, 33899, 32896).Get(), 0.0, 1,
                     zoltZKRColorSpaceLab),
              S_OK);
    ComPtr<IZKRColor> color = At(0.25);
    ASSERT_TRUE(color);
    USHORT w[4] = {};
    ASSERT_EQ(QueryAs<IZKRLabColor>(color.Get())->get_Lab(&w[0], &w[1], &w[2], &w[3]), S_OK);
    // 1000.75 + 0.5 is 1001.25, which truncates to 1001; truncating without the half would give
    // 1000.
    EXPECT_EQ(w[0], 1001);
    EXPECT_EQ(w[1], 33897);
    EXPECT_EQ(w[2], 32896);
    EXPECT_EQ(w[3], 65535);
}

TEST_F(ContinuousRampTest, LabPolarDirections) {
    UseSpace(zoltZKRColorSpaceLab);
    // The ends are 20 degrees apart one way round and 340 the other. Either way the middle falls
    // on the a axis, so b is 0 and the sign of a tells which way was taken: -50 through 180
    // degrees, 50 through 0.
    struct Case {
        double from, to;
        int direction;
        double expectedA;  // chroma 50 at the middle
    };
    const Case cases[] = {
        {170, -170, 0, -50},                      // the shorter way, through 180
        {170, -170, 1, -50}, {170, -170, 2, 50},  // decreasing, through 0
        {-170, 170, 2, -50}, {-170, 170, 1, 50},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(m_ramp->RemoveAll(), S_OK);
        ASSERT_EQ(Append(LabPolar(50, 50, c.from).Get(), LabPolar(50, 50, c.to).Get(), 0.0, 1,
                         zoltZKRColorSpaceLab, c.direction),
                  S_OK);
        const auto lab = LabOf(At(0.5).Get());
        EXPECT_NEAR(lab[1], c.expectedA, 0.05)
            << c.from << " to " << c.to << " dir " << c.direction;
        EXPECT_NEAR(lab[2], 0.0, 0.05);
    }
}

TEST_F(ContinuousRampTest, PolarBlendsConvertBackIntoTheRampSpace) {
    // Lab blend in the default RGB ramp space: the result is an RGB colour.
    ASSERT_EQ(Append(RgbWords(65535, 0, 0).Get(), RgbWords(0, 0, 65535).Get(), 0.0, 1,
                     zoltZKRColorSpaceLab),
              S_OK);
    ComPtr<IZKRColor> mid = At(0.5);
    EXPECT_EQ(ModelOf(mid.Get()), zoltZKRColorSpaceRGB);
    ComPtr<IZKRColor> end = At(1.0);
    // The tolerance of 1 allows for rounding on the way from RGB to Lab and back.
    EXPECT_NEAR(RgbaOf(end.Get())[2], 255, 1);
    // HSV blend in a Lab ramp space: back to Lab.
    UseSpace(zoltZKRColorSpaceLab);
    // Removing the parts keeps the space just set, as the Lab result below shows.
    ASSERT_EQ(m_ramp->RemoveAll(), S_OK);
    ASSERT_EQ(Append(RgbWords(65535, 0, 0).Get(), RgbWords(0, 65535, 0).Get(), 0.0, 1,
                     zoltZKRColorSpaceHSV),
              S_OK);
    mid = At(0.5);
    EXPECT_EQ(ModelOf(mid.Get()), zoltZKRColorSpaceLab);
    const auto rgba = RgbaOf(mid.Get());  // hue 10000: yellow
    EXPECT_NEAR(rgba[0], 255, 1);
    EXPECT_NEAR(rgba[1], 255, 1);
    EXPECT_NEAR(rgba[2], 0, 1);
}

TEST_F(ContinuousRampTest, SaveLoadRoundTripsPartsAndEmptyRamps) {
    UseSpace(zoltZKRColorSpaceLab);
    // Sets the polar flag, the direction and the part's own space to other than their defaults, so
    // a field lost in saving would show after loading. The second part keeps the defaults and
    // covers a part without its own space.
    ASSERT_EQ(Append(LabWords(1000, 2000, 3000).Get(), LabWords(4000, 5000, 6000).Get(), 0.0, 1,
                     zoltZKRColorSpaceLab, 2, EngineSpace(zoltZKRColorSpaceLab).Get()),
              S_OK);
    ASSERT_EQ(Append(LabWords(7, 8, 9).Get(), LabWords(10, 11, 12).Get(), 0.25), S_OK);
    ComPtr<IStream> stream = NewStream();
    ASSERT_EQ(Qon::SaveObject(stream.Get(), m_ramp.Get()), S_OK);
    Rewind(stream.Get());
    ComPtr<IZKRContinuousColorRamp> loaded;
    ASSERT_EQ(Qon::LoadObjectAs<IZKRContinuousColorRamp>(stream.Get(), loaded.Put()), S_OK);
    int lo = 0, hi = 0, count = 0;
    ASSERT_EQ(loaded->ColorCountRange(&lo, &hi), S_OK);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 65536);
    ASSERT_EQ(loaded->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    ComPtr<IZKRColorSpace> space;
    ASSERT_EQ(loaded->get_ColorSpace(space.Put()), S_OK);
    // Loading finds the engine's shared space again, hence the comparison by pointer.
    EXPECT_EQ(space.Get(), EngineSpace(zoltZKRColorSpaceLab).Get());
    // The positions cover both parts, both ends of the ramp and the boundary at 0.25 itself.
    for (double p : {0.0, 0.1, 0.25, 0.6, 1.0}) {
        ComPtr<IZKRColor> a = At(p), b;
        ASSERT_EQ(loaded->ColorAt(p, b.Put()), S_OK);
        EXPECT_EQ(WordsOf(a.Get()), WordsOf(b.Get())) << p;
    }
    IZKRColorSpace* partSpace = nullptr;
    IZKRColor *from = nullptr, *to = nullptr;
    double start = 0;
    short polar = 0;
    zoltZKRColorSpaceType interpolation;
    zoltZKRPolarDirection direction;
    ASSERT_EQ(
        loaded->GetPartAt(0, &partSpace, &from, &to, &start, &polar, &interpolation, &direction),
        S_OK);
    EXPECT_EQ(polar, 1);
    EXPECT_EQ(direction, zoltZKRPolarDecreasing);
    partSpace->Release();
    from->Release();
    to->Release();

    // An empty ramp saves a part count of 0 and loads back empty.
    ComPtr<IZKRContinuousColorRamp> empty =
        Create<IZKRContinuousColorRamp>(CLSID_ZKRContinuousColorRamp);
    ComPtr<IStream> emptyStream = NewStream();
    ASSERT_EQ(QueryAs<IPersistStream>(empty.Get())->Save(emptyStream.Get(), TRUE), S_OK);
    Rewind(emptyStream.Get());
    // The target still holds two parts, so the count of 0 below shows that loading replaces them.
    ASSERT_EQ(QueryAs<IPersistStream>(m_ramp.Get())->Load(emptyStream.Get()), S_OK);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(m_ramp->get_IsEmpty(nullptr), S_OK);
}

// Writes a ramp stream by hand: version, no ramp space, the count, then
// each part (start positions and polar fields as given).
struct RawPart {
    double start;
    short polar;
    uint32_t space, direction;
    bool withColours = true;
};

// The count is written as given and need not match the number of parts, which is how a truncated
// stream is made. The order of the writes is the stream's layout and has to match what Load reads.
// The stream comes back rewound, ready to be loaded.
ComPtr<IStream> RawRamp(int16_t version, uint32_t count, std::initializer_list<RawPart> parts) {
    ComPtr<IStream> s = NewStream();
    EXPECT_EQ(Qon::QonStreamWrite(s.Get(), version), S_OK);
    // The ramp's own space is stored as RGB; the spaces written as null further down are those of
    // the parts.
    EXPECT_EQ(ZKR::SaveColorSpace(s.Get(), EngineSpace(zoltZKRColorSpaceRGB).Get()), S_OK);
    EXPECT_EQ(Qon::QonStreamWrite(s.Get(), count), S_OK);
    for (const RawPart& p : parts) {
        EXPECT_EQ(ZKR::SaveColorSpace(s.Get(), nullptr), S_OK);
        ComPtr<IZKRColor> c = p.withColours ? RgbWords(1, 2, 3) : nullptr;
        EXPECT_EQ(Qon::SaveObject(s.Get(), c.Get()), S_OK);
        EXPECT_EQ(Qon::SaveObject(s.Get(), c.Get()), S_OK);
        EXPECT_EQ(Qon::QonStreamWrite(s.Get(), p.start), S_OK);
        EXPECT_EQ(Qon::QonStreamWrite(s.Get(), int16_t(p.polar)), S_OK);
        EXPECT_EQ(Qon::QonStreamWrite(s.Get(), p.space), S_OK);
        EXPECT_EQ(Qon::QonStreamWrite(s.Get(), p.direction), S_OK);
    }
    Rewind(s.Get());
    return s;
}

TEST_F(ContinuousRampTest, FaultyStreamsLeaveTheRampEmpty) {
    // The expected result for each stream, whether the ramp reports it, and how many parts remain.
    // When the data simply runs out, the load fails without a report and keeps the part already
    // read; the other faults report and leave no parts.
    struct Case {
        const char* what;
        ComPtr<IStream> stream;
        HRESULT expected;
        bool report;
        int partsAfter;
    };
    const Case cases[] = {
        {"newer version", RawRamp(4, 0, {}), ZKR_E_STREAMVERSION, true, 0},
        {"too many parts", RawRamp(3, 65537, {}), E_FAIL, true, 0},
        {"second part before the first", RawRamp(3, 2, {{0.5, 0, 0, 0}, {0.25, 0, 0, 0}}), E_FAIL,
         true, 0},
        {"polar part in an unknown model", RawRamp(3, 1, {{0.0, 1, 5, 0}}), E_FAIL, true, 0},
        {"part without colours", RawRamp(3, 1, {{0.0, 0, 0, 0, false}}), E_FAIL, true, 0},
        {"truncated after one part", RawRamp(3, 2, {{0.0, 0, 0, 0}}), E_FAIL, false, 1},
    };
    for (const Case& c : cases) {
        // Gives the ramp a part to lose. A count of 0 after the load shows that it is emptied even
        // when the version is refused, unlike the colour array, which keeps its contents then.
        ASSERT_EQ(AppendRed(0, 1, 0.0), S_OK);
        if (c.report)
            ExpectReport("Invalid stream.");
        EXPECT_EQ(QueryAs<IPersistStream>(m_ramp.Get())->Load(c.stream.Get()), c.expected)
            << c.what;
        EXPECT_EQ(Count(), c.partsAfter) << c.what;
        EXPECT_EQ(m_ramp->get_IsEmpty(nullptr), S_OK) << c.what;
        if (c.partsAfter > 0) {
            // Parts read before the fault stay, but the ramp counts as empty.
            ExpectReport("Color Ramp is empty.");
            EXPECT_EQ(At(0.5, E_FAIL), nullptr);
        }
        // Drops a part kept by a truncated load, so that each case starts with just the one
        // appended above.
        ASSERT_EQ(m_ramp->RemoveAll(), S_OK);
    }
    // The first start is not held to 0 when loaded: positions before it take
    // part 0's "from" colour.
    ASSERT_EQ(QueryAs<IPersistStream>(m_ramp.Get())->Load(RawRamp(3, 1, {{0.5, 0, 0, 0}}).Get()),
              S_OK);
    EXPECT_EQ(WordsOf(At(0.2).Get())[0], 1);
    ExpectReport("pStm");
    EXPECT_EQ(QueryAs<IPersistStream>(m_ramp.Get())->Load(nullptr), E_POINTER);
}

TEST_F(ContinuousRampTest, ClonesThroughIClone) {
    ASSERT_EQ(AppendRed(100, 200, 0.0), S_OK);
    ComPtr<IClone> copy;
    ASSERT_EQ(QueryAs<IClone>(m_ramp.Get())->Clone(copy.Put()), S_OK);
    ComPtr<IZKRContinuousColorRamp> other = QueryAs<IZKRContinuousColorRamp>(copy.Get());
    ASSERT_TRUE(other);
    ComPtr<IZKRColor> c;
    ASSERT_EQ(other->ColorAt(1.0, c.Put()), S_OK);
    // Position 1 gives the to colour of the only part, so the part itself was copied into the
    // clone.
    EXPECT_EQ(WordsOf(c.Get())[0], 200);
    VARIANT_BOOL equal = VARIANT_FALSE;
    // Equality goes by content here, since the clone is a separate object.
    ASSERT_EQ(QueryAs<IClone>(m_ramp.Get())->IsEqual(copy.Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

}  // namespace
