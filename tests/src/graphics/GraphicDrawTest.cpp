// The graphic's drawing on the reference canvas: the effects and their
// brackets, the mode bits, the clip rectangle, the set-up of symbols, the
// halo pre-pass, the override symbol, cancellation and the cached path.
#include <string>

#include "GraphicTestSupport.h"
#include "core/nesting/NestingGuard.h"
#include "engine/background/ReferenceBackground.h"
#include "ostrivel/IZKRMultilayerMarkerSymbol.h"
#include "support/graphics/TestMultilayerMarker.h"
#include "symbols/ExportCanvas.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture with one reference canvas as the shared journal: the doubles log to it through `log`, so
// their calls and the canvas's own calls land in one ordered list. Tests filter that list with
// CallsOf, and a call named in the filter but missing from the expected list is thereby asserted
// not to happen.
class GraphicDrawTest : public GraphicTest {
protected:
    void SetUp() override {
        // The base set-up comes first because NewCanvas uses `log`, and the colours must exist
        // before NewCanvas names them.
        GraphicTest::SetUp();
        red = Rgb(255, 0, 0);
        grey = Rgb(90, 90, 90);
        NewCanvas();
    }
    // A fresh canvas (cookies from 1 again) the doubles log to.
    void NewCanvas() {
        // TearDown checks just the last canvas, so a canvas that is being replaced has its
        // brackets checked here before it is dropped.
        if (canvas) {
            EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        }
        canvas = ZKR::ReferenceCanvas::Create();
        // Wide enough to leave the clip rectangles in these tests uncut, except where a test
        // narrows the bounds itself.
        canvas->SetVisibleBounds({-100, -100, 100, 100});
        log->LogTo(canvas.Get());
        // The names are what the expected strings show for a colour argument, as in "BeginHalo(2,
        // red)", so they must be given again on each new canvas.
        canvas->Name(red.Get(), "red");
        canvas->Name(grey.Get(), "grey");
    }
    void TearDown() override {
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        // The log is detached before the canvas is released, so the doubles no longer refer to it
        // while the base tear-down runs.
        log->LogTo(nullptr);
        canvas = nullptr;
        GraphicTest::TearDown();
    }
    // Appends a 4 x 4 square with its lower left corner at (x0, 0); index -1 puts it after the
    // primitives already there, so squares draw in the order they are added. A failed ASSERT
    // leaves this helper but not the calling test.
    void AddSquare(IZKRSymbol* s, double x0, LONG layer = 0) {
        ASSERT_EQ(G()->InsertPrimitive(-1, RectPath({x0, 0, x0 + 4, 4}).Get(), zoltGeometryPolygon,
                                       s, layer),
                  S_OK);
    }
    std::vector<std::string> Calls() { return canvas->Calls(); }

    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKRColor> red, grey;
};

// The calls that show which effects ran.
const std::vector<std::string> c_Effects = {
    "BeginClip", "BeginTransparencyGroup", "SetMaterial",  "PushGraphicState", "Call99",
    "BeginHalo", "S.DrawZKRGeometry",      "RestoreState", "PopGraphicState"};

