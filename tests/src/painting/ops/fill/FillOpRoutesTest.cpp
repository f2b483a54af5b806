// The fill's roads without a geometric effect: for each pattern family and
// canvas mode, what a path, a multipath and the current text cost on the
// canvas and what the pattern is asked; the save-state bracket; what the
// failures leave behind.
#include "FillTestSupport.h"

namespace ZKRTest {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Calls with other names are dropped from the comparison. A call that should count in the route
// tables has to be added here, or the tables will not notice it.
const std::vector<std::string> c_RouteCalls = {"SaveState",
                                               "RestoreState",
                                               "BeginClip",
                                               "BeginGroup",
                                               "DrawPath",
                                               "DrawMultiPath",
                                               "DrawText",
                                               "QueryPathBounds",
                                               "RectPattern.FillRect",
                                               "CustomPattern.FillPath",
                                               "CustomPattern.FillMultiPath",
                                               "CustomPattern.SetTransformation",
                                               "ResetTransformation",
                                               "put_Transformation"};

// The patterns the routes are shown with.
enum class Kind { Solid, Tiled, HatchClip, MarkerNoClip, Gradient, GradientClip };

class FillOpRoutes : public FillOpTest {
protected:
    // The base has to be set up first, then Fresh replaces its canvas with one that has the
    // transformation and names the tables expect.
    void SetUp() override {
        FillOpTest::SetUp();
        Fresh();
    }

    // A new canvas (its cookies count from 1 again) whose geometry-to-device
    // transformation doubles and moves by (5, 5).
    void Fresh() {
        canvas = ZKR::ReferenceCanvas::Create();
        const Trelmar::Transformation2D local(2, 0, 5, 0, 2, 5);
        canvas->put_Transformation(&local);
        // Names belong to the canvas's log, so they are given again to each new canvas; without
        // them the expected "square" and "multi" would not appear.
        canvas->Name(square.Get(), "square");
        canvas->Name(multi.Get(), "multi");
        canvas->ClearCalls();
    }

    // Call it after Fresh: the rectangle and custom patterns are tied to the canvas that is
    // current at this moment, and would go on logging to the old one.
    void Use(Kind kind) {
        // Both are dropped first, so at most one of them is set afterwards and a test cannot
        // script a pattern that the fill no longer uses. Solid and tiled leave both null.
        rect = nullptr;
        custom = nullptr;
        switch (kind) {
            case Kind::Solid:
                fill->putref_Pattern(MakeSolid().Get());
                break;
            case Kind::Tiled:
                fill->putref_Pattern(TestTiledPattern::Create()->Pattern());
                break;
            case Kind::HatchClip:
            case Kind::MarkerNoClip:
                rect = TestRectPattern::Create(kind == Kind::HatchClip ? zoltZKRPatternHatch
                                                                       : zoltZKRPatternMarker);
                // Decides between the two rectangle roads: with clipping the canvas is clipped to
                // the shape and the pattern gets bounds only; without it the pattern gets the
                // shape itself.
                rect->SetHasClipping(kind == Kind::HatchClip);
                // Pattern calls go into the canvas's own record, which lets one list check their
                // order against the clip and group calls.
                rect->LogTo(canvas.Get());
                fill->putref_Pattern(rect->Pattern());
                break;
            case Kind::Gradient:
            case Kind::GradientClip:
                custom = TestCustomPattern::Create();
                custom->SetClippingRequired(kind == Kind::GradientClip);
                custom->LogTo(canvas.Get());
                fill->putref_Pattern(custom->Pattern());
                break;
        }
    }

    std::vector<std::string> Routes() { return CallsOf(c_RouteCalls); }

