// Module resources: data compiled into a module, found by integer name and
// type string. A module hands its table over once it knows its handle;
// lookups by another handle find nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "com/Module.h"
#include "com/Types.h"

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

// An integer resource name or type as a string pointer (only the low 16
// bits carry the value).
inline LPCWSTR MAKEINTRESOURCEW(WORD id) {
    return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCWSTR name) {
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

namespace zolt {

// One resource: integer name, type string, its bytes.
struct ModuleResource {
    WORD id;
    const WCHAR* type;
    const BYTE* data;
    DWORD size;
};

// Makes the table the module's resources (replacing an earlier one for the
// same handle). The table must outlive the registration.
void RegisterModuleResources(HMODULE module, const ModuleResource* table, size_t count);
void UnregisterModuleResources(HMODULE module);

}  // namespace zolt

// Null when the module has no such resource. Names are integer names; the
// type is a string (compared exactly) or an integer type, which no table holds.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's data handle; null for a null resource.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The size in bytes; 0 for a null resource.
DWORD SizeofResource(HMODULE module, HRSRC resource);
// The first byte of the data; null for a null handle.
void* LockResource(HGLOBAL data);
