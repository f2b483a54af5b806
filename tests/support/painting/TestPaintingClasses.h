// Creation by class identifier of the painting doubles, so that painting
// ops can load them from a stream. Every double's Create registers the
// classes once for the life of the process.
#pragma once

#include "com/Guid.h"

namespace ZKRTest {

ZOLT_DEFINE_GUID(CLSID_TestRectPattern, "6E0D4F30-91C2-4B7A-8D15-3A2F6C7B9E01");
ZOLT_DEFINE_GUID(CLSID_TestCustomPattern, "6E0D4F30-91C2-4B7A-8D15-3A2F6C7B9E02");
ZOLT_DEFINE_GUID(CLSID_TestTiledPattern, "6E0D4F30-91C2-4B7A-8D15-3A2F6C7B9E03");
ZOLT_DEFINE_GUID(CLSID_TestFillEffect, "6E0D4F30-91C2-4B7A-8D15-3A2F6C7B9E04");

void RegisterTestPaintingClasses();

}  // namespace ZKRTest
