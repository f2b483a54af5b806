// The pen set-up: its exact call order in the full and the geometry-only
// form, the dash mapping, the effect template's part and the colour by
// pattern kind.
#include <limits>

#include "StrokeTestSupport.h"
#include "support/painting/TestPenTemplateEffect.h"
#include "support/painting/TestRectPattern.h"
#include "support/painting/TestTiledPattern.h"

namespace ZKRTest {
namespace {

using ::testing::Contains;
using ::testing::Not;

// PenCalls is compared as a whole list, so the test fixes the order and also rules out any extra
// pen call. With no dashes on the op, ClearDashPattern stands where SetDashPattern would be, and
// the colour comes last.
TEST_F(StrokeOpTest, FullSetupSetsThePenInOrderThenTheColour) {
    UseSolid();
    Op()->put_Width(2.5);
    Op()->put_Caps(zoltZKRCapsSquare);
    Op()->put_Joins(zoltZKRJoinsMiter);
    Op()->put_MiterLimit(4.5);
    ASSERT_EQ(op->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(PenCalls(), ElementsAre("Pen.put_Caps(2)", "Pen.put_Joins(2)", "Pen.put_Width(2.5)",
                                        "Pen.put_MiterLimit(4.5)", "Pen.SetOption29(0, 0, 0, 0)",
                                        "Pen.ClearDashPattern", "Pen.putref_Color(red)"));
}

// Having nothing to stroke is a success, not an error: SetupCanvas answers S_OK and makes no call
// on the canvas or its pen.
TEST_F(StrokeOpTest, FullSetupLeavesTheCanvasAloneWhenThereIsNothingToStroke) {
    struct Case {
        const char* name;
        bool pattern;
        double width;
        bool enabled;
    };
    // Each row breaks one condition and keeps the other two, so a check that went missing would
    // show up in its own row.
    for (const Case& c : {Case{"no pattern", false, 1.0, true}, Case{"width 0", true, 0.0, true},
                          Case{"disabled", true, 1.0, false}}) {
        SCOPED_TRACE(c.name);
        canvas->ClearCalls();
        Op()->putref_Pattern(c.pattern ? Solid() : nullptr);
        Op()->put_Width(c.width);
        Op()->put_Enabled(c.enabled ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_EQ(op->SetupCanvas(canvas.Get()), S_OK);
        EXPECT_THAT(canvas->Calls(), IsEmpty());
    }
    // A NaN width is not 0: the pen gets it.
    Op()->putref_Pattern(Solid());
    // The last row left the op disabled. Without this the set-up would still end early and the NaN
    // width would never be reached.
    Op()->put_Enabled(VARIANT_TRUE);
    // NaN compares unequal to 0, so a test for width equal to 0 lets it through. Rewriting that
    // test as "not greater than 0" would stop it and break this expectation.
    Op()->put_Width(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(op->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(PenCalls(), Contains("Pen.put_Width(nan)"));
}

// A true dash option gives 2 on the pen, with reset 0 as with 256. When it is false the reset
// value decides: 256 gives 1, the others 0. The row with 257 shows that the value is compared
// whole and not as a bit, since 257 contains the bit 256 and still gives 0.
TEST_F(StrokeOpTest, DashTemplateMapsOffsetsAndResetOptionOnThePen) {
    struct Case {
        short dashOption;
        uint32_t reset;
        const char* option27;
    };
    for (const Case& c : {Case{VARIANT_FALSE, 0, "Pen.put_Option27(0)"},
                          Case{VARIANT_FALSE, 256, "Pen.put_Option27(1)"},
                          Case{VARIANT_FALSE, 257, "Pen.put_Option27(0)"},
                          Case{VARIANT_TRUE, 256, "Pen.put_Option27(2)"},
                          Case{VARIANT_TRUE, 0, "Pen.put_Option27(2)"}}) {
        SCOPED_TRACE(c.option27);
        canvas->ClearCalls();
        UseSolid();
        // The two offsets go to different pen members: 1.5 arrives in put_DashOffset and 0.25 in
        // put_Option25. Using distinct values makes a swap visible.
        UseDashes({6, 3, 1, 3}, 1.5, 0.25, c.reset, c.dashOption);
        ASSERT_EQ(op->SetupCanvas(canvas.Get()), S_OK);
        // The offsets and the option must be on the pen before SetDashPattern, whose log entry
        // shows the values and then their count, here 4.
        EXPECT_THAT(PenCalls(),
                    ElementsAre("Pen.put_Caps(0)", "Pen.put_Joins(0)", "Pen.put_Width(1)",
                                "Pen.put_MiterLimit(10)", "Pen.SetOption29(0, 0, 0, 0)",
                                "Pen.put_DashOffset(1.5)", "Pen.put_Option25(0.25)", c.option27,
                                "Pen.SetDashPattern([6 3 1 3], 4)", "Pen.putref_Color(red)"));
        EXPECT_THAT(canvas->Pen().State().dashes, ElementsAre(6, 3, 1, 3));
    }
}

// Dash values may stay on the op while the template is switched off. The set-up then has to act as
// if there were none, which covers the offset as well as the pattern.
TEST_F(StrokeOpTest, DashValuesOutOfUseClearThePenPattern) {
    UseSolid();
    UseDashes({6, 3}, 1.5);
    Op()->put_UseDashTemplate(VARIANT_FALSE);
    // Old dashes are planted on the pen so that the final check proves they were removed. A pen
    // that started out empty would pass even if nothing had been cleared.
    canvas->Pen().State().dashes = {9, 9};
    ASSERT_EQ(op->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(PenCalls(), Contains("Pen.ClearDashPattern"));
    EXPECT_THAT(PenCalls(), Not(Contains("Pen.put_DashOffset(1.5)")));
    EXPECT_THAT(canvas->Pen().State().dashes, IsEmpty());
}

TEST_F(StrokeOpTest, FailedDashPatternEndsTheSetupBeforeTheColour) {
    UseSolid();
    UseDashes({6, 3});
    // The scripted error must come back unchanged from SetupCanvas. The colour follows the dash
    // pattern in the call order, so its absence shows that the set-up stopped at the failure.
    canvas->FailCall("Pen.SetDashPattern", 1, E_OUTOFMEMORY);
    EXPECT_EQ(op->SetupCanvas(canvas.Get()), E_OUTOFMEMORY);
    EXPECT_THAT(PenCalls(), Not(Contains("Pen.putref_Color(red)")));
}

TEST_F(StrokeOpTest, EffectTemplateSetsThePenUpByKind) {
    struct Case {
        LONG kind;
        bool templateSetsUp;
    };
    // With kind 0 the op treats the pen as undashed and clears the pattern itself. With kinds 1
    // and 3 the template puts [4 2] on the pen, and no ClearDashPattern may follow, as it would
    // wipe those dashes out.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{3, true}}) {
        SCOPED_TRACE(c.kind);
        canvas->ClearCalls();
        ComPtr<TestPenTemplateEffect> effect = TestPenTemplateEffect::Create(c.kind);
        // Logging the effect's calls to the canvas puts them in one sequence with the pen's, which
        // is what lets the test check that SetupPen comes before SetDashPattern.
        effect->LogTo(canvas.Get());
        UseSolid();
        Op()->putref_GeometricEffect(effect.Get());
        ASSERT_EQ(op->SetupCanvas(canvas.Get()), S_OK);
        const std::vector<std::string> calls =
            canvas->CallsOf({"PenTemplate.SetupPen", "Pen.SetDashPattern", "Pen.ClearDashPattern"});
        if (c.templateSetsUp)
            EXPECT_THAT(calls, ElementsAre("PenTemplate.SetupPen", "Pen.SetDashPattern([4 2], 2)"));
        else
            EXPECT_THAT(calls, ElementsAre("Pen.ClearDashPattern"));
        // The op keeps the effect beyond this turn of the loop, so its logging is ended here,
        // before the next effect is attached.
        effect->LogTo(nullptr);
    }
}

// The effect is of kind 1, which would set the pen up if the op had no dashes of its own. Its
// empty log shows that the template is not even asked, rather than asked and then overwritten.
TEST_F(StrokeOpTest, OwnDashTemplateTakesPrecedenceOverTheEffectTemplate) {
    ComPtr<TestPenTemplateEffect> effect = TestPenTemplateEffect::Create(1);
    UseSolid();
    UseDashes({2, 2});
    Op()->putref_GeometricEffect(effect.Get());
    ASSERT_EQ(op->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(canvas->Pen().State().dashes, ElementsAre(2, 2));
    EXPECT_THAT(effect->Lines(), IsEmpty());
}

// One and the same template error is ignored by SetupCanvas but returned by a hit test, so the two
// forms of the set-up must not be merged without keeping this difference.
TEST_F(StrokeOpTest, TemplateFailureCountsOnlyInTheGeometryOnlyForm) {
    ComPtr<TestPenTemplateEffect> effect = TestPenTemplateEffect::Create(1);
    effect->ScriptSetupPen(E_ACCESSDENIED);
    UseSolid();
    Op()->putref_GeometricEffect(effect.Get());
    // Drawing: the template's answer plays no part and the colour follows.
    EXPECT_EQ(op->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(PenCalls(), Contains("Pen.putref_Color(red)"));
    // A query sets the geometry up only, and fails with the template.
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});
    // The point lies on the line, so only the failed set-up can explain a negative answer. The
    // result starts as VARIANT_TRUE to prove that HitTestPath writes it even when it fails.
    Trelmar::DPoint point{5, 0};
    VARIANT_BOOL hit = VARIANT_TRUE;
    EXPECT_EQ(op->HitTestPath(&point, 1.0, canvas.Get(), line.Get(), &hit), E_ACCESSDENIED);
    EXPECT_EQ(hit, VARIANT_FALSE);
}

// QueryPathBounds goes through the same pen steps in the same order as drawing, but goes on to ask
// the pen for its geometry where the colour would have been set.
TEST_F(StrokeOpTest, GeometryOnlySetupSetsNoColour) {
    UseSolid();
    Op()->put_Width(3.0);
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});
    Trelmar::DRect bounds;
    ASSERT_EQ(op->QueryPathBounds(canvas.Get(), line.Get(), zoltZKRBoundsType(0), &bounds), S_OK);
    EXPECT_THAT(PenCalls(), ElementsAre("Pen.put_Caps(0)", "Pen.put_Joins(0)", "Pen.put_Width(3)",
                                        "Pen.put_MiterLimit(10)", "Pen.SetOption29(0, 0, 0, 0)",
                                        "Pen.ClearDashPattern", "Pen.get_Kind14",
                                        "Pen.QueryStrokeGeometry(0)"));
}

TEST_F(StrokeOpTest, ColourGoesOnThePenByPatternKind) {
    ComPtr<TestTiledPattern> tiled = TestTiledPattern::Create();
    ComPtr<ZKR::TextureBrush> tile = ZKR::TextureBrush::Create(nullptr, nullptr, nullptr);
    tiled->UseTexture(tile.Get());
    // The name makes the brush appear as "tile" in the log, so the expected texture call can be
    // written as text instead of a pointer.
    canvas->Name(tile.Get(), "tile");
    ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    struct Case {
        const char* name;
        IZKRPattern* pattern;
        LONG modes;
        std::vector<std::string> colourCalls;
    };
    // The plain mode alone still lets the colour through. The mode that keeps the colour
    // suppresses it for a solid pattern and for a brush alike. The rectangle pattern sets no
    // colour in the set-up, whatever the other pen calls are.
    const std::vector<Case> cases = {
        {"solid", Solid(), 0, {"Pen.putref_Color(red)"}},
        {"solid, plain canvas", Solid(), zoltZKRCanvasModePlain, {"Pen.putref_Color(red)"}},
        {"solid, canvas keeps its colour", Solid(), zoltZKRCanvasModePlainKeepColor, {}},
        {"brush", tiled->Pattern(), 0, {"Pen.put_Option31(-1)", "Pen.putref_Texture(tile)"}},
        {"brush, canvas keeps its colour", tiled->Pattern(), zoltZKRCanvasModePlainKeepColor, {}},
        {"rectangle pattern", hatch->Pattern(), 0, {}},
    };
    // VARIANT_TRUE is -1, which is why the brush row expects put_Option31(-1) ahead of the
    // texture.
    Op()->put_BrushOption(VARIANT_TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->ClearCalls();
        canvas->SetModes(c.modes);
        Op()->putref_Pattern(c.pattern);
        ASSERT_EQ(op->SetupCanvas(canvas.Get()), S_OK);
        // Only the colour calls are picked out. Width, caps and the rest are still made in each
        // row and are covered by the tests above.
        EXPECT_EQ(canvas->CallsOf({"Pen.putref_Color", "Pen.put_Option31", "Pen.putref_Texture"}),
                  c.colourCalls);
    }
}

TEST_F(StrokeOpTest, FailingBrushIsReturned) {
    ComPtr<TestTiledPattern> tiled = TestTiledPattern::Create();
    tiled->ScriptQueryBrush(E_OUTOFMEMORY);
    Op()->putref_Pattern(tiled->Pattern());
    EXPECT_EQ(op->SetupCanvas(canvas.Get()), E_OUTOFMEMORY);
    // After a failed brush query there is no texture to hand over, and the pen must not be given a
    // null one in its place.
    EXPECT_THAT(PenCalls(), Not(Contains("Pen.putref_Texture(null)")));
}

TEST_F(StrokeOpTest, PatternThatChangesThePenIsSetUpByTheDrawItself) {
    ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    // By these flags the pattern says that it changes the pen itself. SetupCanvas then succeeds
    // without touching the canvas and leaves the pen to PaintPath.
    hatch->SetModifiedGSFlags(zoltZKRGraphicStatePen);
    Op()->putref_Pattern(hatch->Pattern());
    EXPECT_EQ(op->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(canvas->Calls(), IsEmpty());

    // The log is still empty at this point, so the calls checked below come from PaintPath alone.
    // The width must be set once, and before the clip begins.
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});
    ASSERT_EQ(op->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    const std::vector<std::string> calls = canvas->CallsOf({"Pen.put_Width", "BeginClip"});
    EXPECT_THAT(calls, ElementsAre("Pen.put_Width(1)", "BeginClip(16)"));
}

}  // namespace
}  // namespace ZKRTest
