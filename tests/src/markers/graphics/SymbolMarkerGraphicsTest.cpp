// Symbol marker graphics with real simple markers and paint symbols (and the
// logging square marker where a test counts calls): the marker road and the
// symbol road for drawing, bounds, frame, outline and tests, geometry
// assignment, content checks and copies.
#include "GraphicsTestSupport.h"
#include "host/HostMultiPart.h"
#include "ostrivel/IZKRMultilayerMarkerSymbol.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "support/markers/SquareMarker.h"
#include "support/painting/RecordingVisitor.h"
#include "support/visitors/TestObject.h"

namespace ZKRTest {
namespace {

// A multilayer marker that records the options it is told.
class MultilayerDouble : public ComObject<MultilayerDouble, IZKRMultilayerMarkerSymbol> {
public:
    // The options in the order they arrived, so a test can check both the value and how often it
    // was passed on.
    std::vector<LONG> told;

    // The interface's other methods have to be overridden before the class can be instantiated.
    // The one test that uses this double depends on ApplyMarkerOptions alone.
    ZOLT_TEST_NOTIMPL(SetupCanvas, IZKRCanvas*)
    ZOLT_TEST_NOTIMPL(QueryModifiedGSFlags, LONG*)
    ZOLT_TEST_NOTIMPL(ApplyColor, IZKRColor*)
    ZOLT_TEST_NOTIMPL(QueryColor, IZKRColor**)
    ZOLT_TEST_NOTIMPL(HasClipping, SHORT*)
    ZOLT_TEST_NOTIMPL(putref_GeometricEffect, IZKRGeometricEffect*)
    ZOLT_TEST_NOTIMPL(get_GeometricEffect, IZKRGeometricEffect**)
    ZOLT_TEST_NOTIMPL(put_Enabled, SHORT)
    ZOLT_TEST_NOTIMPL(get_Enabled, SHORT*)
    ZOLT_TEST_NOTIMPL(get_LayerCount, LONG*)
    ZOLT_TEST_NOTIMPL(QueryInflateCoefs, double*, double*)
    ZOLT_TEST_NOTIMPL(IsVisible, SHORT*)
    ZOLT_TEST_NOTIMPL(Draw, IZKRCanvas*, IUnknown*, LONG)
    ZOLT_TEST_NOTIMPL(DrawGeometry, IZKRCanvas*, IGeometry*, LONG)
    ZOLT_TEST_NOTIMPL(DrawZKRGeometry, IZKRCanvas*, IZKRGeometry*, LONG)
    ZOLT_TEST_NOTIMPL(DrawZKRPath, IZKRCanvas*, IZKRPath*, LONG)
    ZOLT_TEST_NOTIMPL(DrawZKRMultiPath, IZKRCanvas*, IZKRMultiPath*, LONG)
    ZOLT_TEST_NOTIMPL(DrawZKRMultiPoint, IZKRCanvas*, IZKRMultiPoint*, LONG)
    ZOLT_TEST_NOTIMPL(Scale, double)
    ZOLT_TEST_NOTIMPL(Duplicate, IZKRSymbol**)
    ZOLT_TEST_NOTIMPL(HitTest, Trelmar::DPoint*, double, IZKRCanvas*, IUnknown*, LONG, SHORT*)
    ZOLT_TEST_NOTIMPL(QueryBounds, IZKRCanvas*, IUnknown*, zoltZKRBoundsType, LONG, Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(QueryOutline, IZKRMultiPath*, IZKRCanvas*, IUnknown*,
                      Trelmar::Transformation2D*)
    ZOLT_TEST_NOTIMPL(IsIntersecting, IFiguronWrapper*, double, IZKRCanvas*, IUnknown*, LONG, SHORT,
                      SHORT*)
    ZOLT_TEST_NOTIMPL(VisualSnap, IZKRSnapSystem2D*, IUnknown*, LONG)
    ZOLT_TEST_NOTIMPL(CachedDrawZKRGeometry, IZKRCanvas*, IZKRGeometry*, LONG, LONG)
    ZOLT_TEST_NOTIMPL(DrawMarker, IZKRCanvas*, double, double, const Trelmar::Transformation2D*,
                      LONG)
    ZOLT_TEST_NOTIMPL(HitTestMarker, Trelmar::DPoint*, double, IZKRCanvas*, Trelmar::DPoint*,
                      Trelmar::Transformation2D*, LONG, SHORT*)
    ZOLT_TEST_NOTIMPL(QueryBoundsEstimate, zoltZKRBoundEstimate, Trelmar::DRect*,
                      Trelmar::Transformation2D*)
    ZOLT_TEST_NOTIMPL(QueryBoundsEstimateEx, zoltZKRBoundEstimate, const Trelmar::Transformation2D*,
                      Trelmar::DRect*, Trelmar::Transformation2D*)
    ZOLT_TEST_NOTIMPL(QueryMarkerBounds, IZKRCanvas*, Trelmar::DPoint*, zoltZKRBoundsType,
                      Trelmar::Transformation2D*, LONG, Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(QueryMarkerOutline, IZKRMultiPath*, IZKRCanvas*, Trelmar::Transformation2D*)
    ZOLT_TEST_NOTIMPL(IntersectTestMarker, IFiguronWrapper*, double, IZKRCanvas*, Trelmar::DPoint*,
                      Trelmar::Transformation2D*, LONG, SHORT, SHORT*)
    ZOLT_TEST_NOTIMPL(ClearDirty)
    ZOLT_TEST_NOTIMPL(VisualSnapMarker, IZKRSnapSystem2D*, Trelmar::DPoint*, double, SHORT,
                      Trelmar::Transformation2D*, LONG, SHORT*)
    HRESULT ApplyMarkerOptions(zoltZKRMarkerOpts options) override {
        told.push_back(options);
        // S_FALSE differs from the S_OK that the element gives for other symbols, so the test can
        // tell that the marker's own answer is passed back.
        return S_FALSE;
    }
    ZOLT_TEST_NOTIMPL(put_SaveCanvasState, SHORT)
    ZOLT_TEST_NOTIMPL(get_SaveCanvasState, SHORT*)
    ZOLT_TEST_NOTIMPL(put_MarkerAsFill, SHORT)
    ZOLT_TEST_NOTIMPL(get_MarkerAsFill, SHORT*)
    ZOLT_TEST_NOTIMPL(get_Collection, IZKRMarkerSymbolCollection**)
    ZOLT_TEST_NOTIMPL(get_MarkerOptions, zoltZKRMarkerOpts*)
    ZOLT_TEST_NOTIMPL(put_MarkerOptions, zoltZKRMarkerOpts)
    ZOLT_TEST_NOTIMPL(put_HaloSize, double)
    ZOLT_TEST_NOTIMPL(get_HaloSize, double*)
    ZOLT_TEST_NOTIMPL(putref_HaloColor, IZKRColor*)
    ZOLT_TEST_NOTIMPL(get_HaloColor, IZKRColor**)
    ZOLT_TEST_NOTIMPL(get_Background, IZKRBackground**)
    ZOLT_TEST_NOTIMPL(putref_Background, IZKRBackground*)
};

// Offers three kinds of symbol: the simple marker, whose drawing is read from the canvas log, the
// square, which logs the calls made to it, and a paint symbol, which is no marker. Comparing them
// shows which road an element takes and what each symbol is asked on the way.
class SymbolGraphicsTest : public MarkerTest {
protected:
    void SetUp() override {
        // The base goes first because the paint symbol is built from its fill colour.
        MarkerTest::SetUp();
        square = SquareMarker::Create(1.0);
        paint = FillSymbol(fill.Get());
    }
    void TearDown() override {
        // Both symbols are released before the base takes its own objects down.
        square = nullptr;
        paint = nullptr;
        MarkerTest::TearDown();
    }
    // A borrowed pointer: the fixture keeps the reference. The cast picks one interface as the way
    // to IUnknown.
    IUnknown* Simple() { return static_cast<IZKRSimpleMarkerSymbol*>(marker.Get()); }
    IUnknown* Square() { return square->Marker(); }
    // Picks the square's log lines for one operation, in call order. The opening bracket is part
    // of the match, so a longer method name with the same beginning is not counted.
    std::vector<std::string> SquareLines(const std::string& operation) const {
        std::vector<std::string> lines;
        for (const std::string& line : square->Lines()) {
            // rfind with position 0 can match only at the start of the line, which makes it a
            // prefix test.
            if (line.rfind("Square." + operation + "(", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    ComPtr<SquareMarker> square;
    ComPtr<IZKRPaintSymbol> paint;
    // Appears in the logs as [2 0 0; 0 2 0]. Scaling moves a point as well as enlarging it, so a
    // test can see whether the caller's transformation was applied before or after the placement.
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
};

TEST_F(SymbolGraphicsTest, AMarkerOnAMultiPointDrawsEachPointUnderTheCallersTransformation) {
    const auto graphics = NewGraphics(Simple(), MakeMultiPoint({{1, 0}, {2, 0}, {3, 0}}).Get());
    EXPECT_EQ(graphics->Draw(canvas.Get(), &twice), S_OK);
    // The marker itself is drawn at the untouched points; the caller's scaling reaches the canvas
    // separately, as the matrices below show.
    EXPECT_THAT(Markers(), ElementsAre("DrawSimpleMarker((1 0), 0, 5, fill, 0, null)",
                                       "DrawSimpleMarker((2 0), 0, 5, fill, 0, null)",
                                       "DrawSimpleMarker((3 0), 0, 5, fill, 0, null)"));
    // The scaling follows each placement.
    EXPECT_THAT(canvas->CallsOf({"Multiply61"}),
                ElementsAre("Multiply61([2 0 2; 0 2 0], 0)", "Multiply61([2 0 4; 0 2 0], 0)",
                            "Multiply61([2 0 6; 0 2 0], 0)"));

    // Through the square: one DrawMarker per point, layer -1.
    const auto squares = NewGraphics(Square(), MakeMultiPoint({{1, 0}, {2, 0}, {3, 0}}).Get());
    EXPECT_EQ(squares->Draw(canvas.Get(), &twice), S_OK);
    // The square gets the point and the caller's transformation as two separate arguments, so
    // combining them is left to the marker.
    EXPECT_THAT(SquareLines("DrawMarker"),
                ElementsAre("Square.DrawMarker((1 0), [2 0 0; 0 2 0], -1)",
                            "Square.DrawMarker((2 0), [2 0 0; 0 2 0], -1)",
                            "Square.DrawMarker((3 0), [2 0 0; 0 2 0], -1)"));
}

TEST_F(SymbolGraphicsTest, AMarkerOnAPathIsDrawnOnceAtTheBoundsCentreWithoutTheTransformation) {
    const auto graphics = NewGraphics(Simple(), MakePath({{0, 0}, {10, 4}}).Get());
    EXPECT_EQ(graphics->Draw(canvas.Get(), &twice), S_OK);
    // The path spans (0, 0) to (10, 4), so its centre is (5, 2). One marker is drawn although the
    // path has two vertices.
    EXPECT_THAT(Markers(), ElementsAre("DrawSimpleMarker((5 2), 0, 5, fill, 0, null)"));
    // The placement at the centre alone, not scaled.
    EXPECT_THAT(canvas->CallsOf({"Multiply61"}), ElementsAre("Multiply61([1 0 5; 0 1 2], 0)"));
}

TEST_F(SymbolGraphicsTest, MarkerAsFillEndsTheFillStateForPaintSymbolsAndReachesEachMarker) {
    const ComPtr<IZKRPath> rect = MakeRectPath({0, 0, 4, 4});
    // The given name stands for the path in the log, so the expected line can say rect.
    canvas->Name(rect.Get(), "rect");
    const auto painted = NewGraphics(paint.Get(), rect.Get());
    EXPECT_EQ(painted->Draw(canvas.Get(), nullptr), S_OK);
    // With the flag off the export state is left alone; this is the counterpart to the second
    // draw.
    EXPECT_THAT(canvas->CallsOf({"Export.DisableMarkerAsFill"}), IsEmpty());
    ASSERT_EQ(painted->put_MarkerAsFill(1), S_OK);
    // Without clearing, the DrawPath of the first draw would come first in the list compared
    // below.
    canvas->ClearCalls();
    EXPECT_EQ(painted->Draw(canvas.Get(), nullptr), S_OK);
    // The order matters: the fill state has to be ended before the path is drawn for the drawing
    // to be outside it.
    EXPECT_THAT(canvas->CallsOf({"Export.DisableMarkerAsFill", "DrawPath"}),
                ElementsAre("Export.DisableMarkerAsFill", "DrawPath(rect, 1)"));

    const auto squares = NewGraphics(Square(), MakeMultiPoint({{1, 0}, {2, 0}}).Get());
    ASSERT_EQ(squares->put_MarkerAsFill(1), S_OK);
    canvas->ClearCalls();
    // Both logs are emptied so that they hold this draw alone.
    square->ClearLines();
    EXPECT_EQ(squares->Draw(canvas.Get(), nullptr), S_OK);
    // On the marker road the flag goes to the marker itself, again before each point, and the
    // canvas export is not told.
    EXPECT_THAT(square->Lines(),
                ElementsAre("Square.put_MarkerAsFill(1)", "Square.DrawMarker((1 0), null, -1)",
                            "Square.put_MarkerAsFill(1)", "Square.DrawMarker((2 0), null, -1)"));
    EXPECT_THAT(canvas->CallsOf({"Export.DisableMarkerAsFill"}), IsEmpty());
}

TEST_F(SymbolGraphicsTest, BoundsWithATransformationAskTheMarkerOnceForAThousandPoints) {
    const auto graphics = NewGraphics(Square(), MakeRow(1000).Get());
    // The point count is large so that one marker query per point would be plain in the log. The
    // marker is measured at the first point and the result is moved to the others.
    Trelmar::DRect rect;
    EXPECT_EQ(graphics->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), &twice, &rect), S_OK);
    EXPECT_EQ(SquareLines("QueryMarkerBounds").size(), 1u);
    // The square at (1, 0) scaled by 2 is (0, -2, 4, 2); the last, at
    // (1000, 0), lies 2 x 999 further right.
    EXPECT_EQ(rect, Trelmar::DRect(0, -2, 2002, 2));
}

TEST_F(SymbolGraphicsTest, BoundsOffTheMarkerRoadAreTakenUnderTheGivenLocalTransformation) {
    const ComPtr<IZKRPath> rect = MakeRectPath({0, 0, 4, 4});
    const auto graphics = NewGraphics(paint.Get(), rect.Get());
    // A pure translation, so a transformation that was ignored, or applied twice, gives a
    // rectangle in another place.
    const Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(5, 5);
    Trelmar::DRect bounds;
    EXPECT_EQ(graphics->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), &shift, &bounds), S_OK);
    // The transformation is set on the canvas only while the symbol is asked; a caller must find
    // its own local transformation again afterwards.
    EXPECT_TRUE(canvas->Transformations().local.IsIdentity());

    // The same as the symbol answers on a canvas whose local transformation is the shift.
    ASSERT_EQ(canvas->put_Transformation(&shift), S_OK);
    Trelmar::DRect direct;
    ASSERT_EQ(paint->QueryBounds(canvas.Get(), rect.Get(), zoltZKRBoundsType(0), -1, &direct),
              S_OK);
    EXPECT_EQ(bounds, direct);
    // The canvas ends the test with the identity it began with.
    const Trelmar::Transformation2D identity;
    ASSERT_EQ(canvas->put_Transformation(&identity), S_OK);
}

TEST_F(SymbolGraphicsTest, EstimatesGrowTheGeometryUnlessThePlainBoundsAreAsked) {
    // A paint symbol with a stroke is needed here because a stroke reaches beyond the geometry,
    // which gives the estimate something to add.
    ComPtr<IZKRPaintSymbol> stroked;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, stroked.Put()), S_OK);
    ComPtr<IZKRSimpleStrokeOp> stroke;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
    ComPtr<IZKRSolidPattern> solid;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
    ASSERT_EQ(solid->SetColor(fill.Get()), S_OK);
    ASSERT_EQ(stroke->putref_Pattern(solid.Get()), S_OK);
    ASSERT_EQ(stroke->put_Width(2.0), S_OK);
    ComPtr<IZKRPaintingOpCollection> ops;
    ASSERT_EQ(stroked->get_PaintingOpCollection(ops.Put()), S_OK);
    ASSERT_EQ(ops->Add(stroke.Get()), S_OK);
    double factor = 0;
    double value = 0;
    // The coefficients are taken from the symbol and not written down, so the test checks how the
    // element uses them and not what the stroke makes of its width.
    ASSERT_EQ(stroked->QueryInflateCoefs(&factor, &value), S_OK);

