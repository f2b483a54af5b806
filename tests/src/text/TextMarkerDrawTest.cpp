// The text marker symbol's drawing and queries on the reference canvas:
// the text matrix at the device point, one layout per multipoint, halo and
// shadow passes, failures and their clean-up, the background, the inflate
// pair, the bounds estimate and the outline.
#include "TextMarkerTestSupport.h"

#include <cmath>

#include "core/nesting/NestingGuard.h"
#include "engine/Results.h"
#include "engine/placement/ReferenceMarkerPlacement.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRMarkerPlacementOp.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRTextDraw.h"
#include "support/painting/RecordingVisitor.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

// Device space of the tests: twice the drawing space, moved by (1, 1).
constexpr Trelmar::Transformation2D c_Device(2, 0, 1, 0, 2, 1);

// Adds to the marker fixture a device transformation that is not the identity and a way to read
// back the order of the canvas's layout calls.
class TextMarkerDrawTest : public TextMarkerTest {
protected:
    // With this set, a drawing point (x, y) lies at (2x + 1, 2y + 1) on the device, so (5, 5)
    // becomes (11, 11).
    void UseDevice() { ASSERT_EQ(canvas->put_Transformation(&c_Device), S_OK); }
    // Filters the recorded calls down to state, matrix and layout, keeping their order. The draws
    // are left out and counted separately where a test needs them.
    std::vector<std::string> TextCalls() {
        return canvas->CallsOf({"PushGraphicState", "ResetTransformation", "put_TextTransformation",
                                "SetTextInBox", "ClearCurrentText", "PopGraphicState"});
    }
    Trelmar::Transformation2D TextTransformation() {
        Trelmar::Transformation2D t;
        EXPECT_EQ(canvas->get_TextTransformation(&t), S_OK);
        return t;
    }
};

// Spaces alone count as no visible text, and every query has its own quiet answer to that: drawing
// succeeds, hit test and bounds give S_FALSE, the estimate is empty and the inflate pair is
// neutral. The outputs are preset to other values, to show which are written and which are left
// alone.
TEST_F(TextMarkerDrawTest, AnInvisibleTextDrawsHitsAndMeasuresNothing) {
    SetText(Text(u"   "));
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, -1), S_OK);
    ComPtr<IZKRMultiPoint> points = Points({{0, 0}});
    // Layer 1 is refused for a visible text, as the next test shows. Here it passes, so the check
    // for an invisible text comes first.
    EXPECT_EQ(marker->DrawZKRMultiPointImpl(canvas.Get(), points.Get(), 1), S_OK);
    Trelmar::DPoint point{0, 0};
    Trelmar::DPoint at{0, 0};
    SHORT hit = VARIANT_TRUE;
    EXPECT_EQ(marker->HitTestMarker(&point, 1.0, canvas.Get(), &at, nullptr, -1, &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
    Trelmar::DRect bounds(1, 2, 3, 4);
    EXPECT_EQ(
        marker->QueryBoundsAtPoint(canvas.Get(), &at, zoltZKRBoundsType(0), nullptr, -1, &bounds),
        S_FALSE);
    // With S_FALSE the caller's rectangle is left as it was, unlike the estimate below, which is
    // emptied.
    EXPECT_THAT(Corners(bounds), ElementsAre(1, 2, 3, 4));
    Trelmar::DRect estimate(1, 2, 3, 4);
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &estimate, nullptr), S_OK);
    EXPECT_TRUE(estimate.IsEmpty());
    double factor = 0.0;
    double value = 5.0;
    // A factor of 1 and a value of 0 leave a size as it is, so the preset 5 has to be overwritten.
    EXPECT_EQ(marker->QueryInflateCoefsImpl(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 0.0);
    EXPECT_THAT(canvas->CallsOf({"SetTextInBox"}), IsEmpty());
}

