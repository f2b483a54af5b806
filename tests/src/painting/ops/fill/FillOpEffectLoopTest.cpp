// The fill's roads through a geometric effect: what the effect is given
// (device-space geometry, the clip grown by the folded inflate pairs, the
// tracker, the painting position, the tolerance), how its output is painted,
// the inflate pair itself and the snap geometry.
#include "FillTestSupport.h"
#include "support/SnapSystemDouble.h"

namespace ZKRTest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// Fixture whose canvas, effect and pattern each leave a distinct trace in the numbers: the canvas
// maps x to 2x + 5, the effect moves its input by 1 in x, and the inflate pairs widen the clip.
// The tests tell from a bounding box which steps ran and in what order.
class FillOpEffectLoop : public FillOpTest {
protected:
    void SetUp() override {
        FillOpTest::SetUp();
        const Trelmar::Transformation2D local(2, 0, 5, 0, 2, 5);
        canvas->put_Transformation(&local);
        canvas->SetVisibleBounds({0, 0, 100, 100});
        effect->SetOffset(1, 0);
        effect->SetInflateCoefs(1.5, 2.0);
        // The pattern writes its fills into the canvas's own call log, so one list shows their
        // order relative to the canvas's state calls.
        gradient->LogTo(canvas.Get());
        fill->putref_Pattern(gradient->Pattern());
        fill->putref_GeometricEffect(effect.Get());
        // The soft edge reaches its radius, 3, beyond the fill.
        fill->SetFillEffect(TestFillEffect::Create(zoltZKRFillEffectSoftedge, 3.0)->Effect());
        canvas->ClearCalls();
    }

    ICancelTracker* CanvasTracker() {
        ComPtr<ICancelTracker> tracker;
        canvas->get_CancelTracker(tracker.Put());
        return tracker.Get();  // the canvas keeps its own reference
    }

    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    ComPtr<TestCustomPattern> gradient = TestCustomPattern::Create();
};

// (1, 0), then the effect's (1.5, 2): (1.5, 2); then the fill effect's (1, 3): (1.5, 5).
// The visible {0 0 100 100} grows by 100 x 0.25 + 5 on each side.
const Trelmar::DRect c_FoldedClip{-30, -30, 130, 130};

TEST_F(FillOpEffectLoop, PathGoesToTheEffectInDeviceSpaceWithTheFoldedClip) {
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 7.5), S_OK);
    ASSERT_THAT(effect->ApplyCalls(), SizeIs(1));
    const ZKR::EffectApplyCall& call = effect->ApplyCalls()[0];
    // The square {0 0 10 10} through 2x + 5 gives {5 5 25 25}. The effect then adds its offset of
    // 1 in device units, not scaled by the canvas, which makes the painted path {6 5 26 25}.
    EXPECT_EQ(call.bounds, Trelmar::DRect(5, 5, 25, 25));
    ASSERT_TRUE(call.clip);
    // A factor of 1.5 widens the 100 units by 50, so 25 on each side, and the value 5 adds to
    // that: 0 - 30 and 100 + 30.
    EXPECT_EQ(*call.clip, c_FoldedClip);
    EXPECT_EQ(call.position, 7.5);
    EXPECT_EQ(call.tolerance, 0.5);
    EXPECT_EQ(call.tracker, CanvasTracker());
    // The output is painted in device space, and the transformation comes back.
    EXPECT_THAT(CallsOf({"PushGraphicState", "ResetTransformation", "CustomPattern.FillPath",
                         "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "ResetTransformation",
                            "CustomPattern.FillPath(path {6 5 26 25})", "PopGraphicState"));
    EXPECT_EQ(canvas->Transformations().local, Trelmar::Transformation2D(2, 0, 5, 0, 2, 5));

    double factor = 0.0, value = 0.0;
    EXPECT_EQ(fill->QueryInflateCoefs(0.0, &factor, &value), S_OK);
    EXPECT_EQ(factor, 1.5);
    EXPECT_EQ(value, 5.0);
}

