// The paint symbol over a real simple fill and simple stroke: the combined
// paint, every query, the colour, width and fill-size entries, and the
// solid symbols of the support library.
#include <cmath>
#include <cstring>
#include <limits>

#include "PaintSymbolTestSupport.h"
#include "engine/Results.h"
#include "ostrivel/IZKRColorLock.h"
#include "support/SnapSystemDouble.h"
#include "symbols/SolidFillSymbols.h"

namespace ZKRTest {
namespace {

// Red, green, blue and alpha bytes of a colour.
std::vector<int> Argb(IZKRColor* color) {
    // The bytes start at zero; they are handed back only after Query8 has succeeded.
    BYTE argb[4] = {};
    // A null colour or a failed query gives an empty vector, so a comparison with four bytes fails
    // with a readable message instead of reading through a null pointer.
    if (!color || FAILED(color->Query8(argb)))
        return {};
    // Alpha comes first in the result: Rgb(200, 0, 0) reads back as {255, 200, 0, 0}. Expected
    // values have to be written in that order.
    return {argb[0], argb[1], argb[2], argb[3]};
}

// Reads the colour an op would paint with, through its pattern. It is a template because fill and
// stroke ops are reached through different interfaces that both offer get_Pattern.
template <class Op>
std::vector<int> PatternColor(const ComPtr<Op>& op) {
    ComPtr<IZKRPattern> pattern;
    EXPECT_EQ(op->get_Pattern(pattern.Put()), S_OK);
    ComPtr<IZKRColor> color;
    // A pattern that is not solid leaves the colour null, and Argb turns that into an empty
    // vector, which no four-byte expectation matches.
    if (ComPtr<IZKRSolidPattern> solid = QueryAs<IZKRSolidPattern>(pattern.Get()))
        solid->GetColor(color.Put());
    return Argb(color.Get());
}

// A red fill at index 0 and a blue stroke of width 2.0 at index 1. Expectations that name a layer,
// and those on combined painting, depend on this order.
class PaintSymbolRealOpsTest : public PaintSymbolTest {
protected:
    void SetUp() override {
        // The base has to run first: it creates the symbol and the op collection that AddOp adds
        // to.
        PaintSymbolTest::SetUp();
        fill = RealFill(Rgb(200, 0, 0));
        stroke = RealStroke(Rgb(0, 0, 200), 2.0);
        AddOp(fill.Get());
        AddOp(stroke.Get());
        // Whatever the set-up put into the canvas's record is dropped, so that each test compares
        // its own calls.
        canvas->ClearCalls();
    }
    void TearDown() override {
        // The fixture's own references go before the base releases the collection and the symbol
        // and ends the module test.
        fill = nullptr;
        stroke = nullptr;
        PaintSymbolTest::TearDown();
    }
    // A wrapper around a square with its lower corner at (x, y), used as the second geometry of
    // the intersection tests. Wrapper(4, 4, 2) covers 4 to 6 on both axes.
    ComPtr<IFiguronWrapper> Wrapper(double x, double y, double side) {
        ComPtr<IFiguronWrapper> wrapper;
        EXPECT_EQ(CreateInstanceAs(CLSID_FiguronWrapper, wrapper.Put()), S_OK);
        EXPECT_EQ(wrapper->CreateFrom(MakeSquare(x, y, side).Get(), VARIANT_TRUE, 0.01), S_OK);
        return wrapper;
    }
    // Hits the 10 x 10 square with a tolerance of 0.5. Layer -1 asks the symbol as a whole, where
    // 0 or 1 would ask a single op.
    HRESULT Hit(double x, double y, SHORT* result) {
        Trelmar::DPoint point{x, y};
        return symbol->HitTest(&point, 0.5, canvas.Get(), square.Get(), -1, result);
    }

