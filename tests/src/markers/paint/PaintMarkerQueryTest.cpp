// The paint marker's queries: hit and intersection tests at a point, bounds
// with and without a transformation, the outline, the bounds estimate and
// the inflate pair.
#include <cmath>

#include "PaintMarkerTestSupport.h"
#include "engine/canvas/IZKRTransformationChain.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

// Runs the marker's queries against an effect that turns a point into a square of half size 5, and
// compares the answers with results worked out by hand. Tests about shape first swap in a paint
// symbol that judges real geometry; tests about the estimate and the inflate pair keep the
// fixture's logging fill, whose factor and value they can set. For hit tests the point goes into
// the canvas's transformation chain before the marker is asked, because the answer follows that
// record and not the point passed to the marker.
class PaintMarkerQueryTest : public PaintMarkerTest {
protected:
    // A paint symbol whose fill answers from the geometry itself.
    void UseRealFill() {
        // The swap must come before MakeDrawable, which hands whatever paint holds at that moment
        // to the marker.
        paint = SolidFillSymbol();
        MakeDrawable();
    }
    void PlaceHitTest(Trelmar::DPoint point, double tolerance) {
        ZKRChainQueryRecord record;
        record.kind = 1;
        record.point = point;
        record.tolerance = tolerance;
        canvas->Chain().Query7(&record);
    }
    void PlaceIntersectionTest(IFiguronWrapper* test, double tolerance) {
        ZKRChainQueryRecord record;
        record.kind = 2;
        // A shape test has no point. Comparisons such as less-than are false for NaN, so code that
        // read the point by mistake would find it inside no rectangle.
        record.point = {std::nan(""), std::nan("")};
        record.test = test;
        record.tolerance = tolerance;
        canvas->Chain().Query7(&record);
    }
    SHORT Hit(Trelmar::DPoint point, HRESULT expected) {
        PlaceHitTest(point, 0.0);
        // Stays at (0, 0) in every call, so a hit at (22, 12) can only come from the chain's
        // record.
        Trelmar::DPoint unused{0, 0};
        Trelmar::DPoint at{20, 10};
        // Neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the flag
        // unwritten fails the caller's comparison.
        SHORT hit = -7;
        EXPECT_EQ(marker->HitTestMarker(&unused, 0.0, canvas.Get(), &at, nullptr, 0, &hit),
                  expected);
        return hit;
    }
};

// The marker at (20, 10) is the square (15, 5, 25, 15).
TEST_F(PaintMarkerQueryTest, AHitTestAsksThePaintSymbolAboutTheEffectsSquare) {
    UseRealFill();
    EXPECT_EQ(Hit({22, 12}, S_OK), VARIANT_TRUE);
    // Offset (4, -4) from the centre is about 5.7 away, so a circle of radius 5 would miss where
    // the square hits.
    EXPECT_EQ(Hit({24, 6}, S_OK), VARIANT_TRUE);
    // A miss on a drawable marker is still S_OK.
    EXPECT_EQ(Hit({27, 10}, S_OK), VARIANT_FALSE);
    EXPECT_EQ(Hit({0, 0}, S_OK), VARIANT_FALSE);
}

TEST_F(PaintMarkerQueryTest, OnAScaledCanvasTheHitIsTestedInDeviceSpace) {
    UseRealFill();
    const Trelmar::Transformation2D scale = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_Transformation(&scale);
    // The effect's square about the device point (40, 20) is (35, 15, 45, 25).
    EXPECT_EQ(Hit({44, 24}, S_OK), VARIANT_TRUE);
    // The half size stays 5 device units. Had the square grown with the canvas it would reach x =
    // 50 and this point would hit.
    EXPECT_EQ(Hit({46, 20}, S_OK), VARIANT_FALSE);
    EXPECT_EQ(Hit({20, 10}, S_OK), VARIANT_FALSE);
}

TEST_F(PaintMarkerQueryTest, AMarkerThatIsNotDrawableIsNeverHit) {
    UseRealFill();
    marker->putref_GeometricEffect(nullptr);
    // The tested point is the marker's own centre, which would be a hit if the marker could be
    // drawn. The flag is still written, as VARIANT_FALSE.
    EXPECT_EQ(Hit({20, 10}, S_FALSE), VARIANT_FALSE);
    MakeDrawable();
    // Effect and paint symbol are both set again here; the answer 1 in place of the fixture's 2 is
    // enough to make the marker not drawable.
    effect->ScriptQuery3(1);
    EXPECT_EQ(Hit({20, 10}, S_FALSE), VARIANT_FALSE);
}

TEST_F(PaintMarkerQueryTest, AHitTestWithoutAResultFlagIsRefused) {
    UseRealFill();
    Trelmar::DPoint point{20, 10};
    ExpectReport("pbHit");
    EXPECT_EQ(marker->HitTestMarker(&point, 0.0, canvas.Get(), &point, nullptr, 0, nullptr),
              E_POINTER);
    // One check covers both pointers, so a null position alone brings up the report that names the
    // two.
    ExpectReport("pTestPoint && pMarkerPosition");
    SHORT hit = 0;
    EXPECT_EQ(marker->HitTestMarker(&point, 0.0, canvas.Get(), nullptr, nullptr, 0, &hit),
              E_POINTER);
    ExpectReport("piCanvas");
    EXPECT_EQ(marker->HitTestMarker(&point, 0.0, nullptr, &point, nullptr, 0, &hit), E_POINTER);
}

