// What the three ramps share: the colour space taken from colour management
// at construction, and generation without one when none was given.
#include <gtest/gtest.h>

#include "RampTestSupport.h"

namespace {

using namespace zolt::test;

// Colour management that has no spaces to give.
class EmptyColorManagement : public ComObject<EmptyColorManagement, IZKRColorManagement> {
public:
    // Clears the out pointer before failing, as COM expects, so a caller never reads an
    // uninitialised pointer.
    HRESULT GetColorSpace(zoltZKRColorSpaceType, IZKRColorSpace** space) override {
        *space = nullptr;
        return E_UNEXPECTED;
    }
};

class RampBaseTest : public ModuleTest {
protected:
    void TearDown() override {
        // Done here as well as in the test, so a test that stops early at an ASSERT does not leave
        // its replacement in place for the next one.
        ZKR::ReplaceZKRColorManagement(nullptr);
        ModuleTest::TearDown();
    }
};

TEST_F(RampBaseTest, RampsWithoutAColourSpaceStillGenerate) {
    // The replacement is needed only while the ramps are constructed, because that is when each
    // asks for its space.
    ZKR::ReplaceZKRColorManagement(MakeComObject<EmptyColorManagement>().Get());
    // One report for each of the three ramps. The text is what the SUCCEEDED(hr) macro expands to,
    // so it must match that expansion to the character.
    for (int i = 0; i < 3; ++i)
        ExpectReport("(((HRESULT)(hr)) >= 0)");
    ComPtr<IZKRContinuousColorRamp> continuous =
        Create<IZKRContinuousColorRamp>(CLSID_ZKRContinuousColorRamp);
    ComPtr<IZKRRandomHSVColorRamp> random =
        Create<IZKRRandomHSVColorRamp>(CLSID_ZKRRandomHSVColorRamp);
    ComPtr<IZKRFixedColorRamp> fixed = Create<IZKRFixedColorRamp>(CLSID_ZKRFixedColorRamp);
    // Normal colour management returns before the ramps are used, which shows that they do not ask
    // again later: their space stays null.
    ZKR::ReplaceZKRColorManagement(nullptr);

    for (IZKRColorRamp* ramp :
         std::initializer_list<IZKRColorRamp*>{continuous.Get(), random.Get(), fixed.Get()}) {
        // Starts out holding a real space, so a null afterwards is a result and not just the
        // initial state.
        ComPtr<IZKRColorSpace> space = EngineSpace(zoltZKRColorSpaceRGB);
        ASSERT_EQ(ramp->get_ColorSpace(space.Put()), S_OK);
        EXPECT_EQ(space, nullptr);
    }
    // Colours stay in the model and space they are given or drawn in.
    ASSERT_EQ(continuous->AppendPart(nullptr, HsvColor(0, 10000, 10000).Get(),
                                     HsvColor(20000, 10000, 10000).Get(), 0.0, 1,
                                     zoltZKRColorSpaceHSV, zoltZKRPolarShorter),
              S_OK);
    ASSERT_EQ(continuous->AppendPart(nullptr, RgbWords(0, 0, 0).Get(), RgbWords(1000, 0, 0).Get(),
                                     0.5, 0, zoltZKRColorSpaceType(0), zoltZKRPolarShorter),
              S_OK);
    ComPtr<IZKRColorArray> colors;
    ASSERT_EQ(continuous->CreateColors(3, colors.Put()), S_OK);
    auto list = ColorsOf(colors.Get());
    ASSERT_EQ(list.size(), 3u);
    // Three colours fall at 0, 0.5 and 1. The first is the start of the HSV part, hue 0; the
    // second is where the RGB part begins, red 0; the third is that part's end, red 1000.
    EXPECT_EQ(HsvaOf(list[0].Get()).H, 0);
    EXPECT_EQ(WordsOf(list[1].Get())[0], 0);
    EXPECT_EQ(WordsOf(list[2].Get())[0], 1000);

    // A fixed seed makes the draw repeatable, so exact values can be compared below. A change to
    // the generator or to the order of its draws would change them.
    ASSERT_EQ(random->put_Seed(0), S_OK);
    ASSERT_EQ(random->CreateColors(1, colors.Put()), S_OK);
    EXPECT_EQ(HsvaOf(ColorsOf(colors.Get())[0].Get()), (zoltHSVA{3790, 0, 2237, 65535}));

    ComPtr<IZKRColorArray> held = Create<IZKRColorArray>(CLSID_ZKRColorArray);
    ASSERT_EQ(held->AppendColor(RgbWords(5, 6, 7).Get()), S_OK);
    // With no space to convert into, the ramp must hand on the held colour's words as they are.
    ASSERT_EQ(fixed->putref_Colors(held.Get()), S_OK);
    ASSERT_EQ(fixed->CreateColors(1, colors.Put()), S_OK);
    EXPECT_EQ(WordsOf(ColorsOf(colors.Get())[0].Get())[0], 5);
}

TEST_F(RampBaseTest, EveryRampAnswersItsInterfaces) {
    struct Case {
        CLSID clsid;
        IID own;
    };
    const Case cases[] = {
        {CLSID_ZKRContinuousColorRamp, iid_of<IZKRContinuousColorRamp>()},
        {CLSID_ZKRFixedColorRamp, iid_of<IZKRFixedColorRamp>()},
        {CLSID_ZKRRandomHSVColorRamp, iid_of<IZKRRandomHSVColorRamp>()},
    };
    for (const Case& c : cases) {
        ComPtr<IUnknown> ramp = Create<IUnknown>(c.clsid);
        // Both are asked for as IUnknown pointers so that the addresses can be compared directly.
        ComPtr<IUnknown> own, base;
        ASSERT_EQ(ramp->QueryInterface(c.own, own.PutVoid()), S_OK);
        ASSERT_EQ(ramp->QueryInterface(iid_of<IZKRColorRamp>(), base.PutVoid()), S_OK);
        EXPECT_EQ(own.Get(), base.Get());  // one sub-object answers both
        for (const IID& iid : {iid_of<Ostrivel::ICPPZKRColorRamp>(), iid_of<IMarshal>(),
                               iid_of<IPersistStream>(), iid_of<IPersist>(), iid_of<IClone>()}) {
            ComPtr<IUnknown> other;
            EXPECT_EQ(ramp->QueryInterface(iid, other.PutVoid()), S_OK);
        }
        // Zeroed first, so a GetClassID that writes nothing cannot match. The answer must equal
        // the CLSID used for creation, since COM persistence uses it to recreate the object on
        // load.
        CLSID clsid{};
        ASSERT_EQ(QueryAs<IPersistStream>(ramp.Get())->GetClassID(&clsid), S_OK);
        EXPECT_EQ(clsid, c.clsid);
    }
}

}  // namespace
