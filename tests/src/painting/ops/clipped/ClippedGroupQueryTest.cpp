// The clipped group's queries over a real fill of the square clipped by a
// symbol whose shape is (5, 0, 15, 10): inside the clip (type 0) the group
// paints the square's right half, outside it (type 1) the left half.
#include <limits>

#include "ClippedGroupTestSupport.h"
#include "engine/Results.h"

namespace ZKRTest {
namespace {

// The inflate test uses this for an op whose coefficients are not numbers, where every ordered
// comparison is false.
constexpr double c_NaN = std::numeric_limits<double>::quiet_NaN();

class ClippedGroupQueryTest : public ClippedGroupTest {
protected:
    // Clip and op are set after the base has made the group. A test that needs other ops calls
    // RemoveAll first, while the clipping symbol stays in place.
    void SetUp() override {
        ClippedGroupTest::SetUp();
        Clip(ClipSymbol().Get());
        Add(RealFill().Get());
    }
    // The outline's paths' bounds and areas.
    HRESULT Outline(std::vector<Trelmar::DRect>* bounds, std::vector<double>* areas) {
        ComPtr<IZKRMultiPath> outline;
        EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, outline.Put()), S_OK);
        // The result is kept until the paths have been read. A failed query can therefore be
        // checked both for its code and for having left the outline empty.
        const HRESULT hr = group->QueryOutline(outline.Get(), canvas.Get(), square.Get(), nullptr);
        LONG count = 0;
        outline->get_PathCount(&count);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IZKRPath> path;
            EXPECT_EQ(outline->get_Path(i, path.Put()), S_OK);
            Trelmar::DRect rect;
            path->QueryBounds(&rect);
            bounds->push_back(rect);
            areas->push_back(RingArea(path.Get()));
        }
        return hr;
    }
    HRESULT Intersect(const ComPtr<IFiguronWrapper>& test, double tolerance, VARIANT_BOOL option,
                      VARIANT_BOOL* result) {
        return group->IntersectTestPath(test.Get(), tolerance, canvas.Get(), square.Get(), option,
                                        result);
    }
};

TEST_F(ClippedGroupQueryTest, HitTestsCountOnlyWhereTheOpsShow) {
    struct Case {
        ULONG type;
        double x, y;
        HRESULT hr;
    };
    // Take (7, 5): it lies in the fill and in the clip, so type 0 hits and type 1 misses. At (2,
    // 5), which only the fill covers, the answers are the other way round. Type 7 gives the fill's
    // answer at both of its points.
    const Case cases[] = {
        {0, 2, 5, S_FALSE},   // in the fill, outside the clip
        {1, 2, 5, S_OK},      //
        {0, 7, 5, S_OK},      // in the fill and in the clip
        {1, 7, 5, S_FALSE},   //
        {0, 12, 5, S_FALSE},  // in the clip only
        {1, 12, 5, S_FALSE},  //
        {7, 2, 5, S_OK},      // another type asks the ops alone
        {7, 12, 5, S_FALSE},  //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.x << ", " << c.y);
        Type(c.type);
        // The value 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a word left unwritten fails
        // whatever the case expects.
        VARIANT_BOOL hit = 7;
        EXPECT_EQ(Hit(c.x, c.y, &hit), c.hr);
        EXPECT_EQ(hit, c.hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

TEST_F(ClippedGroupQueryTest, BoundsAreCutToTheClipOnlyInside) {
    Trelmar::DRect bounds;
    ASSERT_EQ(group->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), &bounds),
              S_OK);
    // In x the square's 0 to 10 and the clip's 5 to 15 share 5 to 10, and in y both run from 0 to
    // 10.
    EXPECT_EQ(bounds, Trelmar::DRect(5, 0, 10, 10));
    Type(1);
    ASSERT_EQ(group->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), &bounds),
              S_OK);
    // Outside the clip only the left half is painted, but the bounds stay those of the whole
    // square. They may be larger than what is painted, and callers must not take them as exact.
    EXPECT_EQ(bounds, Trelmar::DRect(0, 0, 10, 10));
    // A clip disjoint from the ops leaves nothing.
    Type(0);
    Clip(ClipSymbol(20.0).Get());
    ASSERT_EQ(group->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), &bounds),
              S_OK);
    EXPECT_TRUE(bounds.IsEmpty());
    // An invisible group: empty, S_OK.
    bounds = Trelmar::DRect(1, 1, 2, 2);
    // The rectangle was set to a non-empty one just before, because the last result was already
    // empty and would hide a call that writes nothing.
    ASSERT_EQ(group->put_Enabled(VARIANT_FALSE), S_OK);
    ASSERT_EQ(group->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0), &bounds),
              S_OK);
    EXPECT_TRUE(bounds.IsEmpty());
}

