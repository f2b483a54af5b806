// A paint symbol as the text draw of a character text the reference canvas
// laid out: drawing the current text runs the symbol's fill on its glyphs.
#include "PaintSymbolTestSupport.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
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

}  // namespace
}  // namespace ZKRTest
