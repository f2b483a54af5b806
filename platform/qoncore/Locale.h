// Localized resource modules.
#pragma once

#include "com/Module.h"

namespace ZOLTLocale {

// The localized resource module for `module`, or null when there is none;
// callers then load resources from `module` itself. No localized resource
// modules are installed here, so the answer is always null.
HINSTANCE LoadLocalizedRes(HINSTANCE module);

}  // namespace ZOLTLocale
