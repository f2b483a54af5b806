// The module object count: live objects and helpers made by the module plus
// the class factories' server locks. DllCanUnloadNow reads it.
#pragma once

#include "com/Types.h"

namespace zolt {

LONG ModuleObjectCount();
void IncrementModuleObjectCount();
void DecrementModuleObjectCount();

}  // namespace zolt
