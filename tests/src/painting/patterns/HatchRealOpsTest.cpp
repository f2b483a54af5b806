// The hatch pattern between real ops: a simple fill whose pattern is a hatch
// of two simple strokes fills a polygon, and a simple stroke whose pattern
// is a hatch strokes a line.
#include <algorithm>
#include <numbers>

#include "HatchTestSupport.h"
#include "engine/geometry/Engine.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class HatchRealOpsTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(canvas);
        hatch = NewHatch();
        thin = RealStroke(1.0);
        wide = RealStroke(3.0);
        AddStroke(hatch.Get(), thin.Get());
        AddStroke(hatch.Get(), wide.Get());
    }
    void TearDown() override {
        hatch = nullptr;
        thin = nullptr;
        wide = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRHatchPattern> hatch;
    ComPtr<IZKRSimpleStrokeOp> thin;
    ComPtr<IZKRSimpleStrokeOp> wide;
};

ComPtr<IZKRPath> Polyline(std::initializer_list<Trelmar::DPoint> points, bool closed) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    bool first = true;
    for (const Trelmar::DPoint& p : points) {
        if (first)
            path->MoveToXY(p.x, p.y);
        else
            path->LineToXY(p.x, p.y);
        first = false;
    }
    if (closed)
        path->CloseFigure();
    return path;
}

TEST_F(HatchRealOpsTest, AFillOpClipsToThePolygonAndEachStrokePaintsEveryLine) {
    ComPtr<IZKRSimpleFillOp> fill;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    ASSERT_EQ(fill->putref_Pattern(hatch.Get()), S_OK);
    const ComPtr<IZKRPath> triangle = Polyline({{0, 0}, {40, 0}, {0, 25}}, true);
    canvas->Name(triangle.Get(), "triangle");

    ASSERT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(fill->PaintPath(canvas.Get(), triangle.Get(), nullptr, 0.0), S_OK);

    // Strokes of widths 1 and 3 grow the bounds (0 0 40 25) by 1.5: hatch y
    // from -0.15 to 2.65, lines -1 to 2, each from x = -1.5 to 41.5.
    std::vector<std::string> expected = {"BeginClip(16)", "DrawPath(triangle, 1)",
                                         "RestoreState(2)", "PushGraphicState(96)",
                                         "put_Transformation([1 0 0; 0 10 0])"};
    for (int line = 0; line < 4; ++line) {
        for (const char* width : {"Pen.put_Width(1)", "Pen.put_Width(3)"}) {
            expected.push_back(width);
            expected.push_back("Pen.put_DashOffset(-1.5)");
            expected.push_back("DrawPath(path, 2)");
        }
    }
    expected.push_back("PopGraphicState");
    expected.push_back("RestoreState(1)");
    EXPECT_THAT(
        canvas->CallsOf({"BeginClip", "RestoreState", "PushGraphicState", "PopGraphicState",
                         "put_Transformation", "Pen.put_Width", "Pen.put_DashOffset", "DrawPath"}),
        ElementsAreArray(expected));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(HatchRealOpsTest, AStrokeOpWithAHatchPatternFillsItsOwnStrokeWithTheLines) {
    ASSERT_EQ(hatch->put_Rotation(std::numbers::pi / 2), S_OK);
    ASSERT_EQ(hatch->put_Separation(5.0), S_OK);
    const ComPtr<IZKRSimpleStrokeOp> outer = RealStroke(4.0, hatch.Get());
    const ComPtr<IZKRPath> line = Polyline({{0, 0}, {12, 0}}, false);
    canvas->Name(line.Get(), "line");

    ASSERT_EQ(outer->SetupCanvas(canvas.Get()), S_OK);
    canvas->ClearCalls();
    EXPECT_EQ(outer->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);

    // The pattern fills the stroke's bounds, 2 around the line: (-2 -2 14 2)
    // grown by 1.5 is (-3.5 -3.5 15.5 3.5); the quarter-turned hatch has
    // hatch y = -x / 5 from -3.1 to 0.7 and x = y from -3.5 to 3.5, so lines
    // -4 to 0 at x = 20, 15, 10, 5 and 0, each starting at hatch x -3.5.
    const std::vector<std::string> calls =
        canvas->CallsOf({"PushGraphicState", "PopGraphicState", "put_Transformation",
                         "Pen.put_DashOffset", "DrawPath"});
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "DrawPath(line, 2)");  // the stroke's shape, into the clip
    EXPECT_EQ(calls[1], "PushGraphicState(96)");
    EXPECT_EQ(calls[2], "put_Transformation([0 -5 0; 1 0 0])");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Pen.put_DashOffset(-3.5)"), 10);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrawPath(path, 2)"), 10);
    EXPECT_EQ(calls.back(), "PopGraphicState");
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

}  // namespace
}  // namespace ZKRTest