    ComPtr<IZKRPath> second = MakeSquare(20, 0, 10);
    // Needs second to be declared above it, as members are initialised in order of declaration.
    // The two squares span {0 0 30 10}, which is {5 5 65 25} on the device.
    ComPtr<IZKRMultiPath> multi = MakeMultiPath({square.Get(), second.Get()});
    ComPtr<TestRectPattern> rect;
    ComPtr<TestCustomPattern> custom;
};

struct PathRoute {
    const char* name;
    Kind kind;
    // With 0x2 or 0x8 set, a hatch loses its pattern road and is drawn plainly; 0x2 together with
    // the override layers it instead.
    LONG modes;
    // Changes nothing for a hatch in mode 0 or for a solid in mode 0x2. The word is special only
    // after a member function's declarator, so it can name a field.
    bool override;
    // Selects the clip flags: BeginClip(3) and BeginGroup(0) when true, BeginClip(16) and
    // BeginGroup(256) when false.
    bool exporting;
    // The numbers in RestoreState are cookies. In the hatch rows BeginClip hands out 1 and
    // BeginGroup 2; the shape is drawn within the group, RestoreState(2) closes it, the pattern
    // fills the bounds inside the clip, and RestoreState(1) ends the clip. The second argument of
    // DrawPath is 1 for a fill and 2 for an outline.
    std::vector<std::string> calls;
};

// The square lies at {5 5 25 25} in device space.
const PathRoute c_PathRoutes[] = {
    {"solid fills with the brush", Kind::Solid, 0, false, false, {"DrawPath(square, 1)"}},
    {"tiled fills with the brush", Kind::Tiled, 0, false, false, {"DrawPath(square, 1)"}},
    {"hatch clips to the path and fills the bounds",
     Kind::HatchClip,
     0,
     false,
     false,
     {"QueryPathBounds(square, 1)", "BeginClip(16)", "BeginGroup(256)", "DrawPath(square, 1)",
      "RestoreState(2)", "RectPattern.FillRect({5 5 25 25}, none)", "RestoreState(1)"}},
    {"marker without clipping gets a device-space copy",
     Kind::MarkerNoClip,
     0,
     false,
     false,
     {"QueryPathBounds(square, 1)", "RectPattern.FillRect({5 5 25 25}, path {5 5 25 25})"}},
    {"override alone keeps the pattern road",
     Kind::HatchClip,
     0,
     true,
     false,
     {"QueryPathBounds(square, 1)", "BeginClip(16)", "BeginGroup(256)", "DrawPath(square, 1)",
      "RestoreState(2)", "RectPattern.FillRect({5 5 25 25}, none)", "RestoreState(1)"}},
    {"an export canvas clips with its own flags",
     Kind::HatchClip,
     0,
     false,
     true,
     {"QueryPathBounds(square, 1)", "BeginClip(3)", "BeginGroup(0)", "DrawPath(square, 1)",
      "RestoreState(2)", "RectPattern.FillRect({5 5 25 25}, none)", "RestoreState(1)"}},
    {"mode 0x2 sends a hatch on the plain road",
     Kind::HatchClip,
     0x2,
     false,
     false,
     {"DrawPath(square, 1)"}},
    {"mode 0x8 sends a hatch on the plain road",
     Kind::HatchClip,
     0x8,
     false,
     false,
     {"DrawPath(square, 1)"}},
    {"mode 0x2 with override layers a hatch",
     Kind::HatchClip,
     0x2,
     true,
     false,
     {"QueryPathBounds(square, 1)", "BeginClip(16)", "BeginGroup(256)", "DrawPath(square, 1)",
      "RestoreState(2)", "RectPattern.FillRect({5 5 25 25}, none)", "RestoreState(1)"}},
    {"layered without clipping draws no shape",
     Kind::MarkerNoClip,
     0x2,
     true,
     false,
     {"QueryPathBounds(square, 1)", "BeginClip(16)", "RectPattern.FillRect({5 5 25 25}, none)",
      "RestoreState(1)"}},
    {"override leaves a solid on the plain road",
     Kind::Solid,
     0x2,
     true,
     false,
     {"DrawPath(square, 1)"}},
    {"gradient paints the path itself",
     Kind::Gradient,
     0,
     false,
     false,
     {"CustomPattern.FillPath(path {0 0 10 10})"}},
    {"gradient that asks for a clip",
     Kind::GradientClip,
     0,
     false,
     false,
     {"BeginClip(16)", "BeginGroup(256)", "DrawPath(square, 1)", "RestoreState(2)",
      "CustomPattern.FillPath(path {0 0 10 10})", "RestoreState(1)"}},
    {"mode 0x2 sends a gradient on the plain road",
     Kind::Gradient,
     0x2,
     false,
     false,
     {"DrawPath(square, 1)"}},
};

TEST_F(FillOpRoutes, PathByFamilyAndMode) {
    for (const PathRoute& route : c_PathRoutes) {
        // A new canvas for each row, since the expected cookies start at 1 and the modes, override
        // and device kind of the last row must not carry over.
        Fresh();
        Use(route.kind);
        canvas->SetModes(route.modes);
        canvas->SetOverride(route.override ? VARIANT_TRUE : VARIANT_FALSE, nullptr);
        canvas->DeviceSettings().deviceKind = route.exporting ? 0x100 : 0;
        // Cleared after the setup and right before the paint, so that the setters used to prepare
        // the row stay out of its route.
        canvas->ClearCalls();
        EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK) << route.name;
        EXPECT_THAT(Routes(), ElementsAreArray(route.calls)) << route.name;
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty()) << route.name;
    }
}

