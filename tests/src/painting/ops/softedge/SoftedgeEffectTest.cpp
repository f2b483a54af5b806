// The soft-edge effect: its values and checks, the brush set-up in its
// order, the fringe option handed on, the cached texture and the one shared
// default fringe (built once for all effects, rebuilt after an effect goes),
// the user fringe, the failures of the texture's making, and the stream
// block.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Results.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/EngineObject.h"
#include "engine/persist/MemoryStream.h"
#include "engine/raster/TextureBrush.h"
#include "module/ModuleEntry.h"
#include "ostrivel/IZKRLightingModelDescriptor.h"
#include "painting/ops/ZKRSoftedgeEffect.h"
#include "qoncore/Stream.h"
#include "support/DirtyStateCases.h"
#include "support/ModuleTest.h"
#include "support/painting/EffectTestSupport.h"
#include "support/painting/TestImages.h"
#include "support/painting/TestTiledPattern.h"

namespace ZKRTest {
namespace {

using testing::ElementsAre;
using ZKR::ReferenceCanvas;
using ZKR::ZKRSoftedgeEffect;

// An engine that hands out no class factory.
class FactorylessEngine final : public zolt::engine::EngineObject {
public:
    HRESULT get_ClassFactory(IZKRClassFactory** factory) override {
        *factory = nullptr;
        // The code is unlike the others the failure table expects, so a set-up that returns it
        // must have passed on this very answer.
        return E_ACCESSDENIED;
    }
};

// Each test gets one effect, one canvas and a counting image factory installed for the whole
// module. The shared default fringe is static and outlives a single call, so image counts hold
// only because every test starts and ends without one.
class SoftedgeEffectTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        factory = MakeComObject<CountingImageFactory>();
        // The factory has to be in place before any set-up makes an image. Otherwise
        // factory->images would miss it and the injected failures would not reach the effect.
        ZKR::ReplaceZKRClassFactory(factory.Get());
        effect = MakeComObject<ZKRSoftedgeEffect>();
    }
    void TearDown() override {
        // The effect goes first: its end drops the shared default fringe, so the next test builds
        // its own and counts from zero. The factory is uninstalled before the last reference here
        // is released, and the module is torn down last.
        effect = nullptr;
        canvas = nullptr;
        ZKR::ReplaceZKRClassFactory(nullptr);
        factory = nullptr;
        ModuleTest::TearDown();
    }
    // The pointer is borrowed from the brush state and carries no reference. A test that compares
    // it after another set-up must keep the texture in a ComPtr.
    IUnknown* Texture() const { return canvas->Brush().State().effectTexture.Get(); }

    ComPtr<CountingImageFactory> factory;
    ComPtr<ZKRSoftedgeEffect> effect;
    ComPtr<ReferenceCanvas> canvas = ReferenceCanvas::Create();
};

