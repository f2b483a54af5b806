// The text ops inside a paint symbol: a fill and an area text op on a
// polygon, on a normal and on a wire canvas, and a curve text op along a
// line.
#include "TextOpTestSupport.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRTextDraw.h"

namespace ZKRTest {
namespace {

class TextOpPaintSymbolTest : public TextOpTest {
protected:
    void SetUp() override {
        TextOpTest::SetUp();
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, glyphs.Put()), S_OK);
        ComPtr<IZKRPaintingOpCollection> ops;
        symbol->get_PaintingOpCollection(ops.Put());
        ASSERT_EQ(ops->Add(Fill(Rgb(230, 200, 40)).Get()), S_OK);
        ComPtr<IZKRPaintingOpCollection> glyphOps;
        glyphs->get_PaintingOpCollection(glyphOps.Put());
        ASSERT_EQ(glyphOps->Add(Fill(Rgb(20, 20, 20)).Get()), S_OK);
        MakeWithText(c_AreaOp);
        ASSERT_EQ(props->putref_FormattedText(
                      Text(u"AB", QueryAs<IZKRTextDraw>(glyphs.Get()).Get()).Get()),
                  S_OK);
        ASSERT_EQ(ops->Add(op.Get()), S_OK);
        canvas->Name(polygon.Get(), "polygon");
    }
    void TearDown() override {
        symbol = nullptr;
        glyphs = nullptr;
        TextOpTest::TearDown();
    }
    ComPtr<IZKRSimpleFillOp> Fill(const ComPtr<IZKRColor>& color) {
        ComPtr<IZKRSimpleFillOp> fill;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
        ComPtr<IZKRSolidPattern> solid;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
        solid->SetColor(color.Get());
        fill->putref_Pattern(solid.Get());
        return fill;
    }

    ComPtr<IZKRPaintSymbol> symbol;
    ComPtr<IZKRPaintSymbol> glyphs;  // the text draw
    ComPtr<IZKRPath> polygon = Polyline({{0, 0}, {40, 0}, {50, 30}, {20, 50}, {-10, 30}}, true);
};

TEST_F(TextOpPaintSymbolTest, TheTextIsLaidIntoThePolygonAndDrawnThroughTheTextDraw) {
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), polygon.Get(), -1), S_OK);
    EXPECT_THAT(
        canvas->CallsOf({"DrawPath", "SetTextInArea", "DrawCurrentText", "DrawText"}),
        ElementsAre("DrawPath(polygon, 1)", "SetTextInArea(text, multipath, [1 0 0; 0 1 0], 0)",
                    "DrawCurrentText(0)", "DrawText(1)"));
    // The top band runs from y 40 to 50; through its middle (y 45) the
    // polygon spans x 12.5 to 27.5, where the two cells of 6 start.
    Trelmar::DRect bounds;
    EXPECT_EQ(op->QueryPathBounds(canvas.Get(), polygon.Get(), zoltZKRBoundsType(1), &bounds),
              S_OK);
    EXPECT_EQ(bounds.xmin, 11.5);
    EXPECT_EQ(bounds.xmax, 25.5);
    EXPECT_EQ(bounds.ymin, 39.0);
    EXPECT_EQ(bounds.ymax, 51.0);
}

TEST_F(TextOpPaintSymbolTest, OnAWireCanvasTheTextOpRunsAfterTheOutline) {
    // The text draw is a paint symbol too: on a wire canvas it has no text
    // road and refuses the glyphs, which the outer symbol does not mind.
    ExpectReport("0");
    canvas->SetModes(zoltZKRBracketWire);
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), polygon.Get(), -1), S_OK);
    const std::vector<std::string> calls =
        canvas->CallsOf({"DrawPath", "SetTextInArea", "DrawCurrentText"});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].rfind("DrawPath(polygon", 0), 0u);
    EXPECT_EQ(calls[1], "SetTextInArea(text, multipath, [1 0 0; 0 1 0], 0)");
    EXPECT_EQ(calls[2].rfind("DrawCurrentText(0)", 0), 0u);
}

TEST_F(TextOpPaintSymbolTest, ACurveTextOpDrawsAlongTheLine) {
    ComPtr<IZKRPaintSymbol> line;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, line.Put()), S_OK);
    ComPtr<IZKRPaintingOp> curve;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRCurveTextPaintingOp, curve.Put()), S_OK);
    ASSERT_EQ(
        QueryAs<IZKRTextProperties>(curve.Get())
            ->putref_FormattedText(Text(u"AB", QueryAs<IZKRTextDraw>(glyphs.Get()).Get()).Get()),
        S_OK);
    ComPtr<IZKRPaintingOpCollection> ops;
    line->get_PaintingOpCollection(ops.Put());
    ASSERT_EQ(ops->Add(curve.Get()), S_OK);
    ComPtr<IZKRPath> path = Polyline({{0, 0}, {60, 0}});
    canvas->Name(path.Get(), "line");
    EXPECT_EQ(line->DrawZKRPath(canvas.Get(), path.Get(), -1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"SetCharacterText", "DrawTextAt", "DrawText"}),
                ElementsAre("SetCharacterText(text, line, [1 0 0; 0 1 0], 0, 0)",
                            "DrawTextAt(0, 0, 0, 0)", "DrawText(1)"));
}

}  // namespace
}  // namespace ZKRTest
