// The continuous gradient types: the texture brush rendered from the ramp,
// its cache, and the box the texture is stretched over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "com/Instance.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "engine/raster/TextureBrush.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "painting/patterns/ZKRGradientPattern.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Paints rectangles with the continuous gradient types on a reference canvas and checks the
// texture that ends up on the brush or pen. The helpers build a two-colour ramp, a pattern holding
// it and a path; a test fills or strokes, then reads the recorded calls, the brush state and the
// engine brush behind it. Two tests go through real fill and stroke ops and set a band type beside
// a continuous one, because the two differ in clips, rectangles and texture. The canvas keeps its
// state between paints, so the order of paints within a test matters.
class GradientContinuousTest : public ModuleTest {
protected:
    // A continuous ramp from (red, 0, 0) to (red, 0, 255).
    ComPtr<IZKRColorRamp> Ramp(BYTE red) {
        ComPtr<IZKRContinuousColorRamp> ramp;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRContinuousColorRamp, ramp.Put()), S_OK);
        ComPtr<IZKRColor> from;
        ComPtr<IZKRColor> to;
        EXPECT_EQ(ZKR::CreateRGBColor8(red, 0, 0, 255, from.Put()), S_OK);
        EXPECT_EQ(ZKR::CreateRGBColor8(red, 0, 255, 255, to.Put()), S_OK);
        EXPECT_EQ(ramp->AppendPart(nullptr, from.Get(), to.Get(), 0.0, 0, zoltZKRColorSpaceRGB,
                                   zoltZKRPolarShorter),
                  S_OK);
        // Converts to the base ramp interface, which is what putref_ColorRamp takes.
        return ComPtr<IZKRColorRamp>(ramp);
    }
    ComPtr<ZKR::ZKRGradientPattern> Pattern(zoltZKRGradientType type, double size,
                                            zoltZKRUnits units = zoltZKRUnitsRelative) {
        // Attach takes over the reference the new object starts with, so no extra one is left
        // behind.
        auto pattern = ComPtr<ZKR::ZKRGradientPattern>::Attach(new ZKR::ZKRGradientPattern());
        EXPECT_EQ(pattern->put_GradientType(type), S_OK);
        EXPECT_EQ(pattern->SetGradientSize(size, units), S_OK);
        // The temporary from Ramp dies at the end of this statement, so the pattern has to hold
        // its own reference for the later paints.
        EXPECT_EQ(pattern->putref_ColorRamp(Ramp(0).Get()), S_OK);
        return pattern;
    }
    ComPtr<IZKRPath> Rectangle(double x0, double y0, double x1, double y1) {
        ComPtr<IZKRPath> path;
        EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
        const Trelmar::DRect r(x0, y0, x1, y1);
        EXPECT_EQ(path->Query74(&r), S_OK);
        return path;
    }
    // The pointer is borrowed from the brush state and lives only as long as something still holds
    // that texture. A test that compares textures across paints must keep its own reference.
    IUnknown* Texture() { return m_canvas->Brush().State().texture.Get(); }
    // The engine brush on the canvas brush.
    const ZKR::TextureBrush* EngineBrush() {
        // The queried interface is released when the statement ends; the result stays valid
        // because the canvas brush still holds the object. The dynamic_cast gives null when the
        // texture is of another class, hence the null checks in the tests.
        return dynamic_cast<const ZKR::TextureBrush*>(
            static_cast<IZKRTextureBrush*>(QueryAs<IZKRTextureBrush>(Texture()).Get()));
    }

    ComPtr<ZKR::ReferenceCanvas> m_canvas = ZKR::ReferenceCanvas::Create();
};

