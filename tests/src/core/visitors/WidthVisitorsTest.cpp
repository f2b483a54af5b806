// The width visitors, run as the paint symbol runs them: the query first,
// then the apply with the queried width as the reference.
#include <gtest/gtest.h>

#include "VisitorTestSupport.h"
#include "core/visitors/ZKRVisitorApplyWidth.h"
#include "core/visitors/ZKRVisitorQueryWidth.h"

namespace zolt::test {
namespace {

// Measures and rescales line widths in trees of painting ops. The query walks a tree and yields
// one reference width; the apply walks the same tree and scales strokes, line markers, effects and
// placements by the new width over that reference. The reference has to be read before anything is
// written, because the apply changes the widths it comes from. The tests go through signs and
// order of widths, disabled objects, line and area placements, single visits and fills.
double QueryWidth(IUnknown* tree) {
    ZKR::ZKRVisitorQueryWidth query;
    Walk(tree, query.AsVisitor());
    return query.Width();
}

// QueryWidth runs to its end as a constructor argument, so the reference is the width before any
// change. For strokes of 1 and 3 and a new width of 6 it is 3, the factor is 2, and the strokes
// become 2 and 6.
void ApplyWidth(IUnknown* tree, double width) {
    ZKR::ZKRVisitorApplyWidth apply(width, QueryWidth(tree));
    Walk(tree, apply.AsVisitor());
}

// One row of the table: the stroke widths in the order they are added, the reference the query
// must find, the width to apply, and the widths afterwards. The entries of widths and after belong
// together by index.
struct WidthCase {
    std::vector<double> widths;
    double queried;
    double applied;
    std::vector<double> after;
};

// GoogleTest finds this through argument-dependent lookup and uses it to print a failing case, so
// it has to stay in the namespace of the struct.
void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << "widths";
    for (double w : c.widths)
        *os << ' ' << w;
    *os << ", apply " << c.applied;
}

class WidthTest : public ModuleTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(WidthTest, TheQueryFindsTheReferenceAndTheApplyRescalesEveryStroke) {
    const WidthCase c = GetParam();
    auto symbol = TestPaintSymbol::Make();
    // Kept beside the symbol so that each stroke can be read back by its index after the walks.
    std::vector<ComPtr<TestStrokeOp>> strokes;
    for (double width : c.widths) {
        strokes.push_back(TestStrokeOp::Make(width));
        symbol->Add(strokes.back().Get());
    }

    // ApplyWidth queries again by itself, which gives the same reference only because a query
    // changes nothing.
    EXPECT_EQ(QueryWidth(Unk(symbol)), c.queried);
    ApplyWidth(Unk(symbol), c.applied);