// The text is drawn as a single layer, number 0. The other multipoint tests pass -1, which draws
// as well.
TEST_F(TextMarkerDrawTest, AMultipointRefusesLayersAboveZero) {
    SetHello();
    ComPtr<IZKRMultiPoint> points = Points({{0, 0}});
    EXPECT_EQ(marker->DrawZKRMultiPointImpl(canvas.Get(), points.Get(), 1), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(marker->DrawZKRMultiPointImpl(canvas.Get(), points.Get(), 0), S_OK);
}

// "Hello" (frame (0, 0, 30, 10)) anchored left and top: L moves it down by
// its height, so each text matrix is a translation by the device point and
// (0, -10).
TEST_F(TextMarkerDrawTest, AMultipointIsLaidOutOnceAndMovedToEachDevicePoint) {
    SetHello();
    UseDevice();
    // On the device these are (1, 1), (11, 11) and (21, 1). Moving down by the height of 10 gives
    // the y values -9, 1 and -9 in the matrices below.
    ComPtr<IZKRMultiPoint> points = Points({{0, 0}, {5, 5}, {10, 0}});
    canvas->ClearCalls();
    EXPECT_EQ(marker->DrawZKRMultiPointImpl(canvas.Get(), points.Get(), -1), S_OK);
    // The first matrix is set before the layout, and the later points change the matrix alone. At
    // the end the text matrix goes back to the identity before the text is cleared, and the state
    // is popped last.
    EXPECT_THAT(TextCalls(), ElementsAre("PushGraphicState(288)", "ResetTransformation",
                                         "put_TextTransformation([1 0 1; 0 1 -9])",
                                         "SetTextInBox(text, 30, 10, 0)",
                                         "put_TextTransformation([1 0 11; 0 1 1])",
                                         "put_TextTransformation([1 0 21; 0 1 -9])",
                                         "put_TextTransformation([1 0 0; 0 1 0])",
                                         "ClearCurrentText", "PopGraphicState"));
    EXPECT_EQ(Count(canvas->Calls(), "DrawCurrentText(0)"), 3u);
    Trelmar::Transformation2D after;
    canvas->get_Transformation(&after);
    // The canvas's transformation was reset during the draw, so finding it here again shows that
    // the pop brought it back.
    EXPECT_EQ(after, c_Device);
}

TEST_F(TextMarkerDrawTest, AMultipointWithWrapLaysOutWithFlagOne) {
    SetHello();
    // Wrapping changes the last argument of the layout call: 1 for a multipoint, but -1 for a
    // single marker. Without wrapping both pass 0.
    marker->Props()->put_Wrap(VARIANT_TRUE);
    ComPtr<IZKRMultiPoint> points = Points({{0, 0}});
    EXPECT_EQ(marker->DrawZKRMultiPointImpl(canvas.Get(), points.Get(), -1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"SetTextInBox"}), ElementsAre("SetTextInBox(text, 30, 10, 1)"));
    canvas->ClearCalls();
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, -1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"SetTextInBox"}), ElementsAre("SetTextInBox(text, 30, 10, -1)"));
}

TEST_F(TextMarkerDrawTest, AMultipointAsksToContinueAfterEveryThousandMarkers) {
    SetHello();
    std::vector<Trelmar::DPoint> many(2500, Trelmar::DPoint{1, 1});
    ComPtr<IZKRMultiPoint> points = Points(many);
    // One yes, then no. The question after marker 1000 is answered with yes and the one after 2000
    // with no, so the last 500 of the 2500 markers are not drawn.
    canvas->SetContinueAnswers(1);
    EXPECT_EQ(marker->DrawZKRMultiPointImpl(canvas.Get(), points.Get(), -1), ZKR_E_CANCELED);
    EXPECT_EQ(Count(canvas->Calls(), "DrawCurrentText(0)"), 2000u);
}

