// The generic marker's queries: the content fitted to the marker size, bounds
// under the marker options, outline with the halo's widened copies, bounds
// estimates and the inflate pair, the hit and intersection tests through
// the chain's record.
#include "GenericMarkerTestSupport.h"
#include "com/Instance.h"
#include "core/geometry/FiguronWrapper.h"
#include "engine/geometry/Engine.h"

namespace ZKRTest {
namespace {

using ::testing::HasSubstr;

// A content frame (0, 0, 20, 10) on the 10 x 10 marker: centred, then
// scaled by (10/20, 10/10).
const Trelmar::Transformation2D kFitted{0.5, 0, -5, 0, 1, -5};

class GenericMarkerQueryTest : public GenericMarkerTest {
protected:
    // Asks for the bounds with the marker placed at the given point, passing 1 as the layer, which
    // is the last argument the content logs. A new rectangle is used on every call because the
    // content double unions its bounds into the rectangle it receives. The status is checked with
    // EXPECT, so the rectangle is returned even when a failure was expected.
    Trelmar::DRect BoundsAt(Trelmar::DPoint at, const Trelmar::Transformation2D* t = nullptr,
                            HRESULT expected = S_OK) {
        Trelmar::DRect rect;
        EXPECT_EQ(Generic()->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0),
                                               const_cast<Trelmar::Transformation2D*>(t), 1, &rect),
                  expected);
        return rect;
    }
    // Each call gives a new collection. The double's QueryOutline adds paths to its target, so
    // reusing one would mix the results of two queries.
    ComPtr<IZKRMultiPath> NewMultiPath() {
        ComPtr<IZKRMultiPath> m;
        zolt::engine::CreateMultiPath(nullptr, m.Put());
        return m;
    }
    // The index must name an existing path, since the pointer is used right after get_Path. Tests
    // that depend on several paths assert the count first.
    static Trelmar::DRect BoundsOf(IZKRMultiPath* m, LONG index) {
        ComPtr<IZKRPath> path;
        m->get_Path(index, path.Put());
        Trelmar::DRect r;
        path->QueryBounds(&r);
        return r;
    }
};

// The absolute tolerance of 1e-9 absorbs the rounding left by scaling and moving coordinates,
// which an exact comparison would report as a difference.
MATCHER_P4(IsRect, xmin, ymin, xmax, ymax, "") {
    return std::abs(arg.xmin - xmin) < 1e-9 && std::abs(arg.ymin - ymin) < 1e-9 &&
           std::abs(arg.xmax - xmax) < 1e-9 && std::abs(arg.ymax - ymax) < 1e-9;
}

TEST_F(GenericMarkerQueryTest, TheContentFrameIsFittedIntoTheMarkerSize) {
    Trelmar::DRect frame;
    // The frame comes back as the content states it; the fitting to 10 x 10 shows only in the
    // matrix below, where the corner (20, 10) goes to (0.5 * 20 - 5, 10 - 5) = (5, 5).
    EXPECT_EQ(GenericTransformation()->QueryFrame(&frame), S_OK);
    EXPECT_THAT(frame, IsRect(0, 0, 20, 10));
    // The outline carries the local matrix the content is drawn with.
    ComPtr<IZKRMultiPath> outline = NewMultiPath();
    EXPECT_EQ(Generic()->QueryMarkerOutline(outline.Get(), canvas.Get(), nullptr), S_OK);
    EXPECT_THAT(content->log, ElementsAre("QueryOutline(" + Text(&kFitted) + ")"));
}

