// The marker export tests of the symbol support library answer by the bits
// of the canvas's device kind.
#include <gtest/gtest.h>

#include "engine/canvas/ReferenceCanvas.h"
#include "symbols/ExportCanvas.h"

namespace {

// Checks the support library's questions about what kind of device a canvas draws to. The tests
// write a bit word straight into the reference canvas's device settings and compare the answers;
// withholding the settings or passing no canvas must make the answers false. The last test turns
// from bits to interfaces: AvoidDuplicateClipPath depends on whether the canvas offers its export
// interface.
TEST(ExportKindsTest, MarkerExportTestsAnswerByDeviceKindBits) {
    struct Case {
        const char* label;
        LONG kind;
        bool markerObjects, markerPolygons, information;
    };
    // The two marker bits count only together with the export bit, as the row without it shows.
    // The information bit needs no partner and is not disturbed by the export bit.
    const Case cases[] = {
        {"screen canvas", 0, false, false, false},
        {"export without the bits", zoltZKRDeviceExport | zoltZKRDeviceExportVector, false, false,
         false},
        {"export keeping marker objects", zoltZKRDeviceExport | zoltZKRDeviceExportMarkerObjects,
         true, false, false},
        {"export wanting marker polygons", zoltZKRDeviceExport | zoltZKRDeviceExportMarkerPolygons,
         false, true, false},
        {"export with both",
         zoltZKRDeviceExport | zoltZKRDeviceExportMarkerObjects | zoltZKRDeviceExportMarkerPolygons,
         true, true, false},
        {"the bits without export",
         zoltZKRDeviceExportMarkerObjects | zoltZKRDeviceExportMarkerPolygons, false, false, false},
        {"information canvas", zoltZKRDeviceInformation, false, false, true},
        {"exporting information canvas", zoltZKRDeviceInformation | zoltZKRDeviceExport, false,
         false, true},
        {"0x1000 is none of them", zoltZKRDeviceExport | zoltZKRDeviceKVWExport, false, false,
         false},
    };
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ASSERT_TRUE(canvas);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Assigns the whole word, so no bit of an earlier row is left on the shared canvas.
        canvas->DeviceSettings().deviceKind = c.kind;
        EXPECT_EQ(ZKR::IsExportMarkerAsXObject(canvas.Get()), c.markerObjects);
        EXPECT_EQ(ZKR::IsExportConvertMarkerToPolygon(canvas.Get()), c.markerPolygons);
        EXPECT_EQ(ZKR::IsInformationCanvas(canvas.Get()), c.information);
    }
    // Without device settings, or without a canvas, none holds.
    canvas->DeviceSettings().deviceKind = ~0;
    // The kind has just been set to all ones, so a false below can only come from the settings
    // being withheld.
    canvas->OfferDeviceSettings(false);
    EXPECT_FALSE(ZKR::IsExportMarkerAsXObject(canvas.Get()));
    EXPECT_FALSE(ZKR::IsExportConvertMarkerToPolygon(canvas.Get()));
    EXPECT_FALSE(ZKR::IsInformationCanvas(canvas.Get()));
    EXPECT_FALSE(ZKR::IsExportMarkerAsXObject(nullptr));
    EXPECT_FALSE(ZKR::IsExportConvertMarkerToPolygon(nullptr));
    EXPECT_FALSE(ZKR::IsInformationCanvas(nullptr));
}

TEST(ExportKindsTest, TheKVWExportIsBit0x1000AloneOrWithTheExportBit) {
    // The KVW bit alone does not make a canvas an export canvas, and the export bit alone does not
    // make it a KVW export. The last row sets every bit except KVW, so the answer cannot come from
    // a neighbouring bit.
    const struct {
        LONG kind;
        bool kvw, export_;
    } cases[] = {
        {0, false, false},
        {zoltZKRDeviceKVWExport, true, false},
        {zoltZKRDeviceKVWExport | zoltZKRDeviceExport, true, true},
        {zoltZKRDeviceExport, false, true},
        {zoltZKRDeviceExport | zoltZKRDeviceExportMarkerObjects |
             zoltZKRDeviceExportMarkerPolygons | zoltZKRDeviceInformation,
         false, true},
        {~zoltZKRDeviceKVWExport, false, true},
    };
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ASSERT_TRUE(canvas);
    for (const auto& c : cases) {
        canvas->DeviceSettings().deviceKind = c.kind;
        EXPECT_EQ(ZKR::IsKVWExport(canvas.Get()), c.kvw) << std::hex << c.kind;
        EXPECT_EQ(ZKR::IsExportCanvas(canvas.Get(), false, false, false), c.export_)
            << std::hex << c.kind;
    }
    canvas->DeviceSettings().deviceKind = zoltZKRDeviceKVWExport;
    // The KVW bit stays set while the settings are withheld, so a true here would mean that the
    // bit was read all the same.
    canvas->OfferDeviceSettings(false);
    EXPECT_FALSE(ZKR::IsKVWExport(canvas.Get()));
    EXPECT_FALSE(ZKR::IsKVWExport(nullptr));
}

}  // namespace

namespace {

TEST(ExportKindsTest, AvoidDuplicateClipPathReachesOnlyAnExportInterface) {
    const ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    EXPECT_EQ(ZKR::AvoidDuplicateClipPath(canvas.Get()), S_OK);
    // Comparing the whole log shows that the call was passed on once and that nothing else was
    // recorded.
    EXPECT_EQ(canvas->Calls(), std::vector<std::string>{"Export.AvoidDuplicateClipPath"});
    canvas->ClearCalls();
    canvas->OfferExport(false);
    // A canvas without the export interface is no error: S_FALSE is a success code, so callers
    // that test with FAILED carry on. A null canvas, by contrast, gives E_POINTER, unlike the
    // yes-or-no questions above, which simply answer false.
    EXPECT_EQ(ZKR::AvoidDuplicateClipPath(canvas.Get()), S_FALSE);
    EXPECT_TRUE(canvas->Calls().empty());
    EXPECT_EQ(ZKR::AvoidDuplicateClipPath(nullptr), E_POINTER);
}

}  // namespace
