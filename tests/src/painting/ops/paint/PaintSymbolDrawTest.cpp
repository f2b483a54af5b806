// The paint symbol's drawing road with test ops: the fill-and-stroke pairing
// in SetupCanvas and in the draw walk, layers, failures, the wire road and
// the text-draw entries.
#include <functional>

#include "PaintSymbolTestSupport.h"
#include "engine/Results.h"

namespace ZKRTest {
namespace {

// How a test op logs the fixture's square path. Expected lines below are built from it, so it has
// to match the op's geometry text character for character.
constexpr const char* kSquare = "path {0 0 10 10}";

// Builds one expected log line: Of("F", "PaintPath", kSquare) gives "F.PaintPath(path {0 0 10
// 10})", while a null geometry leaves the parentheses off, as in "F.PaintPath".
std::string Of(const char* op, const char* call, const char* geometry = nullptr) {
    return std::string(op) + "." + call + (geometry ? std::string("(") + geometry + ")" : "");
}

// The ops come from a function rather than a stored list, so they are created when the test runs,
// not while the static table is initialised, and a run can change its ops without touching the
// table.
struct PairingCase {
    const char* name;
    std::function<std::vector<ComPtr<TestPaintOp>>()> ops;
    std::vector<std::string> setup;  // what SetupCanvas asks and sets up
    std::vector<std::string> draw;   // what the all-layers draw then does
};

// The pair that bundles when nothing is altered. Cases that need a refusal take it and change one
// property of the stroke.
std::vector<ComPtr<TestPaintOp>> FillStroke() {
    return {TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")};
}

// An empty setup list means SetupCanvas reaches no op and leaves the work to the draw. Where it
// does set ops up, as in FillThenStroke and OneOp, the draw list has no SetupCanvas line, because
// the draw relies on that earlier call.
const PairingCase kPairingCases[] = {
    {"FillThenStroke",
     FillStroke,
     {"F.CanBeBundled", "S.CanBeBundled", "F.SetupCanvas", "S.SetupCanvas"},
     {Of("S", "FillAndStrokePath", kSquare)}},
    {"StrokeThenFill",
     [] {
         // Order decides: a stroke followed by a fill is not even asked whether it can be bundled,
         // and each op is set up just before it paints.
         return std::vector{TestPaintOp::Stroke("S"), TestPaintOp::Fill("F")};
     },
     {},
     {"S.SetupCanvas", Of("S", "PaintPath", kSquare), "F.SetupCanvas",
      Of("F", "PaintPath", kSquare)}},
    {"MismatchedSaveState",
     [] {
         // The save states are compared before the ops are asked, so no CanBeBundled line appears
         // in either list.
         auto ops = FillStroke();
         ops[1]->saveState = true;
         return ops;
     },
     {},
     {"F.SetupCanvas", Of("F", "PaintPath", kSquare), "S.SetupCanvas",
      Of("S", "PaintPath", kSquare)}},
    {"StrokeRefusesBundling",
     [] {
         // S_FALSE is a success code, so this is a refusal and not an error. The refusal is not
         // remembered: the draw asks both ops again before painting them singly.
         auto ops = FillStroke();
         ops[1]->bundle = S_FALSE;
         return ops;
     },
     {"F.CanBeBundled", "S.CanBeBundled"},
     {"F.CanBeBundled", "S.CanBeBundled", "F.SetupCanvas", Of("F", "PaintPath", kSquare),
      "S.SetupCanvas", Of("S", "PaintPath", kSquare)}},
    {"FillWithoutOptimizer",
     [] {
         // With this kind of fill neither op is asked about bundling, although a stroke follows
         // directly.
         return std::vector{TestPaintOp::Make("F", zoltZKRPaintingOpFill, TestPaintOp::Kind{false}),
                            TestPaintOp::Stroke("S")};
     },
     {},
     {"F.SetupCanvas", Of("F", "PaintPath", kSquare), "S.SetupCanvas",
      Of("S", "PaintPath", kSquare)}},
    {"FillStrokeFill",
     [] {
         // With three ops SetupCanvas does nothing in advance. The walk pairs F with S, then goes
         // on to G, which has no stroke after it and paints alone.
         return std::vector{TestPaintOp::Fill("F"), TestPaintOp::Stroke("S"),
                            TestPaintOp::Fill("G")};
     },
     {},
     {"F.CanBeBundled", "S.CanBeBundled", "F.SetupCanvas", "S.SetupCanvas",
      Of("S", "FillAndStrokePath", kSquare), "G.SetupCanvas", Of("G", "PaintPath", kSquare)}},
    {"TwoPairs",
     [] {
         // After a pair the walk continues behind its stroke, so S is not weighed again with G,
         // and the second pair is asked and set up only once the first has painted.
         return std::vector{TestPaintOp::Fill("F"), TestPaintOp::Stroke("S"),
                            TestPaintOp::Fill("G"), TestPaintOp::Stroke("T")};
     },
     {},
     {"F.CanBeBundled", "S.CanBeBundled", "F.SetupCanvas", "S.SetupCanvas",
      Of("S", "FillAndStrokePath", kSquare), "G.CanBeBundled", "T.CanBeBundled", "G.SetupCanvas",
      "T.SetupCanvas", Of("T", "FillAndStrokePath", kSquare)}},
    {"DisabledOpBetween",
     [] {
         // The disabled stroke logs nothing itself, yet it keeps its place: F is not paired with
         // the S behind it.
         auto off = TestPaintOp::Stroke("X");
         off->enabled = false;
         return std::vector{TestPaintOp::Fill("F"), off, TestPaintOp::Stroke("S")};
     },
     {},
     {"F.SetupCanvas", Of("F", "PaintPath", kSquare), "S.SetupCanvas",
      Of("S", "PaintPath", kSquare)}},
    {"OneOp",
     [] { return std::vector{TestPaintOp::Fill("F")}; },
     {"F.SetupCanvas"},
     {Of("F", "PaintPath", kSquare)}},
};

// GoogleTest finds this overload by its name and uses it to print the parameter in failure
// messages. Without it the case would be shown as raw bytes.
void PrintTo(const PairingCase& c, std::ostream* os) {
    *os << c.name;
}

class PaintSymbolPairingTest : public PaintSymbolTest,
                               public ::testing::WithParamInterface<PairingCase> {};

// Both stages run on the same symbol, so whatever SetupCanvas keeps carries over into the draw.
// Clearing the log in between lets each list be compared exactly.
TEST_P(PaintSymbolPairingTest, SetupCanvasThenDraw) {
    for (const ComPtr<TestPaintOp>& op : GetParam().ops())
        Add({op});
    canvas->ClearCalls();
    EXPECT_EQ(symbol->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_THAT(Calls(), ElementsAreArray(GetParam().setup));
    canvas->ClearCalls();
    // The layer -1 asks for all layers; 0 and up pick a single op.
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    EXPECT_THAT(Calls(), ElementsAreArray(GetParam().draw));
}

// The case name becomes part of the test name, so names in the table must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Contexts, PaintSymbolPairingTest, ::testing::ValuesIn(kPairingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintSymbolTest, APairDrawnWithoutSetupIsSetUpDuringTheDraw) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")});
    EXPECT_EQ(symbol->DrawZKRMultiPath(canvas.Get(), area.Get(), -1), S_OK);
    // Only the stroke receives the combined paint call; the fill takes part through its
    // SetupCanvas.
    EXPECT_THAT(Calls(),
                ElementsAre("F.CanBeBundled", "S.CanBeBundled", "F.SetupCanvas", "S.SetupCanvas",
                            Of("S", "FillAndStrokeMultiPath", "multipath {0 0 25 10}")));
}

TEST_F(PaintSymbolTest, EachSetupCanvasDecidesThePairAnew) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")});
    ASSERT_EQ(symbol->SetupCanvas(canvas.Get()), S_OK);
    // The first SetupCanvas has already accepted the pair. If the second call did not drop that
    // decision, the draw would still go through FillAndStrokePath.
    doubles[1]->bundle = S_FALSE;
    ASSERT_EQ(symbol->SetupCanvas(canvas.Get()), S_OK);
    canvas->ClearCalls();
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    EXPECT_THAT(canvas->CallsOf({"S.FillAndStrokePath", "F.PaintPath", "S.PaintPath"}),
                ElementsAre(Of("F", "PaintPath", kSquare), Of("S", "PaintPath", kSquare)));
}

TEST_F(PaintSymbolTest, AFailingSetupOfThePairIsReturnedAndNothingIsCached) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")});
    // Failures are keyed by call name. F has already been set up when S fails, so the pair is left
    // half done and must not count as ready.
    doubles[1]->failures["SetupCanvas"] = E_FAIL;
    EXPECT_EQ(symbol->SetupCanvas(canvas.Get()), E_FAIL);
    doubles[1]->failures.clear();
    canvas->ClearCalls();
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    // Not the cached pair: the walk asks and sets up again.
    EXPECT_THAT(Calls(), ElementsAre("F.CanBeBundled", "S.CanBeBundled", "F.SetupCanvas",
                                     "S.SetupCanvas", Of("S", "FillAndStrokePath", kSquare)));
}

TEST_F(PaintSymbolTest, ADisabledSymbolSetsUpAndDrawsNothing) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")});
    ASSERT_EQ(symbol->put_Enabled(VARIANT_FALSE), S_OK);
    canvas->ClearCalls();
    EXPECT_EQ(symbol->SetupCanvas(canvas.Get()), S_OK);
    // Layer 7 does not exist, yet the result is S_OK: the enabled flag is tested before the layer
    // range.
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), 7), S_OK);
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(PaintSymbolTest, NoOpsDrawNothing) {
    // Starting at -1 shows that the count is really written, since 0 is the expected answer.
    LONG count = -1;
    EXPECT_EQ(symbol->get_LayerCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(symbol->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), S_OK);
    EXPECT_THAT(Calls(), IsEmpty());
}

