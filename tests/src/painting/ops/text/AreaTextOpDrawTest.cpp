// The area text op's drawing and queries: the text laid into the area, the
// shadow and halo passes, the save-state brackets, the effect road and the
// glyph queries on the laid-out text.
#include "TextOpTestSupport.h"
#include "core/geometry/FiguronWrapper.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

// Paints and queries an area text op on squares and compares the canvas's record with the expected
// calls. A paint pushes the graphic state, lays the text into the area, draws the shadow before
// the text, then clears the text and pops the state. A halo adds a bracket with a pass of its own.
// Text, area and effect output all meet in the one current text of the canvas, so failures on the
// way must still clear it and close the brackets in reverse order.
class AreaTextOpTest : public TextOpTest {
protected:
    void SetUp() override {
        TextOpTest::SetUp();
        // The op must exist before a test touches it, and the base comes before that. Naming the
        // two colours makes them readable in the brush and halo records.
        MakeWithText(c_AreaOp);
        canvas->Name(shadowColor.Get(), "shadow");
        canvas->Name(haloColor.Get(), "halo");
    }
    // Built with the fixture object, before SetUp runs, so Square must not depend on anything made
    // there.
    ComPtr<IZKRPath> square = Square(0, 0, 100);
};

TEST_F(AreaTextOpTest, ADrawLaysTheTextIntoTheAreaAndDrawsIt) {
    EXPECT_EQ(op->PaintPath(canvas.Get(), square.Get(), nullptr, 25.0), S_OK);
    // The single path arrives as a multipath, under the identity matrix. The text is cleared after
    // the draw so that none stays current on the canvas.
    EXPECT_THAT(Drawing(), ElementsAre("SetTextInArea(text, multipath, [1 0 0; 0 1 0], 0)",
                                       "DrawCurrentText(0)", "ClearCurrentText"));
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "PopGraphicState"}),
                ElementsAre("PushGraphicState(256)", "PopGraphicState"));
}