// The bounds handed to a rectangle pattern are on the device, {5 5 65 25}, while a gradient gets
// the multipath in its own coordinates, {0 0 30 10}.
TEST_F(FillOpRoutes, MultiPathByFamilyAndMode) {
    struct Route {
        const char* name;
        Kind kind;
        LONG modes;
        std::vector<std::string> calls;
    };
    const Route routes[] = {
        {"solid", Kind::Solid, 0, {"DrawMultiPath(multi, 1)"}},
        {"hatch",
         Kind::HatchClip,
         0,
         {"QueryPathBounds(multi, 1)", "BeginClip(16)", "BeginGroup(256)",
          "DrawMultiPath(multi, 1)", "RestoreState(2)", "RectPattern.FillRect({5 5 65 25}, none)",
          "RestoreState(1)"}},
        {"marker without clipping",
         Kind::MarkerNoClip,
         0,
         {"QueryPathBounds(multi, 1)", "RectPattern.FillRect({5 5 65 25}, multipath {5 5 65 25})"}},
        {"gradient", Kind::Gradient, 0, {"CustomPattern.FillMultiPath(multipath {0 0 30 10})"}},
        // Only paths are layered: a multipath takes the plain fill.
        {"override with mode 0x2", Kind::HatchClip, 0x2, {"DrawMultiPath(multi, 1)"}},
    };
    for (const Route& route : routes) {
        Fresh();
        // On for each row. The hatch in mode 0 keeps its pattern road all the same, and mode 0x2,
        // which would layer a single path, gives a plain draw here.
        canvas->SetOverride(VARIANT_TRUE, nullptr);
        Use(route.kind);
        canvas->SetModes(route.modes);
        canvas->ClearCalls();
        EXPECT_EQ(fill->PaintMultiPath(canvas.Get(), multi.Get()), S_OK) << route.name;
        EXPECT_THAT(Routes(), ElementsAreArray(route.calls)) << route.name;
    }
}

// The glyphs span {0 0 10 4}. The marker's copy goes through the canvas's transformation: 2 x 10 +
// 5 = 25 and 2 x 4 + 5 = 13, hence {5 5 25 13}. For the gradient the pattern takes the text
// transformation, and the canvas's own is reset before the fill and put back after it.
TEST_F(FillOpRoutes, TextByFamily) {
    const Trelmar::Transformation2D text(1, 0, 100, 0, 1, 200);
    struct Route {
        const char* name;
        Kind kind;
        std::vector<std::string> calls;
    };
    const Route routes[] = {
        {"solid", Kind::Solid, {"DrawText(1)"}},
        {"hatch clips to the text",
         Kind::HatchClip,
         {"BeginClip(16)", "BeginGroup(256)", "DrawText(1)", "RestoreState(2)",
          "RectPattern.FillRect({0 0 10 4}, none)", "RestoreState(1)"}},
        {"marker gets the glyphs moved to device space",
         Kind::MarkerNoClip,
         {"RectPattern.FillRect({0 0 10 4}, multipath {5 5 25 13})"}},
        {"gradient fills the glyphs in device space",
         Kind::Gradient,
         {"CustomPattern.SetTransformation([1 0 100; 0 1 200])", "ResetTransformation",
          "CustomPattern.FillMultiPath(multipath {0 0 10 4})",
          "put_Transformation([2 0 5; 0 2 5])"}},
    };
    for (const Route& route : routes) {
        Fresh();
        // Two glyphs, so that the fill has to hand them over as a multipath; a single one takes
        // the path road instead.
        SetText({MakeSquare(0, 0, 4), MakeSquare(6, 0, 4)});
        canvas->put_TextTransformation(&text);
        Use(route.kind);
        canvas->ClearCalls();
        EXPECT_EQ(fill->PaintText(canvas.Get()), S_OK) << route.name;
        EXPECT_THAT(Routes(), ElementsAreArray(route.calls)) << route.name;
        // Ends the text set at the top of this round before the next row sets its own.
        ClearText();
    }
}

