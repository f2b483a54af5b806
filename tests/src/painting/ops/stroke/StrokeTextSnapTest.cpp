// Stroking the canvas's current text, and visual snapping.
#include "StrokeTestSupport.h"
#include "engine/effects/ReferenceGeometricEffect.h"
#include "host/HostCancelTracker.h"
#include "support/SnapSystemDouble.h"
#include "support/painting/TestCustomPattern.h"
#include "support/painting/TestRectPattern.h"

namespace ZKRTest {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Strokes the canvas's current text and runs the op's snap query, then reads back what was
// recorded. Pattern and effect choose the road: a solid pattern strokes the text directly, a
// rectangle pattern fills through a clip made from it, and a custom pattern or a complex effect
// needs it as geometry. The test patterns log into the canvas's record, so one list shows the
// order of their calls and the canvas's. These names filter that list for the text tests; a call
// that is not named here goes unnoticed by them.
const std::vector<std::string> kTextCalls = {
    "DrawText",         "DrawPath",        "DrawMultiPath",       "BeginClip",
    "BeginGroup",       "RestoreState",    "SaveState",           "RectPattern.FillRect",
    "PushGraphicState", "PopGraphicState", "ResetTransformation", "CustomPattern.StrokeMultiPath"};

class StrokeTextTest : public StrokeOpTest {
protected:
    void SetUp() override {
        StrokeOpTest::SetUp();
        hatch = TestRectPattern::Create();
        gradient = TestCustomPattern::Create();
        // Must come before the first paint, or the pattern's calls would be missing from the
        // canvas's list.
        hatch->LogTo(canvas.Get());
        gradient->LogTo(canvas.Get());
        // Together the two glyphs cover (0, 0)-(9, 6), the rectangle the expected values below
        // start from. SetText comes last because it clears the record.
        SetText({Box({0, 0, 4, 6}, "glyph1"), Box({5, 0, 9, 6}, "glyph2")});
    }
    void TearDown() override {
        // The patterns are members and live on after the base drops the canvas, so they are cut
        // off from it first.
        hatch->LogTo(nullptr);
        gradient->LogTo(nullptr);
        StrokeOpTest::TearDown();
    }
    // Compared with ElementsAre, this is an exact list: a listed call too many fails the test, an
    // unlisted one does not.
    std::vector<std::string> Drawn() const { return canvas->CallsOf(kTextCalls); }

