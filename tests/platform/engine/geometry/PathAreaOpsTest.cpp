/*
 * Checks the operations that compute a new outline: combining the paths of a multipath or two
 * single paths, resolving self-crossings, and widening a line into its stroke. Results are judged
 * by net area and bounds, not by vertex lists, so the order and number of vertices may change
 * freely. Net area only equals covered area when holes run against their outer rings, so the
 * checks also depend on the direction of the result figures.
 */
#include <memory>

#include "GeometryTestSupport.h"
#include "engine/canvas/ReferencePen.h"

using namespace geotest;

namespace {

// Two 10 x 10 squares overlapping in a 5 x 10 band.
class OverlapTest : public ::testing::Test {
protected:
    void SetUp() override {
        multi = NewMultiPath();
        ASSERT_EQ(multi->InsertPath(-1, Square(0, 0, 10).Get()), S_OK);
        ASSERT_EQ(multi->InsertPath(-1, Square(5, 0, 10).Get()), S_OK);
    }
    ComPtr<IZKRPath> Clip(LONG operation) {
        // The far-away unit square would stretch the bounds to 101 and add 1 to the area if the
        // old content survived.
        ComPtr<IZKRPath> result = Square(100, 100, 1);  // replaced, not added to
        EXPECT_EQ(multi->Clip34(result.Get(), operation, nullptr, 0, 0.01), S_OK);
        return result;
    }
    ComPtr<IZKRMultiPath> multi;
};

TEST_F(OverlapTest, Clip34MergesIntersectsAndSubtracts) {
    struct Case {
        LONG operation;
        double area;
        DRect bounds;
    };
    // The squares cover 100 each and share 50, so the union is 100 + 100 - 50 = 150. The
    // difference takes the second path from the first and leaves the band from x = 0 to 5.
    const Case cases[] = {
        {zoltZKRGeometricOperationUnion, 150.0, {0, 0, 15, 10}},
        {zoltZKRGeometricOperationIntersection, 50.0, {5, 0, 10, 10}},
        {zoltZKRGeometricOperationDifference, 50.0, {0, 0, 5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        ComPtr<IZKRPath> result = Clip(c.operation);
        EXPECT_NEAR(NetArea(result.Get()), c.area, 1e-9);
        EXPECT_EQ(Bounds(result.Get()), c.bounds);
        // An area result must consist of closed figures.
        EXPECT_EQ(result->Query88(0), S_OK);
    }
    ComPtr<IZKRPath> result = NewPath();
    // Operation 2 is not accepted, although 1 and 3 are valid codes for Call80 below.
    EXPECT_EQ(multi->Clip34(result.Get(), 2, nullptr, 0, 0.01), E_INVALIDARG);
    EXPECT_EQ(multi->Clip34(nullptr, 1, nullptr, 0, 0.01), E_POINTER);
}

TEST_F(OverlapTest, Clip34IntersectsEveryPathAndKeepsHoles) {
    // The third square spans y from 5 to 15 and cuts the shared band down to x 5 to 10 and y 5 to
    // 10, which is 25. Intersecting just the first two paths would leave 50.
    ASSERT_EQ(multi->InsertPath(-1, Square(0, 5, 10).Get()), S_OK);
    EXPECT_NEAR(NetArea(Clip(zoltZKRGeometricOperationIntersection).Get()), 25.0, 1e-9);

    // A 10 x 10 square with a 4 x 4 hole (even-odd: 84) merged with a
    // 2 x 2 island inside the hole: 88.
    ComPtr<IZKRMultiPath> donut = NewMultiPath();
    ComPtr<IZKRPath> framed = Square(0, 0, 10);
    // Drawn the same way round as the outer square, so the hole comes from the fill rule and not
    // from the direction.
    AddFigure(framed.Get(), {{3, 3}, {7, 3}, {7, 7}, {3, 7}});
    ASSERT_EQ(donut->InsertPath(-1, framed.Get()), S_OK);
    ASSERT_EQ(donut->InsertPath(-1, Square(4, 4, 2).Get()), S_OK);
    ComPtr<IZKRPath> merged = NewPath();
    ASSERT_EQ(donut->Clip34(merged.Get(), zoltZKRGeometricOperationUnion, nullptr, 0, 0.01), S_OK);
    EXPECT_NEAR(NetArea(merged.Get()), 88.0, 1e-9);
    // The point lies between the hole's edge at x = 3 and the island's edge at x = 4, so it must
    // stay uncovered.
    EXPECT_FALSE(Inside(merged.Get(), {3.5, 5}, 0.0));
    EXPECT_TRUE(Inside(merged.Get(), {5, 5}, 0.0));
}

TEST(PathAreaOpsTest, Call80CombinesTwoPathsInPlace) {
    struct Case {
        LONG operation;
        double area;
    };
    // Code 0 intersects, 1 unites and 3 subtracts the argument from the path itself.
    const Case cases[] = {{0, 50.0}, {1, 150.0}, {3, 50.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        ComPtr<IZKRPath> a = Square(0, 0, 10);
        ASSERT_EQ(a->Call80(Square(5, 0, 10).Get(), c.operation, nullptr, 0, 0.01), S_OK);
        EXPECT_NEAR(NetArea(a.Get()), c.area, 1e-9);
    }
    ComPtr<IZKRPath> self = Square(0, 0, 10);
    // The path is both operand and result here, so the input must be read completely before the
    // result replaces it. A union with itself keeps 100, a difference leaves nothing.
    ASSERT_EQ(self->Call80(self.Get(), 1, nullptr, 0, 0.01), S_OK);
    EXPECT_NEAR(NetArea(self.Get()), 100.0, 1e-9);
    ASSERT_EQ(self->Call80(self.Get(), 3, nullptr, 0, 0.01), S_OK);
    EXPECT_EQ(self->IsEmpty(nullptr), S_OK);
}

TEST(PathAreaOpsTest, Call79ResolvesCrossingsAndOverlapsByTheFillRule) {
    // A bow tie: two triangles of 25 whose signed areas cancel as drawn.
    ComPtr<IZKRPath> bowTie = Polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    EXPECT_NEAR(NetArea(bowTie.Get()), 0.0, 1e-9);
    // The crossing at (5, 5) splits the shape into two triangles, which come out running the same
    // way, so their areas add up to 50.
    ASSERT_EQ(bowTie->Call79(0, 0.01, 0, 0), S_OK);
    EXPECT_NEAR(NetArea(bowTie.Get()), 50.0, 1e-9);

    struct Case {
        LONG rule;
        double area;
    };
    // Two overlapping squares in one path, drawn the same way round.
    const Case cases[] = {{zoltZKRFillRuleAlternate, 100.0}, {zoltZKRFillRuleWinding, 150.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ComPtr<IZKRPath> p = Square(0, 0, 10);
        AddFigure(p.Get(), {{5, 0}, {15, 0}, {15, 10}, {5, 10}});
        ASSERT_EQ(p->put_FillRule(c.rule), S_OK);
        ASSERT_EQ(p->Call79(0, 0.01, 0, 0), S_OK);
        EXPECT_NEAR(NetArea(p.Get()), c.area, 1e-9);
    }
    EXPECT_EQ(bowTie->Call79(1, 0.01, 0, 0), E_INVALIDARG);
}

TEST(PathAreaOpsTest, Call39TurnsAPathIntoItsStrokeOutline) {
    struct Case {
        const char* name;
        bool closed;
        LONG caps, joins;
        double area, within;
    };
    // A 10-long line and a 10 x 10 square, both stroked 2 wide.
    const Case cases[] = {
        {"line, butt ends", false, zoltZKRCapsButt, zoltZKRJoinsMiter, 20.0, 1e-9},
        {"line, square ends", false, zoltZKRCapsSquare, zoltZKRJoinsMiter, 24.0, 1e-9},
        {"line, round ends", false, zoltZKRCapsRound, zoltZKRJoinsRound, 20.0 + M_PI, 0.01},
        {"square, mitred", true, zoltZKRCapsButt, zoltZKRJoinsMiter, 144.0 - 64.0, 1e-9},
        {"square, round joins", true, zoltZKRCapsButt, zoltZKRJoinsRound, 140.0 + M_PI - 64.0,
         0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IZKRPath> p = c.closed ? Square(0, 0, 10) : NewPath();
        if (!c.closed)
            AddFigure(p.Get(), {{0, 0}, {10, 0}}, false);
        ASSERT_EQ(p->Call39(2.0, c.caps, c.joins, 10.0f, 0.001), S_OK);
        EXPECT_NEAR(NetArea(p.Get()), c.area, c.within);
        EXPECT_EQ(p->Query88(0), S_OK);
    }
    ComPtr<IZKRPath> line = NewPath();
    AddFigure(line.Get(), {{0, 0}, {10, 0}}, false);
    EXPECT_EQ(line->Call39(2.0, 7, 0, 10.0f, 0.001), E_INVALIDARG);
    ASSERT_EQ(line->Call39(0.0, 0, 0, 10.0f, 0.001), S_OK);  // no width, no outline
    EXPECT_EQ(line->IsEmpty(nullptr), S_OK);
}

TEST(PathAreaOpsTest, StrokeByPenUsesThePensWidthEndsAndJoins) {
    ComPtr<ZKR::ReferencePen> pen =
        MakeComObject<ZKR::ReferencePen>(std::make_shared<ZKR::CanvasCallRecord>());
    ASSERT_TRUE(pen);
    ASSERT_EQ(pen->put_Width(4.0), S_OK);
    ASSERT_EQ(pen->put_Caps(zoltZKRCapsSquare), S_OK);
    ComPtr<IZKRPath> line = NewPath();
    AddFigure(line.Get(), {{0, 0}, {10, 0}}, false);
    ASSERT_EQ(line->StrokeByPen(pen.Get(), 0.001), S_OK);
    // Square ends add half the width, 2, at both ends, so the outline is 14 long and 4 wide.
    EXPECT_NEAR(NetArea(line.Get()), 4.0 * 14.0, 1e-9);
    EXPECT_EQ(Bounds(line.Get()), DRect(-2, -2, 12, 2));
}

}  // namespace
