// The queries: hit test, outline, bounds and intersection test, directly and
// through a geometric effect.
#include "StrokeTestSupport.h"
#include "support/painting/TestPenTemplateEffect.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Asks a stroke op what it would hit, outline, cover or intersect, and checks three things: the
// HRESULT, the out value and the calls the reference canvas recorded. The tests share one op and
// one canvas per case, so pen settings, transformation and effect are put in place first and the
// query runs after them. Hit and intersection queries answer S_OK for yes and S_FALSE for no, with
// the same answer in the out value. The record keeps growing until ClearCalls, so a list checked
// after a second query also holds the calls of the first.
class StrokeQueryTest : public StrokeOpTest {
protected:
    // The base must run first: UseSolid needs its op and pattern, and Line and Box register their
    // names with its canvas.
    void SetUp() override {
        StrokeOpTest::SetUp();
        UseSolid();
        line = Line({{0, 0}, {10, 0}});
        box = Box({0, 0, 10, 10});
    }
    // The point comes in by value so that a braced literal can be given and its address passed on.
    // A null result goes through unchanged, which the argument checks rely on.
    HRESULT Hit(IZKRPath* path, Trelmar::DPoint point, double tolerance, VARIANT_BOOL* result) {
        return op->HitTestPath(&point, tolerance, canvas.Get(), path, result);
    }
    // A test geometry: the rectangle as an area.
    ComPtr<IFiguronWrapper> Area(const Trelmar::DRect& rect) {
        // The name "test" is what the Call122 records further down show as their first argument.
        ComPtr<IZKRPath> path = Box(rect, "test");
        return ZKR::ConvertToFiguronWrapper(path.Get(), VARIANT_TRUE, 0.01);
    }
    // The tolerance is fixed at 0.5, the number seen in the Call122 records. The option chooses
    // the question: VARIANT_FALSE asks whether path and test area meet, VARIANT_TRUE whether the
    // path lies inside the area.
    HRESULT Intersect(IZKRPath* path, IFiguronWrapper* test, VARIANT_BOOL option,
                      VARIANT_BOOL* result) {
        return op->IntersectTestPath(test, 0.5, canvas.Get(), path, option, result);
    }
    // The rectangle starts as a non-empty (1, 2)-(3, 4), so a query that returns S_OK without
    // writing its result fails the comparison, and also the tests that expect empty bounds.
    Trelmar::DRect Bounds(IZKRPath* path) {
        Trelmar::DRect bounds(1, 2, 3, 4);
        EXPECT_EQ(op->QueryPathBounds(canvas.Get(), path, zoltZKRBoundsType(0), &bounds), S_OK);
        return bounds;
    }
    // Hands the effect's outputs to a kind-0 effect of the op.
    ComPtr<TestPenTemplateEffect> EffectWithOutputs(std::vector<ComPtr<IZKRGeometry>> outputs) {
        ComPtr<TestPenTemplateEffect> effect = TestPenTemplateEffect::Create(0);
        effect->ScriptOutputs(std::move(outputs));
        // Replaces the effect of an earlier call. Callers may drop the returned pointer, because
        // the op holds the effect from here on.
        Op()->putref_GeometricEffect(effect.Get());
        return effect;
    }

    ComPtr<IZKRPath> line;
    ComPtr<IZKRPath> box;
};

// --- hit test ------------------------------------------------------------------------