    const auto graphics = NewGraphics(stroked.Get(), MakeRectPath({0, 0, 4, 4}).Get());
    Trelmar::DRect rect;
    // This estimate type asks for the geometry alone, so the stroke adds nothing.
    EXPECT_EQ(graphics->QueryBoundsEstimateEx(zoltZKRBoundEstimatePlainGeometry, nullptr, &rect),
              S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(0, 0, 4, 4));
    EXPECT_EQ(graphics->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), &twice, &rect), S_OK);
    // The side of 4 is scaled to 8 first and inflated afterwards. Half of the relative growth goes
    // to each side, then the fixed amount is added: a factor of 1 and a value of 1 would give (-1,
    // -1, 9, 9).
    const double grow = (factor - 1) / 2 * 8 + value;
    // Guards the next check, which would also hold for an estimate that adds nothing if the growth
    // were zero.
    EXPECT_GT(grow, 0.0);
    EXPECT_EQ(rect, Trelmar::DRect(-grow, -grow, 8 + grow, 8 + grow));

    // On the marker road: the marker's estimate placed at every point.
    const auto squares = NewGraphics(Square(), MakeMultiPoint({{1, 1}, {5, 2}}).Get());
    EXPECT_EQ(squares->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, &rect), S_OK);
    // The square reaches 1 to each side: (0, 0, 2, 2) at the first point and (4, 1, 6, 3) at the
    // second, which together make (0, 0, 6, 3).
    EXPECT_EQ(rect, Trelmar::DRect(0, 0, 6, 3));
}

