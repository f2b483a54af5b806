// The material: its values and checks, the pattern it accepts, the set-up
// on the reference canvas (the texture by type, the tile placement, the
// SetMaterial flag, the bracket ResetCanvas closes), when the cached
// texture is rebuilt, the failures, Duplicate and the stream block.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/Results.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/persist/MemoryStream.h"
#include "engine/raster/TextureBrush.h"
#include "module/ModuleEntry.h"
#include "ostrivel/IZKRLightingModelDescriptor.h"
#include "painting/ops/ZKRMaterial.h"
#include "painting/patterns/ZKRTiledPattern.h"
#include "qoncore/Stream.h"
#include "support/DirtyStateCases.h"
#include "support/ModuleTest.h"
#include "support/painting/EffectTestSupport.h"
#include "support/painting/TestImages.h"
#include "support/painting/TestTiledPattern.h"

namespace ZKRTest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using ZKR::ReferenceCanvas;
using ZKR::ZKRMaterial;

// A brush pattern that is no tiled pattern.
class UntiledBrushPattern final : public ComObject<UntiledBrushPattern, IZKRBrushPattern> {
public:
    HRESULT get_Type(zoltZKRPatternType* pType) override {
        *pType = zoltZKRPatternTiled;
        return S_OK;
    }
    HRESULT QueryModifiedGSFlags(LONG*) override { return E_NOTIMPL; }
    HRESULT IsVisible(short*) override { return E_NOTIMPL; }
    HRESULT Scale(double) override { return E_NOTIMPL; }
    HRESULT Duplicate(IZKRPattern**) override { return E_NOTIMPL; }
    HRESULT QueryBrush(IZKRBrush**) override { return E_NOTIMPL; }
};

// The pixel every texture's image of a 2 x 2 pattern image of this colour has.
constexpr std::array<BYTE, 4> c_Colour = {10, 20, 30, 255};

// Gives each test a material without a pattern, a tiled pattern over a uniform 2 x 2 image, a
// canvas, and a factory that counts the images made through it. Tests tell a rebuilt texture from
// a cached one by this count and by the texture's address.
class MaterialTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // The image and the pattern are set up before the counting factory goes in, so that its
        // count holds only what the test itself causes.
        image = MakeUniformImage(2, 2, c_Colour);
        ASSERT_TRUE(image);
        tiled->SetupPicture(image.Get(), nullptr, nullptr, 0);
        factory = MakeComObject<CountingImageFactory>();
        ZKR::ReplaceZKRClassFactory(factory.Get());
    }
    void TearDown() override {
        // Taken out before the fixture drops its reference, so that later tests in the process do
        // not build images through it.
        ZKR::ReplaceZKRClassFactory(nullptr);
        factory = nullptr;
        ModuleTest::TearDown();
    }
    IZKRBrushPattern* Tiled() { return tiled.Get(); }
    // A set-up that must succeed, closed again at once; the texture it put on.
    IUnknown* SetUpAndReset(IZKRMaterial* m, ReferenceCanvas* c) {
        // -1 is the value for no open bracket, so a set-up that succeeds has to replace it.
        LONG bracket = -1;
        EXPECT_EQ(m->SetupCanvas(c, &bracket), S_OK);
        EXPECT_NE(bracket, -1);
        EXPECT_EQ(m->ResetCanvas(c, bracket), S_OK);
        // The canvas still knows the texture after the reset. The pointer carries no reference of
        // its own, so callers that compare it after a rebuild hold the texture in a ComPtr.
        return c->LastMaterial();
    }

    ComPtr<IZKRImage> image;
    ComPtr<ZKR::ZKRTiledPattern> tiled = MakeComObject<ZKR::ZKRTiledPattern>();
    ComPtr<CountingImageFactory> factory;
    ComPtr<ZKRMaterial> material = MakeComObject<ZKRMaterial>();
    ComPtr<ReferenceCanvas> canvas = ReferenceCanvas::Create();
};