TEST_F(GradientContinuousTest, TheBrushIsRebuiltAfterANewRampAndReusedAfterARotation) {
    const auto pattern = Pattern(zoltZKRGradientCircular, 0.5);
    const auto path = Rectangle(0, 0, 40, 30);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    // Holding the first texture keeps its address from being used again, so a differing pointer
    // later really means a new object.
    const ComPtr<IUnknown> first(Texture());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(pattern->TextureDirty());

    // A rotation must not rebuild the texture: the next fill has to leave the very same object on
    // the brush.
    ASSERT_EQ(pattern->put_Rotation(0.4), S_OK);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    EXPECT_EQ(Texture(), first.Get());

    // Ramp(200) differs from the first ramp in its red part, and setting it must make the next
    // fill render a new texture.
    ASSERT_EQ(pattern->putref_ColorRamp(Ramp(200).Get()), S_OK);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    EXPECT_NE(Texture(), first.Get());
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

TEST_F(GradientContinuousTest, TheTextureCoversTheGradientBox) {
    // Type 5, relative 0.5 on a 40 by 30 extent: a box 20 by 15 about (20, 15).
    const auto pattern = Pattern(zoltZKRGradientRectangular, 0.5);
    const auto path = Rectangle(0, 0, 40, 30);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    // The filter list only selects calls; ElementsAre checks the order in which they were
    // recorded. The state has to be pushed before the page transformation is replaced, so that the
    // pop can bring the old one back.
    EXPECT_THAT(m_canvas->CallsOf({"PushGraphicState", "put_PageTransformation", "DrawPath",
                                   "Brush.put_Effect", "PopGraphicState"}),
                ElementsAre("PushGraphicState(128)", "put_PageTransformation([1 0 0; 0 1 0])",
                            "Brush.put_Effect(0)", "DrawPath(path, 1)", "PopGraphicState"));
    const ZKR::TextureBrush* texture = EngineBrush();
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->Transformation().has_value());
    // The matrix stretches the unit square over the box: 40 x 0.5 = 20 wide starting at 20 - 20 /
    // 2 = 10, and 30 x 0.5 = 15 high starting at 15 - 15 / 2 = 7.5.
    EXPECT_EQ(*texture->Transformation(), Trelmar::Transformation2D(20, 0, 10, 0, 15, 7.5));
    EXPECT_EQ(texture->Filter(), 1);
    EXPECT_EQ(texture->WrapModeX(), 1);
    EXPECT_EQ(texture->WrapModeY(), 1);
}

TEST_F(GradientContinuousTest, ABoxNarrowerThanHalfAPageUnitIsWidened) {
    // Page units of 4 device units: at most 0.125 page units would vanish.
    const Trelmar::Transformation2D page = Trelmar::Transformation2D::Scaling(4, 4);
    ASSERT_EQ(m_canvas->put_PageTransformation(&page), S_OK);
    const auto pattern = Pattern(zoltZKRGradientLinear, 0.1, zoltZKRUnitsAbsolute);
    const auto path = Rectangle(0, 0, 40, 30);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    const ZKR::TextureBrush* texture = EngineBrush();
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->Transformation().has_value());
    // The asked size of 0.1 would come to 0.4 after the page scale of 4. The floor is 0.5 there,
    // and 0.5 / 4 = 0.125 is expected on both axes.
    EXPECT_DOUBLE_EQ(texture->Transformation()->m11, 0.125);
    EXPECT_DOUBLE_EQ(texture->Transformation()->m22, 0.125);
}

TEST_F(GradientContinuousTest, WithoutDeviceSettingsNothingIsPainted) {
    m_canvas->OfferDeviceSettings(false);
    const auto pattern = Pattern(zoltZKRGradientLinear, 0.5);
    const auto path = Rectangle(0, 0, 40, 30);
    // S_FALSE still counts as success for a caller using SUCCEEDED, so the exact value is
    // compared. No graphic state may have been pushed either.
    EXPECT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_FALSE);
    EXPECT_THAT(m_canvas->CallsOf({"DrawPath", "PushGraphicState"}), IsEmpty());
}

