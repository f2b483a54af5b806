// Open-addressing lookup over the object table's records, keyed by the
// first 32-bit field of the class identifier. It never grows and has no removal.
#pragma once

#include <vector>

#include "module/ObjectMapEntry.h"

namespace zolt {

class ObjectMapHash {
public:
    // The bucket count for `records` records: the smallest power of two that
    // holds twice as many, and at least 16.
    static size_t BucketCountFor(size_t records);

    explicit ObjectMapHash(size_t bucketCount);

    size_t BucketCount() const { return m_buckets.size(); }
    // Takes the first free bucket from the record's start bucket towards the
    // end, then from the start of the array; false when every bucket is taken.
    bool Insert(ObjectMapEntry* entry);
    ObjectMapEntry* Find(REFCLSID clsid) const;
    // The bucket a record landed in, or -1 (tests).
    ptrdiff_t BucketOf(const ObjectMapEntry* entry) const;

private:
    size_t StartBucket(REFCLSID clsid) const { return clsid.Data1 & (m_buckets.size() - 1); }

    std::vector<ObjectMapEntry*> m_buckets;
};

}  // namespace zolt