TEST_F(StrokeQueryTest, HitTestWidensThePenByTheToleranceAndPutsItBack) {
    // The tolerance is added to the whole width, not to each side: 2 + 1 = 3, so the widened pen
    // reaches 1.5 from the line. A point at 1.4 is hit and one at 1.6 is not.
    Op()->put_Width(2.0);
    VARIANT_BOOL hit = VARIANT_FALSE;
    EXPECT_EQ(Hit(line.Get(), {5, 1.4}, 1.0, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // The op first puts its own width on the pen, reads it back, widens it for the one test and
    // then puts 2 back. The order matters because the pen belongs to the canvas and outlives the
    // query.
    EXPECT_THAT(canvas->CallsOf({"Pen.get_Width", "Pen.put_Width", "HitTestStroke"}),
                ElementsAre("Pen.put_Width(2)", "Pen.get_Width", "Pen.put_Width(3)",
                            "HitTestStroke((5 1.4), line)", "Pen.put_Width(2)"));
    EXPECT_EQ(canvas->Pen().State().width, 2.0);

    // A miss must also overwrite the VARIANT_TRUE left by the first query and put the width back.
    EXPECT_EQ(Hit(line.Get(), {5, 1.6}, 1.0, &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
    EXPECT_EQ(canvas->Pen().State().width, 2.0);
}

TEST_F(StrokeQueryTest, HitTestRestoresThePenWidthWhenTheTestFails) {
    Op()->put_Width(2.0);
    // Fails the first stroke test, which comes after the pen was widened to 3. Returning at once
    // there would leave the canvas with the wide pen.
    canvas->FailCall("HitTestStroke", 1, E_OUTOFMEMORY);
    VARIANT_BOOL hit = VARIANT_TRUE;
    EXPECT_EQ(Hit(line.Get(), {5, 0}, 1.0, &hit), E_OUTOFMEMORY);
    EXPECT_EQ(canvas->Pen().State().width, 2.0);
    // The last width written must be the restored one, so the state checked above comes from an
    // explicit put and not from a widening that was skipped.
    EXPECT_EQ(canvas->CallsOf({"Pen.put_Width"}).back(), "Pen.put_Width(2)");
}

TEST_F(StrokeQueryTest, AreaIsHitInsideWithoutAskingTheStroke) {
    VARIANT_BOOL hit = VARIANT_FALSE;
    // The centre is 5 units from each edge, so the hit comes from the area of the closed path and
    // not from its outline.
    EXPECT_EQ(Hit(box.Get(), {5, 5}, 0.5, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_THAT(canvas->CallsOf({"HitTestStroke"}), IsEmpty());
    // Outside the area the stroke decides.
    EXPECT_EQ(Hit(box.Get(), {10.7, 5}, 0.5, &hit), S_OK);
    // This point is 0.7 to the right of the edge x = 10. The single record belongs to this second
    // query, since the first one left none.
    EXPECT_THAT(canvas->CallsOf({"HitTestStroke"}), ElementsAre("HitTestStroke((10.7 5), box)"));
}

TEST_F(StrokeQueryTest, MultipathOutputIsHitPathByPath) {
    ComPtr<IZKRPath> far = Line({{0, 20}, {10, 20}}, "far");
    ComPtr<IZKRPath> near = Line({{0, 5}, {10, 5}}, "near");
    ComPtr<IZKRMultiPath> both = Multi({far, near});
    // The input line stays at y = 0, so a hit at y = 5 can come only from the effect's output,
    // which takes the input's place.
    EffectWithOutputs({ComPtr<IZKRGeometry>(both.Get())});
    VARIANT_BOOL hit = VARIANT_FALSE;
    EXPECT_EQ(Hit(line.Get(), {5, 5}, 0.5, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // Two tests for one query: the miss on the first path does not end the search, and the hit on
    // the second gives the answer.
    EXPECT_THAT(canvas->CallsOf({"HitTestStroke"}), ::testing::SizeIs(2));
    // y = 12 is 7 away from the near line and 8 from the far one, so both miss and the earlier
    // VARIANT_TRUE must be overwritten.
    EXPECT_EQ(Hit(line.Get(), {5, 12}, 0.5, &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
}

TEST_F(StrokeQueryTest, HitTestOfAnOpThatPaintsNothing) {
    Op()->put_Enabled(VARIANT_FALSE);
    // Starts as yes, so the op has to write the no itself even though it does nothing else.
    VARIANT_BOOL hit = VARIANT_TRUE;
    EXPECT_EQ(Hit(line.Get(), {5, 0}, 1.0, &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    ExpectReport("pbYesNo");
    // The op is still disabled here: the pointer checks come before the early way out for an op
    // that paints nothing.
    EXPECT_EQ(Hit(line.Get(), {5, 0}, 1.0, nullptr), E_POINTER);
    ExpectReport("piPath");
    EXPECT_EQ(Hit(nullptr, {5, 0}, 1.0, &hit), E_POINTER);
}

// --- outline ------------------------------------------------------------------------------

TEST_F(StrokeQueryTest, OutlineIsTheStrokeOfEachPath) {
    Op()->put_Width(4.0);
    Op()->put_Caps(zoltZKRCapsButt);
    ComPtr<IZKRMultiPath> outline = Multi({}, "outline");
    // The translation is only put on the canvas between push and pop. The outline is still
    // expected at x 0 to 10, not 3 to 13.
    const Trelmar::Transformation2D moved = Trelmar::Transformation2D::Translation(3, 0);
    ASSERT_EQ(op->QueryOutline(outline.Get(), canvas.Get(), line.Get(),
                               const_cast<Trelmar::Transformation2D*>(&moved)),
              S_OK);
    Trelmar::DRect bounds;
    outline->QueryBounds(&bounds);
    // Half of width 4 lies on each side of the line, giving y -2 to 2, and butt caps add nothing
    // at the ends, so x stays 0 to 10.
    EXPECT_EQ(bounds, Trelmar::DRect(0, -2, 10, 2));
    // ResetTransformation is in the filter so that the exact list also shows it was not called: a
    // given transformation is put, a null one leads to a reset.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "put_Transformation", "ResetTransformation",
                                 "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "put_Transformation([1 0 3; 0 1 0])",
                            "PopGraphicState"));
    ASSERT_EQ(op->QueryOutline(outline.Get(), canvas.Get(), line.Get(), nullptr), S_OK);
    LONG count = 0;
    outline->get_PathCount(&count);
    // The second outline is added to the one already in the multipath. A caller who wants a fresh
    // outline has to pass an empty one.
    EXPECT_EQ(count, 2);
    // The record spans both queries, so this one reset belongs to the second, with its null
    // transformation.
    EXPECT_THAT(canvas->CallsOf({"ResetTransformation"}), ElementsAre("ResetTransformation"));
}

TEST_F(StrokeQueryTest, OutlineWithoutAWidthIsHalfADeviceUnit) {
    // A width below zero is treated as no width at all, and its amount does not show in the
    // outline.
    Op()->put_Width(-3.0);
    Op()->put_Caps(zoltZKRCapsButt);
    canvas->Transformations().map = Trelmar::Transformation2D::Scaling(4, 4);
    ComPtr<IZKRMultiPath> outline = Multi({}, "outline");
    ASSERT_EQ(op->QueryOutline(outline.Get(), canvas.Get(), line.Get(), nullptr), S_OK);
    Trelmar::DRect bounds;
    outline->QueryBounds(&bounds);
    // One device unit is 1/4 here; the outline is half of it wide.
    EXPECT_DOUBLE_EQ(bounds.ymin, -0.0625);
    // Traced: scale 4 makes a device unit 0.25, half of that is a width of 0.125, and half the
    // width lies on each side of y = 0.
    EXPECT_DOUBLE_EQ(bounds.ymax, 0.0625);
}

TEST_F(StrokeQueryTest, OutlineFailuresAreReturned) {
    ComPtr<IZKRMultiPath> outline = Multi({}, "outline");
    canvas->FailCall("PushGraphicState", 1, E_OUTOFMEMORY);
    EXPECT_EQ(op->QueryOutline(outline.Get(), canvas.Get(), line.Get(), nullptr), E_OUTOFMEMORY);
    // Starts at -1 so that the zero is known to come from get_PathCount.
    LONG count = -1;
    outline->get_PathCount(&count);
    EXPECT_EQ(count, 0);
    Op()->put_Enabled(VARIANT_FALSE);
    // A disabled op reports success and adds no path, unlike the hit test, which answers S_FALSE
    // in that state.
    EXPECT_EQ(op->QueryOutline(outline.Get(), canvas.Get(), line.Get(), nullptr), S_OK);
    outline->get_PathCount(&count);
    EXPECT_EQ(count, 0);
    ExpectReport("piOutlinePath");
    EXPECT_EQ(op->QueryOutline(nullptr, canvas.Get(), line.Get(), nullptr), E_POINTER);
}

// --- bounds ---------------------------------------------------------------------------------

TEST_F(StrokeQueryTest, BoundsByPenKind) {
    Op()->put_Width(2.0);
    Op()->put_Caps(zoltZKRCapsButt);
    // The scale takes the line from 0..10 to 0..20. The width is not scaled with it, so the margin
    // stays half of 2, which is 1.
    canvas->Transformations().local = Trelmar::Transformation2D::Scaling(2, 2);
    // A plain pen reaches its margin beyond the device bounds on every side.
    EXPECT_EQ(Bounds(line.Get()), Trelmar::DRect(-1, -1, 21, 1));
    // A pen of kind 2 is measured by stroking: the butt caps end at the line.
    canvas->Pen().State().kind = 2;
    // Only the y range grows, by half the width. The plain pen above also added 1 at both ends of
    // the line.
    EXPECT_EQ(Bounds(line.Get()), Trelmar::DRect(0, -1, 20, 1));
    // One record for two queries: the plain pen's bounds were found without asking for the stroke
    // geometry.
    EXPECT_THAT(canvas->CallsOf({"Pen.QueryStrokeGeometry"}),
                ElementsAre("Pen.QueryStrokeGeometry(0)"));
    // Mitred joins reach the miter limit beyond a plain pen's geometry.
    canvas->Pen().State().kind = 0;
    Op()->put_Joins(zoltZKRJoinsMiter);
    Op()->put_MiterLimit(3.0);
    // Half the width times the miter limit is 1 * 3 = 3, added on each side of (0, 0)-(20, 0).
    EXPECT_EQ(Bounds(line.Get()), Trelmar::DRect(-3, -3, 23, 3));
}

TEST_F(StrokeQueryTest, BoundsOfAnEffectsOutputsAreTheirUnion) {
    Op()->put_Width(2.0);
    ComPtr<IZKRPath> a = Line({{0, 0}, {10, 0}}, "a");
    ComPtr<IZKRPath> b = Line({{20, 5}, {30, 5}}, "b");
    EffectWithOutputs({ComPtr<IZKRGeometry>(a.Get()), ComPtr<IZKRGeometry>(b.Get())});
    // With a margin of 1, a covers (-1, -1)-(11, 1) and b covers (19, 4)-(31, 6). Their union is
    // the expected rectangle.
    EXPECT_EQ(Bounds(line.Get()), Trelmar::DRect(-1, -1, 31, 6));
    // With nothing out of the effect the bounds are empty.
    EffectWithOutputs({});
    // Bounds starts from a non-empty rectangle, so the op must write the empty one itself.
    EXPECT_TRUE(Bounds(line.Get()).IsEmpty());
}

TEST_F(StrokeQueryTest, BoundsOfAnOpThatPaintsNothingAreEmpty) {
    Op()->put_Enabled(VARIANT_FALSE);
    EXPECT_TRUE(Bounds(line.Get()).IsEmpty());
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    ExpectReport("pRect");
    // A null rectangle is refused although the op is disabled and would have nothing to measure.
    EXPECT_EQ(op->QueryPathBounds(canvas.Get(), line.Get(), zoltZKRBoundsType(0), nullptr),
              E_POINTER);
}

// --- intersection test ---------------------------------------------------------------------

TEST_F(StrokeQueryTest, AreaCentreLineAnswersFirstAndTheCanvasDecidesTheRest) {
    // One row of the table. canvasAnswer is what the canvas is scripted to say, -1 for yes and 0
    // for no; canvasAsked tells whether the op may need that answer.
    struct Case {
        const char* name;
        Trelmar::DRect test;
        VARIANT_BOOL option;
        SHORT canvasAnswer;
        HRESULT expected;
        VARIANT_BOOL result;
        bool canvasAsked;
    };
    // The box is (0, 0)-(10, 10). In the two rows where the canvas must not be asked, its scripted
    // answer is the opposite of the expected result, so an op that asked it and believed it would
    // fail. An area at x 12 misses the box by 2, which leaves room for the stroke to reach it.
    const std::vector<Case> cases = {
        {"meets", {5, 5, 20, 20}, VARIANT_FALSE, 0, S_OK, VARIANT_TRUE, false},
        {"apart, the stroke may still reach",
         {12, 0, 20, 10},
         VARIANT_FALSE,
         -1,
         S_OK,
         VARIANT_TRUE,
         true},
        {"apart", {12, 0, 20, 10}, VARIANT_FALSE, 0, S_FALSE, VARIANT_FALSE, true},
        {"not inside", {5, 5, 20, 20}, VARIANT_TRUE, -1, S_FALSE, VARIANT_FALSE, false},
        {"inside, the stroke may still leave",
         {-5, -5, 15, 15},
         VARIANT_TRUE,
         0,
         S_FALSE,
         VARIANT_FALSE,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record must start empty for each row, since the last check counts the calls of this
        // row alone.
        canvas->ClearCalls();
        canvas->SetCall122Answer(c.canvasAnswer);
        ComPtr<IFiguronWrapper> test = Area(c.test);
        // Starts as no when asking for a meeting and as yes when asking for containment. Four of
        // the five rows need the op to turn the value round.
        VARIANT_BOOL result = c.option;
        EXPECT_EQ(Intersect(box.Get(), test.Get(), c.option, &result), c.expected);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(canvas->CallsOf({"Call122"}).size(), c.canvasAsked ? 1u : 0u);
    }
}

TEST_F(StrokeQueryTest, LineIsLeftToTheCanvas) {
    // The area crosses the line at x 5 to 6, yet the op does not settle this itself: an open line
    // has no area to test, so the canvas is asked.
    ComPtr<IFiguronWrapper> test = Area({5, -5, 6, 5});
    canvas->SetCall122Answer(-1);
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(Intersect(line.Get(), test.Get(), VARIANT_FALSE, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_THAT(canvas->CallsOf({"Call122"}), ElementsAre("Call122(test, 0.5, line, 0)"));
}

TEST_F(StrokeQueryTest, MultipathOutputDecidesAtTheFirstDecidingPath) {
    ComPtr<IZKRPath> left = Box({0, 0, 10, 10}, "left");
    ComPtr<IZKRPath> right = Box({20, 0, 30, 10}, "right");
    ComPtr<IZKRMultiPath> both = Multi({left, right});
    EffectWithOutputs({ComPtr<IZKRGeometry>(both.Get())});
    // Meets: the left square (a stored copy) leaves it to the canvas, the
    // right one is enough.
    ComPtr<IFiguronWrapper> touchesRight = Area({25, 5, 40, 40});
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(Intersect(line.Get(), touchesRight.Get(), VARIANT_FALSE, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // One call, for the left square. The right square overlaps the test area from (25, 5) to (30,
    // 10) and settles the question without the canvas. The names of the squares do not show
    // because the multipath holds copies.
    EXPECT_THAT(canvas->CallsOf({"Call122"}), ElementsAre("Call122(test, 0.5, path, 0)"));
    // Contains: the left square outside ends the test at once.
    ComPtr<IFiguronWrapper> holdsRight = Area({15, -5, 35, 15});
    // Drops the record of the first question so that the empty list below speaks of the second
    // only.
    canvas->ClearCalls();
    result = VARIANT_FALSE;
    // The left square, x 0 to 10, lies outside the area, which starts at x 15. One path outside is
    // enough for a no, although the right square would fit.
    EXPECT_EQ(Intersect(line.Get(), holdsRight.Get(), VARIANT_TRUE, &result), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_THAT(canvas->CallsOf({"Call122"}), IsEmpty());
}

TEST_F(StrokeQueryTest, EmptyEffectOutputFallsBackToTheGeometryInDeviceSpace) {
    // A path without points: the effect does give an output, but one with nothing to test.
    ComPtr<IZKRPath> empty;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, empty.Put()), S_OK);
    ComPtr<TestPenTemplateEffect> effect = EffectWithOutputs({ComPtr<IZKRGeometry>(empty.Get())});
    // Scaling by 2 separates the two spaces, so a fallback that forgot to transform the box would
    // miss the area at 15 to 19.
    canvas->Transformations().local = Trelmar::Transformation2D::Scaling(2, 2);
    // The test area lies inside the box as drawn (0..20 in device space), not
    // inside its own coordinates (0..10).
    ComPtr<IFiguronWrapper> test = Area({15, 15, 19, 19});
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(Intersect(box.Get(), test.Get(), VARIANT_FALSE, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // The canvas was asked about the empty output only, never about the box
    // in its own coordinates.
    EXPECT_THAT(canvas->CallsOf({"Call122"}), ElementsAre("Call122(test, 0.5, path, 0)"));

    // An effect with no output at all falls back the same way.
    EffectWithOutputs({});
    // Back to no, since the first query left a yes that could pass for the second one's answer.
    result = VARIANT_FALSE;
    EXPECT_EQ(Intersect(box.Get(), test.Get(), VARIANT_FALSE, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
}

TEST_F(StrokeQueryTest, IntersectionClipReachesTheTolerance) {
    // No outputs are scripted, because the test looks only at what the effect is given.
    ComPtr<TestPenTemplateEffect> effect = TestPenTemplateEffect::Create(0);
    Op()->putref_GeometricEffect(effect.Get());
    Op()->put_Width(2.0);
    canvas->SetVisibleBounds({0, 0, 100, 100});
    ComPtr<IFiguronWrapper> test = Area({5, -5, 6, 5});
    VARIANT_BOOL result = VARIANT_FALSE;
    // The answer is ignored on purpose; the query runs only to make the op apply the effect.
    Intersect(line.Get(), test.Get(), VARIANT_FALSE, &result);
    // ASSERT and not EXPECT, because the next check indexes the list.
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    // Half the width, then the request's tolerance of 0.5.
    EXPECT_EQ(effect->ApplyCalls()[0].clip, Trelmar::DRect(-1.5, -1.5, 101.5, 101.5));
}

TEST_F(StrokeQueryTest, IntersectionOfAnOpThatPaintsNothingKeepsTheCallersWord) {
    Op()->put_Enabled(VARIANT_FALSE);
    ComPtr<IFiguronWrapper> test = Area({5, 5, 20, 20});
    // result is read as well as written here: the op leaves the value as it is and chooses the
    // HRESULT from it, S_OK for yes and S_FALSE for no.
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(Intersect(box.Get(), test.Get(), VARIANT_FALSE, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    result = VARIANT_FALSE;
    EXPECT_EQ(Intersect(box.Get(), test.Get(), VARIANT_TRUE, &result), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
    // One check covers both pointers, so the report names both although only the test geometry is
    // null.
    ExpectReport("piTestPath && pbYesNo");
    EXPECT_EQ(Intersect(box.Get(), nullptr, VARIANT_FALSE, &result), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
