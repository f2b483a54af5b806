/*
 * Turns constant class records into the live object table and back: filling gives each available
 * class a factory, which the entry holds until clearing releases it.
 */
#include "module/ObjectTable.h"

namespace zolt {

void FillObjectTable(const ClassRecord* records, size_t count, ObjectMapEntry* entries) {
    for (size_t i = 0; i < count; ++i) {
        const ClassRecord& r = records[i];
        ObjectMapEntry& e = entries[i];
        e = ObjectMapEntry{};
        e.pclsid = r.clsid;
        e.pszClassName = r.className;
        e.pFactory = r.makeFactory ? r.makeFactory(r.aggregation) : nullptr;
        for (size_t c = 0; c < std::size(r.categories); ++c)
            e.pCategories[c] = r.categories[c];
        e.dwThreadingModel = r.threadingModel;
    }
    // The null class name of this record ends the table walks, so `entries` needs room for count +
    // 1 records.
    entries[count] = ObjectMapEntry{};
}

void ClearObjectTable(ObjectMapEntry* entries, size_t count) {
    for (size_t i = count; i-- > 0;) {
        if (entries[i].pFactory != nullptr)
            entries[i].pFactory->Release();
        entries[i] = ObjectMapEntry{};
    }
}

}  // namespace zolt