// A single marker does without the pushed state of a multipoint. It replaces the text
// transformation, lays out the text, and restores the saved matrix itself before clearing the
// text.
TEST_F(TextMarkerDrawTest, OneMarkerIsPlacedAtItsDevicePointAndPutsTheTextTransformationBack) {
    SetHello();
    UseDevice();
    // A matrix that is neither the identity nor the marker's own, so that putting it back can be
    // told from a plain reset.
    const Trelmar::Transformation2D before(3, 0, 0, 0, 3, 0);
    canvas->put_TextTransformation(&before);
    canvas->ClearCalls();
    // The point (5, 5) is (11, 11) on the device, and the height of 10 takes y to 1.
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 5, 5, nullptr, -1), S_OK);
    EXPECT_THAT(
        TextCalls(),
        ElementsAre("put_TextTransformation([1 0 11; 0 1 1])", "SetTextInBox(text, 30, 10, 0)",
                    "put_TextTransformation([3 0 0; 0 3 0])", "ClearCurrentText"));
    // The caller's transformation follows the move to the point.
    canvas->ClearCalls();
    // The move is in device units: 11 + 100 = 111. Applied in drawing units before the device
    // matrix it would give 2 x 105 + 1 = 211.
    const Trelmar::Transformation2D extra(1, 0, 100, 0, 1, 0);
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 5, 5, &extra, -1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"put_TextTransformation"}),
                ElementsAre("put_TextTransformation([1 0 111; 0 1 1])",
                            "put_TextTransformation([3 0 0; 0 3 0])"));
}

TEST_F(TextMarkerDrawTest, AHaloIsDrawnOnceWithTheTextAgainAfterIt) {
    SetHello();
    SetHalo(1.0);
    // The first draw lies between BeginHalo and RestoreState and makes the halo. The second comes
    // after the state is restored and puts the text itself on top.
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, -1), S_OK);
    const std::vector<std::string> passes =
        canvas->CallsOf({"BeginHalo", "DrawCurrentText", "RestoreState"});
    // The entries are read by index below, so a wrong number of passes has to end the test here.
    ASSERT_EQ(passes.size(), 4u);
    // Searching backwards from position 0 matches a prefix, which leaves the rest of the recorded
    // arguments open.
    EXPECT_EQ(passes[0].rfind("BeginHalo(1, ", 0), 0u);
    EXPECT_EQ(passes[1], "DrawCurrentText(0)");
    EXPECT_EQ(passes[2].rfind("RestoreState(", 0), 0u);
    EXPECT_EQ(passes[3], "DrawCurrentText(0)");

    canvas->ClearCalls();
    // In this mode the canvas gets no halo pass at all, and the text is drawn once.
    canvas->SetModes(0x2);
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, -1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"BeginHalo", "DrawCurrentText", "RestoreState"}),
                ElementsAre("DrawCurrentText(0)"));
}

TEST_F(TextMarkerDrawTest, TheGlyphShadowIsDrawnWithItsColourBeforeTheText) {
    SetHello();
    // The shadow's offset reaches DrawTextAt unchanged as (3, 4). The shadow colour is put on the
    // brush first, and the text is drawn last so that it covers its shadow.
    SetShadow(3.0, 4.0);
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, -1), S_OK);
    EXPECT_THAT(
        canvas->CallsOf({"Brush.putref_Color", "DrawTextAt", "DrawCurrentText"}),
        ElementsAre("Brush.putref_Color(shadow)", "DrawTextAt(3, 4, -1, 0)", "DrawCurrentText(0)"));
}

TEST_F(TextMarkerDrawTest, AFailedLayoutIsReportedAndTheTextTransformationPutBack) {
    ExpectReport("0");
    SetHello();
    const Trelmar::Transformation2D before(3, 0, 0, 0, 3, 0);
    canvas->put_TextTransformation(&before);
    // The layout fails after the marker has set its own text matrix, so the old one must be put
    // back on the error path too. No text became current, and so there is neither a draw nor a
    // clear.
    canvas->FailCall("SetTextInBox", 1, E_OUTOFMEMORY);
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, -1), E_OUTOFMEMORY);
    EXPECT_EQ(TextTransformation(), before);
    EXPECT_THAT(canvas->CallsOf({"ClearCurrentText", "DrawCurrentText"}), IsEmpty());
}