    ComPtr<TestRectPattern> hatch;
    ComPtr<TestCustomPattern> gradient;
};

TEST_F(StrokeTextTest, PenStrokesTheTextDirectly) {
    UseSolid();
    ASSERT_EQ(op->PaintText(canvas.Get()), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre("DrawText(2)"));

    canvas->ClearCalls();
    Op()->put_SaveCanvasState(VARIANT_TRUE);
    ASSERT_EQ(op->PaintText(canvas.Get()), S_OK);
    // The number given to RestoreState is the level of the bracket it closes, 1 for the outermost.
    EXPECT_THAT(Drawn(), ElementsAre("SaveState", "DrawText(2)", "RestoreState(1)"));
    // The count starts here: SaveState has already succeeded once, and the next call is the one
    // that fails.
    canvas->FailCall("SaveState", 1, E_OUTOFMEMORY);
    EXPECT_EQ(op->PaintText(canvas.Get()), E_OUTOFMEMORY);
}

TEST_F(StrokeTextTest, OnlyAWireCanvasGetsTheTextOfAnOpThatPaintsNothing) {
    // With saving switched on, the empty list below also shows that no bracket is opened for an op
    // that paints nothing.
    Op()->put_SaveCanvasState(VARIANT_TRUE);
    ASSERT_EQ(op->PaintText(canvas.Get()), S_OK);  // no pattern
    UseSolid();
    Op()->put_Enabled(VARIANT_FALSE);
    ASSERT_EQ(op->PaintText(canvas.Get()), S_OK);
    EXPECT_THAT(Drawn(), IsEmpty());

    canvas->SetModes(zoltZKRBracketWire);
    // Now the op is enabled but has no pattern, and the wire canvas still gets the text, with the
    // save bracket around it.
    Op()->putref_Pattern(nullptr);
    Op()->put_Enabled(VARIANT_TRUE);
    ASSERT_EQ(op->PaintText(canvas.Get()), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre("SaveState", "DrawText(2)", "RestoreState(1)"));
}

TEST_F(StrokeTextTest, OnAWireCanvasThePatternAndTheEffectStillChooseTheRoad) {
    canvas->SetModes(zoltZKRBracketWire);
    UseSolid();
    ASSERT_EQ(op->PaintText(canvas.Get()), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre("DrawText(2)"));

    // A rectangle pattern is clipped to the stroked text, as on any canvas.
    canvas->ClearCalls();
    Op()->putref_Pattern(hatch->Pattern());
    Op()->put_Width(2.0);
    ASSERT_EQ(op->PaintText(canvas.Get()), S_OK);
    EXPECT_THAT(Drawn(),
                ElementsAre("BeginClip(16)", "BeginGroup(256)", "DrawText(2)", "RestoreState(2)",
                            "RectPattern.FillRect({-1 -1 10 7}, none)", "RestoreState(1)"));

    // A complex effect turns the text into geometry.
    canvas->ClearCalls();
    // Puts the solid pattern back in place of the hatch, so that the effect alone decides the
    // road.
    UseSolid();
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    Op()->putref_GeometricEffect(effect.Get());
    ASSERT_EQ(op->PaintText(canvas.Get()), S_OK);
    EXPECT_EQ(effect->ApplyCalls().size(), 1u);
    EXPECT_THAT(Drawn(), ElementsAre("DrawMultiPath(multipath, 2)"));
}

TEST_F(StrokeTextTest, RectanglePatternIsClippedToTheStrokedText) {
    Op()->putref_Pattern(hatch->Pattern());
    // Half the width is 1, so the glyphs' (0, 0)-(9, 6) becomes the filled rectangle (-1, -1)-(10,
    // 7). The text is drawn into the group inside the clip, the group is closed with level 2, and
    // only then is the rectangle filled, before level 1 ends the clip.
    Op()->put_Width(2.0);
    ASSERT_EQ(op->PaintText(canvas.Get()), S_OK);
    // The glyphs' bounds grown by half the width.
    EXPECT_THAT(Drawn(),
                ElementsAre("BeginClip(16)", "BeginGroup(256)", "DrawText(2)", "RestoreState(2)",
                            "RectPattern.FillRect({-1 -1 10 7}, none)", "RestoreState(1)"));

    canvas->ClearCalls();
    // On a plain canvas the same pattern needs no clip: the text is stroked directly.
    canvas->SetModes(zoltZKRCanvasModePlain);
    ASSERT_EQ(op->PaintText(canvas.Get()), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre("DrawText(2)"));

    canvas->SetModes(0);
    // Reports the hatch type but is a custom pattern, so choosing the road by type leads to a
    // pattern that cannot be used there, and the paint ends with E_FAIL.
    ComPtr<TestCustomPattern> fakeHatch = TestCustomPattern::Create(zoltZKRPatternHatch);
    Op()->putref_Pattern(fakeHatch->Pattern());
    ExpectReport("0");
    EXPECT_EQ(op->PaintText(canvas.Get()), E_FAIL);
}

TEST_F(StrokeTextTest, CustomPatternStrokesTheGlyphOutlinesInDeviceSpace) {
    Op()->putref_Pattern(gradient->Pattern());
    // The recorded bounds stay (0, 0)-(9, 6) and do not become (0, 0)-(27, 18): the glyph outlines
    // are already in device space, so the scale is reset while they are stroked.
    canvas->Transformations().local = Trelmar::Transformation2D::Scaling(3, 3);
    ASSERT_EQ(op->PaintText(canvas.Get()), S_OK);
    EXPECT_THAT(Drawn(), ElementsAre("PushGraphicState(32)", "ResetTransformation",
                                     "CustomPattern.StrokeMultiPath(multipath {0 0 9 6})",
                                     "PopGraphicState"));
    // The pop gives the caller's scale back after the reset.
    EXPECT_EQ(canvas->Transformations().local, Trelmar::Transformation2D::Scaling(3, 3));
}

TEST_F(StrokeTextTest, ComplexEffectTurnsTheTextIntoGeometry) {
    UseSolid();
    ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(1, 0);
    Op()->putref_GeometricEffect(effect.Get());
    ASSERT_EQ(op->PaintText(canvas.Get()), S_OK);
    // Applied once for the whole text and not once per glyph; the geometry is a multipath that
    // holds both.
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    EXPECT_EQ(effect->ApplyCalls()[0].geometryType, zoltZKRGeometryTypeMultiPath);
    // These are the bounds going in, before the effect moves them by 1 in x.
    EXPECT_EQ(effect->ApplyCalls()[0].bounds, Trelmar::DRect(0, 0, 9, 6));
    EXPECT_THAT(Drawn(), ElementsAre("DrawMultiPath(multipath, 2)"));
    EXPECT_THAT(Drawn(), Not(Contains("DrawText(2)")));
}

TEST_F(StrokeTextTest, NoTextNoDrawing) {
    // Takes away the text that SetUp made. With a custom pattern the op needs the glyph outlines,
    // and without a text it fails before it draws.
    canvas->ClearCurrentText();
    canvas->ClearCalls();
    Op()->putref_Pattern(gradient->Pattern());
    EXPECT_EQ(op->PaintText(canvas.Get()), E_UNEXPECTED);
    EXPECT_THAT(Drawn(), IsEmpty());
    ExpectReport("piCanvas");
    EXPECT_EQ(op->PaintText(nullptr), E_POINTER);
}

// --- visual snapping ---------------------------------------------------------------------

class StrokeSnapTest : public StrokeOpTest {
protected:
    void SetUp() override {
        StrokeOpTest::SetUp();
        snap = zolt::test::SnapSystemDouble::Create();
        tracker = ZKR::HostCancelTracker::Create();
        // VisualSnapPath takes no canvas or tracker of its own, so the op gets both from the snap
        // system.
        snap->putref_ZKRCanvas(canvas.Get());
        snap->putref_CancelTracker(tracker.Get());
        line = Line({{0, 0}, {10, 0}});
        effect = ZKR::ReferenceGeometricEffect::Create();
        // A shift by 1 in x tells the effect's output from the input line.
        effect->SetOffset(1, 0);
        UseSolid();
    }
    HRESULT Snap(VARIANT_BOOL* snapped) {
        return op->VisualSnapPath(snap.Get(), line.Get(), snapped);
    }

