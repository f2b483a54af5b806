// Drawing paths and multipaths: the routes by pattern family and canvas
// mode, the clip for patterns that paint the stroke, the dash offset, the
// saved state, the effect in device space, and the combined fill and stroke.
#include "StrokeTestSupport.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "support/painting/TestCustomPattern.h"
#include "support/painting/TestPenTemplateEffect.h"
#include "support/painting/TestRectPattern.h"
#include "symbols/ExportCanvas.h"

namespace ZKRTest {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Paints a short line through the stroke op and compares what reached the canvas, in order, with
// the expected calls. The patterns log to the same canvas, so their calls and the canvas's own
// appear in one sequence, and this list is the filter that Drawn applies to it. Set-up calls such
// as those on the pen are left out and have to be asked for by name. The log keeps growing until
// it is cleared, so a test clears it between paints unless one check is meant to cover several of
// them.
const std::vector<std::string> kDrawCalls = {"DrawPath",
                                             "DrawMultiPath",
                                             "BeginClip",
                                             "BeginGroup",
                                             "RestoreState",
                                             "QueryPathBounds",
                                             "SaveState",
                                             "RectPattern.FillRect",
                                             "CustomPattern.StrokePath",
                                             "CustomPattern.StrokeMultiPath",
                                             "PushGraphicState",
                                             "PopGraphicState",
                                             "ResetTransformation"};

class StrokeDrawTest : public StrokeOpTest {
protected:
    // The base set-up runs first, because the patterns log to a canvas that belongs to the base
    // fixture.
    void SetUp() override {
        StrokeOpTest::SetUp();
        hatch = TestRectPattern::Create();
        gradient = TestCustomPattern::Create();
        hatch->LogTo(canvas.Get());
        gradient->LogTo(canvas.Get());
        line = Line({{0, 0}, {10, 0}});
    }
    // The patterns are unlinked from the canvas before the base fixture is torn down, the reverse
    // of the set-up order.
    void TearDown() override {
        hatch->LogTo(nullptr);
        gradient->LogTo(nullptr);
        StrokeOpTest::TearDown();
    }
    // Returns the result unchecked, since many tests expect a failure or S_FALSE. The offset 0
    // stands for no offset from the caller.
    HRESULT Paint(double offset = 0.0) {
        return op->PaintPath(canvas.Get(), line.Get(), nullptr, offset);
    }
    std::vector<std::string> Drawn() const { return canvas->CallsOf(kDrawCalls); }

