// The marker pattern's FillRect with the square marker double: which cells
// are visited and drawn, the shifted rows, the random offsets, the canvas
// it leaves behind and the refusals.
#include <cmath>
#include <map>

#include "MarkerPatternTestSupport.h"
#include "engine/Results.h"
#include "painting/patterns/ZKRMarkerPattern.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;
using Points = std::vector<std::pair<double, double>>;

using FillTest = MarkerPatternTest;

// The markers of one map row y.
std::vector<double> RowXs(const Points& points, double y) {
    std::vector<double> xs;
    for (const auto& [px, py] : points) {
        if (py == y)
            xs.push_back(px);
    }
    return xs;
}

TEST_F(FillTest, FourByThreeCellsDrawTwelveMarkersOnTheGrid) {
    EXPECT_EQ(Fill({0, 0, 30, 20}), S_OK);
    EXPECT_THAT(Drawn(),
                ElementsAre(std::pair(0.0, 0.0), std::pair(10.0, 0.0), std::pair(20.0, 0.0),
                            std::pair(30.0, 0.0), std::pair(0.0, 10.0), std::pair(10.0, 10.0),
                            std::pair(20.0, 10.0), std::pair(30.0, 10.0), std::pair(0.0, 20.0),
                            std::pair(10.0, 20.0), std::pair(20.0, 20.0), std::pair(30.0, 20.0)));
    // One push of the local and map transformations, one draw, one pop.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "PopGraphicState", "Sq.SetupCanvas",
                                 "Sq.DrawZKRMultiPoint"}),
                ElementsAre("PushGraphicState(96)", "Sq.SetupCanvas", "Sq.DrawZKRMultiPoint(-1)",
                            "PopGraphicState"));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    EXPECT_TRUE(canvas->Transformations().local.IsIdentity());
}

TEST_F(FillTest, TheGridFollowsStepsOffsetsAndRotation) {
    ASSERT_EQ(pattern->put_StepX(5.0), S_OK);
    ASSERT_EQ(pattern->put_OffsetY(3.0), S_OK);
    EXPECT_EQ(Fill({0, 0, 10, 10}), S_OK);
    // Cells are drawn in cell units: x 0..2 (0, 5, 10), y rows at 3 only
    // (y = -3/10 .. 7/10 holds the integer 0); in map units 5·i, 3.
    EXPECT_THAT(DrawnCentres(canvas->Calls()).size(), 3u);
    EXPECT_THAT(RowXs(Pairs(DrawnCentres(canvas->Calls())), 0.0), ElementsAre(0.0, 1.0, 2.0));
    EXPECT_THAT(canvas->CallsOf({"put_Transformation"}),
                ::testing::Contains(::testing::HasSubstr("[5 0 0; 0 10 3]")));
}

TEST_F(FillTest, OddGridRowsAreShiftedByHalfAStep) {
    ASSERT_EQ(pattern->put_ShiftOddRows(VARIANT_TRUE), S_OK);
    EXPECT_EQ(Fill({0, 0, 30, 20}), S_OK);
    const Points drawn = Drawn();
    EXPECT_THAT(RowXs(drawn, 0.0), ElementsAre(0.0, 10.0, 20.0, 30.0));
    EXPECT_THAT(RowXs(drawn, 10.0), ElementsAre(5.0, 15.0, 25.0));
    EXPECT_THAT(RowXs(drawn, 20.0), ElementsAre(0.0, 10.0, 20.0, 30.0));
}

TEST_F(FillTest, WhichRowsAreShiftedDoesNotDependOnTheRectangle) {
    ASSERT_EQ(pattern->put_ShiftOddRows(VARIANT_TRUE), S_OK);
    EXPECT_EQ(Fill({0, 10, 30, 20}), S_OK);
    const Points drawn = Drawn();
    // The first visited row (y = 10) is grid row 1, odd: shifted as in the
    // full fill; row 2 is not.
    EXPECT_THAT(RowXs(drawn, 10.0), ElementsAre(5.0, 15.0, 25.0));
    EXPECT_THAT(RowXs(drawn, 20.0), ElementsAre(0.0, 10.0, 20.0, 30.0));
    EXPECT_EQ(drawn.size(), 7u);
}

TEST_F(FillTest, NegativeOddRowsAreShiftedToo) {
    ASSERT_EQ(pattern->put_ShiftOddRows(VARIANT_TRUE), S_OK);
    canvas->SetVisibleBounds({});
    EXPECT_EQ(Fill({0, -10, 30, -10}), S_OK);
    EXPECT_THAT(RowXs(Drawn(), -10.0), ElementsAre(5.0, 15.0, 25.0));
}

