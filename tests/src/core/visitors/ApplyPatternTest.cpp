// The colour-applying visitor over test symbol trees: which ops take part
// for each apply type, solid patterns made and removed, locks, patterns'
// own strokes, marker kinds, marker graphics geometry and the apply-type
// stack.
#include <gtest/gtest.h>

#include "VisitorTestSupport.h"
#include "core/visitors/ZKRVisitorApplyPattern.h"
#include "engine/geometry/Engine.h"
#include "painting/patterns/ZKRSolidPattern.h"

namespace zolt::test {
namespace {

using ZKR::ZKRApplyType;
using ZKR::ZKRVisitorApplyPattern;

// Makes a solid pattern of the given colour. Attach takes over the reference the new object starts
// with, so the smart pointer is its only owner until the caller hands it on.
ComPtr<IZKRPattern> Solid(IZKRColor* color) {
    ComPtr<IZKRSolidPattern> solid = ComPtr<IZKRSolidPattern>::Attach(new ZKR::ZKRSolidPattern());
    EXPECT_EQ(solid->SetColor(color), S_OK);
    return ComPtr<IZKRPattern>(solid);
}

// Applies the colour to the tree and checks that the walk was balanced.
void Apply(IUnknown* tree, IZKRColor* color, ZKRApplyType type) {
    ZKRVisitorApplyPattern visitor(color, type);
    // Walk answers whether the visitor asked to stop. The applying visitor has to see the whole
    // tree, so false is expected, unlike the query visitor, which stops at its first answer.
    EXPECT_FALSE(Walk(tree, visitor.AsVisitor()));
    // The visitor saves its apply type on the way into a node and restores it in Leave. Nothing
    // saved and the starting type back in force together show that each save met its Leave.
    EXPECT_EQ(visitor.SavedApplyTypes(), 0u);
    EXPECT_EQ(visitor.ApplyType(), type);
}

// GoogleTest builds a new fixture object for each test, so a colour changed in one test can't leak
// into the next. Some tests compare pointers with m_red, so it must stay the same object
// throughout a test.
class ApplyPatternTest : public ModuleTest {
protected:
    ComPtr<IZKRColor> m_red = Rgb(255, 0, 0);
    ComPtr<IZKRColor> m_blue = Rgb(0, 0, 255);
};

// One row of the table: the apply type the walk starts with, and which of the two ops directly in
// a paint symbol should then be coloured.
struct ApplyTypeCase {
    ZKRApplyType type;
    bool strokeTakesPart;
    bool fillTakesPart;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failing parameter,
// which would otherwise show up as raw bytes.
void PrintTo(const ApplyTypeCase& c, std::ostream* os) {
    *os << "apply type " << c.type;
}

class ApplyTypeTest : public ApplyPatternTest,
                      public ::testing::WithParamInterface<ApplyTypeCase> {};

// Both ops start without a pattern, so an op that takes part must be given a new one. The op that
// doesn't is checked twice: it answers no solid colour, and no pattern object at all was left on
// it.
TEST_P(ApplyTypeTest, OnlyTheTakingPartOpsGetANewSolidPatternOfTheColour) {
    const ApplyTypeCase c = GetParam();
    auto symbol = TestPaintSymbol::Make();
    auto stroke = TestStrokeOp::Make();
    auto fill = TestFillOp::Make();
    symbol->Add(stroke.Get());
    symbol->Add(fill.Get());

    Apply(Unk(symbol), m_red.Get(), c.type);

    EXPECT_EQ(SolidColorOf(stroke.Get()), c.strokeTakesPart ? kRed : kNone);
    EXPECT_EQ(SolidColorOf(fill.Get()), c.fillTakesPart ? kRed : kNone);
    EXPECT_EQ(bool(stroke->Pattern()), c.strokeTakesPart);
    EXPECT_EQ(bool(fill->Pattern()), c.fillTakesPart);
}

// With c_ApplyToFills the stroke should answer kNone and the fill kRed; c_ApplyToStrokes turns
// this round, and c_ApplyToAll colours both.
INSTANTIATE_TEST_SUITE_P(ApplyTypes, ApplyTypeTest,
                         ::testing::Values(ApplyTypeCase{ZKR::c_ApplyToFills, false, true},
                                           ApplyTypeCase{ZKR::c_ApplyToStrokes, true, false},
                                           ApplyTypeCase{ZKR::c_ApplyToAll, true, true}));

// The pattern must hold a different object of equal value, so a later change to the caller's
// colour can't reach into the symbol. A simple marker differs: it ends up with the very object
// passed in.
TEST_F(ApplyPatternTest, TheNewPatternHoldsACopyOfTheColour) {
    auto fill = TestFillOp::Make();
    Apply(Unk(fill), m_red.Get(), ZKR::c_ApplyToFills);

    ComPtr<IZKRColor> held;
    ASSERT_EQ(QueryAs<IZKRSolidPattern>(fill->Pattern().Get())->GetColor(held.Put()), S_OK);
    EXPECT_NE(held.Get(), m_red.Get());
    EXPECT_EQ(Argb(held), kRed);
}

// Recolours the pattern already there instead of putting a new one in its place, so whoever else
// holds that pattern sees the change too.
TEST_F(ApplyPatternTest, AnExistingSolidPatternTakesTheColourInPlace) {
    auto fill = TestFillOp::Make();
    const ComPtr<IZKRPattern> solid = Solid(m_blue.Get());
    fill->SetPattern(solid.Get());

    Apply(Unk(fill), m_red.Get(), ZKR::c_ApplyToFills);

    EXPECT_EQ(fill->Pattern().Get(), solid.Get());
    // The SetPattern call of the setup is not in this count, so zero means the visitor itself
    // wrote no pattern to the op.
    EXPECT_EQ(fill->PatternWrites(), 0);
    EXPECT_EQ(SolidColorOf(fill.Get()), kRed);
}

// A null colour means "no paint": a solid pattern is taken off its op, while a hatch stays and
// only the strokes inside it lose theirs. The hatch stroke is reached although the walk is for
// fills, because it belongs to a fill's pattern.
TEST_F(ApplyPatternTest, ANullColourRemovesSolidPatternsAlsoFromAHatchPatternsStrokes) {
    auto symbol = TestPaintSymbol::Make();
    auto solidFill = TestFillOp::Make();
    solidFill->SetPattern(Solid(m_blue.Get()).Get());
    auto hatchFill = TestFillOp::Make();
    auto hatch = TestHatchPattern::Make();
    auto hatchStroke = TestStrokeOp::Make();
    hatchStroke->SetPattern(Solid(m_blue.Get()).Get());
    hatch->Add(hatchStroke.Get());
    hatchFill->SetPattern(hatch.Get());
    symbol->Add(solidFill.Get());
    symbol->Add(hatchFill.Get());

    Apply(Unk(symbol), nullptr, ZKR::c_ApplyToFills);

    EXPECT_FALSE(solidFill->Pattern());
    // The cast picks the same interface pointer that the op hands out; a pointer to the test class
    // itself has another type and may have another address.
    EXPECT_EQ(hatchFill->Pattern().Get(), static_cast<IZKRPattern*>(hatch.Get()));
    EXPECT_FALSE(hatchStroke->Pattern());
}

// With nothing to remove, the visitor must not even write a null pattern, hence the check of the
// write count beside that of the pattern.
TEST_F(ApplyPatternTest, ANullColourGivesAnOpWithoutPatternNone) {
    auto fill = TestFillOp::Make();
    Apply(Unk(fill), nullptr, ZKR::c_ApplyToFills);
    EXPECT_FALSE(fill->Pattern());
    EXPECT_EQ(fill->PatternWrites(), 0);
}

// Under c_ApplyToFills a stroke directly in a paint symbol is left out, yet the strokes of a
// fill's hatch make up the look of that fill and so take part. The bare stroke gets a new solid
// pattern and the blue one turns red.
TEST_F(ApplyPatternTest, AHatchPatternsStrokesUnderAFillTakeTheColour) {
    auto fill = TestFillOp::Make();
    auto hatch = TestHatchPattern::Make();
    auto bare = TestStrokeOp::Make();
    auto blue = TestStrokeOp::Make();
    blue->SetPattern(Solid(m_blue.Get()).Get());
    hatch->Add(bare.Get());
    hatch->Add(nullptr);  // an empty slot is passed over
    hatch->Add(blue.Get());
    fill->SetPattern(hatch.Get());

    Apply(Unk(fill), m_red.Get(), ZKR::c_ApplyToFills);

    EXPECT_EQ(SolidColorOf(bare.Get()), kRed);
    EXPECT_EQ(SolidColorOf(blue.Get()), kRed);
}

// The same rules with the engine's own hatch and stroke classes instead of the test doubles,
// including the empty slot between the strokes.
TEST_F(ApplyPatternTest, TheRealHatchsStrokesUnderAFillTakeTheColourAndANullColourRemovesIt) {
    auto fill = TestFillOp::Make();
    const ComPtr<IZKRHatchPattern> hatch = RealHatch();
    const ComPtr<IZKRSimpleStrokeOp> bare = RealStroke();
    const ComPtr<IZKRSimpleStrokeOp> blue = RealStroke(1.0, Solid(m_blue.Get()).Get());
    AddStroke(hatch.Get(), bare.Get());
    AddStroke(hatch.Get(), nullptr);
    AddStroke(hatch.Get(), blue.Get());
    fill->SetPattern(hatch.Get());

    Apply(Unk(fill), m_red.Get(), ZKR::c_ApplyToFills);
    EXPECT_EQ(RealStrokeColor(bare.Get()), kRed);
    EXPECT_EQ(RealStrokeColor(blue.Get()), kRed);

    // Runs on the tree the first pass has coloured: the bare stroke now has a red solid pattern,
    // which this pass must take off again, while the hatch stays on the fill.
    Apply(Unk(fill), nullptr, ZKR::c_ApplyToFills);
    ComPtr<IZKRPattern> pattern;
    // Having no pattern is not an error: the getter still answers S_OK and leaves the pointer
    // null.
    EXPECT_EQ(bare->get_Pattern(pattern.Put()), S_OK);
    EXPECT_FALSE(pattern);
    EXPECT_EQ(fill->Pattern().Get(), static_cast<IZKRPattern*>(hatch.Get()));
}

// For painting ops a missing lock interface counts like a closed lock. Markers follow the opposite
// rule, so the two checks can't be merged.
TEST_F(ApplyPatternTest, ColourLockedOpsAndOpsWithoutALockAreLeftAlone) {
    auto symbol = TestPaintSymbol::Make();
    auto locked = TestFillOp::Make();
    const ComPtr<IZKRPattern> blue = Solid(m_blue.Get());
    locked->SetPattern(blue.Get());
    ASSERT_EQ(locked->put_ColorLock(VARIANT_TRUE), S_OK);
    auto lockless = TestFillOp::Make();
    // Makes the op behave as if it did not offer IZKRColorLock, which is a different case from
    // offering it with the lock open.
    lockless->Hide<IZKRColorLock>();
    symbol->Add(locked.Get());
    symbol->Add(lockless.Get());

    Apply(Unk(symbol), m_red.Get(), ZKR::c_ApplyToFills);

    EXPECT_EQ(locked->Pattern().Get(), blue.Get());
    EXPECT_EQ(SolidColorOf(locked.Get()), kBlue);
    EXPECT_FALSE(lockless->Pattern());
}

// The text op comes first, so the red stroke after it shows that an op without a pattern of its
// own neither ends the walk nor upsets the saved apply types.
TEST_F(ApplyPatternTest, AStrokeOpWithoutAPatternOfItsOwnIsLeftAlone) {
    auto symbol = TestPaintSymbol::Make();
    auto text = TestTextStrokeOp::Make();
    auto stroke = TestStrokeOp::Make();
    symbol->Add(text.Get());
    symbol->Add(stroke.Get());

    Apply(Unk(symbol), m_red.Get(), ZKR::c_ApplyToStrokes);

    EXPECT_EQ(SolidColorOf(stroke.Get()), kRed);
}

// The group passes the current apply type on unchanged: under c_ApplyToFills its fill turns red
// and its stroke stays without a pattern, as they would directly in a symbol.
TEST_F(ApplyPatternTest, AClippedGroupsOpsAreVisitedInTurn) {
    auto group = TestGroupOp::Make();
    auto fill = TestFillOp::Make();
    auto stroke = TestStrokeOp::Make();
    group->Add(fill.Get());
    group->Add(stroke.Get());

    Apply(Unk(group), m_red.Get(), ZKR::c_ApplyToFills);

    EXPECT_EQ(SolidColorOf(fill.Get()), kRed);
    EXPECT_FALSE(stroke->Pattern());
}

// A paint symbol with one stroke and one fill, neither with a pattern.
struct StrokeAndFill {
    // The default member initialisers below run before this body, so the symbol and both ops
    // already exist when they are joined.
    StrokeAndFill() {
        symbol->Add(stroke.Get());
        symbol->Add(fill.Get());
    }
    ComPtr<TestPaintSymbol> symbol = TestPaintSymbol::Make();
    ComPtr<TestStrokeOp> stroke = TestStrokeOp::Make();
    ComPtr<TestFillOp> fill = TestFillOp::Make();
};

// The walk starts with c_ApplyToAll, so only the character marker can have narrowed it to fills.
// Without that, the outline stroke of the glyph would be painted as well.
TEST_F(ApplyPatternTest, ACharacterMarkersGlyphSymbolTakesTheColourOnItsFillsOnly) {
    StrokeAndFill glyph;
    auto marker = TestCharacterMarker::Make();
    marker->AddChild(glyph.symbol->Identity());

    Apply(Unk(marker), m_red.Get(), ZKR::c_ApplyToAll);

    EXPECT_EQ(SolidColorOf(glyph.fill.Get()), kRed);
    EXPECT_FALSE(glyph.stroke->Pattern());
}

// A locked marker shuts off its whole subtree, though the ops inside have no closed lock of their
// own. A marker that offers no lock is entered, where a painting op without one would be passed
// over.
TEST_F(ApplyPatternTest, LockedMarkersAreNotLookedIntoAndMarkersWithoutALockAre) {
    StrokeAndFill inLocked;
    auto locked = TestMarker::Make();
    locked->AddChild(inLocked.symbol->Identity());
    ASSERT_EQ(locked->put_ColorLock(VARIANT_TRUE), S_OK);
    StrokeAndFill inLockless;
    auto lockless = TestMarker::Make();
    lockless->Hide<IZKRColorLock>();
    lockless->AddChild(inLockless.symbol->Identity());

    // Two walks with a visitor each, so what happens at one marker can't influence the result for
    // the other.
    Apply(Unk(locked), m_red.Get(), ZKR::c_ApplyToAll);
    Apply(Unk(lockless), m_red.Get(), ZKR::c_ApplyToAll);

    EXPECT_FALSE(inLocked.fill->Pattern());
    EXPECT_FALSE(inLocked.stroke->Pattern());
    EXPECT_EQ(SolidColorOf(inLockless.fill.Get()), kRed);
    EXPECT_EQ(SolidColorOf(inLockless.stroke.Get()), kRed);
}

// The colour is set on the marker directly, with no pattern in between, and the pointer check
// shows that it is the caller's object and not a copy.
TEST_F(ApplyPatternTest, ASimpleMarkerTakesTheColourItself) {
    auto marker = TestSimpleMarker::Make();
    Apply(Unk(marker), m_red.Get(), ZKR::c_ApplyToAll);
    EXPECT_EQ(marker->Color().Get(), m_red.Get());
}

// The geometries that lead to different decisions: a closed or an open outline, parts of both
// kinds, and points with no outline at all.
enum class Shape { ClosedPath, OpenPath, MultiPathClosedFirst, MultiPoint };

// Builds a triangle's two sides first and then closes, wraps or drops that path depending on the
// shape asked for. For MultiPoint the path goes unused.
ComPtr<IZKRGeometry> MakeShape(Shape shape) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    path->MoveToXY(0, 0);
    path->LineToXY(10, 0);
    path->LineToXY(10, 10);
    // Only OpenPath leaves the figure open; the multipath needs its first part closed to tell the
    // two parts apart.
    if (shape != Shape::OpenPath)
        path->CloseFigure();
    if (shape == Shape::ClosedPath || shape == Shape::OpenPath)
        return ComPtr<IZKRGeometry>(path);
    if (shape == Shape::MultiPathClosedFirst) {
        ComPtr<IZKRMultiPath> multi;
        EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multi.Put()), S_OK);
        ComPtr<IZKRPath> open;
        EXPECT_EQ(zolt::engine::CreatePath(nullptr, open.Put()), S_OK);
        open->MoveToXY(0, 0);
        open->LineToXY(5, 5);
        // The order matters: the case expects the result of the closed path, so the closed one has
        // to go in before the open one.
        multi->InsertPath(-1, path.Get());
        multi->InsertPath(-1, open.Get());
        return ComPtr<IZKRGeometry>(multi);
    }
    ComPtr<IZKRMultiPoint> points;
    EXPECT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    const Trelmar::DPoint point{1, 1};
    points->Query26(&point, 1);
    return ComPtr<IZKRGeometry>(points);
}