TEST_F(SymbolGraphicsTest, VisibleOnlyWithSymbolGeometryAndSomethingToPaint) {
    // Preset to the opposite value, so the answer has to be written and cannot be left over.
    SHORT visible = VARIANT_TRUE;
    // A multipoint without points counts as no geometry to show, although the object itself is
    // present.
    EXPECT_EQ(NewGraphics(Simple(), MakeMultiPoint({}).Get())->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
    visible = VARIANT_TRUE;
    EXPECT_EQ(NewGraphics(nullptr, MakeRow(2).Get())->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
    EXPECT_EQ(NewGraphics(Simple(), MakeRow(2).Get())->IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    // A marker without colour has nothing to paint, so symbol and geometry together are not
    // enough.
    marker->putref_Color(nullptr);
    // The flag may be null: the return code carries the same answer.
    EXPECT_EQ(NewGraphics(Simple(), MakeRow(2).Get())->IsVisible(nullptr), S_FALSE);
    // An invisible symbol adds no bounds.
    Trelmar::DRect rect{0, 0, 1, 1};
    EXPECT_EQ(NewGraphics(Simple(), MakeRow(2).Get())
                  ->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, &rect),
              S_OK);
    // The rectangle was not empty before the call, so the estimate overwrites it even when there
    // is nothing to add.
    EXPECT_TRUE(rect.IsEmpty());
}

TEST_F(SymbolGraphicsTest, TheFramePlacesTheMarkersFrameAtEachPoint) {
    // Size 10: the frame (-5, -5, 5, 5) at (1, 1) and (3, 1).
    Trelmar::DRect frame;
    EXPECT_EQ(NewGraphics(Simple(), MakeMultiPoint({{1, 1}, {3, 1}}).Get())->QueryFrame(&frame),
              S_OK);
    // The first point gives (-4, -4, 6, 6) and the second (-2, -4, 8, 6); the frame is their
    // union.
    EXPECT_EQ(frame, Trelmar::DRect(-4, -4, 8, 6));
    // A symbol without marker transformation: the geometry's bounds.
    EXPECT_EQ(NewGraphics(paint.Get(), MakeRectPath({1, 2, 3, 4}).Get())->QueryFrame(&frame), S_OK);
    EXPECT_EQ(frame, Trelmar::DRect(1, 2, 3, 4));
    // Without symbol: empty.
    EXPECT_EQ(NewGraphics(nullptr, MakeRectPath({1, 2, 3, 4}).Get())->QueryFrame(&frame), S_OK);
    EXPECT_TRUE(frame.IsEmpty());
}

TEST_F(SymbolGraphicsTest, TheOutlineOfEachMarkerIsPlacedAndAFailingPointDoesNotStopTheOthers) {
    const auto squares = NewGraphics(Square(), MakeMultiPoint({{1, 0}, {2, 0}}).Get());
    ComPtr<IZKRMultiPath> outline;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, outline.Put()), S_OK);
    EXPECT_EQ(squares->QueryOutline(outline.Get(), canvas.Get(), &twice), S_OK);
    // The marker gets no point here. The placement is folded into the transformation, so the point
    // (2, 0) under the scaling by 2 arrives as the offset 4.
    EXPECT_THAT(SquareLines("QueryMarkerOutline"),
                ElementsAre("Square.QueryMarkerOutline([2 0 2; 0 2 0])",
                            "Square.QueryMarkerOutline([2 0 4; 0 2 0])"));
    square->Fail("QueryMarkerOutline", E_ABORT);
    square->ClearLines();
    // The element answers with its own E_FAIL and not with the E_ABORT of the marker, since the
    // failure is reported after all the points have been tried.
    EXPECT_EQ(squares->QueryOutline(outline.Get(), canvas.Get(), nullptr), E_FAIL);
    EXPECT_EQ(SquareLines("QueryMarkerOutline").size(), 2u);
}