TEST_F(GenericMarkerQueryTest, BoundsUseTheReferenceOnlyWithoutTheTransformationFlag) {
    // The bounds are made twice as tall as the frame, which stays (0, 0, 20, 10), so the two ways
    // of choosing the factor give different answers.
    content->bounds = {0, 0, 20, 20};
    // Flag TRUE: (0.5, 1) as in kFitted, moved to the point (3, 4).
    const Trelmar::Transformation2D withFlag{0.5, 0, -2, 0, 1, -1};
    // The factors come from the frame, so the taller bounds pass beyond the marker size: x runs
    // from -2 to 0.5 * 20 - 2 = 8 and y from -1 to 20 - 1 = 19.
    EXPECT_THAT(BoundsAt({3, 4}), IsRect(-2, -1, 8, 19));
    // The first query, unplaced and with layer -1, fetches the reference bounds. It is made with
    // the flag TRUE as well, but its height then has no effect on the matrix of the second.
    EXPECT_THAT(content->log,
                ElementsAre("QueryBounds(0, -, -1)", "QueryBounds(0, " + Text(&withFlag) + ", 1)"));
    // Flag FALSE: one factor, height / reference height = 10 / 20.
    GenericTransformation()->put_TransformationFlag(VARIANT_FALSE);
    content->log.clear();
    // The frame's centre (10, 5) still lands on the point: 0.5 * 10 - 2 = 3 and 0.5 * 5 + 1.5 = 4.
    // The reference bounds set the factor, not the centring.
    const Trelmar::Transformation2D uniform{0.5, 0, -2, 0, 0.5, 1.5};
    EXPECT_THAT(BoundsAt({3, 4}), IsRect(-2, 1.5, 8, 11.5));
    EXPECT_EQ(content->log.back(), "QueryBounds(0, " + Text(&uniform) + ", 1)");
}

TEST_F(GenericMarkerQueryTest, TheMarkerOptionsChooseThePushAndTheMultipliedTransformations) {
    const Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(100, 0);
    // M: the fitted content at (3, 4), then the shift; P: M's matrix
    // followed by the shift without its translation.
    struct Case {
        LONG options;
        const char* push;
        int multiplies;
        int pageMultiplies;
    } cases[] = {{0, "PushGraphicState(32)", 0, 0},
                 {1, "PushGraphicState(96)", 1, 0},
                 {2, "PushGraphicState(224)", 1, 1}};
    // The three options must give the same rectangle by different routes: either the content
    // applies the matrix, or it answers unplaced and the marker applies it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Generic()->put_MarkerOptions(zoltZKRMarkerOpts(c.options));
        // Canvas and content are shared by all cases, so without clearing both records the exact
        // match on the push would also see those of earlier rounds.
        canvas->ClearCalls();
        content->log.clear();
        // The x range is 0.5 * 0 + 98 to 0.5 * 20 + 98 = 108, where 98 is 3 - 5 + 100; y runs from
        // -1 to 10 - 1 = 9.
        EXPECT_THAT(BoundsAt({3, 4}, &shift), IsRect(98, -1, 108, 9));
        EXPECT_THAT(canvas->CallsOf({"PushGraphicState"}), ElementsAre(c.push));
        const auto multiplied = canvas->CallsOf({"MultiplyTransformation"});
        const auto paged = canvas->CallsOf({"MultiplyPageTransformation"});
        // The counts are asserted, not just expected, because the first elements are read below
        // and an empty list would be indexed out of range.
        ASSERT_EQ(int(multiplied.size()), c.multiplies);
        ASSERT_EQ(int(paged.size()), c.pageMultiplies);
        if (c.multiplies) {
            EXPECT_THAT(multiplied[0], HasSubstr("0.5 0 98; 0 1 -1"));
        }
        if (c.pageMultiplies) {
            // The offset is 3 - 5 = -2: the shift's 100 is absent here, while the other matrix has
            // it as 98.
            EXPECT_THAT(paged[0], HasSubstr("0.5 0 -2; 0 1 -1"));
        }
        // Options 1 and 2 ask the content unplaced.
        EXPECT_EQ(content->log.back(), c.options == 0 ? "QueryBounds(0, [0.5 0 98; 0 1 -1], 1)"
                                                      : "QueryBounds(0, -, 1)");
        // Each push has to be matched by exactly one pop, whichever option is in force.
        EXPECT_EQ(canvas->CallsOf({"PopGraphicState"}).size(), 1u);
    }
}

TEST_F(GenericMarkerQueryTest, OptionsAboveTwoAreRefusedByTheBoundsQuery) {
    // The value 3 is stored and refused only when the bounds are asked for; the outline query
    // accepts the same value.
    Generic()->put_MarkerOptions(zoltZKRMarkerOpts(3));
    ExpectReport("markerOptions <= 2");
    BoundsAt({0, 0}, nullptr, E_UNEXPECTED);
    // The refusal comes after a push with 0, so the failing path has to pop as well to keep the
    // canvas state balanced.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState"}), ElementsAre("PushGraphicState(0)"));
    EXPECT_EQ(canvas->CallsOf({"PopGraphicState"}).size(), 1u);
}

