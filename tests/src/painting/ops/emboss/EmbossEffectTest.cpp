// The emboss effect: its values and checks, the brush set-up in its order,
// the cached textures (built once, rebuilt on a change, shared by an
// unchanged duplicate, one left after concurrent set-ups), the failures of
// the texture's making, and the stream block.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <numbers>
#include <thread>
#include <vector>

#include "engine/Results.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/persist/MemoryStream.h"
#include "engine/raster/TextureBrush.h"
#include "painting/ops/ZKREmbossEffect.h"
#include "qoncore/Stream.h"
#include "support/DirtyStateCases.h"
#include "support/ModuleTest.h"
#include "support/painting/EffectTestSupport.h"
#include "support/painting/TestImages.h"
#include "support/painting/TestTiledPattern.h"
#include "symbols/LightingMaps.h"

namespace ZKRTest {
namespace {

using ZKR::ReferenceCanvas;
using ZKR::ZKREmbossEffect;

// Runs one effect against a reference canvas while a counting image factory takes the place of the
// module's class factory. SetupEffect leaves its traces in two places: the canvas keeps the brush
// state and the log of calls, and the factory's counter tells a cached texture from a newly built
// one. The texture tests therefore compare counts and texture pointers between set-ups, changing
// one value in between. The stream tests go another way: they load blocks written by hand into
// effects of their own and compare values or bytes. The factory must be in place before the first
// set-up, and it is withdrawn after each test.
class EmbossEffectTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        factory = MakeComObject<CountingImageFactory>();
        // Installed before the effect exists, so that no image made for the effect can escape the
        // counter.
        ZKR::ReplaceZKRClassFactory(factory.Get());
        effect = MakeComObject<ZKREmbossEffect>();
    }
    void TearDown() override {
        // The replacement is withdrawn while the fixture still holds its reference, then the
        // objects are released before the base fixture shuts down.
        ZKR::ReplaceZKRClassFactory(nullptr);
        factory = nullptr;
        effect = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }
    ComPtr<CountingImageFactory> factory;
    ComPtr<ZKREmbossEffect> effect;
    // Created with the fixture object itself, so it exists before SetUp runs and before the
    // factory is replaced.
    ComPtr<ReferenceCanvas> canvas = ReferenceCanvas::Create();
};

TEST_F(EmbossEffectTest, StartsWithItsDefaults) {
    double v = 0;
    effect->get_Radius(&v);
    EXPECT_EQ(v, 25.0);
    effect->get_Intensity(&v);
    EXPECT_EQ(v, 0.8);
    effect->get_Rotation(&v);
    // This is 3 pi / 4, the same value that the dirty-state test below sets when it wants the
    // rotation to stay as it is.
    EXPECT_DOUBLE_EQ(v, 2.356194490192345);
    effect->get_Shininess(&v);
    EXPECT_EQ(v, 9.0);
    zoltZKRFillEffectType type{};
    EXPECT_EQ(effect->get_EffectType(&type), S_OK);
    EXPECT_EQ(type, zoltZKRFillEffectEmboss);
    // Both start with values other than the expected 1 and 0, so an output that is never written
    // fails the test.
    double factor = 0, value = 1;
    EXPECT_EQ(effect->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 0.0);
}

TEST_F(EmbossEffectTest, NullOutPointersAreReported) {
    // Each expectation names the parameter at fault and has to be set before the call it covers;
    // one expectation serves one call.
    ExpectReport("pValue");
    EXPECT_EQ(effect->get_EffectType(nullptr), E_POINTER);
    ExpectReport("pValue");
    EXPECT_EQ(effect->get_Intensity(nullptr), E_POINTER);
    ExpectReport("ppiImage");
    EXPECT_EQ(effect->get_ReflectionMap(nullptr), E_POINTER);
    ExpectReport("piCanvas");
    EXPECT_EQ(effect->SetupEffect(nullptr), E_POINTER);
    ExpectReport("ppiCopy");
    EXPECT_EQ(effect->Duplicate(nullptr), E_POINTER);
}