TEST_F(AreaTextOpTest, WrapAndGlyphsAsGeometryReachTheCanvas) {
    props->put_Wrap(VARIANT_TRUE);
    props->put_DrawGlyphsAsGeometry(VARIANT_TRUE);
    // With both properties on, the last argument of each text call is -1, VARIANT_TRUE, instead of
    // 0. The shadow is drawn first, so that the text lies over it.
    SetShadow(2, -1);
    EXPECT_EQ(op->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    EXPECT_THAT(Drawing(), ElementsAre("SetTextInArea(text, multipath, [1 0 0; 0 1 0], -1)",
                                       "Brush.putref_Color(shadow)", "DrawTextAt(2, -1, -1, -1)",
                                       "DrawCurrentText(-1)", "ClearCurrentText"));
}

TEST_F(AreaTextOpTest, AShadowColourAtOffsetZeroDrawsNoShadow) {
    // A colour alone makes no shadow: without an offset it would lie exactly under the text, so
    // neither the brush nor the extra draw is used.
    SetShadow(0, 0);
    EXPECT_EQ(op->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawTextAt", "Brush.putref_Color"}), IsEmpty());
}

TEST_F(AreaTextOpTest, AHaloOnACanvasThatDrawsItAloneGetsTheTextTwice) {
    SetHalo(2);
    SetShadow(3, 4);
    // The first pass, shadow and text, goes into the halo's bracket. After RestoreState(1) the
    // same two are drawn again on top, and the brush gets the shadow colour anew for that pass.
    EXPECT_EQ(op->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    EXPECT_THAT(
        Drawing(),
        ElementsAre("SetTextInArea(text, multipath, [1 0 0; 0 1 0], 0)", "BeginHalo(2, halo)",
                    "Brush.putref_Color(shadow)", "DrawTextAt(3, 4, -1, 0)", "DrawCurrentText(0)",
                    "RestoreState(1)", "Brush.putref_Color(shadow)", "DrawTextAt(3, 4, -1, 0)",
                    "DrawCurrentText(0)", "ClearCurrentText"));
}

TEST_F(AreaTextOpTest, APlainCanvasGetsNoHalo) {
    SetHalo(2);
    // In this mode the halo is skipped, not replaced, and the text is drawn once.
    canvas->SetModes(zoltZKRCanvasModePlain);
    EXPECT_EQ(op->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    EXPECT_THAT(canvas->CallsOf({"BeginHalo", "DrawCurrentText"}),
                ElementsAre("DrawCurrentText(0)"));
}

TEST_F(AreaTextOpTest, AFailingDrawClosesTheHaloAndTheText) {
    SetHalo(2);
    // The first draw of the text falls inside the halo's bracket, so three things are open at that
    // moment: halo, text and graphic state.
    canvas->FailCall("DrawCurrentText", 1, E_FAIL);
    EXPECT_EQ(op->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), E_FAIL);
    // They are closed from the inside out, and the paint still returns the first failure.
    EXPECT_THAT(canvas->CallsOf({"RestoreState", "ClearCurrentText", "PopGraphicState"}),
                ElementsAre("RestoreState(1)", "ClearCurrentText", "PopGraphicState"));
    EXPECT_FALSE(canvas->HasCurrentText());
}

TEST_F(AreaTextOpTest, SavingTheCanvasStateNestsTwoBracketsForDrawsOnly) {
    QueryAs<IZKRSimplePaintingOp>(op.Get())->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(op->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    // Two brackets are opened and closed in reverse, level 2 before level 1.
    EXPECT_THAT(canvas->CallsOf({"SaveState", "RestoreState"}),
                ElementsAre("SaveState", "SaveState", "RestoreState(2)", "RestoreState(1)"));

    canvas->ClearCalls();
    VARIANT_BOOL hit = 0;
    Trelmar::DPoint point{3, 95};
    // A hit test paints nothing, so it opens no save bracket although the property is still on.
    EXPECT_EQ(op->HitTestPath(&point, 0.0, canvas.Get(), square.Get(), &hit), S_OK);
    EXPECT_THAT(canvas->CallsOf({"SaveState", "RestoreState"}), IsEmpty());

    canvas->ClearCalls();
    // The canvas's mode wins over the op's property, which has not been changed.
    canvas->SetModes(zoltZKRCanvasModeNoSaveState);
    EXPECT_EQ(op->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    EXPECT_THAT(canvas->CallsOf({"SaveState", "RestoreState"}), IsEmpty());
}

TEST_F(AreaTextOpTest, AMultipathWithoutPathsLaysOutNoText) {
    ComPtr<IZKRMultiPath> empty = Multi({});
    // Success, not an error: with no area there is nothing to lay text into.
    EXPECT_EQ(op->PaintMultiPath(canvas.Get(), empty.Get()), S_OK);
    EXPECT_THAT(canvas->CallsOf({"SetTextInArea"}), IsEmpty());
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(AreaTextOpTest, OnlyTheFirstOfTheEffectsOutputsGetsTheText) {
    ComPtr<TwoOutputEffect> effect = MakeComObject<TwoOutputEffect>();
    ComPtr<IZKRPath> first = Square(0, 0, 50);
    ComPtr<IZKRPath> second = Square(200, 0, 50);
    effect->outputs = {ComPtr<IZKRGeometry>(first.Get()), ComPtr<IZKRGeometry>(second.Get())};
    op->putref_GeometricEffect(effect.Get());
    canvas->Name(first.Get(), "first");
    canvas->Name(second.Get(), "second");
    // The first output takes the place of the input square, and the second, at x 200, is ignored.
    EXPECT_EQ(op->PaintPath(canvas.Get(), square.Get(), nullptr, 25.0), S_OK);
    // The effect is applied at position 0, although PaintPath was given 25.0.
    EXPECT_THAT(effect->positions, ElementsAre(0.0));
    EXPECT_THAT(canvas->CallsOf({"SetTextInArea"}),
                ElementsAre(::testing::StartsWith("SetTextInArea(text, multipath")));
    // The text lies in the first output: its top line from y 40 to 50.
    Trelmar::DRect bounds;
    EXPECT_EQ(op->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(1), &bounds), S_OK);
    // The top of the first output, 50, plus one device unit. In the input square it would have
    // been 101.
    EXPECT_EQ(bounds.ymax, 51.0);
    EXPECT_EQ(bounds.xmax, 13.0);
}

TEST_F(AreaTextOpTest, AnEffectThatRefusesTheGeometryMakesTheTestMiss) {
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->ScriptApply(E_INVALIDARG);
    op->putref_GeometricEffect(effect.Get());
    VARIANT_BOOL hit = 0;
    Trelmar::DPoint point{3, 95};
    // E_INVALIDARG from the effect counts as a miss and not as a failure of the hit test, while
    // the out of memory below is returned to the caller of the paint.
    EXPECT_EQ(op->HitTestPath(&point, 0.0, canvas.Get(), square.Get(), &hit), S_FALSE);
    effect->ScriptApply(E_OUTOFMEMORY);
    EXPECT_EQ(op->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), E_OUTOFMEMORY);
}

// "AB" at size 10 in the square (0, 0)-(100, 100): the first line takes
// the band from y 90 to 100, A's cell x 0 to 6, B's 6 to 12.
TEST_F(AreaTextOpTest, QueriesAnswerOnTheLaidOutCells) {
    Trelmar::DRect bounds;
    EXPECT_EQ(op->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(1), &bounds), S_OK);
    // One device unit around the cells.
    EXPECT_EQ(bounds.xmin, -1.0);
    // 90 - 1 = 89. The right side works the same way: B's cell ends at 12, so xmax is 13.
    EXPECT_EQ(bounds.ymin, 89.0);
    EXPECT_EQ(bounds.xmax, 13.0);
    EXPECT_EQ(bounds.ymax, 101.0);

    struct Case {
        Trelmar::DPoint point;
        HRESULT answer;
    };
    // The points lie in A's cell, in B's cell, 2 to the right of B's, and far below the line. The
    // tolerance is 0, so only the cells count.
    for (const Case& c : {Case{{3, 95}, S_OK}, Case{{11, 91}, S_OK}, Case{{14, 95}, S_FALSE},
                          Case{{50, 50}, S_FALSE}}) {
        VARIANT_BOOL hit = 0;
        // HitTestPath takes a pointer to a point that is not const, so the row's point is copied.
        Trelmar::DPoint point = c.point;
        EXPECT_EQ(op->HitTestPath(&point, 0.0, canvas.Get(), square.Get(), &hit), c.answer)
            << c.point.x << " " << c.point.y;
    }

    // The square (10, 88)-(15, 93) overlaps B's cell from (10, 90) to (12, 93). The other square
    // lies well below the line of text.
    ComPtr<IFiguronWrapper> near = ZKR::ConvertToFiguronWrapper(Square(10, 88, 5).Get(), -1, 0);
    ComPtr<IFiguronWrapper> far = ZKR::ConvertToFiguronWrapper(Square(50, 10, 5).Get(), -1, 0);
    VARIANT_BOOL result = 0;
    EXPECT_EQ(op->IntersectTestPath(near.Get(), 0.0, canvas.Get(), square.Get(), 0, &result), S_OK);
    // Back to no, so that the yes from the first area cannot stand in for the second answer.
    result = 0;
    EXPECT_EQ(op->IntersectTestPath(far.Get(), 0.0, canvas.Get(), square.Get(), 0, &result),
              S_FALSE);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(AreaTextOpTest, TheOutlineWithANullTransformationResetsTheCanvasTransformation) {
    // A large shift, so that leftover use of the canvas's transformation would show at once: the
    // ink of A would begin at 1001 instead of 1.
    const Trelmar::Transformation2D moved = Trelmar::Transformation2D::Translation(1000, 0);
    canvas->put_Transformation(&moved);
    ComPtr<IZKRMultiPath> outline = Multi({});
    EXPECT_TRUE(SUCCEEDED(op->QueryOutline(outline.Get(), canvas.Get(), square.Get(), nullptr)));
    LONG count = 0;
    outline->get_PathCount(&count);
    ASSERT_EQ(count, 2);  // the inks of A and B
    ComPtr<IZKRPath> a;
    outline->get_Path(0, a.Put());
    Trelmar::DRect ink;
    a->QueryBounds13(&ink);
    EXPECT_EQ(ink.xmin, 1.0);
    EXPECT_EQ(ink.xmax, 4.0);
    Trelmar::Transformation2D after;
    canvas->get_Transformation(&after);
    // The reset lasts only for the query; the caller's transformation is back afterwards.
    EXPECT_EQ(after, moved);
}

TEST_F(AreaTextOpTest, ArgumentChecksReportByName) {
    // One name for each call below, and each call has a single bad argument. The outline query
    // tests geometry and canvas in one check, hence the joined name.
    for (const char* name : {"piCanvas", "piPath", "piSymbolGeometry", "pTestPoint", "pbYesNo",
                             "piSymbolGeometry && piCanvas", "pRect", "piTestPath"})
        ExpectReport(name);
    EXPECT_EQ(op->PaintPath(nullptr, square.Get(), nullptr, 0), E_POINTER);
    EXPECT_EQ(op->PaintMultiPath(canvas.Get(), nullptr), E_POINTER);
    VARIANT_BOOL flag = 0;
    Trelmar::DPoint point{0, 0};
    EXPECT_EQ(op->HitTestPath(&point, 0, canvas.Get(), nullptr, &flag), E_POINTER);
    EXPECT_EQ(op->HitTestPath(nullptr, 0, canvas.Get(), square.Get(), &flag), E_POINTER);
    EXPECT_EQ(op->HitTestPath(&point, 0, canvas.Get(), square.Get(), nullptr), E_POINTER);
    ComPtr<IZKRMultiPath> outline = Multi({});
    EXPECT_EQ(op->QueryOutline(outline.Get(), canvas.Get(), nullptr, nullptr), E_POINTER);
    EXPECT_EQ(op->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), nullptr),
              E_POINTER);
    EXPECT_EQ(op->IntersectTestPath(nullptr, 0, canvas.Get(), square.Get(), 0, &flag), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