TEST_F(GenericMarkerQueryTest, TheHaloWidensTheBoundsOnlyWithSizeAndColour) {
    // The colour is set but the size is 0, so the rectangle stays that of the bare content.
    Generic()->put_HaloSize(0.0);
    Generic()->putref_HaloColor(halo.Get());
    EXPECT_THAT(BoundsAt({3, 4}), IsRect(-2, -1, 8, 9));
    SetHalo(1.5);
    // The halo size is added on all four sides as it is, without the fitting factor: -2 - 1.5 =
    // -3.5 and 8 + 1.5 = 9.5.
    EXPECT_THAT(BoundsAt({3, 4}), IsRect(-3.5, -2.5, 9.5, 10.5));
    // Nothing to show leaves the caller's rectangle alone.
    content->visible = false;
    // A recognisable rectangle is passed straight to the query, since BoundsAt would supply its
    // own and hide whether it was written.
    Trelmar::DRect rect{1, 1, 2, 2};
    Trelmar::DPoint at{0, 0};
    EXPECT_EQ(
        generic->QueryBoundsAtPoint(canvas.Get(), &at, zoltZKRBoundsType(0), nullptr, -1, &rect),
        S_OK);
    EXPECT_THAT(rect, IsRect(1, 1, 2, 2));
}

TEST_F(GenericMarkerQueryTest, TheHaloOutlineHoldsEachPathFollowedByItsWidenedCopy) {
    content->outline = {{0, 0, 4, 2}, {10, 0, 12, 10}};
    SetHalo(1.0);
    ComPtr<IZKRMultiPath> outline = NewMultiPath();
    EXPECT_EQ(Generic()->QueryMarkerOutline(outline.Get(), canvas.Get(), nullptr), S_OK);
    LONG count = 0;
    outline->get_PathCount(&count);
    ASSERT_EQ(count, 4);
    // kFitted maps (0, 0, 4, 2) to (-5, -5, -3, -3) and (10, 0, 12, 10) to
    // (0, -5, 1, 5); each copy is a stroke of width 2 around it.
    EXPECT_THAT(BoundsOf(outline.Get(), 0), IsRect(-5, -5, -3, -3));
    // The widened copy follows its own path directly and reaches 1 further on each side, half the
    // stroke width of 2, so the stroke width is twice the halo size.
    EXPECT_THAT(BoundsOf(outline.Get(), 1), IsRect(-6, -6, -2, -2));
    EXPECT_THAT(BoundsOf(outline.Get(), 2), IsRect(0, -5, 1, 5));
    EXPECT_THAT(BoundsOf(outline.Get(), 3), IsRect(-1, -6, 2, 6));
    // A halo of size 0 adds no copies.
    Generic()->put_HaloSize(0.0);
    // A new collection is needed here; the four paths already written would otherwise make the
    // count 6 and not 2.
    outline = NewMultiPath();
    Generic()->QueryMarkerOutline(outline.Get(), canvas.Get(), nullptr);
    outline->get_PathCount(&count);
    EXPECT_EQ(count, 2);
}

TEST_F(GenericMarkerQueryTest, WithOptionsTheOutlineIsWrittenUnplacedAndPlacedAsAWhole) {
    content->outline = {{0, 0, 4, 2}};
    Generic()->put_MarkerOptions(zoltZKRMarkerOpts(3));
    ComPtr<IZKRMultiPath> outline = NewMultiPath();
    EXPECT_EQ(Generic()->QueryMarkerOutline(outline.Get(), canvas.Get(), nullptr), S_OK);
    EXPECT_THAT(content->log, ElementsAre("QueryOutline(-)"));
    // The content wrote (0, 0, 4, 2) without a matrix, so the fitted result shows that the marker
    // transformed the collection afterwards.
    EXPECT_THAT(BoundsOf(outline.Get(), 0), IsRect(-5, -5, -3, -3));
}

