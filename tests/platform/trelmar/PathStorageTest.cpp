/*
 * Checks the two storage forms of a path and the steps between them: a vertex list with flags,
 * which can hold curves, and a linear form with points grouped by figure. Most tests start from
 * the same closed square followed by an open line, so the second figure shows whether the
 * positions behind the first are still right. Closure has to survive a conversion there and back.
 */
#include <gtest/gtest.h>

#include "trelmar/LinearPath.h"
#include "trelmar/SimplePath.h"

using Trelmar::DPoint;
using Trelmar::LinearPath;
using Trelmar::SimplePath;

namespace {

// A closed unit square and an open two-point line.
SimplePath SquareAndLine() {
    SimplePath p;
    p.MoveTo({0, 0});
    p.LineTo({1, 0});
    p.LineTo({1, 1});
    p.LineTo({0, 1});
    p.CloseFigure();
    // Starts the second figure at vertex 4, behind the square's four corners; closing adds no
    // vertex.
    p.MoveTo({5, 5});
    p.LineTo({6, 5});
    return p;
}

// Figure indices start at 0, so 2 is already out of range and gives false. A path without figures
// counts as entirely open, and it has nothing to close.
TEST(PathStorageTest, FigureQueries) {
    SimplePath p = SquareAndLine();
    EXPECT_EQ(p.FigureCount(), 2u);
    EXPECT_FALSE(p.IsEveryFigureOpen());
    size_t first = 0, count = 0;
    ASSERT_TRUE(p.FigureRange(1, &first, &count));
    EXPECT_EQ(first, 4u);
    EXPECT_EQ(count, 2u);
    EXPECT_FALSE(p.FigureRange(2, &first, &count));
    SimplePath empty;
    EXPECT_EQ(empty.FigureCount(), 0u);
    EXPECT_TRUE(empty.IsEveryFigureOpen());
    EXPECT_FALSE(empty.CloseFigure());
}

TEST(PathStorageTest, BreakingClosedFiguresEndsThemAtTheirStart) {
    SimplePath p = SquareAndLine();
    Trelmar::BreakClosedFigures(p);
    EXPECT_TRUE(p.IsEveryFigureOpen());
    EXPECT_NE(p.lineOnly, 0u);
    // Six vertices become 4 + 1 + 2. The added one at index 4 carries no flags, as it continues
    // the square, and the line's start moves from 4 to 5.
    ASSERT_EQ(p.vertices.size(), 7u);  // the square gained its start as last vertex
    EXPECT_EQ(p.vertices[4].point, DPoint(0, 0));
    EXPECT_EQ(p.vertices[4].flags, 0);
    EXPECT_EQ(p.vertices[5].flags, Trelmar::VertexFigureStart);
    EXPECT_EQ(p.FigureCount(), 2u);
}

TEST(PathStorageTest, FormsConvertBothWaysAndCurvesHaveNoLinearForm) {
    LinearPath linear;
    ASSERT_TRUE(Trelmar::ToLinearPath(SquareAndLine(), &linear));
    ASSERT_EQ(linear.FigureCount(), 2u);
    EXPECT_EQ(linear.GetFigurePointCount(0), 4);
    EXPECT_EQ(linear.GetFigurePointCount(1), 2);
    // An index past the last figure gives 0 points and no error.
    EXPECT_EQ(linear.GetFigurePointCount(7), 0);
    EXPECT_TRUE(linear.IsFigureClosed(0));
    EXPECT_FALSE(linear.IsFigureClosed(1));
    EXPECT_FALSE(linear.IsEveryFigureOpen());
    EXPECT_EQ(linear.PointCount(), 6u);

    SimplePath back;
    Trelmar::ToSimplePath(linear, &back);
    const SimplePath original = SquareAndLine();
    ASSERT_EQ(back.vertices.size(), original.vertices.size());
    for (size_t i = 0; i < back.vertices.size(); ++i) {
        EXPECT_EQ(back.vertices[i].point, original.vertices[i].point) << i;
        // Flags are compared as well as points, because figure starts and closure are stored in
        // them.
        EXPECT_EQ(back.vertices[i].flags, original.vertices[i].flags) << i;
    }

    SimplePath curved;
    curved.MoveTo({0, 0});
    curved.BezierTo({0, 1}, {1, 1}, {1, 0});
    EXPECT_TRUE(curved.HasCurves());
    // linear still holds the six points from before, so the zero count below shows that a refused
    // conversion empties its output.
    EXPECT_FALSE(Trelmar::ToLinearPath(curved, &linear));
    EXPECT_EQ(linear.PointCount(), 0u);
}

}  // namespace
