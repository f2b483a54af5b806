// The hatch pattern's FillRect: where the lines fall (separation, offsets,
// rotation, the page's origin, the canvas's map rotation), how far they
// reach, what the canvas sees, and the refusals.
#include <cmath>
#include <limits>
#include <numbers>

#include "HatchTestSupport.h"
#include "engine/Results.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using HatchFillRectTest = HatchTest;

TEST_F(HatchFillRectTest, OneStrokeOfWidthOneDrawsFiveLinesTenApartFromTheGrownRectangle) {
    EXPECT_EQ(Fill({0, 0, 100, 35}), S_OK);

    // Grown by 0.5: hatch y -0.05 to 3.55, so lines -1 to 3; the first lies
    // outside and is clipped away by the caller.
    EXPECT_THAT(LineYs(*stroke), ElementsAre(-10.0, 0.0, 10.0, 20.0, 30.0));
    for (const MapLine& line : MapLines(*stroke)) {
        EXPECT_EQ(line.from.x, -0.5);
        EXPECT_EQ(line.to.x, 100.5);
        EXPECT_EQ(line.to.y, line.from.y);
        EXPECT_EQ(line.offset, -0.5);
    }
    // Every line is set up and painted with the caller's rectangle.
    EXPECT_EQ(stroke->paintPaths.size(), 5u);
    for (const PaintPathCall& call : stroke->paintPaths) {
        EXPECT_EQ(call.clip.xmin, 0.0);
        EXPECT_EQ(call.clip.ymax, 35.0);
    }
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "PopGraphicState", "S.SetupCanvas"}),
                ElementsAre("PushGraphicState(96)", "S.SetupCanvas", "S.SetupCanvas",
                            "S.SetupCanvas", "S.SetupCanvas", "S.SetupCanvas", "PopGraphicState"));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    // The canvas's local transformation is back as it was.
    EXPECT_TRUE(canvas->Transformations().local.IsIdentity());
}

TEST_F(HatchFillRectTest, OffsetsShiftTheLinesAndTheirStart) {
    ASSERT_EQ(hatch->put_OffsetY(5.0), S_OK);
    ASSERT_EQ(hatch->put_OffsetX(3.0), S_OK);
    EXPECT_EQ(Fill({0, 0, 100, 35}), S_OK);

    // Hatch y from -0.55 to 3.05; hatch x from -3.5 to 97.5.
    EXPECT_THAT(LineYs(*stroke), ElementsAre(-5.0, 5.0, 15.0, 25.0, 35.0));
    for (const MapLine& line : MapLines(*stroke)) {
        EXPECT_EQ(line.from.x, -0.5);
        EXPECT_EQ(line.to.x, 100.5);
        EXPECT_EQ(line.offset, -3.5);
    }
}

TEST_F(HatchFillRectTest, AdjacentRectanglesContinueTheSameLines) {
    EXPECT_EQ(Fill({0, 0, 100, 35}), S_OK);
    const std::vector<double> left = LineYs(*stroke);
    stroke->paintPaths.clear();
    EXPECT_EQ(Fill({100, 0, 200, 35}), S_OK);

    EXPECT_EQ(LineYs(*stroke), left);
    // The dashes stay anchored to x = 0 of hatch space.
    for (const MapLine& line : MapLines(*stroke))
        EXPECT_EQ(line.offset, 99.5);
    // A rectangle above overlaps: its lines fall on the same grid.
    stroke->paintPaths.clear();
    EXPECT_EQ(Fill({0, 33, 100, 57}), S_OK);
    EXPECT_THAT(LineYs(*stroke), ElementsAre(30.0, 40.0, 50.0));
}

