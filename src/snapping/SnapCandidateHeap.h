// The candidates of one snap result, kept as a binary heap: element 0 ranks
// first, the children of element i are 2i+1 and 2i+2.
//
// The rank relation treats distances closer than 0.0001 as a tie, and ties
// do not chain, so it is not a strict weak ordering: the standard heap
// algorithms are undefined with it. The sift-up and the pop are written out
// here, step for step as a common standard-library heap makes them, so that
// they are defined for any input and give that library's order.
#pragma once

#include <cstddef>
#include <vector>

#include "ostrivel/SnapCandidate.h"

namespace ZKR {

// Whether `a` ranks before `b`: the smaller priority; then, when the
// distances differ by 0.0001 or more, the smaller distance; within a tie a
// candidate with a z value before one without, and of two with z values the
// larger z. Neither ranks before the other when nothing decides.
bool RanksBefore(const SnapCandidate& a, const SnapCandidate& b);

// The heap's comparator: `a` would sit below `b`.
inline bool RanksAfter(const SnapCandidate& a, const SnapCandidate& b) {
    return RanksBefore(b, a);
}

class SnapCandidateHeap {
public:
    bool Empty() const { return m_records.empty(); }
    size_t Size() const { return m_records.size(); }
    // The first-ranking candidate; the heap must not be empty.
    const SnapCandidate& Top() const { return m_records.front(); }
    // The records in heap order.
    const std::vector<SnapCandidate>& Records() const { return m_records; }

    // Appends and sifts up. Throws std::bad_alloc when the array cannot
    // grow; the heap is then unchanged.
    void Push(const SnapCandidate& record);
    // Removes the first-ranking candidate; the heap must not be empty.
    void Pop();
    // Keeps the storage: the array only grows.
    void Clear() { m_records.clear(); }

private:
    // Moves `value` from the hole at `hole` up while its parent ranks after it.
    void SiftUp(ptrdiff_t hole, const SnapCandidate& value);

    std::vector<SnapCandidate> m_records;
};

}  // namespace ZKR
