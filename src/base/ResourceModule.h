// The module resources are loaded from: the localized resource module, or
// the module itself when there is none. Kept here so that every subsystem
// can reach it; the module's entry sets it at attach and clears it at detach.
#pragma once

#include "com/Module.h"

namespace zolt {

HINSTANCE ResourceModule();
void SetResourceModule(HINSTANCE module);

}  // namespace zolt