    ComPtr<IZKRSimpleFillOp> fill;
    ComPtr<IZKRSimpleStrokeOp> stroke;
};

TEST_F(PaintSymbolRealOpsTest, AFillAndAStrokeArePaintedByOneCall) {
    // SetupCanvas loads brush and pen together, the fill's red into one and the stroke's blue and
    // width into the other. That is what lets a single call paint both.
    ASSERT_EQ(symbol->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(Argb(canvas->Brush().State().color.Get()), ElementsAre(255, 200, 0, 0));
    EXPECT_THAT(Argb(canvas->Pen().State().color.Get()), ElementsAre(255, 0, 0, 200));
    EXPECT_EQ(canvas->Pen().State().width, 2.0);
    SetText();

    // The number in the record says what is painted: 1 for the fill, 2 for the stroke, 3 for both.
    // Path, multipath and text take the same combined road.
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    EXPECT_EQ(symbol->DrawZKRMultiPath(canvas.Get(), area.Get(), -1), S_OK);
    EXPECT_EQ(TextDraw()->DrawText(canvas.Get()), S_OK);
    // No set-up on the way: the pen and brush stay as SetupCanvas left them.
    EXPECT_THAT(Calls(),
                ElementsAre("DrawPath(square, 3)", "DrawMultiPath(area, 3)", "DrawText(3)"));
}

TEST_F(PaintSymbolRealOpsTest, AStrokeBeforeAFillPaintsEachOnItsOwn) {
    // The stroke now lies at index 0, under the fill. One combined call would no longer keep the
    // order of the ops, so each op has to paint by itself.
    ASSERT_EQ(ops->Move(1, 0), S_OK);
    ASSERT_EQ(symbol->SetupCanvas(canvas.Get()), S_OK);
    // SetupCanvas leaves nothing in the record here apart from the mode reads that Calls() filters
    // out.
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    // Stroke first (2), then fill (1), which is the order in the collection after the move.
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}),
                ElementsAre("DrawPath(square, 2)", "DrawPath(square, 1)"));
}

TEST_F(PaintSymbolRealOpsTest, AWireCanvasGetsTheOutlineAlone) {
    // In this mode the fill is left out, although it is enabled and comes first; the stroke's 2 is
    // what remains of the usual 3.
    canvas->SetModes(zoltZKRBracketWire);
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    EXPECT_THAT(Calls(), ElementsAre("DrawPath(square, 2)"));
}

TEST_F(PaintSymbolRealOpsTest, HitTestsAnswerForTheFilledAndStrokedArea) {
    SHORT result = 0;
    // The square spans 0 to 10. The stroke of width 2 is centred on its edge, so the painted area
    // spans -1 to 11.
    EXPECT_EQ(Hit(5, 5, &result), S_OK);  // inside
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(Hit(10.8, 5, &result), S_OK);  // on the stroke, outside the fill
    // 12 lies 1.0 beyond the stroke's outer edge at 11, which is more than the tolerance of 0.5.
    EXPECT_EQ(Hit(12, 5, &result), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
    // The stroke's layer alone is hit on its line only.
    Trelmar::DPoint inside{5, 5};
    // Switching off the stroke separates the two ops at the same point: its layer, index 1, gives
    // no hit, while the whole symbol still hits through the fill.
    ASSERT_EQ(stroke->put_Enabled(VARIANT_FALSE), S_OK);
    EXPECT_EQ(symbol->HitTest(&inside, 0.5, canvas.Get(), square.Get(), 1, &result), S_FALSE);
    EXPECT_EQ(Hit(5, 5, &result), S_OK);  // the fill answers now
}

TEST_F(PaintSymbolRealOpsTest, BoundsReachAsFarAsTheStroke) {
    Trelmar::DRect bounds;
    EXPECT_EQ(symbol->QueryBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), -1, &bounds),
              S_OK);
    // Half the width of 2 is added on each side: 0 - 1 = -1 and 10 + 1 = 11.
    EXPECT_EQ(bounds, Trelmar::DRect(-1, -1, 11, 11));
    EXPECT_EQ(symbol->QueryBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), 0, &bounds),
              S_OK);
    // Layer 0 is the fill alone, which adds nothing to the geometry's own bounds.
    EXPECT_EQ(bounds, Trelmar::DRect(0, 0, 10, 10));
    EXPECT_EQ(symbol->QueryBounds(canvas.Get(), area.Get(), zoltZKRBoundsType(0), -1, &bounds),
              S_OK);
    // The area's second square runs from 20 to 25, so x ends at 25 + 1 = 26. The first square is
    // the taller one and sets the top: 10 + 1 = 11.
    EXPECT_EQ(bounds, Trelmar::DRect(-1, -1, 26, 11));

    double factor = 0, value = 0;
    // The value is half the stroke width, 2.0 / 2 = 1.0, the same amount by which the bounds above
    // grew. The factor stays at 1.0.
    EXPECT_EQ(symbol->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 1.0);
}

