// The registry path mapping lives with the framework core, where every
// subsystem that reads the registry reaches it.
#pragma once

#include "qoncore/RegistryPath.h"