TEST_F(EmbossEffectTest, RangeChecksOfRadiusAndIntensity) {
    double v = 0;
    // A refused value leaves the old one standing: the radius is still 25 after -1.
    EXPECT_EQ(effect->put_Radius(-1), E_INVALIDARG);
    effect->get_Radius(&v);
    EXPECT_EQ(v, 25.0);
    // The upper bound itself is allowed. The two values just outside the range are refused, so the
    // intensity read back is the 1.0 set here.
    EXPECT_EQ(effect->put_Intensity(1.0), S_OK);
    EXPECT_EQ(effect->put_Intensity(1.01), E_INVALIDARG);
    EXPECT_EQ(effect->put_Intensity(-0.01), E_INVALIDARG);
    effect->get_Intensity(&v);
    EXPECT_EQ(v, 1.0);
    // Scaling multiplies the stored radius, which the refused call left at 25: 25 x 2 = 50.
    EXPECT_EQ(effect->Scale(2.0), S_OK);
    effect->get_Radius(&v);
    EXPECT_EQ(v, 50.0);
}

TEST_F(EmbossEffectTest, CompatibleWithSolidAndBrushFamilyPatternsOnly) {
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
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the check of the answer fails
        // if the method leaves the output alone.
        VARIANT_BOOL yes = 7;
        EXPECT_EQ(effect->IsCompatibleWithPattern(pattern->Pattern(), &yes), c.hr) << c.type;
        EXPECT_EQ(yes, c.yes);
    }
    VARIANT_BOOL yes = 7;
    // A null pattern counts as incompatible and is not an error: S_FALSE with a written
    // VARIANT_FALSE, the same answer as for the refused type above.
    EXPECT_EQ(effect->IsCompatibleWithPattern(nullptr, &yes), S_FALSE);
    EXPECT_EQ(yes, VARIANT_FALSE);
}

TEST_F(EmbossEffectTest, SetupHandsTheGeneratedTextureInOrder) {
    // A rotation other than the default shows that the brush receives the effect's current value.
    effect->put_Rotation(0.5);
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    const ZKR::BrushState& state = canvas->Brush().State();
    EXPECT_EQ(state.effect, zoltZKRBrushEffectEmboss);
    EXPECT_EQ(state.effectRadius, 25.0);
    EXPECT_EQ(state.lightRotation, 0.5);
    EXPECT_EQ(state.generatedMap, 1);
    ASSERT_TRUE(state.effectTexture);
    // The match is exact, so an extra, missing or reordered call fails. The modes are read before
    // the brush is changed, the effect kind is put before its parameters, and the texture comes
    // last. Intensity has no call of its own; it reaches the brush through the texture's pixels.
    EXPECT_THAT(canvas->Calls(),
                testing::ElementsAre(
                    "get_Brush", "get_Modes", "Brush.put_Effect(1)", "BrushEffect.put_Radius(25)",
                    "BrushEffect.put_LightRotation(0.5)", "BrushEffect.put_GeneratedMap(1)",
                    "BrushEffect.putref_Texture(texture)"));
    EXPECT_EQ(factory->images, 1);
}

// The texture's image is the support library's 32 x 32 reflection map for
// the effect's light, filtered with filter 1.
TEST_F(EmbossEffectTest, TheGeneratedTextureIsTheReflectionMapOfTheLight) {
    // The light keeps its defaults because the corner value worked out below rests on them:
    // inclination pi / 6, shininess 9, intensity 0.8, ambient 0.46, diffuse and specular 1.1. The
    // rotation does not matter there, since the normal points straight at the viewer.
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    ComPtr<IZKRTextureBrush> texture = canvas->Brush().State().effectTexture.As<IZKRTextureBrush>();
    ASSERT_TRUE(texture);
    EXPECT_EQ(static_cast<ZKR::TextureBrush*>(texture.Get())->Filter(), 1);
    IZKRImage* image = static_cast<ZKR::TextureBrush*>(texture.Get())->Image();
    double width = 0, height = 0;
    image->QuerySize(&width, &height);
    EXPECT_EQ(width, 32.0);
    EXPECT_EQ(height, 32.0);
    ComPtr<IZKRImageBuffer> pixels;
    ASSERT_EQ(image->GetBuffer(0, pixels.Put()), S_OK);
    BYTE* data = nullptr;
    ULONGLONG size = 0;
    ASSERT_EQ(pixels->QueryData(&data, &size), S_OK);
    ASSERT_EQ(size, 32u * 32u * 4u);
    // A corner lies outside the sphere: N = (0, 0, 1), N.L = sin(pi/6) =
    // 0.5, R.V = 0.5, 0.5^9 = 0.00195; 255 x 0.8 x (0.46 + 1.1 x 0.5 +
    // 1.1 x 0.00195) = 206.48.
    EXPECT_EQ(data[0], 206);
    // The fourth byte of the pixel is full, unscaled by the light or the intensity.
    EXPECT_EQ(data[3], 255);
}

