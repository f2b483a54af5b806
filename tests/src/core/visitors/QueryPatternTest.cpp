// The colour-reading visitor: where the walk stops and what it answers.
#include <gtest/gtest.h>

#include "VisitorTestSupport.h"
#include "core/visitors/ZKRVisitorQueryPattern.h"
#include "painting/patterns/ZKRSolidPattern.h"

namespace zolt::test {
namespace {

using ZKR::ZKRApplyType;
using ZKR::ZKRVisitorQueryPattern;

// Runs the colour query over small trees of symbols, ops, patterns and markers and checks the two
// halves of its outcome: the colour it ends with and whether the walk was told to stop. The trees
// are mostly test doubles filled with red or blue solid patterns made here, and each query gets a
// fresh visitor. Paint trees stop at the first op that takes part, even one without a pattern,
// while simple markers answer without stopping, so neither half can be left unchecked.
ComPtr<IZKRPattern> Solid(IZKRColor* color) {
    ComPtr<IZKRSolidPattern> solid = ComPtr<IZKRSolidPattern>::Attach(new ZKR::ZKRSolidPattern());
    EXPECT_EQ(solid->SetColor(color), S_OK);
    return ComPtr<IZKRPattern>(solid);
}

// What a query leaves behind: the colour as alpha, red, green, blue, and the stop flag the walk
// ended with. The bytes are copied out, so an answer outlives the visitor it came from.
struct Answer {
    std::array<BYTE, 4> color;
    bool stopped;
};

// The visitor lives only for this call, so its colour has to be read before the return destroys
// it.
Answer Query(IUnknown* tree, ZKRApplyType type) {
    ZKRVisitorQueryPattern visitor(type);
    const bool stopped = Walk(tree, visitor.AsVisitor());
    // Nothing may be left among the saved apply types once the walk is over, whether it stopped
    // early or ran to its end.
    EXPECT_EQ(visitor.SavedApplyTypes(), 0u);
    return {Argb(visitor.Color()), stopped};
}

class QueryPatternTest : public ModuleTest {
protected:
    ComPtr<IZKRColor> m_red = Rgb(255, 0, 0);
    ComPtr<IZKRColor> m_blue = Rgb(0, 0, 255);
};

TEST_F(QueryPatternTest, TheFirstSolidPatternAnswersAndStopsTheWalk) {
    auto symbol = TestPaintSymbol::Make();
    auto red = TestFillOp::Make();
    red->SetPattern(Solid(m_red.Get()).Get());
    auto blue = TestFillOp::Make();
    blue->SetPattern(Solid(m_blue.Get()).Get());
    symbol->Add(red.Get());
    symbol->Add(blue.Get());

    // Red was added first. If the walk went on, blue could still replace it.
    const Answer answer = Query(Unk(symbol), ZKR::c_ApplyToFills);

    EXPECT_EQ(answer.color, kRed);
    EXPECT_TRUE(answer.stopped);
}

TEST_F(QueryPatternTest, ADisabledOpIsSkippedAndTheNextOneDecides) {
    auto symbol = TestPaintSymbol::Make();
    auto red = TestFillOp::Make();
    red->SetPattern(Solid(m_red.Get()).Get());
    ASSERT_EQ(red->put_Enabled(VARIANT_FALSE), S_OK);
    auto blue = TestFillOp::Make();
    blue->SetPattern(Solid(m_blue.Get()).Get());
    symbol->Add(red.Get());
    symbol->Add(blue.Get());

    // With red disabled, the blue fill is the first op that takes part.
    EXPECT_EQ(Query(Unk(symbol), ZKR::c_ApplyToFills).color, kBlue);
}

TEST_F(QueryPatternTest, AFirstTakingPartOpWithoutPatternAnswersNoColour) {
    auto symbol = TestPaintSymbol::Make();
    auto stroke = TestStrokeOp::Make();  // not taking part under apply type 1
    stroke->SetPattern(Solid(m_blue.Get()).Get());
    auto bare = TestFillOp::Make();
    auto red = TestFillOp::Make();
    red->SetPattern(Solid(m_red.Get()).Get());
    symbol->Add(stroke.Get());
    symbol->Add(bare.Get());
    symbol->Add(red.Get());

    // The stroke is passed over, then the bare fill is the first op that counts. It ends the walk
    // with no colour, so the red fill behind it gets no say.
    const Answer answer = Query(Unk(symbol), ZKR::c_ApplyToFills);

    EXPECT_EQ(answer.color, kNone);
    EXPECT_TRUE(answer.stopped);
}

TEST_F(QueryPatternTest, ADisabledSymbolIsNotLookedInto) {
    auto symbol = TestPaintSymbol::Make();
    auto red = TestFillOp::Make();
    red->SetPattern(Solid(m_red.Get()).Get());
    symbol->Add(red.Get());
    ASSERT_EQ(symbol->put_Enabled(VARIANT_FALSE), S_OK);

    // The red fill inside is itself enabled, so only the symbol's own flag keeps it out. Nothing
    // inside is visited, and nothing asks for a stop.
    const Answer answer = Query(Unk(symbol), ZKR::c_ApplyToFills);

    EXPECT_EQ(answer.color, kNone);
    EXPECT_FALSE(answer.stopped);
}

TEST_F(QueryPatternTest, AHatchPatternsStrokesAnswerUnderAFill) {
    auto fill = TestFillOp::Make();
    auto hatch = TestHatchPattern::Make();
    auto stroke = TestStrokeOp::Make();
    stroke->SetPattern(Solid(m_blue.Get()).Get());
    hatch->Add(stroke.Get());
    fill->SetPattern(hatch.Get());

    // Set directly in a symbol, a stroke takes no part in a query for fills. Inside the hatch it
    // does, because there the strokes make up what the fill shows.
    EXPECT_EQ(Query(Unk(fill), ZKR::c_ApplyToFills).color, kBlue);
}

TEST_F(QueryPatternTest, TheRealHatchsFirstStrokeAnswersUnderAFill) {
    auto fill = TestFillOp::Make();
    const ComPtr<IZKRHatchPattern> hatch = RealHatch();
    // The empty slot comes first to show that it is passed over and does not end the walk the way
    // an op without a pattern does.
    AddStroke(hatch.Get(), nullptr);
    AddStroke(hatch.Get(), RealStroke(1.0, Solid(m_blue.Get()).Get()).Get());
    AddStroke(hatch.Get(), RealStroke(1.0, Solid(m_red.Get()).Get()).Get());
    fill->SetPattern(hatch.Get());

    const Answer answer = Query(Unk(fill), ZKR::c_ApplyToFills);
    EXPECT_EQ(answer.color, kBlue);
    EXPECT_TRUE(answer.stopped);
}

TEST_F(QueryPatternTest, SimpleMarkersAnswerWithoutStoppingSoTheLastOneReachedWins) {
    auto parent = TestMarker::Make();
    auto red = TestSimpleMarker::Make();
    red->putref_Color(m_red.Get());
    auto disabled = TestSimpleMarker::Make();
    disabled->putref_Color(m_red.Get());
    disabled->put_Enabled(VARIANT_FALSE);
    auto blue = TestSimpleMarker::Make();
    blue->putref_Color(m_blue.Get());
    parent->AddChild(red->Identity());
    parent->AddChild(blue->Identity());
    // Added last on purpose: a later answer replaces an earlier one, so if this disabled marker
    // were asked, red would overwrite blue.
    parent->AddChild(disabled->Identity());

    const Answer answer = Query(Unk(parent), ZKR::c_ApplyToAll);

    EXPECT_EQ(answer.color, kBlue);
    EXPECT_FALSE(answer.stopped);
}

TEST_F(QueryPatternTest, ALockedMarkerIsNotAsked) {
    auto marker = TestSimpleMarker::Make();
    marker->putref_Color(m_red.Get());
    ASSERT_EQ(marker->put_ColorLock(VARIANT_TRUE), S_OK);

    // The marker does have a colour, so only the lock explains the empty answer.
    EXPECT_EQ(Query(Unk(marker), ZKR::c_ApplyToAll).color, kNone);
}

TEST_F(QueryPatternTest, ACharacterMarkersGlyphAnswersFromItsFills) {
    auto glyph = TestPaintSymbol::Make();
    auto stroke = TestStrokeOp::Make();
    stroke->SetPattern(Solid(m_blue.Get()).Get());
    auto fill = TestFillOp::Make();
    fill->SetPattern(Solid(m_red.Get()).Get());
    glyph->Add(stroke.Get());
    glyph->Add(fill.Get());
    auto marker = TestCharacterMarker::Make();
    marker->AddChild(glyph->Identity());

    // The query asks for everything and the blue stroke comes first, yet red wins: inside the
    // character marker's glyph the stroke is passed over and the fill answers.
    EXPECT_EQ(Query(Unk(marker), ZKR::c_ApplyToAll).color, kRed);
}

}  // namespace
}  // namespace zolt::test
