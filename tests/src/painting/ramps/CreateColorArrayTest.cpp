// The symbol support library's ZKR::CreateColorArray over real ramps.
#include <gtest/gtest.h>

#include "RampTestSupport.h"
#include "symbols/CreateColorArray.h"

namespace {

using namespace zolt::test;

// Checks the colour array that the library function makes from a ramp against the one the ramp
// makes itself, then conversion into a given space, then refused arguments. SetUp gives each test
// a fresh ramp with one red-to-blue part, and Make passes that ramp on with fixed settings, so a
// test states only the argument it varies.
class CreateColorArrayTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        m_ramp = Create<IZKRContinuousColorRamp>(CLSID_ZKRContinuousColorRamp);
        // A Lab polar part: its conversions go through the colour transforms.
        ASSERT_EQ(
            m_ramp->AppendPart(nullptr, RgbWords(65535, 0, 0).Get(), RgbWords(0, 0, 65535).Get(),
                               0.0, 1, zoltZKRColorSpaceLab, zoltZKRPolarShorter),
            S_OK);
    }
    void TearDown() override {
        // Released first, so the base fixture's teardown runs with no ramp held by this class.
        m_ramp = nullptr;
        ModuleTest::TearDown();
    }
    HRESULT Make(int n, ComPtr<IZKRColorArray>* out, IZKRColorSpace* space = nullptr,
                 zoltZKRColorRenderingIntent intent = zoltZKRColorIntentRelativeColorimetric,
                 int resize = 0) {
        return ZKR::CreateColorArray(m_ramp.Get(), n, intent, true, zoltZKRColorRuleDefault,
                                     zoltZKRColorQualityNormal, out->Put(), space, resize);
    }

    ComPtr<IZKRContinuousColorRamp> m_ramp;
};

TEST_F(CreateColorArrayTest, GeneratesWithTheGivenSettings) {
    ComPtr<IZKRColorArray> made, direct;
    ASSERT_EQ(Make(4, &made), S_OK);
    ASSERT_EQ(m_ramp->CreateColors(4, direct.Put()), S_OK);
    const auto a = ColorsOf(made.Get()), b = ColorsOf(direct.Get());
    // Without this check an empty array would skip the loop below and pass.
    ASSERT_EQ(a.size(), 4u);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(WordsOf(a[i].Get()), WordsOf(b[i].Get()));

    // The intent reaches the engine's conversions.
    EXPECT_EQ(Make(4, &made, nullptr, zoltZKRColorRenderingIntent(9)), E_INVALIDARG);
    // The first call left a four-colour array in made, so null here means a failed call does not
    // leave the old result in place.
    EXPECT_EQ(made, nullptr);
}

TEST_F(CreateColorArrayTest, ConvertsIntoAGivenSpace) {
    ComPtr<IZKRColorArray> made;
    // The space is a temporary that lives until the end of the full expression, so the raw pointer
    // stays valid for the whole call.
    ASSERT_EQ(Make(3, &made, EngineSpace(zoltZKRColorSpaceLab).Get()), S_OK);
    for (const auto& c : ColorsOf(made.Get()))
        EXPECT_EQ(ModelOf(c.Get()), zoltZKRColorSpaceLab);
}

TEST_F(CreateColorArrayTest, RefusesWhatItCannotDo) {
    ComPtr<IZKRColorArray> made;
    // Ramp and count are valid here, which leaves the resize value of 1 as the reason for the
    // refusal.
    EXPECT_EQ(Make(3, &made, nullptr, zoltZKRColorIntentRelativeColorimetric, 1), E_INVALIDARG);
    // Called directly because Make passes m_ramp and so cannot stand for a null ramp.
    EXPECT_EQ(ZKR::CreateColorArray(nullptr, 3, zoltZKRColorIntentPerceptual, true,
                                    zoltZKRColorRuleDefault, zoltZKRColorQualityNormal, made.Put(),
                                    nullptr, 0),
              E_POINTER);
    ExpectReport("nColors >= 2");
    EXPECT_EQ(Make(1, &made), E_INVALIDARG);
    EXPECT_EQ(made, nullptr);
}

}  // namespace
