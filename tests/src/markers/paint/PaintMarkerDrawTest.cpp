// The paint marker's drawing: one marker through the effect's shapes in
// device space, multipoints and paths through the symbol entries, the
// drawable rule, the wire canvas and the SaveCanvasState bracket.
#include <functional>

#include "PaintMarkerTestSupport.h"

namespace ZKRTest {
namespace {

// Each test wires up a drawable marker, calls one of its draw entries and compares the canvas's
// call list with what the effect's shapes should give. The effect records its own Apply calls, so
// a test can tell a shape that was not asked for from one that was not painted.
class PaintMarkerDrawTest : public PaintMarkerTest {
protected:
    // Keeps just the painted paths, with their bounds in the text, so state brackets and other
    // canvas calls do not disturb the comparison.
    std::vector<std::string> Painted() const { return CallsOf({"A.PaintPath"}); }
};

// The canvas scale moves the point but leaves the square alone: (20, 10) becomes (40, 20), while
// the half size stays 5 device units, giving 35 to 45 by 15 to 25. A square scaled with the canvas
// would be 20 wide.
TEST_F(PaintMarkerDrawTest, OneMarkerIsTheEffectsSquareAboutTheDevicePoint) {
    MakeDrawable();
    const Trelmar::Transformation2D scale = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_Transformation(&scale);
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save);
        ASSERT_EQ(marker->put_SaveCanvasState(save ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        canvas->ClearCalls();
        op->paintPaths.clear();
        // The effect's list runs on through both passes, so the count is taken here and compared
        // relatively.
        const size_t applied = effect->ApplyCalls().size();
        EXPECT_EQ(marker->DrawMarker(canvas.Get(), 20, 10, nullptr, 0), S_OK);

        // One Apply of the device-space point (40, 20).
        ASSERT_EQ(effect->ApplyCalls().size(), applied + 1);
        const ZKR::EffectApplyCall& call = effect->ApplyCalls().back();
        // A single point arrives as an empty rectangle, left equal to right at 40 and top equal to
        // bottom at 20.
        EXPECT_EQ(call.bounds, Trelmar::DRect(40, 20, 40, 20));
        // The square of half size 5 about it, painted once.
        EXPECT_THAT(Painted(), ElementsAre("A.PaintPath(path {35 15 45 25})"));
        // Saves nest, so the number in each restore shows which level it closes: 2 is the inner
        // bracket and must come before 1, the marker's own.
        if (save) {
            // The marker's bracket, and the path hook's inside it.
            EXPECT_THAT(CallsOf({"SaveState", "A.PaintPath", "RestoreState"}),
                        ElementsAre("SaveState", "SaveState", "A.PaintPath(path {35 15 45 25})",
                                    "RestoreState(2)", "RestoreState(1)"));
        } else {
            // With the flag off the inner bracket is gone too, not just the marker's.
            EXPECT_THAT(CallsOf({"SaveState", "RestoreState"}), IsEmpty());
        }
    }
}

// Both points go to the effect as one geometry, and the effect returns a square for each. The
// second spans 100 - 5 = 95 to 105 across and 50 - 5 = 45 to 55 down.
TEST_F(PaintMarkerDrawTest, AMultiPointIsOneApplyWithoutPerPointPlacement) {
    MakeDrawable();
    canvas->ClearCalls();
    const ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{0, 0}, {100, 50}});
    EXPECT_EQ(marker->Draw(canvas.Get(), points.Get(), 0), S_OK);
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    EXPECT_EQ(effect->ApplyCalls()[0].bounds, Trelmar::DRect(0, 0, 100, 50));
    EXPECT_THAT(Painted(),
                ElementsAre("A.PaintPath(path {-5 -5 5 5})", "A.PaintPath(path {95 45 105 55})"));
    // Either call would mean that the points were being walked one at a time, each with its own
    // local transformation.
    EXPECT_THAT(CallsOf({"Continue", "Chain.BeginLocalTransformation"}), IsEmpty());
}

// Each case breaks one condition of the drawable rule.
TEST_F(PaintMarkerDrawTest, AMarkerThatIsNotDrawableDrawsNothingAndIsNotVisible) {
    // The steps run later, inside the loop, after the marker has been made drawable again.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"no effect", [&] { marker->putref_GeometricEffect(nullptr); }},
        {"disabled", [&] { marker->put_Enabled(VARIANT_FALSE); }},
        {"no paint symbol", [&] { marker->putref_Symbol(nullptr); }},
        {"the effect keeps a point", [&] { effect->ScriptQuery3(1); }},
        {"the paint symbol is invisible", [&] { op->visible = false; }},
    };
    // The cases share one marker, so each pass first undoes what the previous one broke. The
    // visibility check before the break proves that the case's own step causes the change.
    for (const auto& [name, breakIt] : cases) {
        SCOPED_TRACE(name);
        MakeDrawable();
        marker->put_Enabled(VARIANT_TRUE);
        effect->ScriptQuery3(2);
        op->visible = true;
        // -7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the output
        // unwritten is noticed.
        SHORT visible = -7;
        EXPECT_EQ(marker->IsVisible(&visible), S_OK);
        EXPECT_EQ(visible, VARIANT_TRUE);

        breakIt();
        canvas->ClearCalls();
        visible = -7;
        // Not being drawable is an answer, not an error: IsVisible says S_FALSE, and DrawMarker
        // below still returns S_OK.
        EXPECT_EQ(marker->IsVisible(&visible), S_FALSE);
        EXPECT_EQ(visible, VARIANT_FALSE);
        EXPECT_EQ(marker->DrawMarker(canvas.Get(), 20, 10, nullptr, 0), S_OK);
        EXPECT_THAT(Painted(), IsEmpty());
        EXPECT_THAT(CallsOf({"Chain.BeginLocalTransformation"}), IsEmpty());
    }
}