TEST_F(TextMarkerDrawTest, TheLastDrawsPositiveResultIsReturnedUnchanged) {
    SetHello();
    // S_FALSE is a success code, so it neither stops the drawing nor is turned into S_OK for the
    // caller.
    canvas->FailCall("DrawCurrentText", 1, S_FALSE);
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, -1), S_FALSE);
}

TEST_F(TextMarkerDrawTest, ASavedCanvasStateBracketsTheMarker) {
    SetHello();
    // With this property set, the marker's whole drawing happens inside one saved state, which is
    // restored at the end.
    marker->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, -1), S_OK);
    const std::vector<std::string> calls = canvas->CallsOf({"SaveState", "RestoreState"});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("SaveState", 0), 0u);
    EXPECT_EQ(calls[1].rfind("RestoreState", 0), 0u);
}

TEST_F(TextMarkerDrawTest, AHitOnTheBackgroundAnswersWithoutALayout) {
    SetHello();
    ASSERT_EQ(marker->Background()->putref_BackgroundMarker(SquareBackground(10.0).Get()), S_OK);
    // Drops the calls made while the background was attached, so the empty list at the end speaks
    // for the hit test alone.
    canvas->ClearCalls();
    // The square lies on the text's frame, centred at (15, -5); the simple
    // marker reads the position under test from the chain.
    ZKRChainQueryRecord record;
    record.kind = 1;
    record.point = {13, -3};
    // The record goes into the canvas's query chain before the hit test, because the background's
    // marker takes its position from there and not from the argument.
    canvas->Chain().Query7(&record);
    Trelmar::DPoint point = record.point;
    Trelmar::DPoint at{0, 0};
    SHORT hit = VARIANT_FALSE;
    EXPECT_EQ(marker->HitTestMarker(&point, 0.5, canvas.Get(), &at, nullptr, -1, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // The square covers x from 10 to 20 and y from -10 to 0. The point (13, -3) is also within the
    // text's frame, so the answer alone would not show which part was hit; the missing layout
    // does.
    EXPECT_THAT(canvas->CallsOf({"SetTextInBox"}), IsEmpty());
}

TEST_F(TextMarkerDrawTest, AHitTestWhosePushFailsStillPutsTheTextTransformationBack) {
    SetHello();
    const Trelmar::Transformation2D before(3, 0, 0, 0, 3, 0);
    canvas->put_TextTransformation(&before);
    // The failed push is not passed on: the test goes ahead and can still answer S_OK. The old
    // text matrix must come back even so, although no state was pushed that could restore it.
    canvas->FailCall("PushGraphicState", 1, E_FAIL);
    // Inside the first glyph's cell: the text is laid out and tested all the same.
    Trelmar::DPoint point{3, -5};
    Trelmar::DPoint at{0, 0};
    SHORT hit = VARIANT_FALSE;
    EXPECT_EQ(marker->HitTestMarker(&point, 0.5, canvas.Get(), &at, nullptr, -1, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_EQ(TextTransformation(), before);
}

TEST_F(TextMarkerDrawTest, AHitTestOutsideTheTextAnswersFalse) {
    SetHello();
    Trelmar::DPoint point{100, 100};
    Trelmar::DPoint at{0, 0};
    // Preset to true, so a query that forgot to write its answer would be noticed.
    SHORT hit = VARIANT_TRUE;
    EXPECT_EQ(marker->HitTestMarker(&point, 0.5, canvas.Get(), &at, nullptr, -1, &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
}

TEST_F(TextMarkerDrawTest, BoundsUniteTheBackgroundWithTheGlyphs) {
    SetHello();
    Trelmar::DPoint at{0, 0};
    // The bounds are taken first without a background, to be sure the glyphs contribute a
    // rectangle of their own.
    Trelmar::DRect glyphs;
    ASSERT_EQ(
        marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), nullptr, -1, &glyphs),
        S_OK);
    ASSERT_FALSE(glyphs.IsEmpty());
    ASSERT_EQ(marker->Background()->putref_BackgroundMarker(SquareBackground(100.0).Get()), S_OK);
    Trelmar::DRect both;
    ASSERT_EQ(
        marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), nullptr, -1, &both),
        S_OK);
    // The square is centred on the text's centre (15, -5).
    EXPECT_THAT(Corners(both), ElementsAre(-35, -55, 65, 45));
}

// F = (0, 0, 40, 12) centred on the origin reaches sqrt(20^2 + 6^2); the halo
// adds 2 and the shadow offset (3, 4) its length 5.
TEST_F(TextMarkerDrawTest, TheInflateValueReachesTheFramesCornersHaloAndShadow) {
    // Scales the frame of 30 by 10 to 30 x 4/3 = 40 and 10 x 1.2 = 12.
    SetHello(4.0 / 3.0, 1.2);
    marker->put_AnchorPointOptions(zoltZKRTextMarkerAnchorStored);
    Trelmar::DPoint origin{0, 0};
    // A stored anchor at the origin keeps the text centred, so the farthest corner is half the
    // width and half the height away.
    marker->Transformation()->SetAnchorPoint(&origin, zoltZKRUnitsRelative);
    SetHalo(2.0);
    SetShadow(3.0, 4.0);
    double factor = 0.0;
    double value = 0.0;
    ASSERT_EQ(marker->QueryInflateCoefsImpl(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    // The corner is at the square root of 400 + 36, about 20.88; with 2 for the halo and 5 for the
    // shadow the value is about 27.88.
    EXPECT_DOUBLE_EQ(value, std::sqrt(436.0) + 7.0);
}

// F = (10, 20, 50, 32) centred is (-20, -6, 20, 6); the stored size 80 by 24
// doubles it. The anchor (left, top) of that size is (-40, 12).
TEST_F(TextMarkerDrawTest, TheEstimateIsTheCentredFrameAtTheMarkersSize) {
    SetHello();
    // The extent is given directly and off the origin, so the test shows both that it is centred
    // and that it is scaled.
    marker->SetCachedExtent(Trelmar::DRect(10, 20, 50, 32));
    marker->put_SizeOptions(zoltZKRTextMarkerSizeStored);
    marker->Transformation()->put_Width(80.0);
    marker->Transformation()->put_Height(24.0);
    Trelmar::DRect rect;
    Trelmar::Transformation2D placed;
    ASSERT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, &placed), S_OK);
    EXPECT_THAT(Corners(rect), ElementsAre(-40, -12, 40, 12));
    // The placing matrix moves by the negated anchor: (-40, 12) becomes (40, -12).
    EXPECT_EQ(placed, Trelmar::Transformation2D(1, 0, 40, 0, 1, -12));
    SetHalo(1.5);
    // The matrix may be left out with a null pointer. The halo of 1.5 is added on all four sides
    // after scaling.
    ASSERT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, nullptr), S_OK);
    EXPECT_THAT(Corners(rect), ElementsAre(-41.5, -13.5, 41.5, 13.5));
}