TEST_F(HatchFillRectTest, AQuarterTurnGivesExactlyVerticalLines) {
    ASSERT_EQ(hatch->put_Rotation(std::numbers::pi / 2), S_OK);
    EXPECT_EQ(Fill({0, 0, 100, 35}), S_OK);

    // Hatch y = -x / 10 from -10.05 to 0.05: lines -11 to 0, at x = 110 down to 0.
    const std::vector<MapLine> lines = MapLines(*stroke);
    ASSERT_EQ(lines.size(), 12u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].from.x, 110.0 - 10.0 * double(i));
        EXPECT_EQ(lines[i].to.x, lines[i].from.x);
        EXPECT_EQ(lines[i].from.y, -0.5);
        EXPECT_EQ(lines[i].to.y, 35.5);
    }
}

struct PhaseCase {
    double pageDy;
    std::vector<double> ys;
};

void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << "page origin y " << c.pageDy;
}

class HatchPhaseTest : public HatchTest, public ::testing::WithParamInterface<PhaseCase> {};

// The lines keep their place relative to the page's origin: its hatch y
// gives the phase, in (-1, 0].
TEST_P(HatchPhaseTest, ThePageOriginPlacesTheLines) {
    const PhaseCase c = GetParam();
    canvas->Transformations().page = Trelmar::Transformation2D::Translation(7.0, c.pageDy);
    EXPECT_EQ(Fill({0, 0, 100, 35}), S_OK);
    const std::vector<double> ys = LineYs(*stroke);
    ASSERT_EQ(ys.size(), c.ys.size());
    for (size_t i = 0; i < ys.size(); ++i)
        EXPECT_NEAR(ys[i], c.ys[i], 1e-12) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Origins, HatchPhaseTest,
    ::testing::Values(PhaseCase{25.0, {-15, -5, 5, 15, 25, 35}},   // 2.5: phase -0.5
                      PhaseCase{-25.0, {-15, -5, 5, 15, 25, 35}},  // -2.5: phase -0.5
                      PhaseCase{-20.0, {-10, 0, 10, 20, 30}},      // whole: phase 0
                      PhaseCase{3.0, {-17, -7, 3, 13, 23, 33}}));  // 0.3: phase -0.7

TEST_F(HatchFillRectTest, ARotatedMapSubtractsItsDisplayAlignedRotation) {
    // The map is shown turned a quarter: a hatch turned a quarter as well
    // runs level in the hatch's own frame. The page origin (-25, 0) maps
    // back to (0, 25), hatch y 2.5, phase -0.5.
    canvas->Transformations().map = Trelmar::Transformation2D::Rotation(std::numbers::pi / 2);
    canvas->Transformations().page = Trelmar::Transformation2D::Translation(-25.0, 0.0);
    ASSERT_EQ(hatch->put_Rotation(std::numbers::pi / 2), S_OK);
    EXPECT_EQ(Fill({0, 0, 100, 35}), S_OK);

    EXPECT_THAT(LineYs(*stroke), ElementsAre(-15.0, -5.0, 5.0, 15.0, 25.0, 35.0));
    for (const MapLine& line : MapLines(*stroke)) {
        EXPECT_EQ(line.to.y, line.from.y);
        EXPECT_EQ(line.from.x, -0.5);
    }
    // The map transformation is pushed with the local one and back as it was.
    EXPECT_EQ(canvas->Transformations().map,
              Trelmar::Transformation2D::Rotation(std::numbers::pi / 2));
}

