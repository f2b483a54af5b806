/*
 * Exercises the two storage forms of a path, the flattening of curves, per-vertex values and the
 * calls that build whole shapes. A path starts as a vertex list (kind 0) and can be switched to a
 * linear form (kind 1) as long as it has no curves; adding a curve switches it back. The storage
 * is reached through IZKRSimplePathAccess, and changes made there show in the path's own results.
 * Other cases read vertices back in bulk or walk them part by part and segment by segment with a
 * cursor.
 */
#include "GeometryTestSupport.h"

using namespace geotest;

namespace {

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so do not compile in a
// function that returns one.
ComPtr<IZKRSimplePathAccess> Access(IZKRPath* p) {
    ComPtr<IZKRSimplePathAccess> a = QueryAs<IZKRSimplePathAccess>(p);
    EXPECT_TRUE(a);
    return a;
}

TEST(PathFormsTest, KindSwitchesBetweenTheVertexListAndTheLinearForm) {
    ComPtr<IZKRPath> p = Square(0, 0, 2);
    // The second figure stays open, so the later LineTo has a figure to continue.
    AddFigure(p.Get(), {{5, 5}, {6, 6}}, false);
    LONG kind = -1;
    ASSERT_EQ(p->get_Kind48(&kind), S_OK);
    EXPECT_EQ(kind, 0);

    ASSERT_EQ(p->put_Kind49(1), S_OK);
    Trelmar::LinearPath* linear = nullptr;
    // The pointer leads to the path's live storage, not to a snapshot: the LineTo below is seen
    // through it without asking again.
    ASSERT_EQ(Access(p.Get())->QueryLinearPath(&linear), S_OK);
    ASSERT_EQ(linear->FigureCount(), 2u);
    EXPECT_EQ(linear->GetFigurePointCount(0), 4);
    EXPECT_TRUE(linear->IsFigureClosed(0));
    EXPECT_FALSE(linear->IsFigureClosed(1));

    // Building goes on in the linear form.
    const DPoint more(7, 5);
    // Extends the open second figure from two points to three. The new x of 7 widens the bounds,
    // while the top stays at 6 from the point (6, 6).
    ASSERT_EQ(p->LineTo(&more), S_OK);
    EXPECT_EQ(linear->GetFigurePointCount(1), 3);
    EXPECT_EQ(Bounds(p.Get()), DRect(0, 0, 7, 6));

    // Changes made through the storage are the path's.
    linear->points[0] = {-1, -1};
    EXPECT_EQ(Bounds(p.Get()), DRect(-1, -1, 7, 6));

    // A curve has no linear form: adding one switches back to kind 0.
    const DPoint c1(8, 8), c2(9, 8), end(9, 5);
    // The linear pointer obtained earlier is not used past this call, since the path changes its
    // form here.
    ASSERT_EQ(p->BezierTo(&c1, &c2, &end), S_OK);
    ASSERT_EQ(p->get_Kind48(&kind), S_OK);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(p->put_Kind49(1), E_FAIL);
    ASSERT_EQ(Access(p.Get())->QueryLinearPath(&linear), E_FAIL);
    Trelmar::SimplePath* simple = nullptr;
    ASSERT_EQ(Access(p.Get())->QuerySimplePath(&simple), S_OK);
    EXPECT_TRUE(simple->HasCurves());
    // The curve continues the open figure, so the count remains two.
    EXPECT_EQ(simple->FigureCount(), 2u);
}

TEST(PathFormsTest, FlatteningReplacesCurvesWithinTheTolerance) {
    ComPtr<IZKRPath> circle = NewPath();
    const DPoint c(0, 0);
    ASSERT_EQ(circle->Query70(&c, 10.0), S_OK);
    for (double tolerance : {0.5, 0.01}) {
        SCOPED_TRACE(tolerance);
        ComPtr<IZKRPath> flat;
        // Flattening changes the path in place, so each tolerance works on a fresh clone and the
        // circle keeps its curves for the next round.
        ASSERT_EQ(circle->ClonePath(flat.Put()), S_OK);
        ASSERT_EQ(flat->HitTest50(tolerance, 0, -1, 0), S_OK);
        EXPECT_EQ(flat->HasCurves(nullptr), S_FALSE);
        EXPECT_EQ(flat->put_Kind49(1), S_OK);  // now straight: the linear form takes it
        LONG n = 0;
        ASSERT_EQ(flat->get_PointCount(&n), S_OK);
        std::vector<DPoint> pts(static_cast<size_t>(n));
        ASSERT_EQ(flat->QueryPoints(pts.data(), nullptr, n), S_OK);
        // Every vertex lies on the curve, every chord's middle within the tolerance.
        for (size_t i = 0; i < pts.size(); ++i) {
            const DPoint& a = pts[i];
            // The modulo pairs the last vertex with the first, so the closing chord is checked
            // too.
            const DPoint& b = pts[(i + 1) % pts.size()];
            EXPECT_NEAR(std::hypot(a.x, a.y), 10.0, 0.003);  // the Bezier circle's own error
            // The middle of a chord is where it lies farthest inside the circle. For a tolerance
            // of 0.5 it must stay beyond 10 - 0.5 - 0.003 = 9.497 from the centre.
            const double mid = std::hypot((a.x + b.x) / 2, (a.y + b.y) / 2);
            EXPECT_GT(mid, 10.0 - tolerance - 0.003);
        }
        // A chord that strays by 0.01 on radius 10 spans about 0.089 radians, so about 70 are
        // needed; for 0.5 it is about 10. The limits 40 and 8 leave room below both, yet catch a
        // tolerance that is ignored.
        EXPECT_GT(n, tolerance < 0.1 ? 40 : 8);
    }
}

TEST(PathFormsTest, VertexValuesFollowTheVerticesThroughCursorAndRecords) {
    // Underline-like figures: Call53 starts with a value, Call58 ends with one.
    ComPtr<IZKRPath> p = NewPath();
    ASSERT_EQ(p->Call20(), S_OK);
    const DPoint p1(10, 0), p3(30, 5);
    ASSERT_EQ(p->Call53(0, 0, 1.5), S_OK);
    ASSERT_EQ(p->LineTo(&p1), S_OK);
    ASSERT_EQ(p->Call58(1.5), S_OK);
    ASSERT_EQ(p->Call53(20, 5, 2.5), S_OK);
    ASSERT_EQ(p->LineTo(&p3), S_OK);
    ASSERT_EQ(p->Call58(2.5), S_OK);
    // One id for each vertex in path order: the first figure's two vertices get 7, the second's
    // get 8.
    const double ids[] = {7, 7, 8, 8};
    ASSERT_EQ(p->SetVertexIds(ids, 4), S_OK);

    double records[6] = {};
    // Reads two records starting at vertex 1, each of three doubles: x, y and value. The range
    // crosses from the end of the first figure, (10, 0, 1.5), to the start of the second, (20, 5,
    // 2.5).
    ASSERT_EQ(p->Query45(records, 2, 1), S_OK);
    EXPECT_EQ(records[0], 10);
    EXPECT_EQ(records[2], 1.5);
    EXPECT_EQ(records[3], 20);
    EXPECT_EQ(records[5], 2.5);
    // Two records from vertex 3 would need vertex 4, but the path ends at 3. The call is refused
    // rather than cut short.
    EXPECT_EQ(p->Query45(records, 2, 3), ZKR_E_OUTOFRANGE);

    ComPtr<IZKRPathCursor> cursor;
    ASSERT_EQ(p->Query41(cursor.Put()), S_OK);
    int parts = 0;
    // FirstPart and NextPart return S_OK while there is a part, so the HRESULT itself drives the
    // loop. FirstSegment has to be called again for each part.
    for (HRESULT part = cursor->FirstPart(0); part == S_OK; part = cursor->NextPart(0), ++parts) {
        int segments = 0;
        for (HRESULT s = cursor->FirstSegment(0); s == S_OK; s = cursor->NextSegment(0)) {
            double a = -1, b = -1, v0 = -1, v1 = -1;
            ASSERT_EQ(cursor->QueryValues21(&a, &b), S_OK);
            ASSERT_EQ(cursor->QueryValues22(&v0, &v1), S_OK);
            EXPECT_EQ(a, parts == 0 ? 7 : 8);
            EXPECT_EQ(v1, parts == 0 ? 1.5 : 2.5);
            DPoint mid;
            // The parameter 0.5 is the middle of the current segment: from (20, 5) to (30, 5) that
            // is (25, 5).
            ASSERT_EQ(cursor->QueryPointAt(0.5, &mid), S_OK);
            EXPECT_EQ(mid, parts == 0 ? DPoint(5, 0) : DPoint(25, 5));
            ++segments;
        }
        EXPECT_EQ(segments, 1);
    }
    EXPECT_EQ(parts, 2);

    // A closed triangle has three segments, the closing one included.
    ComPtr<IZKRPathCursor> tri;
    ASSERT_EQ(Polygon({{0, 0}, {4, 0}, {0, 4}})->Query41(tri.Put()), S_OK);
    ASSERT_EQ(tri->FirstPart(0), S_OK);
    int segments = 0;
    for (HRESULT s = tri->FirstSegment(0); s == S_OK; s = tri->NextSegment(0))
        ++segments;
    EXPECT_EQ(segments, 3);
    DPoint end;
    // The loop has run the cursor off the end, so there is no current segment to evaluate.
    ASSERT_EQ(tri->QueryPointAt(1.0, &end), E_UNEXPECTED);  // past the last segment
}

TEST(PathFormsTest, ShapeBuilders) {
    ComPtr<IZKRPath> p = NewPath();
    const DRect r(1, 2, 4, 6);
    // The rectangle is 3 wide and 4 high, hence the area of 12 below.
    ASSERT_EQ(p->Query74(&r), S_OK);
    EXPECT_EQ(Bounds(p.Get()), r);
    EXPECT_NEAR(NetArea(p.Get()), 12.0, 1e-12);
    EXPECT_EQ(p->Query74(&r), S_OK);  // adds a second figure
    LONG figures = 0;
    ASSERT_EQ(p->get_FigureCount(&figures), S_OK);
    EXPECT_EQ(figures, 2);
    const DRect empty;
    // An empty rectangle gives S_FALSE, which SUCCEEDED also accepts, so callers who care must
    // compare with S_OK.
    EXPECT_EQ(p->Query74(&empty), S_FALSE);

    // Query73 replaces the content by one closed figure, Query72 by an open one.
    const DPoint corners[] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    ASSERT_EQ(p->Query73(corners, 4), S_OK);
    ASSERT_EQ(p->get_FigureCount(&figures), S_OK);
    EXPECT_EQ(figures, 1);
    // S_OK here and S_FALSE after Query72 tell the closed figure from the open one, though both
    // are built from the same four corners.
    EXPECT_EQ(p->Query88(0), S_OK);
    ASSERT_EQ(p->Query72(corners, 4), S_OK);
    EXPECT_EQ(p->Query88(0), S_FALSE);

    // An ellipse of half extents (3, 1): area pi * 3 * 1.
    ComPtr<IZKRPath> e = NewPath();
    const DPoint centre(0, 0), half(3, 1);
    ASSERT_EQ(e->Query69(&centre, &half, 0), S_OK);
    EXPECT_EQ(Bounds(e.Get()), DRect(-3, -1, 3, 1));
    // The outline only approximates an ellipse, so the area is compared with a relative tolerance
    // of 5e-4.
    EXPECT_NEAR(NetArea(e.Get()), 3 * M_PI, 3 * M_PI * 5e-4);
    EXPECT_EQ(e->Query69(&centre, &half, 1), E_INVALIDARG);
}

}  // namespace
