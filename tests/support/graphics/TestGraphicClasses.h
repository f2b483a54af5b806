// Creation by class identifier of the graphics doubles, so that graphics
// and their collections load and clone them. Every double's Create
// registers the classes once for the life of the process; a test that loads
// a stream before making any double calls RegisterTestGraphicClasses itself.
#pragma once

#include "com/Guid.h"

namespace ZKRTest {

ZOLT_DEFINE_GUID(CLSID_RecordingSymbol, "B3C1E2A0-5D4F-4E61-9A7B-2C8D0E1F3A01");
ZOLT_DEFINE_GUID(CLSID_TestTextPainter, "B3C1E2A0-5D4F-4E61-9A7B-2C8D0E1F3A02");
ZOLT_DEFINE_GUID(CLSID_TestMaterial, "B3C1E2A0-5D4F-4E61-9A7B-2C8D0E1F3A03");
// Identity only: the multilayer marker double is not persistent.
ZOLT_DEFINE_GUID(CLSID_TestMultilayerMarker, "B3C1E2A0-5D4F-4E61-9A7B-2C8D0E1F3A04");

void RegisterTestGraphicClasses();

}  // namespace ZKRTest
