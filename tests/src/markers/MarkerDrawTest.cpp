// Drawing through the marker base on the simple marker: one marker per
// point, the centre marker of paths, the cancellation poll, the
// SaveCanvasState bracket and the failure paths.
#include "MarkerTestSupport.h"
#include "support/visitors/TestObject.h"

namespace ZKRTest {
namespace {

// A multipoint whose emptiness answer and enumerator a test chooses; it
// counts the enumerators asked for.
class ScriptedMultiPoint final : public ComObject<ScriptedMultiPoint, IZKRMultiPoint> {
public:
    // S_FALSE stands for "not empty" and S_OK for "empty". With the defaults a draw passes the
    // emptiness check and then fails on the enumerator, so a test changes only the field it is
    // about.
    HRESULT emptyAnswer = S_FALSE;
    // Kept apart from emptyAnswer so that a test can make the two contradict each other.
    VARIANT_BOOL emptyFlag = VARIANT_FALSE;
    HRESULT pointsAnswer = E_OUTOFMEMORY;
    int pointsAsked = 0;

    HRESULT IsEmpty(VARIANT_BOOL* empty) override {
        if (empty)
            *empty = emptyFlag;
        return emptyAnswer;
    }
    HRESULT get_Points(IZKRPointEnum** points) override {
        // The call is counted before its outcome is known, so a refused request counts too. No
        // enumerator is handed out whatever pointsAnswer says: with a success code there the
        // caller would be left holding a null pointer.
        ++pointsAsked;
        *points = nullptr;
        return pointsAnswer;
    }
    HRESULT get_GeometryType(LONG* type) override {
        *type = zoltZKRGeometryTypeMultiPoint;
        return S_OK;
    }
    ZOLT_TEST_NOTIMPL(get_Engine, IZKREngine**)
    ZOLT_TEST_NOTIMPL(Reserved5)
    ZOLT_TEST_NOTIMPL(Reserved6)
    ZOLT_TEST_NOTIMPL(Reserved7)
    ZOLT_TEST_NOTIMPL(QueryBounds, Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(QueryTransformedBounds, const Trelmar::Transformation2D*, Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(Transform, const Trelmar::Transformation2D*)
    ZOLT_TEST_NOTIMPL(Reserved12)
    ZOLT_TEST_NOTIMPL(QueryBounds13, Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(Reserved14)
    ZOLT_TEST_NOTIMPL(QueryBounds15, const Trelmar::Transformation2D*, Trelmar::DRect*)
    ZOLT_TEST_NOTIMPL(Reserved16)
    ZOLT_TEST_NOTIMPL(Query17, LONG, Trelmar::DPoint*, double*)
    ZOLT_TEST_NOTIMPL(Clone, IZKRGeometry**)
    ZOLT_TEST_NOTIMPL(get_ZAware, VARIANT_BOOL*)
    ZOLT_TEST_NOTIMPL(put_ZAware, VARIANT_BOOL)
    ZOLT_TEST_NOTIMPL(SetEmpty)
    ZOLT_TEST_NOTIMPL(AddPointsZ, const double*, LONG)
    ZOLT_TEST_NOTIMPL(SetPointAttribute, LONG, double)
    ZOLT_TEST_NOTIMPL(QueryPointsZ, double*, LONG)
    ZOLT_TEST_NOTIMPL(Query25, LONG*)
    ZOLT_TEST_NOTIMPL(Query26, const Trelmar::DPoint*, LONG)
    ZOLT_TEST_NOTIMPL(Reserved27)
};

class MarkerDrawTest : public MarkerTest {
protected:
    // Layer -1 and layer 0 both draw; the check behind this call refuses a layer above zero.
    HRESULT DrawPoints(IZKRMultiPoint* points, LONG layer = -1) {
        return marker->DrawZKRMultiPoint(canvas.Get(), points, layer);
    }
    // The lines of the brackets that frame a draw, and the draws.
    std::vector<std::string> Frame() const {
        // The lines come back in the order of the record, so one ElementsAre checks the nesting of
        // the brackets as well as the number of draws.
        return canvas->CallsOf({"Chain.BeginLocalTransformation", "SaveState", "DrawSimpleMarker",
                                "RestoreState", "Chain.EndLocalTransformation"});
    }
};

// The chain bracket is the outer one and the saved state the inner one, so the state must be
// restored before the local transformation ends. Both are opened once for the whole multipoint,
// not once per point. The 5 in each line is half of the fixture's size 10.
TEST_F(MarkerDrawTest, AMultiPointGetsOneMarkerPerPointInsideOneTransformationAndOneSave) {
    marker->put_SaveCanvasState(VARIANT_TRUE);
    ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{1, 2}, {3, 4}, {5, 6}});
    EXPECT_EQ(DrawPoints(points.Get()), S_OK);
    EXPECT_THAT(Frame(), ElementsAre("Chain.BeginLocalTransformation", "SaveState",
                                     "DrawSimpleMarker((1 2), 0, 5, fill, 0, null)",
                                     "DrawSimpleMarker((3 4), 0, 5, fill, 0, null)",
                                     "DrawSimpleMarker((5 6), 0, 5, fill, 0, null)",
                                     "RestoreState(1)", "Chain.EndLocalTransformation"));
    // The marker location is pushed once per point.
    EXPECT_EQ(canvas->CallsOf({"PushGraphicState"}).size(), 3u);
    // The first flag of the chain record is set, the second clear.
    EXPECT_THAT(canvas->CallsOf({"Chain.put_Option27"}), ElementsAre("Chain.put_Option27(0)"));
}

TEST_F(MarkerDrawTest, EachMarkerIsDrawnAtTheCentreOffsetWithHalfTheSize) {
    // Offset (3, 0), a quarter turn, anchor (1, 0) relative, size 2: the
    // centre lies (3, -2) from the point.
    Transformation()->put_Height(2.0);
    Transformation()->put_OffsetX(3.0);
    Transformation()->put_Rotation(M_PI / 2);
    Trelmar::DPoint anchor{1.0, 0.0};
    Transformation()->SetAnchorPoint(&anchor, zoltZKRUnitsRelative);
    Marker()->putref_StrokeColor(stroke.Get());
    Marker()->put_StrokeWidth(0.5);
    ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{10, 10}});
    EXPECT_EQ(DrawPoints(points.Get()), S_OK);
    // The relative anchor (1, 0) times the size 2 is (2, 0), and a quarter turn makes it (0, 2).
    // Taking that from the offset (3, 0) gives (3, -2), so the point (10, 10) puts the centre at
    // (13, 8). The offset itself is not turned. The size argument is 2 / 2 = 1.
    EXPECT_THAT(Markers(), ElementsAre("DrawSimpleMarker((13 8), 0, 1, fill, 0.5, stroke)"));
}

TEST_F(MarkerDrawTest, PathsAndMultiPathsGetOneMarkerAtTheCentreOfTheirBounds) {
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 4}});
    EXPECT_EQ(marker->DrawZKRPath(canvas.Get(), path.Get(), -1), S_OK);
    ComPtr<IZKRMultiPath> both;
    zolt::engine::CreateMultiPath(nullptr, both.Put());
    both->InsertPath(-1, MakePath({{0, 0}, {2, 2}}).Get());
    both->InsertPath(-1, MakePath({{20, 10}, {22, 12}}).Get());
    // The parts have their own centres at (1, 1) and (21, 11), but only one marker is drawn. It
    // goes to the centre of the joint bounds, (0, 0) to (22, 12), which is (11, 6).
    EXPECT_EQ(marker->DrawZKRMultiPath(canvas.Get(), both.Get(), -1), S_OK);
    // A path whose bounds are a single point gets its marker there.
    ComPtr<IZKRPath> dot = MakePath({{7, 7}, {7, 7}});
    EXPECT_EQ(marker->DrawZKRPath(canvas.Get(), dot.Get(), -1), S_OK);
    EXPECT_THAT(Markers(), ElementsAre("DrawSimpleMarker((5 2), 0, 5, fill, 0, null)",
                                       "DrawSimpleMarker((11 6), 0, 5, fill, 0, null)",
                                       "DrawSimpleMarker((7 7), 0, 5, fill, 0, null)"));
}

