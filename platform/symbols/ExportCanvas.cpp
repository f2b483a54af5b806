#include "symbols/ExportCanvas.h"

#include "com/ComPtr.h"
#include "engine/canvas/IZKRDeviceSettings.h"

namespace ZKR {

bool IsExportCanvas(IZKRCanvas* canvas, bool vectorOutput, bool markerFills, bool markerObjects) {
    if (!canvas)
        return false;
    ComPtr<IZKRDeviceSettings> settings;
    if (FAILED(canvas->get_DeviceSettings(settings.Put())) || !settings)
        return false;
    LONG kind = 0;
    if (FAILED(settings->get_DeviceKind(&kind)))
        return false;
    LONG wanted = zoltZKRDeviceExport;
    if (vectorOutput)
        wanted |= zoltZKRDeviceExportVector;
    if (markerFills)
        wanted |= zoltZKRDeviceExportMarkerFills;
    if (markerObjects)
        wanted |= zoltZKRDeviceExportMarkerObjects;
    return (kind & wanted) == wanted;
}

}  // namespace ZKR
