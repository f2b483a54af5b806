// The information canvas: its size, resolution and device kind, the
// tracker it hands out, its argument checks and its failure seam.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/IZKRCancelTrackerSource.h"
#include "engine/canvas/IZKRDeviceSettings.h"
#include "engine/export/IZKRExportCanvas.h"
#include "engine/geometry/Engine.h"
#include "host/HostCancelTracker.h"
#include "symbols/CreateInfoCanvas.h"
#include "symbols/ExportCanvas.h"

namespace {

// The checks in here are EXPECT, since ASSERT needs a function that returns void. A failed
// creation is therefore reported here but still hands back a null canvas, and a caller that goes
// on to use the canvas must assert on it first.
ComPtr<IZKRCanvas> InfoCanvas(LONG width, LONG height, double dpi,
                              ICancelTracker* tracker = nullptr) {
    ComPtr<IZKRCanvas> canvas;
    EXPECT_EQ(ZKR::CreateInfoCanvas(width, height, dpi, tracker, canvas.Put()), S_OK);
    return canvas;
}

TEST(InfoCanvasTest, SizeResolutionAndDeviceKind) {
    struct Case {
        LONG width, height;
        double dpi;
    };
    for (const Case& c : {Case{1, 1, 96.0}, Case{640, 480, 300.0}}) {
        ComPtr<IZKRCanvas> canvas = InfoCanvas(c.width, c.height, c.dpi);
        ASSERT_TRUE(canvas);
        EXPECT_TRUE(ZKR::IsInformationCanvas(canvas.Get()));
        EXPECT_FALSE(ZKR::IsExportCanvas(canvas.Get(), false, false, false));
        ComPtr<IZKRDeviceSettings> settings;
        ASSERT_EQ(canvas->get_DeviceSettings(settings.Put()), S_OK);
        // Both resolutions in the table differ from 0, so a query that writes nothing fails the
        // comparison below.
        double resolution = 0;
        settings->QueryResolution(&resolution);
        EXPECT_EQ(resolution, c.dpi);
        Trelmar::DRect visible;
        canvas->QueryVisibleBounds(&visible);
        // The bounds are the requested size as it was given and are not scaled by the resolution:
        // 640 x 480 at 300 dpi stays (0, 0, 640, 480).
        EXPECT_EQ(visible, Trelmar::DRect(0, 0, c.width, c.height));
    }
}

TEST(InfoCanvasTest, DrawsNothingButKeepsState) {
    ComPtr<IZKRCanvas> canvas = InfoCanvas(10, 10, 96.0);
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    const Trelmar::DRect r(0, 0, 5, 5);
    path->Query74(&r);
    EXPECT_EQ(canvas->DrawPath(path.Get(), 2), S_OK);
    const Trelmar::Transformation2D scale = Trelmar::Transformation2D::Scaling(2, 2);
    // The scaling is set between push and pop, so the pop has to bring back the identity that was
    // in force before the push.
    ASSERT_EQ(canvas->PushGraphicState(0x20), S_OK);
    canvas->put_Transformation(&scale);
    ASSERT_EQ(canvas->PopGraphicState(), S_OK);
    // It starts as the scaling rather than the identity, so a getter that leaves its argument
    // alone cannot pass.
    Trelmar::Transformation2D local = scale;
    canvas->get_Transformation(&local);
    EXPECT_EQ(local, Trelmar::Transformation2D());
    // It is no export target: the export calls leave it alone.
    EXPECT_FALSE(QueryAs<IZKRExportCanvas>(canvas.Get()));
}

TEST(InfoCanvasTest, HandsOutTheCallersTrackerOnly) {
    // Without a tracker the canvas does not offer the source interface at all, so a caller sees a
    // failed query, not a null tracker.
    EXPECT_FALSE(QueryAs<IZKRCancelTrackerSource>(InfoCanvas(1, 1, 96.0).Get()));

    ComPtr<ZKR::HostCancelTracker> tracker = ZKR::HostCancelTracker::Create();
    ComPtr<IZKRCanvas> canvas = InfoCanvas(1, 1, 96.0, tracker.Get());
    ComPtr<IZKRCancelTrackerSource> source = QueryAs<IZKRCancelTrackerSource>(canvas.Get());
    ASSERT_TRUE(source);
    ComPtr<ICancelTracker> handed;
    ASSERT_EQ(source->get_CancelTracker(handed.Put()), S_OK);
    // The cast picks the ICancelTracker part of the object, because a class with several bases can
    // have a different address for each of them.
    EXPECT_EQ(handed.Get(), static_cast<ICancelTracker*>(tracker.Get()));
    EXPECT_EQ(source->get_CancelTracker(nullptr), E_POINTER);
}

TEST(InfoCanvasTest, RefusedArguments) {
    ComPtr<IZKRCanvas> canvas;
    EXPECT_EQ(ZKR::CreateInfoCanvas(1, 1, 96.0, nullptr, nullptr), E_POINTER);
    const struct {
        LONG width, height;
        // Each row spoils one argument of a call that is otherwise accepted. NAN needs its own row
        // because every ordered comparison with it is false: a test such as dpi <= 0 would let it
        // through.
        double dpi;
    } bad[] = {{0, 1, 96.0},  {1, -1, 96.0}, {1, 1, 0.0},
               {1, 1, -96.0}, {1, 1, NAN},   {1, 1, INFINITY}};
    for (const auto& b : bad) {
        EXPECT_EQ(ZKR::CreateInfoCanvas(b.width, b.height, b.dpi, nullptr, canvas.Put()),
                  E_INVALIDARG)
            << b.width << " " << b.height << " " << b.dpi;
        EXPECT_FALSE(canvas);
    }
}

TEST(InfoCanvasTest, SeamFailsTheNextCreationOnly) {
    // The failure is kept outside any canvas and is used up by the next creation, so the second
    // call below succeeds. A test that sets it must use it up or withdraw it with S_OK, or it
    // would hit a later creation in the same process.
    ZKR::FailNextInfoCanvas(E_OUTOFMEMORY);
    ComPtr<IZKRCanvas> canvas;
    EXPECT_EQ(ZKR::CreateInfoCanvas(1, 1, 96.0, nullptr, canvas.Put()), E_OUTOFMEMORY);
    EXPECT_FALSE(canvas);
    EXPECT_EQ(ZKR::CreateInfoCanvas(1, 1, 96.0, nullptr, canvas.Put()), S_OK);
    EXPECT_TRUE(canvas);

    ZKR::FailNextInfoCanvas(E_ACCESSDENIED);
    ZKR::FailNextInfoCanvas(S_OK);  // withdrawn before it was used
    EXPECT_EQ(ZKR::CreateInfoCanvas(1, 1, 96.0, nullptr, canvas.Put()), S_OK);
}

}  // namespace
