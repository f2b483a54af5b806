// The fill's queries through its request routine: hit tests, outlines,
// bounds and intersection tests, with and without a geometric effect.
#include "FillTestSupport.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// An effect that answers every Apply with the same scripted geometries and
// keeps the clips it was given (none: null was passed).
class ScriptedEffect : public ComObject<ScriptedEffect, IZKRGeometricEffect> {
public:
    // Read anew by each Apply, so a test may replace or clear the list between two queries and the
    // next query sees the change.
    std::vector<ComPtr<IZKRGeometry>> outputs;
    std::vector<std::optional<Trelmar::DRect>> clips;

    HRESULT Query3(LONG, ULONG*) override { return E_INVALIDARG; }
    HRESULT Apply(IZKRGeometry*, const Trelmar::DRect* clip, ICancelTracker*, double, double,
                  IZKRGeometryEnumerator** result) override {
        // The rectangle is copied because the caller's pointer need not outlive the call. An empty
        // optional keeps "no clip" apart from a clip that is an empty rectangle.
        clips.push_back(clip ? std::optional<Trelmar::DRect>(*clip) : std::nullopt);
        return zolt::engine::CreateGeometryEnumerator(outputs, result);
    }
    // The pair grows a clip to the factor times its size, plus the value on each side. A width of
    // 100 becomes 150, which is 25 more a side; with the value of 2 the edges 0 and 100 move to
    // -27 and 127.
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1.5;
        *value = 2.0;
        return S_OK;
    }
    HRESULT Scale(double) override { return S_OK; }
};

class FillOpQuery : public FillOpTest {
protected:
    void SetUp() override {
        FillOpTest::SetUp();
        // The square lies at {5 5 25 25} in device space.
        const Trelmar::Transformation2D local(2, 0, 5, 0, 2, 5);
        canvas->put_Transformation(&local);
        canvas->SetVisibleBounds({0, 0, 100, 100});
        fill->putref_Pattern(hatch->Pattern());
        // The setters above reach the canvas too, so the record is emptied last and the tests see
        // only the calls their own queries make.
        canvas->ClearCalls();
    }

    // Pieces in device space, at x 40..50 and 60..70.
    void UseScriptedEffect() {
        // One output is a multipath and the other a plain path, so a query has to handle both
        // kinds and look inside the multipath. The coordinates count as they stand: the canvas's
        // doubling is not applied to effect output.
        scripted->outputs = {
            MakeMultiPath({MakeSquare(40, 0, 10).Get(), MakeSquare(60, 0, 10).Get()})
                .As<IZKRGeometry>(),
            MakeSquare(80, 0, 10).As<IZKRGeometry>()};
        fill->putref_GeometricEffect(scripted.Get());
    }

    // The point and the tolerance are in device units, the square in its own coordinates. The
    // result goes in as well as out, because some queries leave it as the caller set it.
    HRESULT Hit(double x, double y, double tolerance, VARIANT_BOOL* result) {
        Trelmar::DPoint point{x, y};
        return fill->HitTestPath(&point, tolerance, canvas.Get(), square.Get(), result);
    }

    // The test path is in device units, while the tested path is in its own coordinates and goes
    // through the canvas's transformation. A null path stands for the fixture's square.
    HRESULT Intersect(IZKRPath* test, short option, VARIANT_BOOL* result, IZKRPath* path = nullptr,
                      double tolerance = 0.0) {
        const ComPtr<IFiguronWrapper> wrapper =
            ZKR::ConvertToFiguronWrapper(test, VARIANT_TRUE, 0.01);
        // EXPECT rather than ASSERT, since the ASSERT macros return without a value and so cannot
        // be used in a function that returns an HRESULT.
        EXPECT_TRUE(wrapper);
        return fill->IntersectTestPath(wrapper.Get(), tolerance, canvas.Get(),
                                       path ? path : square.Get(), option, result);
    }

    ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    ComPtr<ScriptedEffect> scripted = MakeComObject<ScriptedEffect>();
};