TEST_F(SoftedgeEffectTest, StartsWithItsDefaults) {
    double v = 0;
    EXPECT_EQ(effect->get_Radius(&v), S_OK);
    EXPECT_EQ(v, 10.0);
    zoltZKRSoftedgeOptions options = zoltZKRSoftedgeNoFringe;
    EXPECT_EQ(effect->get_Options(&options), S_OK);
    EXPECT_EQ(options, 0);
    zoltZKRFillEffectType type{};
    EXPECT_EQ(effect->get_EffectType(&type), S_OK);
    EXPECT_EQ(type, zoltZKRFillEffectSoftedge);
    double factor = 0, value = 0;
    EXPECT_EQ(effect->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    // The inflate value is the radius itself, 10 by default, and the factor stays 1.
    EXPECT_EQ(value, 10.0);
    ComPtr<IZKRImage> fringe;
    EXPECT_EQ(effect->get_Fringe(fringe.Put()), S_OK);
    EXPECT_FALSE(fringe);
}

TEST_F(SoftedgeEffectTest, RadiusRangeScaleAndInflate) {
    double v = 0;
    // A negative radius is refused and the stored value must survive, hence the read back of 10.
    EXPECT_EQ(effect->put_Radius(-1), E_INVALIDARG);
    effect->get_Radius(&v);
    EXPECT_EQ(v, 10.0);
    EXPECT_EQ(effect->put_Radius(4), S_OK);
    // 4 x 2.5 = 10. The result equals the default, yet it proves both calls: without the put it
    // would be 25, without the scaling 4.
    EXPECT_EQ(effect->Scale(2.5), S_OK);
    double factor = 0;
    effect->QueryInflateCoefs(&factor, &v);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(v, 10.0);
}

TEST_F(SoftedgeEffectTest, NullPointersAreReported) {
    double v = 0;
    // Each text is the parameter name the method reports with its E_POINTER. The spelling differs
    // between methods (pValue, pvalue), so the rows must follow the methods and not be made
    // uniform.
    struct Case {
        const char* text;
        std::function<HRESULT()> call;
    } cases[] = {
        {"pValue", [&] { return effect->get_EffectType(nullptr); }},
        {"pValue", [&] { return effect->get_Radius(nullptr); }},
        // Both pointers are checked, the factor's too.
        {"factor", [&] { return effect->QueryInflateCoefs(nullptr, &v); }},
        {"pValue", [&] { return effect->QueryInflateCoefs(&v, nullptr); }},
        {"pbYesNo", [&] { return effect->IsCompatibleWithPattern(nullptr, nullptr); }},
        {"piCanvas", [&] { return effect->SetupEffect(nullptr); }},
        {"ppiCopy", [&] { return effect->Duplicate(nullptr); }},
        {"pvalue", [&] { return effect->get_Options(nullptr); }},
        {"ppiImage", [&] { return effect->get_Fringe(nullptr); }},
        {"pClassID", [&] { return effect->GetClassID(nullptr); }},
        {"piStream", [&] { return effect->Load(nullptr); }},
        {"piStream", [&] { return effect->Save(nullptr, TRUE); }},
    };
    for (const Case& c : cases) {
        // The expected report is announced before the call that raises it, once per row.
        ExpectReport(c.text);
        EXPECT_EQ(c.call(), E_POINTER) << c.text;
    }
}

TEST_F(SoftedgeEffectTest, CompatibleWithSolidAndBrushFamilyPatternsOnly) {
    // A pattern that does not fit is an answer and not an error: S_FALSE together with
    // VARIANT_FALSE. Callers that test only with SUCCEEDED would take it for a yes.
    struct Case {
        LONG type;
        HRESULT hr;
        VARIANT_BOOL yes;
    } cases[] = {{0x1300000, S_OK, VARIANT_TRUE},
                 {0x2300001, S_OK, VARIANT_TRUE},
                 {0x4300001, S_FALSE, VARIANT_FALSE}};
    for (const Case& c : cases) {
        ComPtr<TestTiledPattern> pattern =
            TestTiledPattern::Create(static_cast<zoltZKRPatternType>(c.type));
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the check below passes only if
        // the method wrote the value.
        VARIANT_BOOL yes = 7;
        EXPECT_EQ(effect->IsCompatibleWithPattern(pattern->Pattern(), &yes), c.hr) << c.type;
        EXPECT_EQ(yes, c.yes);
    }
    VARIANT_BOOL yes = 7;
    // No pattern counts as one that does not fit, while a missing result pointer is an E_POINTER
    // error.
    EXPECT_EQ(effect->IsCompatibleWithPattern(nullptr, &yes), S_FALSE);
    EXPECT_EQ(yes, VARIANT_FALSE);
}

// Without a fringe of its own the effect paints with the support library's
// default fringe: 64 x 1 white pixels, alpha falling from 255 to 0.
TEST_F(SoftedgeEffectTest, SetupHandsTheDefaultFringeInOrder) {
    // The brush starts with another effect switched on, so the set-up has something to switch off.
    // The log is cleared afterwards to leave only the set-up's own calls.
    canvas->Brush().put_Effect(zoltZKRBrushEffectEmboss);
    canvas->ClearCalls();
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    // The old effect goes off before anything else is asked, and the texture comes last. The
    // effect must be switched on before its radius, options and texture are handed over. The
    // stored option is 0, but 2 is handed on because the default fringe is in use.
    EXPECT_THAT(canvas->Calls(),
                ElementsAre("get_Brush", "Brush.put_Effect(0)", "get_Modes", "Brush.put_Effect(2)",
                            "BrushEffect.put_Radius(10)", "BrushEffect.put_FringeOptions(2)",
                            "BrushEffect.putref_Texture(texture)"));
    const ZKR::BrushState& state = canvas->Brush().State();
    EXPECT_EQ(state.effect, zoltZKRBrushEffectSoftedge);
    EXPECT_EQ(state.effectRadius, 10.0);
    EXPECT_EQ(state.fringeOptions, 2);

    ComPtr<IZKRTextureBrush> texture = QueryAs<IZKRTextureBrush>(Texture());
    ASSERT_TRUE(texture);
    const auto* brush = static_cast<ZKR::TextureBrush*>(texture.Get());
    EXPECT_EQ(brush->Filter(), 1);
    EXPECT_EQ(brush->WrapModeX(), 0);
    EXPECT_EQ(brush->WrapModeY(), 1);
    // The texture refers to the shared image itself and not to a copy, which is what makes sharing
    // between effects visible by pointer.
    EXPECT_EQ(brush->Image(), ZKRSoftedgeEffect::SharedDefaultFringe().Get());
    const ZKR::RasterPixels pixels = TexturePixels(Texture());
    ASSERT_EQ(pixels.width, 64u);
    ASSERT_EQ(pixels.height, 1u);
    EXPECT_THAT(std::vector<BYTE>(pixels.At(0, 0), pixels.At(0, 0) + 4),
                ElementsAre(255, 255, 255, 255));
    EXPECT_EQ(pixels.At(21, 0)[3], 170);  // 255 x 42 / 63
    // The last of the 64 pixels: 255 x 0 / 63 = 0, so the ramp ends fully transparent.
    EXPECT_EQ(pixels.At(63, 0)[3], 0);
    EXPECT_EQ(factory->images, 1);
}

TEST_F(SoftedgeEffectTest, TheFringeOptionHandedOn) {
    ComPtr<IZKRImage> fringe = MakeUniformImage(4, 1, {255, 255, 255, 128});
    ASSERT_TRUE(fringe);
    // The rule behind the rows: stored 3 or canvas modes 8 hands on 3 and no texture, with or
    // without a user fringe. Otherwise the default fringe gives 2 whatever is stored (0, 1 and 5
    // here), and a user fringe lets the stored 0 or 1 through.
    struct Case {
        LONG stored;
        bool userFringe;
        LONG modes;
        LONG handed;
        bool texture;
    } cases[] = {
        {0, false, 0, 2, true},  {1, false, 0, 2, true},  {5, false, 0, 2, true},
        {3, false, 0, 3, false}, {1, false, 8, 3, false}, {0, true, 0, 0, true},
        {1, true, 0, 1, true},   {3, true, 0, 3, false},  {1, true, 8, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + (c.userFringe ? " user" : " default") + " modes " +
                     std::to_string(c.modes));
        // A fresh effect and canvas for each row, so neither a cached texture nor an earlier brush
        // state can satisfy the checks.
        ComPtr<ZKRSoftedgeEffect> e = MakeComObject<ZKRSoftedgeEffect>();
        e->put_Options(static_cast<zoltZKRSoftedgeOptions>(c.stored));
        if (c.userFringe)
            e->putref_Fringe(fringe.Get());
        ComPtr<ReferenceCanvas> target = ReferenceCanvas::Create();
        target->SetModes(c.modes);
        ASSERT_EQ(e->SetupEffect(target.Get()), S_OK);
        const ZKR::BrushState& state = target->Brush().State();
        EXPECT_EQ(state.effect, zoltZKRBrushEffectSoftedge);
        EXPECT_EQ(state.fringeOptions, c.handed);
        EXPECT_EQ(state.effectTexture != nullptr, c.texture);
        // The state alone could not tell a skipped call from one that handed over null. The call
        // count shows that the texture is not handed over at all.
        EXPECT_EQ(target->CallsOf({"BrushEffect.putref_Texture"}).size(), c.texture ? 1u : 0u);
    }
}

TEST_F(SoftedgeEffectTest, RadiusZeroOnlySwitchesTheEffectOff) {
    // The brush is left as an earlier set-up would leave it. With radius 0 the effect must still
    // be switched off, or the old soft edge would go on painting.
    canvas->Brush().put_Effect(zoltZKRBrushEffectSoftedge);
    canvas->ClearCalls();
    effect->put_Radius(0);
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    // The set-up ends right after switching off: the modes are not asked.
    EXPECT_THAT(canvas->Calls(), ElementsAre("get_Brush", "Brush.put_Effect(0)"));
    EXPECT_EQ(canvas->Brush().State().effect, zoltZKRBrushEffectNone);
    // The radius is looked at before any fringe is built, so an effect without extent costs no
    // image.
    EXPECT_EQ(factory->images, 0);
    EXPECT_FALSE(ZKRSoftedgeEffect::SharedDefaultFringe());
}

TEST_F(SoftedgeEffectTest, TheTextureIsCachedUntilClearedOrTheFringeChanges) {
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    // The reference keeps the first texture alive. If it were freed, a new one could land at the
    // same address and the comparison by pointer below would mean nothing.
    ComPtr<IUnknown> first = Texture();
    // Radius and options reach the engine at each set-up: the texture stays.
    effect->put_Radius(7);
    effect->put_Options(static_cast<zoltZKRSoftedgeOptions>(1));
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    EXPECT_EQ(Texture(), first.Get());
    EXPECT_EQ(canvas->Brush().State().effectRadius, 7.0);
    // The second set-up reused the cached texture, so no further image was asked of the factory.
    EXPECT_EQ(factory->images, 1);

    // A new texture, on the same shared default fringe.
    effect->ClearCache();
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    EXPECT_NE(Texture(), first.Get());
    // Clearing the cache drops the effect's texture but not the shared fringe: two different
    // textures lie on one image, and the count stays 1.
    EXPECT_EQ(TextureImage(Texture()), TextureImage(first.Get()));
    EXPECT_EQ(factory->images, 1);

    // A fringe of the user's own: the next set-up paints with it.
    ComPtr<IZKRImage> fringe = MakeUniformImage(3, 2, {10, 20, 30, 40});
    ASSERT_TRUE(fringe);
    ASSERT_EQ(effect->putref_Fringe(fringe.Get()), S_OK);
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    const ZKR::RasterPixels pixels = TexturePixels(Texture());
    // The 3 x 2 size cannot be mistaken for the 64 x 1 default, so it shows which image the
    // texture was made from.
    ASSERT_EQ(pixels.width, 3u);
    ASSERT_EQ(pixels.height, 2u);
    EXPECT_THAT(std::vector<BYTE>(pixels.At(2, 1), pixels.At(2, 1) + 4),
                ElementsAre(10, 20, 30, 40));
    // The option 1 stored further up now goes through unchanged. With the default fringe the same
    // stored value was handed on as 2.
    EXPECT_EQ(canvas->Brush().State().fringeOptions, 1);

    // And another one replaces it.
    ComPtr<IZKRImage> second = MakeUniformImage(5, 1, {1, 2, 3, 4});
    ASSERT_TRUE(second);
    effect->putref_Fringe(second.Get());
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    // Setting a fringe drops the cached texture without a ClearCache. A stale one would still be 3
    // wide.
    EXPECT_EQ(TexturePixels(Texture()).width, 5u);
    ComPtr<IZKRImage> held;
    effect->get_Fringe(held.Put());
    // The getter hands back the very image that was set, not a copy.
    EXPECT_EQ(held.Get(), second.Get());
}

TEST_F(SoftedgeEffectTest, EffectsShareOneDefaultFringeUntilOneGoes) {
    ComPtr<ZKRSoftedgeEffect> other = MakeComObject<ZKRSoftedgeEffect>();
    ComPtr<ReferenceCanvas> otherCanvas = ReferenceCanvas::Create();
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    ASSERT_EQ(other->SetupEffect(otherCanvas.Get()), S_OK);
    // This reference keeps the first fringe alive after the effects drop it, so the rebuilt one
    // cannot take over its address and look the same.
    ComPtr<IZKRImage> shared = TextureImage(Texture());
    ASSERT_TRUE(shared);
    EXPECT_EQ(TextureImage(otherCanvas->Brush().State().effectTexture.Get()), shared.Get());
    EXPECT_EQ(factory->images, 1);

    // The end of any one effect drops the shared fringe, even while another effect still paints
    // with it. The next set-up that needs it has to build it again.
    other = nullptr;
    EXPECT_FALSE(ZKRSoftedgeEffect::SharedDefaultFringe());
    // The survivor keeps its texture; a set-up that needs the fringe builds a new one.
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    // The cached texture holds its own reference to the image, so it remains usable after the
    // shared one was dropped.
    EXPECT_EQ(TextureImage(Texture()), shared.Get());
    ComPtr<ZKRSoftedgeEffect> third = MakeComObject<ZKRSoftedgeEffect>();
    ASSERT_EQ(third->SetupEffect(otherCanvas.Get()), S_OK);
    IZKRImage* rebuilt = TextureImage(otherCanvas->Brush().State().effectTexture.Get());
    EXPECT_NE(rebuilt, shared.Get());
    EXPECT_EQ(rebuilt, ZKRSoftedgeEffect::SharedDefaultFringe().Get());
    // Two images in all: the first shared one and the one built for the third effect. The
    // survivor's set-up came from its cache and added none.
    EXPECT_EQ(factory->images, 2);

    // A user fringe given to any effect drops the shared one too.
    ComPtr<IZKRImage> fringe = MakeUniformImage(2, 2, {0, 0, 0, 255});
    effect->putref_Fringe(fringe.Get());
    EXPECT_FALSE(ZKRSoftedgeEffect::SharedDefaultFringe());
    // Handing in no fringe leaves it alone.
    ASSERT_EQ(third->ClearCache(), S_OK);
    // The cache had to be cleared first. With its texture still cached, the third effect would not
    // ask for the default fringe, and none would be shared here.
    ASSERT_EQ(third->SetupEffect(otherCanvas.Get()), S_OK);
    ComPtr<IZKRImage> current = ZKRSoftedgeEffect::SharedDefaultFringe();
    ASSERT_TRUE(current);
    third->putref_Fringe(nullptr);
    EXPECT_EQ(ZKRSoftedgeEffect::SharedDefaultFringe().Get(), current.Get());
}

TEST_F(SoftedgeEffectTest, ConcurrentSetupsShareOneDefaultFringe) {
    constexpr int c_Threads = 8;
    std::vector<ComPtr<ZKRSoftedgeEffect>> effects;
    std::vector<ComPtr<ReferenceCanvas>> canvases;
    // Everything is made before the threads start, and each thread works on its own effect and
    // canvas. What they compete for is the shared fringe.
    for (int i = 0; i < c_Threads; ++i) {
        effects.push_back(MakeComObject<ZKRSoftedgeEffect>());
        canvases.push_back(ReferenceCanvas::Create());
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < c_Threads; ++i)
        threads.emplace_back([&, i] {
            // Clearing the cache in each round makes every set-up ask for the fringe again: 8
            // threads x 20 rounds = 160 requests, of which one may build it.
            for (int round = 0; round < 20; ++round) {
                effects[i]->ClearCache();
                if (FAILED(effects[i]->SetupEffect(canvases[i].Get())))
                    ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(factory->images, 1);
    // The effects vector must still be alive here. The first effect to go would drop the shared
    // fringe and leave this pointer, which holds no reference, without its owner.
    IZKRImage* shared = ZKRSoftedgeEffect::SharedDefaultFringe().Get();
    ASSERT_NE(shared, nullptr);
    for (auto& c : canvases)
        EXPECT_EQ(TextureImage(c->Brush().State().effectTexture.Get()), shared);
}

// Every failure ends the set-up with its code after the effect was switched
// off, and caches nothing.
TEST_F(SoftedgeEffectTest, FailuresAreReturnedWithTheEffectOff) {
    ComPtr<IZKRImage> emptyImage;
    // The loader is never given a picture, so it passes as a fringe but fails when its content is
    // needed, with E_INVALIDARG.
    ASSERT_EQ(factory->CreateImageLoader(emptyImage.Put()), S_OK);
    ComPtr<IZKRImage> fringe = MakeUniformImage(2, 1, {9, 9, 9, 9});
    ComPtr<FactorylessEngine> engine = MakeComObject<FactorylessEngine>();
    factory->images = 0;
    // Each row breaks one step of making the texture. S_OK as image failure leaves the factory
    // working, and a null engine keeps the engine out of the case. The second row shows that a
    // user fringe needs the image factory as well.
    struct Case {
        const char* name;
        IZKRImage* fringe;
        HRESULT imageFailure;
        IZKREngine* engine;
        HRESULT expected;
    } cases[] = {
        {"default fringe image", nullptr, E_OUTOFMEMORY, nullptr, E_OUTOFMEMORY},
        {"user fringe image", fringe.Get(), E_OUTOFMEMORY, nullptr, E_OUTOFMEMORY},
        {"encoder", emptyImage.Get(), S_OK, nullptr, E_INVALIDARG},
        {"engine class factory", fringe.Get(), S_OK, engine.Get(), E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ZKRSoftedgeEffect> e = MakeComObject<ZKRSoftedgeEffect>();
        e->putref_Fringe(c.fringe);
        ComPtr<ReferenceCanvas> target = ReferenceCanvas::Create();
        target->SetEngine(c.engine);
        // The effect is on beforehand, so finding it off after the failure proves that the set-up
        // switched it off.
        target->Brush().put_Effect(zoltZKRBrushEffectSoftedge);
        target->ClearCalls();
        // Set only now, after the row's objects exist, so the failure hits the set-up and nothing
        // before it.
        factory->fail = c.imageFailure;
        EXPECT_EQ(e->SetupEffect(target.Get()), c.expected);
        EXPECT_EQ(target->Brush().State().effect, zoltZKRBrushEffectNone);
        EXPECT_FALSE(target->Brush().State().effectTexture);
        // One put_Effect call in the log means the soft edge was never switched on: the texture is
        // made before the brush is told to use it.
        EXPECT_THAT(target->CallsOf({"Brush.put_Effect", "BrushEffect.putref_Texture"}),
                    ElementsAre("Brush.put_Effect(0)"));
        // Nothing was cached: once the cause is gone the set-up makes the texture.
        factory->fail = S_OK;
        target->SetEngine(nullptr);
        // In this row the fringe itself is the cause, so it is replaced. In the others, resetting
        // the factory and the engine is enough.
        if (c.fringe == emptyImage.Get())
            e->putref_Fringe(fringe.Get());
        EXPECT_EQ(e->SetupEffect(target.Get()), S_OK);
        EXPECT_TRUE(target->Brush().State().effectTexture);
    }
}

TEST_F(SoftedgeEffectTest, DuplicateCopiesValuesAndClonesTheFringe) {
    ComPtr<IZKRImage> fringe = MakeUniformImage(3, 1, {7, 7, 7, 7});
    effect->put_Radius(6);
    effect->put_Options(static_cast<zoltZKRSoftedgeOptions>(1));
    effect->putref_Fringe(fringe.Get());
    // The source gets its texture before the copy is made, so the test can show that the cache is
    // not carried over.
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    ComPtr<IUnknown> sourceTexture = Texture();

    ComPtr<IZKRFillOpEffect> copy;
    ASSERT_EQ(effect->Duplicate(copy.Put()), S_OK);
    ComPtr<IZKRSoftedgeEffect> softedge = copy.As<IZKRSoftedgeEffect>();
    ASSERT_TRUE(softedge);
    double v = 0;
    softedge->get_Radius(&v);
    EXPECT_EQ(v, 6.0);
    zoltZKRSoftedgeOptions options{};
    softedge->get_Options(&options);
    EXPECT_EQ(options, 1);
    ComPtr<IZKRImage> cloned;
    softedge->get_Fringe(cloned.Put());
    ASSERT_TRUE(cloned);
    // The fringe is cloned and not shared: another object, but of the same width of 3.
    EXPECT_NE(cloned.Get(), fringe.Get());
    double width = 0, height = 0;
    cloned->QuerySize(&width, &height);
    EXPECT_EQ(width, 3.0);

    // The copy makes a texture of its own.
    ComPtr<ReferenceCanvas> other = ReferenceCanvas::Create();
    ASSERT_EQ(copy->SetupEffect(other.Get()), S_OK);
    EXPECT_NE(other->Brush().State().effectTexture.Get(), sourceTexture.Get());
    EXPECT_EQ(TexturePixels(other->Brush().State().effectTexture.Get()).width, 3u);
}

// The version 1 block by hand: version, radius, options, a null fringe.
ComPtr<IStream> Block(int16_t version, double radius, uint32_t options) {
    ComPtr<IStream> s;
    ZKR::CreateMemoryStream(s.Put());
    // The parameter types fix the layout. An argument written with another type would no longer
    // match the block that Save produces.
    Qon::QonStreamWrite(s.Get(), version);
    Qon::QonStreamWrite(s.Get(), radius);
    Qon::QonStreamWrite(s.Get(), options);
    // A missing fringe still leaves its mark in the stream, so the null object has to be written
    // too.
    Qon::SaveObject(s.Get(), nullptr);
    // Writing leaves the position at the end, so the stream is rewound for Load to read from the
    // start.
    s->Seek({}, STREAM_SEEK_SET, nullptr);
    return s;
}

TEST_F(SoftedgeEffectTest, SavesAndLoadsTheVersionOneBlock) {
    effect->put_Radius(2.5);
    effect->put_Options(static_cast<zoltZKRSoftedgeOptions>(3));
    ComPtr<IStream> saved;
    ZKR::CreateMemoryStream(saved.Put());
    ASSERT_EQ(effect->Save(saved.Get(), TRUE), S_OK);
    // The comparison is byte for byte. A change to the order or width of a saved field shows up
    // here, even if Save and Load still agree with each other.
    EXPECT_EQ(StreamBytes(saved.Get()), StreamBytes(Block(1, 2.5, 3).Get()));

    // With a fringe: it comes back as an image of its own.
    ComPtr<IZKRImage> fringe = MakeUniformImage(2, 3, {1, 2, 3, 4});
    effect->putref_Fringe(fringe.Get());
    // A new stream, so that it holds only the block with the fringe. The old reference is let go
    // before Put receives the next.
    saved = nullptr;
    ZKR::CreateMemoryStream(saved.Put());
    ASSERT_EQ(effect->Save(saved.Get(), TRUE), S_OK);
    saved->Seek({}, STREAM_SEEK_SET, nullptr);
    // Loading into a new effect means the values can come only from the stream.
    ComPtr<ZKRSoftedgeEffect> loaded = MakeComObject<ZKRSoftedgeEffect>();
    ASSERT_EQ(loaded->Load(saved.Get()), S_OK);
    double v = 0;
    loaded->get_Radius(&v);
    EXPECT_EQ(v, 2.5);
    zoltZKRSoftedgeOptions options{};
    loaded->get_Options(&options);
    EXPECT_EQ(options, 3);
    ComPtr<IZKRImage> back;
    loaded->get_Fringe(back.Put());
    ASSERT_TRUE(back);
    double width = 0, height = 0;
    back->QuerySize(&width, &height);
    EXPECT_EQ(height, 3.0);
}

TEST_F(SoftedgeEffectTest, LoadDropsTheTextureButNotTheSharedFringe) {
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    ComPtr<IUnknown> first = Texture();
    ComPtr<IZKRImage> shared = ZKRSoftedgeEffect::SharedDefaultFringe();
    // Load replaces the fringe with the stream's null one and drops the cached texture. Unlike
    // setting a user fringe, it leaves the shared default alone for the other effects.
    ASSERT_EQ(effect->Load(Block(1, 4.0, 0).Get()), S_OK);
    EXPECT_EQ(ZKRSoftedgeEffect::SharedDefaultFringe().Get(), shared.Get());
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    EXPECT_NE(Texture(), first.Get());
    EXPECT_EQ(TextureImage(Texture()), shared.Get());
    EXPECT_EQ(canvas->Brush().State().effectRadius, 4.0);
}

TEST_F(SoftedgeEffectTest, RefusesNewerVersionsAndShortOptions) {
    // Version 2 is refused by its number alone, although the rest of the block is laid out as in
    // version 1.
    EXPECT_EQ(effect->Load(Block(2, 1.0, 0).Get()), ZKR_E_STREAMVERSION);
    ComPtr<IStream> shortOptions;
    ZKR::CreateMemoryStream(shortOptions.Put());
    Qon::QonStreamWrite(shortOptions.Get(), int16_t{1});
    Qon::QonStreamWrite(shortOptions.Get(), 1.0);
    // The options take an uint32_t, but only an int16_t is written and the stream ends there, so
    // the read comes up short.
    Qon::QonStreamWrite(shortOptions.Get(), int16_t{3});
    shortOptions->Seek({}, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(effect->Load(shortOptions.Get()), E_FAIL);
    double v = 0;
    // The radius of 1.0 stands before the short options and can be read. That it is not kept shows
    // that values are stored only once the whole block has been read.
    effect->get_Radius(&v);
    EXPECT_EQ(v, 10.0);  // a failed load changes nothing
}

TEST_F(SoftedgeEffectTest, ClassRecordTenMakesSoftedgeEffects) {
    ComPtr<IClassFactory> classFactory;
    // This goes through the module's class table, the way a client creates the object, and not
    // through MakeComObject as the other tests do.
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRSoftedgeEffect, iid_of<IClassFactory>(),
                                         classFactory.PutVoid()),
              S_OK);
    ComPtr<IZKRFillOpEffect> made;
    ASSERT_EQ(classFactory->CreateInstance(nullptr, iid_of<IZKRFillOpEffect>(), made.PutVoid()),
              S_OK);
    zoltZKRFillEffectType type{};
    made->get_EffectType(&type);
    EXPECT_EQ(type, zoltZKRFillEffectSoftedge);
    EXPECT_TRUE(made.As<IZKRSoftedgeEffect>());
    EXPECT_TRUE(made.As<IPersistStream>());
    EXPECT_TRUE(made.As<IClone>());
    EXPECT_TRUE(made.As<IMarshal>());
    // The effect must not claim an interface it does not offer, so one query is expected to fail.
    EXPECT_FALSE(made.As<IZKRLightingModelDescriptor>());
    CLSID clsid{};
    // The class id given for persistence must be the one the object was created with, as a reader
    // uses it to create the object again.
    ASSERT_EQ(made.As<IPersistStream>()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRSoftedgeEffect);
}

// Radius, options and fringe are saved: changing them marks the effect
// dirty; a refused radius and the texture cache mark nothing.
TEST_F(SoftedgeEffectTest, ChangesOfSavedValuesMarkTheEffectDirty) {
    using E = ZKRSoftedgeEffect;
    const auto make = [] { return MakeComObject<ZKRSoftedgeEffect>(); };
    const ComPtr<IZKRImage> fringe = MakeUniformImage(2, 2, {1, 2, 3, 255});
    ASSERT_TRUE(fringe);
    // Each row pairs a call that alters a default with one that sets what is already there: 4
    // against 10, option 1 against 0, a fringe against none.
    ExpectChangesMarkDirty<E>(
        make, {
                  {"radius", [](E* e) { return e->put_Radius(4.0); },
                   [](E* e) { return e->put_Radius(10.0); }},
                  // 10 x 0.5 = 5; a factor of 1 keeps 10.
                  {"scale", [](E* e) { return e->Scale(0.5); }, [](E* e) { return e->Scale(1.0); }},
                  {"options", [](E* e) { return e->put_Options(zoltZKRSoftedgeOptions(1)); },
                   [](E* e) { return e->put_Options(zoltZKRSoftedgeOptions(0)); }},
                  {"fringe", [&](E* e) { return e->putref_Fringe(fringe.Get()); },
                   [](E* e) { return e->putref_Fringe(nullptr); }},
              });
    // The refused radius returns an error and stores nothing, and the texture can be made again at
    // any time and is not saved. Neither gives a reason to save the effect again.
    ExpectCallsLeaveClean<E>(make, {
                                       {"refused radius", [](E* e) { return e->put_Radius(-1.0); }},
                                       {"cache", [](E* e) { return e->ClearCache(); }},
                                   });
}

}  // namespace
}  // namespace ZKRTest
