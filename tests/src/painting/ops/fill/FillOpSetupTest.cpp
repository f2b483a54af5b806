// SetupCanvas: what a fill puts on the canvas brush for each pattern family
// and canvas mode, and the fill effect's set-up.
#include <cmath>

#include "FillTestSupport.h"
#include "support/painting/TestPlainBrush.h"

namespace ZKRTest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class FillOpSetup : public FillOpTest {
protected:
    std::vector<std::string> BrushCalls() {
        // Filters the canvas log by call name without arguments, so "Brush.put_Effect" also finds
        // "Brush.put_Effect(0)". The fill effect and tiled pattern lines get into this log only
        // from doubles that were told to LogTo the canvas. Canvas calls outside this list are not
        // compared by the tests.
        return CallsOf({"get_Brush", "Brush.put_Effect", "Brush.putref_Color",
                        "Brush.putref_Texture", "BrushEffect.put_Radius", "FillEffect.SetupEffect",
                        "TiledPattern.QueryBrush", "TiledPattern.SetupBrushParameters"});
    }
};

TEST_F(FillOpSetup, PutsTheSolidColourOnTheBrush) {
    const ComPtr<IZKRSolidPattern> solid = MakeSolid();
    ComPtr<IZKRColor> color;
    solid->GetColor(color.Put());
    // The name is what the log prints for this object. A colour without a name is logged as
    // "color", as in the fill effect test further down.
    canvas->Name(color.Get(), "red");
    fill->putref_Pattern(solid.Get());
    EXPECT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(BrushCalls(),
                ElementsAre("get_Brush", "Brush.put_Effect(0)", "Brush.putref_Color(red)"));
    // Compared by pointer: the brush has to hold the very colour object that GetColor handed out,
    // not one of equal value.
    EXPECT_EQ(canvas->Brush().State().color.Get(), color.Get());
}

TEST_F(FillOpSetup, LeavesTheBrushToCanvasesThatKeepIt) {
    // The pattern is solid in both rounds, yet no Brush.putref_Color is expected: these modes
    // leave out the pattern's step and nothing else.
    for (LONG modes : {LONG(zoltZKRCanvasModeKeepBrush), LONG(zoltZKRCanvasModePlainKeepColor)}) {
        const ComPtr<TestFillEffect> effect = TestFillEffect::Create();
        // The temporary ComPtr releases the pattern at the end of the statement, so the fill has
        // to hold a reference of its own.
        fill->putref_Pattern(MakeSolid().Get());
        fill->SetFillEffect(effect->Effect());
        ComPtr<IZKRFillOpEffect> held;
        fill->GetFillEffect(held.Put());
        // Logging is switched on for the effect the fill hands back, since that is the one
        // SetupCanvas works with. The cast holds only while this object is a TestFillEffect too.
        static_cast<TestFillEffect*>(held.Get())->LogTo(canvas.Get());
        canvas->SetModes(modes);
        // The list below is exact, so the lines of the previous round have to go first.
        canvas->ClearCalls();
        EXPECT_EQ(fill->SetupCanvas(canvas.Get()), S_OK) << modes;
        // The brush effect is still switched off and the fill effect set up.
        EXPECT_THAT(BrushCalls(),
                    ElementsAre("get_Brush", "Brush.put_Effect(0)", "FillEffect.SetupEffect",
                                "get_Brush", "Brush.put_Effect(2)", "BrushEffect.put_Radius(2)"))
            << modes;
    }
}

TEST_F(FillOpSetup, PutsATiledTextureWithTheDisplayRotationTakenOff) {
    const ComPtr<TestTiledPattern> tiled = TestTiledPattern::Create();
    tiled->LogTo(canvas.Get());
    // The pattern's turn of 0.5 less the map's 0.25 leaves 0.25, the angle of the transformation
    // expected on the texture.
    tiled->put_Rotation(0.5);
    const ComPtr<ZKR::TextureBrush> texture = ZKR::TextureBrush::Create(nullptr, nullptr, nullptr);
    tiled->UseTexture(texture.Get());
    canvas->Name(texture.Get(), "tile");
    // The map is shown turned by 0.25 radians.
    const Trelmar::Transformation2D map = Trelmar::Transformation2D::Rotation(0.25);
    canvas->put_MapTransformation(&map);
    fill->putref_Pattern(tiled->Pattern());
    canvas->ClearCalls();

    EXPECT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(
        BrushCalls(),
        ElementsAre("get_Brush", "Brush.put_Effect(0)", "TiledPattern.QueryBrush",
                    "TiledPattern.SetupBrushParameters(0.25)", "Brush.putref_Texture(tile)"));
    // Checked with ASSERT because the lines below dereference it.
    ASSERT_TRUE(texture->Transformation());
    const Trelmar::Transformation2D expected = [] {
        Trelmar::Transformation2D t = Trelmar::Transformation2D::Rotation(0.25);
        // The scale is the same in both directions, so its order with the rotation does not
        // matter: m11 is 10 x cos 0.25, about 9.689, and m21 is 10 x sin 0.25, about 2.474.
        t.Multiply(Trelmar::Transformation2D::Scaling(10, 10));
        return t;
    }();
    // A tolerance is needed because the fill may reach the angle and the products by other steps,
    // which can differ in the last bits.
    EXPECT_NEAR(texture->Transformation()->m11, expected.m11, 1e-12);
    EXPECT_NEAR(texture->Transformation()->m21, expected.m21, 1e-12);
    EXPECT_EQ(canvas->Brush().State().texture.Get(), static_cast<IUnknown*>(texture.Get()));
}

