/*
 * Stores record pointers in a fixed array of buckets and finds them by identifier. Insert and Find
 * probe in the same order, from the start bucket to the end and then from 0, and Find relies on
 * that: as records are never removed, the first empty bucket proves the identifier absent.
 */
#include "module/ObjectMapHash.h"

#include <algorithm>
#include <bit>

namespace zolt {

size_t ObjectMapHash::BucketCountFor(size_t records) {
    // Six records give 12, rounded up to 16; 46 give 92, rounded up to 128. At least half the
    // buckets stay free, which keeps probe runs short.
    return std::max<size_t>(16, std::bit_ceil(2 * records));
}

// The count must be a power of two because StartBucket masks with count - 1. With 12 buckets the
// mask would be 11, binary 1011, and bucket 4 could never be a start.
ObjectMapHash::ObjectMapHash(size_t bucketCount) : m_buckets(bucketCount, nullptr) {}

bool ObjectMapHash::Insert(ObjectMapEntry* entry) {
    const size_t start = StartBucket(*entry->pclsid);
    for (size_t i = start; i < m_buckets.size(); ++i) {
        if (m_buckets[i] == nullptr) {
            m_buckets[i] = entry;
            return true;
        }
    }
    // With 16 buckets and Data1 = 0x2F the start is 15; if that is taken, the search goes on at
    // bucket 0.
    for (size_t i = 0; i < start; ++i) {
        if (m_buckets[i] == nullptr) {
            m_buckets[i] = entry;
            return true;
        }
    }
    return false;
}

ObjectMapEntry* ObjectMapHash::Find(REFCLSID clsid) const {
    const size_t start = StartBucket(clsid);
    // Null from `scan` has two meanings, so `stop` tells them apart: set at an empty bucket, where
    // the search is over, and left false when the range ran out and the wrapped part is still to
    // be searched.
    auto scan = [&](size_t from, size_t to, bool* stop) -> ObjectMapEntry* {
        for (size_t i = from; i < to; ++i) {
            ObjectMapEntry* entry = m_buckets[i];
            if (entry == nullptr) {
                *stop = true;
                return nullptr;
            }
            if (*entry->pclsid == clsid)
                return entry;
        }
        return nullptr;
    };
    bool stop = false;
    if (ObjectMapEntry* found = scan(start, m_buckets.size(), &stop))
        return found;
    if (stop)
        return nullptr;
    // In a full table no empty bucket ends the search, but the range does: each bucket is looked
    // at once at most.
    return scan(0, start, &stop);
}

// Compares record addresses, not identifiers, and looks through all buckets, so it does not depend
// on the probe order.
ptrdiff_t ObjectMapHash::BucketOf(const ObjectMapEntry* entry) const {
    const auto it = std::find(m_buckets.begin(), m_buckets.end(), entry);
    return it == m_buckets.end() ? -1 : it - m_buckets.begin();
}

}  // namespace zolt
