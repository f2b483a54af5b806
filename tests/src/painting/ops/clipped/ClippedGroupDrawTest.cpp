// The clipped group's drawing road on the reference canvas: the clip made
// from the clipping symbol's drawing, the roads without a clip, the op walk
// with its own pairing rule, and the failures that end a draw.
#include "ClippedGroupTestSupport.h"
#include "engine/Results.h"

namespace ZKRTest {
namespace {

using ::testing::Contains;
using ::testing::Not;

// These are the calls that open a bracket, close it, or paint. Setup calls such as the brush's are
// filtered out, so an expected list fixes only how brackets and draws are nested.
const std::initializer_list<std::string> c_Brackets = {"BeginClip", "BeginGroup",    "RestoreState",
                                                       "DrawPath",  "DrawMultiPath", "DrawText"};

// The lines of the test ops (named A, B, C) in the record.
std::vector<std::string> OpLines(ZKR::ReferenceCanvas* canvas) {
    std::vector<std::string> lines;
    for (const std::string& line : canvas->Calls()) {
        // "A.PaintPath(...)" passes, while "DrawPath(square, 1)" fails on its second character.
        // The size test comes first so that both index reads stay in range. The CanBeBundled
        // question is dropped because the expected lists compare only setup and painting.
        if (line.size() > 2 && line[1] == '.' && line[0] >= 'A' && line[0] <= 'C' &&
            line.find("CanBeBundled") == std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

TEST_F(ClippedGroupTest, TheClippingSymbolDrawsIntoAClipGroupBeforeTheOpsPaint) {
    Clip(ClipSymbol().Get());
    Add(RealFill().Get());
    // The record is emptied after the setup, so the exact lists below hold nothing but the calls
    // of this one draw.
    canvas->ClearCalls();
    ASSERT_EQ(Paint(), S_OK);
    // The clip's cookie is taken first; the group's closes before the fill
    // paints, the clip's after it.
    EXPECT_THAT(canvas->CallsOf(c_Brackets),
                ElementsAre("BeginClip(3)", "BeginGroup(0)", "DrawPath(path, 1)", "RestoreState(2)",
                            "DrawPath(square, 1)", "RestoreState(1)"));
    // The symbol's brush is set before its shape is drawn.
    const std::vector<std::string> calls = canvas->Calls();
    // A missing brush line gives end() and fails the comparison. A missing shape would give end()
    // too and let it pass, but the list above already demands that draw.
    const auto setUp = std::find(calls.begin(), calls.end(), "Brush.putref_Color(color)");
    const auto shape = std::find(calls.begin(), calls.end(), "DrawPath(path, 1)");
    EXPECT_LT(setUp, shape);
}

// Types 1 and 7 both give BeginGroup(3), so the choice rests on equality with type 0 and not on a
// check for type 1. A change that tested for 1 instead would break the last case.
TEST_F(ClippedGroupTest, AnyTypeButInsideInvertsTheClipGroup) {
    struct Case {
        ULONG type;
        const char* group;
    };
    for (const Case& c :
         {Case{0, "BeginGroup(0)"}, Case{1, "BeginGroup(3)"}, Case{7, "BeginGroup(3)"}}) {
        SCOPED_TRACE(c.type);
        // Each case makes its own group, so neither the ops nor the symbol of the case before can
        // influence the result.
        ComPtr<IZKRClippedPaintingOpGroup> fresh;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRClippedPaintingOpGroup, fresh.Put()), S_OK);
        ComPtr<IZKRSimplePaintingOpCollection> freshOps;
        ASSERT_EQ(fresh->get_Collection(freshOps.Put()), S_OK);
        ASSERT_EQ(freshOps->Add(RealFill().Get()), S_OK);
        ASSERT_EQ(fresh->putref_ClippingSymbol(ClipSymbol().Get()), S_OK);
        ASSERT_EQ(fresh->put_ClippingType(static_cast<zoltZKRSymbolClippingType>(c.type)), S_OK);
        canvas->ClearCalls();
        ASSERT_EQ(fresh->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
        EXPECT_THAT(canvas->CallsOf({"BeginGroup"}), ElementsAre(c.group));
    }
}

TEST_F(ClippedGroupTest, PlainModesPaintTheOpsUnclipped) {
    Clip(ClipSymbol().Get());
    Add(RealFill().Get());
    // Each of the two bits alone, and both together (0x2 | 0x8 = 0xA), must lead to the same road:
    // one draw of the square by the fill, with no bracket around it.
    for (LONG modes : {0x2, 0x8, 0xA}) {
        SCOPED_TRACE(modes);
        canvas->SetModes(modes);
        canvas->ClearCalls();
        ASSERT_EQ(Paint(), S_OK);
        EXPECT_THAT(canvas->CallsOf(c_Brackets), ElementsAre("DrawPath(square, 1)"));
    }
}

TEST_F(ClippedGroupTest, AWireCanvasDrawsTheGeometryOnlyWithOperationTwo) {
    Clip(ClipSymbol().Get());
    Add(RealFill().Get());
    // The lambda lets the filled multipath be held in a const pointer. It checks with EXPECT
    // because a fatal ASSERT returns without a value, which a lambda that returns something cannot
    // do.
    const ComPtr<IZKRMultiPath> both = [&] {
        ComPtr<IZKRMultiPath> multiPath;
        EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, multiPath.Put()), S_OK);
        multiPath->InsertPath(-1, square.Get());
        return multiPath;
    }();
    canvas->Name(both.Get(), "both");
    canvas->SetModes(zoltZKRBracketWire);
    canvas->ClearCalls();
    ASSERT_EQ(Paint(), S_OK);
    ASSERT_EQ(group->PaintMultiPath(canvas.Get(), both.Get()), S_OK);
    // The whole record is compared here, not a filtered one. Each paint asks for the modes once
    // and draws once with operation 2, so neither the ops nor the clipping symbol may touch the
    // canvas on this road.
    EXPECT_THAT(canvas->Calls(), ElementsAre("get_Modes", "DrawPath(square, 2)", "get_Modes",
                                             "DrawMultiPath(both, 2)"));
}

TEST_F(ClippedGroupTest, AMultiPathAndTheCurrentTextAreClippedTheSameWay) {
    // With 0.0 the symbol draws the very geometry it is handed, so its draw is recorded as "area"
    // like the fill's. With the default argument it draws a shape of its own, recorded as "path".
    Clip(ClipSymbol(0.0).Get());
    Add(RealFill().Get());
    ComPtr<IZKRMultiPath> multiPath;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, multiPath.Put()), S_OK);
    multiPath->InsertPath(-1, square.Get());
    canvas->Name(multiPath.Get(), "area");
    canvas->ClearCalls();
    ASSERT_EQ(group->PaintMultiPath(canvas.Get(), multiPath.Get()), S_OK);
    EXPECT_THAT(canvas->CallsOf(c_Brackets),
                ElementsAre("BeginClip(3)", "BeginGroup(0)", "DrawMultiPath(area, 1)",
                            "RestoreState(2)", "DrawMultiPath(area, 1)", "RestoreState(1)"));

