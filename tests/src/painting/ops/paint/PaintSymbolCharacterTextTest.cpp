// A paint symbol as the text draw of a character text the reference canvas
// laid out: drawing the current text runs the symbol's fill on its glyphs.
#include "PaintSymbolTestSupport.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/ReferenceParagraphFormat.h"
#include "trelmar/Transformation2D.h"

namespace ZKRTest {
namespace {

TEST_F(PaintSymbolTest, DrawingTheCurrentTextRunsTheSymbolsFillOnTheGlyphs) {
    ComPtr<IZKRSimpleFillOp> fill = RealFill(Rgb(200, 0, 0));
    AddOp(fill.Get());
    ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
    ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
    ASSERT_EQ(text->SetPlainText(zolt::Bstr(u"AB").Get(), font.Get(), nullptr, TextDraw()), S_OK);
    ComPtr<IZKRPath> line;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, line.Put()), S_OK);
    line->MoveToXY(0, 0);
    line->LineToXY(1, 0);
    const Trelmar::Transformation2D identity;
    ASSERT_EQ(
        canvas->SetCharacterText(text.Get(), line.Get(), &identity, VARIANT_TRUE, VARIANT_FALSE),
        S_OK);
    canvas->ClearCalls();

    ASSERT_EQ(canvas->DrawCurrentText(VARIANT_FALSE), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawCurrentText", "DrawText"}),
                ElementsAre("DrawCurrentText(0)", "DrawText(1)"));
    canvas->ClearCurrentText();
}

// "Hi" at size 10 in a 100 x 20 box of text space: cells 6 wide on the
// baseline at 12.
ComPtr<ZKR::ReferenceFormattedText> BoxText(IZKRTextDraw* draw) {
    ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
    ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
    font->put_Size(10);
    EXPECT_EQ(text->SetPlainText(zolt::Bstr(u"Hi").Get(), font.Get(), nullptr, draw), S_OK);
    return text;
}

TEST_F(PaintSymbolTest, DrawingBoxTextAtADisplacementRunsTheFillsPaintText) {
    ComPtr<IZKRSimpleFillOp> fill = RealFill(Rgb(200, 0, 0));
    AddOp(fill.Get());
    ComPtr<ZKR::ReferenceFormattedText> text = BoxText(TextDraw());
    ASSERT_EQ(canvas->SetTextInBox(text.Get(), 100, 20, 0), S_OK);
    canvas->ClearCalls();

    ASSERT_EQ(canvas->DrawTextAt(2, 3, 0, VARIANT_FALSE), S_OK);
    // The symbol sets the brush up in red, then the fill paints the text.
    EXPECT_THAT(canvas->CallsOf({"DrawTextAt", "DrawText", "Brush.putref_Color"}),
                ElementsAre("DrawTextAt(2, 3, 0, 0)", ::testing::StartsWith("Brush.putref_Color"),
                            "DrawText(1)"));
    BYTE argb[4] = {};
    ASSERT_TRUE(canvas->Brush().State().color);
    canvas->Brush().State().color->Query8(argb);
    EXPECT_THAT(argb, ElementsAre(255, 200, 0, 0));
    canvas->ClearCurrentText();
}

TEST_F(PaintSymbolTest, TheFillsEffectGetsTheGlyphOutlinesAtTheDisplacement) {
    ComPtr<IZKRSimpleFillOp> fill = RealFill(Rgb(200, 0, 0));
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    ASSERT_EQ(fill->putref_GeometricEffect(effect.Get()), S_OK);
    AddOp(fill.Get());
    ComPtr<ZKR::ReferenceFormattedText> text = BoxText(TextDraw());
    ASSERT_EQ(canvas->SetTextInBox(text.Get(), 100, 20, 0), S_OK);

    ASSERT_EQ(canvas->DrawTextAt(2, 3, 0, VARIANT_FALSE), S_OK);
    // One outline per glyph, each inside its cell (0, 10)-(6, 20) and
    // (6, 10)-(12, 20) moved by (2, 3).
    const std::vector<ZKR::EffectApplyCall>& calls = effect->ApplyCalls();
    ASSERT_EQ(calls.size(), 2u);
    for (size_t i = 0; i < calls.size(); ++i) {
        const Trelmar::DRect& b = calls[i].bounds;
        EXPECT_GE(b.xmin, 2 + 6.0 * double(i) - 1e-9) << i;
        EXPECT_LE(b.xmax, 8 + 6.0 * double(i) + 1e-9) << i;
        EXPECT_GE(b.ymin, 13 - 1e-9) << i;
        EXPECT_LE(b.ymax, 23 + 1e-9) << i;
        EXPECT_GT(b.Width(), 0) << i;
    }
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}), ::testing::SizeIs(2));
    canvas->ClearCurrentText();
}

}  // namespace
}  // namespace ZKRTest