TEST_F(FillTest, AMarkerWiderThanAStepKeepsTheLeftmostShiftedCell) {
    square->SetHalfSide(6.0);
    square->SetInflateCoefs(1.0, 6.0);
    ASSERT_EQ(pattern->put_ShiftOddRows(VARIANT_TRUE), S_OK);
    EXPECT_EQ(Fill({0, 0, 30, 20}), S_OK);
    // Grown to (-6, -6, 36, 26): cells x -0.6 .. 3.6. The shifted row visits
    // -0.5 .. 3.5; the square at map x -5 reaches to 1, into the fill.
    EXPECT_THAT(RowXs(Drawn(), 10.0), ElementsAre(-5.0, 5.0, 15.0, 25.0, 35.0));
    EXPECT_THAT(RowXs(Drawn(), 0.0), ElementsAre(0.0, 10.0, 20.0, 30.0));
}

TEST_F(FillTest, MarkersWhoseBoundsMissTheRectangleAreDropped) {
    // Grown by 5 the cells reach -0.5 .. 1.5, but the squares at -10 and
    // 20 do not touch (0, 0, 10, 0); those at 0 and 10 touch its edges.
    square->SetInflateCoefs(1.0, 5.0);
    EXPECT_EQ(Fill({0, 0, 10, 0}), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre(std::pair(0.0, 0.0), std::pair(10.0, 0.0)));
}

TEST_F(FillTest, TheVisibleAreaCutsTheRectangle) {
    canvas->SetVisibleBounds({15, 0, 1000, 1000});
    EXPECT_EQ(Fill({0, 0, 30, 0}), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre(std::pair(20.0, 0.0), std::pair(30.0, 0.0)));

    // Nothing visible of it: nothing is pushed.
    canvas->ClearCalls();
    canvas->SetVisibleBounds({100, 100, 200, 200});
    EXPECT_EQ(Fill({0, 0, 30, 0}), S_OK);
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState"}), IsEmpty());
}