// S_FALSE is a success code, so a caller that tests with FAILED does not see the skipped path as
// an error. The bounds are looked at before any canvas call, which is why the record stays empty,
// without even a chain bracket.
TEST_F(MarkerDrawTest, APathWithEmptyBoundsDrawsNothing) {
    ComPtr<IZKRPath> empty = MakePath({});
    EXPECT_EQ(marker->DrawZKRPath(canvas.Get(), empty.Get(), -1), S_FALSE);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    ExpectReport("piGeo");
    EXPECT_EQ(marker->DrawComplexGeometry(canvas.Get(), nullptr, -1), E_POINTER);
}

// The poll follows the marker that completes a thousand, not the one that starts the next. A row
// of exactly 1000 points can therefore be answered as cancelled although all its markers are
// drawn, while 999 points never ask.
TEST_F(MarkerDrawTest, TheCanvasIsAskedToContinueAfterEveryThousandMarkers) {
    struct Case {
        int points;
        long continueAnswers;  // "go on" this many times, then stop
        size_t drawn;
        size_t asked;
        HRESULT result;
    } cases[] = {
        {999, 0, 999, 0, S_OK},
        {1000, 0, 1000, 1, ZKR_E_CANCELED},
        {1001, 0, 1000, 1, ZKR_E_CANCELED},
        {2000, 1, 2000, 2, ZKR_E_CANCELED},
        {1999, 1, 1999, 1, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        canvas->ClearCalls();
        // With 2000 points and one "go on", the poll after marker 1000 continues and the one after
        // marker 2000 stops. With 1999 points the second poll is never reached, so the result
        // stays S_OK.
        canvas->SetContinueAnswers(c.continueAnswers);
        ComPtr<IZKRMultiPoint> points = MakeRow(c.points);
        EXPECT_EQ(DrawPoints(points.Get()), c.result);
        EXPECT_EQ(Markers().size(), c.drawn);
        EXPECT_EQ(canvas->CallsOf({"Continue"}).size(), c.asked);
    }
}

// ZKR_E_CANCELED is the one draw result that these tests show ending the simple marker's loop. The
// loop has to leave through the restore, or the canvas would keep the state saved for this draw.
TEST_F(MarkerDrawTest, ACancelledDrawEndsTheLoopAndTheSavedStateIsStillRestored) {
    marker->put_SaveCanvasState(VARIANT_TRUE);
    canvas->FailCall("DrawSimpleMarker", 5, ZKR_E_CANCELED);
    ComPtr<IZKRMultiPoint> points = MakeRow(8);
    EXPECT_EQ(DrawPoints(points.Get()), ZKR_E_CANCELED);
    // The cancelled call is in the record too: four markers that succeeded and the fifth that did
    // not.
    EXPECT_EQ(Markers().size(), 5u);
    EXPECT_THAT(canvas->CallsOf({"SaveState", "RestoreState"}),
                ElementsAre("SaveState", "RestoreState(1)"));
}

TEST_F(MarkerDrawTest, OtherDrawFailuresNeitherStopAMultiPointNorReachTheCaller) {
    canvas->FailCall("DrawSimpleMarker", 2, E_FAIL);
    ComPtr<IZKRMultiPoint> points = MakeRow(3);
    // The second marker fails, yet the third is still drawn and the result is S_OK. A caller of
    // the multipoint draw cannot learn from the result that a marker is missing.
    EXPECT_EQ(DrawPoints(points.Get()), S_OK);
    EXPECT_EQ(Markers().size(), 3u);
    // One marker placed directly returns a failing draw.
    canvas->FailCall("DrawSimpleMarker", 1, E_FAIL);
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, -1), E_FAIL);
}

