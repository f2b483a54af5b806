// The module's object table and the helpers that fill a record array from
// class records (tests build small tables the same way).
#pragma once

#include <span>

#include "base/ClassFactory.h"
#include "module/ObjectMap.h"
#include "module/ObjectMapEntry.h"

namespace zolt {

constexpr size_t kModuleClassCount = 46;

// What the table states of one class.
struct ClassRecord {
    const CLSID* clsid;
    const OLECHAR* className;
    ThreadingModel threadingModel;
    Aggregation aggregation;
    const CATID* categories[2];
    ClassFactoryMaker makeFactory;  // null: the class is not available yet
};

// Fills `entries[0..count)` from the records, each with a new factory when
// the class is available, and clears `entries[count]`, the terminating record.
void FillObjectTable(const ClassRecord* records, size_t count, ObjectMapEntry* entries);
// Releases the factories from the last record to the first and clears each record.
void ClearObjectTable(ObjectMapEntry* entries, size_t count);

// The 46 class records in table order.
std::span<const ClassRecord> ModuleClassRecords();
// The module's records, as filled at load, with the terminating record.
ObjectMapEntry* ModuleObjectMapEntries();
ObjectMap& ModuleObjectMap();

}  // namespace zolt