// Draws one square under each combination and compares the filtered calls. Each case sets all the
// properties that vary, so nothing carries over from the case before.
TEST_F(GraphicDrawTest, ModeBitsAndTransparencyChooseTheEffects) {
    struct Case {
        const char* label;
        double transparency;
        ULONG blending;
        LONG modes;
        bool halo, shadow;
        // The second entry may be just the beginning of the logged call; the other entries must
        // match in full.
        std::vector<std::string> calls;
    };
    // The first two rows sit on either side of the invisibility threshold: 1 - 0.9999924 leaves
    // 7.6e-6 and nothing is drawn, while 1 - 0.9999923 leaves 7.7e-6 and the group is opened,
    // hence the prefix "7.7". In the 0x2 row the shadow state takes cookie 1 and the halo around
    // the shadow cookie 2, so they are restored as 2, then 1, and the plain draw follows outside
    // both. In the 0x4 row neither the shadow nor the plain draw follows.
    const Case cases[] = {
        {"at the invisibility threshold", 0.9999924, 1, 0, false, false, {}},
        {"just below it",
         0.9999923,
         1,
         0,
         false,
         false,
         {"BeginClip(4)", "BeginTransparencyGroup(7.7", "S.DrawZKRGeometry(path {0 0 4 4}, 0)",
          "RestoreState(1)"}},
        {"blending mode 2",
         0.0,
         2,
         0,
         false,
         false,
         {"BeginClip(4)", "BeginTransparencyGroup(1, 2)", "S.DrawZKRGeometry(path {0 0 4 4}, 0)",
          "RestoreState(1)"}},
        {"bit 0x1 draws a transparent graphic opaque",
         1.0,
         1,
         0x1,
         false,
         false,
         {"S.DrawZKRGeometry(path {0 0 4 4}, 0)"}},
        {"bit 0x2: shadow with the halo's shape, no halo pass",
         0.0,
         1,
         0x2,
         true,
         true,
         {"PushGraphicState(64)", "Call99(null, grey)", "BeginHalo(2, red)",
          "S.DrawZKRGeometry(path {0 0 4 4}, 0)", "RestoreState(2)", "RestoreState(1)",
          "PopGraphicState", "S.DrawZKRGeometry(path {0 0 4 4}, 0)"}},
        {"bit 0x4: the halo pass alone",
         0.0,
         1,
         0x4,
         true,
         true,
         {"BeginHalo(2, red)", "S.DrawZKRGeometry(path {0 0 4 4}, 0)", "RestoreState(1)"}},
        {"no effect", 0.0, 1, 0, false, false, {"S.DrawZKRGeometry(path {0 0 4 4}, 0)"}},
    };
    AddSquare(Sym(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        G()->put_Transparency(c.transparency);
        G()->put_BlendingMode(zoltZKRGroupBlendingMode(c.blending));
        // Passing null takes away the colour a previous case may have set, which switches the
        // effect off.
        G()->putref_HaloColor(c.halo ? red.Get() : nullptr);
        G()->put_HaloSize(2);
        G()->putref_ShadowColor(c.shadow ? grey.Get() : nullptr);
        G()->put_ShadowOffsetX(1);
        // The expected RestoreState numbers start from 1 in each case, so clearing the calls would
        // not be enough. The modes are set afterwards because they belong to the canvas.
        NewCanvas();
        canvas->SetModes(c.modes);
        EXPECT_EQ(G()->Draw(canvas.Get()), S_OK);
        std::vector<std::string> calls = canvas->CallsOf(c_Effects);
        // The opacity 1 - T is compared to its leading digits.
        if (calls.size() > 1 && c.calls.size() > 1 && calls[1].rfind(c.calls[1], 0) == 0)
            calls[1] = c.calls[1];
        EXPECT_EQ(calls, c.calls);
        // An invisible graphic still has to read the modes, because bit 0x1 would make it opaque.
        // Nothing else may be asked of the canvas.
        if (c.calls.empty()) {
            EXPECT_THAT(Calls(), ElementsAre("get_Modes"));
        }
    }
}

// The transparency would call for a clip and a group if there were anything to draw. With no
// primitives both entry points return before even reading the modes.
TEST_F(GraphicDrawTest, EmptyGraphicMakesNoCall) {
    G()->put_Transparency(0.5);
    EXPECT_EQ(G()->Draw(canvas.Get()), S_OK);
    EXPECT_EQ(G()->DrawEx(canvas.Get(), 16), S_OK);
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(GraphicDrawTest, ClipIsTheVisiblePartOfTheGrownBounds) {
    // A factor f adds (f - 1) / 2 of the extent on each side, so 2.0 adds half of it, and the
    // value is then added as a fixed distance.
    symbol->inflateFactor = 2.0;  // half the extent on each side
    symbol->inflateValue = 1.0;
    AddSquare(Sym(), 0);
    AddSquare(Sym(), 2);  // same symbol: asked once
    canvas->SetVisibleBounds({-100, -100, 7, 100});
    // Without an effect that needs a clip, no clip rectangle would be computed and the symbol
    // would not be asked for its coefficients.
    G()->put_Transparency(0.5);
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    // Each 4 x 4 square grows by 4 x 0.5 + 1 = 3 on every side: {-3 -3 7 7}
    // and {-1 -3 9 7}, united {-3 -3 9 7}, then cut at x = 7.
    EXPECT_THAT(canvas->CallsOf({"SetClipRect", "S.QueryInflateCoefs"}),
                ElementsAre("S.QueryInflateCoefs", "SetClipRect({-3 -3 7 7})"));
}

TEST_F(GraphicDrawTest, ClipTakesTextInflationAndBackgroundAndAsksTheSymbolAgainAfterText) {
    AddSquare(Sym(), 0);
    painter->inflateFactor = 1.5;  // a quarter of the extent on each side
    painter->inflateValue = 1.0;
    // With a background set, the painter's text bounds join the union. They lie far to the left,
    // so they alone decide the left edge, and they are not inflated: growing them would move that
    // edge past -20.
    painter->background = ZKR::ReferenceBackground::Create();
    painter->bounds = {-20, -1, -18, 1};
    ASSERT_EQ(
        G()->InsertTextPrimitive(-1, RectPath({10, 0, 14, 4}).Get(), zoltGeometryPolygon, Painter(),
                                 RectPath({10, 0, 14, 4}).Get(), zoltGeometryPolygon, 0),
        S_OK);
    // It has the same geometry as the first square, so it cannot change the union; its one visible
    // effect is the second S.QueryInflateCoefs.
    AddSquare(Sym(), 0);  // the same symbol, asked again after the text
    G()->put_Transparency(0.5);
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    // {0 0 4 4} as it is; the text's {10 0 14 4} grown by 4 x 0.25 + 1 = 2:
    // {8 -2 16 6}; the background's text bounds {-20 -1 -18 1} taken whole.
    EXPECT_THAT(canvas->CallsOf({"SetClipRect", "S.QueryInflateCoefs", "P.QueryInflateCoefs"}),
                ElementsAre("S.QueryInflateCoefs", "P.QueryInflateCoefs", "S.QueryInflateCoefs",
                            "SetClipRect({-20 -2 16 6})"));
}

TEST_F(GraphicDrawTest, ZeroHighClipDrawsNothingOnlyWhenAClipIsNeeded) {
    // A horizontal line whose symbol adds no inflation gives bounds of zero height.
    const ComPtr<IZKRPath> line = RectPath({0, 5, 10, 5});
    ASSERT_EQ(G()->InsertPrimitive(-1, line.Get(), zoltGeometryPolyline, Sym(), 0), S_OK);
    const ComPtr<TestMaterial> material = TestMaterial::Create("M", log);
    // Each round leaves one reason for a clip, first the transparency and then the material, to
    // show that either is enough to drop the whole drawing. Draw still reports S_OK.
    for (const bool withMaterial : {false, true}) {
        SCOPED_TRACE(withMaterial);
        G()->putref_Material(withMaterial ? material.Get() : nullptr);
        G()->put_Transparency(withMaterial ? 0.0 : 0.5);
        canvas->ClearCalls();
        EXPECT_EQ(G()->Draw(canvas.Get()), S_OK);
        EXPECT_THAT(canvas->CallsOf({"BeginClip", "S.DrawZKRGeometry", "M.SetupCanvas"}),
                    IsEmpty());
    }
    // With both reasons gone no clip is needed, so the empty bounds do not matter and the same
    // line is drawn.
    G()->putref_Material(nullptr);
    G()->put_Transparency(0.0);
    canvas->ClearCalls();
    EXPECT_EQ(G()->Draw(canvas.Get()), S_OK);
    EXPECT_THAT(canvas->CallsOf({"BeginClip", "S.DrawZKRGeometry"}),
                ElementsAre("S.DrawZKRGeometry(path {0 5 10 5}, 0)"));
}

TEST_F(GraphicDrawTest, SymbolIsSetUpOnChangeAndAfterEachTextPrimitive) {
    AddSquare(Sym(), 0);
    AddSquare(Sym(), 5);
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    // The second square reuses the set-up of the first because the symbol has not changed.
    EXPECT_EQ(canvas->CallsOf({"S.SetupCanvas"}).size(), 1u);
    // Index 1 puts the text between the two squares. The painter changes the canvas in between, so
    // the second square needs its symbol set up again although it is the same symbol.
    ASSERT_EQ(G()->InsertTextPrimitive(1, nullptr, zoltGeometryNull, Painter(),
                                       RectPath({0, 0, 9, 1}).Get(), zoltGeometryPolyline, 0),
              S_OK);
    G()->put_TextPainterOption(-1);
    canvas->ClearCalls();
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    EXPECT_THAT(canvas->CallsOf({"S.SetupCanvas", "S.DrawZKRGeometry", "P.put_CanvasTextOption",
                                 "P.DrawZKRGeometryEx"}),
                ElementsAre("S.SetupCanvas", "S.DrawZKRGeometry(path {0 0 4 4}, 0)",
                            "P.put_CanvasTextOption(-1)", "P.DrawZKRGeometryEx(path {0 0 9 1}, 3)",
                            "S.SetupCanvas", "S.DrawZKRGeometry(path {5 0 9 4}, 0)"));
    // One object answering through another interface is the same symbol.
    ASSERT_EQ(G()->RemoveAllPrimitives(), S_OK);
    AddSquare(Sym(), 0);
    // The two pointers may differ in value, so the single set-up expected below rests on comparing
    // the objects and not the pointers.
    AddSquare(static_cast<IZKRSymbol*>(symbol.Get()), 5);
    canvas->ClearCalls();
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    EXPECT_EQ(canvas->CallsOf({"S.SetupCanvas"}).size(), 1u);
}

// Two markers with simple halos, A on layer 4 and B on layer 5. The layer in a logged draw tells
// the passes apart: the pre-pass draws a simple halo with -1, the plain pass with the primitive's
// own layer.
class HaloPrePassTest : public GraphicDrawTest {
protected:
    void SetUp() override {
        GraphicDrawTest::SetUp();
        a = TestMultilayerMarker::Create("A", log);
        b = TestMultilayerMarker::Create("B", log);
        a->simpleHalo = true;
        b->simpleHalo = true;
        ASSERT_EQ(G()->InsertPrimitive(-1, Points({{1, 1}}).Get(), zoltGeometryMultipoint, A(), 4),
                  S_OK);
        ASSERT_EQ(G()->InsertPrimitive(-1, Points({{2, 2}}).Get(), zoltGeometryMultipoint, B(), 5),
                  S_OK);
    }
    // The markers are released before the base tear-down detaches the log they were created with.
    void TearDown() override {
        a = nullptr;
        b = nullptr;
        GraphicDrawTest::TearDown();
    }
    IZKRSymbol* A() { return a.Get(); }
    IZKRSymbol* B() { return b.Get(); }
    std::vector<std::string> MarkerCalls() {
        return canvas->CallsOf(
            {"A.SetHaloPass", "A.DrawZKRGeometry", "B.SetHaloPass", "B.DrawZKRGeometry"});
    }
    ComPtr<TestMultilayerMarker> a, b;
};

TEST_F(HaloPrePassTest, ModeOneDrawsEveryHaloFirstThenThePlainPassInHaloPassTwo) {
    // A second entry with A's geometry object would be a new pair; the same
    // entry twice is not possible, so a third entry shares B's symbol on
    // another geometry.
    graphic->SetHaloPrePass(1);
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    // Both halos come before either marker, so B's halo cannot cover A's symbol. Each draw is
    // bracketed by setting the halo pass and putting it back to 0, which keeps a marker from
    // carrying one pass into the next.
    EXPECT_EQ(
        MarkerCalls(),
        (std::vector<std::string>{
            "A.SetHaloPass(3)", "A.DrawZKRGeometry(geometry {1 1 1 1}, -1)", "A.SetHaloPass(0)",
            "B.SetHaloPass(3)", "B.DrawZKRGeometry(geometry {2 2 2 2}, -1)", "B.SetHaloPass(0)",
            "A.SetHaloPass(2)", "A.DrawZKRGeometry(geometry {1 1 1 1}, 4)", "A.SetHaloPass(0)",
            "B.SetHaloPass(2)", "B.DrawZKRGeometry(geometry {2 2 2 2}, 5)", "B.SetHaloPass(0)"}));
}

TEST_F(HaloPrePassTest, OtherModesSkipThePrePassButKeepHaloPassTwo) {
    graphic->SetHaloPrePass(2);
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    EXPECT_EQ(MarkerCalls(), (std::vector<std::string>{
                                 "A.SetHaloPass(2)", "A.DrawZKRGeometry(geometry {1 1 1 1}, 4)",
                                 "A.SetHaloPass(0)", "B.SetHaloPass(2)",
                                 "B.DrawZKRGeometry(geometry {2 2 2 2}, 5)", "B.SetHaloPass(0)"}));
    // With mode 0 the halo pass is not touched at all, so the draws stand without the SetHaloPass
    // bracket.
    graphic->SetHaloPrePass(0);
    canvas->ClearCalls();
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    EXPECT_THAT(MarkerCalls(), ElementsAre("A.DrawZKRGeometry(geometry {1 1 1 1}, 4)",
                                           "B.DrawZKRGeometry(geometry {2 2 2 2}, 5)"));
}

TEST_F(HaloPrePassTest, ComplexAndSimpleHaloTogetherAreReportedAndTheComplexLayerDraws) {
    // A now has both kinds of halo. The complex layer wins: A is drawn in halo pass 2 on layer 1,
    // instead of pass 3 on layer -1.
    a->complexHaloLayer = 1;
    b->simpleHalo = false;  // neither: no pre-pass draw
    graphic->SetHaloPrePass(1);
    // The expected text is a condition that fails only when both flags are set, as for A. B has
    // neither flag, which satisfies its first part, so B causes no report.
    ExpectReport(
        "(!has_complex_halo && !has_simple_halo) || (has_complex_halo && !has_simple_halo) || "
        "(!has_complex_halo && has_simple_halo)");
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    // Entries 0 to 2 are A's pre-pass, 3 to 5 A's plain pass and 6 to 8 B's plain pass. Had B
    // drawn in the pre-pass, its calls would stand at 3 to 5 and A's plain pass would start at 6.
    const std::vector<std::string> calls = MarkerCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(calls.begin(), calls.begin() + 3),
                ElementsAre("A.SetHaloPass(2)", "A.DrawZKRGeometry(geometry {1 1 1 1}, 1)",
                            "A.SetHaloPass(0)"));
    // B drew nothing in the pre-pass: its first call is the plain pass.
    EXPECT_EQ(calls[6], "B.SetHaloPass(2)");
    EXPECT_EQ(calls[7], "B.DrawZKRGeometry(geometry {2 2 2 2}, 5)");
}

TEST_F(GraphicDrawTest, OverrideWithoutSymbolDrawsOnlyTheText) {
    AddSquare(Sym(), 0);
    ASSERT_EQ(G()->InsertTextPrimitive(-1, nullptr, zoltGeometryNull, Painter(),
                                       RectPath({0, 0, 9, 1}).Get(), zoltGeometryPolyline, 0),
              S_OK);
    // An override without a symbol means that symbol primitives are skipped, while text primitives
    // still go to their painter.
    canvas->SetOverride(VARIANT_TRUE, nullptr);
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    EXPECT_THAT(canvas->CallsOf({"S.SetupCanvas", "S.DrawZKRGeometry", "P.DrawZKRGeometryEx"}),
                ElementsAre("P.DrawZKRGeometryEx(path {0 0 9 1}, 3)"));
    // An override symbol draws the symbol primitives instead.
    const ComPtr<RecordingSymbol> replacement = RecordingSymbol::Create("O", log);
    // O.SetupCanvas is in the filter but not in the expected list: the graphic draws with the
    // override symbol without setting it up.
    canvas->SetOverride(VARIANT_TRUE, static_cast<IZKRSymbol*>(replacement.Get()));
    canvas->ClearCalls();
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    EXPECT_THAT(canvas->CallsOf({"S.DrawZKRGeometry", "O.SetupCanvas", "O.DrawZKRGeometry"}),
                ElementsAre("O.DrawZKRGeometry(path {0 0 4 4}, 0)"));
    // The override is switched off while `replacement` is still alive.
    canvas->SetOverride(VARIANT_FALSE, nullptr);
}

TEST_F(GraphicDrawTest, CancelInTheShadowPassClosesEverythingAndStops) {
    AddSquare(Sym(), 0);
    const ComPtr<TestMaterial> material = TestMaterial::Create("M", log);
    G()->putref_Material(material.Get());
    G()->putref_ShadowColor(grey.Get());
    G()->put_ShadowOffsetY(2);
    G()->putref_HaloColor(red.Get());
    G()->put_HaloSize(1);
    // The first draw of the symbol happens inside the shadow pass, so at that moment the clip (1),
    // the material (2), the shadow state (3) and its halo (4) are all open. They are closed in
    // reverse, the material being reset before its own cookie is restored, and neither the halo
    // pass nor the plain pass starts.
    symbol->Fail("DrawZKRGeometry", ZKR_E_CANCELED);
    EXPECT_EQ(G()->Draw(canvas.Get()), ZKR_E_CANCELED);
    EXPECT_THAT(
        canvas->CallsOf({"BeginClip", "SetMaterial", "PushGraphicState", "Call99", "BeginHalo",
                         "S.DrawZKRGeometry", "RestoreState", "PopGraphicState", "M.ResetCanvas"}),
        ElementsAre("BeginClip(4)", "SetMaterial(null, 0)", "PushGraphicState(64)",
                    "Call99(null, grey)", "BeginHalo(1, red)",
                    "S.DrawZKRGeometry(path {0 0 4 4}, 0) -> failed", "RestoreState(4)",
                    "RestoreState(3)", "PopGraphicState", "M.ResetCanvas(2)", "RestoreState(2)",
                    "RestoreState(1)"));
}

TEST_F(GraphicDrawTest, ExportCanvasSequenceAndTheRotationWord) {
    // The export device adds the AvoidDuplicateClipPath call ahead of the clip.
    canvas->DeviceSettings().deviceKind = zoltZKRDeviceExport;
    AddSquare(Sym(), 0);
    AddSquare(Sym(), 6);
    const ComPtr<TestMaterial> material = TestMaterial::Create("M", log);
    G()->putref_Material(material.Get());
    G()->putref_ShadowColor(grey.Get());
    G()->put_ShadowOffsetX(1);
    G()->putref_HaloColor(red.Get());
    G()->put_HaloSize(2);
    G()->put_Transparency(0.25);
    // A value other than the default makes each pass run inside its own Push21 and Pop22, with
    // this word handed to put_Rotation19.
    G()->put_AlignToMapRotation(0);
    const std::vector<std::string> draws = {"S.DrawZKRGeometry(path {0 0 4 4}, 0)",
                                            "S.DrawZKRGeometry(path {6 0 10 4}, 0)"};
    // The block each of the three passes repeats: shadow, halo and plain.
    const std::vector<std::string> primitives = {"Chain.Push21", "Chain.put_Rotation19(0)",
                                                 draws[0], draws[1], "Chain.Pop22"};
    // The squares {0 0 4 4} and {6 0 10 4} grow by 1 to {-1 -1 5 5} and {5 -1 11 5}, united {-1 -1
    // 11 5}; the opacity is 1 - 0.25 = 0.75. The cookies run clip 1, group 2, material 3, shadow
    // state 4 and shadow halo 5.
    std::vector<std::string> expected = {
        "Export.AvoidDuplicateClipPath",   "BeginClip(4)",         "SetClipRect({-1 -1 11 5})",
        "BeginTransparencyGroup(0.75, 1)", "SetMaterial(null, 0)", "PushGraphicState(64)",
        "OffsetMapTransformation(1, 0)",   "Call99(null, grey)",   "BeginHalo(2, red)"};
    expected.insert(expected.end(), primitives.begin(), primitives.end());
    // The shadow closes completely, offset included, before the halo opens again for its own pass
    // with cookie 6.
    for (const char* line :
         {"RestoreState(5)", "RestoreState(4)", "PopGraphicState", "BeginHalo(2, red)"})
        expected.push_back(line);
    expected.insert(expected.end(), primitives.begin(), primitives.end());
    expected.push_back("RestoreState(6)");
    expected.insert(expected.end(), primitives.begin(), primitives.end());
    // Cookie 2 has no restore of its own: restoring the clip's cookie 1 ends the group along with
    // it.
    for (const char* line : {"M.ResetCanvas(3)", "RestoreState(3)", "RestoreState(1)"})
        expected.push_back(line);
    symbol->inflateValue = 1;  // so the clip is not the geometry's own
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    EXPECT_EQ(canvas->CallsOf({"Export.AvoidDuplicateClipPath", "BeginClip", "SetClipRect",
                               "BeginTransparencyGroup", "SetMaterial", "PushGraphicState",
                               "OffsetMapTransformation", "Call99", "BeginHalo", "Chain.Push21",
                               "Chain.put_Rotation19", "S.DrawZKRGeometry", "Chain.Pop22",
                               "RestoreState", "PopGraphicState", "M.ResetCanvas"}),
              expected);
}

TEST_F(GraphicDrawTest, FailedOpeningsCloseNothingTheyDidNotOpen) {
    AddSquare(Sym(), 0);
    const ComPtr<TestMaterial> material = TestMaterial::Create("M", log);
    G()->putref_Material(material.Get());
    G()->putref_ShadowColor(grey.Get());
    G()->put_ShadowOffsetX(1);
    G()->putref_HaloColor(red.Get());
    G()->put_HaloSize(2);
    G()->put_Transparency(0.25);
    struct Case {
        const char* call;
        size_t draws;  // of the shadow, halo and plain passes that still run
    };
    // A failed clip, group or material costs just that effect, so all three passes run. A failed
    // shadow state or Call99 drops the shadow pass, leaving two. The first BeginHalo is the one
    // inside the shadow, so its failure also costs the shadow alone, and the halo pass opens its
    // own later.
    const Case cases[] = {{"BeginClip", 3},   {"BeginTransparencyGroup", 3},
                          {"SetMaterial", 3}, {"PushGraphicState", 2},
                          {"Call99", 2},      {"BeginHalo", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        canvas->ClearCalls();
        canvas->FailCall(c.call, 1, E_FAIL);
        // An ordinary failure to open an effect is not handed to the caller; cancellation is.
        EXPECT_EQ(G()->Draw(canvas.Get()), S_OK);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_EQ(canvas->CallsOf({"S.DrawZKRGeometry"}).size(), c.draws);
        // The rectangle may be set only inside an open clip bracket, otherwise it would outlast
        // the drawing.
        if (std::string(c.call) == "BeginClip") {
            EXPECT_THAT(canvas->CallsOf({"SetClipRect"}), IsEmpty());
        }
        // Without the SetMaterial bracket there is no cookie to pass to ResetCanvas.
        if (std::string(c.call) == "SetMaterial") {
            EXPECT_THAT(canvas->CallsOf({"M.ResetCanvas"}), IsEmpty());
        }
    }
}

TEST_F(GraphicDrawTest, CanceledGroupClosesTheClipAndDrawsNothing) {
    AddSquare(Sym(), 0);
    G()->put_Transparency(0.5);
    // Cancellation is the exception to carrying on without the effect: the walk ends before the
    // first draw. The group did not open, so just the clip's cookie 1 is restored.
    canvas->FailCall("BeginTransparencyGroup", 1, ZKR_E_CANCELED);
    EXPECT_EQ(G()->Draw(canvas.Get()), ZKR_E_CANCELED);
    EXPECT_THAT(canvas->CallsOf(
                    {"BeginClip", "BeginTransparencyGroup", "S.DrawZKRGeometry", "RestoreState"}),
                ElementsAre("BeginClip(4)", "BeginTransparencyGroup(0.5, 1) -> ZKR_E_CANCELED",
                            "RestoreState(1)"));
}

TEST_F(GraphicDrawTest, MaterialIsResetOnlyAfterASuccessfulSetup) {
    AddSquare(Sym(), 0);
    const ComPtr<TestMaterial> material = TestMaterial::Create("M", log);
    G()->putref_Material(material.Get());
    // S_FALSE passes the SUCCEEDED macro, yet here it counts as not set up, so the reset is left
    // out. The drawing itself goes on without the material.
    material->Fail("SetupCanvas", S_FALSE);
    ASSERT_EQ(G()->Draw(canvas.Get()), S_OK);
    EXPECT_THAT(canvas->CallsOf({"M.SetupCanvas", "M.ResetCanvas", "S.DrawZKRGeometry"}),
                ElementsAre("M.SetupCanvas -> failed", "S.DrawZKRGeometry(path {0 0 4 4}, 0)"));
}

TEST_F(GraphicDrawTest, OtherFailuresDoNotStopTheWalk) {
    AddSquare(Sym(), 0);
    AddSquare(Sym(), 5);
    // The failure stays in force for later draws too, which the DrawEx call at the end relies on.
    symbol->Fail("DrawZKRGeometry", E_UNEXPECTED);
    // Draw hides the error behind S_OK and still tries the second square.
    EXPECT_EQ(G()->Draw(canvas.Get()), S_OK);
    EXPECT_EQ(canvas->CallsOf({"S.DrawZKRGeometry"}).size(), 2u);
    // The fast path hands the last result on.
    EXPECT_EQ(G()->DrawEx(canvas.Get(), 0), E_UNEXPECTED);
}

TEST_F(GraphicDrawTest, DrawExGoesStraightToThePrimitivesWithTheCache) {
    const ComPtr<TestMultilayerMarker> marker = TestMultilayerMarker::Create("A", log);
    ASSERT_EQ(
        G()->InsertPrimitive(-1, Points({{1, 1}}).Get(), zoltGeometryMultipoint, marker.Get(), 2),
        S_OK);
    AddSquare(Sym(), 0);
    // With no effect and no mode bit set, neither the transformation nor a clip is asked for. The
    // marker takes the cached call with the cache value 32 and its layer 2, while the plain
    // symbol, which has no cached call, is drawn the usual way.
    ASSERT_EQ(G()->DrawEx(canvas.Get(), 32), S_OK);
    EXPECT_THAT(canvas->CallsOf({"get_Transformation", "BeginClip", "A.CachedDrawZKRGeometry",
                                 "A.DrawZKRGeometry", "S.DrawZKRGeometry"}),
                ElementsAre("A.CachedDrawZKRGeometry(geometry {1 1 1 1}, 32, 2)",
                            "S.DrawZKRGeometry(path {0 0 4 4}, 0)"));
    // Each of the four mode bits sends the call to Draw, which drops the cache.
    for (const LONG bit : {0x1, 0x2, 0x4, 0x400}) {
        SCOPED_TRACE(bit);
        // The bits are tried one at a time, so each is shown to be enough by itself.
        canvas->SetModes(bit);
        canvas->ClearCalls();
        ASSERT_EQ(G()->DrawEx(canvas.Get(), 32), S_OK);
        EXPECT_THAT(canvas->CallsOf({"A.CachedDrawZKRGeometry", "A.DrawZKRGeometry"}),
                    ElementsAre("A.DrawZKRGeometry(geometry {1 1 1 1}, 2)"));
    }
    // An effect goes through Draw as well; an invisible group draws nothing.
    canvas->SetModes(0);
    G()->put_Transparency(0.5);
    canvas->ClearCalls();
    ASSERT_EQ(G()->DrawEx(canvas.Get(), 32), S_OK);
    EXPECT_EQ(canvas->CallsOf({"BeginTransparencyGroup"}).size(), 1u);
    EXPECT_THAT(canvas->CallsOf({"A.CachedDrawZKRGeometry"}), IsEmpty());
    // Full transparency ends the call after the modes are read, before the primitives or the cache
    // are touched.
    G()->put_Transparency(1.0);
    canvas->ClearCalls();
    ASSERT_EQ(G()->DrawEx(canvas.Get(), 32), S_OK);
    EXPECT_THAT(Calls(), ElementsAre("get_Modes"));
}

// A multilayer marker whose only layer is a multilayer marker, `depth`
// levels down.
ComPtr<IZKRSymbol> NestedMarkers(int depth) {
    // Built from the inside out: the first marker made stays without layers, and each later one
    // takes the previous marker as its layer. A depth of 0 returns null.
    ComPtr<IZKRSymbol> inner;
    for (int level = 0; level < depth; ++level) {
        ComPtr<IZKRMultilayerMarkerSymbol> outer;
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRMultilayerMarkerSymbol, outer.Put()), S_OK);
        if (inner) {
            ComPtr<IZKRMarkerSymbolCollection> layers;
            EXPECT_EQ(outer->get_Collection(layers.Put()), S_OK);
            EXPECT_EQ(layers->Add(inner.Get()), S_OK);
        }
        inner = QueryAs<IZKRSymbol>(outer.Get());
    }
    return inner;
}

