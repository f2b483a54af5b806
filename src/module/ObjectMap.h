// The object table's lookup structures over a record array: the
// unload-notification list and, for more than five records, the
// ObjectMapHash. They are built once, lazily, under the table's lock; the
// module has one instance over its 46 records (ModuleObjectMap), tests make
// their own over small tables.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "module/ObjectMapEntry.h"
#include "module/ObjectMapHash.h"
#include "qoncore/Lock.h"

namespace zolt {

class ObjectMap {
public:
    // `entries` ends with a record whose class identifier is null.
    explicit ObjectMap(ObjectMapEntry* entries);
    ObjectMap(const ObjectMap&) = delete;
    ObjectMap& operator=(const ObjectMap&) = delete;

    // InitializeObjectMap: builds the list and the hash once; safe under
    // concurrent first calls.
    void Initialize();
    // The class record (never a category record) with this identifier.
    ObjectMapEntry* Find(REFCLSID clsid) const;

    ObjectMapEntry* Entries() const { return m_entries; }
    bool UsesHash() const { return m_useHash; }
    const ObjectMapHash* Hash() const { return m_hash.get(); }
    const std::vector<ObjectMapEntry*>& UnloadList() const { return m_unloadList; }

private:
    ObjectMapEntry* FindLinear(REFCLSID clsid) const;

    ObjectMapEntry* m_entries;
    bool m_useHash = true;
    // Declared so that unload frees the hash, then the list, then the lock.
    QonCriticalSection m_lock;
    std::atomic<bool> m_initialised{false};
    std::vector<ObjectMapEntry*> m_unloadList;
    std::unique_ptr<ObjectMapHash> m_hash;
};

}  // namespace zolt