// A save needs both the flag on the marker and a canvas that does not forbid it by its mode. The
// multipoint draw and the directly placed marker follow the same rule.
TEST_F(MarkerDrawTest, SaveCanvasStateBracketsFollowTheFlagAndTheCanvasMode) {
    struct Case {
        SHORT save;
        LONG modes;
        bool saved;
    } cases[] = {
        {VARIANT_FALSE, 0, false},
        {VARIANT_TRUE, 0, true},
        {VARIANT_TRUE, zoltZKRCanvasModeNoSaveState, false},
    };
    ComPtr<IZKRMultiPoint> points = MakeRow(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modes + c.save);
        canvas->ClearCalls();
        canvas->SetModes(c.modes);
        marker->put_SaveCanvasState(c.save);
        EXPECT_EQ(DrawPoints(points.Get()), S_OK);
        EXPECT_EQ(marker->DrawMarker(canvas.Get(), 1, 1, nullptr, 0), S_OK);
        // One save comes from the multipoint, whatever its number of points, and one from the
        // direct marker. The three markers counted below are two from the row and one placed
        // directly.
        EXPECT_EQ(canvas->CallsOf({"SaveState"}).size(), c.saved ? 2u : 0u);
        EXPECT_EQ(canvas->CallsOf({"RestoreState"}).size(), c.saved ? 2u : 0u);
        EXPECT_EQ(Markers().size(), 3u);
    }
}

