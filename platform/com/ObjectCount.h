// The count of live platform objects (every ComObject), so that tests can
// tell a leaked stream, colour or path as they tell a leaked module object.
#pragma once

#include "com/Types.h"

namespace zolt {

LONG PlatformObjectCount();
void AddPlatformObject();
void RemovePlatformObject();

}  // namespace zolt