TEST_F(GradientContinuousTest, RealOpsPaintWithAGradient) {
    // Straight bands rely on the fill's clip; the continuous texture needs none.
    struct Case {
        zoltZKRGradientType type;
        // The number of BeginClip calls expected; the checks below also use it to tell the band
        // case (1) from the texture case (0).
        size_t clips;
    };
    for (const Case c : {Case{zoltZKRGradientLinearBands, 1}, Case{zoltZKRGradientLinear, 0}}) {
        // Only the record starts afresh here. The canvas and its brush carry over, so the band
        // type comes first, before a texture has been put on the brush.
        m_canvas->Record().Clear();
        ComPtr<IZKRSimpleFillOp> fill;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
        const auto pattern = Pattern(c.type, 0.5);
        ASSERT_EQ(pattern->put_IntervalCount(2), S_OK);
        ASSERT_EQ(fill->putref_Pattern(pattern.Get()), S_OK);
        const auto path = Rectangle(0, 0, 40, 30);
        EXPECT_EQ(QueryAs<IZKRPaintingOp>(fill.Get())
                      ->PaintPath(m_canvas.Get(), path.Get(), nullptr, 0.0),
                  S_OK)
            << c.type;
        EXPECT_EQ(m_canvas->CallsOf({"BeginClip"}).size(), c.clips) << c.type;
        // Two bands as rectangles, or the geometry itself with the texture.
        EXPECT_EQ(m_canvas->CallsOf({"DrawRect"}).size(), c.clips == 1 ? 2u : 0u) << c.type;
        EXPECT_EQ(m_canvas->Brush().State().texture != nullptr, c.clips == 0) << c.type;
        EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty()) << c.type;
    }
}

TEST_F(GradientContinuousTest, ARealStrokeOpStrokesWithAGradient) {
    struct Case {
        zoltZKRGradientType type;
        zoltZKRUnits units;
        size_t clips;                // bands of types 0 to 2 rely on the stroke's clip
        std::vector<double> widths;  // the widening outline strokes of type 3
        bool texture;                // the continuous types put a texture on the pen
    } cases[] = {
        {zoltZKRGradientLinearBands, zoltZKRUnitsRelative, 1, {}, false},
        // The op sets its pen width 4; then n = 2, absolute size 1: step 1,
        // widths 3 and 4.
        {zoltZKRGradientBuffered, zoltZKRUnitsAbsolute, 0, {4, 3, 4}, false},
        {zoltZKRGradientLinear, zoltZKRUnitsRelative, 0, {}, true},
    };
    for (const Case& c : cases) {
        // A new canvas for each case keeps a texture or width left on the pen by one case from
        // showing up in the next.
        m_canvas = ZKR::ReferenceCanvas::Create();
        ComPtr<IZKRSimpleStrokeOp> stroke;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
        ASSERT_EQ(stroke->put_Width(4.0), S_OK);
        const auto pattern = Pattern(c.type, c.units == zoltZKRUnitsAbsolute ? 1.0 : 0.5, c.units);
        ASSERT_EQ(pattern->put_IntervalCount(2), S_OK);
        ASSERT_EQ(stroke->putref_Pattern(pattern.Get()), S_OK);
        const auto path = Rectangle(0, 0, 40, 30);
        const ComPtr<IZKRPaintingOp> op = QueryAs<IZKRPaintingOp>(stroke.Get());
        ASSERT_EQ(op->SetupCanvas(m_canvas.Get()), S_OK) << c.type;
        // Clearing after SetupCanvas leaves just the calls of PaintPath, so the leading 4 in the
        // expected widths is set during painting and not during setup.
        m_canvas->Record().Clear();
        EXPECT_EQ(op->PaintPath(m_canvas.Get(), path.Get(), nullptr, 0.0), S_OK) << c.type;
        EXPECT_EQ(m_canvas->CallsOf({"BeginClip"}).size(), c.clips) << c.type;
        EXPECT_EQ(m_canvas->CallsOf({"DrawRect"}).size(), c.clips == 1 ? 2u : 0u) << c.type;
        std::vector<double> widths;
        // Skips the call name and its parenthesis and reads the number behind them; atof stops at
        // the closing parenthesis, so "Pen.put_Width(3)" gives 3.
        for (const std::string& line : m_canvas->CallsOf({"Pen.put_Width"}))
            widths.push_back(std::atof(line.c_str() + std::string("Pen.put_Width(").size()));
        // Only the buffered type has its widths compared. Its two strokes share one FWM bracket,
        // which makes one BeginFWM and two DrawPath calls.
        if (c.type == zoltZKRGradientBuffered) {
            EXPECT_EQ(widths, c.widths);
            EXPECT_EQ(m_canvas->CallsOf({"BeginFWM"}).size(), 1u);
            EXPECT_EQ(m_canvas->CallsOf({"DrawPath"}).size(), 2u);
        }
        EXPECT_EQ(m_canvas->Pen().State().texture != nullptr, c.texture) << c.type;
        EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty()) << c.type;
    }
}

}  // namespace
}  // namespace zolt::test
