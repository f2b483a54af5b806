// A graphic handed to SnapGraphic: its halo widens the request's tolerance
// while its symbols gather, and a stopping tracker ends its walk.
#include "SnapGatherSupport.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "graphics/ZKRGraphic.h"

namespace zolt::test {
namespace {

class SnapGatherGraphicTest : public SnapGatherTest {
protected:
    void SetUp() override {
        SnapGatherTest::SetUp();
        canvas = ZKR::ReferenceCanvas::Create();
        ASSERT_EQ(Snap()->putref_ZKRCanvas(canvas.Get()), S_OK);
        graphic = ComPtr<ZKR::ZKRGraphic>::Attach(new ZKR::ZKRGraphic());
        ASSERT_EQ(ZKR::CreateRGBColor8(200, 0, 0, 255, red.Put()), S_OK);
    }
    void TearDown() override {
        EXPECT_THAT(canvas->BracketProblems(), ::testing::IsEmpty());
        Snap()->putref_CancelTracker(nullptr);
        Snap()->putref_ZKRCanvas(nullptr);
        graphic = nullptr;
        canvas = nullptr;
        SnapGatherTest::TearDown();
    }
    void AddSquare(double x0, double y0) {
        ASSERT_EQ(graphic->InsertPrimitive(-1, Square(x0, y0, 10).Get(), zoltGeometryPolygon,
                                           symbol.Get(), 0),
                  S_OK);
    }
    void Halo(double size) {
        graphic->putref_HaloColor(red.Get());
        graphic->put_HaloSize(size);
    }
    double TolerancePage() {
        double value = -1;
        EXPECT_EQ(Internal()->get_TolerancePage(&value), S_OK);
        return value;
    }
    // The canvas's tracker, answering "go on" `answers` times, handed to
    // the snap system.
    void StopAfter(long answers) {
        ComPtr<ICancelTracker> tracker;
        ASSERT_EQ(canvas->get_CancelTracker(tracker.Put()), S_OK);
        canvas->TrackerBudget().Set(answers);
        ASSERT_EQ(Snap()->putref_CancelTracker(tracker.Get()), S_OK);
    }

    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<ZKR::ZKRGraphic> graphic;
    ComPtr<IZKRColor> red;
    const ComPtr<IZKRSymbol> symbol = StrokeSymbol();
};

TEST_F(SnapGatherGraphicTest, HaloLetsTheSquareThroughTheFilter) {
    // The cursor 2.5 above the square's top edge, tolerance 1: out of reach
    // of the stroke (half width 1) without a halo, within it with halo 2.
    AddSquare(0, 0);
    Current({5, 12.5}, 1.0);
    EXPECT_EQ(Snap()->SnapGraphic(1, 2, graphic.Get(), 0x3B), S_OK);
    EXPECT_EQ(Count(), 0);

    Halo(2);
    EXPECT_EQ(Snap()->SnapGraphic(1, 2, graphic.Get(), 0x3B), S_OK);
    EXPECT_GT(Count(), 0);
    for (const ZKR::ZKRSnapObject& object : Bucket())
        EXPECT_EQ(DescribeBounds(object.Path.Get()), "path {0 0 10 10}");
    // The tolerance is back where the request put it.
    EXPECT_DOUBLE_EQ(TolerancePage(), 1.0);
}

TEST_F(SnapGatherGraphicTest, StoppingTrackerEndsTheWalkAfterOnePrimitive) {
    AddSquare(0, 0);
    AddSquare(0, 0);
    Halo(2);
    Current({5, 12.5}, 1.0);
    // The graphic polls before each primitive and the symbol once more: the
    // third poll is the graphic's before the second square.
    StopAfter(2);
    EXPECT_EQ(graphic->VisualSnap(Snap()), ZKR_E_CANCELED);
    EXPECT_EQ(canvas->CallsOf({"Tracker.Continue"}).size(), 3u);
    const LONG afterOne = Count();
    EXPECT_GT(afterOne, 0);
    EXPECT_DOUBLE_EQ(TolerancePage(), 1.0);

    // The same walk without a tracker stores the second square's objects too.
    Snap()->putref_CancelTracker(nullptr);
    ASSERT_EQ(Snap()->ClearSnapObjects(), S_OK);
    EXPECT_EQ(graphic->VisualSnap(Snap()), S_FALSE);
    EXPECT_EQ(Count(), 2 * afterOne);
}

TEST_F(SnapGatherGraphicTest, SnapGraphicAnswersOkWhenEveryWalkIsStopped) {
    AddSquare(0, 0);
    Current({5, 5}, 1.0);
    Current({5, 5}, 1.0);
    StopAfter(0);
    EXPECT_EQ(Snap()->SnapGraphic(1, 2, graphic.Get(), 0x3B), S_OK);
    EXPECT_EQ(Count(), 0);
}

}  // namespace
}  // namespace zolt::test