    ComPtr<TestRectPattern> hatch;
    ComPtr<TestCustomPattern> gradient;
    ComPtr<IZKRPath> line;
};

TEST_F(StrokeDrawTest, SolidStrokeIsOnePenDraw) {
    UseSolid();
    ASSERT_EQ(op->SetupCanvas(canvas.Get()), S_OK);
    // Drops the calls made by SetupCanvas, so that the log holds the paint alone.
    canvas->ClearCalls();
    ASSERT_EQ(Paint(), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre("DrawPath(line, 2)"));
    // No offset from the caller: the pen keeps the template's.
    EXPECT_THAT(canvas->CallsOf({"Pen.put_DashOffset"}), IsEmpty());

    ComPtr<IZKRMultiPath> multi = Multi({line});
    canvas->ClearCalls();
    ASSERT_EQ(op->PaintMultiPath(canvas.Get(), multi.Get()), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre("DrawMultiPath(multi, 2)"));
}

TEST_F(StrokeDrawTest, HatchOffsetMovesTheDashes) {
    UseSolid();
    Op()->put_TemplateOffset(1.5);
    // The caller's offset is added to the template's: 1.5 + 3 = 4.5, and 1.5 - 1.5 = 0, which is
    // still written because the caller's part is not zero. A NaN is not zero either, so it goes
    // through the sum to the pen.
    for (const auto& [offset, expected] :
         std::vector<std::pair<double, const char*>>{{3.0, "Pen.put_DashOffset(4.5)"},
                                                     {-1.5, "Pen.put_DashOffset(0)"},
                                                     {std::nan(""), "Pen.put_DashOffset(nan)"}}) {
        SCOPED_TRACE(expected);
        canvas->ClearCalls();
        ASSERT_EQ(Paint(offset), S_OK);
        EXPECT_THAT(canvas->CallsOf({"Pen.put_DashOffset"}), ElementsAre(expected));
    }
}

TEST_F(StrokeDrawTest, WireCanvasOutlinesWhateverTheOpHolds) {
    Op()->putref_Pattern(hatch->Pattern());
    Op()->putref_GeometricEffect(ZKR::ReferenceGeometricEffect::Create().Get());
    canvas->SetModes(zoltZKRBracketWire);
    ASSERT_EQ(Paint(), S_OK);
    ComPtr<IZKRMultiPath> multi = Multi({line});
    ASSERT_EQ(op->PaintMultiPath(canvas.Get(), multi.Get()), S_OK);
    // The whole log is compared here, not the filtered one, so any call for the hatch or the
    // effect would fail the test. The modes are read again for each paint.
    EXPECT_THAT(canvas->Calls(), ElementsAre("get_Modes", "DrawPath(line, 2)", "get_Modes",
                                             "DrawMultiPath(multi, 2)"));
}

TEST_F(StrokeDrawTest, RoutesByPatternFamilyAndCanvasMode) {
    // One route: the flag custom picks the gradient over the hatch, and drawn is the complete
    // filtered log that the paint must leave.
    struct Case {
        const char* name;
        bool custom;
        bool clippingRequired;
        LONG modes;
        bool exporting;
        std::vector<std::string> drawn;
    };
    // The clip is opened first and gets cookie 1, the group inside it gets cookie 2.
    // RestoreState(2) therefore closes the group once the line is drawn, and the pattern paints
    // before RestoreState(1) ends the clip. The filled box is the line from 0 to 10 grown by half
    // the width of 1 on every side, which gives -0.5 to 10.5 across and -0.5 to 0.5 down.
    const std::vector<Case> cases = {
        {"rectangle pattern clipped to the stroke",
         false,
         false,
         0,
         false,
         {"BeginClip(16)", "BeginGroup(256)", "DrawPath(line, 2)", "RestoreState(2)",
          "QueryPathBounds(line, 2)", "RectPattern.FillRect({-0.5 -0.5 10.5 0.5}, path {0 0 10 0})",
          "RestoreState(1)"}},
        {"rectangle pattern on an export canvas",
         false,
         false,
         0,
         true,
         {"BeginClip(3)", "BeginGroup(0)", "DrawPath(line, 2)", "RestoreState(2)",
          "QueryPathBounds(line, 2)", "RectPattern.FillRect({-0.5 -0.5 10.5 0.5}, path {0 0 10 0})",
          "RestoreState(1)"}},
        {"rectangle pattern, plain canvas",
         false,
         false,
         zoltZKRCanvasModePlain,
         false,
         {"DrawPath(line, 2)"}},
        {"rectangle pattern, canvas keeps its colour",
         false,
         false,
         zoltZKRCanvasModePlainKeepColor,
         false,
         {"DrawPath(line, 2)"}},
        {"custom pattern that needs a clip",
         true,
         true,
         0,
         false,
         {"BeginClip(16)", "BeginGroup(256)", "DrawPath(line, 2)", "RestoreState(2)",
          "CustomPattern.StrokePath(path {0 0 10 0})", "RestoreState(1)"}},
        {"custom pattern without a clip",
         true,
         false,
         0,
         false,
         {"CustomPattern.StrokePath(path {0 0 10 0})"}},
        {"custom pattern, plain canvas",
         true,
         true,
         zoltZKRCanvasModePlain,
         false,
         {"DrawPath(line, 2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh canvas: its cookies count from 1 again.
        canvas = ZKR::ReferenceCanvas::Create();
        // The new canvas does not know the line, which would be logged under another name, and the
        // patterns would go on logging to the old canvas if they were not linked again.
        canvas->Name(line.Get(), "line");
        hatch->LogTo(canvas.Get());
        gradient->LogTo(canvas.Get());
        canvas->SetModes(c.modes);
        // The first two cases differ only in this device kind, and it changes the arguments of the
        // clip from 16 to 3 and of the group from 256 to 0.
        canvas->DeviceSettings().deviceKind = c.exporting ? zoltZKRDeviceExport : 0;
        // This is set for the hatch cases too, where it has no effect. Three cases use the
        // gradient, but the one on the plain canvas never asks, which leaves two queries.
        gradient->SetClippingRequired(c.clippingRequired);
        Op()->putref_Pattern(c.custom ? gradient->Pattern() : hatch->Pattern());
        ASSERT_EQ(Paint(), S_OK);
        EXPECT_EQ(Drawn(), c.drawn);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }
    // The custom pattern is asked about the clip as the stroke painting op,
    // and only when the canvas does not draw plainly.
    EXPECT_THAT(gradient->ClippingQueries(), ElementsAre(0, 0));
}

TEST_F(StrokeDrawTest, PatternWithoutItsFamilysInterfaceFails) {
    // Typed as a rectangle pattern but only a custom one, and the other way round.
    ComPtr<TestCustomPattern> fakeHatch = TestCustomPattern::Create(zoltZKRPatternHatch);
    ComPtr<TestRectPattern> fakeGradient = TestRectPattern::Create(zoltZKRPatternGradient);
    // The route is chosen by the pattern's type and not by the interfaces it answers to, so a
    // wrong type ends in a report and E_FAIL instead of falling back to the other route.
    for (IZKRPattern* pattern : {fakeHatch->Pattern(), fakeGradient->Pattern()}) {
        Op()->putref_Pattern(pattern);
        ExpectReport("0");
        EXPECT_EQ(Paint(), E_FAIL);
    }
}

TEST_F(StrokeDrawTest, FailuresInsideTheClipCloseIt) {
    Op()->putref_Pattern(hatch->Pattern());
    struct Case {
        const char* call;
        int nth;
    };
    // These are canvas calls of the hatch route, in the order it makes them. When BeginClip fails
    // nothing is open yet, while a later failure has to close what was opened before its error is
    // returned. The canvas is shared by the passes, so a bracket left open would show.
    for (const Case& c : {Case{"BeginClip", 1}, Case{"BeginGroup", 1}, Case{"DrawPath", 1},
                          Case{"QueryPathBounds", 1}}) {
        SCOPED_TRACE(c.call);
        canvas->FailCall(c.call, c.nth, E_ACCESSDENIED);
        EXPECT_EQ(Paint(), E_ACCESSDENIED);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }
    // The last step of the route belongs to the pattern, so its failure is scripted on the pattern
    // and not on the canvas.
    hatch->ScriptFillRect(E_OUTOFMEMORY);
    EXPECT_EQ(Paint(), E_OUTOFMEMORY);
}

TEST_F(StrokeDrawTest, SavedStateBracketsTheDraw) {
    UseSolid();
    Op()->put_SaveCanvasState(VARIANT_TRUE);
    ASSERT_EQ(Paint(), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre("SaveState", "DrawPath(line, 2)", "RestoreState(1)"));

    canvas->ClearCalls();
    // This canvas mode overrides the op's own setting, which is still on: the line is drawn
    // without a bracket.
    canvas->SetModes(zoltZKRCanvasModeNoSaveState);
    ASSERT_EQ(Paint(), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre("DrawPath(line, 2)"));

    canvas->ClearCalls();
    canvas->SetModes(0);
    // If the state cannot be saved it could not be restored either, so the paint gives up before
    // it draws.
    canvas->FailCall("SaveState", 1, E_OUTOFMEMORY);
    EXPECT_EQ(Paint(), E_OUTOFMEMORY);
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}), IsEmpty());
}

