// The symbol support library's export test: whether a canvas writes an
// export (a file or a print job) rather than showing pixels, and what the
// exporter can keep.
//
// A canvas tells it through its device settings' device kind
// (IZKRDeviceSettings::get_DeviceKind): the export bit, and beside it the
// exporter's capability bits.
#pragma once

#include "engine/canvas/IZKRCanvas.h"

enum zoltZKRExportDeviceBits : LONG {
    zoltZKRDeviceExport = 0x100,               // the canvas exports
    zoltZKRDeviceExportVector = 0x200,         // it keeps vector shapes (not only pixels)
    zoltZKRDeviceExportMarkerFills = 0x400,    // it keeps markers drawn as fills
    zoltZKRDeviceExportMarkerObjects = 0x800,  // it keeps markers as reusable objects
};

namespace ZKR {

// True when the canvas exports and has every capability asked for. A canvas
// without device settings, or whose settings fail, does not export.
bool IsExportCanvas(IZKRCanvas* canvas, bool vectorOutput, bool markerFills, bool markerObjects);

}  // namespace ZKR