TEST_F(ClippedGroupQueryTest, TheOutlineIsTheHalfTheGroupPaints) {
    struct Case {
        ULONG type;
        Trelmar::DRect bounds;
    };
    // Each half measures 5 by 10, so both areas are 50, and the bounds tell which half it is. One
    // entry in each list also shows that the outline is a single path.
    for (const Case& c : {Case{0, {5, 0, 10, 10}}, Case{1, {0, 0, 5, 10}}}) {
        SCOPED_TRACE(c.type);
        Type(c.type);
        std::vector<Trelmar::DRect> bounds;
        std::vector<double> areas;
        ASSERT_EQ(Outline(&bounds, &areas), S_OK);
        EXPECT_THAT(bounds, ElementsAre(c.bounds));
        EXPECT_THAT(areas, ElementsAre(testing::DoubleNear(50.0, 1e-9)));
    }
}

TEST_F(ClippedGroupQueryTest, OutlinesOfOtherTypesAndOfNoClipAddNothing) {
    Type(7);
    // Drawing and hit testing accept type 7, but the outline does not: it reports the error,
    // returns E_NOTIMPL and adds no path.
    ExpectReport("RETURN_ERROR");
    std::vector<Trelmar::DRect> bounds;
    std::vector<double> areas;
    EXPECT_EQ(Outline(&bounds, &areas), E_NOTIMPL);
    EXPECT_THAT(bounds, IsEmpty());
    Type(0);
    // Without a clipping symbol the group is invisible, and its outline is empty with S_OK. That
    // is a valid answer, unlike the refusal above.
    Clip(nullptr);
    EXPECT_EQ(Outline(&bounds, &areas), S_OK);
    EXPECT_THAT(bounds, IsEmpty());
}

