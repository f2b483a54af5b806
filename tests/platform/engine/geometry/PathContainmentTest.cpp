/*
 * Checks the yes-or-no questions asked of a path: whether a point lies in its filled area, whether
 * a point is near its outline, whether it is an axis-parallel rectangle under a transformation,
 * and whether it is made of closed figures only. The answer comes as S_OK or S_FALSE, with a flag
 * beside it in the point and rectangle tests, and both must agree. Filling treats an open figure
 * as closed, while the outline test and the closed-figure test do not.
 */
#include "GeometryTestSupport.h"

using namespace geotest;

namespace {

ComPtr<IZKRPath> LShape() {
    return Polygon({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}});
}

// An outer square 0..10 with a second figure 3..7 running the same way
// (`reversed` false) or against it.
ComPtr<IZKRPath> Framed(bool reversed, LONG rule) {
    // Square runs in the positive direction. At the centre the winding count is therefore 2 when
    // the inner figure runs the same way and 0 when it is reversed.
    ComPtr<IZKRPath> p = Square(0, 0, 10);
    if (reversed)
        AddFigure(p.Get(), {{3, 3}, {3, 7}, {7, 7}, {7, 3}});
    else
        AddFigure(p.Get(), {{3, 3}, {7, 3}, {7, 7}, {3, 7}});
    EXPECT_EQ(p->put_FillRule(rule), S_OK);
    return p;
}

TEST(PathContainmentTest, PointInsideConvexConcaveAndHoledAreasWithAToleranceBand) {
    struct Case {
        const char* name;
        ComPtr<IZKRPath> path;
        DPoint point;
        double tolerance;
        bool inside;
    };
    ComPtr<IZKRPath> square = Square(0, 0, 10);
    ComPtr<IZKRPath> l = LShape();
    ComPtr<IZKRPath> holedEvenOdd = Framed(false, zoltZKRFillRuleAlternate);
    ComPtr<IZKRPath> sameWayWinding = Framed(false, zoltZKRFillRuleWinding);
    ComPtr<IZKRPath> reversedWinding = Framed(true, zoltZKRFillRuleWinding);
    ComPtr<IZKRPath> circle = NewPath();
    const DPoint origin(0, 0);
    EXPECT_EQ(circle->Query70(&origin, 5.0), S_OK);
    ComPtr<IZKRPath> openTriangle = NewPath();
    AddFigure(openTriangle.Get(), {{0, 0}, {10, 0}, {0, 10}}, false);

    // The tolerance widens the area outwards and into holes: (10.5, 5) is 0.5 from the square's
    // edge, so 1.0 accepts it and 0.2 does not. The notch point (7, 4.5) is likewise 0.5 above the
    // edge y = 4, and (5, 6.5) is 0.5 from the hole's edge y = 7. The circle points are 3.5 *
    // sqrt2 = 4.95 and 3.6 * sqrt2 = 5.09 from the centre.
    const Case cases[] = {
        {"convex centre", square, {5, 5}, 0.0, true},
        {"convex outside", square, {12, 5}, 0.0, false},
        {"convex on the edge", square, {10, 5}, 0.0, true},
        {"convex within the band", square, {10.5, 5}, 1.0, true},
        {"convex beyond the band", square, {10.5, 5}, 0.2, false},
        {"concave arm", l, {2, 8}, 0.0, true},
        {"concave notch", l, {7, 7}, 0.0, false},
        {"concave notch near the inner edge", l, {7, 4.5}, 1.0, true},
        {"concave notch off the inner edge", l, {7, 4.5}, 0.1, false},
        {"even-odd ring", holedEvenOdd, {1, 5}, 0.0, true},
        {"even-odd hole", holedEvenOdd, {5, 5}, 0.0, false},
        {"even-odd hole near its edge", holedEvenOdd, {5, 6.5}, 0.6, true},
        {"winding covered twice", sameWayWinding, {5, 5}, 0.0, true},
        {"winding covered and uncovered", reversedWinding, {5, 5}, 0.0, false},
        {"winding ring", reversedWinding, {1, 1}, 0.0, true},
        {"circle inside (radius 4.95)", circle, {3.5, 3.5}, 0.0, true},
        {"circle outside (radius 5.09)", circle, {3.6, 3.6}, 0.0, false},
        {"open figure filled as closed", openTriangle, {2, 2}, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Inside(c.path.Get(), c.point, c.tolerance), c.inside);
    }
}