TEST_F(MaterialTest, StartsWithItsDefaults) {
    // Starts as a type other than the default, so that the check shows the call wrote it. The 7
    // for the flag below serves the same end.
    zoltZKRMaterialType type = zoltZKRMaterialNormalMap;
    EXPECT_EQ(material->get_Type(&type), S_OK);
    EXPECT_EQ(type, zoltZKRMaterialHaloFringe);
    short flag = 7;
    EXPECT_EQ(material->get_ImageFlag(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    // The result alone tells the flag, S_OK for set and S_FALSE for not set, so a null pointer is
    // allowed here, unlike in get_Type.
    EXPECT_EQ(material->get_ImageFlag(nullptr), S_FALSE);
    ComPtr<IZKRBrushPattern> pattern;
    EXPECT_EQ(material->get_Pattern(pattern.Put()), S_OK);
    EXPECT_FALSE(pattern);
    double v = 0;
    material->get_Inclination(&v);
    // This is pi / 6, or 30 degrees.
    EXPECT_DOUBLE_EQ(v, 0.5235987755982988);
    material->get_AmbientLight(&v);
    EXPECT_EQ(v, 0.46);
}

TEST_F(MaterialTest, ImageFlagStoresNonZeroAsSet) {
    // Any non-zero value will do: the 5 is read back as VARIANT_TRUE, which is -1.
    EXPECT_EQ(material->put_ImageFlag(5), S_OK);
    short flag = 0;
    EXPECT_EQ(material->get_ImageFlag(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(material->get_ImageFlag(nullptr), S_OK);
    material->put_ImageFlag(0);
    EXPECT_EQ(material->get_ImageFlag(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
}

TEST_F(MaterialTest, NullPointersAreReported) {
    LONG bracket = 5;
    // Each case pairs the argument name that the error report has to contain with a call that
    // passes null for that argument.
    struct Case {
        const char* text;
        std::function<HRESULT()> call;
    } cases[] = {
        {"pType", [&] { return material->get_Type(nullptr); }},
        {"piPattern", [&] { return material->putref_Pattern(nullptr); }},
        {"ppiPattern", [&] { return material->get_Pattern(nullptr); }},
        {"phBracket", [&] { return material->SetupCanvas(canvas.Get(), nullptr); }},
        {"piCanvas", [&] { return material->SetupCanvas(nullptr, &bracket); }},
        {"piCanvas", [&] { return material->ResetCanvas(nullptr, 1); }},
        {"ppiCopy", [&] { return material->Duplicate(nullptr); }},
        {"pClassID", [&] { return material->GetClassID(nullptr); }},
        {"piStream", [&] { return material->Load(nullptr); }},
        {"piStream", [&] { return material->Save(nullptr, TRUE); }},
    };
    for (const Case& c : cases) {
        // The report is announced before the call that makes it.
        ExpectReport(c.text);
        EXPECT_EQ(c.call(), E_POINTER) << c.text;
    }
    EXPECT_EQ(bracket, -1);  // cleared before the canvas was checked
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

// Nothing to build from: S_FALSE, the bracket -1 and no call on the canvas.
TEST_F(MaterialTest, NoImageToBuildFromLeavesTheCanvasAlone) {
    // An image fresh from the factory, into which nothing has been loaded.
    ComPtr<IZKRImage> emptyImage;
    ASSERT_EQ(factory->CreateImageLoader(emptyImage.Put()), S_OK);
    ComPtr<ZKR::ZKRTiledPattern> emptyTiled = MakeComObject<ZKR::ZKRTiledPattern>();
    emptyTiled->SetupPicture(emptyImage.Get(), nullptr, nullptr, 0);
    ComPtr<ZKR::ZKRTiledPattern> noImage = MakeComObject<ZKR::ZKRTiledPattern>();
    // Three ways to have no image: no pattern at all, a tiled pattern without a picture, and a
    // tiled pattern whose image is empty.
    for (IZKRBrushPattern* pattern :
         {static_cast<IZKRBrushPattern*>(nullptr), static_cast<IZKRBrushPattern*>(noImage.Get()),
          static_cast<IZKRBrushPattern*>(emptyTiled.Get())}) {
        ComPtr<ZKRMaterial> m = MakeComObject<ZKRMaterial>();
        // putref_Pattern answers null with E_POINTER, so for the first case the material is left
        // as it was made.
        if (pattern) {
            ASSERT_EQ(m->putref_Pattern(pattern), S_OK);
        }
        // Starts as neither -1 nor a likely bracket, so that the -1 below proves SetupCanvas wrote
        // it.
        LONG bracket = 9;
        EXPECT_EQ(m->SetupCanvas(canvas.Get(), &bracket), S_FALSE);
        EXPECT_EQ(bracket, -1);
    }
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    EXPECT_EQ(factory->images, 1);  // only the empty image made above
}

// The texture each type makes from a uniform image of c_Colour: the image
// itself as a fringe (0), a flat relief, 128 (1), and the normal map lit by
// the ambient term alone, 255 x 0.2 = 51 (2 and any other value); the flag
// SetMaterial gets is 0 for type 0 only.
TEST_F(MaterialTest, TheTextureAndTheFlagByType) {
    struct Case {
        // Kept as a LONG so that 7, which has no name in the enumeration, can be tried as well.
        LONG type;
        std::array<BYTE, 4> pixel;
        const char* call;
    } cases[] = {
        {0, c_Colour, "SetMaterial(texture, 0)"},
        {1, {128, 128, 128, 255}, "SetMaterial(texture, 1)"},
        {2, {51, 51, 51, 255}, "SetMaterial(texture, 1)"},
        {7, {51, 51, 51, 255}, "SetMaterial(texture, 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ComPtr<ZKRMaterial> m = MakeComObject<ZKRMaterial>();
        m->put_Type(static_cast<zoltZKRMaterialType>(c.type));
        // These values show only in the pixels of types 2 and 7. With diffuse and specular light
        // at 0, the direction of the light adds nothing to them.
        m->put_AmbientLight(0.2);
        m->put_DiffuseLight(0.0);
        m->put_SpecularLight(0.0);
        ASSERT_EQ(m->putref_Pattern(Tiled()), S_OK);
        // A canvas for each case, so that its log holds a single SetMaterial line.
        ComPtr<ReferenceCanvas> target = ReferenceCanvas::Create();
        IUnknown* texture = SetUpAndReset(m.Get(), target.Get());
        EXPECT_THAT(target->CallsOf({"SetMaterial"}), ElementsAre(c.call));
        const ZKR::RasterPixels pixels = TexturePixels(texture);
        // The size is asserted first because At(1, 1) below needs at least 2 x 2 pixels.
        ASSERT_EQ(pixels.width, 2u);
        ASSERT_EQ(pixels.height, 2u);
        // Takes the four bytes of the last pixel, the corner opposite the first.
        EXPECT_THAT(std::vector<BYTE>(pixels.At(1, 1), pixels.At(1, 1) + 4),
                    ElementsAre(c.pixel[0], c.pixel[1], c.pixel[2], c.pixel[3]));
    }
}

TEST_F(MaterialTest, TheTextureCarriesTheTilePlacement) {
    tiled->put_Width(4);
    tiled->put_Height(2);
    tiled->put_Rotation(std::numbers::pi / 2);
    tiled->put_OffsetX(3);
    tiled->put_OffsetY(5);
    tiled->put_TextureFilter(static_cast<zoltZKRTextureFilter>(0));
    tiled->put_WrapModeX(static_cast<zoltZKRWrapMode>(1));
    tiled->put_WrapModeY(static_cast<zoltZKRWrapMode>(2));
    ASSERT_EQ(material->putref_Pattern(Tiled()), S_OK);
    const ComPtr<IZKRTextureBrush> texture =
        QueryAs<IZKRTextureBrush>(SetUpAndReset(material.Get(), canvas.Get()));
    ASSERT_TRUE(texture);
    // The concrete class is needed to read back what was stored. The cast relies on the material
    // making its textures as ZKR::TextureBrush; the ComPtr above keeps the brush alive to the end
    // of the test.
    const auto* brush = static_cast<ZKR::TextureBrush*>(texture.Get());
    // translate(3, 5) x rotate(90 degrees) x scale(4, 2).
    ASSERT_TRUE(brush->Transformation());
    const Trelmar::Transformation2D& t = *brush->Transformation();
    // The quarter turn has the rows (0, -1) and (1, 0). Scaling by 4 and 2 makes them (0, -2) and
    // (4, 0), and the offsets 3 and 5 are not scaled. The zeros are compared exactly, so a cosine
    // of about 6e-17, as std::cos gives for pi / 2, would fail here.
    EXPECT_THAT(std::vector<double>({t.m11, t.m12, t.dx, t.m21, t.m22, t.dy}),
                ElementsAre(0, -2, 3, 4, 0, 5));
    EXPECT_EQ(brush->Filter(), 0);
    EXPECT_EQ(brush->WrapModeX(), 1);
    EXPECT_EQ(brush->WrapModeY(), 2);

    // Put on again at every set-up, also on a cached texture.
    tiled->put_OffsetX(-1);
    // Both sides are asked for IUnknown, since COM promises one such pointer for each object.
    // Equal pointers mean the cached texture was used again.
    EXPECT_EQ(QueryAs<IUnknown>(SetUpAndReset(material.Get(), canvas.Get())).Get(),
              QueryAs<IUnknown>(texture.Get()).Get());
    EXPECT_EQ(brush->Transformation()->dx, -1.0);
}

TEST_F(MaterialTest, SetupAndResetCloseTheirBracket) {
    ASSERT_EQ(material->putref_Pattern(Tiled()), S_OK);
    LONG bracket = -1;
    ASSERT_EQ(material->SetupCanvas(canvas.Get(), &bracket), S_OK);
    // The bracket stays open between SetupCanvas and ResetCanvas; closing it is up to the caller.
    EXPECT_EQ(canvas->OpenBracketCount("SetMaterial"), 1u);
    EXPECT_EQ(material->ResetCanvas(canvas.Get(), bracket), S_OK);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    // The exact list also shows that the engine is asked for before the material is set, and that
    // ResetCanvas restores with the very value SetupCanvas returned.
    EXPECT_THAT(canvas->Calls(), ElementsAre("get_Engine", "SetMaterial(texture, 0)",
                                             "RestoreState(" + std::to_string(bracket) + ")"));
}

TEST_F(MaterialTest, CanvasFailuresAreReturned) {
    ASSERT_EQ(material->putref_Pattern(Tiled()), S_OK);
    LONG bracket = 3;
    canvas->FailCall("SetMaterial", 1, E_ACCESSDENIED);
    EXPECT_EQ(material->SetupCanvas(canvas.Get(), &bracket), E_ACCESSDENIED);
    // The 3 from before must not survive the failure, or a caller could try to close a bracket
    // that was not opened.
    EXPECT_EQ(bracket, -1);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());

    ASSERT_EQ(material->SetupCanvas(canvas.Get(), &bracket), S_OK);
    canvas->FailCall("RestoreState", 1, E_UNEXPECTED);
    EXPECT_EQ(material->ResetCanvas(canvas.Get(), bracket), E_UNEXPECTED);
    // The failed restore left the bracket open. The same value is still good for a second try, and
    // without that try the check below would find an open bracket.
    EXPECT_EQ(material->ResetCanvas(canvas.Get(), bracket), S_OK);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(MaterialTest, BuildFailuresCacheNothingAndTouchNoMaterial) {
    ASSERT_EQ(material->putref_Pattern(Tiled()), S_OK);
    factory->images = 0;
    // From here on the factory refuses to make images, which stops the build of the texture.
    factory->fail = E_OUTOFMEMORY;
    LONG bracket = 3;
    EXPECT_EQ(material->SetupCanvas(canvas.Get(), &bracket), E_OUTOFMEMORY);
    EXPECT_EQ(bracket, -1);
    canvas->FailCall("get_Engine", 1, E_ABORT);
    factory->fail = S_OK;
    EXPECT_EQ(material->SetupCanvas(canvas.Get(), &bracket), E_ABORT);
    // Both failures come while the texture is being built, so the canvas has not been given any
    // material yet.
    EXPECT_THAT(canvas->CallsOf({"SetMaterial"}), IsEmpty());
    EXPECT_EQ(factory->images, 1);
    // The next set-up builds it.
    EXPECT_TRUE(SetUpAndReset(material.Get(), canvas.Get()));
    // The count goes from 1 to 2, so neither failed set-up left a texture behind that could be
    // reused.
    EXPECT_EQ(factory->images, 2);
}

TEST_F(MaterialTest, ARefusedPatternKeepsTheHeldOneButStillRebuilds) {
    ASSERT_EQ(material->putref_Pattern(Tiled()), S_OK);
    // Holding the first texture keeps its address in use, so that the second one cannot be made at
    // the same place and look equal.
    ComPtr<IUnknown> first = SetUpAndReset(material.Get(), canvas.Get());
    ComPtr<UntiledBrushPattern> untiled = MakeComObject<UntiledBrushPattern>();
    ExpectReport("IZKRTiledPatternPtr(piPattern)");
    EXPECT_EQ(material->putref_Pattern(untiled.Get()), E_FAIL);
    ComPtr<IZKRBrushPattern> held;
    material->get_Pattern(held.Put());
    EXPECT_EQ(held.Get(), Tiled());
    IUnknown* second = SetUpAndReset(material.Get(), canvas.Get());
    // The refused call has dropped the cached texture although the pattern is the same as before.
    EXPECT_NE(second, first.Get());
    EXPECT_EQ(factory->images, 2);
}

// Whether a change makes the next set-up build a new texture.
TEST_F(MaterialTest, WhatRebuildsTheTexture) {
    // Types 0 and 1 do not use the light, so changing it leaves their texture alone, while type 5
    // behaves like 2. Setting a value that is already held, or one that is refused, does not
    // rebuild either.
    struct Case {
        const char* name;
        LONG type;
        std::function<void(ZKRMaterial&)> change;
        bool rebuilt;
    } cases[] = {
        {"nothing", 1, [](ZKRMaterial&) {}, false},
        {"inclination of type 0", 0, [](ZKRMaterial& m) { m.put_Inclination(1.0); }, false},
        {"inclination of type 1", 1, [](ZKRMaterial& m) { m.put_Inclination(1.0); }, false},
        {"inclination of type 2", 2, [](ZKRMaterial& m) { m.put_Inclination(1.0); }, true},
        {"shininess of type 5", 5, [](ZKRMaterial& m) { m.put_Shininess(2.0); }, true},
        {"refused shininess of type 2", 2, [](ZKRMaterial& m) { m.put_Shininess(0.5); }, false},
        {"same type", 1, [](ZKRMaterial& m) { m.put_Type(zoltZKRMaterialBumpMap); }, false},
        {"other type", 1, [](ZKRMaterial& m) { m.put_Type(zoltZKRMaterialNormalMap); }, true},
        {"same image flag", 1, [](ZKRMaterial& m) { m.put_ImageFlag(0); }, false},
        {"image flag", 1, [](ZKRMaterial& m) { m.put_ImageFlag(-1); }, true},
        {"same pattern, then same type", 1,
         [this](ZKRMaterial& m) {
             // Putting the held pattern again counts as a change for the texture. The put_Type
             // after it changes nothing and must not take that mark back.
             m.putref_Pattern(Tiled());
             m.put_Type(zoltZKRMaterialBumpMap);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ZKRMaterial> m = MakeComObject<ZKRMaterial>();
        m->put_Type(static_cast<zoltZKRMaterialType>(c.type));
        ASSERT_EQ(m->putref_Pattern(Tiled()), S_OK);
        // Held in a ComPtr so that a new texture cannot get the address of the old one and pass
        // for it.
        ComPtr<IUnknown> before = SetUpAndReset(m.Get(), canvas.Get());
        // Read after the first set-up, so that only images made by the second one are counted.
        const int images = factory->images;
        c.change(*m);
        IUnknown* after = SetUpAndReset(m.Get(), canvas.Get());
        EXPECT_EQ(after != before.Get(), c.rebuilt);
        // The address and the count have to agree: a rebuild makes exactly one image, and a cached
        // texture makes none.
        EXPECT_EQ(factory->images - images, c.rebuilt ? 1 : 0);
    }
}

TEST_F(MaterialTest, DuplicateCopiesTypeFlagPatternAndLight) {
    material->put_Type(zoltZKRMaterialNormalMap);
    material->put_ImageFlag(1);
    // Only the ambient term is left on, which gives the copy's texture a pixel value that can be
    // worked out by hand.
    material->put_AmbientLight(0.2);
    material->put_DiffuseLight(0.0);
    material->put_SpecularLight(0.0);
    // A width set by hand, by which the copied pattern can be recognised.
    tiled->put_Width(6);
    ASSERT_EQ(material->putref_Pattern(Tiled()), S_OK);
    ComPtr<IUnknown> sourceTexture = SetUpAndReset(material.Get(), canvas.Get());

    ComPtr<IZKRMaterial> copy;
    ASSERT_EQ(material->Duplicate(copy.Put()), S_OK);
    zoltZKRMaterialType type{};
    copy->get_Type(&type);
    EXPECT_EQ(type, zoltZKRMaterialNormalMap);
    // S_OK means that the flag is set; the value itself is not asked for.
    EXPECT_EQ(copy->get_ImageFlag(nullptr), S_OK);
    ComPtr<IZKRBrushPattern> pattern;
    copy->get_Pattern(pattern.Put());
    ASSERT_TRUE(pattern);
    // The copy gets a duplicate of the pattern, so later changes to one do not reach the other.
    EXPECT_NE(pattern.Get(), Tiled());
    double width = 0;
    pattern.As<IZKRTiledPattern>()->get_Width(&width);
    EXPECT_EQ(width, 6.0);
    ComPtr<IZKRLightingModelDescriptor> light = copy.As<IZKRLightingModelDescriptor>();
    ASSERT_TRUE(light);
    // Starts as 1, because the expected 0 would otherwise prove nothing.
    double v = 1;
    light->get_DiffuseLight(&v);
    EXPECT_EQ(v, 0.0);

    // A texture of its own that looks like the source's: lit by the ambient term alone.
    ComPtr<ReferenceCanvas> other = ReferenceCanvas::Create();
    IUnknown* texture = SetUpAndReset(copy.Get(), other.Get());
    EXPECT_NE(texture, sourceTexture.Get());
    const ZKR::RasterPixels pixels = TexturePixels(texture);
    ASSERT_EQ(pixels.width, 2u);
    // 255 x 0.2 = 51. The default ambient light of 0.46 would give at least 117, so this shows
    // that the light was copied along with the type.
    EXPECT_EQ(pixels.At(0, 0)[0], 51);
}

TEST_F(MaterialTest, DuplicateReturnsThePatternsFailure) {
    ComPtr<TestTiledPattern> failing = TestTiledPattern::Create();
    // The material accepts this pattern, and only copying it fails, so the error has to come out
    // of Duplicate.
    failing->ScriptDuplicate(E_OUTOFMEMORY);
    ASSERT_EQ(material->putref_Pattern(failing.Get()), S_OK);
    ComPtr<IZKRMaterial> copy;
    EXPECT_EQ(material->Duplicate(copy.Put()), E_OUTOFMEMORY);
    // A copy that lacks its pattern is not handed out; the caller gets null.
    EXPECT_FALSE(copy);
}

// The version 1 block by hand: version, type, image flag, the pattern (none).
ComPtr<IStream> Block(int16_t version, uint32_t type, uint8_t flag) {
    ComPtr<IStream> s;
    ZKR::CreateMemoryStream(s.Put());
    Qon::QonStreamWrite(s.Get(), version);
    // The widths matter: two bytes of version, four of type and one of flag make seven bytes
    // before the pattern.
    Qon::QonStreamWrite(s.Get(), type);
    Qon::QonStreamWrite(s.Get(), flag);
    Qon::SaveObject(s.Get(), nullptr);
    // Rewound so that a Load can start at the version.
    s->Seek({}, STREAM_SEEK_SET, nullptr);
    return s;
}

TEST_F(MaterialTest, SavesTheBlockWithoutTheLight) {
    material->put_Type(zoltZKRMaterialBumpMap);
    material->put_ImageFlag(1);
    // Set to something other than the default, so that a saved light would show up as extra bytes.
    material->put_Inclination(1.25);
    ComPtr<IStream> saved;
    ZKR::CreateMemoryStream(saved.Put());
    ASSERT_EQ(material->Save(saved.Get(), TRUE), S_OK);
    // Compared byte by byte. The flag is a single byte of 1 in the stream, although get_ImageFlag
    // reports it as VARIANT_TRUE.
    EXPECT_EQ(StreamBytes(saved.Get()), StreamBytes(Block(1, 1, 1).Get()));
}

TEST_F(MaterialTest, ARoundTripKeepsThePatternAndGivesTheDefaultLight) {
    material->put_Type(zoltZKRMaterialNormalMap);
    // Both light values differ from the defaults. If the loaded material has the defaults, these
    // were not carried over.
    material->put_Inclination(1.25);
    material->put_AmbientLight(0.1);
    tiled->put_Height(7);
    ASSERT_EQ(material->putref_Pattern(Tiled()), S_OK);
    ComPtr<IStream> saved;
    ZKR::CreateMemoryStream(saved.Put());
    ASSERT_EQ(material->Save(saved.Get(), TRUE), S_OK);
    // Saving left the position at the end of the block.
    saved->Seek({}, STREAM_SEEK_SET, nullptr);
    ComPtr<ZKRMaterial> loaded = MakeComObject<ZKRMaterial>();
    ASSERT_EQ(loaded->Load(saved.Get()), S_OK);
    zoltZKRMaterialType type{};
    loaded->get_Type(&type);
    EXPECT_EQ(type, zoltZKRMaterialNormalMap);
    double v = 0;
    loaded->get_Inclination(&v);
    EXPECT_DOUBLE_EQ(v, std::numbers::pi / 6);
    loaded->get_AmbientLight(&v);
    EXPECT_EQ(v, 0.46);
    ComPtr<IZKRBrushPattern> pattern;
    loaded->get_Pattern(pattern.Put());
    ASSERT_TRUE(pattern.As<IZKRTiledPattern>());
    pattern.As<IZKRTiledPattern>()->get_Height(&v);
    EXPECT_EQ(v, 7.0);
    // The image has to come through the stream as well, since a pattern without one would make the
    // set-up answer S_FALSE.
    EXPECT_TRUE(SetUpAndReset(loaded.Get(), canvas.Get()));
}

TEST_F(MaterialTest, ThePatternIsSavedCleanWhateverTheCallerAsked) {
    ComPtr<TestTiledPattern> pattern = TestTiledPattern::Create();
    ASSERT_EQ(material->putref_Pattern(pattern.Get()), S_OK);
    pattern->MarkDirty(true);
    ComPtr<IStream> saved;
    ZKR::CreateMemoryStream(saved.Put());
    // FALSE asks to keep the dirty state, and the pattern inside is left clean all the same.
    ASSERT_EQ(material->Save(saved.Get(), FALSE), S_OK);
    EXPECT_EQ(QueryAs<IPersistStream>(pattern.Get())->IsDirty(), S_FALSE);
}

TEST_F(MaterialTest, LoadRefusesNewerVersionsAndShortFields) {
    ASSERT_EQ(material->putref_Pattern(Tiled()), S_OK);
    ComPtr<IUnknown> first = SetUpAndReset(material.Get(), canvas.Get());
    // The version is enough to refuse the block; type and flag are valid here.
    EXPECT_EQ(material->Load(Block(2, 0, 0).Get()), ZKR_E_STREAMVERSION);
    ComPtr<IStream> shortType;
    ZKR::CreateMemoryStream(shortType.Put());
    Qon::QonStreamWrite(shortType.Get(), int16_t{1});
    // Only two bytes follow where the type takes four, so the read of the type comes up short and
    // the load answers E_FAIL.
    Qon::QonStreamWrite(shortType.Get(), int16_t{1});
    shortType->Seek({}, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(material->Load(shortType.Get()), E_FAIL);
    // A load drops the texture even when it fails.
    EXPECT_NE(SetUpAndReset(material.Get(), canvas.Get()), first.Get());
}

TEST_F(MaterialTest, ConcurrentSetupsEachGetATexture) {
    // Each thread gets its own material and canvas. What the threads share is the tiled pattern
    // with its image and the installed factory.
    constexpr int c_Threads = 8;
    std::vector<ComPtr<ZKRMaterial>> materials;
    std::vector<ComPtr<ReferenceCanvas>> canvases;
    for (int i = 0; i < c_Threads; ++i) {
        materials.push_back(MakeComObject<ZKRMaterial>());
        // The remainder spreads the three types over the threads, so that different kinds of
        // texture are built at the same time.
        materials.back()->put_Type(static_cast<zoltZKRMaterialType>(i % 3));
        ASSERT_EQ(materials.back()->putref_Pattern(Tiled()), S_OK);
        canvases.push_back(ReferenceCanvas::Create());
    }
    // The threads only count what goes wrong, and the checks are made after they have ended. The
    // counter is atomic because they may add to it together.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // The number i is captured by value, since the loop goes on changing it while the threads run.
    for (int i = 0; i < c_Threads; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 10; ++round) {
                // The type moves on by one each round, for example 0, 1, 2, 0 for the first
                // thread, so every round has to build a new texture and none is served from the
                // cache.
                materials[i]->put_Type(static_cast<zoltZKRMaterialType>((i + round) % 3));
                LONG bracket = -1;
                // Compared with S_OK and not tested by FAILED, because S_FALSE would mean that no
                // texture was put on.
                if (materials[i]->SetupCanvas(canvases[i].Get(), &bracket) != S_OK ||
                    FAILED(materials[i]->ResetCanvas(canvases[i].Get(), bracket)))
                    ++failures;
            }
        });
    // The counter and the canvases may be read only once all threads have ended.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    for (auto& c : canvases) {
        EXPECT_EQ(TexturePixels(c->LastMaterial()).width, 2u);
        EXPECT_THAT(c->BracketProblems(), IsEmpty());
    }
}

TEST_F(MaterialTest, ClassRecordElevenMakesMaterials) {
    ComPtr<IClassFactory> classFactory;
    // Goes through the module's own entry for class objects instead of MakeComObject, so that the
    // registration of the class is tested and not just the class.
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRMaterial, iid_of<IClassFactory>(),
                                         classFactory.PutVoid()),
              S_OK);
    ComPtr<IZKRMaterial> made;
    ASSERT_EQ(classFactory->CreateInstance(nullptr, iid_of<IZKRMaterial>(), made.PutVoid()), S_OK);
    EXPECT_TRUE(made.As<IZKRLightingModelDescriptor>());
    EXPECT_TRUE(made.As<IPersistStream>());
    EXPECT_TRUE(made.As<IClone>());
    EXPECT_TRUE(made.As<IMarshal>());
    CLSID clsid{};
    ASSERT_EQ(made.As<IPersistStream>()->GetClassID(&clsid), S_OK);
    // A saved material names its class by this identifier, so it has to be the one under which the
    // module makes materials.
    EXPECT_EQ(clsid, CLSID_ZKRMaterial);
}

// Type, image flag and pattern are saved: changing them marks the material
// dirty. The light is not saved, and a refused pattern leaves the held one:
// neither marks it, whatever they do to the cached texture.
TEST_F(MaterialTest, ChangesOfSavedValuesMarkTheMaterialDirty) {
    using M = ZKRMaterial;
    // A new material starts with type 0, no flag and no pattern, so the first call of each case
    // below is a real change. Where a second call is given, it puts the starting value back.
    const auto make = [] { return MakeComObject<ZKRMaterial>(); };
    ExpectChangesMarkDirty<M>(make,
                              {
                                  {"type", [](M* m) { return m->put_Type(zoltZKRMaterialBumpMap); },
                                   [](M* m) { return m->put_Type(zoltZKRMaterialHaloFringe); }},
                                  {"image flag", [](M* m) { return m->put_ImageFlag(-1); },
                                   [](M* m) { return m->put_ImageFlag(0); }},
                                  {"pattern", [this](M* m) { return m->putref_Pattern(Tiled()); }},
                              });

    // Saved clean with the tiled pattern and type 2, whose light the texture uses.
    const auto lit = [this] {
        ComPtr<ZKRMaterial> m = MakeComObject<ZKRMaterial>();
        m->put_Type(zoltZKRMaterialNormalMap);
        m->putref_Pattern(Tiled());
        ComPtr<IStream> stream;
        ZKR::CreateMemoryStream(stream.Put());
        // TRUE clears the mark that put_Type and putref_Pattern have just left. Without it the
        // material would start dirty and the cases below could not show anything.
        EXPECT_EQ(m->Save(stream.Get(), TRUE), S_OK);
        return m;
    };
    const ComPtr<UntiledBrushPattern> untiled = MakeComObject<UntiledBrushPattern>();
    // Putting the held pattern again, or changing the light of type 2, does rebuild the texture,
    // but what Save would write stays the same. The dirty mark follows the saved values and not
    // the cache.
    ExpectCallsLeaveClean<M>(
        lit, {
                 {"the held pattern again", [this](M* m) { return m->putref_Pattern(Tiled()); }},
                 {"refused pattern",
                  [&](M* m) {
                      // Announced inside the call, because only this case makes a report.
                      ExpectReport("IZKRTiledPatternPtr(piPattern)");
                      return m->putref_Pattern(untiled.Get());
                  }},
                 {"the image flag held", [](M* m) { return m->put_ImageFlag(0); }},
                 {"inclination", [](M* m) { return m->put_Inclination(1.0); }},
                 {"shininess", [](M* m) { return m->put_Shininess(2.0); }},
             });
}

}  // namespace
}  // namespace ZKRTest