TEST_F(StrokeDrawTest, NothingToStrokeDrawsNothing) {
    Op()->put_Width(0.0);
    UseSolid();
    ASSERT_EQ(Paint(), S_OK);
    // The width goes back to 1, so that the second paint can only be stopped by the disabled op.
    // The log is not cleared in between, and the final check covers both paints.
    Op()->put_Width(1.0);
    Op()->put_Enabled(VARIANT_FALSE);
    ASSERT_EQ(Paint(), S_OK);
    EXPECT_THAT(Drawn(), IsEmpty());
}

TEST_F(StrokeDrawTest, EffectRunsInDeviceSpace) {
    UseSolid();
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(5, 0);
    effect->SetInflateCoefs(1.0, 2.0);
    Op()->putref_GeometricEffect(effect.Get());
    Op()->put_Width(4.0);
    // With a scale of 2 the line from 0 to 10 becomes 0 to 20 before the effect sees it. The
    // effect's output is already in device space, so it has to be drawn with the transformation
    // reset, between the push and the pop.
    canvas->Transformations().local = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->SetVisibleBounds({0, 0, 100, 50});
    ASSERT_EQ(Paint(7.0), S_OK);

    EXPECT_THAT(
        canvas->CallsOf({"PushGraphicState", "ResetTransformation", "DrawPath", "PopGraphicState"}),
        ElementsAre("PushGraphicState(32)", "ResetTransformation", "DrawPath(path, 2)",
                    "PopGraphicState"));
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    const ZKR::EffectApplyCall& call = effect->ApplyCalls()[0];
    EXPECT_EQ(call.bounds, Trelmar::DRect(0, 0, 20, 0));  // the line in device space
    // The visible bounds grown by the op's pair: (4 / 2) * 1 + 2.
    ASSERT_TRUE(call.clip);
    // The pair comes to 4 on each side: 0 - 4 = -4, 100 + 4 = 104 and 50 + 4 = 54. The width
    // enters as 4 and is not scaled by the canvas; as 8 it would give 6.
    EXPECT_EQ(*call.clip, Trelmar::DRect(-4, -4, 104, 54));
    // The caller's offset reaches the effect as its position, unscaled.
    EXPECT_EQ(call.position, 7.0);
    EXPECT_EQ(call.tolerance, 0.5);
    EXPECT_NE(call.tracker, nullptr);
    // The line keeps its own coordinates and the canvas its transformation.
    EXPECT_EQ(canvas->Transformations().local, Trelmar::Transformation2D::Scaling(2, 2));
}