// --- layers ---

TEST_F(PaintSymbolTest, ALayerPaintsItsOpAlone) {
    Add({TestPaintOp::Stroke("S"), TestPaintOp::Fill("F")});
    // Layers count from 0 in collection order, so layer 1 is the fill, and the stroke in layer 0
    // is neither set up nor painted.
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), 1), S_OK);
    EXPECT_THAT(Calls(), ElementsAre("F.SetupCanvas", Of("F", "PaintPath", kSquare)));

    canvas->ClearCalls();
    // Two ops give the layers 0 and 1, so 2 is the first index out of range.
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), 2), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(symbol->DrawZKRMultiPath(canvas.Get(), area.Get(), 9), ZKR_E_OUTOFRANGE);
    LONG count = 0;
    EXPECT_EQ(symbol->get_LayerCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(PaintSymbolTest, ALayerOfASetUpPairPaintsWithoutSettingUp) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")});
    ASSERT_EQ(symbol->SetupCanvas(canvas.Get()), S_OK);
    canvas->ClearCalls();
    // The earlier SetupCanvas already set S up as half of a pair, so the layer draw skips that
    // step, but it paints S by itself and not with the combined call.
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), 1), S_OK);
    EXPECT_THAT(Calls(), ElementsAre(Of("S", "PaintPath", kSquare)));
}

