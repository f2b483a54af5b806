/*
 * Finds class records by identifier, through a hash for larger tables and by walking the array for
 * small ones. Initialize must run before the unload list is read; Find works earlier too, since
 * without a hash it falls back to the walk. Both ways skip category records and return the first
 * of two records with the same identifier.
 */
#include "module/ObjectMap.h"

#include <new>

namespace zolt {

ObjectMap::ObjectMap(ObjectMapEntry* entries) : m_entries(entries) {}

void ObjectMap::Initialize() {
    if (m_initialised.load(std::memory_order_acquire))
        return;
    QonAutoLock lock(m_lock);
    // Another thread may have finished the work while this one waited for the lock.
    if (m_initialised.load(std::memory_order_relaxed))
        return;

    try {
        size_t records = 0;
        size_t notified = 0;
        for (const ObjectMapEntry* e = m_entries; e->pclsid != nullptr; ++e) {
            ++records;
            if (e->dwUnloadNotify != 0)
                ++notified;
        }
        // Reserving the exact count up front means the later push_back calls never reallocate.
        m_unloadList.reserve(notified);
        m_hash.reset();
        // Five records are still walked; six get BucketCountFor(6) = 16 buckets, and 46 get 128.
        if (records > 5)
            m_hash = std::make_unique<ObjectMapHash>(ObjectMapHash::BucketCountFor(records));
        else
            m_useHash = false;

        for (ObjectMapEntry* e = m_entries; e->pclsid != nullptr; ++e) {
            if (e->dwUnloadNotify != 0)
                m_unloadList.push_back(e);
            if (m_useHash && e->dwIsCategory == 0)
                m_hash->Insert(e);
        }
    } catch (const std::bad_alloc&) {
        // Without memory for the hash the table is walked instead.
        m_hash.reset();
        m_useHash = false;
    }

    // Stored last, with release order: a thread that sees true in the unlocked test above also
    // sees the finished list and hash.
    m_initialised.store(true, std::memory_order_release);
}

ObjectMapEntry* ObjectMap::Find(REFCLSID clsid) const {
    if (m_useHash && m_hash)
        return m_hash->Find(clsid);
    return FindLinear(clsid);
}

ObjectMapEntry* ObjectMap::FindLinear(REFCLSID clsid) const {
    for (ObjectMapEntry* e = m_entries; e->pclsid != nullptr; ++e) {
        if (*e->pclsid == clsid && e->dwIsCategory == 0)
            return e;
    }
    return nullptr;
}

}  // namespace zolt