// A background square of side 100: drawn through the marker's frameless
// matrix (a move by (15, -5) for "Hello" anchored left and top) it is centred
// on the text's centre, so in the estimate's coordinates on the origin.
TEST_F(TextMarkerDrawTest, TheEstimateCoversABackgroundThatShowsFully) {
    SetHello();
    ASSERT_EQ(marker->Background()->putref_BackgroundMarker(SquareBackground(100.0).Get()), S_OK);
    Trelmar::DRect rect;
    Trelmar::Transformation2D placed;
    ASSERT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, &placed), S_OK);
    // The move is half of the 30 by 10 frame, to the right and down. The text's own rectangle,
    // (-15, -5) to (15, 5), disappears inside the square of side 100.
    EXPECT_EQ(placed, Trelmar::Transformation2D(1, 0, 15, 0, 1, -5));
    EXPECT_THAT(Corners(rect), ElementsAre(-50, -50, 50, 50));
}

TEST_F(TextMarkerDrawTest, AnOutlineIsPlacedAtThePointWhateverTheCanvasTransformation) {
    SetHello();
    ComPtr<IZKRMultiPath> atOrigin;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, atOrigin.Put()), S_OK);
    Trelmar::DPoint origin{0, 0};
    ASSERT_TRUE(
        SUCCEEDED(marker->QueryOutlineAtPoint(atOrigin.Get(), canvas.Get(), &origin, nullptr)));
    // The transformation is changed between the two queries. An outline in device units would move
    // by 2 x 5 + 1 = 11, but it must move by exactly the 5 of the point.
    UseDevice();
    ComPtr<IZKRMultiPath> atFive;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, atFive.Put()), S_OK);
    Trelmar::DPoint five{5, 5};
    ASSERT_TRUE(SUCCEEDED(marker->QueryOutlineAtPoint(atFive.Get(), canvas.Get(), &five, nullptr)));
    Trelmar::DRect a;
    Trelmar::DRect b;
    ASSERT_EQ(atOrigin->QueryBounds(&a), S_OK);
    ASSERT_EQ(atFive->QueryBounds(&b), S_OK);
    // Comparing two empty outlines would say nothing, so the first has to contain something.
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_DOUBLE_EQ(b.xmin, a.xmin + 5);
    EXPECT_DOUBLE_EQ(b.ymin, a.ymin + 5);
    EXPECT_DOUBLE_EQ(b.xmax, a.xmax + 5);
    EXPECT_DOUBLE_EQ(b.ymax, a.ymax + 5);
}

