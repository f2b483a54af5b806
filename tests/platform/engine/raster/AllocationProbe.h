// The largest single request made of operator new by this test program
// since the last reset: a loader that refuses a header must not allocate
// what the header claims first.
#pragma once

#include <cstddef>

namespace zolt::test {

void ResetLargestAllocation();
size_t LargestAllocation();

}  // namespace zolt::test