TEST_F(GenericMarkerQueryTest, EstimatesAnswerPlacedOrWithTheirTransformation) {
    Trelmar::DRect rect;
    // The nines are no plausible result, so they reveal whether a call wrote to the
    // transformation.
    Trelmar::Transformation2D result{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(Generic()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(7), nullptr, &rect, &result),
              S_OK);
    // With options 0 the matrix is already applied to the rectangle, so the one returned is the
    // identity and must not move it again.
    EXPECT_THAT(rect, IsRect(-5, -5, 5, 5));
    EXPECT_TRUE(result.IsIdentity());
    EXPECT_EQ(content->log.back(), "QueryBoundsEstimateEx(7, " + Text(&kFitted) + ")");
    Generic()->put_MarkerOptions(zoltZKRMarkerOpts(1));
    EXPECT_EQ(Generic()->QueryBoundsEstimate(zoltZKRBoundEstimate(7), &rect, &result), S_OK);
    // With options 1 the rectangle stays in content coordinates and the matrix comes separately;
    // applying it gives the same (-5, -5, 5, 5) as above.
    EXPECT_THAT(rect, IsRect(0, 0, 20, 10));
    EXPECT_EQ(result, kFitted);
    // An empty answer leaves the result transformation alone.
    content->estimate.SetEmpty();
    result = Trelmar::Transformation2D{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(Generic()->QueryBoundsEstimate(zoltZKRBoundEstimate(7), &rect, &result), S_OK);
    // Emptiness has to be read from the rectangle, because the call still returns S_OK.
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_EQ(result.m11, 9);
    ExpectReport("resultTransform");
    EXPECT_EQ(Generic()->QueryBoundsEstimate(zoltZKRBoundEstimate(7), &rect, nullptr), E_POINTER);
}

TEST_F(GenericMarkerQueryTest, TheInflateValueIsTheFarthestFittedCornerPlusTheHalo) {
    double factor = 0, value = 0;
    // The estimate (0, 0, 20, 10) fitted is (-5, -5, 5, 5): corners at 5 * sqrt(2).
    EXPECT_EQ(Generic()->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    EXPECT_NEAR(value, 5 * std::sqrt(2.0), 1e-12);
    SetHalo(2.0);
    EXPECT_EQ(Generic()->QueryInflateCoefs(&factor, &value), S_OK);
    // The halo adds its size once to the distance: about 7.07 + 2 = 9.07, with the factor still 1.
    EXPECT_NEAR(value, 5 * std::sqrt(2.0) + 2.0, 1e-12);
}

TEST_F(GenericMarkerQueryTest, TheHitTestAsksTheContentAtTheChainsPosition) {
    PlaceHitTest({7, 5}, 0.5);
    Trelmar::DPoint at{0, 0};
    SHORT hit = VARIANT_FALSE;
    EXPECT_EQ(Generic()->HitTestMarker(nullptr, 0, canvas.Get(), &at, nullptr, 2, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    ASSERT_EQ(content->log.size(), 1u);
    // Only the end of the entry is matched: no transformation, and the layer 2 given in the call.
    EXPECT_THAT(content->log[0], HasSubstr(", -, 2)"));
    // A null flag is refused before anything is pushed.
    canvas->ClearCalls();
    ExpectReport("pbHit");
    EXPECT_EQ(Generic()->HitTestMarker(nullptr, 0, canvas.Get(), &at, nullptr, 0, nullptr),
              E_POINTER);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    // An invisible content: FALSE, S_OK, the content not asked.
    content->visible = false;
    content->log.clear();
    // Preset to TRUE so that FALSE afterwards proves the call wrote the flag.
    hit = VARIANT_TRUE;
    EXPECT_EQ(Generic()->HitTestMarker(nullptr, 0, canvas.Get(), &at, nullptr, 0, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_FALSE);
    EXPECT_THAT(content->log, IsEmpty());
}

TEST_F(GenericMarkerQueryTest, TheIntersectionTestHandsTheRecordsWrapperToTheContent) {
    ComPtr<IFiguronWrapper> wrapper;
    ASSERT_EQ(CreateInstanceAs(CLSID_FiguronWrapper, wrapper.Put()), S_OK);
    PlaceIntersectionTest(wrapper.Get(), 0.25);
    Trelmar::DPoint at{0, 0};
    SHORT result = VARIANT_FALSE;
    EXPECT_EQ(
        Generic()->IntersectTestMarker(wrapper.Get(), 0, canvas.Get(), &at, nullptr, 1, 1, &result),
        S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // The call itself passes 0 as its second argument, so the 0.25 the content receives comes from
    // the record placed above.
    EXPECT_THAT(content->log, ElementsAre("IntersectTest(0.25, -, 1, 1)"));
    // Without content the flag is the answer.
    Generic()->putref_Marker(nullptr);
    result = VARIANT_FALSE;
    EXPECT_EQ(
        Generic()->IntersectTestMarker(wrapper.Get(), 0, canvas.Get(), &at, nullptr, 1, 1, &result),
        S_FALSE);
}

}  // namespace
}  // namespace ZKRTest
