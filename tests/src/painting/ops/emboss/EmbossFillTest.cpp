// The emboss effect made by its class identifier and held by a real simple
// fill op over a solid pattern: the fill's set-up leaves the brush embossed
// with a generated texture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKREmbossEffect.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "support/ModuleTest.h"

namespace ZKRTest {
namespace {

class EmbossFillTest : public zolt::test::ModuleTest {};

TEST_F(EmbossFillTest, ASolidFillSetsTheEmbossBrushUp) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKREmbossEffect> effect;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKREmbossEffect, effect.Put()), S_OK);
    effect->put_Radius(6.0);
    ComPtr<IZKRSolidPattern> solid;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    ComPtr<IZKRSimpleFillOp> fill;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    fill->putref_Pattern(solid.Get());
    ASSERT_EQ(fill->SetFillEffect(effect.Get()), S_OK);
    ASSERT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
    const ZKR::BrushState& state = canvas->Brush().State();
    EXPECT_EQ(state.effect, zoltZKRBrushEffectEmboss);
    EXPECT_EQ(state.effectRadius, 6.0);
    EXPECT_EQ(state.generatedMap, 1);
    EXPECT_TRUE(state.effectTexture);
    EXPECT_THAT(canvas->Calls(), testing::Contains("BrushEffect.putref_Texture(texture)"));
}

}  // namespace
}  // namespace ZKRTest
