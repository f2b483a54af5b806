// The soft-edge effect made by its class identifier and held by a real
// simple fill op over a tiled pattern: the fill's set-up leaves the brush
// in soft-edge mode with the default fringe, and the fill's inflate pair
// reaches one radius further.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSoftedgeEffect.h"
#include "support/ModuleTest.h"
#include "support/painting/TestImages.h"

namespace ZKRTest {
namespace {

class SoftedgeFillTest : public zolt::test::ModuleTest {};

TEST_F(SoftedgeFillTest, ATiledFillSetsTheSoftEdgeBrushUp) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRSoftedgeEffect> effect;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSoftedgeEffect, effect.Put()), S_OK);
    effect->put_Radius(6.0);
    ComPtr<IZKRTiledPattern> tiled;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRTiledPattern, tiled.Put()), S_OK);
    ComPtr<IZKRImage> image = MakeUniformImage(2, 2, {1, 2, 3, 255});
    tiled->SetupPicture(image.Get(), nullptr, nullptr, 0);
    ComPtr<IZKRSimpleFillOp> fill;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    fill->putref_Pattern(tiled.Get());
    ASSERT_EQ(fill->SetFillEffect(effect.Get()), S_OK);
    ASSERT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
    const ZKR::BrushState& state = canvas->Brush().State();
    EXPECT_EQ(state.effect, zoltZKRBrushEffectSoftedge);
    EXPECT_EQ(state.effectRadius, 6.0);
    EXPECT_EQ(state.fringeOptions, 2);
    EXPECT_EQ(TexturePixels(state.effectTexture.Get()).width, 64u);
    EXPECT_THAT(canvas->Calls(), testing::Contains("BrushEffect.putref_Texture(texture)"));

    double factor = 0, value = 0;
    ASSERT_EQ(QueryAs<IZKRPaintingOp>(fill.Get())->QueryInflateCoefs(0.0, &factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 6.0);
}

}  // namespace
}  // namespace ZKRTest