TEST_F(EmbossEffectTest, TheGeneratedTextureIsBuiltOnceUntilTheLightChanges) {
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    // Holding a reference keeps the first texture alive, so a later texture cannot be given the
    // same address and the pointer comparisons stay meaningful.
    ComPtr<IUnknown> first = canvas->Brush().State().effectTexture;
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    EXPECT_EQ(factory->images, 1);
    EXPECT_EQ(canvas->Brush().State().effectTexture.Get(), first.Get());
    effect->put_Radius(10);  // handed to the engine, not part of the texture
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    EXPECT_EQ(factory->images, 1);
    EXPECT_EQ(canvas->Brush().State().effectRadius, 10.0);
    // The inclination goes into the texture's pixels, so the cached one no longer fits: the count
    // goes from 1 to 2 and the brush gets a different object.
    effect->put_Inclination(1.0);
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    EXPECT_EQ(factory->images, 2);
    EXPECT_NE(canvas->Brush().State().effectTexture.Get(), first.Get());
}

TEST_F(EmbossEffectTest, RadiusZeroOrPlainModeOnlySwitchTheEffectOff) {
    // The brush is embossed beforehand; otherwise finding it without an effect would prove
    // nothing, as that is also its initial state.
    canvas->Brush().put_Effect(zoltZKRBrushEffectEmboss);
    effect->put_Radius(0);
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    EXPECT_EQ(canvas->Brush().State().effect, zoltZKRBrushEffectNone);
    // A radius above zero rules out the first reason for switching off, so the second half tests
    // the canvas mode alone. The brush has to be embossed again because the first half cleared it.
    effect->put_Radius(3);
    canvas->Brush().put_Effect(zoltZKRBrushEffectEmboss);
    canvas->SetModes(0x8);
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    EXPECT_EQ(canvas->Brush().State().effect, zoltZKRBrushEffectNone);
    // Neither path gets as far as making a texture.
    EXPECT_EQ(factory->images, 0);
}

TEST_F(EmbossEffectTest, AUserMapIsHandedAsTheUserTexture) {
    ComPtr<IZKRImage> map;
    ASSERT_EQ(factory->CreateImageLoader(map.Put()), S_OK);
    ComPtr<IStream> stream;
    ULONGLONG size = 0;
    ASSERT_EQ(ZKR::CreateReflectionMapRGBA8(4, 0.5, 1.0, {255, 1, 1, 0, 2}, stream.Put(), &size),
              S_OK);
    ASSERT_EQ(map->LoadFromStream(u"zkrb", stream.Get(), size, VARIANT_TRUE), S_OK);
    // Making the user's map went through the counting factory as well. Starting again from zero
    // makes the final count speak for the set-up alone.
    factory->images = 0;
    effect->putref_ReflectionMap(map.Get());
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    EXPECT_EQ(canvas->Brush().State().generatedMap, 0);
    ComPtr<IZKRTextureBrush> texture = canvas->Brush().State().effectTexture.As<IZKRTextureBrush>();
    ASSERT_TRUE(texture);
    // The brush refers to the user's image object itself, not to a copy, and no further image is
    // made for it.
    EXPECT_EQ(static_cast<ZKR::TextureBrush*>(texture.Get())->Image(), map.Get());
    EXPECT_EQ(static_cast<ZKR::TextureBrush*>(texture.Get())->Filter(), 1);
    EXPECT_EQ(factory->images, 0);
}

TEST_F(EmbossEffectTest, AFailedImageLeavesTheBrushAndCachesNothing) {
    factory->fail = E_OUTOFMEMORY;
    EXPECT_EQ(effect->SetupEffect(canvas.Get()), E_OUTOFMEMORY);
    EXPECT_EQ(canvas->Brush().State().effect, zoltZKRBrushEffectNone);
    // The texture is made before the brush is first written to, so a failure stops after the two
    // reads and the brush is not left half set up.
    EXPECT_THAT(canvas->Calls(), testing::ElementsAre("get_Brush", "get_Modes"));
    factory->fail = S_OK;
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    // The counter includes the refused attempt: one failed and one successful creation give 2.
    EXPECT_EQ(factory->images, 2);  // nothing was cached by the failed one
}

