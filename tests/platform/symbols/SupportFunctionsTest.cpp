// The path hit test and the export test of the symbol support library.
#include <gtest/gtest.h>

#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "symbols/ExportCanvas.h"
#include "symbols/HitTestPath.h"

namespace {

// A square with one corner at the origin, so a point is inside when both its coordinates lie
// between 0 and size.
ComPtr<IZKRPath> Square(double size) {
    ComPtr<IZKRPath> path;
    zolt::engine::CreatePath(nullptr, path.Put());
    const Trelmar::DRect r(0, 0, size, size);
    path->Query74(&r);
    return path;
}

TEST(HitTestPathTest, AreaAndToleranceInDeviceUnits) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRPath> square = Square(10);
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so the first check passes only if the call
    // writes the result.
    VARIANT_BOOL hit = 7;
    const Trelmar::DPoint inside(5, 5);
    EXPECT_EQ(ZKR::HitTestPath(&inside, 0.0, canvas.Get(), square.Get(), true, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    const Trelmar::DPoint near(10.5, 5);
    // A miss returns S_FALSE, which is a success code too, so callers have to compare with S_OK or
    // read the result. The point lies 0.5 outside the edge; the tolerance of 1.0 in the next call
    // takes it in.
    EXPECT_EQ(ZKR::HitTestPath(&near, 0.0, canvas.Get(), square.Get(), true, &hit), S_FALSE);
    EXPECT_EQ(hit, VARIANT_FALSE);
    EXPECT_EQ(ZKR::HitTestPath(&near, 1.0, canvas.Get(), square.Get(), true, &hit), S_OK);

    // In geometry units the canvas transformation maps the path first.
    canvas->Transformations().local = Trelmar::Transformation2D::Scaling(3, 3);
    // Scaled by 3 the square reaches to 30 and covers (25, 25). Taken as device units already, it
    // ends at 10 and the same point misses.
    const Trelmar::DPoint far(25, 25);
    EXPECT_EQ(ZKR::HitTestPath(&far, 0.0, canvas.Get(), square.Get(), false, &hit), S_OK);
    EXPECT_EQ(ZKR::HitTestPath(&far, 0.0, canvas.Get(), square.Get(), true, &hit), S_FALSE);
    Trelmar::DRect bounds;
    square->QueryBounds(&bounds);
    EXPECT_EQ(bounds, Trelmar::DRect(0, 0, 10, 10)) << "the caller's path is not changed";

    EXPECT_EQ(ZKR::HitTestPath(nullptr, 0.0, canvas.Get(), square.Get(), true, &hit), E_POINTER);
    EXPECT_EQ(ZKR::HitTestPath(&far, 0.0, canvas.Get(), square.Get(), true, nullptr), E_POINTER);
}

TEST(ExportCanvasTest, ExportBitAndCapabilitiesFromTheDeviceKind) {
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    struct Case {
        LONG kind;
        bool vector, fills, objects;
        bool exports;
    };
    // A canvas exports when the export bit is set and each requested capability has its own bit as
    // well. Asking for all three with only the vector and marker fill bits set fails, because the
    // marker object bit is missing.
    const Case cases[] = {
        {0, false, false, false, false},
        {17, false, false, false, false},  // a device kind without the export bit
        {zoltZKRDeviceExport, false, false, false, true},
        {zoltZKRDeviceExport, true, false, false, false},
        {zoltZKRDeviceExport | zoltZKRDeviceExportVector, true, false, false, true},
        {zoltZKRDeviceExport | zoltZKRDeviceExportMarkerFills, false, true, false, true},
        {zoltZKRDeviceExport | zoltZKRDeviceExportVector | zoltZKRDeviceExportMarkerFills, true,
         true, true, false},
        {zoltZKRDeviceExport | zoltZKRDeviceExportVector | zoltZKRDeviceExportMarkerFills |
             zoltZKRDeviceExportMarkerObjects,
         true, true, true, true},
        {zoltZKRDeviceExportVector, true, false, false, false},  // capabilities alone do not export
    };
    for (const Case& c : cases) {
        canvas->DeviceSettings().deviceKind = c.kind;
        EXPECT_EQ(ZKR::IsExportCanvas(canvas.Get(), c.vector, c.fills, c.objects), c.exports)
            << c.kind;
    }
    canvas->DeviceSettings().deviceKind = zoltZKRDeviceExport;
    // The device kind still has the export bit, but the canvas no longer hands out the settings it
    // is read from, so the answer is no. This comes last because the canvas is shared by all the
    // cases above.
    canvas->OfferDeviceSettings(false);
    EXPECT_FALSE(ZKR::IsExportCanvas(canvas.Get(), false, false, false));
    EXPECT_FALSE(ZKR::IsExportCanvas(nullptr, false, false, false));
}

}  // namespace