// One row of the table: a geometry, and which ops of the symbol drawn with it should be coloured.
struct GraphicsCase {
    Shape shape;
    bool strokeTakesPart;
    bool fillTakesPart;
};

void PrintTo(const GraphicsCase& c, std::ostream* os) {
    *os << "shape " << int(c.shape);
}

class MarkerGraphicsTest : public ApplyPatternTest,
                           public ::testing::WithParamInterface<GraphicsCase> {};

// The walk goes from the marker to its graphics element and on to the element's symbol. It starts
// with c_ApplyToAll, so an op left without a pattern was ruled out by the geometry alone.
TEST_P(MarkerGraphicsTest, TheGeometryDecidesWhichOpsOfItsSymbolTakePart) {
    const GraphicsCase c = GetParam();
    StrokeAndFill content;
    auto graphics = TestMarkerGraphics::Make(MakeShape(c.shape).Get(), content.symbol->Identity());
    auto marker = TestMarker::Make();
    marker->AddChild(graphics->Identity());

    Apply(Unk(marker), m_red.Get(), ZKR::c_ApplyToAll);

    EXPECT_EQ(bool(content.stroke->Pattern()), c.strokeTakesPart);
    EXPECT_EQ(bool(content.fill->Pattern()), c.fillTakesPart);
}