TEST_F(SymbolGraphicsTest, HitTestsGoThroughEachMarkerUntilTheFirstHit) {
    const auto squares = NewGraphics(Square(), MakeMultiPoint({{1, 1}, {5, 5}, {9, 9}}).Get());
    // This point is outside the square at (1, 1), which ends at 2, and inside the one at (5, 5),
    // which spans 4 to 6.
    Trelmar::DPoint point{5, 5.5};
    SHORT hit = VARIANT_FALSE;
    EXPECT_EQ(squares->HitTest(&point, 0, canvas.Get(), nullptr, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // Two calls for three points: the search ends at the hit and the square at (9, 9) is not
    // asked.
    EXPECT_EQ(SquareLines("HitTestMarker").size(), 2u);
    point = {50, 50};
    EXPECT_EQ(squares->HitTest(&point, 0, canvas.Get(), nullptr, &hit), S_FALSE);
    // The flag still held the earlier hit, so a miss has to reset it.
    EXPECT_EQ(hit, VARIANT_FALSE);
    square->Fail("HitTestMarker", E_ABORT);
    // Here the marker's own code comes back unchanged, unlike in the outline, where a failing
    // point turns into E_FAIL.
    EXPECT_EQ(squares->HitTest(&point, 0, canvas.Get(), nullptr, &hit), E_ABORT);

    // Without a symbol nothing is hit; a null flag is refused.
    EXPECT_EQ(
        NewGraphics(nullptr, MakeRow(1).Get())->HitTest(&point, 0, canvas.Get(), nullptr, &hit),
        S_FALSE);
    ExpectReport("pbHit");
    EXPECT_EQ(squares->HitTest(&point, 0, canvas.Get(), nullptr, nullptr), E_POINTER);
    // Without symbol the intersection flag is left as it is.
    ComPtr<IFiguronWrapper> wrapper;
    ASSERT_EQ(CreateInstanceAs(CLSID_FiguronWrapper, wrapper.Put()), S_OK);
    // Set to true so that a reset would show. HitTest does clear its flag in the same situation,
    // so the two tests must not be made alike without need.
    SHORT flag = VARIANT_TRUE;
    EXPECT_EQ(NewGraphics(nullptr, MakeRow(1).Get())
                  ->IntersectTest(wrapper.Get(), 0, canvas.Get(), nullptr, 0, &flag),
              S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    ExpectReport("piTest");
    // A missing figure is refused with a report, so the expectation has to be in place before the
    // call.
    EXPECT_EQ(squares->IntersectTest(nullptr, 0, canvas.Get(), nullptr, 0, &flag), E_POINTER);
}

TEST_F(SymbolGraphicsTest, MarkerOptionsReachOnlyAMultilayerMarker) {
    const ComPtr<MultilayerDouble> multilayer = MakeComObject<MultilayerDouble>();
    const auto layered =
        NewGraphics(static_cast<IZKRMultilayerMarkerSymbol*>(multilayer.Get()), MakeRow(1).Get());
    EXPECT_EQ(layered->ApplyMarkerOptions(zoltZKRMarkerOptsMap), S_FALSE);
    EXPECT_THAT(multilayer->told, ElementsAre(zoltZKRMarkerOptsMap));
    EXPECT_EQ(NewGraphics(Square(), MakeRow(1).Get())->ApplyMarkerOptions(zoltZKRMarkerOptsMap),
              S_OK);
    // Another marker is not told and the call still succeeds, so a caller can pass options to a
    // mixed set of elements without checking the symbols.
    EXPECT_THAT(SquareLines("ApplyMarkerOptions"), IsEmpty());
}

TEST_F(SymbolGraphicsTest, AssignedGeometriesAreCopiesInTheStraightSegmentForm) {
    const auto graphics = NewGraphics(paint.Get());
    // The host's polygon offers IGeometry, so the element has to convert it before it can hold it
    // as its own kind of geometry.
    const ComPtr<IGeometry> polygon =
        QueryAs<IGeometry>(ZKR::HostPolygon::Create({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}).Get());
    ASSERT_EQ(graphics->AssignGeometry(polygon.Get()), S_OK);
    ComPtr<IZKRGeometry> held;
    ASSERT_EQ(graphics->get_Geometry(held.Put()), S_OK);
    ASSERT_TRUE(held);
    Trelmar::DRect bounds;
    EXPECT_EQ(held->QueryBounds(&bounds), S_OK);
    EXPECT_EQ(bounds, Trelmar::DRect(0, 0, 4, 4));
    LONG kind = 0;
    // Either form is accepted for the converted polygon, as the shape is what counts; the kind is
    // checked only where there is a single path.
    if (const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(held.Get())) {
        EXPECT_EQ(path->get_Kind48(&kind), S_OK);
        EXPECT_EQ(kind, 1);
    } else {
        EXPECT_TRUE(QueryAs<IZKRMultiPath>(held.Get()));
    }

    const ComPtr<IZKRPath> path = MakePath({{0, 0}, {3, 1}});
    ASSERT_EQ(graphics->AssignGeometry(path.Get()), S_OK);
    ASSERT_EQ(graphics->get_Geometry(held.Put()), S_OK);
    // COM promises one pointer for one object only for IUnknown, so both sides are queried for it
    // before they are compared.
    EXPECT_NE(QueryAs<IUnknown>(held.Get()), QueryAs<IUnknown>(path.Get()));
    EXPECT_EQ(QueryAs<IZKRPath>(held.Get())->get_Kind48(&kind), S_OK);
    // The same kind as for the converted polygon, so a path that is already of the element's own
    // sort goes through the same preparation.
    EXPECT_EQ(kind, 1);

    // An object that is no geometry leaves none.
    ASSERT_EQ(graphics->AssignGeometry(fill.Get()), S_OK);
    // The unsuitable object is not reported as an error. It clears the path that was held, so a
    // caller cannot tell from the return code that nothing was assigned.
    ASSERT_EQ(graphics->get_Geometry(held.Put()), S_OK);
    EXPECT_EQ(held, nullptr);
    ExpectReport("piGeometry");
    EXPECT_EQ(graphics->AssignGeometry(nullptr), E_POINTER);
}

TEST_F(SymbolGraphicsTest, TheContentMustBeASymbolAndNullClearsIt) {
    const auto graphics = NewGraphics(Simple(), MakeRow(2).Get());
    // A colour is an object but no symbol. The refusal comes before anything is replaced, so the
    // old symbol must still be there and must still draw.
    EXPECT_EQ(graphics->putref_Content(fill.Get()), E_NOINTERFACE);
    ComPtr<IZKRSymbol> symbol;
    ASSERT_EQ(graphics->get_Symbol(symbol.Put()), S_OK);
    EXPECT_EQ(QueryAs<IUnknown>(symbol.Get()), QueryAs<IUnknown>(Simple()));
    EXPECT_EQ(graphics->Draw(canvas.Get(), nullptr), S_OK);
    EXPECT_EQ(Markers().size(), 2u);

    // Null is the way to take the symbol away, and is therefore not treated like an object of the
    // wrong type.
    ASSERT_EQ(graphics->putref_Content(nullptr), S_OK);
    ASSERT_EQ(graphics->get_Symbol(symbol.Put()), S_OK);
    EXPECT_EQ(symbol, nullptr);
    canvas->ClearCalls();
    EXPECT_EQ(graphics->Draw(canvas.Get(), nullptr), S_OK);
    // An element without symbol draws successfully without touching the canvas at all; even a
    // state change would show up here.
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(SymbolGraphicsTest, DuplicateCopiesSymbolAndGeometryButNotMarkerAsFill) {
    const ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{1, 2}, {3, 4}});
    const auto graphics = NewGraphics(Simple(), points.Get());
    // Switched on in the original so that the copy's S_FALSE shows it was not carried over.
    ASSERT_EQ(graphics->put_MarkerAsFill(1), S_OK);
    ComPtr<IZKRMarkerGraphics> copy;
    ASSERT_EQ(graphics->Duplicate(copy.Put()), S_OK);
    EXPECT_EQ(copy->get_MarkerAsFill(nullptr), S_FALSE);
    ComPtr<IZKRSymbol> symbol;
    ASSERT_EQ(QueryAs<IZKRSymbolMarkerGraphics>(copy.Get())->get_Symbol(symbol.Put()), S_OK);
    // The symbol is copied too and not shared, so a later change to one element's symbol does not
    // reach the other.
    EXPECT_NE(QueryAs<IUnknown>(symbol.Get()), QueryAs<IUnknown>(Simple()));
    ComPtr<IZKRGeometry> geometry;
    ASSERT_EQ(copy->get_Geometry(geometry.Put()), S_OK);
    EXPECT_NE(QueryAs<IUnknown>(geometry.Get()), QueryAs<IUnknown>(points.Get()));
    // The copy's views are its own: it draws on the marker road.
    Transformation()->put_Height(20.0);
    EXPECT_EQ(copy->Draw(canvas.Get(), nullptr), S_OK);
    // The 5 is the same as in the other draws, so the height put just before does not reach the
    // copy.
    EXPECT_THAT(Markers(), ElementsAre(::testing::HasSubstr("((1 2), 0, 5,"),
                                       ::testing::HasSubstr("((3 4), 0, 5,")));
    ExpectReport("ppiCopy");
    EXPECT_EQ(graphics->Duplicate(nullptr), E_POINTER);
}

TEST_F(SymbolGraphicsTest, TheVisitorSeesTheElementThenItsSymbol) {
    const auto graphics = NewGraphics(Simple(), MakeRow(1).Get());
    const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
    // Preset to true, so a visit that runs to its end has to write false.
    SHORT stop = VARIANT_TRUE;
    EXPECT_EQ(graphics->Accept(visitor.Get(), &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    // Three entries are needed for the first, second and last to be different ones; the assertion
    // also protects the indexing. The symbol may report parts of its own in between, so no exact
    // count is asked.
    ASSERT_GE(visitor->seen.size(), 3u);
    EXPECT_EQ(visitor->seen.front(), "marker graphics");
    EXPECT_EQ(visitor->seen[1], "marker symbol");
    EXPECT_EQ(visitor->seen.back(), "leave");
}

TEST_F(SymbolGraphicsTest, TheFactoryMakesTheElementAndRefusesAnOuterObject) {
    ComPtr<IZKRSymbolMarkerGraphics> made;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSymbolMarkerGraphics, made.Put()), S_OK);
    EXPECT_TRUE(QueryAs<IZKRCollectionItemInternal>(made.Get()));
    EXPECT_TRUE(QueryAs<IMarshal>(made.Get()));
    EXPECT_TRUE(QueryAs<IClone>(made.Get()));
    ComPtr<IUnknown> aggregated;
    // The request is for IUnknown, the interface COM demands together with an outer object. The
    // refusal is therefore about aggregation and not about the interface.
    EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSymbolMarkerGraphics, aggregated.Put(), made.Get()),
              CLASS_E_NOAGGREGATION);
}

}  // namespace
}  // namespace ZKRTest
