/*
 * Answers questions about a canvas by testing bits of its device kind. Each predicate builds a
 * mask for HasDeviceBits, which reads the kind afresh on every call, so no answer is cached.
 * AvoidDuplicateClipPath stands apart: it asks the canvas for the export interface and does not
 * look at the bits.
 */
#include "symbols/ExportCanvas.h"

#include "com/ComPtr.h"
#include "engine/canvas/IZKRDeviceSettings.h"
#include "engine/export/IZKRExportCanvas.h"

namespace ZKR {

namespace {

// Whether the canvas's device kind has every bit of `wanted`; a canvas
// without device settings, or whose settings fail, has none.
bool HasDeviceBits(IZKRCanvas* canvas, LONG wanted) {
    if (!canvas)
        return false;
    ComPtr<IZKRDeviceSettings> settings;
    if (FAILED(canvas->get_DeviceSettings(settings.Put())) || !settings)
        return false;
    LONG kind = 0;
    if (FAILED(settings->get_DeviceKind(&kind)))
        return false;
    // Extra bits do no harm but a missing one fails: wanted 0x300 matches kind 0x700 and not
    // 0x100.
    return (kind & wanted) == wanted;
}

}  // namespace

bool IsExportCanvas(IZKRCanvas* canvas, bool vectorOutput, bool markerFills, bool markerObjects) {
    // The export bit is in the mask whatever is asked, so a kind of 0x200 alone fails even when
    // only vector output is wanted.
    LONG wanted = zoltZKRDeviceExport;
    if (vectorOutput)
        wanted |= zoltZKRDeviceExportVector;
    if (markerFills)
        wanted |= zoltZKRDeviceExportMarkerFills;
    if (markerObjects)
        wanted |= zoltZKRDeviceExportMarkerObjects;
    return HasDeviceBits(canvas, wanted);
}

bool IsKVWExport(IZKRCanvas* canvas) {
    return HasDeviceBits(canvas, zoltZKRDeviceKVWExport);
}

bool IsExportMarkerAsXObject(IZKRCanvas* canvas) {
    return HasDeviceBits(canvas, zoltZKRDeviceExport | zoltZKRDeviceExportMarkerObjects);
}

bool IsExportConvertMarkerToPolygon(IZKRCanvas* canvas) {
    return HasDeviceBits(canvas, zoltZKRDeviceExport | zoltZKRDeviceExportMarkerPolygons);
}

bool IsInformationCanvas(IZKRCanvas* canvas) {
    return HasDeviceBits(canvas, zoltZKRDeviceInformation);
}

HRESULT AvoidDuplicateClipPath(IZKRCanvas* canvas) {
    if (canvas == nullptr)
        return E_POINTER;
    const ComPtr<IZKRExportCanvas> exporter = QueryAs<IZKRExportCanvas>(canvas);
    return exporter ? exporter->AvoidDuplicateClipPath() : S_FALSE;
}

}  // namespace ZKR