    canvas->SetTextPaths({square});
    // Only the address is used. Being static, the variable keeps that address valid however long
    // the canvas holds it.
    static int placeholder;  // the reference canvas never looks into the text
    ASSERT_EQ(canvas->SetTextInBox(reinterpret_cast<IZKRFormattedText*>(&placeholder), 10, 10, 0),
              S_OK);
    canvas->ClearCalls();
    ASSERT_EQ(group->PaintText(canvas.Get()), S_OK);
    const std::vector<std::string> calls = canvas->CallsOf(c_Brackets);
    // The size is asserted before the list is indexed, so a missing call ends the test here and no
    // read goes past the end.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0], "BeginClip(3)");
    EXPECT_EQ(calls[1], "BeginGroup(0)");
    EXPECT_EQ(calls[2], calls[4]);  // the symbol and the fill paint the text alike
    // The cookies run on from the draw before: the multipath took 1 and 2, so the text's clip
    // holds 3 and its group 4. ClearCalls empties the record but does not restart the count.
    EXPECT_EQ(calls[3], "RestoreState(4)");
    EXPECT_EQ(calls[5], "RestoreState(3)");
}

// A fill alone draws with operation 1 and a stroke alone with 2. The single DrawPath(square, 3)
// stands for both, and it must appear although only the fill was told to save the canvas state.
TEST_F(ClippedGroupTest, AFillAndAStrokeWithDifferentSaveStatesArePaintedByOneCall) {
    Clip(ClipSymbol().Get());
    const ComPtr<IZKRSimpleFillOp> fill = RealFill();
    ASSERT_EQ(fill->put_SaveCanvasState(VARIANT_TRUE), S_OK);
    Add(fill.Get());
    Add(RealStroke(2.0).Get());
    canvas->ClearCalls();
    ASSERT_EQ(Paint(), S_OK);
    EXPECT_THAT(
        canvas->CallsOf({"DrawPath", "BeginClip", "BeginGroup"}),
        ElementsAre("BeginClip(3)", "BeginGroup(0)", "DrawPath(path, 1)", "DrawPath(square, 3)"));
}

