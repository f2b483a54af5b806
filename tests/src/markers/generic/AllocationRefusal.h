// Makes the next nothrow operator new of a given size in this test program
// answer null, once: how a test reaches the out-of-memory path of a
// constructor.
#pragma once

#include <cstddef>

namespace zolt::test {

void RefuseNextNothrowAllocation(size_t size);
// Whether the armed refusal has been used.
bool RefusalUsed();

}  // namespace zolt::test