TEST_F(EmbossEffectTest, DuplicateSharesTexturesOnlyWhenUnchanged) {
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    ComPtr<IZKRFillOpEffect> copy;
    ASSERT_EQ(effect->Duplicate(copy.Put()), S_OK);
    ASSERT_EQ(copy->SetupEffect(canvas.Get()), S_OK);
    EXPECT_EQ(factory->images, 1);
    // The effect is not set up again after this change, so its duplicate has no fitting texture to
    // share and must build one: the count goes from 1 to 2.
    effect->put_AmbientLight(0.2);
    ComPtr<IZKRFillOpEffect> changed;
    ASSERT_EQ(effect->Duplicate(changed.Put()), S_OK);
    ASSERT_EQ(changed->SetupEffect(canvas.Get()), S_OK);
    EXPECT_EQ(factory->images, 2);
    double v = 0;
    // The lighting values are reached through a second interface of the same object; this shows
    // that the duplicate took over the changed light and not the default.
    ComPtr<IZKRLightingModelDescriptor> light = changed.As<IZKRLightingModelDescriptor>();
    ASSERT_TRUE(light);
    light->get_AmbientLight(&v);
    EXPECT_EQ(v, 0.2);
}

TEST_F(EmbossEffectTest, ConcurrentSetupsLeaveOneCachedTexture) {
    std::vector<ComPtr<ReferenceCanvas>> canvases;
    for (int i = 0; i < 8; ++i)
        canvases.push_back(ReferenceCanvas::Create());
    // Atomic because several threads may count a failure at once. The threads share the effect,
    // while each has a canvas of its own.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (auto& c : canvases)
        threads.emplace_back([&, target = c.Get()] {
            if (FAILED(effect->SetupEffect(target)))
                ++failures;
        });
    // Every thread is joined before the results are read; destroying a thread that is still
    // joinable would also end the process.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    // Whoever built a texture, every canvas got the one published first.
    for (auto& c : canvases)
        EXPECT_EQ(c->Brush().State().effectTexture.Get(),
                  canvases[0]->Brush().State().effectTexture.Get());
    // How many textures were built depends on timing, from 1 up to 8, so the count is not fixed
    // here. What matters is that one more set-up does not raise it.
    const int built = factory->images;
    ASSERT_EQ(effect->SetupEffect(canvas.Get()), S_OK);
    EXPECT_EQ(factory->images, built);
}

// The version 2 block by hand: version, radius, lighting version, six
// lighting values, intensity, then a null object.
ComPtr<IStream> Block(int16_t version, bool lightingVersion) {
    ComPtr<IStream> s;
    ZKR::CreateMemoryStream(s.Put());
    Qon::QonStreamWrite(s.Get(), version);
    Qon::QonStreamWrite(s.Get(), 12.0);
    // A version 1 block has no lighting version; its lighting values follow the radius directly.
    if (lightingVersion)
        Qon::QonStreamWrite(s.Get(), int16_t{1});
    // Seven distinct values, so that a value read into the wrong place shows. The tests below
    // expect 0.1 as rotation, 0.3 as specular light, 0.6 as shininess and the last, 0.7, as
    // intensity.
    for (double v : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7})
        Qon::QonStreamWrite(s.Get(), v);
    Qon::SaveObject(s.Get(), nullptr);
    // Loading reads from the current position, so the stream is handed out rewound.
    s->Seek({}, STREAM_SEEK_SET, nullptr);
    return s;
}

TEST_F(EmbossEffectTest, LoadsVersionOneAndTwoStoringValuesAsRead) {
    // Both layouts carry the same values and must load alike; they differ in the version number
    // and in the presence of the lighting version.
    for (const auto& [version, lighting] : {std::pair<int16_t, bool>{1, false}, {2, true}}) {
        ComPtr<ZKREmbossEffect> loaded = MakeComObject<ZKREmbossEffect>();
        ASSERT_EQ(loaded->Load(Block(version, lighting).Get()), S_OK) << version;
        double v = 0;
        loaded->get_Radius(&v);
        EXPECT_EQ(v, 12.0);
        loaded->get_Rotation(&v);
        EXPECT_EQ(v, 0.1);
        loaded->get_SpecularLight(&v);
        EXPECT_EQ(v, 0.3);
        loaded->get_Shininess(&v);
        EXPECT_EQ(v, 0.6);  // below the setter's bound: stored as read
        loaded->get_Intensity(&v);
        EXPECT_EQ(v, 0.7);
    }
}