TEST_F(FillOpEffectLoop, InflatePairFoldsOnlyWhatAnEnabledFillWithAPatternHas) {
    struct Case {
        const char* name;
        bool enabled;
        bool pattern;
        bool fillEffect;
        double factor;
        double value;
    };
    const Case cases[] = {
        {"effect and fill effect", true, true, true, 1.5, 5.0},
        {"effect alone", true, true, false, 1.5, 2.0},
        {"disabled", false, true, true, 1.0, 0.0},
        {"no pattern", true, false, true, 1.0, 0.0},
    };
    const ComPtr<TestFillEffect> softEdge = TestFillEffect::Create(zoltZKRFillEffectSoftedge, 3.0);
    for (const Case& c : cases) {
        fill->put_Enabled(c.enabled ? VARIANT_TRUE : VARIANT_FALSE);
        fill->putref_Pattern(c.pattern ? gradient->Pattern() : nullptr);
        fill->SetFillEffect(c.fillEffect ? softEdge->Effect() : nullptr);
        // Both start at values no row expects, so the pair (1, 0) for a disabled or patternless
        // fill proves that the outputs were written.
        double factor = 0.0, value = -1.0;
        // The first argument does not enter the result here: 3.14 yields the same (1.5, 5) as 0.0
        // does in the test above.
        EXPECT_EQ(fill->QueryInflateCoefs(3.14, &factor, &value), S_OK) << c.name;
        EXPECT_EQ(factor, c.factor) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    // The fill effect's factor scales what came before it.
    softEdge->SetInflateCoefs(2.0, 1.0);
    fill->put_Enabled(VARIANT_TRUE);
    fill->putref_Pattern(gradient->Pattern());
    // The fill keeps a copy of the effect it is given, so the new pair takes hold through this
    // call. The factors multiply, 1.5 x 2 = 3, and the fill effect's factor also scales the 2
    // already collected before its own 1 is added.
    fill->SetFillEffect(softEdge->Effect());
    double factor = 0.0, value = 0.0;
    fill->QueryInflateCoefs(0.0, &factor, &value);
    EXPECT_EQ(factor, 3.0);
    EXPECT_EQ(value, 5.0);  // 2 x 2 + 1
}

TEST_F(FillOpEffectLoop, EffectOfAnUntransformedCanvasGetsThePathItself) {
    canvas->ResetTransformation();
    canvas->OfferCancelTracker(false);
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    ASSERT_THAT(effect->ApplyCalls(), SizeIs(1));
    // Compares pointers, not shapes: with an identity transformation the caller's path is passed
    // on and no transformed copy is made.
    EXPECT_EQ(effect->ApplyCalls()[0].geometry, square.Get());
    EXPECT_EQ(effect->ApplyCalls()[0].tracker, nullptr);
}

TEST_F(FillOpEffectLoop, MultiPathGoesThroughTheEffectAtPositionZero) {
    const ComPtr<IZKRMultiPath> multi = MakeMultiPath({square.Get(), MakeSquare(20, 0, 10).Get()});
    EXPECT_EQ(fill->PaintMultiPath(canvas.Get(), multi.Get()), S_OK);
    ASSERT_THAT(effect->ApplyCalls(), SizeIs(1));
    EXPECT_EQ(effect->ApplyCalls()[0].geometryType, zoltZKRGeometryTypeMultiPath);
    // The parts {0 0 10 10} and {20 0 30 10} span {0 0 30 10}, which 2x + 5 turns into {5 5 65
    // 25}. One Apply call receives the whole multipath rather than one for each part.
    EXPECT_EQ(effect->ApplyCalls()[0].bounds, Trelmar::DRect(5, 5, 65, 25));
    EXPECT_EQ(effect->ApplyCalls()[0].position, 0.0);
    EXPECT_THAT(CallsOf({"CustomPattern.FillMultiPath"}),
                ElementsAre("CustomPattern.FillMultiPath(multipath {6 5 66 25})"));
}

TEST_F(FillOpEffectLoop, AFailingPieceDoesNotEndThePaint) {
    // The pattern's fill fails here, after the effect has delivered its output. Such a failure is
    // dropped and the paint reports S_OK, unlike a failure of Apply itself in the next test.
    gradient->ScriptFill(E_FAIL);
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    EXPECT_THAT(CallsOf({"CustomPattern.FillPath"}), SizeIs(1));
}

TEST_F(FillOpEffectLoop, EffectAndCanvasFailuresAreReturned) {
    effect->ScriptApply(E_ABORT);
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), E_ABORT);
    // The effect runs before the canvas state is pushed, so a failing Apply leaves nothing to pop.
    EXPECT_THAT(CallsOf({"PushGraphicState"}), IsEmpty());

    // A success without output paints nothing.
    effect->ScriptApply(S_FALSE);
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    EXPECT_THAT(CallsOf({"PushGraphicState", "CustomPattern.FillPath"}), IsEmpty());

    effect->ClearScripts();
    // With the push refused there is no saved state, so the paint stops there: the transformation
    // must not be reset and no pop may follow.
    canvas->FailCall("PushGraphicState", 1, E_OUTOFMEMORY);
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), E_OUTOFMEMORY);
    EXPECT_THAT(CallsOf({"ResetTransformation", "PopGraphicState", "CustomPattern.FillPath"}),
                IsEmpty());
}