TEST_F(FillOpRoutes, OneGlyphIsFilledAsAPath) {
    SetText({MakeSquare(0, 0, 4)});
    Use(Kind::Gradient);
    canvas->ClearCalls();
    EXPECT_EQ(fill->PaintText(canvas.Get()), S_OK);
    EXPECT_THAT(CallsOf({"CustomPattern.FillPath", "CustomPattern.FillMultiPath"}),
                ElementsAre("CustomPattern.FillPath(path {0 0 4 4})"));
    // The device transformation is back.
    EXPECT_EQ(canvas->Transformations().local, Trelmar::Transformation2D(2, 0, 5, 0, 2, 5));
    ClearText();
}

TEST_F(FillOpRoutes, WireCanvasOutlinesPathsButFillsText) {
    canvas->SetModes(zoltZKRBracketWire);
    // Even without a pattern.
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    Use(Kind::HatchClip);
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    EXPECT_EQ(fill->PaintMultiPath(canvas.Get(), multi.Get()), S_OK);
    EXPECT_THAT(Routes(), ElementsAre("DrawPath(square, 2)", "DrawPath(square, 2)",
                                      "DrawMultiPath(multi, 2)"));

    SetText({MakeSquare(0, 0, 4)});
    Use(Kind::Solid);
    EXPECT_EQ(fill->PaintText(canvas.Get()), S_OK);
    // The mode is still set, yet the second argument is 1: text is filled, not outlined.
    EXPECT_THAT(Routes(), ElementsAre("DrawText(1)"));
    ClearText();
}

TEST_F(FillOpRoutes, WithoutPatternNothingIsPainted) {
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    EXPECT_EQ(fill->PaintMultiPath(canvas.Get(), multi.Get()), S_OK);
    EXPECT_EQ(fill->PaintText(canvas.Get()), S_OK);
    // S_OK with an empty route: a missing pattern is no error, and no clip or group is opened for
    // it.
    EXPECT_THAT(Routes(), IsEmpty());
}

TEST_F(FillOpRoutes, SaveStateBracketsAnEnabledFillUnlessTheCanvasForbidsIt) {
    Use(Kind::HatchClip);
    fill->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    const std::vector<std::string> calls = Routes();
    // The seven calls of the hatch road plus the save and its restore. ASSERT stops the test here,
    // because front and back on an empty vector would be undefined.
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls.front(), "SaveState");
    // The save comes first and so holds cookie 1; the clip and the group inside it get later ones.
    // The bracket closes only after both of them.
    EXPECT_EQ(calls.back(), "RestoreState(1)");

    canvas->SetModes(zoltZKRCanvasModeNoSaveState);
    canvas->ClearCalls();
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    // The canvas is not a new one and its cookies have moved on, so from here the checks look for
    // single calls by name rather than whole routes.
    EXPECT_THAT(CallsOf({"SaveState"}), IsEmpty());

    // A disabled op paints when asked (the paint symbol skips it) but saves nothing.
    canvas->SetModes(0);
    fill->put_Enabled(VARIANT_FALSE);
    canvas->ClearCalls();
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    EXPECT_THAT(CallsOf({"SaveState"}), IsEmpty());
    // Shows that the empty list above comes from skipping the save and not from skipping the
    // paint.
    EXPECT_THAT(CallsOf({"RectPattern.FillRect"}), testing::SizeIs(1));

    // A failed save is the answer and nothing is painted.
    fill->put_Enabled(VARIANT_TRUE);
    // A planned failure outlasts ClearCalls, so it can be set before the record is emptied.
    canvas->FailCall("SaveState", 1, E_OUTOFMEMORY);
    canvas->ClearCalls();
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), E_OUTOFMEMORY);
    // No RestoreState follows, as a save that failed has opened nothing.
    EXPECT_THAT(Routes(), ElementsAre("SaveState -> E_OUTOFMEMORY"));
}