TEST_F(HatchFillRectTest, TheLargestInflationOfTheStrokesGrowsTheRectangle) {
    const ComPtr<TestPaintOp> wide = TestPaintOp::Stroke("W");
    wide->LogTo(canvas.Get());
    wide->factor = 1.5;  // 100 wide: 25 more on each side; 35 high: 8.75
    wide->value = 0.25;
    stroke->factor = 0.5;  // below 1 counts as 1
    AddStroke(hatch.Get(), static_cast<IZKRSimplePaintingOp*>(wide.Get()));
    EXPECT_EQ(Fill({0, 0, 100, 35}), S_OK);

    // x: 0 - 25 - 0.5 to 100 + 25 + 0.5; y: -9.25 to 44.25 gives lines -1 to 4.
    const std::vector<MapLine> lines = MapLines(*stroke);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].from.x, -25.5);
    EXPECT_EQ(lines[0].to.x, 125.5);
    EXPECT_EQ(lines[0].from.y, -10.0);
    EXPECT_EQ(lines[5].from.y, 40.0);
    // Both strokes paint every line, in order.
    EXPECT_THAT(canvas->CallsOf({"S.SetupCanvas", "W.SetupCanvas"}),
                ElementsAre("S.SetupCanvas", "W.SetupCanvas", "S.SetupCanvas", "W.SetupCanvas",
                            "S.SetupCanvas", "W.SetupCanvas", "S.SetupCanvas", "W.SetupCanvas",
                            "S.SetupCanvas", "W.SetupCanvas", "S.SetupCanvas", "W.SetupCanvas"));
}

// The block of a hatch without strokes and with the separation given.
std::vector<uint8_t> BlockWithSeparation(double separation) {
    std::vector<uint8_t> bytes = {1, 0, 1, 0, 1, 0, 0, 0, 0, 0};
    const double fields[4] = {0.0, separation, 0.0, 0.0};
    const auto* raw = reinterpret_cast<const uint8_t*>(fields);
    bytes.insert(bytes.end(), raw, raw + sizeof(fields));
    return bytes;
}

enum class Arrange {
    NoStrokes,
    OnlyEmptySlots,
    AllDisabled,
    EmptyRectangle,
    FailedPush,
    FailingStrokeFirst,
    LoadedZeroSeparation,
    LoadedTinySeparation,
    LoadedNaNSeparation,
    InfiniteRectangle,
};