TEST_F(PaintSymbolTest, ALayerThatIsEmptyOrDisabledPaintsNothing) {
    Add({TestPaintOp::Fill("F")});
    AddEmptySlot();
    doubles[0]->enabled = false;
    // Both slots are within range, so nothing to paint counts as success here, unlike an index
    // past the end.
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), 0), S_OK);
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), 1), S_OK);
    EXPECT_THAT(Calls(), IsEmpty());
}

// --- failures ---

TEST_F(PaintSymbolTest, AFailingOpStopsTheDraw) {
    // Strokes alone cannot form a pair, so each op is set up and painted in turn and the failure
    // falls between two single ops.
    Add({TestPaintOp::Stroke("A"), TestPaintOp::Stroke("B"), TestPaintOp::Stroke("C")});
    doubles[1]->failures["PaintPath"] = E_ACCESSDENIED;
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), E_ACCESSDENIED);
    EXPECT_THAT(canvas->CallsOf({"A.PaintPath", "B.PaintPath", "C.SetupCanvas", "C.PaintPath"}),
                ElementsAre(Of("A", "PaintPath", kSquare), Of("B", "PaintPath", kSquare)));

    canvas->ClearCalls();
    // Assigning the whole map also removes the PaintPath failure, so this time B is stopped before
    // it paints.
    doubles[1]->failures = {{"SetupCanvas", E_OUTOFMEMORY}};
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), E_OUTOFMEMORY);
    EXPECT_THAT(canvas->CallsOf({"B.PaintPath", "C.SetupCanvas"}), IsEmpty());
}

TEST_F(PaintSymbolTest, AFailingCombinedPaintIsReturned) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S"), TestPaintOp::Fill("G")});
    doubles[1]->failures["FillAndStrokePath"] = E_FAIL;
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), E_FAIL);
    EXPECT_THAT(canvas->CallsOf({"G.SetupCanvas", "G.PaintPath"}), IsEmpty());
}

TEST_F(PaintSymbolTest, AMultiPointIsRefused) {
    Add({TestPaintOp::Fill("F")});
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    // The refusal comes before the walk: the fill is not called at all.
    EXPECT_EQ(symbol->DrawZKRMultiPoint(canvas.Get(), points.Get(), -1), ZKR_E_UNSUPPORTEDGEOMETRY);
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(PaintSymbolTest, AMissingGeometryIsReportedAndLeftToTheOps) {
    Add({TestPaintOp::Stroke("S")});
    ExpectReport("piGeom || What == paintTypeText");
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), nullptr, -1), E_POINTER);
    // The null path is still handed to the op after the report. There is no S.SetupCanvas line
    // either, because a draw does not set up a lone op; that is left to an earlier SetupCanvas.
    EXPECT_THAT(Calls(), ElementsAre("S.PaintPath(none)"));
}

