// One graphic's place in a snap cache page: its estimated bounds and the
// position of its stored copy in the page's graphic list.
#pragma once

#include <cstdint>

#include "trelmar/DRect.h"

namespace ZKR {

struct SnapCacheBox {
    Trelmar::DRect box;
    uint64_t index = 0;
};

}  // namespace ZKR