TEST_F(FillTest, EmptyEstimatedBoundsDrawNothing) {
    square->SetHalfSide(std::nan(""));
    EXPECT_EQ(Fill({0, 0, 30, 20}), S_OK);
    EXPECT_THAT(Drawn(), IsEmpty());
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(FillTest, WithoutMarkerNothingIsDrawn) {
    ASSERT_EQ(pattern->putref_Marker(nullptr), S_OK);
    EXPECT_EQ(Fill({0, 0, 30, 20}), S_FALSE);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(FillTest, NoCellInRangeAnswersOkWithoutPushing) {
    ASSERT_EQ(pattern->put_OffsetX(5.0), S_OK);
    // Cells x -0.4 .. -0.3: no integer.
    EXPECT_EQ(Fill({1, 0, 2, 0}), S_OK);
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState"}), IsEmpty());
}

TEST_F(FillTest, AFailedPushIsReturnedAndNothingIsPopped) {
    canvas->FailCall("PushGraphicState", 1, E_ACCESSDENIED);
    EXPECT_EQ(Fill({0, 0, 30, 20}), E_ACCESSDENIED);
    EXPECT_THAT(canvas->CallsOf({"PopGraphicState", "Sq.DrawZKRMultiPoint"}), IsEmpty());
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(FillTest, TheMarkersFailureIsReturnedAndTheStateIsPopped) {
    square->Fail("DrawZKRMultiPoint", E_ACCESSDENIED);
    EXPECT_EQ(Fill({0, 0, 30, 20}), E_ACCESSDENIED);
    EXPECT_THAT(canvas->CallsOf({"PopGraphicState"}), ElementsAre("PopGraphicState"));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(FillTest, AGridOfTooManyCellsIsRefusedBeforeAnythingIsPushed) {
    struct Case {
        const char* name;
        double stepX;
        Trelmar::DRect rect;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"tiny step", 1e-300, {0, 0, 30, 20}},
        // 2^24 + 1 columns of one row.
        {"one cell too many", 1.0, {0, 0, 16777216.0, 0}},
        {"infinite rectangle", 10.0, {0, 0, inf, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->ClearCalls();
        canvas->SetVisibleBounds({});
        ASSERT_EQ(pattern->put_StepX(c.stepX), S_OK);
        ExpectReport("cellCount <= c_MaxCellCount");
        EXPECT_EQ(Fill(c.rect), ZKR_E_OUTOFRANGE);
        EXPECT_THAT(canvas->CallsOf({"PushGraphicState"}), IsEmpty());
    }
}

TEST_F(FillTest, ThousandsOfCellsAllReachTheMarkerInRowOrder) {
    // Step 1, cells 0 .. 49 both ways: 2,500 points, handed over in batches.
    ASSERT_EQ(pattern->put_StepX(1.0), S_OK);
    ASSERT_EQ(pattern->put_StepY(1.0), S_OK);
    EXPECT_EQ(Fill({0, 0, 49, 49}), S_OK);
    const std::vector<Trelmar::DPoint> drawn = DrawnCentres(canvas->Calls());
    ASSERT_EQ(drawn.size(), 2500u);
    for (size_t i :
         {size_t(0), size_t(999), size_t(1000), size_t(1999), size_t(2000), size_t(2499)}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].x, double(i % 50));
        EXPECT_EQ(drawn[i].y, double(i / 50));
    }
}

// --- random grids ---

class RandomFillTest : public MarkerPatternTest {
protected:
    void SetUp() override {
        MarkerPatternTest::SetUp();
        // One tenth of a cell: every marker stays nearest its own cell.
        ASSERT_EQ(pattern->SetRandomGridParams(1.0, 0.5, 3), S_OK);
    }
    // Each drawn point by the cell it is nearest to.
    std::map<std::pair<int, int>, Trelmar::DPoint> ByCell() const {
        std::map<std::pair<int, int>, Trelmar::DPoint> cells;
        for (const Trelmar::DPoint& p : DrawnCentres(canvas->Calls()))
            cells[{int(std::lround(p.x)), int(std::lround(p.y))}] = p;
        return cells;
    }
};

TEST_F(RandomFillTest, ACellIsPlacedAlikeByEveryFillThatVisitsIt) {
    ASSERT_EQ(pattern->put_GridType(zoltZKRMarkerGridGaussian), S_OK);
    EXPECT_EQ(Fill({0, 0, 30, 20}), S_OK);
    const auto first = ByCell();
    ASSERT_EQ(first.size(), 12u);
    canvas->ClearCalls();
    EXPECT_EQ(Fill({20, 10, 50, 40}), S_OK);
    const auto second = ByCell();
    ASSERT_EQ(second.size(), 16u);
    int shared = 0;
    for (const auto& [cell, point] : first) {
        const auto it = second.find(cell);
        if (it == second.end())
            continue;
        ++shared;
        EXPECT_EQ(it->second.x, point.x);
        EXPECT_EQ(it->second.y, point.y);
    }
    EXPECT_EQ(shared, 4);  // columns 2, 3 of rows 1, 2
    // The offsets are those of the cell's own column and row.
    for (const auto& [cell, point] : first) {
        const Trelmar::DPoint offset = ZKR::ZKRMarkerPattern::CellOffset(
            cell.first, cell.second, 3, zoltZKRMarkerGridGaussian, 0.1, 0.05);
        // The record prints the squares to six digits.
        EXPECT_NEAR(point.x, cell.first + offset.x, 1e-5);
        EXPECT_NEAR(point.y, cell.second + offset.y, 1e-5);
        EXPECT_NE(offset.x, 0.0);
    }
}

TEST_F(RandomFillTest, ANewSeedMovesEveryMarker) {
    ASSERT_EQ(pattern->put_GridType(zoltZKRMarkerGridGaussian), S_OK);
    EXPECT_EQ(Fill({0, 0, 30, 20}), S_OK);
    const auto before = ByCell();
    canvas->ClearCalls();
    ASSERT_EQ(pattern->SetRandomGridParams(1.0, 0.5, 4), S_OK);
    EXPECT_EQ(Fill({0, 0, 30, 20}), S_OK);
    const auto after = ByCell();
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [cell, point] : before) {
        ASSERT_TRUE(after.count(cell));
        EXPECT_NE(after.at(cell).x, point.x);
        EXPECT_NE(after.at(cell).y, point.y);
    }
}

TEST_F(RandomFillTest, UniformOffsetsStayWithinTheirRange) {
    for (const uint32_t type : {2u, 7u}) {
        SCOPED_TRACE(type);
        canvas->ClearCalls();
        ASSERT_EQ(pattern->put_GridType(zoltZKRMarkerGrid(type)), S_OK);
        // sx = 4 / 10 and sy = 2 / 10: offsets up to 1.39 and 0.69 cells.
        ASSERT_EQ(pattern->SetRandomGridParams(4.0, 2.0, 11), S_OK);
        EXPECT_EQ(Fill({0, 0, 300, 300}), S_OK);
        square->LogTo(canvas.Get());
        double widestX = 0.0;
        size_t count = 0;
        // Cells are 0 .. 30 in both directions, drawn row by row.
        std::vector<Trelmar::DPoint> drawn = DrawnCentres(canvas->Calls());
        ASSERT_EQ(drawn.size(), 31u * 31u);
        for (int r = 0; r <= 30; ++r) {
            for (int c = 0; c <= 30; ++c) {
                const Trelmar::DPoint p = drawn[count++];
                const double gx = p.x - c;
                const double gy = p.y - r;
                EXPECT_GE(gx, -std::sqrt(12.0) * 0.4);
                EXPECT_LT(gx, std::sqrt(12.0) * 0.4);
                EXPECT_GE(gy, -std::sqrt(12.0) * 0.2);
                EXPECT_LT(gy, std::sqrt(12.0) * 0.2);
                widestX = std::max(widestX, std::fabs(gx));
            }
        }
        // Spread over the range, not bunched at the centre.
        EXPECT_GT(widestX, 1.2);
    }
}

}  // namespace
}  // namespace ZKRTest