TEST_F(ClippedGroupTest, TheOpWalkPairsAFillWithTheEnabledStrokeAfterIt) {
    // An op left at its defaults is enabled and answers S_OK when asked whether it can be bundled,
    // so a case spells out only what differs.
    struct Op {
        const char* name;
        zoltZKRPaintingOp type;
        bool enabled = true;
        HRESULT bundle = S_OK;
    };
    constexpr auto fill = zoltZKRPaintingOpFill;
    constexpr auto stroke = zoltZKRPaintingOpStroke;
    struct Case {
        const char* name;
        std::vector<Op> ops;
        std::vector<std::string> lines;
    };
    // A bundled pair shows two setups, the fill's first, and then one draw made by the stroke. In
    // the second case A does not pair with C although C is an enabled stroke: the walk looks only
    // at the op directly after the fill, and the disabled B ends the search without leaving a
    // line.
    const std::vector<Case> cases = {
        {"pair, then a lone stroke",
         {{"A", fill}, {"B", stroke}, {"C", stroke}},
         {"A.SetupCanvas", "B.SetupCanvas", "B.FillAndStrokePath(path {0 0 10 10})",
          "C.SetupCanvas", "C.PaintPath(path {0 0 10 10})"}},
        {"disabled stroke",
         {{"A", fill}, {"B", stroke, false}, {"C", stroke}},
         {"A.SetupCanvas", "A.PaintPath(path {0 0 10 10})", "C.SetupCanvas",
          "C.PaintPath(path {0 0 10 10})"}},
        // Only exactly S_OK bundles.
        {"stroke refuses",
         {{"A", fill}, {"B", stroke, true, S_FALSE}},
         {"A.SetupCanvas", "A.PaintPath(path {0 0 10 10})", "B.SetupCanvas",
          "B.PaintPath(path {0 0 10 10})"}},
        {"stroke before fill",
         {{"A", stroke}, {"B", fill}, {"C", stroke}},
         {"A.SetupCanvas", "A.PaintPath(path {0 0 10 10})", "B.SetupCanvas", "C.SetupCanvas",
          "C.FillAndStrokePath(path {0 0 10 10})"}},
        {"two fills",
         {{"A", fill}, {"B", fill}},
         {"A.SetupCanvas", "A.PaintPath(path {0 0 10 10})", "B.SetupCanvas",
          "B.PaintPath(path {0 0 10 10})"}},
    };
    Clip(ClipSymbol().Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one group, so its ops must go before the next case adds its own.
        ASSERT_EQ(ops->RemoveAll(), S_OK);
        bool save = false;
        for (const Op& spec : c.ops) {
            const ComPtr<TestPaintOp> op =
                spec.type == fill ? TestPaintOp::Fill(spec.name) : TestPaintOp::Stroke(spec.name);
            op->enabled = spec.enabled;
            op->bundle = spec.bundle;
            // In the first case A gets false, B true and C false, and yet A and B are still
            // expected to bundle.
            op->saveState = save;  // alternating: never compared
            save = !save;
            Add(op);
        }
        canvas->ClearCalls();
        ASSERT_EQ(Paint(), S_OK);
        EXPECT_EQ(OpLines(canvas.Get()), c.lines);
    }
}