TEST_F(ClippedGroupQueryTest, IntersectionTestsSeeOnlyWhatTheGroupPaints) {
    struct Case {
        const char* name;
        ULONG type;
        // The option picks the question: false asks whether the test geometry meets the painted
        // area, true whether it contains that area.
        VARIANT_BOOL option;
        double tolerance;
        Trelmar::DRect test;  // x, y, width, height
        VARIANT_BOOL result;
    };
    const VARIANT_BOOL T = VARIANT_TRUE, F = VARIANT_FALSE;
    // The test at x 10.3 lies 0.3 beyond the square, so a tolerance of 0.5 reaches it from the
    // right half, while the left half ends at 5 and stays far away. In the tight case the test
    // spans x 4 to 10.2: it holds the half ending at 10, but not once that is widened to 10.5.
    const Case cases[] = {
        // Meets: inside the clip, outside it, and just beyond the square.
        {"meets inside the clip", 0, F, 0.0, {6, 2, 2, 2}, T},
        {"meets inside the clip", 1, F, 0.0, {6, 2, 2, 2}, F},
        {"meets outside the clip", 0, F, 0.0, {1, 2, 2, 2}, F},
        {"meets outside the clip", 1, F, 0.0, {1, 2, 2, 2}, T},
        {"right of the square", 0, F, 0.0, {10.3, 2, 2, 2}, F},
        {"right of the square, tolerance", 0, F, 0.5, {10.3, 2, 2, 2}, T},
        {"right of the square, tolerance", 1, F, 0.5, {10.3, 2, 2, 2}, F},
        {"left of the square", 1, F, 0.0, {-2.3, 2, 2, 2}, F},
        {"left of the square, tolerance", 1, F, 0.5, {-2.3, 2, 2, 2}, T},
        {"left of the square, tolerance", 0, F, 0.5, {-2.3, 2, 2, 2}, F},
        // A small test inside the painted area meets it, widened or not.
        {"inside the area, tolerance", 0, F, 0.5, {6, 2, 2, 2}, T},
        // Contains: the right half, the left half.
        {"contains the right half", 0, T, 0.0, {4, -1, 8, 12}, T},
        {"contains the right half", 1, T, 0.0, {4, -1, 8, 12}, F},
        {"contains the left half", 0, T, 0.0, {-1, -1, 7, 12}, F},
        {"contains the left half", 1, T, 0.0, {-1, -1, 7, 12}, T},
        // Widened by the tolerance the right half reaches beyond x 10.2
        // (the clip still cuts it at y 0 and 10).
        {"tight around the right half", 0, T, 0.0, {4, -1, 6.2, 12}, T},
        {"tight around the right half, tolerance", 0, T, 0.5, {4, -1, 6.2, 12}, F},
        {"tight in y, tolerance", 0, T, 0.5, {4, -0.2, 8, 10.4}, T},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", type " << c.type);
        Type(c.type);
        // The word starts as true for a meets test and false for a contains test, so a case that
        // expects the other value fails if nothing is written.
        VARIANT_BOOL result = c.option ? F : T;  // the test sets it
        const HRESULT hr = Intersect(Wrapper(c.test.xmin, c.test.ymin, c.test.xmax, c.test.ymax),
                                     c.tolerance, c.option, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(hr, c.result ? S_OK : S_FALSE);
    }
}

TEST_F(ClippedGroupQueryTest, AnInvisibleGroupLeavesTheResultWordAsItWas) {
    Clip(nullptr);
    // The return code follows whatever the caller put in the word. Callers must therefore set it
    // before the call, or an invisible group hands back garbage as its answer.
    for (VARIANT_BOOL preset : {VARIANT_TRUE, VARIANT_FALSE}) {
        VARIANT_BOOL result = preset;
        EXPECT_EQ(Intersect(Wrapper(0, 0, 20, 20), 0.0, VARIANT_FALSE, &result),
                  preset ? S_OK : S_FALSE);
        EXPECT_EQ(result, preset);
    }
}

TEST_F(ClippedGroupQueryTest, TheFirstOpMetOrNotContainedEndsTheTest) {
    ASSERT_EQ(ops->RemoveAll(), S_OK);
    // Two test ops whose outlines are the square; the test geometry meets
    // and contains both.
    const ComPtr<TestPaintOp> first = TestPaintOp::Fill("A");
    const ComPtr<TestPaintOp> second = TestPaintOp::Fill("B");
    Add(first);
    Add(second);
    VARIANT_BOOL result = VARIANT_FALSE;
    // The test geometry spans -1 to 19 in x and -1 to 11 in y, so it surrounds the square and the
    // same shape can serve both questions.
    EXPECT_EQ(Intersect(Wrapper(-1, -1, 20, 12), 0.0, VARIANT_FALSE, &result), S_OK);
    EXPECT_THAT(first->Lines(), testing::Contains("A.QueryOutline(path {0 0 10 10})"));
    EXPECT_THAT(second->Lines(), IsEmpty());  // the first op met decided
    first->ClearLines();
    // A contains test is settled early only by an op that is not contained. A passes here, so the
    // walk has to go on to B.
    EXPECT_EQ(Intersect(Wrapper(-1, -1, 20, 12), 0.0, VARIANT_TRUE, &result), S_OK);
    EXPECT_THAT(second->Lines(), testing::Contains("B.QueryOutline(path {0 0 10 10})"));
}