TEST_F(StrokeDrawTest, EffectTemplateKindChoosesWhoMakesTheGeometry) {
    struct Case {
        LONG kind;
        std::vector<std::string> applies;
    };
    for (const Case& c : {Case{0, {"Effect.Apply"}}, Case{1, {}}, Case{2, {"PenTemplate.Apply"}}}) {
        SCOPED_TRACE(c.kind);
        canvas->ClearCalls();
        // A new effect for each pass starts with an empty list of calls, so the list shows what
        // this kind alone caused.
        ComPtr<TestPenTemplateEffect> effect = TestPenTemplateEffect::Create(c.kind);
        UseSolid();
        Op()->putref_GeometricEffect(effect.Get());
        ASSERT_EQ(Paint(), S_OK);
        std::vector<std::string> applies;
        for (const TemplateApplyCall& call : effect->ApplyCalls())
            applies.push_back(call.templateApply ? "PenTemplate.Apply" : "Effect.Apply");
        EXPECT_EQ(applies, c.applies);
        // Kind 1 strokes the line itself; the others their output.
        EXPECT_THAT(canvas->CallsOf({"DrawPath"}),
                    ElementsAre(c.kind == 1 ? "DrawPath(line, 2)" : "DrawPath(path, 2)"));
    }
}

TEST_F(StrokeDrawTest, EffectAnswersDecideTheDraw) {
    ComPtr<TestPenTemplateEffect> effect = TestPenTemplateEffect::Create(0);
    UseSolid();
    Op()->putref_GeometricEffect(effect.Get());
    // An effect that refuses its input leaves nothing to draw.
    effect->ScriptApply(E_INVALIDARG);
    // E_INVALIDARG from the effect is turned into S_FALSE, a success code, while other errors such
    // as E_OUTOFMEMORY are passed on unchanged.
    EXPECT_EQ(Paint(), S_FALSE);
    effect->ScriptApply(E_OUTOFMEMORY);
    EXPECT_EQ(Paint(), E_OUTOFMEMORY);
    effect->ScriptApply(S_OK);  // success, but no enumerator
    EXPECT_EQ(Paint(), S_OK);
    // The log was never cleared, so this covers all three answers above.
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}), IsEmpty());

    // Outputs of a kind the stroke cannot draw.
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    effect = TestPenTemplateEffect::Create(0);
    effect->ScriptOutputs({ComPtr<IZKRGeometry>(points.Get())});
    Op()->putref_GeometricEffect(effect.Get());
    ExpectReport("0");
    // A multipoint is a geometry, but neither a path nor a multipath. Here E_INVALIDARG comes from
    // the op itself, with a report, and so it is not softened to S_FALSE as the same code from the
    // effect is.
    EXPECT_EQ(Paint(), E_INVALIDARG);
}