TEST_F(ClippedGroupTest, ASelfClippingSymbolMakesTheGroupInvisible) {
    // A paint symbol holding a clipped group clips by itself.
    const ComPtr<IZKRPaintSymbol> symbol = ClipSymbol();
    // A fresh group is enough here. HasClipping answers S_OK even before a clipping symbol is set,
    // so the outer symbol counts as clipping by itself.
    ComPtr<IZKRClippedPaintingOpGroup> inner;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRClippedPaintingOpGroup, inner.Put()), S_OK);
    ComPtr<IZKRPaintingOpCollection> symbolOps;
    ASSERT_EQ(symbol->get_PaintingOpCollection(symbolOps.Put()), S_OK);
    ASSERT_EQ(symbolOps->Add(inner.Get()), S_OK);
    Clip(symbol.Get());
    Add(RealFill().Get());
    canvas->ClearCalls();
    EXPECT_EQ(Paint(), S_OK);
    EXPECT_THAT(canvas->CallsOf(c_Brackets), IsEmpty());
    // Both out words start as true, so they pass only if the calls really write false. The point
    // (7, 5) lies in the square and in the clip shape, and would be a hit if the group were
    // visible.
    VARIANT_BOOL hit = VARIANT_TRUE;
    EXPECT_EQ(Hit(7, 5, &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
    VARIANT_BOOL visible = VARIANT_TRUE;
    EXPECT_EQ(group->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
}

TEST_F(ClippedGroupTest, CanvasFailuresEndTheDrawWithNothingPainted) {
    Clip(ClipSymbol().Get());
    Add(RealFill().Get());
    for (const char* call : {"BeginClip", "BeginGroup"}) {
        SCOPED_TRACE(call);
        canvas->ClearCalls();
        canvas->FailCall(call, 1, E_ACCESSDENIED);
        // The canvas's own error code must come back unchanged, not be turned into a general
        // failure.
        EXPECT_EQ(Paint(), E_ACCESSDENIED);
        EXPECT_THAT(canvas->Calls(), Not(Contains("DrawPath(square, 1)")));
        // When BeginGroup fails, the clip is already open and has to be closed on the way out.
        // When BeginClip fails, there is nothing to close.
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }
}

TEST_F(ClippedGroupTest, TheFirstFailingOpEndsTheDraw) {
    Clip(ClipSymbol().Get());
    for (const char* operation : {"SetupCanvas", "PaintPath"}) {
        SCOPED_TRACE(operation);
        ASSERT_EQ(ops->RemoveAll(), S_OK);
        // Both ops are strokes, which never pair with each other, so A runs its setup and its
        // paint alone and either step can be the one that fails.
        const ComPtr<TestPaintOp> failing = TestPaintOp::Stroke("A");
        failing->failures[operation] = E_ABORT;
        Add(failing);
        Add(TestPaintOp::Stroke("B"));
        canvas->ClearCalls();
        EXPECT_EQ(Paint(), E_ABORT);
        // Setup is the first thing the walk does with an op, so the absence of this line shows
        // that B was never reached.
        EXPECT_THAT(OpLines(canvas.Get()), Not(Contains("B.SetupCanvas")));
        // The group and the clip are closed all the same.
        EXPECT_EQ(canvas->CallsOf({"RestoreState"}).size(), 2u);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }
}

TEST_F(ClippedGroupTest, AnInvisibleGroupDrawsNothing) {
    // Without a clipping symbol, without ops, disabled, or with no visible op.
    Add(RealFill().Get());
    // The record is not cleared between the three draws, so the single check at the end covers
    // them all. Each draw returns S_OK, because being invisible is no failure.
    EXPECT_EQ(Paint(), S_OK);
    Clip(ClipSymbol().Get());
    ASSERT_EQ(group->put_Enabled(VARIANT_FALSE), S_OK);
    EXPECT_EQ(Paint(), S_OK);
    ASSERT_EQ(group->put_Enabled(VARIANT_TRUE), S_OK);
    const ComPtr<TestPaintOp> hidden = TestPaintOp::Fill("A");
    // The op stays enabled and only its visibility is withdrawn. One op that is present but not
    // visible must not make the group visible.
    hidden->visible = false;
    ASSERT_EQ(ops->RemoveAll(), S_OK);
    Add(hidden);
    EXPECT_EQ(Paint(), S_OK);
    EXPECT_THAT(canvas->CallsOf(c_Brackets), IsEmpty());
}

TEST_F(ClippedGroupTest, AnOffsetIsReportedAndNotHandedOn) {
    Clip(ClipSymbol().Get());
    const ComPtr<TestPaintOp> op = TestPaintOp::Stroke("A");
    Add(op);
    // The report does not fail the call. The path is still painted with S_OK, and the op receives
    // 0.0 in place of the 3.0 given to the group.
    ExpectReport("!HatchPatternOffset");
    ASSERT_EQ(group->PaintPath(canvas.Get(), square.Get(), nullptr, 3.0), S_OK);
    ASSERT_EQ(op->paintPaths.size(), 1u);
    EXPECT_EQ(op->paintPaths[0].offset, 0.0);
}

}  // namespace
}  // namespace ZKRTest