    ComPtr<zolt::test::SnapSystemDouble> snap;
    ComPtr<ZKR::HostCancelTracker> tracker;
    ComPtr<IZKRPath> line;
    ComPtr<ZKR::ReferenceGeometricEffect> effect;
};

TEST_F(StrokeSnapTest, EffectOutputBecomesSnapGeometry) {
    Op()->putref_GeometricEffect(effect.Get());
    Op()->put_Width(2.0);
    // The clip given to the effect is this rectangle grown by half the width, 1 on each side. No
    // tolerance is added here, unlike in the intersection query.
    canvas->SetVisibleBounds({0, 0, 50, 50});
    VARIANT_BOOL snapped = VARIANT_FALSE;
    // The answer is the enumeration's last one.
    EXPECT_EQ(Snap(&snapped), S_FALSE);
    // The flag and the HRESULT are independent: S_FALSE comes back although something snapped, so
    // a caller has to read the flag.
    EXPECT_EQ(snapped, VARIANT_TRUE);
    EXPECT_THAT(snap->DescribeObjects(), ElementsAre("path {1 0 11 0}"));
    EXPECT_EQ(snap->WorldPathCount(), 0);
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    const ZKR::EffectApplyCall& call = effect->ApplyCalls()[0];
    EXPECT_EQ(call.bounds, Trelmar::DRect(0, 0, 10, 0));
    EXPECT_EQ(call.clip, Trelmar::DRect(-1, -1, 51, 51));
    EXPECT_EQ(call.position, 0.0);
    // Both sides are brought to the same interface before the addresses are compared, since the
    // interfaces of one object may have different addresses.
    EXPECT_EQ(static_cast<void*>(call.tracker),
              static_cast<void*>(static_cast<ICancelTracker*>(tracker.Get())));
    // The pen's geometry was set up, its colour not.
    EXPECT_THAT(PenCalls(), Contains("Pen.ClearDashPattern"));
    // Snapping needs the shape of the stroke only, so the colour is not set.
    EXPECT_THAT(PenCalls(), Not(Contains("Pen.putref_Color(red)")));
}

TEST_F(StrokeSnapTest, WithoutAnEffectTheOpAddsNothing) {
    VARIANT_BOOL snapped = VARIANT_FALSE;
    EXPECT_EQ(Snap(&snapped), S_FALSE);
    Op()->putref_GeometricEffect(effect.Get());
    // An effect is present now, but a width of zero also leaves nothing to snap to.
    Op()->put_Width(0.0);
    EXPECT_EQ(Snap(&snapped), S_FALSE);
    Op()->put_Width(1.0);
    Op()->put_Enabled(VARIANT_FALSE);
    // Only the disabled op is expected to leave the canvas untouched, so the record starts again
    // just before that query.
    canvas->ClearCalls();
    EXPECT_EQ(Snap(&snapped), S_FALSE);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    EXPECT_EQ(snapped, VARIANT_FALSE);
    EXPECT_THAT(snap->DescribeObjects(), IsEmpty());
    // Covers the three queries together: the effect was not applied in one of them.
    EXPECT_TRUE(effect->ApplyCalls().empty());
}

TEST_F(StrokeSnapTest, FailuresAreReturned) {
    Op()->putref_GeometricEffect(effect.Get());
    VARIANT_BOOL snapped = VARIANT_FALSE;
    // The failures hit three different steps: adding the snap geometry, applying the effect and
    // getting the pen. Each code must come back unchanged.
    snap->FailNextAddSnapGeometry(E_OUTOFMEMORY);
    EXPECT_EQ(Snap(&snapped), E_OUTOFMEMORY);
    EXPECT_EQ(snapped, VARIANT_FALSE);
    effect->ScriptApply(E_ACCESSDENIED);
    EXPECT_EQ(Snap(&snapped), E_ACCESSDENIED);
    canvas->FailCall("get_Pen", 1, E_FAIL);
    EXPECT_EQ(Snap(&snapped), E_FAIL);
    ExpectReport("canvas && piPath");
    EXPECT_EQ(op->VisualSnapPath(snap.Get(), nullptr, &snapped), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