TEST_F(PaintMarkerQueryTest, AnIntersectionTestMeetsTheSquareInDeviceSpace) {
    UseRealFill();
    const Trelmar::Transformation2D scale = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_Transformation(&scale);
    struct Case {
        Trelmar::DPoint corner;  // of a 2 x 2 test square in device space
        SHORT expected;
    } cases[] = {
        // The effect works in device space: the square about (40, 20) is
        // (35, 15, 45, 25).
        {{40, 20}, VARIANT_TRUE},   // inside
        {{44, 24}, VARIANT_TRUE},   // across its corner
        {{46, 20}, VARIANT_FALSE},  // beside it
        {{20, 10}, VARIANT_FALSE},  // at the marker point in map units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner.x);
        const ComPtr<IZKRPath> square = MakeSquarePath(c.corner.x, c.corner.y, 2);
        const ComPtr<IFiguronWrapper> test =
            ZKR::ConvertToFiguronWrapper(square.Get(), VARIANT_TRUE, 0.0);
        ASSERT_TRUE(test);
        PlaceIntersectionTest(test.Get(), 0.0);
        Trelmar::DPoint at{20, 10};
        // Has to start as VARIANT_FALSE: the marker may leave the flag as it finds it, as the end
        // of this test shows, and an old VARIANT_TRUE would then pass for an intersection.
        SHORT result = VARIANT_FALSE;
        EXPECT_EQ(
            marker->IntersectTestMarker(test.Get(), 0.0, canvas.Get(), &at, nullptr, 0, 0, &result),
            S_OK);
        EXPECT_EQ(result, c.expected);
    }
    // Not drawable: the flag stays and tells the code.
    effect->ScriptQuery3(0);
    Trelmar::DPoint at{20, 10};
    // The unit square at the origin does not touch the marker's square, so a VARIANT_TRUE that
    // comes back is the one that was passed in.
    const ComPtr<IZKRPath> square = MakeSquarePath(0, 0, 1);
    const ComPtr<IFiguronWrapper> test =
        ZKR::ConvertToFiguronWrapper(square.Get(), VARIANT_TRUE, 0);
    for (const SHORT flag : {VARIANT_TRUE, VARIANT_FALSE}) {
        SHORT result = flag;
        EXPECT_EQ(
            marker->IntersectTestMarker(test.Get(), 0.0, canvas.Get(), &at, nullptr, 0, 0, &result),
            flag ? S_OK : S_FALSE);
        EXPECT_EQ(result, flag);
    }
}

TEST_F(PaintMarkerQueryTest, BoundsAtAPointWithTheIdentityEqualNoTransformation) {
    UseRealFill();
    Trelmar::DPoint at{20, 10};
    Trelmar::DRect none;
    EXPECT_EQ(marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), nullptr, 0, &none),
              S_OK);
    EXPECT_EQ(none, Trelmar::DRect(15, 5, 25, 15));
    Trelmar::Transformation2D identity;
    Trelmar::DRect withIdentity;
    EXPECT_EQ(marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), &identity, 0,
                                        &withIdentity),
              S_OK);
    EXPECT_EQ(withIdentity, none);
}

TEST_F(PaintMarkerQueryTest, BoundsUnderATransformationMapTheEffectsAnswers) {
    UseRealFill();
    Trelmar::DPoint at{20, 10};
    Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(100, 0);
    struct Case {
        HRESULT applied;
        HRESULT expected;
    } cases[] = {{E_INVALIDARG, S_FALSE}, {S_FALSE, S_FALSE}, {E_ACCESSDENIED, E_ACCESSDENIED}};
    // E_INVALIDARG from the effect means there is nothing to measure and becomes S_FALSE, while
    // another error such as E_ACCESSDENIED is passed on unchanged. The rectangle starts non-empty,
    // so finding it empty shows that it was cleared in all three cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applied);
        effect->ScriptApply(c.applied);
        Trelmar::DRect rect(0, 0, 1, 1);
        EXPECT_EQ(
            marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), &shift, 0, &rect),
            c.expected);
        EXPECT_TRUE(rect.IsEmpty());
    }
    effect->ClearScripts();
    effect->ScriptQuery3(2);
    // Drops what the failing rounds recorded, so the list checked below holds the calls of one
    // successful query.
    canvas->ClearCalls();
    Trelmar::DRect rect;
    // The paint symbol's own answer is handed on.
    EXPECT_TRUE(SUCCEEDED(
        marker->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), &shift, 0, &rect)));
    // The square (15, 5, 25, 15) measured under the shift.
    EXPECT_EQ(rect, Trelmar::DRect(115, 5, 125, 15));
    // The shift is set between push and pop, which gives the canvas its earlier state back.
    // ElementsAre also demands this order and no second push. The matrix reads x' = x + 100 and y'
    // = y, which takes 15 to 115 and 25 to 125.
    EXPECT_THAT(CallsOf({"PushGraphicState", "put_Transformation", "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "put_Transformation([1 0 100; 0 1 0])",
                            "PopGraphicState"));
}