TEST_F(MarkerDrawTest, AFailedSaveOnlyMeansNothingIsRestored) {
    marker->put_SaveCanvasState(VARIANT_TRUE);
    // The 2 makes two saves in a row fail: the one of the multipoint and the one of the direct
    // marker. A restore without a successful save would take back a state that belongs to the
    // caller, so neither draw may issue one.
    canvas->FailCall("SaveState", 1, E_FAIL, 2);
    ComPtr<IZKRMultiPoint> points = MakeRow(2);
    EXPECT_EQ(DrawPoints(points.Get()), S_OK);
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 1, 1, nullptr, 0), S_OK);
    EXPECT_EQ(Markers().size(), 3u);
    EXPECT_THAT(canvas->CallsOf({"RestoreState"}), IsEmpty());
}

// Two points mean two pushes that fail, and each one is reported, hence the two expected reports.
// The location is not needed to draw, so both markers still appear and the result is S_OK.
TEST_F(MarkerDrawTest, AFailedLocationPushIsReportedAndLeavesTheCanvasTidy) {
    ExpectReport("hr == ((HRESULT)0L)");
    ExpectReport("hr == ((HRESULT)0L)");
    canvas->FailCall("PushGraphicState", 1, E_FAIL, 2);
    ComPtr<IZKRMultiPoint> points = MakeRow(2);
    EXPECT_EQ(DrawPoints(points.Get()), S_OK);
    EXPECT_EQ(Markers().size(), 2u);
    // A pop here would have no push of its own to undo.
    EXPECT_EQ(canvas->CallsOf({"PopGraphicState"}).size(), 0u);
}

TEST_F(MarkerDrawTest, EmptinessIsTheResultCodeAndSkipsTheEnumerator) {
    ComPtr<ScriptedMultiPoint> empty = MakeComObject<ScriptedMultiPoint>();
    empty->emptyAnswer = S_OK;  // the flag says "not empty": the code decides
    // The emptiness check comes before the canvas is touched: no enumerator is asked for and no
    // bracket is opened.
    EXPECT_EQ(DrawPoints(empty.Get()), S_OK);
    EXPECT_EQ(empty->pointsAsked, 0);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    // An enumerator that cannot be made fails the draw; the local
    // transformation is still ended (the fixture checks the chain).
    ComPtr<ScriptedMultiPoint> failing = MakeComObject<ScriptedMultiPoint>();
    EXPECT_EQ(DrawPoints(failing.Get()), E_OUTOFMEMORY);
    EXPECT_EQ(failing->pointsAsked, 1);
}

