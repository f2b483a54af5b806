// The marker filter and the canvas's own marker test, run while the
// profiler's pattern-marker switch is on and the canvas asks for them.
#include "MarkerPatternTestSupport.h"
#include "engine/geometry/Engine.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Points = std::vector<std::pair<double, double>>;

ComPtr<IZKRPath> RectPath(const Trelmar::DRect& rect) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    EXPECT_EQ(path->Query74(&rect), S_OK);
    return path;
}

ComPtr<IZKRMultiPath> MultiPathOf(const std::vector<Trelmar::DRect>& rings) {
    ComPtr<IZKRMultiPath> multiPath;
    EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multiPath.Put()), S_OK);
    for (const Trelmar::DRect& ring : rings)
        EXPECT_EQ(multiPath->AddPath(-1, RectPath(ring).Get()), S_OK);
    return multiPath;
}

class FilterTest : public MarkerPatternTest {
protected:
    void SetUp() override {
        MarkerPatternTest::SetUp();
        canvas->SetQuery74(1);
    }
};

// The squares of the middle row at x = 10 and 20 lie inside; the one at 30
// only has its centre inside.
const Trelmar::DRect c_Area{0.5, 0.5, 30.5, 11.5};
const Trelmar::DRect c_Far{100, 100, 110, 110};

TEST_F(FilterTest, ClippingByTheGeometry) {
    // The centre test takes the canvas's tolerance: centres 0.5 from the
    // area's edge stay outside.
    canvas->SetTolerance(0.25);
    struct Case {
        const char* name;
        zoltZKRMarkerPatternClipping clipping;
        ComPtr<IZKRGeometry> geometry;
        Points expected;
    };
    const Points inside = {{10, 10}, {20, 10}};
    const Points centres = {{10, 10}, {20, 10}, {30, 10}};
    const std::vector<Case> cases = {
        {"inside, path", zoltZKRMarkerPatternClippingInside, ComPtr<IZKRGeometry>(RectPath(c_Area)),
         inside},
        {"inside, multipath with one ring holding the corners", zoltZKRMarkerPatternClippingInside,
         ComPtr<IZKRGeometry>(MultiPathOf({c_Far, c_Area})), inside},
        {"inside, multipath with none",
         zoltZKRMarkerPatternClippingInside,
         ComPtr<IZKRGeometry>(MultiPathOf({c_Far})),
         {}},
        {"centre, path", zoltZKRMarkerPatternClippingCentre, ComPtr<IZKRGeometry>(RectPath(c_Area)),
         centres},
        {"centre, multipath", zoltZKRMarkerPatternClippingCentre,
         ComPtr<IZKRGeometry>(MultiPathOf({c_Far, c_Area})), centres},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->ClearCalls();
        ASSERT_EQ(pattern->put_Clipping(c.clipping), S_OK);
        EXPECT_EQ(Fill({0, 0, 30, 20}, c.geometry.Get()), S_OK);
        EXPECT_EQ(Drawn(), c.expected);
    }
}

TEST_F(FilterTest, ClippingByTheCallerReportsAndTestsTheCentre) {
    ASSERT_EQ(pattern->put_Clipping(zoltZKRMarkerPatternClippingByCaller), S_OK);
    // One cell, at the origin.
    ExpectReport("Unexpected value of clipping mode");
    EXPECT_EQ(Fill({0, 0, 0, 0}, RectPath({-5, -5, 5, 5}).Get()), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre(std::pair(0.0, 0.0)));

    canvas->ClearCalls();
    // The square reaches into (0.5, 0.5, 5, 5) but its centre does not.
    ExpectReport("Unexpected value of clipping mode");
    EXPECT_EQ(Fill({0, 0, 0, 0}, RectPath({0.5, 0.5, 5, 5}).Get()), S_OK);
    EXPECT_THAT(Drawn(), IsEmpty());
}

TEST_F(FilterTest, AGeometryOfAnotherKindIsReportedAndDropsTheCell) {
    ASSERT_EQ(pattern->put_Clipping(zoltZKRMarkerPatternClippingInside), S_OK);
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    ExpectReport("Unexpected geometry type: polygon is required");
    EXPECT_EQ(Fill({0, 0, 0, 0}, points.Get()), S_OK);
    EXPECT_THAT(Drawn(), IsEmpty());
}

TEST_F(FilterTest, TheCanvasTestDropsMarkersItRejects) {
    // Visible from x = 5: the fill is cut to (5, 0, 30, 0) and grown by 5 to
    // reach column 0 again, whose square (-1 .. 1) meets the caller's
    // rectangle but not the visible area.
    canvas->SetVisibleBounds({5, -100, 1000, 1000});
    square->SetInflateCoefs(1.0, 5.0);
    EXPECT_EQ(Fill({0, 0, 30, 0}), S_OK);
    EXPECT_THAT(Drawn(),
                ElementsAre(std::pair(10.0, 0.0), std::pair(20.0, 0.0), std::pair(30.0, 0.0)));
    // The test rectangle is set under the marker's frame, then the grid's
    // transformation is back before the result is asked.
    const std::vector<std::string> calls =
        canvas->CallsOf({"put_Transformation", "SetTestRect", "QueryTestResult"});
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], "put_Transformation([10 0 0; 0 10 0])");
    EXPECT_EQ(calls[1], "put_Transformation([1 0 0; 0 1 0])");
    EXPECT_EQ(calls[2].rfind("SetTestRect(0, ", 0), 0u);
    EXPECT_EQ(calls[3], "put_Transformation([10 0 0; 0 10 0])");
    EXPECT_EQ(calls[4], "QueryTestResult(0, -1)");
}

TEST_F(FilterTest, TheSwitchOffOrACanvasValueOfZeroKeepsEveryOverlappingCell) {
    ASSERT_EQ(pattern->put_Clipping(zoltZKRMarkerPatternClippingInside), S_OK);
    for (const bool switchOff : {true, false}) {
        SCOPED_TRACE(switchOff ? "switch off" : "canvas value 0");
        canvas->ClearCalls();
        SetFilterPatternMarkers(switchOff ? VARIANT_FALSE : VARIANT_TRUE);
        canvas->SetQuery74(switchOff ? 1 : 0);
        EXPECT_EQ(Fill({0, 0, 30, 20}, RectPath(c_Area).Get()), S_OK);
        EXPECT_EQ(Drawn().size(), 12u);
        EXPECT_THAT(canvas->CallsOf({"SetTestRect", "QueryTestResult"}), IsEmpty());
    }
}

}  // namespace
}  // namespace ZKRTest