TEST_F(ClippedGroupQueryTest, FailingOutlinesEndTheQueries) {
    ASSERT_EQ(ops->RemoveAll(), S_OK);
    const ComPtr<TestPaintOp> op = TestPaintOp::Fill("A");
    op->failures["QueryOutline"] = E_ABORT;
    Add(op);
    std::vector<Trelmar::DRect> bounds;
    std::vector<double> areas;
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(Outline(&bounds, &areas), E_ABORT);
    EXPECT_THAT(bounds, IsEmpty());
    EXPECT_EQ(Intersect(Wrapper(0, 0, 20, 20), 0.0, VARIANT_FALSE, &result), E_ABORT);

    // The clipping symbol's outline fails through its own op.
    op->failures.clear();
    op->ClearLines();
    ComPtr<IZKRPaintSymbol> failing;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, failing.Put()), S_OK);
    ComPtr<IZKRPaintingOpCollection> symbolOps;
    ASSERT_EQ(failing->get_PaintingOpCollection(symbolOps.Put()), S_OK);
    const ComPtr<TestPaintOp> failingOutline = TestPaintOp::Fill("C");
    failingOutline->failures["QueryOutline"] = E_ACCESSDENIED;
    ASSERT_EQ(symbolOps->Add(static_cast<IZKRSimplePaintingOp*>(failingOutline.Get())), S_OK);
    Clip(failing.Get());
    EXPECT_EQ(Outline(&bounds, &areas), E_ACCESSDENIED);
    // The clip's outline is built first, and its failure spares the work on the ops. Changing that
    // order would change which error a caller sees when both fail.
    EXPECT_THAT(op->Lines(), IsEmpty());  // the ops are not asked
    EXPECT_EQ(Intersect(Wrapper(0, 0, 20, 20), 0.0, VARIANT_FALSE, &result), E_ACCESSDENIED);
}

TEST_F(ClippedGroupQueryTest, InflateIsTheLargestOfTheOps) {
    ASSERT_EQ(ops->RemoveAll(), S_OK);
    struct Pair {
        double factor, value;
    };
    // The two maxima are taken separately: 1.5 comes from the second op and 2.0 from the first.
    // The NaN op comes last, so a comparison written to let it through would overwrite both
    // results.
    for (const Pair& p : {Pair{1.0, 2.0}, Pair{1.5, 0.5}, Pair{c_NaN, c_NaN}}) {
        const ComPtr<TestPaintOp> op = TestPaintOp::Fill("A");
        op->factor = p.factor;
        op->value = p.value;
        Add(op);
    }
    double factor = 0.0, value = 0.0;
    ASSERT_EQ(group->QueryInflateCoefs(0.0, &factor, &value), S_OK);
    EXPECT_EQ(factor, 1.5);
    EXPECT_EQ(value, 2.0);
    ASSERT_EQ(group->put_Enabled(VARIANT_FALSE), S_OK);
    ASSERT_EQ(group->QueryInflateCoefs(0.0, &factor, &value), S_OK);
    // An invisible group gives the neutral pair, factor 1 and value 0. Both variables still held
    // 1.5 and 2.0, so they must really be written.
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(value, 0.0);
}

TEST_F(ClippedGroupQueryTest, GraphicStateFlagsJoinTheOpsAndTheClippingSymbol) {
    ASSERT_EQ(ops->RemoveAll(), S_OK);
    const ComPtr<TestPaintOp> op = TestPaintOp::Stroke("A");
    op->gsFlags = zoltZKRGraphicStateLocal;
    Add(op);
    // All bits are set at the start, so flags merged into the old value instead of replacing it
    // would be noticed.
    LONG flags = -1;
    ASSERT_EQ(group->QueryModifiedGSFlags(&flags), S_OK);
    // The clipping symbol's solid fill leaves its brush behind.
    EXPECT_EQ(flags, zoltZKRGraphicStateLocal | zoltZKRGraphicStateBrush);
    Clip(nullptr);
    ASSERT_EQ(group->QueryModifiedGSFlags(&flags), S_OK);
    // Without its symbol the group is invisible and changes nothing on the canvas, so even the
    // op's own flag is left out.
    EXPECT_EQ(flags, 0);
}

}  // namespace
}  // namespace ZKRTest