TEST_F(FillOpSetup, PutsABrushThatIsNoTextureBrushAsItIs) {
    const ComPtr<TestTiledPattern> tiled = TestTiledPattern::Create();
    tiled->LogTo(canvas.Get());
    const ComPtr<TestPlainBrush> plain = TestPlainBrush::Create();
    canvas->Name(plain.Get(), "plain");
    // With a brush that is no texture brush there is nothing to place, so the expected list goes
    // from QueryBrush straight to putref_Texture, without SetupBrushParameters.
    tiled->UseTexture(plain.Get());
    fill->putref_Pattern(tiled->Pattern());
    EXPECT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(BrushCalls(),
                ElementsAre("get_Brush", "Brush.put_Effect(0)", "TiledPattern.QueryBrush",
                            "Brush.putref_Texture(plain)"));

    // A brush the pattern cannot make is the answer; nothing is put on the brush.
    tiled->ScriptQueryBrush(E_OUTOFMEMORY);
    // Without this the putref_Texture line of the successful set-up above would still be in the
    // log and fail the emptiness check.
    canvas->ClearCalls();
    EXPECT_EQ(fill->SetupCanvas(canvas.Get()), E_OUTOFMEMORY);
    EXPECT_THAT(CallsOf({"Brush.putref_Texture"}), IsEmpty());
}

TEST_F(FillOpSetup, SetsNothingOnTheBrushForPatternsThatPaintThemselves) {
    const ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    const ComPtr<TestCustomPattern> gradient = TestCustomPattern::Create();
    // The list holds plain pointers; the two ComPtrs above keep the patterns alive through the
    // loop.
    for (IZKRPattern* pattern : {hatch->Pattern(), gradient->Pattern()}) {
        fill->putref_Pattern(pattern);
        canvas->ClearCalls();
        EXPECT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
        // The brush effect is switched off for these patterns too. As the list is exact, a colour
        // or texture put on the brush would fail the test.
        EXPECT_THAT(BrushCalls(), ElementsAre("get_Brush", "Brush.put_Effect(0)"));
    }
}

TEST_F(FillOpSetup, SetsTheFillEffectUpAfterSwitchingTheBrushEffectOff) {
    // The radius 4 given here comes back below as BrushEffect.put_Radius(4).
    const ComPtr<TestFillEffect> effect = TestFillEffect::Create(zoltZKRFillEffectEmboss, 4.0);
    fill->putref_Pattern(MakeSolid().Get());
    fill->SetFillEffect(effect->Effect());
    ComPtr<IZKRFillOpEffect> held;
    fill->GetFillEffect(held.Put());
    TestFillEffect* copy = static_cast<TestFillEffect*>(held.Get());
    copy->LogTo(canvas.Get());
    // Its failure does not stop the set-up.
    copy->ScriptSetupEffect(E_FAIL);
    // The failing effect logs its call but leaves the brush alone, and the colour is still put on
    // after it.
    EXPECT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(BrushCalls(), ElementsAre("get_Brush", "Brush.put_Effect(0)",
                                          "FillEffect.SetupEffect", "Brush.putref_Color(color)"));
    copy->ScriptSetupEffect(S_OK);
    canvas->ClearCalls();
    EXPECT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
    // The effect fetches the brush itself, hence the second get_Brush. Its lines come after the
    // brush effect was set to 0, so the reset cannot undo them, and before the colour.
    EXPECT_THAT(BrushCalls(),
                ElementsAre("get_Brush", "Brush.put_Effect(0)", "FillEffect.SetupEffect",
                            "get_Brush", "Brush.put_Effect(1)", "BrushEffect.put_Radius(4)",
                            "Brush.putref_Color(color)"));
    EXPECT_EQ(canvas->Brush().State().effect, zoltZKRBrushEffectEmboss);
}

TEST_F(FillOpSetup, TouchesNothingWhenDisabledOrWithoutPattern) {
    EXPECT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
    fill->putref_Pattern(MakeSolid().Get());
    fill->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
    // One check covers both set-ups, the first without a pattern and the second with a pattern but
    // disabled, because the log is not cleared between them.
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(FillOpSetup, ReturnsTheFailuresOfTheBrush) {
    fill->putref_Pattern(MakeSolid().Get());
    canvas->FailCall("get_Brush", 1, E_ACCESSDENIED);
    EXPECT_EQ(fill->SetupCanvas(canvas.Get()), E_ACCESSDENIED);
    // The failure set for get_Brush acts once, so this second set-up gets past it and reaches the
    // colour.
    canvas->FailCall("Brush.putref_Color", 1, E_INVALIDARG);
    EXPECT_EQ(fill->SetupCanvas(canvas.Get()), E_INVALIDARG);
}

}  // namespace
}  // namespace ZKRTest