// How FillRect answers, and that it leaves the canvas tidy, in every case.
struct FillCase {
    const char* name;
    Arrange arrange;
    HRESULT expected;
    size_t pops;          // PopGraphicState calls
    size_t paintedLines;  // by the recording stroke S
    std::vector<std::string> reports;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class HatchFillCaseTest : public HatchTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(HatchFillCaseTest, AnswersAndLeavesTheCanvasTidy) {
    const FillCase c = GetParam();
    for (const std::string& report : c.reports)
        ExpectReport(report);
    Trelmar::DRect rect{0, 0, 100, 35};
    ComPtr<IZKRSimplePaintingOpCollection> strokes;
    ASSERT_EQ(hatch->get_StrokeCollection(strokes.Put()), S_OK);
    const ComPtr<TestPaintOp> failing = TestPaintOp::Stroke("F");
    const auto load = [&](double separation) {
        ASSERT_EQ(QueryAs<IPersistStream>(hatch.Get())
                      ->Load(StreamOn(BlockWithSeparation(separation)).Get()),
                  S_OK);
        ASSERT_EQ(strokes->Add(static_cast<IZKRSimplePaintingOp*>(stroke.Get())), S_OK);
    };
    switch (c.arrange) {
        case Arrange::NoStrokes:
            ASSERT_EQ(strokes->RemoveAll(), S_OK);
            break;
        case Arrange::OnlyEmptySlots:
            ASSERT_EQ(strokes->RemoveAll(), S_OK);
            ASSERT_EQ(strokes->Add(nullptr), S_OK);
            ASSERT_EQ(strokes->Add(nullptr), S_OK);
            break;
        case Arrange::AllDisabled:
            stroke->enabled = false;
            break;
        case Arrange::EmptyRectangle:
            rect = Trelmar::DRect();
            break;
        case Arrange::FailedPush:
            canvas->FailCall("PushGraphicState", 1, E_ACCESSDENIED);
            break;
        case Arrange::FailingStrokeFirst:
            failing->failures = {{"SetupCanvas", E_FAIL}, {"PaintPath", E_UNEXPECTED}};
            ASSERT_EQ(strokes->Insert(static_cast<IZKRSimplePaintingOp*>(failing.Get()), 0), S_OK);
            break;
        case Arrange::LoadedZeroSeparation:
            load(0.0);
            break;
        case Arrange::LoadedTinySeparation:
            load(1e-12);
            break;
        case Arrange::LoadedNaNSeparation:
            load(std::numeric_limits<double>::quiet_NaN());
            break;
        case Arrange::InfiniteRectangle:
            rect = {-INFINITY, -INFINITY, INFINITY, INFINITY};
            break;
    }
    canvas->ClearCalls();

    EXPECT_EQ(hatch->FillRect(canvas.Get(), &rect, nullptr), c.expected);

    EXPECT_EQ(canvas->CallsOf({"PopGraphicState"}).size(), c.pops);
    EXPECT_EQ(stroke->paintPaths.size(), c.paintedLines);
    if (c.arrange == Arrange::FailingStrokeFirst) {
        EXPECT_EQ(failing->paintPaths.size(), 5u);
    }
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    EXPECT_TRUE(canvas->Transformations().local.IsIdentity());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HatchFillCaseTest,
    ::testing::Values(
        FillCase{"no strokes", Arrange::NoStrokes, S_FALSE, 0, 0, {}},
        FillCase{"only empty slots", Arrange::OnlyEmptySlots, S_FALSE, 0, 0, {}},
        FillCase{"all strokes disabled", Arrange::AllDisabled, S_OK, 1, 0, {}},
        FillCase{"empty rectangle", Arrange::EmptyRectangle, S_OK, 1, 0, {}},
        FillCase{"failed push", Arrange::FailedPush, E_ACCESSDENIED, 0, 0, {}},
        FillCase{"failing stroke ignored", Arrange::FailingStrokeFirst, S_OK, 1, 5, {}},
        // A singular hatch matrix maps the rectangle to one point: one line.
        FillCase{
            "loaded separation 0", Arrange::LoadedZeroSeparation, S_OK, 1, 1, {"m_Separation > 0"}},
        FillCase{"loaded separation 1e-12",
                 Arrange::LoadedTinySeparation,
                 ZKR_E_OUTOFRANGE,
                 1,
                 0,
                 {"lineCount <= c_MaxLineCount"}},
        FillCase{"loaded separation NaN",
                 Arrange::LoadedNaNSeparation,
                 ZKR_E_OUTOFRANGE,
                 1,
                 0,
                 {"m_Separation > 0", "lineCount <= c_MaxLineCount"}},
        FillCase{"infinite rectangle",
                 Arrange::InfiniteRectangle,
                 ZKR_E_OUTOFRANGE,
                 1,
                 0,
                 {"lineCount <= c_MaxLineCount"}}));

TEST_F(HatchFillRectTest, NullArgumentsAreReported) {
    ExpectReport("piCanvas");
    ExpectReport("pRectInPageUnits");
    Trelmar::DRect rect{0, 0, 1, 1};
    EXPECT_EQ(hatch->FillRect(nullptr, &rect, nullptr), E_POINTER);
    EXPECT_EQ(hatch->FillRect(canvas.Get(), nullptr, nullptr), E_POINTER);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

// A million lines are drawn; one more is refused.
TEST_F(HatchFillRectTest, TheLineCountIsBoundedAtAMillion) {
    ExpectReport("lineCount <= c_MaxLineCount");
    stroke->LogTo(nullptr);
    stroke->value = 0.0;
    ASSERT_EQ(hatch->put_Separation(1.0), S_OK);
    // Lines 0 .. 999999: hatch y from 0 to 999999.
    EXPECT_EQ(Fill({0, 0, 1, 999999}), S_OK);
    EXPECT_EQ(stroke->paintPaths.size(), 1000000u);
    stroke->paintPaths.clear();
    EXPECT_EQ(Fill({0, 0, 1, 1000000}), ZKR_E_OUTOFRANGE);
    EXPECT_TRUE(stroke->paintPaths.empty());
}

}  // namespace
}  // namespace ZKRTest