// A closed path is filled, so only the fill takes part; an open one has only its line. A multipath
// follows its first part, and a multipoint, with no path to judge by, leaves both ops in.
INSTANTIATE_TEST_SUITE_P(Geometries, MarkerGraphicsTest,
                         ::testing::Values(GraphicsCase{Shape::ClosedPath, false, true},
                                           GraphicsCase{Shape::OpenPath, true, false},
                                           GraphicsCase{Shape::MultiPathClosedFirst, false, true},
                                           GraphicsCase{Shape::MultiPoint, true, true}));

// One row of the table: what the placement paints, the starting apply type, and whether the
// markers placed should be coloured.
struct PlacementCase {
    zoltZKRPaintOp paintOp;
    ZKRApplyType type;
    bool markersTakePart;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << "paint op " << c.paintOp << ", apply type " << c.type;
}

class PlacementTest : public ApplyPatternTest,
                      public ::testing::WithParamInterface<PlacementCase> {};

// A placement op counts as a stroke or a fill according to the paint op of its placement. If that
// doesn't fit the apply type, its markers are not coloured.
TEST_P(PlacementTest, APlacementOpsMarkersTakePartByItsKindOfPainting) {
    const PlacementCase c = GetParam();
    auto placementOp = TestPlacementOp::Make(TestPlacement::Make(c.paintOp).Get());
    auto marker = TestSimpleMarker::Make();
    placementOp->Add(marker.Get());

    Apply(Unk(placementOp), m_red.Get(), c.type);

    // The marker starts without a colour, so null means that it was not touched.
    EXPECT_EQ(marker->Color().Get(), c.markersTakePart ? m_red.Get() : nullptr);
}