TEST_F(PaintMarkerQueryTest, TheOutlineIsThePaintSymbolsOutlineOfTheSquareAtTheOrigin) {
    UseRealFill();
    ComPtr<IZKRMultiPath> outline;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, outline.Put()), S_OK);
    // The call takes no marker position, so the effect's square lies about the origin, 5 units
    // each way.
    EXPECT_EQ(marker->QueryMarkerOutline(outline.Get(), canvas.Get(), nullptr), S_OK);
    Trelmar::DRect bounds;
    outline->QueryBounds(&bounds);
    EXPECT_EQ(bounds, Trelmar::DRect(-5, -5, 5, 5));

    effect->ScriptApply(E_INVALIDARG);
    EXPECT_EQ(marker->QueryMarkerOutline(outline.Get(), canvas.Get(), nullptr), S_FALSE);
    ExpectReport("piCanvas");
    EXPECT_EQ(marker->QueryMarkerOutline(outline.Get(), nullptr, nullptr), E_POINTER);
    ExpectReport("piOutlinePath");
    EXPECT_EQ(marker->QueryMarkerOutline(nullptr, canvas.Get(), nullptr), E_POINTER);
}

TEST_F(PaintMarkerQueryTest, TheEstimateIsASquareGrownByThePaintSymbolsPair) {
    MakeDrawable();
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    // The half side is aE x fP + aP, doubled by the scaling: 5 x 1 + 2 = 7, 5 x 1.5 + 0 = 7.5, and
    // 5 x 2 = 10. In the last row that sum would be 2, yet the result is empty, so a negative
    // reach counts before the paint symbol's pair is applied.
    struct Case {
        double fE, aE, fP, aP;
        const Trelmar::Transformation2D* transform;
        Trelmar::DRect expected;
    } cases[] = {
        {1, 5, 1, 2, nullptr, {-7, -7, 7, 7}},
        {1, 5, 1.5, 0, nullptr, {-7.5, -7.5, 7.5, 7.5}},
        {1, 5, 1, 0, &twice, {-10, -10, 10, 10}},
        {1, -1, 1, 3, nullptr, {}},  // a negative reach is empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aE);
        effect->SetInflateCoefs(c.fE, c.aE);
        op->factor = c.fP;
        op->value = c.aP;
        Trelmar::DRect rect;
        // Starts as a scaling by 2, so the identity found afterwards must have been written by the
        // query.
        Trelmar::Transformation2D toParent(2, 0, 0, 0, 2, 0);
        EXPECT_EQ(
            marker->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), c.transform, &rect, &toParent),
            S_OK);
        if (c.expected.IsEmpty())
            EXPECT_TRUE(rect.IsEmpty());
        else
            EXPECT_EQ(rect, c.expected);
        EXPECT_TRUE(toParent.IsIdentity());
    }
}

TEST_F(PaintMarkerQueryTest, AFailingInflateQueryLeavesTheEstimateEmpty) {
    MakeDrawable();
    effect->SetInflateCoefs(1, 5);
    // A usable pair is set as well, so an estimate built from it despite the error would show up
    // as a non-empty rectangle.
    effect->ScriptQueryInflateCoefs(E_ACCESSDENIED);
    Trelmar::DRect rect(0, 0, 1, 1);
    Trelmar::Transformation2D toParent(2, 0, 0, 0, 2, 0);
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, &toParent),
              E_ACCESSDENIED);
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_TRUE(toParent.IsIdentity());
}

TEST_F(PaintMarkerQueryTest, WithoutAnEffectTheEstimateIsEmpty) {
    // Sets the paint symbol alone instead of calling MakeDrawable. A missing effect is no error:
    // the estimate succeeds and is empty.
    ASSERT_EQ(marker->putref_Symbol(AsPaint(paint.Get())), S_OK);
    Trelmar::DRect rect(0, 0, 1, 1);
    Trelmar::Transformation2D toParent;
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, &toParent), S_OK);
    EXPECT_TRUE(rect.IsEmpty());
}

TEST_F(PaintMarkerQueryTest, TheInflatePairFoldsTheEffectsPairIntoThePaintSymbols) {
    MakeDrawable();
    effect->SetInflateCoefs(2, 3);
    op->factor = 1.5;
    op->value = 4;
    double factor = 0;
    double value = 0;
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 3.0);         // 1.5 x 2
    // That makes 11. Folding the pairs the other way round, 1.5 x 3 + 4, would give 8.5.
    EXPECT_EQ(value, 2 * 4.0 + 3);  // fE x aP + aE
    // A disabled marker answers the neutral pair, which changes no size. The variables still hold
    // 3 and 11 here, so the second call has to overwrite both.
    marker->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 0.0);
}

}  // namespace
}  // namespace ZKRTest