TEST_F(FillOpQuery, HitTestsTheAreaInDeviceUnits) {
    struct Case {
        const char* name;
        double x, y, tolerance;
        HRESULT code;
        VARIANT_BOOL result;
    };
    // The right edge is at 25 in device space: 26 is 1 away and within 1.5, 27 is 2 away and
    // misses. The point (15, 15) would lie outside the square's own {0 0 10 10}, so the first row
    // also proves the mapping.
    const Case cases[] = {
        {"inside", 15, 15, 0, S_OK, VARIANT_TRUE},
        {"outside", 40, 40, 0, S_FALSE, VARIANT_FALSE},
        {"within the tolerance of the edge", 26, 15, 1.5, S_OK, VARIANT_TRUE},
        {"beyond the tolerance", 27, 15, 1.5, S_FALSE, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the check below shows that the
        // query writes its answer on a miss as well.
        VARIANT_BOOL result = 7;
        EXPECT_EQ(Hit(c.x, c.y, c.tolerance, &result), c.code) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST_F(FillOpQuery, ADisabledFillOrOneWithoutPatternAnswersFromTheUntouchedResult) {
    for (int step = 0; step < 2; ++step) {
        // First disabled, then enabled without pattern.
        fill->put_Enabled(step == 0 ? VARIANT_FALSE : VARIANT_TRUE);
        if (step == 1)
            fill->putref_Pattern(nullptr);
        // (15, 15) is inside the square and a real test would hit. S_FALSE here and S_OK below
        // show that the code is derived from whatever value the caller put in.
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(Hit(15, 15, 0, &result), S_FALSE) << step;
        result = VARIANT_TRUE;
        EXPECT_EQ(Hit(15, 15, 0, &result), S_OK) << step;
        EXPECT_EQ(result, VARIANT_TRUE) << step;
        Trelmar::DRect bounds(1, 2, 3, 4);
        EXPECT_EQ(fill->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), &bounds),
                  S_OK);
        // S_OK does not mean the bounds were written: a caller that needs a defined rectangle here
        // has to set it first.
        EXPECT_EQ(bounds, Trelmar::DRect(1, 2, 3, 4)) << step;
    }
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(FillOpQuery, HitTestsTheEffectOutputAndStopsAtTheFirstHit) {
    UseScriptedEffect();
    VARIANT_BOOL result = VARIANT_FALSE;
    // The square itself is not tested, only what the effect made of it.
    EXPECT_EQ(Hit(15, 5, 0, &result), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
    // The clip is the visible rectangle grown by the effect's pair; the hit
    // tolerance adds nothing to it.
    ASSERT_THAT(scripted->clips, SizeIs(1));
    EXPECT_EQ(scripted->clips[0], Trelmar::DRect(-27, -27, 127, 127));

    // 65 falls in the second path of the multipath and 85 in the separate second output, so the
    // walk must go on past a miss both within a piece and from piece to piece.
    EXPECT_EQ(Hit(65, 5, 0, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(Hit(85, 5, 0, &result), S_OK);
    EXPECT_EQ(canvas->Transformations().local, Trelmar::Transformation2D(2, 0, 5, 0, 2, 5));
}

TEST_F(FillOpQuery, OutlineWithoutEffectIsThePathInItsOwnCoordinates) {
    const ComPtr<IZKRMultiPath> outline = MakeMultiPath({});
    // Differs from the canvas's own transformation. It is put on the canvas during the query, yet
    // the outline is not scaled by it: the bounds stay {0 0 10 10} and do not become {0 0 30 30}.
    Trelmar::Transformation2D transformation(3, 0, 0, 0, 3, 0);
    EXPECT_EQ(fill->QueryOutline(outline.Get(), canvas.Get(), square.Get(), &transformation), S_OK);
    Trelmar::DRect bounds;
    outline->QueryBounds(&bounds);
    EXPECT_EQ(bounds, Trelmar::DRect(0, 0, 10, 10));
    EXPECT_THAT(CallsOf({"PushGraphicState", "put_Transformation", "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "put_Transformation([3 0 0; 0 3 0])",
                            "PopGraphicState"));
    // The record holds a single put_Transformation, so it is the pop that brings the old
    // transformation back.
    EXPECT_EQ(canvas->Transformations().local, Trelmar::Transformation2D(2, 0, 5, 0, 2, 5));

    canvas->FailCall("PushGraphicState", 1, E_OUTOFMEMORY);
    EXPECT_EQ(fill->QueryOutline(outline.Get(), canvas.Get(), square.Get(), &transformation),
              E_OUTOFMEMORY);
}

TEST_F(FillOpQuery, OutlineWithEffectIsTheWholeDeviceSpaceOutput) {
    const ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(1, 0);
    fill->putref_GeometricEffect(effect.Get());
    const ComPtr<IZKRMultiPath> outline = MakeMultiPath({});
    // Takes the square to {5 5 25 25}, since 2 x 10 + 5 = 25, before the effect sees it. The
    // effect's offset of 1 in x then gives {6 5 26 25}.
    Trelmar::Transformation2D transformation(2, 0, 5, 0, 2, 5);
    EXPECT_EQ(fill->QueryOutline(outline.Get(), canvas.Get(), square.Get(), &transformation), S_OK);
    ASSERT_THAT(effect->ApplyCalls(), SizeIs(1));
    EXPECT_FALSE(effect->ApplyCalls()[0].clip);  // the whole geometry
    EXPECT_EQ(effect->ApplyCalls()[0].bounds, Trelmar::DRect(5, 5, 25, 25));
    Trelmar::DRect bounds;
    outline->QueryBounds(&bounds);
    EXPECT_EQ(bounds, Trelmar::DRect(6, 5, 26, 25));
}

TEST_F(FillOpQuery, BoundsAreMappedAndStartFromEmpty) {
    // Far from the square on purpose of the check: if the query joined its answer to the incoming
    // rectangle, the result would start at -100 instead of 5.
    Trelmar::DRect bounds(-100, -100, -90, -90);
    EXPECT_EQ(fill->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), &bounds),
              S_OK);
    EXPECT_EQ(bounds, Trelmar::DRect(5, 5, 25, 25));

    // Through an effect: the union of every piece, with no clip.
    UseScriptedEffect();
    bounds = Trelmar::DRect(-100, -100, -90, -90);
    EXPECT_EQ(fill->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(1), &bounds),
              S_OK);
    EXPECT_EQ(bounds, Trelmar::DRect(40, 0, 90, 10));
    ASSERT_THAT(scripted->clips, SizeIs(1));
    EXPECT_FALSE(scripted->clips[0]);

    // No pieces at all: empty.
    scripted->outputs.clear();
    // The rectangle still holds {40 0 90 10} from the query above, so an empty one proves it was
    // reset. A disabled fill, by contrast, leaves it alone.
    EXPECT_EQ(fill->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), &bounds),
              S_OK);
    EXPECT_TRUE(bounds.IsEmpty());
}

TEST_F(FillOpQuery, IntersectionByOption) {
    struct Case {
        const char* name;
        ComPtr<IZKRPath> test;
        // 0 asks whether the two areas meet, 1 whether the test path contains the filled one.
        short option;
        HRESULT code;
        VARIANT_BOOL result;
    };
    // The square is {5 5 25 25} here. The last row's {10 10 20 20} overlaps it but does not
    // contain it, so option 0 would have answered true.
    const Case cases[] = {
        {"meets", MakeSquare(20, 20, 10), 0, S_OK, VARIANT_TRUE},
        {"apart", MakeSquare(40, 40, 10), 0, S_FALSE, VARIANT_FALSE},
        {"contains it", MakeSquare(0, 0, 50), 1, S_OK, VARIANT_TRUE},
        {"does not contain it", MakeSquare(10, 10, 10), 1, S_FALSE, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        VARIANT_BOOL result = 7;
        EXPECT_EQ(Intersect(c.test.Get(), c.option, &result), c.code) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST_F(FillOpQuery, IntersectionWalksTheEffectOutputUntilTheAnswerIsKnown) {
    UseScriptedEffect();
    VARIANT_BOOL result = VARIANT_FALSE;
    // Meets the second path of the multipath: the last piece is not needed.
    EXPECT_EQ(Intersect(MakeSquare(62, 2, 2).Get(), 0, &result, nullptr, 4.0), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // The clip takes the test's tolerance as well: 100 x 0.25 + 2 + 4 a side.
    EXPECT_EQ(scripted->clips.back(), Trelmar::DRect(-31, -31, 131, 131));

    // Contains all three pieces; then one piece outside makes it false.
    EXPECT_EQ(Intersect(MakeSquare(30, -10, 70).Get(), 1, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // The test square ends at x 75. It holds the pieces at 40..50 and 60..70 but not the one at
    // 80..90, so for option 1 the walk has to reach the last piece.
    EXPECT_EQ(Intersect(MakeSquare(30, -10, 45).Get(), 1, &result), S_FALSE);
    EXPECT_EQ(result, VARIANT_FALSE);
}

TEST_F(FillOpQuery, IntersectionFlattensCurvesOnACopy) {
    ComPtr<IZKRPath> curved = MakeSquare(0, 0, 10);
    const Trelmar::DPoint c1{12, 12}, c2{14, 14}, end{0, 10};
    curved->SetEmpty();
    curved->MoveToXY(0, 0);
    curved->LineToXY(10, 0);
    // The curve's middle is (11, 11), or (27, 27) on the device, so it takes in the test square
    // {20 20 25 25}. A straight line between its ends would pass through (15, 15) and miss it.
    curved->BezierTo(&c1, &c2, &end);
    curved->CloseFigure();
    // With this name the log would read "FlattenPath(curved)" if the caller's path itself were
    // flattened.
    canvas->Name(curved.Get(), "curved");
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(Intersect(MakeSquare(20, 20, 5).Get(), 0, &result, curved.Get()), S_OK);
    EXPECT_THAT(CallsOf({"FlattenPath"}), ElementsAre("FlattenPath(path)"));
    EXPECT_EQ(curved->HasCurves(nullptr), S_OK);  // the caller's path keeps its curves
}

TEST_F(FillOpQuery, IntersectionLeavesTheCallersPathAloneUnderASingularTransformation) {
    // Every point maps on to one line: there is no way back.
    const Trelmar::Transformation2D flat(1, 1, 0, 1, 1, 0);
    // The determinant is 1 x 1 - 1 x 1 = 0: (3, 7) and (5, 5) both land on (10, 10). A path mapped
    // in place could not be restored by an inverse.
    canvas->put_Transformation(&flat);
    VARIANT_BOOL result = VARIANT_FALSE;
    // The return code is left unchecked, as only the state of the square matters here.
    Intersect(MakeSquare(5, 5, 4).Get(), 0, &result);
    Trelmar::DRect bounds;
    square->QueryBounds(&bounds);
    EXPECT_EQ(bounds, Trelmar::DRect(0, 0, 10, 10));
}

TEST_F(FillOpQuery, EffectOutputOfAnotherKindIsRefused) {
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    const Trelmar::DPoint p{1, 1};
    points->Query26(&p, 1);
    scripted->outputs = {points.As<IZKRGeometry>()};
    fill->putref_GeometricEffect(scripted.Get());
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(Hit(1, 1, 0, &result), ZKR_E_UNSUPPORTEDGEOMETRY);
    // The kind of the piece is found out after the push, so the refusal still has to pop.
    EXPECT_THAT(CallsOf({"PushGraphicState", "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "PopGraphicState"));
}

TEST_F(FillOpQuery, EffectFailuresAreReturned) {
    const ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    fill->putref_GeometricEffect(effect.Get());
    effect->ScriptApply(E_ABORT);
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(Hit(15, 15, 0, &result), E_ABORT);
    // A success without output is its own answer.
    effect->ScriptApply(S_FALSE);
    EXPECT_EQ(Hit(15, 15, 0, &result), S_FALSE);
    // The effect runs before the canvas state is pushed, so neither early return has anything to
    // undo.
    EXPECT_THAT(CallsOf({"PushGraphicState"}), IsEmpty());
}

}  // namespace
}  // namespace ZKRTest