// A text draw whose paint symbol places this marker along the glyphs: the
// draw reaches the marker again and again until the nesting bound.
TEST_F(TextMarkerDrawTest, ATextDrawThatPlacesThisMarkerEndsAtTheNestingBound) {
    ExpectReport("nesting depth");
    ComPtr<IZKRPaintSymbol> symbol;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
    ComPtr<IZKRMarkerPlacementOp> placement;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRMarkerPlacementOp, placement.Put()), S_OK);
    ComPtr<ZKR::ReferenceMarkerPlacement> strategy = ZKR::ReferenceMarkerPlacement::Create();
    ASSERT_EQ(placement->putref_MarkerPlacement(strategy.Get()), S_OK);
    ComPtr<IZKRMarkerSymbolCollection> markers;
    ASSERT_EQ(placement->get_MarkerCollection(markers.Put()), S_OK);
    // Here the cycle closes: the marker is added to the placement that its own text's symbol will
    // carry.
    ASSERT_EQ(markers->Add(marker->Itf()), S_OK);
    ComPtr<IZKRPaintingOpCollection> ops;
    symbol->get_PaintingOpCollection(ops.Put());
    ASSERT_EQ(ops->Add(placement.Get()), S_OK);
    // From now on drawing the text draws the marker, which draws the text again.
    SetText(Text(u"AB", QueryAs<IZKRTextDraw>(symbol.Get()).Get()));

    // Each level lays its text out on the one canvas, replacing the current
    // text of the level that draws it: that canvas's brackets say nothing here.
    ComPtr<ZKR::ReferenceCanvas> nested = ZKR::ReferenceCanvas::Create();
    // The innermost level is refused at the bound, and that failure comes back through all the
    // levels as E_FAIL.
    EXPECT_EQ(marker->DrawMarker(nested.Get(), 0, 0, nullptr, -1), E_FAIL);
    EXPECT_FALSE(nested->HasCurrentText());
    // The inflate query walks the same text draws and stops at the bound too.
    ExpectReport("nesting depth");
    double factor = 0.0;
    double value = 0.0;
    // The inflate query reaches the same bound but still answers with a success code, unlike the
    // draw.
    EXPECT_TRUE(SUCCEEDED(marker->QueryInflateCoefsImpl(&factor, &value)));
    // Each level entered has been left again, also on the failing path. A depth that stayed above
    // 0 would use up the bound for later calls.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
    // The cycle goes through the marker's own text: break it.
    marker->Props()->putref_FormattedText(nullptr);
    // The fixture holds a reference to the text as well. Both must go, or the text keeps its
    // symbol, the symbol the placement and the placement the marker.
    text = nullptr;
}