    for (size_t i = 0; i < strokes.size(); ++i)
        EXPECT_EQ(strokes[i]->Width(), c.after[i]) << "stroke " << i;
}

// Order matters in the two mixed rows. {-1, 5} gives the reference -1, which is not positive, so
// the 2 is written to the second stroke outright. {5, -1} gives 5 and the factor 2 / 5, which also
// turns 5 into 2. The -1 stays in both.
INSTANTIATE_TEST_SUITE_P(
    Widths, WidthTest,
    ::testing::Values(WidthCase{{1, 3}, 3, 6, {2, 6}},
                      // No positive reference: the new width itself is written.
                      WidthCase{{0}, 0, 4, {4}},
                      // A negative width counts only while nothing else was found, and a
                      // negative stroke keeps its width.
                      WidthCase{{-1, 5}, -1, 2, {-1, 2}}, WidthCase{{5, -1}, 5, 2, {2, -1}},
                      // A negative new width goes to every stroke as it is.
                      WidthCase{{1, -3, 3}, 3, -2, {-2, -2, -2}}));

class WidthVisitorsTest : public ModuleTest {};

TEST_F(WidthVisitorsTest, DisabledSymbolsAndOpsDoNotCountButDisabledOpsAreScaled) {
    auto disabledSymbol = TestPaintSymbol::Make();
    auto hidden = TestStrokeOp::Make(7.0);
    disabledSymbol->Add(hidden.Get());
    disabledSymbol->put_Enabled(VARIANT_FALSE);
    // Zero is the answer when no width counted at all.
    EXPECT_EQ(QueryWidth(Unk(disabledSymbol)), 0.0);

    auto symbol = TestPaintSymbol::Make();
    auto shown = TestStrokeOp::Make(2.0);
    auto disabled = TestStrokeOp::Make(9.0);
    disabled->put_Enabled(VARIANT_FALSE);
    symbol->Add(shown.Get());
    symbol->Add(disabled.Get());
    EXPECT_EQ(QueryWidth(Unk(symbol)), 2.0);

    // The reference 2 comes from the enabled stroke alone, so the factor is 4 / 2 = 2. The
    // disabled stroke goes from 9 to 18 and keeps its proportion to the other.
    ApplyWidth(Unk(symbol), 4.0);
    EXPECT_EQ(shown->Width(), 4.0);
    EXPECT_EQ(disabled->Width(), 18.0);
}

TEST_F(WidthVisitorsTest, LinePlacementsCountAndScaleTheirMarkersAreaPlacementsDoNot) {
    auto symbol = TestPaintSymbol::Make();
    auto stroke = TestStrokeOp::Make(2.0);
    // The kind of op a placement works on decides: this one is for strokes and takes part in the
    // width, the one made for fills further down does not.
    auto placement = TestPlacement::Make(zoltZKRPaintOpStroke);
    auto line = TestPlacementOp::Make(placement.Get());
    auto lineEffect = TestGeometricEffect::Make();
    line->putref_GeometricEffect(lineEffect.Get());
    auto tall = TestMarker::Make();
    tall->put_Height(4.0);
    auto negative = TestMarker::Make();
    negative->put_Height(-2.0);
    line->Add(tall.Get());
    line->Add(nullptr);  // an empty slot is passed over
    line->Add(negative.Get());
    auto area = TestPlacementOp::Make(TestPlacement::Make(zoltZKRPaintOpFill).Get());
    auto big = TestMarker::Make();
    big->put_Height(50.0);
    area->Add(big.Get());
    symbol->Add(stroke.Get());
    symbol->Add(line.Get());
    symbol->Add(area.Get());

    // A negative marker height never counts for the width.
    EXPECT_EQ(QueryWidth(Unk(symbol)), 4.0);
    // The tallest line marker, 4, beats the stroke's 2 as reference, so the factor is 8 / 4 = 2.
    // Placement and effect are handed the factor itself, once each.
    ApplyWidth(Unk(symbol), 8.0);

    EXPECT_EQ(stroke->Width(), 4.0);
    EXPECT_EQ(tall->Height(), 8.0);
    // Unlike a negative stroke width, a negative marker height is scaled.
    EXPECT_EQ(negative->Height(), -4.0);
    EXPECT_EQ(placement->Scales(), std::vector<double>{2.0});
    EXPECT_EQ(lineEffect->Scales(), std::vector<double>{2.0});
    EXPECT_EQ(big->Height(), 50.0);
}

TEST_F(WidthVisitorsTest, EffectsOfStrokesAndOfTheOpsTheWalkEntersAreScaled) {
    auto group = TestGroupOp::Make();
    auto groupEffect = TestGeometricEffect::Make();
    group->putref_GeometricEffect(groupEffect.Get());
    auto stroke = TestStrokeOp::Make(1.0);
    auto strokeEffect = TestGeometricEffect::Make();
    stroke->putref_GeometricEffect(strokeEffect.Get());
    group->Add(stroke.Get());

    EXPECT_EQ(QueryWidth(Unk(group)), 1.0);
    EXPECT_TRUE(groupEffect->Scales().empty());  // the query scales nothing
    // The factor is 3 / 1 = 3. A second entry in either effect's list would mean it was scaled
    // twice.
    ApplyWidth(Unk(group), 3.0);

    EXPECT_EQ(stroke->Width(), 3.0);
    EXPECT_EQ(strokeEffect->Scales(), std::vector<double>{3.0});
    EXPECT_EQ(groupEffect->Scales(), std::vector<double>{3.0});
}

TEST_F(WidthVisitorsTest, EffectAndPlacementVisitsAnswerTheirScaleAndKeepTheFlags) {
    auto failing = TestGeometricEffect::Make(E_FAIL);
    auto placement = TestPlacement::Make(zoltZKRPaintOpStroke);
    // New width 2 over reference 1 gives the factor 2. The visit methods are called directly,
    // without a walk around them.
    ZKR::ZKRVisitorApplyWidth apply(2.0, 1.0);
    short children = VARIANT_TRUE, stop = VARIANT_TRUE;
    // The effect's own failure is handed back and both flags are cleared, whereas the placement
    // visit below leaves both as the caller set them.
    EXPECT_EQ(apply.VisitGeometricEffect(failing.Get(), &children, &stop), E_FAIL);
    EXPECT_EQ(children, VARIANT_FALSE);
    EXPECT_EQ(stop, VARIANT_FALSE);

    children = VARIANT_TRUE;
    stop = VARIANT_TRUE;
    EXPECT_EQ(apply.VisitMarkerPlacement(placement.Get(), &children, &stop), S_OK);
    EXPECT_EQ(children, VARIANT_TRUE);
    EXPECT_EQ(stop, VARIANT_TRUE);
    EXPECT_EQ(placement->Scales(), std::vector<double>{2.0});

    // Without a positive reference nothing is scaled.
    ZKR::ZKRVisitorApplyWidth unreferenced(2.0, 0.0);
    // S_OK in place of the effect's E_FAIL shows that the effect was not asked. Its list still
    // holds only the 2.0 from the first visit.
    EXPECT_EQ(unreferenced.VisitGeometricEffect(failing.Get(), &children, &stop), S_OK);
    EXPECT_EQ(failing->Scales(), std::vector<double>{2.0});
}

TEST_F(WidthVisitorsTest, FillsAndTheirPatternsAreNotTouched) {
    auto symbol = TestPaintSymbol::Make();
    auto fill = TestFillOp::Make();
    auto hatch = TestHatchPattern::Make();
    auto hatchStroke = TestStrokeOp::Make(5.0);
    hatch->Add(hatchStroke.Get());
    fill->SetPattern(hatch.Get());
    auto stroke = TestStrokeOp::Make(1.0);
    symbol->Add(fill.Get());
    symbol->Add(stroke.Get());

    // At 5 the hatch stroke is the wider one, so it would be the reference if the walk went into
    // the fill's pattern.
    EXPECT_EQ(QueryWidth(Unk(symbol)), 1.0);
    ApplyWidth(Unk(symbol), 2.0);

    EXPECT_EQ(hatchStroke->Width(), 5.0);
    EXPECT_EQ(hatch->Separation(), 10.0);
}

}  // namespace
}  // namespace zolt::test