// What was opened is closed in reverse order, and the call that failed is not closed. When the
// clip shape fails, the group (2) and the clip (1) are both open: 2 is restored, then 1, and the
// pattern is never asked to fill. Bounds are queried before the clip, so their failure leaves
// nothing to close.
TEST_F(FillOpRoutes, FailuresCloseWhatWasOpenedAndAreReturned) {
    struct Case {
        const char* name;
        Kind kind;
        LONG modes;
        const char* failing;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"bounds", Kind::HatchClip, 0, "QueryPathBounds", {"QueryPathBounds(square, 1) -> E_FAIL"}},
        {"clip",
         Kind::HatchClip,
         0,
         "BeginClip",
         {"QueryPathBounds(square, 1)", "BeginClip(16) -> E_FAIL"}},
        {"group",
         Kind::HatchClip,
         0,
         "BeginGroup",
         {"QueryPathBounds(square, 1)", "BeginClip(16)", "BeginGroup(256) -> E_FAIL",
          "RestoreState(1)"}},
        {"clip shape",
         Kind::GradientClip,
         0,
         "DrawPath",
         {"BeginClip(16)", "BeginGroup(256)", "DrawPath(square, 1) -> E_FAIL", "RestoreState(2)",
          "RestoreState(1)"}},
        {"layered group",
         Kind::HatchClip,
         0x2,
         "BeginGroup",
         {"QueryPathBounds(square, 1)", "BeginClip(16)", "BeginGroup(256) -> E_FAIL",
          "RestoreState(1)"}},
        {"layered bounds",
         Kind::HatchClip,
         0x2,
         "QueryPathBounds",
         {"QueryPathBounds(square, 1) -> E_FAIL"}},
    };
    for (const Case& c : cases) {
        Fresh();
        // Harmless to the rows in mode 0, and needed by the two layered rows, which would take the
        // plain road without it.
        canvas->SetOverride(VARIANT_TRUE, nullptr);
        Use(c.kind);
        canvas->SetModes(c.modes);
        canvas->ClearCalls();
        canvas->FailCall(c.failing, 1, E_FAIL);
        // E_FAIL has to survive the clean-up: the restores that follow must not replace the first
        // error.
        EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), E_FAIL) << c.name;
        EXPECT_THAT(Routes(), ElementsAreArray(c.calls)) << c.name;
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty()) << c.name;
    }
}

TEST_F(FillOpRoutes, PatternFailuresAreReturnedAfterTheClipCloses) {
    Use(Kind::HatchClip);
    // The pattern fails while the clip is still open, so the fill has to hold on to the code,
    // restore, and only then return it.
    rect->ScriptFillRect(E_ABORT);
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), E_ABORT);
    EXPECT_EQ(Routes().back(), "RestoreState(1)");

    Use(Kind::Gradient);
    custom->ScriptFill(ZKR_E_CANCELED);
    // This gradient asks for no clip, so there is nothing to close and the code is simply passed
    // on.
    EXPECT_EQ(fill->PaintMultiPath(canvas.Get(), multi.Get()), ZKR_E_CANCELED);
}

TEST_F(FillOpRoutes, AFailedCopyIsReportedAndTheFillGoesOnWithoutIt) {
    Use(Kind::MarkerNoClip);
    // The transformation is needed to make the device-space copy for a pattern without clipping,
    // so this failure hits the copy and not the fill.
    canvas->FailCall("get_Transformation", 1, E_FAIL);
    // The text is what SUCCEEDED(hrDup) expands to, so renaming that variable in the fill breaks
    // this expectation. It has to be set up before the paint.
    ExpectReport("(((HRESULT)(hrDup)) >= 0)");
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), S_OK);
    // In place of the usual "path {5 5 25 25}" the pattern gets no shape; the bounds are
    // unchanged.
    EXPECT_THAT(CallsOf({"RectPattern.FillRect"}),
                ElementsAre("RectPattern.FillRect({5 5 25 25}, none)"));
}

TEST_F(FillOpRoutes, APatternOfNoFamilyIsReported) {
    // Fillable, but neither solid, brush, rectangle nor custom.
    rect = TestRectPattern::Create(zoltZKRPatternFillable);
    // Set directly rather than through Use, which has no such kind.
    fill->putref_Pattern(rect->Pattern());
    ExpectReport("ipCustomPattern");
    EXPECT_EQ(fill->PaintPath(canvas.Get(), square.Get(), nullptr, 0.0), E_NOINTERFACE);
    // The family is settled before the canvas is touched, so there is no clip or group to close on
    // this error.
    EXPECT_THAT(Routes(), IsEmpty());
}

}  // namespace
}  // namespace ZKRTest
