// Creation by class identifier of the marker doubles, so that painting ops
// and collections can load and clone them. Every double's Create registers
// the classes once for the life of the process; a test that loads a stream
// before making any double calls RegisterTestMarkerClasses itself.
#pragma once

#include "com/Guid.h"

namespace ZKRTest {

ZOLT_DEFINE_GUID(CLSID_SquareMarker, "1CF695F0-9648-4860-A1D8-40013D3F7672");

void RegisterTestMarkerClasses();

}  // namespace ZKRTest