// An answer of 1 hides the marker whatever the paint symbol says, as the case table above shows.
// With 2 the result follows the paint symbol's op. The null output is allowed here because the
// return code carries the same answer.
TEST_F(PaintMarkerDrawTest, TheEffectsAnswerTwoLetsThePaintSymbolDecide) {
    MakeDrawable();
    effect->ScriptQuery3(2);
    op->visible = false;  // the paint symbol's only op paints nothing
    EXPECT_EQ(marker->IsVisible(nullptr), S_FALSE);
    op->visible = true;
    EXPECT_EQ(marker->IsVisible(nullptr), S_OK);
    effect->ScriptQuery3(7);
    EXPECT_EQ(marker->IsVisible(nullptr), S_OK);
}

// The empty Apply list matters as much as the empty canvas: the draw ends before the effect is
// asked, for a single point and a multipoint alike.
TEST_F(PaintMarkerDrawTest, AWireCanvasDrawsNothing) {
    MakeDrawable();
    canvas->SetModes(0x1);
    canvas->ClearCalls();
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 20, 10, nullptr, 0), S_OK);
    const ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{1, 1}, {2, 2}});
    EXPECT_EQ(marker->Draw(canvas.Get(), points.Get(), 0), S_OK);
    EXPECT_THAT(Painted(), IsEmpty());
    EXPECT_TRUE(effect->ApplyCalls().empty());
}

// Points need the effect to become shapes, so without one they give S_OK and no paint. A path
// already is a shape: the missing effect is reported and the path is painted as it came.
TEST_F(PaintMarkerDrawTest, WithoutAnEffectAPathIsStillPaintedAfterTheReport) {
    ASSERT_EQ(marker->putref_Symbol(AsPaint(paint.Get())), S_OK);
    const ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{1, 1}});
    EXPECT_EQ(marker->Draw(canvas.Get(), points.Get(), 0), S_OK);
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 20, 10, nullptr, 0), S_OK);
    EXPECT_THAT(Painted(), IsEmpty());

    ExpectReport("m_ipEffect");
    const ComPtr<IZKRPath> path = MakeSquarePath(0, 0, 10);
    EXPECT_EQ(marker->Draw(canvas.Get(), path.Get(), 0), S_OK);
    EXPECT_THAT(Painted(), ElementsAre("A.PaintPath(path {0 0 10 10})"));
}

// The direct path entries succeed without a single canvas call, while Draw sends the same path
// through the effect: {0 0 10 10} moved by (3, 0) is painted as {3 0 13 10}.
TEST_F(PaintMarkerDrawTest, ThePathEntriesDrawNothing) {
    MakeDrawable();
    const ComPtr<IZKRPath> path = MakeSquarePath(0, 0, 10);
    ComPtr<IZKRMultiPath> multiPath;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, multiPath.Put()), S_OK);
    multiPath->InsertPath(-1, path.Get());
    canvas->ClearCalls();
    EXPECT_EQ(marker->DrawZKRPath(canvas.Get(), path.Get(), 0), S_OK);
    EXPECT_EQ(marker->DrawZKRMultiPath(canvas.Get(), multiPath.Get(), 0), S_OK);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    // Through Draw the same path goes through the effect (moved by its offset).
    effect->SetOffset(3, 0);
    EXPECT_EQ(marker->Draw(canvas.Get(), path.Get(), 0), S_OK);
    EXPECT_THAT(Painted(), ElementsAre("A.PaintPath(path {3 0 13 10})"));
}

// The bracket is switched on so that the paint failure happens while a saved state is open. Each
// failure code must come back from DrawMarker unchanged.
TEST_F(PaintMarkerDrawTest, FailuresEndTheDrawWithTheCanvasTidy) {
    MakeDrawable();
    ASSERT_EQ(marker->put_SaveCanvasState(VARIANT_TRUE), S_OK);
    op->failures["PaintPath"] = E_ACCESSDENIED;
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 20, 10, nullptr, 0), E_ACCESSDENIED);
    // The first failure is lifted so that the next code can come from the canvas alone.
    op->failures.clear();
    canvas->FailCall("get_Engine", 1, E_OUTOFMEMORY);
    EXPECT_EQ(marker->DrawMarker(canvas.Get(), 20, 10, nullptr, 0), E_OUTOFMEMORY);
    ExpectReport("piCanvas");
    EXPECT_EQ(marker->DrawMarker(nullptr, 20, 10, nullptr, 0), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
