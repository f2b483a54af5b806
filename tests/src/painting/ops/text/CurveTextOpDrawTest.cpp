// The curve text op's drawing and queries: the text along the line at the
// position PaintPath gives, the shadow and halo passes, the export group,
// the effect road and the glyph queries on the laid-out text.
#include "TextOpTestSupport.h"
#include "engine/canvas/ReferenceEngine.h"

namespace ZKRTest {
namespace {

// Paints and queries a curve text op on a recording canvas and compares the call strings it leaves
// behind. The tests share the op, the canvas and one horizontal line from SetUp, and change
// settings through props, op or canvas before calling a paint or query method. CallsOf filters the
// record by call name and keeps the order, so an expected list also fixes which pass comes first.
// The names given to colours and paths stand in the strings for the objects, so they have to be
// set before the op draws.
class CurveTextOpTest : public TextOpTest {
protected:
    void SetUp() override {
        TextOpTest::SetUp();
        MakeWithText(c_CurveOp);
        canvas->Name(shadowColor.Get(), "shadow");
        canvas->Name(haloColor.Get(), "halo");
        canvas->Name(line.Get(), "line");
    }
    // Takes effect for the paints that follow it: the same op paints without a group before this
    // call and with one after it, as long as export grouping is on.
    void Exporting() { canvas->DeviceSettings().deviceKind = 0x100; }
    std::vector<std::string> Texts() const { return canvas->CallsOf({"DrawTextAt"}); }