TEST_F(TextMarkerDrawTest, AnIntersectionTestMeetsTheGlyphsOnlyWhereTheyAre) {
    SetHello();
    Trelmar::DPoint at{0, 0};
    // The text lies in (0, -10) - (30, 0); a rectangle over all of it meets it,
    // one far away does not.
    ComPtr<IFiguronWrapper> over =
        ZKR::ConvertToFiguronWrapper(Rectangle(-5, -15, 35, 5).Get(), VARIANT_TRUE, 0.0);
    // The first query has to turn this to true, and the second has to turn it back to false, so
    // both show that the result is written.
    SHORT result = VARIANT_FALSE;
    EXPECT_EQ(
        marker->IntersectTestMarker(over.Get(), 0.0, canvas.Get(), &at, nullptr, -1, 0, &result),
        S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    ComPtr<IFiguronWrapper> away =
        ZKR::ConvertToFiguronWrapper(Rectangle(100, 100, 110, 110).Get(), VARIANT_TRUE, 0.0);
    EXPECT_EQ(
        marker->IntersectTestMarker(away.Get(), 0.0, canvas.Get(), &at, nullptr, -1, 0, &result),
        S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
}

TEST_F(TextMarkerDrawTest, TheModifiedFlagsAddTheBrushForAShadow) {
    SetHello();
    // A preset of -1 has all bits set, so the 0 below is an answer and not a leftover.
    LONG mask = -1;
    EXPECT_EQ(marker->QueryModifiedGSFlags(&mask), S_OK);
    EXPECT_EQ(mask, 0);
    // An offset in one direction is enough for a shadow to count, and the mask then has the bit
    // 0x1.
    SetShadow(1.0, 0.0);
    EXPECT_EQ(marker->QueryModifiedGSFlags(&mask), S_OK);
    EXPECT_EQ(mask, 0x1);
}

TEST_F(TextMarkerDrawTest, SetupRefreshesTheMetricsUnlessABackgroundShows) {
    SetHello();
    // Attaching a background reads the size, which refreshes: mark stale after.
    ASSERT_EQ(marker->Background()->putref_BackgroundMarker(SquareBackground(4.0).Get()), S_OK);
    // Changing a text property marks the metrics as stale.
    marker->Props()->put_Wrap(VARIANT_TRUE);
    // Setup succeeds but leaves the metrics stale while a background is attached.
    EXPECT_EQ(marker->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_TRUE(marker->Dirty());
    ASSERT_EQ(marker->Background()->putref_BackgroundMarker(nullptr), S_OK);
    marker->Props()->put_Wrap(VARIANT_TRUE);
    // With the background gone, the same call brings the metrics up to date.
    EXPECT_EQ(marker->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_FALSE(marker->Dirty());
}

TEST_F(TextMarkerDrawTest, AVisitorSeesTheMarkerThenItsTextButNotTheBackground) {
    SetHello();
    ASSERT_EQ(marker->Background()->putref_BackgroundMarker(SquareBackground(4.0).Get()), S_OK);
    ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    // Preset to true, so Accept has to write false itself to say that the visit was not stopped.
    SHORT stop = VARIANT_TRUE;
    EXPECT_EQ(marker->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    // The first leave belongs to the text and the second to the marker around it. The background
    // attached above adds no entry.
    EXPECT_THAT(visitor->seen, ElementsAre("marker symbol", "text", "leave", "leave"));
    // The visitor keeps adding to its list, so it is emptied before the second visit.
    visitor->seen.clear();
    // A visitor that does not descend skips the text but is still told when the marker is left, so
    // enters and leaves stay paired.
    visitor->descend = false;
    EXPECT_EQ(marker->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_THAT(visitor->seen, ElementsAre("marker symbol", "leave"));
}

}  // namespace
}  // namespace ZKRTest