TEST_F(PaintSymbolRealOpsTest, TheOutlineHoldsTheFillAndTheStroke) {
    // The caller supplies the multipath, empty here, so what it holds afterwards comes from the
    // symbol.
    ComPtr<IZKRMultiPath> outline = MakeMultiPath({});
    EXPECT_EQ(symbol->QueryOutline(outline.Get(), canvas.Get(), square.Get(), nullptr), S_OK);
    Trelmar::DRect bounds;
    ASSERT_EQ(outline->QueryBounds(&bounds), S_OK);
    // The stroke's outline is a computed geometry, so its edges are compared with a small
    // tolerance and not exactly.
    EXPECT_NEAR(bounds.xmin, -1, 1e-6);
    EXPECT_NEAR(bounds.xmax, 11, 1e-6);
    LONG count = 0;
    outline->get_PathCount(&count);
    // A lower bound: one path for the fill and at least one more for the stroke, however many
    // pieces the stroke's outline is made of.
    EXPECT_GE(count, 2);
}

TEST_F(PaintSymbolRealOpsTest, IntersectionTestsMeetTheAreaAndItsStroke) {
    SHORT result = 0;
    // Runs one intersection query against the square. The result variable is loaded with the
    // option first, so a query for containment starts from VARIANT_TRUE and not from the previous
    // answer.
    auto test = [&](double x, double y, double side, SHORT option) {
        result = option;
        return symbol->IsIntersecting(Wrapper(x, y, side).Get(), 0.0, canvas.Get(), square.Get(),
                                      -1, option, &result);
    };
    // The square 4 to 6 meets the fill, which settles the answer: the canvas is not asked about
    // the stroke, as the empty Call122 list shows.
    EXPECT_EQ(test(4, 4, 2, 0), S_OK);  // inside the fill
    EXPECT_THAT(canvas->CallsOf({"Call122"}), IsEmpty());
    // The square 13 to 15 lies beyond the stroke's edge at 11. The record is not cleared before
    // the next check, which finds a single Call122, so this query did not reach the canvas either.
    EXPECT_EQ(test(13, 4, 2, 0), S_FALSE);
    EXPECT_EQ(result, 0);
    // Off the area, the stroke's reach is the canvas's to decide.
    canvas->SetCall122Answer(VARIANT_TRUE);
    // The square 10.5 to 10.8 misses the fill, which ends at 10, but lies within the stroke's
    // strip from 10 to 11. The answer is therefore the one the canvas was told to give.
    EXPECT_EQ(test(10.5, 4, 0.3, 0), S_OK);
    EXPECT_THAT(canvas->CallsOf({"Call122"}), ElementsAre("Call122(test, 0, square, 0)"));
    // Contained: the fill, and the stroke as the canvas says.
    EXPECT_EQ(test(-5, -5, 20, VARIANT_TRUE), S_OK);
    // The square 2 to 6 cannot hold a fill from 0 to 10. The canvas would still say yes for the
    // stroke, but containment needs both.
    EXPECT_EQ(test(2, 2, 4, VARIANT_TRUE), S_FALSE);  // the fill sticks out
    canvas->SetCall122Answer(VARIANT_FALSE);
    // The other half of the same rule: the fill is contained, yet a no from the canvas for the
    // stroke is enough to fail.
    EXPECT_EQ(test(-5, -5, 20, VARIANT_TRUE), S_FALSE);
}

TEST_F(PaintSymbolRealOpsTest, SnappingGathersTheGeometry) {
    ComPtr<zolt::test::SnapSystemDouble> snap = zolt::test::SnapSystemDouble::Create();
    snap->SetCanvas(canvas.Get());
    // The cursor is on the stroke, half a unit to the right of the fill's edge at 10.
    snap->Request().cursorPage = {10.5, 5};
    EXPECT_EQ(symbol->VisualSnap(snap.Get(), square.Get(), -1), S_OK);
    // The snap system receives the geometry itself, not the widened stroke outline, and a single
    // time although two ops paint it.
    EXPECT_THAT(snap->DescribeObjects(), ElementsAre("path {0 0 10 10}"));
}