// Markers placed along a stroke follow c_ApplyToStrokes and those placed over an area follow
// c_ApplyToFills; the crossed pairs leave the marker alone, and c_ApplyToAll lets the area markers
// through.
INSTANTIATE_TEST_SUITE_P(
    Placements, PlacementTest,
    ::testing::Values(PlacementCase{zoltZKRPaintOpStroke, ZKR::c_ApplyToStrokes, true},
                      PlacementCase{zoltZKRPaintOpStroke, ZKR::c_ApplyToFills, false},
                      PlacementCase{zoltZKRPaintOpFill, ZKR::c_ApplyToFills, true},
                      PlacementCase{zoltZKRPaintOpFill, ZKR::c_ApplyToStrokes, false},
                      PlacementCase{zoltZKRPaintOpFill, ZKR::c_ApplyToAll, true}));

// The apply type fits the locked op's stroke placement, so only the lock can keep its marker
// uncoloured. Without a placement the kind of painting is unknown, and the op's markers are left
// out too.
TEST_F(ApplyPatternTest, APlacementOpThatIsLockedOrHasNoPlacementKeepsItsMarkers) {
    auto locked = TestPlacementOp::Make(TestPlacement::Make(zoltZKRPaintOpStroke).Get());
    ASSERT_EQ(locked->put_ColorLock(VARIANT_TRUE), S_OK);
    auto inLocked = TestSimpleMarker::Make();
    locked->Add(inLocked.Get());
    auto without = TestPlacementOp::Make(nullptr);
    auto inWithout = TestSimpleMarker::Make();
    without->Add(inWithout.Get());

    Apply(Unk(locked), m_red.Get(), ZKR::c_ApplyToStrokes);
    Apply(Unk(without), m_red.Get(), ZKR::c_ApplyToStrokes);

    EXPECT_FALSE(inLocked->Color());
    EXPECT_FALSE(inWithout->Color());
}

