// The queries the reference canvas answers from real geometries, and the
// text paths it hands out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "CanvasTestSupport.h"

namespace {

using canvas_test::NewCanvas;
using canvas_test::Polyline;
using canvas_test::Square;
using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::Transformation2D;

// Sets up a transformation, a pen or a visible area on a reference canvas, then checks its answers
// about real paths. Input paths are in local coordinates and pass through the current
// transformation, while answers, probe points and the pen width are in device space. The expected
// numbers therefore depend on the state set just before each query. The last test covers text
// paths, which can be had only while a text is current.
class CanvasQueries : public testing::Test {
protected:
    ComPtr<ZKR::ReferenceCanvas> canvas = NewCanvas();
    IZKRCanvas* c = canvas.Get();
};

struct BoundsCase {
    const char* name;
    LONG paintOp;
    double penWidth;
    LONG joins;
    DRect expected;
};

TEST_F(CanvasQueries, PathBoundsAreInDeviceSpaceAndStrokesReachThePenMargin) {
    // The square (0,0)-(10,10) under scale 2 and a shift of (5, 0).
    const Transformation2D local(2, 0, 5, 0, 2, 0);
    c->put_Transformation(&local);
    ComPtr<IZKRPath> square = Square(0, 0, 10, 10);
    // The scale and shift take x from 0-10 to 5-25 and y to 0-20. A width of 4 adds 4 / 2 = 2 on
    // each side, unscaled: 3 to 27. With mitred joins the half width is multiplied by the limit: 2
    // / 2 * 3 = 3, giving 2 to 28.
    const BoundsCase cases[] = {
        {"fill ignores the pen", 1, 4.0, zoltZKRJoinsRound, {5, 0, 25, 20}},
        {"stroke grows by half the width", 2, 4.0, zoltZKRJoinsRound, {3, -2, 27, 22}},
        {"both grow too", 3, 4.0, zoltZKRJoinsBevel, {3, -2, 27, 22}},
        {"mitred joins reach the miter limit", 2, 2.0, zoltZKRJoinsMiter, {2, -3, 28, 23}},
    };
    for (const BoundsCase& bc : cases) {
        canvas->Pen().State().width = bc.penWidth;
        canvas->Pen().State().joins = bc.joins;
        // Set for all four cases, but only the mitred one uses it. Round and bevel joins keep the
        // plain half width.
        canvas->Pen().State().miterLimit = 3.0f;
        DRect bounds;
        ASSERT_EQ(c->QueryPathBounds(square.Get(), bc.paintOp, &bounds), S_OK) << bc.name;
        EXPECT_EQ(bounds, bc.expected) << bc.name;
    }
    DRect bounds;
    // The operation is 1 for fill, 2 for stroke and 3 for both, so 0 paints nothing and is
    // refused.
    EXPECT_EQ(c->QueryPathBounds(square.Get(), 0, &bounds), E_INVALIDARG);
    EXPECT_EQ(c->QueryPathBounds(nullptr, 1, &bounds), E_POINTER);
}

TEST_F(CanvasQueries, FlattenPathMovesThePathToDeviceSpaceWithoutCurves) {
    ComPtr<IZKRPath> path;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    // Here y = 30t(1 - t), which peaks at t = 0.5 with 7.5.
    const DPoint start(0, 0), c1(0, 10), c2(10, 10), end(10, 0);
    path->MoveTo(&start);
    path->BezierTo(&c1, &c2, &end);
    const Transformation2D shift = Transformation2D::Translation(100, 0);
    c->put_Transformation(&shift);
    canvas->SetTolerance(0.01);

    ASSERT_EQ(c->FlattenPath(path.Get()), S_OK);
    // S_FALSE is the "no" answer and also a success code, so the exact value has to be compared.
    EXPECT_EQ(path->HasCurves(nullptr), S_FALSE);
    const DRect bounds = canvas_test::Bounds(path.Get());
    // The curve's highest point is y = 7.5 at x = 5 (shifted to 105).
    EXPECT_NEAR(bounds.xmin, 100.0, 1e-9);
    EXPECT_NEAR(bounds.xmax, 110.0, 1e-9);
    // Looser than the x checks because straight pieces may miss the peak by up to the tolerance
    // set above.
    EXPECT_NEAR(bounds.ymax, 7.5, 0.01);
    // The local transformation is the caller's to reset.
    EXPECT_EQ(canvas->Transformations().local, shift);
}

TEST_F(CanvasQueries, HitTestStrokeUsesThePenWidthInDeviceSpace) {
    ComPtr<IZKRPath> line = Polyline({{0, 0}, {10, 0}});
    const Transformation2D scale = Transformation2D::Scaling(2, 2);  // device line (0,0)-(20,0)
    c->put_Transformation(&scale);
    canvas->Pen().State().width = 2.0;
    struct Probe {
        DPoint point;
        HRESULT expected;
    };
    // Width 2 reaches 1 to each side in device units: 0.9 hits and 1.1 misses, though it would hit
    // if the width were scaled to 4. The reach also goes past the end at x = 20, to 20.5 but not
    // to 21.2.
    const Probe probes[] = {
        {{10, 0.9}, S_OK}, {{20.5, 0}, S_OK}, {{10, 1.1}, S_FALSE}, {{21.2, 0}, S_FALSE}};
    for (const Probe& p : probes) {
        VARIANT_BOOL hit = VARIANT_FALSE;
        EXPECT_EQ(c->HitTestStroke(&p.point, line.Get(), &hit), p.expected)
            << p.point.x << ", " << p.point.y;
        EXPECT_EQ(hit, p.expected == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // The caller's path is left as it was.
    EXPECT_EQ(canvas_test::Bounds(line.Get()), DRect(0, 0, 10, 0));
}

TEST_F(CanvasQueries, TestRectIsKeptWhenItShows) {
    canvas->SetVisibleBounds({0, 0, 100, 100});
    const DRect marker(-1, -1, 1, 1);
    // Shifted by 101, the marker covers x from 100 to 102 and just touches the visible edge at
    // 100. Shifted by 150 it starts at 149 and is outside.
    const struct {
        Transformation2D local;
        LONG expected;
    } cases[] = {
        {Transformation2D::Translation(50, 50), 1},
        {Transformation2D::Translation(101, 50), 1},  // the edge counts
        {Transformation2D::Translation(150, 50), 0},
    };
    for (const auto& tc : cases) {
        c->put_Transformation(&tc.local);
        c->SetTestRect(0, &marker);
        c->ResetTransformation();  // the rectangle was taken at SetTestRect
        LONG result = -1;
        ASSERT_EQ(c->QueryTestResult(0, -1, &result), S_OK);
        EXPECT_EQ(result, tc.expected) << tc.local.dx;
    }
}

TEST_F(CanvasQueries, TextPathsNeedACurrentText) {
    ComPtr<IZKRPathEnum> paths;
    EXPECT_EQ(c->GetTextOutlinePaths(paths.Put()), E_UNEXPECTED);
    EXPECT_EQ(c->DrawText(1), E_UNEXPECTED);

    ComPtr<IZKRPath> glyph = Square(0, 0, 1, 1);
    // The text set below is empty, so the enumerator's single path can only be this one, and it is
    // handed out as the same object.
    canvas->SetTextPaths({glyph});
    ASSERT_EQ(c->SetTextInBox(canvas_test::SomeText(), 10, 5, 1), S_OK);
    ASSERT_EQ(c->GetTextOutlinePaths(paths.Put()), S_OK);
    ComPtr<IZKRPath> first;
    VARIANT_BOOL fetched = VARIANT_FALSE;
    EXPECT_EQ(paths->Next(first.Put(), &fetched), S_OK);
    EXPECT_TRUE(IsSameObject(first.Get(), glyph.Get()));
    EXPECT_EQ(paths->Next(first.Put(), &fetched), S_FALSE);
    EXPECT_EQ(c->DrawText(1), S_OK);

    c->ClearCurrentText();
    EXPECT_FALSE(canvas->HasCurrentText());
    EXPECT_EQ(c->GetTextPaths(2, paths.Put()), E_UNEXPECTED);
}

}  // namespace
