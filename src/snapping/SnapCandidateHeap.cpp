#include "snapping/SnapCandidateHeap.h"

#include <cmath>

namespace ZKR {

namespace {

constexpr double c_DistanceTie = 0.0001;

}  // namespace

bool RanksBefore(const SnapCandidate& a, const SnapCandidate& b) {
    if (a.Priority != b.Priority)
        return a.Priority < b.Priority;
    if (std::fabs(a.Distance - b.Distance) >= c_DistanceTie)
        return a.Distance < b.Distance;
    const bool aHasZ = a.HasZ != 0;
    const bool bHasZ = b.HasZ != 0;
    if (aHasZ != bHasZ)
        return aHasZ;
    return aHasZ && a.Z > b.Z;
}

void SnapCandidateHeap::SiftUp(ptrdiff_t hole, const SnapCandidate& value) {
    ptrdiff_t parent = (hole - 1) / 2;
    while (hole > 0 && RanksAfter(m_records[parent], value)) {
        m_records[hole] = m_records[parent];
        hole = parent;
        parent = (hole - 1) / 2;
    }
    m_records[hole] = value;
}

void SnapCandidateHeap::Push(const SnapCandidate& record) {
    m_records.push_back(record);
    const SnapCandidate value = m_records.back();
    SiftUp(static_cast<ptrdiff_t>(m_records.size()) - 1, value);
}

void SnapCandidateHeap::Pop() {
    // The last record leaves the array and later fills the hole the root leaves.
    const SnapCandidate value = m_records.back();
    m_records.pop_back();
    const ptrdiff_t len = static_cast<ptrdiff_t>(m_records.size());
    if (len == 0)
        return;
    // The hole sinks to a leaf: the right child moves up unless it ranks
    // after the left one.
    ptrdiff_t hole = 0;
    ptrdiff_t child = 0;
    while (child < (len - 1) / 2) {
        child = 2 * (child + 1);
        if (RanksAfter(m_records[child], m_records[child - 1]))
            --child;
        m_records[hole] = m_records[child];
        hole = child;
    }
    // A lone left child at the bottom moves up.
    if ((len & 1) == 0 && child == (len - 2) / 2) {
        child = 2 * (child + 1);
        m_records[hole] = m_records[child - 1];
        hole = child - 1;
    }
    SiftUp(hole, value);
}

}  // namespace ZKR