TEST_F(GraphicDrawTest, SymbolNestedPastTheBoundFailsWithTheBracketsClosed) {
    // Eight levels more than the bound, so the limit is passed during drawing; inserting the
    // symbol still succeeds.
    ASSERT_EQ(G()->InsertPrimitive(0, Points({{1, 1}}).Get(), zoltGeometryMultipoint,
                                   NestedMarkers(ZKR::kMaxNestingDepth + 8).Get(), -1),
              S_OK);
    G()->putref_HaloColor(red.Get());
    G()->put_HaloSize(1);
    ExpectReport("nesting depth");
    // Unlike the drawing error in OtherFailuresDoNotStopTheWalk, this one ends the walk and
    // reaches the caller of Draw.
    EXPECT_EQ(G()->Draw(canvas.Get()), E_FAIL);
    // The walk stopped in the halo pass: no plain pass followed.
    EXPECT_EQ(canvas->CallsOf({"BeginHalo"}).size(), 1u);
    // The depth must be back at 0 after the failure, since a leftover count would use up part of
    // the bound for later drawings.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
    // DrawEx meets the same bound on its direct path and reports it again, so the report is
    // expected a second time.
    ExpectReport("nesting depth");
    EXPECT_EQ(G()->DrawEx(canvas.Get(), 0), E_FAIL);
}

}  // namespace
}  // namespace ZKRTest
