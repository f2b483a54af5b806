// The snap system for native in-process callers: a set of ids kept for them.
#pragma once

#include <cstdint>

#include <boost/container/set.hpp>

#include "com/Unknown.h"

namespace Ostrivel {

// Plain results, no result codes. Nothing in the system reads the set.
struct ICPPZKRSnapSystem2D : IUnknown {
    // Replaces the snap system's set by a copy of `ids`.
    virtual void SetIdSet(const boost::container::set<int64_t>& ids) = 0;  // 3
    virtual boost::container::set<int64_t> GetIdSet() = 0;                 // 4
};

}  // namespace Ostrivel
ZOLT_DECLARE_IID(Ostrivel::ICPPZKRSnapSystem2D, "36C6C950-9476-4CE5-A33B-E1F404409568");
