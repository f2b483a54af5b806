// The symbol support library's export test: whether a canvas writes an
// export (a file or a print job) rather than showing pixels, and what the
// exporter can keep.
//
// A canvas tells it through its device settings' device kind
// (IZKRDeviceSettings::get_DeviceKind): the export bit, beside it the
// exporter's capability bits, and the information-canvas bit.
#pragma once

#include "engine/canvas/IZKRCanvas.h"

enum zoltZKRExportDeviceBits : LONG {
    zoltZKRDeviceExport = 0x100,                 // the canvas exports
    zoltZKRDeviceExportVector = 0x200,           // it keeps vector shapes (not only pixels)
    zoltZKRDeviceExportMarkerFills = 0x400,      // it keeps markers drawn as fills
    zoltZKRDeviceExportMarkerObjects = 0x800,    // it keeps markers as reusable objects
    zoltZKRDeviceKVWExport = 0x1000,             // an export of its own kind (alone or with 0x100)
    zoltZKRDeviceExportMarkerPolygons = 0x2000,  // it wants marker glyphs as polygons
    // Not an export: the canvas collects what would be drawn.
    zoltZKRDeviceInformation = 0x4000,
};

namespace ZKR {

// True when the canvas exports and has every capability asked for. A canvas
// without device settings, or whose settings fail, does not export.
bool IsExportCanvas(IZKRCanvas* canvas, bool vectorOutput, bool markerFills, bool markerObjects);

// A canvas of the export kind with bit 0x1000, whether or not it also has
// the export bit.
bool IsKVWExport(IZKRCanvas* canvas);

// An export canvas that keeps markers as objects.
bool IsExportMarkerAsXObject(IZKRCanvas* canvas);
// An export canvas that wants marker glyphs drawn as polygons.
bool IsExportConvertMarkerToPolygon(IZKRCanvas* canvas);
// A canvas that collects what would be drawn (whether or not it exports).
bool IsInformationCanvas(IZKRCanvas* canvas);

// Tells an export canvas that the next group repeats the clip path already
// set, so it writes the path once. S_FALSE on a canvas that does not offer
// the export interface, E_POINTER for a null canvas.
HRESULT AvoidDuplicateClipPath(IZKRCanvas* canvas);

}  // namespace ZKR
