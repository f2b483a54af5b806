// The fill-size visitors, run as the paint symbol runs them (the query,
// then the apply with the queried size as the reference), and the
// fill-rotation visitor.
#include <gtest/gtest.h>

#include "VisitorTestSupport.h"
#include "core/visitors/ZKRVisitorApplyFillRotation.h"
#include "core/visitors/ZKRVisitorApplyFillSize.h"
#include "core/visitors/ZKRVisitorQueryFillSize.h"

namespace zolt::test {
namespace {

// Uses a new visitor for each call, since the size is gathered in the visitor during the walk and
// read from it afterwards.
double QueryFillSize(IUnknown* tree) {
    ZKR::ZKRVisitorQueryFillSize query;
    Walk(tree, query.AsVisitor());
    return query.Size();
}

// The queried size is the reference, so the pattern is scaled by size / reference. The query runs
// to its end before the apply walk begins; measured during the changes, the reference would be
// wrong.
void ApplyFillSize(IUnknown* tree, double size) {
    ZKR::ZKRVisitorApplyFillSize apply(size, QueryFillSize(tree));
    Walk(tree, apply.AsVisitor());
}

// A paint symbol with one fill op of the given pattern.
ComPtr<TestPaintSymbol> FilledWith(IZKRPattern* pattern) {
    auto symbol = TestPaintSymbol::Make();
    auto fill = TestFillOp::Make();
    fill->SetPattern(pattern);
    symbol->Add(fill.Get());
    // The symbol is all that is returned; it keeps the fill op, and through it the pattern, alive
    // after the local pointers are gone.
    return symbol;
}

// Height and rotation are the two marker values that the fill visitors read or change, so one
// helper serves the tests of both.
ComPtr<TestMarker> MarkerOf(double height, double rotation = 0.0) {
    auto marker = TestMarker::Make();
    marker->put_Height(height);
    marker->put_Rotation(rotation);
    return marker;
}

class FillVisitorsTest : public ModuleTest {};

// The size of a marker pattern is its marker's height. From 8 to 4 the factor is 0.5, so the steps
// go from 16 and 20 to 8 and 10 and the spacing keeps its proportion to the marker.
TEST_F(FillVisitorsTest, AMarkerPatternScalesItsMarkerAndSteps) {
    auto marker = MarkerOf(8.0);
    auto pattern = TestMarkerPattern::Make(marker.Get(), 16.0, 20.0);
    auto symbol = FilledWith(pattern.Get());

    EXPECT_EQ(QueryFillSize(Unk(symbol)), 8.0);
    ApplyFillSize(Unk(symbol), 4.0);

    EXPECT_EQ(marker->Height(), 4.0);
    EXPECT_EQ(pattern->StepX(), 8.0);
    EXPECT_EQ(pattern->StepY(), 10.0);
}

// With no marker there is nothing to measure, so the query answers 0. The steps must then stay as
// they are, although a reference of 0 makes other patterns take the new size directly.
TEST_F(FillVisitorsTest, AMarkerPatternWithoutMarkerIsLeftAlone) {
    auto pattern = TestMarkerPattern::Make(nullptr, 16.0, 20.0);
    auto symbol = FilledWith(pattern.Get());

    EXPECT_EQ(QueryFillSize(Unk(symbol)), 0.0);
    ApplyFillSize(Unk(symbol), 4.0);

    EXPECT_EQ(pattern->StepX(), 16.0);
    EXPECT_EQ(pattern->StepY(), 20.0);
}

// The widest stroke gives the size: 2 from the widths 2 and -1, not the separation of 10. Going to
// 4 makes the factor 2, so the separation becomes 20 and the widths 4 and -2. The empty slot is
// passed over.
TEST_F(FillVisitorsTest, AHatchCountsItsStrokesNotItsSeparationAndScalesBoth) {
    auto hatch = TestHatchPattern::Make(10.0);
    auto stroke = TestStrokeOp::Make(2.0);
    auto negative = TestStrokeOp::Make(-1.0);
    hatch->Add(stroke.Get());
    hatch->Add(nullptr);
    hatch->Add(negative.Get());
    auto symbol = FilledWith(hatch.Get());

    EXPECT_EQ(QueryFillSize(Unk(symbol)), 2.0);
    // The query must only read, so the separation is still the original one before the apply.
    EXPECT_EQ(hatch->Separation(), 10.0);
    ApplyFillSize(Unk(symbol), 4.0);

    EXPECT_EQ(hatch->Separation(), 20.0);
    EXPECT_EQ(stroke->Width(), 4.0);
    // Whatever its sign: the hatch scales as a whole.
    EXPECT_EQ(negative->Width(), -2.0);
}

// The same with the engine's own hatch. The wider stroke comes last, so the size of 2 shows that
// all strokes are compared. The factor 4 / 2 doubles the separation to 20 and the widths to 2 and
// 4.
TEST_F(FillVisitorsTest, TheRealHatchCountsItsWidestStrokeAndScalesItsSeparationAndStrokes) {
    const ComPtr<IZKRHatchPattern> hatch = RealHatch(10.0);
    const ComPtr<IZKRSimpleStrokeOp> thin = RealStroke(1.0);
    const ComPtr<IZKRSimpleStrokeOp> wide = RealStroke(2.0);
    AddStroke(hatch.Get(), thin.Get());
    AddStroke(hatch.Get(), nullptr);
    AddStroke(hatch.Get(), wide.Get());
    auto symbol = FilledWith(hatch.Get());

    EXPECT_EQ(QueryFillSize(Unk(symbol)), 2.0);
    ApplyFillSize(Unk(symbol), 4.0);

    double value = 0.0;
    EXPECT_EQ(hatch->get_Separation(&value), S_OK);
    EXPECT_EQ(value, 20.0);
    EXPECT_EQ(thin->get_Width(&value), S_OK);
    EXPECT_EQ(value, 2.0);
    EXPECT_EQ(wide->get_Width(&value), S_OK);
    EXPECT_EQ(value, 4.0);
}

// Both hatches start at 1.0, so the result tells them apart: the fill's hatch turns to 1.5, while
// the one used as a stroke's pattern stays at 1.0.
TEST_F(FillVisitorsTest, TheRotationIsAddedToTheRealHatchOfAFillNotToThatOfAStroke) {
    const ComPtr<IZKRHatchPattern> fillHatch = RealHatch();
    ASSERT_EQ(fillHatch->put_Rotation(1.0), S_OK);
    const ComPtr<IZKRHatchPattern> strokeHatch = RealHatch();
    ASSERT_EQ(strokeHatch->put_Rotation(1.0), S_OK);
    auto symbol = FilledWith(fillHatch.Get());
    const ComPtr<IZKRSimpleStrokeOp> stroke = RealStroke(1.0, strokeHatch.Get());
    symbol->Add(stroke.Get());

    ZKR::ZKRVisitorApplyFillRotation rotate(0.5);
    Walk(Unk(symbol), rotate.AsVisitor());

    double rotation = 0.0;
    EXPECT_EQ(fillHatch->get_Rotation(&rotation), S_OK);
    EXPECT_DOUBLE_EQ(rotation, 1.5);
    EXPECT_EQ(strokeHatch->get_Rotation(&rotation), S_OK);
    EXPECT_DOUBLE_EQ(rotation, 1.0);
}

// A negative height counts as 12, and 6 / 12 gives the factor 0.5. The factor is applied to the
// signed height, so -12 becomes -6 and the sign survives.
TEST_F(FillVisitorsTest, ATiledPatternCountsItsHeightAsAnAbsoluteValue) {
    auto tiled = TestTiledPattern::Make(nullptr, nullptr, -12.0);
    auto symbol = FilledWith(tiled.Get());

    EXPECT_EQ(QueryFillSize(Unk(symbol)), 12.0);
    ApplyFillSize(Unk(symbol), 6.0);

    EXPECT_EQ(tiled->Height(), -6.0);
}

// The heights -3 and 2 count as 3 and 2, so the size is 3 and the factor 6 / 3 = 2. The line
// marker's 40 would win if it were counted, so the answer of 3 shows that it isn't.
TEST_F(FillVisitorsTest, AreaPlacementsCountAndResizeTheirMarkersLinePlacementsDoNot) {
    auto symbol = TestPaintSymbol::Make();
    auto area = TestPlacementOp::Make(TestPlacement::Make(zoltZKRPaintOpFill).Get());
    auto negative = MarkerOf(-3.0);
    auto small = MarkerOf(2.0);
    area->Add(negative.Get());
    area->Add(small.Get());
    auto line = TestPlacementOp::Make(TestPlacement::Make(zoltZKRPaintOpStroke).Get());
    auto lineMarker = MarkerOf(40.0);
    line->Add(lineMarker.Get());
    symbol->Add(area.Get());
    symbol->Add(line.Get());

    EXPECT_EQ(QueryFillSize(Unk(symbol)), 3.0);
    ApplyFillSize(Unk(symbol), 6.0);

    // Resized to the absolute height, scaled.
    EXPECT_EQ(negative->Height(), 6.0);
    EXPECT_EQ(small->Height(), 4.0);
    EXPECT_EQ(lineMarker->Height(), 40.0);
}

// A hatch may hold placement ops as well as strokes. The marker's height of 5 is the size here,
// and the factor 10 / 5 = 2 also goes to the separation, which grows from 10 to 20.
TEST_F(FillVisitorsTest, HatchPlacementsCountLikeAreaPlacements) {
    auto hatch = TestHatchPattern::Make(10.0);
    auto area = TestPlacementOp::Make(TestPlacement::Make(zoltZKRPaintOpFill).Get());
    auto marker = MarkerOf(5.0);
    area->Add(marker.Get());
    hatch->Add(area.Get());
    auto symbol = FilledWith(hatch.Get());

    EXPECT_EQ(QueryFillSize(Unk(symbol)), 5.0);
    ApplyFillSize(Unk(symbol), 10.0);

    EXPECT_EQ(marker->Height(), 10.0);
    EXPECT_EQ(hatch->Separation(), 20.0);
}

// The marker in the stroke's pattern is the larger one, 30 against 7, so a visit to it would show
// in the query. The fill counts although it is disabled, and the factor 14 / 7 doubles its
// marker's height.
TEST_F(FillVisitorsTest, StrokesPatternsAreNeverVisitedAndDisabledFillsStillCount) {
    auto symbol = TestPaintSymbol::Make();
    auto stroke = TestStrokeOp::Make(1.0);
    auto strokeMarker = MarkerOf(30.0);
    stroke->SetPattern(TestMarkerPattern::Make(strokeMarker.Get(), 1.0, 1.0).Get());
    auto fill = TestFillOp::Make();
    auto fillMarker = MarkerOf(7.0);
    fill->SetPattern(TestMarkerPattern::Make(fillMarker.Get(), 1.0, 1.0).Get());
    fill->put_Enabled(VARIANT_FALSE);
    symbol->Add(stroke.Get());
    symbol->Add(fill.Get());

    EXPECT_EQ(QueryFillSize(Unk(symbol)), 7.0);
    ApplyFillSize(Unk(symbol), 14.0);

    EXPECT_EQ(fillMarker->Height(), 14.0);
    EXPECT_EQ(strokeMarker->Height(), 30.0);
}

// A disabled symbol answers 0, in contrast to a disabled fill op, which still counts. With a
// reference of 0 there is no ratio to scale by, so the height goes straight from 12 to 5.
TEST_F(FillVisitorsTest, ADisabledSymbolAnswersZeroAndWithoutReferenceTheNewSizeIsWritten) {
    auto tiled = TestTiledPattern::Make(nullptr, nullptr, 12.0);
    auto symbol = FilledWith(tiled.Get());
    symbol->put_Enabled(VARIANT_FALSE);

    EXPECT_EQ(QueryFillSize(Unk(symbol)), 0.0);
    ZKR::ZKRVisitorApplyFillSize apply(5.0, 0.0);
    Walk(Unk(symbol), apply.AsVisitor());  // apply does not look at the enabled flag

    EXPECT_EQ(tiled->Height(), 5.0);
}

// The angle is added to what is there, not written over it: 1.0 becomes 1.5 and -0.5 becomes 0.
// The marker pattern turns even with no marker in it. For area placements the markers turn
// themselves; line placements and stroke patterns keep their angles.
TEST_F(FillVisitorsTest, TheRotationIsAddedToFillPatternsAndAreaPlacementMarkers) {
    auto symbol = TestPaintSymbol::Make();
    auto hatch = TestHatchPattern::Make();
    hatch->put_Rotation(1.0);
    auto hatchFill = TestFillOp::Make();
    hatchFill->SetPattern(hatch.Get());
    auto tiled = TestTiledPattern::Make(nullptr, nullptr);
    auto tiledFill = TestFillOp::Make();
    tiledFill->SetPattern(tiled.Get());
    auto markerPattern = TestMarkerPattern::Make(nullptr, 1.0, 1.0);
    markerPattern->put_Rotation(-0.5);
    auto markerFill = TestFillOp::Make();
    markerFill->SetPattern(markerPattern.Get());
    auto strokeHatch = TestHatchPattern::Make();
    auto stroke = TestStrokeOp::Make();
    stroke->SetPattern(strokeHatch.Get());
    auto areaMarker = MarkerOf(1.0, 0.25);
    auto area = TestPlacementOp::Make(TestPlacement::Make(zoltZKRPaintOpFill).Get());
    area->Add(areaMarker.Get());
    auto lineMarker = MarkerOf(1.0, 0.25);
    auto line = TestPlacementOp::Make(TestPlacement::Make(zoltZKRPaintOpStroke).Get());
    line->Add(lineMarker.Get());
    // The ops are of different classes, so the element type is spelled out to convert them to one
    // interface. The vector holds plain pointers, which is enough while the local variables keep
    // the ops alive.
    for (IZKRPaintingOp* op :
         std::vector<IZKRPaintingOp*>{hatchFill.Get(), tiledFill.Get(), markerFill.Get(),
                                      stroke.Get(), area.Get(), line.Get()})
        symbol->Add(op);

    ZKR::ZKRVisitorApplyFillRotation rotate(0.5);
    Walk(Unk(symbol), rotate.AsVisitor());

    EXPECT_DOUBLE_EQ(hatch->Rotation(), 1.5);
    EXPECT_DOUBLE_EQ(tiled->Rotation(), 0.5);
    EXPECT_DOUBLE_EQ(markerPattern->Rotation(), 0.0);
    EXPECT_DOUBLE_EQ(areaMarker->Rotation(), 0.75);
    // The line marker started at the same 0.25 as the area marker, so the difference between them
    // comes only from the kind of placement.
    EXPECT_DOUBLE_EQ(lineMarker->Rotation(), 0.25);
    EXPECT_DOUBLE_EQ(strokeHatch->Rotation(), 0.0);
}

}  // namespace
}  // namespace zolt::test