TEST_F(EmbossEffectTest, SavesTheExactBlockAndRefusesNewerVersions) {
    // Loaded from the hand-made block and saved again: the same bytes.
    ComPtr<IStream> expected = Block(2, true);
    ComPtr<ZKREmbossEffect> source = MakeComObject<ZKREmbossEffect>();
    ASSERT_EQ(source->Load(expected.Get()), S_OK);
    ComPtr<IStream> saved;
    ZKR::CreateMemoryStream(saved.Put());
    ASSERT_EQ(source->Save(saved.Get(), TRUE), S_OK);
    // Equal bytes also mean that a block is written as version 2 with its lighting version, and
    // that the out-of-range shininess is saved unaltered.
    EXPECT_EQ(StreamBytes(saved.Get()), StreamBytes(expected.Get()));
    saved->Seek({}, STREAM_SEEK_SET, nullptr);
    ComPtr<ZKREmbossEffect> loaded = MakeComObject<ZKREmbossEffect>();
    ASSERT_EQ(loaded->Load(saved.Get()), S_OK);
    double v = 0;
    loaded->get_Shininess(&v);
    EXPECT_EQ(v, 0.6);

    EXPECT_EQ(loaded->Load(Block(3, true).Get()), ZKR_E_STREAMVERSION);
    // The effect's own version is acceptable here and the lighting version is too new. The stream
    // ends right after it, so the version has to be refused before any lighting value is read.
    ComPtr<IStream> badLighting;
    ZKR::CreateMemoryStream(badLighting.Put());
    Qon::QonStreamWrite(badLighting.Get(), int16_t{2});
    Qon::QonStreamWrite(badLighting.Get(), 12.0);
    Qon::QonStreamWrite(badLighting.Get(), int16_t{2});
    badLighting->Seek({}, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(loaded->Load(badLighting.Get()), ZKR_E_STREAMVERSION);
}

// Every value of the block, the light included, is marked for saving when a
// setter changes it; refused values and the caches mark nothing.
TEST_F(EmbossEffectTest, ChangesOfSavedValuesMarkTheEffectDirty) {
    using E = ZKREmbossEffect;
    const auto make = [] { return MakeComObject<ZKREmbossEffect>(); };
    const ComPtr<IZKRImage> map = MakeUniformImage(2, 2, {1, 2, 3, 255});
    ASSERT_TRUE(map);
    // Each row has a call that changes a value and one that sets what a fresh effect already
    // holds, so the second calls must follow the defaults if those ever change.
    ExpectChangesMarkDirty<E>(
        make, {
                  {"radius", [](E* e) { return e->put_Radius(5.0); },
                   [](E* e) { return e->put_Radius(25.0); }},
                  // 25 x 2 = 50; a factor of 1 keeps 25.
                  {"scale", [](E* e) { return e->Scale(2.0); }, [](E* e) { return e->Scale(1.0); }},
                  {"intensity", [](E* e) { return e->put_Intensity(0.5); },
                   [](E* e) { return e->put_Intensity(0.8); }},
                  {"reflection map", [&](E* e) { return e->putref_ReflectionMap(map.Get()); },
                   [](E* e) { return e->putref_ReflectionMap(nullptr); }},
                  {"rotation", [](E* e) { return e->put_Rotation(1.0); },
                   [](E* e) { return e->put_Rotation(3.0 * std::numbers::pi / 4.0); }},
                  {"inclination", [](E* e) { return e->put_Inclination(0.25); },
                   [](E* e) { return e->put_Inclination(std::numbers::pi / 6.0); }},
                  {"specular", [](E* e) { return e->put_SpecularLight(2.0); },
                   [](E* e) { return e->put_SpecularLight(1.1); }},
                  {"diffuse", [](E* e) { return e->put_DiffuseLight(2.0); },
                   [](E* e) { return e->put_DiffuseLight(1.1); }},
                  {"ambient", [](E* e) { return e->put_AmbientLight(0.5); },
                   [](E* e) { return e->put_AmbientLight(0.46); }},
                  {"shininess", [](E* e) { return e->put_Shininess(3.0); },
                   [](E* e) { return e->put_Shininess(9.0); }},
              });
    // The shininess of 0.5 is refused by the setter, although loading stores such a low value as
    // read. Clearing the cache drops textures that can be built again and are not part of the
    // block.
    ExpectCallsLeaveClean<E>(
        make, {
                  {"refused radius", [](E* e) { return e->put_Radius(-1.0); }},
                  {"refused intensity", [](E* e) { return e->put_Intensity(1.01); }},
                  {"refused shininess", [](E* e) { return e->put_Shininess(0.5); }},
                  {"refused ambient", [](E* e) { return e->put_AmbientLight(-0.1); }},
                  {"cache", [](E* e) { return e->ClearCache(); }},
              });
}

}  // namespace
}  // namespace ZKRTest