TEST_F(FillOpEffectLoop, TextOutlinesGoThroughTheEffectOneByOne) {
    SetText({MakeSquare(0, 0, 4), MakeSquare(6, 0, 4)});
    EXPECT_EQ(fill->PaintText(canvas.Get()), S_OK);
    ASSERT_THAT(effect->ApplyCalls(), SizeIs(2));
    // The outlines are taken as the canvas hands them out, without its transformation: mapped
    // through 2x + 5 the first would be {5 5 13 13}. Both are painted inside one push and pop.
    EXPECT_EQ(effect->ApplyCalls()[0].bounds, Trelmar::DRect(0, 0, 4, 4));
    EXPECT_EQ(effect->ApplyCalls()[1].bounds, Trelmar::DRect(6, 0, 10, 4));
    EXPECT_EQ(*effect->ApplyCalls()[1].clip, c_FoldedClip);
    EXPECT_EQ(effect->ApplyCalls()[1].position, 0.0);
    EXPECT_THAT(CallsOf({"PushGraphicState", "ResetTransformation", "CustomPattern.FillPath",
                         "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "ResetTransformation",
                            "CustomPattern.FillPath(path {1 0 5 4})",
                            "CustomPattern.FillPath(path {7 0 11 4})", "PopGraphicState"));

    // A failing Apply ends the walk with its code.
    effect->ScriptApply(ZKR_E_CANCELED);
    canvas->ClearCalls();
    EXPECT_EQ(fill->PaintText(canvas.Get()), ZKR_E_CANCELED);
    EXPECT_THAT(CallsOf({"CustomPattern.FillPath"}), IsEmpty());
    ClearText();

    // Without a current text the canvas's failure is the answer.
    effect->ClearScripts();
    EXPECT_EQ(fill->PaintText(canvas.Get()), E_UNEXPECTED);
}

class FillOpSnap : public FillOpEffectLoop {
protected:
    void SetUp() override {
        FillOpEffectLoop::SetUp();
        snap->putref_ZKRCanvas(canvas.Get());
        snap->putref_CancelTracker(tracker.Get());
    }
    void TearDown() override {
        snap->putref_ZKRCanvas(nullptr);
        FillOpEffectLoop::TearDown();
    }

    ComPtr<zolt::test::SnapSystemDouble> snap = zolt::test::SnapSystemDouble::Create();
    // This initializer runs during construction, before SetUp, and can use the canvas because base
    // class members are initialized first.
    ComPtr<ICancelTracker> tracker = [this] {
        ComPtr<ICancelTracker> t;
        canvas->get_CancelTracker(t.Put());
        return t;
    }();
};

TEST_F(FillOpSnap, StoresTheEffectOutputOfThePathInItsOwnCoordinates) {
    VARIANT_BOOL handled = VARIANT_FALSE;
    EXPECT_EQ(fill->VisualSnapPath(snap.Get(), square.Get(), &handled), S_OK);
    EXPECT_EQ(handled, VARIANT_TRUE);
    ASSERT_THAT(effect->ApplyCalls(), SizeIs(1));
    // Snapping works in the path's own coordinates: although the canvas maps x to 2x + 5, the
    // effect receives the square itself, and its offset of 1 gives {1 0 11 10}. The clip is the
    // same as when painting.
    EXPECT_EQ(effect->ApplyCalls()[0].geometry, square.Get());
    EXPECT_EQ(*effect->ApplyCalls()[0].clip, c_FoldedClip);
    EXPECT_EQ(effect->ApplyCalls()[0].tracker, tracker.Get());
    EXPECT_THAT(snap->DescribeObjects(), ElementsAre("path {1 0 11 10}"));
    EXPECT_EQ(snap->WorldPathCount(), 0);
}

TEST_F(FillOpSnap, HandlesNothingWhenDisabledOrWithoutEffect) {
    VARIANT_BOOL handled = VARIANT_FALSE;
    fill->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(fill->VisualSnapPath(snap.Get(), square.Get(), &handled), S_FALSE);
    fill->put_Enabled(VARIANT_TRUE);
    fill->putref_GeometricEffect(nullptr);
    EXPECT_EQ(fill->VisualSnapPath(snap.Get(), square.Get(), &handled), S_FALSE);
    EXPECT_EQ(handled, VARIANT_FALSE);
    EXPECT_THAT(snap->DescribeObjects(), IsEmpty());

    // A snap system without canvas is refused.
    snap->putref_ZKRCanvas(nullptr);
    ExpectReport("ipCanvas && ipPath");
    EXPECT_EQ(fill->VisualSnapPath(snap.Get(), square.Get(), &handled), E_POINTER);
}

TEST_F(FillOpSnap, ReturnsTheFirstFailure) {
    VARIANT_BOOL handled = VARIANT_FALSE;
    effect->ScriptApply(E_ABORT);
    EXPECT_EQ(fill->VisualSnapPath(snap.Get(), square.Get(), &handled), E_ABORT);
    effect->ClearScripts();
    // Apply succeeds this time and the failure comes from storing its output, so handled must stay
    // false although the effect has run.
    snap->FailNextAddSnapGeometry(E_OUTOFMEMORY);
    EXPECT_EQ(fill->VisualSnapPath(snap.Get(), square.Get(), &handled), E_OUTOFMEMORY);
    EXPECT_EQ(handled, VARIANT_FALSE);
}

}  // namespace
}  // namespace ZKRTest