TEST_F(PaintSymbolTest, ANullCanvasIsRefused) {
    Add({TestPaintOp::Stroke("S")});
    ExpectReport("piCanvas");
    // A missing canvas, unlike a missing geometry, ends the draw before any op is reached.
    EXPECT_EQ(symbol->DrawZKRPath(nullptr, square.Get(), -1), E_POINTER);
    EXPECT_THAT(doubles[0]->Lines(), IsEmpty());
}

// --- the wire road ---

TEST_F(PaintSymbolTest, AWireCanvasGetsTheOutlineOnceThenTheTextOps) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Text("T"), TestPaintOp::Stroke("S"),
         TestPaintOp::Text("U")});
    canvas->SetModes(zoltZKRBracketWire);
    // Neither the enabled flag nor the layer stops the wire road.
    ASSERT_EQ(symbol->put_Enabled(VARIANT_FALSE), S_OK);
    // U fails while being set up, so it is not painted, but the draw still returns S_OK.
    doubles[3]->failures["SetupCanvas"] = E_FAIL;
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), 12), S_OK);
    EXPECT_THAT(Calls(), ElementsAre("DrawPath(square, 2)", "T.SetupCanvas",
                                     Of("T", "PaintPath", kSquare), "U.SetupCanvas"));

    canvas->ClearCalls();
    // T now fails while painting. The walk goes on to U regardless, so errors of text ops do not
    // end the wire road.
    doubles[1]->failures["PaintMultiPath"] = E_FAIL;
    EXPECT_EQ(symbol->DrawZKRMultiPath(canvas.Get(), area.Get(), -1), S_OK);
    EXPECT_THAT(Calls(), ElementsAre("DrawMultiPath(area, 2)", "T.SetupCanvas",
                                     "T.PaintMultiPath(multipath {0 0 25 10})", "U.SetupCanvas"));
}

TEST_F(PaintSymbolTest, AFailingOutlineEndsTheWireRoad) {
    Add({TestPaintOp::Text("T")});
    canvas->SetModes(zoltZKRBracketWire);
    // The outline comes first and its error is returned, in contrast to the errors of the text ops
    // after it.
    canvas->FailCall("DrawPath", 1, E_OUTOFMEMORY);
    EXPECT_EQ(symbol->DrawZKRPath(canvas.Get(), square.Get(), -1), E_OUTOFMEMORY);
    // No outline can be drawn of a missing geometry.
    ExpectReport("piGeom || What == paintTypeText");
    EXPECT_EQ(symbol->DrawZKRMultiPath(canvas.Get(), nullptr, -1), E_POINTER);
    EXPECT_THAT(doubles[0]->Lines(), IsEmpty());
}

// --- text drawing ---

TEST_F(PaintSymbolTest, TextIsDrawnWithTheSameRules) {
    Add({TestPaintOp::Fill("F"), TestPaintOp::Stroke("S")});
    SetText();
    IZKRTextDraw* draw = TextDraw();
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->SetupCanvas(canvas.Get()), S_OK);
    canvas->ClearCalls();
    EXPECT_EQ(draw->DrawText(canvas.Get()), S_OK);
    // The text entries pair ops just as the path entries do, but their log lines carry no
    // geometry.
    EXPECT_THAT(Calls(), ElementsAre("S.FillAndStrokeText"));

    // Three ops: set up as each paints.
    Add({TestPaintOp::Text("T")});
    // This call also drops the pair set up earlier: the draw below asks F and S again.
    EXPECT_EQ(draw->SetupCanvas(canvas.Get()), S_OK);
    canvas->ClearCalls();
    EXPECT_EQ(draw->DrawText(canvas.Get()), S_OK);
    EXPECT_THAT(Calls(),
                ElementsAre("F.CanBeBundled", "S.CanBeBundled", "F.SetupCanvas", "S.SetupCanvas",
                            "S.FillAndStrokeText", "T.SetupCanvas", "T.PaintText"));
}

TEST_F(PaintSymbolTest, TextOnAWireCanvasFails) {
    Add({TestPaintOp::Text("T")});
    canvas->SetModes(zoltZKRBracketWire);
    // Text has no outline to fall back on in wire mode, so the draw reports and fails, and even
    // the text op is left uncalled.
    ExpectReport("0");
    EXPECT_EQ(TextDraw()->DrawText(canvas.Get()), E_FAIL);
    EXPECT_THAT(Calls(), IsEmpty());
}

}  // namespace
}  // namespace ZKRTest
