// The resource table compiled into the module.
#pragma once

#include <cstddef>

#include "com/Resource.h"

namespace zolt {

const ModuleResource* ModuleResources(size_t* count);

}  // namespace zolt
