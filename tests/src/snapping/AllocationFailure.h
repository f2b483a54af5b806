// Makes one allocation of this test program fail: the growth failures of
// the snapping containers are caught inside their operations.
#pragma once

namespace zolt::test {

// After `skip` more successful requests of operator new (any plain form),
// the next one throws std::bad_alloc, or answers null for the nothrow forms;
// later ones succeed.
void FailAllocation(int skip = 0);
// Whether the armed failure has not happened yet (then disarms it).
bool DisarmAllocationFailure();

}  // namespace zolt::test