    // Runs along y 0 from x 0, so a position on it equals its x: position 25 is the point (25, 0).
    ComPtr<IZKRPath> line = Polyline({{0, 0}, {100, 0}});
};

TEST_F(CurveTextOpTest, PaintPathDrawsAtThePositionAndTheShadowBesideIt) {
    SetShadow(3, 4);
    // Shows up as the -1 near the end of SetCharacterText; without it that argument is 0, as in
    // the test with two effect outputs.
    props->put_ExtrapolateCurveBaselines(VARIANT_TRUE);
    EXPECT_EQ(op->PaintPath(canvas.Get(), line.Get(), nullptr, 25.0), S_OK);
    // The shadow goes first so that the text lies over it: 25 + 3 = 28 and 0 + 4 = 4, with its own
    // brush colour and a third argument of -1. The text follows at the bare position with 0 there.
    EXPECT_THAT(Drawing(), ElementsAre("SetCharacterText(text, line, [1 0 0; 0 1 0], -1, 0)",
                                       "Brush.putref_Color(shadow)", "DrawTextAt(28, 4, -1, 0)",
                                       "DrawTextAt(25, 0, 0, 0)", "ClearCurrentText"));
}

TEST_F(CurveTextOpTest, PaintMultiPathUsesTheFirstPathAtPositionZero) {
    // Lies 50 away from the first line, so picking the wrong path would show in the bounds as well
    // as in the name.
    ComPtr<IZKRPath> second = Polyline({{0, 50}, {100, 50}});
    canvas->Name(second.Get(), "second");
    ComPtr<IZKRMultiPath> lines = Multi({line.Get(), second.Get()});
    EXPECT_EQ(op->PaintMultiPath(canvas.Get(), lines.Get()), S_OK);
    const std::vector<std::string> set = canvas->CallsOf({"SetCharacterText"});
    // Stops the test here if the layout did not happen exactly once, because set[0] is read next.
    ASSERT_EQ(set.size(), 1u);
    // The multipath holds copies: the first one is neither named line nor second.
    EXPECT_EQ(set[0].find("second"), std::string::npos);
    EXPECT_THAT(Texts(), ElementsAre("DrawTextAt(0, 0, 0, 0)"));
    // The text lies on the first line: its cells around y 0, not 50.
    Trelmar::DRect bounds;
    op->QueryPathBounds(canvas.Get(), line.Get(), zoltZKRBoundsType(1), &bounds);
    // The descent reaches y 2 and the bounds add one device unit, which makes 3; on the second
    // line it would be 53.
    EXPECT_EQ(bounds.ymax, 3.0);
}

TEST_F(CurveTextOpTest, AShadowColourAtOffsetZeroStillDrawsAShadowPass) {
    SetShadow(0, 0);
    EXPECT_EQ(op->PaintPath(canvas.Get(), line.Get(), nullptr, 25.0), S_OK);
    // The colour alone asks for the pass: both draws land on the same spot and differ only in the
    // third argument.
    EXPECT_THAT(Texts(), ElementsAre("DrawTextAt(25, 0, -1, 0)", "DrawTextAt(25, 0, 0, 0)"));
    // Starts at -1 so that the 0 has to come from the query; an offset of length 0 adds nothing to
    // the inflate value.
    double factor = 0, value = -1;
    op->QueryInflateCoefs(0.0, &factor, &value);
    EXPECT_EQ(value, 0.0);
}

TEST_F(CurveTextOpTest, AHaloOnACanvasThatDrawsItAloneGetsTheTextTwice) {
    SetHalo(1.5);
    // The halo pass draws the text between BeginHalo and RestoreState, then the text is drawn
    // again on top at the same position.
    EXPECT_EQ(op->PaintPath(canvas.Get(), line.Get(), nullptr, 10.0), S_OK);
    EXPECT_THAT(canvas->CallsOf({"BeginHalo", "DrawTextAt", "RestoreState"}),
                ElementsAre("BeginHalo(1.5, halo)", "DrawTextAt(10, 0, 0, 0)", "RestoreState(1)",
                            "DrawTextAt(10, 0, 0, 0)"));
    // Drops the first paint's calls, or the list below would hold both paints.
    canvas->ClearCalls();
    // In this mode the op begins no halo and draws the text once, although the halo size and
    // colour are still set.
    canvas->SetModes(zoltZKRCanvasModePlain);
    EXPECT_EQ(op->PaintPath(canvas.Get(), line.Get(), nullptr, 10.0), S_OK);
    EXPECT_THAT(canvas->CallsOf({"BeginHalo", "DrawTextAt"}),
                ElementsAre("DrawTextAt(10, 0, 0, 0)"));
}

TEST_F(CurveTextOpTest, WithAnEffectThePositionGoesToTheEffectAndTheTextStartsAtZero) {
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(0, 20);
    op->putref_GeometricEffect(effect.Get());
    EXPECT_EQ(op->PaintPath(canvas.Get(), line.Get(), nullptr, 25.0), S_OK);
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    // The effect uses up the position, so the text must not be moved by it again: it starts at 0
    // on the line the effect returns, not at 25.
    EXPECT_EQ(effect->ApplyCalls()[0].position, 25.0);
    EXPECT_THAT(Texts(), ElementsAre("DrawTextAt(0, 0, 0, 0)"));
    // Both pushes come before the first pop, so the two states nest and both are undone by the end
    // of the paint.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "PushGraphicState(256)", "PopGraphicState",
                            "PopGraphicState"));
    // The text follows the moved line: cells around y 20.
    Trelmar::DRect bounds;
    EXPECT_EQ(op->QueryPathBounds(canvas.Get(), line.Get(), zoltZKRBoundsType(1), &bounds), S_OK);
    // Ascent 8 and one device unit above the moved line: 20 - 8 - 1 = 11. Below it, 20 + 2 + 1 =
    // 23.
    EXPECT_EQ(bounds.ymin, 11.0);
    EXPECT_EQ(bounds.ymax, 23.0);
}