TEST(PathContainmentTest, OutlineHitIgnoresTheFillAndTheMissingClosingSegment) {
    ComPtr<IZKRPath> corner = NewPath();
    AddFigure(corner.Get(), {{0, 0}, {10, 0}, {10, 10}}, false);
    VARIANT_BOOL hit = 0;
    // nearEdge is 0.4 from the bottom edge, between the two tolerances 0.5 and 0.3. onDiagonal is
    // 5 away from both drawn segments, and inside is 2 away from both.
    DPoint nearEdge(5, 0.4), onDiagonal(5, 5), inside(8, 2);
    EXPECT_EQ(corner->HitTestOutline(&nearEdge, 0.5, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_EQ(corner->HitTestOutline(&onDiagonal, 0.5, &hit), S_FALSE);  // not a segment
    EXPECT_EQ(hit, VARIANT_FALSE);
    // The flag is optional; with null the result code alone carries the answer.
    EXPECT_EQ(corner->HitTestOutline(&inside, 0.5, nullptr), S_FALSE);
    EXPECT_EQ(corner->HitTestOutline(&nearEdge, 0.3, nullptr), S_FALSE);
    // Closed, the diagonal is an edge.
    ASSERT_EQ(corner->CloseFigure(), S_OK);
    // Closing adds the edge from (10, 10) back to (0, 0), which runs through (5, 5).
    EXPECT_EQ(corner->HitTestOutline(&onDiagonal, 0.5, nullptr), S_OK);
}

TEST(PathContainmentTest, RectangleTest) {
    struct Case {
        const char* name;
        ComPtr<IZKRPath> path;
        Transformation2D transformation;
        bool rectangle;
        DRect expected;
    };
    ComPtr<IZKRPath> repeated = NewPath();
    // Five points in an open figure, the last equal to the first, still count as four corners.
    AddFigure(repeated.Get(), {{0, 0}, {0, 2}, {4, 2}, {4, 0}, {0, 0}}, false);
    // One corner is off by 1e-9, below the 1e-7 passed to QueryRectangle; the skewed one is off by
    // 1e-3, above it.
    ComPtr<IZKRPath> nearly = Polygon({{0, 0}, {10, 1e-9}, {10, 10}, {0, 10}});
    ComPtr<IZKRPath> skewed = Polygon({{0, 0}, {10, 1e-3}, {10, 10}, {0, 10}});
    ComPtr<IZKRPath> crossed = Polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    ComPtr<IZKRPath> twoFigures = Square(0, 0, 1);
    AddFigure(twoFigures.Get(), {{5, 5}, {6, 5}, {6, 6}, {5, 6}});
    // The path is judged after mapping: scaling by (2, -1) takes x 1..4 to 2..8 and y 2..5 to
    // -5..-2. A quarter turn keeps the sides parallel to the axes, an eighth turn does not. The
    // crossed path has the square's corners in the wrong order, so looking at the corners as a set
    // is not enough.
    const Case cases[] = {
        {"square", Square(1, 2, 3), Transformation2D(), true, {1, 2, 4, 5}},
        {"square mapped", Square(1, 2, 3), Transformation2D::Scaling(2, -1), true, {2, -5, 8, -2}},
        {"quarter turn",
         Square(0, 0, 2),
         Transformation2D::Rotation(M_PI / 2),
         true,
         {-2, 0, 0, 2}},
        {"eighth turn", Square(0, 0, 2), Transformation2D::Rotation(M_PI / 4), false, {}},
        {"closing point repeated", repeated, Transformation2D(), true, {0, 0, 4, 2}},
        {"corner off within tolerance", nearly, Transformation2D(), true, {0, 0, 10, 10}},
        {"corner off beyond tolerance", skewed, Transformation2D(), false, {}},
        {"corners out of order", crossed, Transformation2D(), false, {}},
        {"triangle", Polygon({{0, 0}, {1, 0}, {0, 1}}), Transformation2D(), false, {}},
        {"two figures", twoFigures, Transformation2D(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts out empty, which lets the negative cases show that the output was not written.
        DRect r;
        VARIANT_BOOL flag = 7;
        const HRESULT hr =
            c.path->QueryRectangle(&c.transformation, 1e-7, 2.220446049250313e-16, &r, &flag);
        EXPECT_EQ(hr, c.rectangle ? S_OK : S_FALSE);
        EXPECT_EQ(flag, c.rectangle ? VARIANT_TRUE : VARIANT_FALSE);
        if (c.rectangle) {
            EXPECT_NEAR(r.xmin, c.expected.xmin, 1e-12);
            EXPECT_NEAR(r.ymin, c.expected.ymin, 1e-12);
            EXPECT_NEAR(r.xmax, c.expected.xmax, 1e-12);
            EXPECT_NEAR(r.ymax, c.expected.ymax, 1e-12);
        } else {
            EXPECT_TRUE(r.IsEmpty());  // untouched
        }
    }
}

TEST(PathContainmentTest, AreaTestAsksForEveryFigureClosed) {
    ComPtr<IZKRPath> mixed = Square(0, 0, 1);
    AddFigure(mixed.Get(), {{3, 3}, {4, 4}}, false);
    ComPtr<IZKRPath> open = NewPath();
    AddFigure(open.Get(), {{3, 3}, {4, 4}}, false);
    EXPECT_EQ(Square(0, 0, 1)->Query88(0), S_OK);
    EXPECT_EQ(mixed->Query88(0), S_FALSE);
    EXPECT_EQ(open->Query88(0), S_FALSE);
    // A path without figures has no area, so it answers S_FALSE even though no figure is open.
    EXPECT_EQ(NewPath()->Query88(0), S_FALSE);
    // Affects the figure that was left open and keeps the square closed, so the same path now
    // passes.
    ASSERT_EQ(mixed->Call54(), S_OK);  // closes every open figure
    EXPECT_EQ(mixed->Query88(0), S_OK);
}

}  // namespace
