// The paint symbol's query hooks with test ops: which ops each query asks
// (the hit-test and snap form of the pairing rule leaves a fill to its
// stroke; intersections ask every op), layers, the wire roads, curved paths
// and bounds.
#include <functional>

#include "PaintSymbolTestSupport.h"
#include "core/geometry/FiguronWrapper.h"
#include "engine/Results.h"
#include "host/HostCancelTracker.h"
#include "support/SnapSystemDouble.h"

namespace ZKRTest {
namespace {

// One row of the table below. The ops come from a factory rather than a ready list, so each run
// builds fresh doubles and no state set on them carries over from one run to another.
struct AskedCase {
    const char* name;
    std::function<std::vector<ComPtr<TestPaintOp>>()> ops;
    // Names only, in walk order. An op missing here must not be asked at all, since the list is
    // compared whole.
    std::vector<std::string> hitAsks;  // the ops HitTestPath reaches, in order
    SHORT hit;                         // the hit test's answer
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// message instead of a dump of its bytes.
void PrintTo(const AskedCase& c, std::ostream* os) {
    *os << c.name;
}

// Changes the op it is given and hands the same op back, so that a hitting op can be written
// inline in a list.
ComPtr<TestPaintOp> Hitting(ComPtr<TestPaintOp> op) {
    op->hit = VARIANT_TRUE;
    return op;
}

const AskedCase kAskedCases[] = {
    {"CombinablePairAsksTheStroke",
     [] {
         return std::vector{TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")};
     },
     {"S"},
     VARIANT_FALSE},
    {"StrokeThatCannotCombineLetsTheFillAnswer",
     [] {
         auto ops = std::vector{TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")};
         // The stroke refuses to combine, so F has no stroke to leave its answer to. Both are
         // asked, in the order they were added.
         ops[1]->bundle = S_FALSE;
         return ops;
     },
     {"F", "S"},
     VARIANT_FALSE},
    {"SaveStateIsNotCompared",
     [] {
         auto ops = std::vector{TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")};
         // F and S now differ in their save state, yet S alone is still asked: the difference does
         // not break the pair.
         ops[0]->saveState = true;
         return ops;
     },
     {"S"},
     VARIANT_FALSE},
    {"DisabledStrokeLeavesTheFill",
     [] {
         auto ops = std::vector{TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")};
         // A disabled stroke is not asked and cannot take over the fill either, otherwise nobody
         // would answer for the pair.
         ops[1]->enabled = false;
         return ops;
     },
     {"F"},
     VARIANT_FALSE},
    {"FirstHitEndsTheWalk",
     [] {
         // G is a fill with the stroke T after it, but this kind keeps it out of the pairing, so
         // it is asked itself. Its hit then ends the walk: F is left to S, S misses, G hits and T
         // is never reached.
         auto alone = TestPaintOp::Make("G", zoltZKRPaintingOpFill, TestPaintOp::Kind{false});
         return std::vector{TestPaintOp::Fill("F"), TestPaintOp::Stroke("S"), Hitting(alone),
                            TestPaintOp::Stroke("T")};
     },
     {"S", "G"},
     VARIANT_TRUE},
};

class PaintSymbolAskedTest : public PaintSymbolTest,
                             public ::testing::WithParamInterface<AskedCase> {
protected:
    // Reduces the canvas log to the names of the ops that received the given call, in order.
    // "S.HitTestPath(path {0 0 10 10})" gives "S" for "HitTestPath". Lines without a dot, such as
    // "PushGraphicState(32)", are the canvas's own and are skipped. The match is by prefix, so the
    // arguments do not matter, but a longer method name that starts the same way would match too.
    std::vector<std::string> Asked(const char* call) {
        std::vector<std::string> asked;
        for (const std::string& line : canvas->Calls()) {
            const auto dot = line.find('.');
            if (dot != std::string::npos && line.compare(dot + 1, strlen(call), call) == 0)
                asked.push_back(line.substr(0, dot));
        }
        return asked;
    }
};

TEST_P(PaintSymbolAskedTest, HitTestAndSnapLeaveAFillToItsStroke) {
    for (const ComPtr<TestPaintOp>& op : GetParam().ops())
        Add({op});
    Trelmar::DPoint point{5, 5};
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so the check below proves that the answer is
    // written on a miss as well as on a hit.
    SHORT result = 7;
    // Layer -1 means the whole symbol; a layer of 0 or more picks a single op by index.
    EXPECT_EQ(symbol->HitTest(&point, 1.0, canvas.Get(), square.Get(), -1, &result),
              GetParam().hit ? S_OK : S_FALSE);
    EXPECT_EQ(result, GetParam().hit);
    EXPECT_THAT(Asked("HitTestPath"), ElementsAreArray(GetParam().hitAsks));

    // Snapping leaves the same fills to their strokes and asks everything
    // else (the symbol's reach makes the snap system ask for its own snap
    // objects).
    doubles[0]->value = 1.0;
    ComPtr<zolt::test::SnapSystemDouble> snap = zolt::test::SnapSystemDouble::Create();
    snap->SetCanvas(canvas.Get());
    // The cursor lies on an edge of the square, which runs from 0 to 10.
    snap->Request().cursorPage = {5, 0};
    canvas->ClearCalls();
    EXPECT_EQ(symbol->VisualSnap(snap.Get(), square.Get(), -1), S_OK);
    // A hit does not end the snap walk. In the one row with a hit, the hit test stops at S, G
    // while snapping goes on to S, G, T.
    std::vector<std::string> snapAsks = GetParam().hitAsks;
    if (GetParam().hit)
        snapAsks.push_back("T");
    EXPECT_THAT(Asked("VisualSnapPath"), ElementsAreArray(snapAsks));
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Forms, PaintSymbolAskedTest, ::testing::ValuesIn(kAskedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintSymbolTest, HitTestOfALayerAsksThatOpAlone) {
    Add({TestPaintOp::Fill("F"), Hitting(TestPaintOp::Stroke("S"))});
    Trelmar::DPoint point{5, 5};
    SHORT result = 0;
    // Layer 0 asks the fill itself although a combinable stroke follows it. The pairing rule
    // belongs to the walk over the whole symbol, not to a single layer.
    EXPECT_EQ(symbol->HitTest(&point, 1.0, canvas.Get(), square.Get(), 0, &result), S_FALSE);
    EXPECT_EQ(symbol->HitTest(&point, 1.0, canvas.Get(), square.Get(), 1, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_THAT(canvas->CallsOf({"F.HitTestPath", "S.HitTestPath"}),
                ElementsAre("F.HitTestPath(path {0 0 10 10})", "S.HitTestPath(path {0 0 10 10})"));
    // Two ops make 0 and 1 the valid layers, so 2 is the first index out of range.
    EXPECT_EQ(symbol->HitTest(&point, 1.0, canvas.Get(), square.Get(), 2, &result),
              ZKR_E_OUTOFRANGE);

    // S would still answer with a hit, so S_FALSE here shows that a disabled layer is not asked.
    doubles[1]->enabled = false;
    EXPECT_EQ(symbol->HitTest(&point, 1.0, canvas.Get(), square.Get(), 1, &result), S_FALSE);
    doubles[1]->enabled = true;
    // The whole symbol is tested now: F is left to S, and the error from S comes back as it is
    // instead of counting as a miss.
    doubles[1]->failures["HitTestPath"] = E_ACCESSDENIED;
    EXPECT_EQ(symbol->HitTest(&point, 1.0, canvas.Get(), square.Get(), -1, &result),
              E_ACCESSDENIED);
}

TEST_F(PaintSymbolTest, ACurvedPathIsTestedFlattenedInDeviceSpace) {
    Add({TestPaintOp::Stroke("S"), TestPaintOp::Stroke("T")});
    ComPtr<IZKRPath> arch;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, arch.Put()), S_OK);
    const Trelmar::DPoint start{0, 0}, c1{0, 4}, c2{4, 4}, end{4, 0};
    arch->MoveTo(&start);
    arch->BezierTo(&c1, &c2, &end);
    canvas->Name(arch.Get(), "arch");
    // The arch spans 4 x 3 before the transformation, hence the 8 x 6 path the ops are expected to
    // see.
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_Transformation(&twice);
    canvas->ClearCalls();

    // The point misses only because neither stroke double was told to hit. The test is about the
    // path they receive, not about the geometry of the point.
    Trelmar::DPoint point{4, 3};
    SHORT result = 0;
    EXPECT_EQ(symbol->HitTest(&point, 1.0, canvas.Get(), arch.Get(), -1, &result), S_FALSE);
    // The flattened arch peaks at 3 (three quarters of its control height) and
    // is doubled in device space.
    EXPECT_THAT(Calls(), ElementsAre("PushGraphicState(32)", "FlattenPath(path)",
                                     "ResetTransformation", "S.HitTestPath(path {0 0 8 6})",
                                     "T.HitTestPath(path {0 0 8 6})", "PopGraphicState"));
    // The hit test resets the transformation so that the ops work in device space. The pop has to
    // bring the caller's scaling back.
    Trelmar::Transformation2D after;
    canvas->get_Transformation(&after);
    EXPECT_EQ(after, twice);

    // A failing flattening is returned after the push is undone.
    canvas->FailCall("FlattenPath", 1, E_OUTOFMEMORY);
    EXPECT_EQ(symbol->HitTest(&point, 1.0, canvas.Get(), arch.Get(), -1, &result), E_OUTOFMEMORY);
}

TEST_F(PaintSymbolTest, AWireHitTestUsesAHairlineThenTheTextOps) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Text("T")});
    canvas->SetModes(zoltZKRBracketWire);
    // A width other than the hairline's 1, so that the check after the hit test can tell a
    // restored pen from one left changed.
    canvas->Pen().State().width = 6.0;
    // The layer takes no part.
    Trelmar::DPoint inside{5, 5};
    SHORT result = 0;
    // Layer 5 does not exist among two ops, yet no out of range error comes back. The outline is
    // tested first, then the text op because the outline missed. The fill does not appear in the
    // log at all.
    EXPECT_EQ(symbol->HitTest(&inside, 1.0, canvas.Get(), square.Get(), 5, &result), S_FALSE);
    EXPECT_THAT(Calls(),
                ElementsAre("PushGraphicState(34)", "get_Pen", "Pen.put_Caps(0)",
                            "Pen.put_Joins(0)", "Pen.put_Width(1)", "HitTestStroke((5 5), square)",
                            "T.HitTestPath(path {0 0 10 10})", "PopGraphicState"));
    EXPECT_EQ(canvas->Pen().State().width, 6.0);

    canvas->ClearCalls();
    // This point is 0.3 outside the right edge at x = 10, within the tolerance of 1.0. The outline
    // answers, so the text op is not asked.
    Trelmar::DPoint onOutline{10.3, 5};
    EXPECT_EQ(symbol->HitTest(&onOutline, 1.0, canvas.Get(), square.Get(), -1, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_THAT(canvas->CallsOf({"T.HitTestPath"}), IsEmpty());

    // The outline misses the inside point again, so this hit can only come from the text op.
    doubles[1]->hit = VARIANT_TRUE;
    EXPECT_EQ(symbol->HitTest(&inside, 1.0, canvas.Get(), square.Get(), -1, &result), S_OK);
    canvas->FailCall("PushGraphicState", 1, E_FAIL);
    EXPECT_EQ(symbol->HitTest(&inside, 1.0, canvas.Get(), square.Get(), -1, &result), E_FAIL);
}

TEST_F(PaintSymbolTest, SnappingPollsTheTrackerBeforeEachOp) {
    Add({TestPaintOp::Stroke("A"), TestPaintOp::Stroke("B")});
    doubles[0]->value = 1.0;
    ComPtr<zolt::test::SnapSystemDouble> snap = zolt::test::SnapSystemDouble::Create();
    snap->SetCanvas(canvas.Get());
    snap->Request().cursorPage = {5, 0};
    ComPtr<ZKR::HostCancelTracker> tracker = ZKR::HostCancelTracker::Create();
    snap->SetCancelTracker(tracker.Get());
    // The symbol base polls once, the walk before A, then before B.
    tracker->SetContinueAnswers(2);
    // Two polls are answered with continue and the third cancels. A has been asked by then, B has
    // not.
    EXPECT_EQ(symbol->VisualSnap(snap.Get(), square.Get(), -1), ZKR_E_CANCELED);
    EXPECT_EQ(tracker->Polls(), 3);
    EXPECT_THAT(canvas->CallsOf({"A.VisualSnapPath", "B.VisualSnapPath"}),
                ElementsAre("A.VisualSnapPath"));

    // A layer is not polled for; a wire canvas snaps to nothing of the symbol's.
    tracker->SetContinueAnswers(1);
    EXPECT_EQ(symbol->VisualSnap(snap.Get(), square.Get(), 1), S_OK);
    canvas->SetModes(zoltZKRBracketWire);
    // The log still holds the snap calls made to A and B above, which would fail the check for an
    // empty list.
    canvas->ClearCalls();
    tracker->SetContinueAnswers(-1);
    symbol->VisualSnap(snap.Get(), square.Get(), -1);
    EXPECT_THAT(canvas->CallsOf({"A.VisualSnapPath", "B.VisualSnapPath"}), IsEmpty());
}

// --- intersection tests ---

class PaintSymbolIntersectTest : public PaintSymbolTest {
protected:
    // A wrapper of a 4 x 4 square at (x, y), as the caller of a test builds it.
    ComPtr<IFiguronWrapper> Wrapper(double x, double y) {
        ComPtr<IFiguronWrapper> wrapper;
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions only compile in
        // functions that return void.
        EXPECT_EQ(CreateInstanceAs(CLSID_FiguronWrapper, wrapper.Put()), S_OK);
        EXPECT_EQ(wrapper->CreateFrom(MakeSquare(x, y, 4).Get(), VARIANT_TRUE, 0.01), S_OK);
        return wrapper;
    }
    // Fixes everything the tests do not vary. The result word goes in as the caller set it, which
    // matters because the symbol leaves it alone in some cases.
    HRESULT Intersect(IFiguronWrapper* test, LONG layer, SHORT option, SHORT* result) {
        return symbol->IsIntersecting(test, 0.5, canvas.Get(), square.Get(), layer, option, result);
    }
};

TEST_F(PaintSymbolIntersectTest, EveryOpIsAskedUntilTheAnswerIsDecided) {
    // F is followed by a stroke it could combine with and is asked all the same: the pairing rule
    // does not apply to intersections.
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S"), TestPaintOp::Fill("G")});
    ComPtr<IFiguronWrapper> test = Wrapper(3, 3);
    // Option 0: does any part meet the test? Nobody says so: all are asked,
    // each seeing the word preset to the option.
    SHORT result = VARIANT_TRUE;
    // The word starts as VARIANT_TRUE and ends as 0, so the symbol overwrites it with the option
    // before the walk. Each logged pair ends with the word as the op found it.
    EXPECT_EQ(Intersect(test.Get(), -1, 0, &result), S_FALSE);
    EXPECT_EQ(result, 0);
    EXPECT_THAT(
        canvas->CallsOf({"F.IntersectTestPath", "S.IntersectTestPath", "G.IntersectTestPath"}),
        ElementsAre("F.IntersectTestPath(0, 0)", "S.IntersectTestPath(0, 0)",
                    "G.IntersectTestPath(0, 0)"));

    // The fill meets it: that decides, the stroke is not asked.
    canvas->ClearCalls();
    doubles[0]->intersect = VARIANT_TRUE;
    EXPECT_EQ(Intersect(test.Get(), -1, 0, &result), S_OK);
    EXPECT_THAT(canvas->CallsOf({"F.IntersectTestPath", "S.IntersectTestPath"}),
                ElementsAre("F.IntersectTestPath(0, 0)"));

    // A non-zero option ends at the first op that clears the word.
    canvas->ClearCalls();
    // F still answers VARIANT_TRUE from the step before, which keeps the word set and lets the
    // walk go on to S. S clears it, and G is not asked.
    doubles[1]->intersect = VARIANT_FALSE;
    EXPECT_EQ(Intersect(test.Get(), -1, VARIANT_TRUE, &result), S_FALSE);
    EXPECT_THAT(
        canvas->CallsOf({"F.IntersectTestPath", "S.IntersectTestPath", "G.IntersectTestPath"}),
        ElementsAre("F.IntersectTestPath(-1, -1)", "S.IntersectTestPath(-1, -1)"));
}

TEST_F(PaintSymbolIntersectTest, ALayerOrADisabledSymbolLeavesTheCallersWord) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")});
    ComPtr<IFiguronWrapper> test = Wrapper(3, 3);
    SHORT result = VARIANT_TRUE;
    doubles[1]->enabled = false;
    // The option is 0 but the word stays VARIANT_TRUE: a disabled layer returns before the word is
    // preset. The return value follows the word, hence S_OK.
    EXPECT_EQ(Intersect(test.Get(), 1, 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(Intersect(test.Get(), 2, 0, &result), ZKR_E_OUTOFRANGE);
    ASSERT_EQ(symbol->put_Enabled(VARIANT_FALSE), S_OK);
    // Again the opposite of the option, so that a preset would show. The disabled symbol leaves 0,
    // and the return value is S_FALSE.
    result = 0;
    EXPECT_EQ(Intersect(test.Get(), -1, VARIANT_TRUE, &result), S_FALSE);
    EXPECT_EQ(result, 0);
    EXPECT_THAT(canvas->CallsOf({"F.IntersectTestPath", "S.IntersectTestPath"}), IsEmpty());
}

TEST_F(PaintSymbolIntersectTest, AWireCanvasTestsTheOutlineInDeviceSpace) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Text("T")});
    canvas->SetModes(zoltZKRBracketWire);
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_Transformation(&twice);
    SHORT result = 0;
    // The device outline runs from 0 to 20: a test square across x = 20 meets it.
    EXPECT_EQ(Intersect(Wrapper(18, 5).Get(), -1, 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_THAT(canvas->CallsOf({"F.IntersectTestPath", "T.IntersectTestPath"}), IsEmpty());

    // Inside the outline it misses; the text op is asked then, the fill never.
    result = 0;
    // The test square covers 8 to 12, well inside the device outline. It would meet the corner
    // (10, 10) of an outline that had not been doubled, so the miss also shows that the
    // transformation was applied.
    EXPECT_EQ(Intersect(Wrapper(8, 8).Get(), -1, 0, &result), S_FALSE);
    EXPECT_THAT(canvas->CallsOf({"F.IntersectTestPath", "T.IntersectTestPath"}),
                ElementsAre("T.IntersectTestPath(0, 0)"));
}

TEST_F(PaintSymbolIntersectTest, ACurvedOutlineIsMovedToDeviceSpaceOnce) {
    // No ops are added, so both answers below come from the outline alone.
    canvas->SetModes(zoltZKRBracketWire);
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_Transformation(&twice);
    ComPtr<IZKRPath> arch;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, arch.Put()), S_OK);
    const Trelmar::DPoint start{0, 0}, c1{0, 4}, c2{4, 4}, end{4, 0};
    arch->MoveTo(&start);
    arch->BezierTo(&c1, &c2, &end);
    // In device space the arch ends at x = 8; mapped twice it would end at 16.
    SHORT result = 0;
    // This square covers x from 6 to 10 and y from -2 to 2, around the end point (8, 0). An arch
    // left unscaled would end at x = 4 and miss it; one scaled twice would end inside the second
    // square, which covers x from 14 to 18.
    EXPECT_EQ(
        symbol->IsIntersecting(Wrapper(6, -2).Get(), 0.5, canvas.Get(), arch.Get(), -1, 0, &result),
        S_OK);
    EXPECT_EQ(symbol->IsIntersecting(Wrapper(14, -2).Get(), 0.5, canvas.Get(), arch.Get(), -1, 0,
                                     &result),
              S_FALSE);
}

// --- outlines and bounds ---

TEST_F(PaintSymbolTest, OutlinesComeFromEveryEnabledOp) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S"), TestPaintOp::Stroke("X")});
    doubles[2]->enabled = false;
    ComPtr<IZKRMultiPath> outline = MakeMultiPath({});
    // F contributes its own outline next to the stroke's, with no pairing, and the disabled X adds
    // nothing. That gives the two paths counted below.
    EXPECT_EQ(symbol->QueryOutline(outline.Get(), canvas.Get(), square.Get(), nullptr), S_OK);
    EXPECT_THAT(
        canvas->CallsOf({"F.QueryOutline", "S.QueryOutline", "X.QueryOutline"}),
        ElementsAre("F.QueryOutline(path {0 0 10 10})", "S.QueryOutline(path {0 0 10 10})"));
    LONG count = 0;
    outline->get_PathCount(&count);
    EXPECT_EQ(count, 2);

    doubles[1]->failures["QueryOutline"] = E_FAIL;
    EXPECT_EQ(symbol->QueryOutline(outline.Get(), canvas.Get(), square.Get(), nullptr), E_FAIL);
}

TEST_F(PaintSymbolTest, BoundsUniteTheOpsOfTheLayer) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S"), TestPaintOp::Stroke("E")});
    doubles[0]->bounds = Trelmar::DRect(0, 0, 10, 10);
    doubles[1]->bounds = Trelmar::DRect(-1, 2, 4, 12);  // E stays empty
    Trelmar::DRect bounds;
    EXPECT_EQ(symbol->QueryBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), -1, &bounds),
              S_OK);
    // The least left and top and the greatest right and bottom of F and S: -1 from S, 0 and 10
    // from F, 12 from S. The empty bounds of E do not enter the union.
    EXPECT_EQ(bounds, Trelmar::DRect(-1, 0, 10, 12));
    EXPECT_EQ(symbol->QueryBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), 1, &bounds),
              S_OK);
    // The variable still held the union, so the smaller result shows that bounds are replaced, not
    // added to what the caller passed in.
    EXPECT_EQ(bounds, Trelmar::DRect(-1, 2, 4, 12));
    EXPECT_EQ(symbol->QueryBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), 3, &bounds),
              ZKR_E_OUTOFRANGE);

    // A wire canvas bounds the geometry as it is drawn there, without the ops.
    canvas->SetModes(zoltZKRBracketWire);
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_Transformation(&twice);
    canvas->ClearCalls();
    EXPECT_EQ(symbol->QueryBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), -1, &bounds),
              S_OK);
    // The square's 10 units doubled. The bounds set on the doubles would have brought in -1 and
    // 12.
    EXPECT_EQ(bounds, Trelmar::DRect(0, 0, 20, 20));
    EXPECT_THAT(canvas->CallsOf({"F.QueryPathBounds", "S.QueryPathBounds"}), IsEmpty());
}

TEST_F(PaintSymbolTest, NoOpsBoundNothing) {
    // Starts out non-empty, so that the check proves the call empties the rectangle rather than
    // leaving it untouched.
    Trelmar::DRect bounds(1, 1, 2, 2);
    EXPECT_EQ(symbol->QueryBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), -1, &bounds),
              S_OK);
    EXPECT_TRUE(bounds.IsEmpty());
}

}  // namespace
}  // namespace ZKRTest