TEST_F(PaintSymbolRealOpsTest, ColoursGoToFillsOrToStrokes) {
    // ApplyColor changes fills and ApplyPattern changes strokes. Every step checks the other op
    // too, so a colour that lands on both would be noticed.
    ASSERT_EQ(symbol->ApplyColor(Rgb(1, 2, 3).Get()), S_OK);
    EXPECT_THAT(PatternColor(fill), ElementsAre(255, 1, 2, 3));
    EXPECT_THAT(PatternColor(stroke), ElementsAre(255, 0, 0, 200));
    ASSERT_EQ(TextDraw()->ApplyColor(Rgb(4, 5, 6).Get()), S_OK);
    EXPECT_THAT(PatternColor(fill), ElementsAre(255, 4, 5, 6));
    ASSERT_EQ(symbol->ApplyPattern(Rgb(7, 8, 9).Get()), S_OK);
    EXPECT_THAT(PatternColor(stroke), ElementsAre(255, 7, 8, 9));
    EXPECT_THAT(PatternColor(fill), ElementsAre(255, 4, 5, 6));

    ComPtr<IZKRColor> found;
    // The queries follow the same split as the setters: QueryColor reads the fill, on both
    // interfaces, and QueryPattern reads the stroke.
    EXPECT_EQ(symbol->QueryColor(found.Put()), S_OK);
    EXPECT_THAT(Argb(found.Get()), ElementsAre(255, 4, 5, 6));
    EXPECT_EQ(TextDraw()->QueryColor(found.Put()), S_OK);
    EXPECT_THAT(Argb(found.Get()), ElementsAre(255, 4, 5, 6));
    EXPECT_EQ(symbol->QueryPattern(found.Put()), S_OK);
    EXPECT_THAT(Argb(found.Get()), ElementsAre(255, 7, 8, 9));

    // A locked fill keeps its colour.
    ASSERT_EQ(QueryAs<IZKRColorLock>(fill.Get())->put_ColorLock(VARIANT_TRUE), S_OK);
    // The call still succeeds: a lock makes the op skip the change without an error, so a caller
    // cannot tell from the result that nothing was recoloured.
    ASSERT_EQ(symbol->ApplyColor(Rgb(10, 11, 12).Get()), S_OK);
    EXPECT_THAT(PatternColor(fill), ElementsAre(255, 4, 5, 6));
}

TEST_F(PaintSymbolRealOpsTest, WidthsAndFillSizesGoThroughTheVisitors) {
    double width = 0;
    // The fill has no width, so the answer is the stroke's 2.0.
    EXPECT_EQ(symbol->QueryWidth(&width), S_OK);
    EXPECT_EQ(width, 2.0);
    EXPECT_EQ(symbol->ApplyWidth(5.0), S_OK);
    // Read from the op and not from the symbol, which shows that the new width arrived there.
    ASSERT_EQ(stroke->get_Width(&width), S_OK);
    EXPECT_EQ(width, 5.0);
    // NaN is handed on: the visitors decide.
    EXPECT_EQ(symbol->ApplyWidth(std::numeric_limits<double>::quiet_NaN()), S_OK);
    ASSERT_EQ(stroke->get_Width(&width), S_OK);
    EXPECT_TRUE(std::isnan(width));

    // Starting at -1 makes sure that the 0.0 was written by the query.
    double size = -1;
    EXPECT_EQ(symbol->QueryFillSize(&size), S_OK);
    EXPECT_EQ(size, 0.0);  // solid fills have no size
    // Unlike a width, a fill size of NaN is refused here.
    EXPECT_EQ(symbol->ApplyFillSize(std::numeric_limits<double>::quiet_NaN()), E_FAIL);
    // Size and rotation succeed although a solid fill has no use for them, and the colour checked
    // below is the one from SetUp.
    EXPECT_EQ(symbol->ApplyFillSize(3.0), S_OK);
    EXPECT_EQ(symbol->ApplyFillRotation(0.5), S_OK);
    EXPECT_THAT(PatternColor(fill), ElementsAre(255, 200, 0, 0));
}

// --- the support library's solid symbols ---

