/*
 * Keeps one resource table per module handle in a process-wide list and answers lookups from it. A
 * mutex guards the list during registration, removal and search, but not the use of what a search
 * returns. An HRSRC is a pointer straight into the module's own table, which LoadResource and
 * SizeofResource read without the lock, so the table must stay in place while such handles are in
 * use.
 */
#include "com/Resource.h"

#include <mutex>
#include <vector>

namespace {

struct Table {
    HMODULE module;
    const zolt::ModuleResource* entries;
    size_t count;
};

// A function-local static is built on first use, so modules may register during static
// initialisation.
std::mutex& TablesLock() {
    static std::mutex lock;
    return lock;
}

std::vector<Table>& Tables() {
    static std::vector<Table> tables;
    return tables;
}

// The loop also stops at the end of the shorter string, where the final comparison tells a prefix
// from a full match.
bool SameType(const WCHAR* a, const WCHAR* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

}  // namespace

namespace zolt {

void RegisterModuleResources(HMODULE module, const ModuleResource* table, size_t count) {
    std::lock_guard<std::mutex> hold(TablesLock());
    for (Table& t : Tables())
        if (t.module == module) {
            t.entries = table;
            t.count = count;
            return;
        }
    Tables().push_back({module, table, count});
}

void UnregisterModuleResources(HMODULE module) {
    std::lock_guard<std::mutex> hold(TablesLock());
    auto& tables = Tables();
    for (auto it = tables.begin(); it != tables.end(); ++it)
        if (it->module == module) {
            tables.erase(it);
            return;
        }
}

}  // namespace zolt

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    if (!module || !name || !type || !IS_INTRESOURCE(name) || IS_INTRESOURCE(type))
        return nullptr;
    // The name is not a pointer to text here; its low 16 bits are the id itself.
    const WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    std::lock_guard<std::mutex> hold(TablesLock());
    for (const Table& t : Tables()) {
        if (t.module != module)
            continue;
        for (size_t i = 0; i < t.count; ++i)
            if (t.entries[i].id == id && SameType(t.entries[i].type, type))
                return reinterpret_cast<HRSRC>(const_cast<zolt::ModuleResource*>(&t.entries[i]));
    }
    return nullptr;
}

HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource) {
    if (!resource)
        return nullptr;
    return const_cast<BYTE*>(reinterpret_cast<const zolt::ModuleResource*>(resource)->data);
}

DWORD SizeofResource(HMODULE /*module*/, HRSRC resource) {
    return resource ? reinterpret_cast<const zolt::ModuleResource*>(resource)->size : 0;
}

void* LockResource(HGLOBAL data) {
    return data;
}