TEST_F(StrokeDrawTest, CombinedFillAndStrokeIsOneCall) {
    UseSolid();
    // FillAndStrokeText takes only the canvas, so the text has to be set up beforehand.
    SetText({});
    ComPtr<IZKRMultiPath> multi = Multi({line});
    ASSERT_EQ(op->FillAndStrokePath(canvas.Get(), line.Get()), S_OK);
    ASSERT_EQ(op->FillAndStrokeMultiPath(canvas.Get(), multi.Get()), S_OK);
    ASSERT_EQ(op->FillAndStrokeText(canvas.Get()), S_OK);
    // The combined calls pass 3 where a stroke alone passes 2, and each geometry is drawn once
    // instead of in a fill and a stroke pass.
    EXPECT_THAT(canvas->CallsOf({"DrawPath", "DrawMultiPath", "DrawText"}),
                ElementsAre("DrawPath(line, 3)", "DrawMultiPath(multi, 3)", "DrawText(3)"));

    canvas->ClearCalls();
    Op()->put_SaveCanvasState(VARIANT_TRUE);
    ASSERT_EQ(op->FillAndStrokePath(canvas.Get(), line.Get()), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre("SaveState", "DrawPath(line, 3)", "RestoreState(1)"));
    canvas->FailCall("SaveState", 1, E_FAIL);
    EXPECT_EQ(op->FillAndStrokePath(canvas.Get(), line.Get()), E_FAIL);

    canvas->ClearCalls();
    Op()->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(op->FillAndStrokePath(canvas.Get(), line.Get()), S_OK);
    // The op still has its saved state switched on, yet a disabled op returns before it touches
    // the canvas at all, even to read the modes.
    EXPECT_THAT(canvas->Calls(), IsEmpty());

    // The op is still disabled here, which shows that the pointers are checked before the enabled
    // flag: a null gives E_POINTER and not the early S_OK.
    ExpectReport("piCanvas && piPath");
    EXPECT_EQ(op->FillAndStrokePath(canvas.Get(), nullptr), E_POINTER);
    ExpectReport("piCanvas && piMultiPath");
    EXPECT_EQ(op->FillAndStrokeMultiPath(nullptr, multi.Get()), E_POINTER);
    ExpectReport("piCanvas");
    EXPECT_EQ(op->FillAndStrokeText(nullptr), E_POINTER);
    ExpectReport("piCanvas");
    EXPECT_EQ(op->CanBeBundled(nullptr), E_POINTER);
}

TEST_F(StrokeDrawTest, NullArgumentsAreReported) {
    // No pattern has been set in this test, so the pointer checks must also come before the op
    // looks for something to paint with.
    ExpectReport("piCanvas && piPath");
    EXPECT_EQ(op->PaintPath(canvas.Get(), nullptr, nullptr, 0.0), E_POINTER);
    ExpectReport("piCanvas && piMultiPath");
    EXPECT_EQ(op->PaintMultiPath(nullptr, nullptr), E_POINTER);
    ExpectReport("piCanvas");
    EXPECT_EQ(op->SetupCanvas(nullptr), E_POINTER);
    ExpectReport("pType");
    EXPECT_EQ(op->get_Type(nullptr), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