TEST_F(PaintSymbolTest, TheSolidFillSymbolFillsWithItsColour) {
    // This symbol is made by the support library and is separate from the fixture's own, which
    // stays without ops here; the fixture contributes the canvas and the geometries.
    ComPtr<IZKRPaintSymbol> solid;
    ASSERT_EQ(ZKR::CreateSolidFillSymbol8(0, 0, 0, 255, solid.Put()), S_OK);
    ComPtr<IZKRPaintingOpCollection> solidOps;
    ASSERT_EQ(solid->get_PaintingOpCollection(solidOps.Put()), S_OK);
    LONG count = 0;
    solidOps->get_Count(&count);
    // Exactly one op: a second one could change the flags that are recorded when the text is
    // drawn.
    ASSERT_EQ(count, 1);
    ComPtr<IZKRPaintingOp> op;
    ASSERT_EQ(solidOps->get_PaintingOp(0, op.Put()), S_OK);
    ComPtr<IZKRSimpleFillOp> solidFill = QueryAs<IZKRSimpleFillOp>(op.Get());
    ASSERT_TRUE(solidFill);
    // Opaque black: alpha 255 in front, then three zeros.
    EXPECT_THAT(PatternColor(solidFill), ElementsAre(255, 0, 0, 0));

    ComPtr<IZKRTextDraw> draw = QueryAs<IZKRTextDraw>(solid.Get());
    ASSERT_TRUE(draw);
    // SetText clears the record, so it has to come before the calls that are checked.
    SetText();
    EXPECT_EQ(draw->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(draw->DrawText(canvas.Get()), S_OK);
    // The text is drawn with flag 1, filled without a stroke.
    EXPECT_THAT(canvas->CallsOf({"DrawText"}), ElementsAre("DrawText(1)"));
    EXPECT_EQ(ZKR::CreateSolidFillSymbol8(0, 0, 0, 255, nullptr), E_POINTER);
}

TEST_F(PaintSymbolTest, TheSolidFillAndStrokeSymbolPaintsOnce) {
    ComPtr<IZKRPaintSymbol> solid;
    // The two colours differ so that a swap between fill and stroke would show up.
    ASSERT_EQ(ZKR::CreateSolidFillAndStrokeSymbol(Rgb(1, 1, 1).Get(), Rgb(2, 2, 2).Get(), 0.0,
                                                  zoltZKRCapsButt, zoltZKRJoinsMiter, solid.Put()),
              S_OK);
    ComPtr<IZKRPaintingOpCollection> solidOps;
    ASSERT_EQ(solid->get_PaintingOpCollection(solidOps.Put()), S_OK);
    ComPtr<IZKRPaintingOp> first, second;
    // The fill has to be at index 0 and the stroke at index 1, as only a fill below its stroke can
    // be painted by one combined call.
    ASSERT_EQ(solidOps->get_PaintingOp(0, first.Put()), S_OK);
    ASSERT_EQ(solidOps->get_PaintingOp(1, second.Put()), S_OK);
    ComPtr<IZKRSimpleFillOp> solidFill = QueryAs<IZKRSimpleFillOp>(first.Get());
    ComPtr<IZKRSimpleStrokeOp> solidStroke = QueryAs<IZKRSimpleStrokeOp>(second.Get());
    ASSERT_TRUE(solidFill && solidStroke);
    EXPECT_THAT(PatternColor(solidFill), ElementsAre(255, 1, 1, 1));
    EXPECT_THAT(PatternColor(solidStroke), ElementsAre(255, 2, 2, 2));
    // A width of 0.0 is expected, so the variable starts at -1 to tell a written zero from an
    // untouched one.
    double width = -1;
    zoltZKRCaps caps{};
    zoltZKRJoins joins{};
    solidStroke->get_Width(&width);
    solidStroke->get_Caps(&caps);
    solidStroke->get_Joins(&joins);
    EXPECT_EQ(width, 0.0);
    EXPECT_EQ(caps, zoltZKRCapsButt);
    EXPECT_EQ(joins, zoltZKRJoinsMiter);

    // A stroke of width 0 paints nothing and cannot be combined: the fill
    // paints alone.
    EXPECT_EQ(solid->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(solid->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}), ElementsAre("DrawPath(square, 1)"));
    canvas->ClearCalls();
    // The width is changed on the op directly, behind the symbol's back. After the next
    // SetupCanvas the symbol has noticed that the two can now be combined, and the flag goes from
    // 1 to 3.
    ASSERT_EQ(solidStroke->put_Width(1.0), S_OK);
    EXPECT_EQ(solid->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(solid->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}), ElementsAre("DrawPath(square, 3)"));

    // Switched off, as the tag converters keep it, it draws nothing.
    canvas->ClearCalls();
    ASSERT_EQ(solid->put_Enabled(VARIANT_FALSE), S_OK);
    // Drawing with a disabled symbol is not an error: it returns S_OK and leaves no DrawPath
    // behind.
    EXPECT_EQ(solid->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}), IsEmpty());

    ComPtr<IZKRPaintSymbol> refused;
    // A null fill colour is refused and the output stays null, so no half-built symbol reaches the
    // caller.
    EXPECT_EQ(
        ZKR::CreateSolidFillAndStrokeSymbol(nullptr, Rgb(2, 2, 2).Get(), 1.0, zoltZKRCapsRound,
                                            zoltZKRJoinsRound, refused.Put()),
        E_POINTER);
    EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace ZKRTest