// The two conditions are tried one after the other: the marker is enabled again before its colour
// goes, so the second draw is skipped for the missing fill alone. The marker has no stroke colour
// at this point either.
TEST_F(MarkerDrawTest, NothingIsDrawnForADisabledOrInvisibleMarker) {
    ComPtr<IZKRMultiPoint> points = MakeRow(2);
    marker->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(DrawPoints(points.Get()), S_OK);
    EXPECT_EQ(marker->CachedDrawZKRGeometry(canvas.Get(), points.Get(), 0, -1), S_OK);
    marker->put_Enabled(VARIANT_TRUE);
    Marker()->putref_Color(nullptr);
    EXPECT_EQ(DrawPoints(points.Get()), S_OK);
    EXPECT_THAT(Markers(), IsEmpty());
    // Placed directly, the marker draws whatever it has.
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 4, 4, nullptr, 0), S_OK);
    EXPECT_THAT(Markers(), ElementsAre("DrawSimpleMarker((4 4), 0, 5, null, 0, null)"));
}

// The third argument, 7 here, leaves no trace in the drawn lines: they are the ones a plain draw
// of the two points gives.
TEST_F(MarkerDrawTest, CachedDrawDrawsAsDrawZKRGeometry) {
    ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{1, 1}, {2, 2}});
    EXPECT_EQ(marker->CachedDrawZKRGeometry(canvas.Get(), points.Get(), 7, 0), S_OK);
    EXPECT_THAT(Markers(), ElementsAre("DrawSimpleMarker((1 1), 0, 5, fill, 0, null)",
                                       "DrawSimpleMarker((2 2), 0, 5, fill, 0, null)"));
}

TEST_F(MarkerDrawTest, TheCallersTransformationFollowsThePlacement) {
    const Trelmar::Transformation2D scale = Trelmar::Transformation2D::Scaling(2, 2);
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 5, 6, &scale, 0), S_OK);
    // The marker is first moved to (5, 6) and the result is then scaled, so the translation
    // becomes (5 * 2, 6 * 2) = (10, 12). In the opposite order it would have stayed (5, 6).
    EXPECT_THAT(canvas->CallsOf({"Multiply61"}), ElementsAre("Multiply61([2 0 10; 0 2 12], 0)"));
    // The draw call itself still names the untransformed point, because the scaling is applied
    // through the chain.
    EXPECT_THAT(Markers(), ElementsAre("DrawSimpleMarker((5 6), 0, 5, fill, 0, null)"));
}

TEST_F(MarkerDrawTest, ArgumentsAndLayersAreCheckedBeforeTheCanvasIsTouched) {
    ComPtr<IZKRMultiPoint> points = MakeRow(1);
    // A multipoint draw with a bad layer reports it twice, while DrawMarker further down reports
    // it once.
    ExpectReport("Layer <= 0");
    ExpectReport("Layer <= 0");
    EXPECT_EQ(DrawPoints(points.Get(), 1), ZKR_E_OUTOFRANGE);
    ExpectReport("piMP");
    EXPECT_EQ(marker->DrawZKRMultiPointImpl(canvas.Get(), nullptr, 0), E_POINTER);
    ExpectReport("Layer <= 0");
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 0, 0, nullptr, 1), ZKR_E_OUTOFRANGE);
    // Checked before the calls with a null canvas, so it covers the refused layers and the null
    // multipoint.
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    ExpectReport("canvas");
    ExpectReport("canvas");
    EXPECT_EQ(marker->DrawMarker(nullptr, 0, 0, nullptr, 0), E_POINTER);
    EXPECT_EQ(marker->DrawZKRMultiPoint(nullptr, points.Get(), 0), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