TEST_F(ApplyPatternTest, AnExtraLeaveIsReportedAndFailsWithTheApplyTypeUnchanged) {
    // Announces the report that the second Leave below will raise, so it has to come before the
    // visitor is used.
    ExpectReport("m_applyTypes.size()");
    ZKRVisitorApplyPattern visitor(m_red.Get(), ZKR::c_ApplyToStrokes);
    // Both start with the value opposite to a plausible answer; stop in particular is
    // VARIANT_TRUE, so the check after the visit proves that the visitor wrote it.
    short children = VARIANT_FALSE, stop = VARIANT_TRUE;
    auto fill = TestFillOp::Make();
    // A fill op seen under apply type 0 changes nothing; the matching Leave
    // restores, the extra one fails.
    ASSERT_EQ(visitor.VisitPaintingOp(fill.Get(), &children, &stop), S_OK);
    EXPECT_EQ(stop, VARIANT_FALSE);
    EXPECT_EQ(visitor.Leave(), S_OK);
    // Nothing is saved any more, so this call must fail without taking anything off the empty
    // stack, and the type given to the constructor stays in force.
    EXPECT_EQ(visitor.Leave(), E_FAIL);
    EXPECT_EQ(visitor.ApplyType(), ZKR::c_ApplyToStrokes);
}

TEST_F(ApplyPatternTest, AChangeOfApplyTypeHoldsForTheSubtreeOnly) {
    // The character marker switches its subtree to fills; the paint symbol
    // after it, at the same level, is walked with all ops taking part.
    StrokeAndFill glyph;
    auto character = TestCharacterMarker::Make();
    character->AddChild(glyph.symbol->Identity());
    StrokeAndFill sibling;
    auto parent = TestMarker::Make();
    // The character marker must come first: only then would a type it failed to restore show up in
    // the sibling.
    parent->AddChild(character->Identity());
    parent->AddChild(sibling.symbol->Identity());

    Apply(Unk(parent), m_red.Get(), ZKR::c_ApplyToAll);

    // The bare glyph stroke proves that the switch to fills took place, the red sibling stroke
    // that it was undone afterwards.
    EXPECT_FALSE(glyph.stroke->Pattern());
    EXPECT_EQ(SolidColorOf(sibling.stroke.Get()), kRed);
    EXPECT_EQ(SolidColorOf(sibling.fill.Get()), kRed);
}

}  // namespace
}  // namespace zolt::test