TEST_F(CurveTextOpTest, OnlyTheFirstOfTheEffectsOutputsGetsTheText) {
    ComPtr<TwoOutputEffect> effect = MakeComObject<TwoOutputEffect>();
    ComPtr<IZKRPath> first = Polyline({{0, 0}, {50, 0}});
    ComPtr<IZKRPath> second = Polyline({{0, 80}, {50, 80}});
    canvas->Name(first.Get(), "first");
    canvas->Name(second.Get(), "second");
    effect->outputs = {ComPtr<IZKRGeometry>(first.Get()), ComPtr<IZKRGeometry>(second.Get())};
    op->putref_GeometricEffect(effect.Get());
    EXPECT_EQ(op->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    // ElementsAre also fails on a second layout, so the output named second is proved unused.
    EXPECT_THAT(canvas->CallsOf({"SetCharacterText"}),
                ElementsAre("SetCharacterText(text, first, [1 0 0; 0 1 0], 0, 0)"));
}

TEST_F(CurveTextOpTest, AnExportCanvasGetsOneGroupNamedByTheText) {
    Exporting();
    EXPECT_EQ(op->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    // The group has to enclose the draw; its last argument is the text's own characters.
    EXPECT_THAT(canvas->CallsOf({"Export.BeginGroup", "Export.EndGroup", "DrawTextAt"}),
                ElementsAre("Export.BeginGroup(9, 0, \"AB\")", "DrawTextAt(0, 0, 0, 0)",
                            "Export.EndGroup"));
}

TEST_F(CurveTextOpTest, TheExportGroupIsClosedWhenADrawFails) {
    Exporting();
    SetShadow(1, 1);
    // With a shadow set the first DrawTextAt is the shadow and the second the text, so the failure
    // comes when the group is open and part of the drawing is done.
    canvas->FailCall("DrawTextAt", 2, E_OUTOFMEMORY);
    EXPECT_EQ(op->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), E_OUTOFMEMORY);
    EXPECT_THAT(canvas->CallsOf({"Export.BeginGroup", "Export.EndGroup"}),
                ElementsAre("Export.BeginGroup(9, 0, \"AB\")", "Export.EndGroup"));
    // The text set on the canvas must be cleared on the failing road too, or it would stay current
    // for whatever draws next.
    EXPECT_FALSE(canvas->HasCurrentText());
}

TEST_F(CurveTextOpTest, NoGroupWithoutExportOrWithExportGroupingOff) {
    EXPECT_EQ(op->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    Exporting();
    canvas->Engine().put_ExportGrouping(VARIANT_FALSE);
    EXPECT_EQ(op->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    // The calls are not cleared between the two paints, so this one check covers both the plain
    // canvas and the export canvas with grouping off.
    EXPECT_THAT(canvas->CallsOf({"Export.BeginGroup"}), IsEmpty());
}

TEST_F(CurveTextOpTest, SavingTheCanvasStateBracketsDrawsOnce) {
    QueryAs<IZKRSimplePaintingOp>(op.Get())->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(op->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    EXPECT_THAT(canvas->CallsOf({"SaveState", "RestoreState"}),
                ElementsAre("SaveState", "RestoreState(1)"));
}

TEST_F(CurveTextOpTest, AMultipathWithoutPathsLaysOutNothingAndMisses) {
    ComPtr<IZKRMultiPath> empty = Multi({});
    // With no first path there is nothing to lay the text on, and the op treats that as success,
    // not as an error.
    EXPECT_EQ(op->PaintMultiPath(canvas.Get(), empty.Get()), S_OK);
    EXPECT_THAT(canvas->CallsOf({"SetCharacterText", "DrawTextAt"}), IsEmpty());
}

// "AB" at size 10 along (0, 0)-(100, 0): cells x 0 to 6 and 6 to 12, from
// y -8 (the ascent, y down) to 2 (the descent).
TEST_F(CurveTextOpTest, QueriesAnswerOnTheCellsAlongTheLine) {
    SetHalo(2);
    Trelmar::DRect bounds;
    EXPECT_EQ(op->QueryPathBounds(canvas.Get(), line.Get(), zoltZKRBoundsType(1), &bounds), S_OK);
    // One device unit and the halo around the cells.
    EXPECT_EQ(bounds.xmin, -3.0);
    EXPECT_EQ(bounds.ymin, -11.0);
    // The second cell ends at 12; one device unit and the halo of 2 make 15.
    EXPECT_EQ(bounds.xmax, 15.0);
    EXPECT_EQ(bounds.ymax, 5.0);
    struct Case {
        Trelmar::DPoint point;
        HRESULT answer;
    };
    // Tolerance is 0, so only the halo widens the cells. (3, -5) is inside the first cell and (13,
    // -5) is 1 past the last, within the halo's 2. (15, -5) lies on the edge of the bounds but 3
    // past the cells, and (3, 10) is 8 below the descent.
    for (const Case& c : {Case{{3, -5}, S_OK}, Case{{13, -5}, S_OK}, Case{{15, -5}, S_FALSE},
                          Case{{3, 10}, S_FALSE}}) {
        VARIANT_BOOL hit = 0;
        // HitTestPath takes a pointer to a point that is not const, and c is const.
        Trelmar::DPoint point = c.point;
        EXPECT_EQ(op->HitTestPath(&point, 0.0, canvas.Get(), line.Get(), &hit), c.answer)
            << c.point.x << " " << c.point.y;
    }
}

TEST_F(CurveTextOpTest, ExtrapolatedBaselinesReachAsFarAsTheTextIsWide) {
    // Twenty characters at size 10 are 120 wide; the text draw's own value is 4.
    ComPtr<IZKRPaintSymbol> symbol;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
    ComPtr<IZKRSimpleStrokeOp> stroke;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
    ComPtr<IZKRSolidPattern> solid;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    stroke->putref_Pattern(solid.Get());
    stroke->put_Width(8.0);
    ComPtr<IZKRPaintingOpCollection> ops;
    symbol->get_PaintingOpCollection(ops.Put());
    ops->Add(stroke.Get());
    props->putref_FormattedText(
        Text(u"ABCDEFGHIJKLMNOPQRST", QueryAs<IZKRTextDraw>(symbol.Get()).Get()).Get());
    double factor = 0, value = 0;
    EXPECT_EQ(op->QueryInflateCoefs(0.0, &factor, &value), S_OK);
    EXPECT_EQ(value, 4.0);
    props->put_ExtrapolateCurveBaselines(VARIANT_TRUE);
    EXPECT_EQ(op->QueryInflateCoefs(0.0, &factor, &value), S_OK);
    // The width, 20 characters of 6, takes the place of the draw's 4; adding them would give 124.
    EXPECT_EQ(value, 120.0);
    SetHalo(1);
    EXPECT_EQ(op->QueryInflateCoefs(0.0, &factor, &value), S_OK);
    // The halo is added on top of the width: 120 + 1.
    EXPECT_EQ(value, 121.0);
}

TEST_F(CurveTextOpTest, ArgumentChecksReportByName) {
    // The expected reports have to be announced before the failing calls; there are six texts for
    // the six calls below.
    for (const char* name : {"piCanvas", "piPath", "piCanvas && piSymbolGeometry",
                             "pTestPoint && pbYesNo", "piOutlinePath", "piTestPath && pbYesNo"})
        ExpectReport(name);
    EXPECT_EQ(op->PaintPath(nullptr, line.Get(), nullptr, 0), E_POINTER);
    EXPECT_EQ(op->PaintMultiPath(canvas.Get(), nullptr), E_POINTER);
    VARIANT_BOOL flag = 0;
    Trelmar::DPoint point{0, 0};
    EXPECT_EQ(op->HitTestPath(&point, 0, canvas.Get(), nullptr, &flag), E_POINTER);
    EXPECT_EQ(op->HitTestPath(&point, 0, canvas.Get(), line.Get(), nullptr), E_POINTER);
    EXPECT_EQ(op->QueryOutline(nullptr, canvas.Get(), line.Get(), nullptr), E_POINTER);
    EXPECT_EQ(op->IntersectTestPath(nullptr, 0, canvas.Get(), line.Get(), 0, &flag), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
