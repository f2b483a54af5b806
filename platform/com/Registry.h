// The registry: a process-wide in-memory tree of keys and typed values,
// optionally kept in the file that ZOLT_REGISTRY names (loaded at first use,
// rewritten atomically after every change).
#pragma once

#include <cstdint>

#include "com/Unknown.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;
using PHKEY = HKEY*;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t{0x80000000u});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001u});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{0x80000002u});

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Key paths are "\"-separated; names compare without regard to ASCII case
// and keep the spelling they were created with. A key name has at most 255
// characters. A handle stays valid after its key is deleted; calls through it
// then fail with ERROR_KEY_DELETED. With ZOLT_REGISTRY set, a change that
// cannot be saved is undone and fails with ERROR_WRITE_FAULT.
LONG RegCreateKeyExW(HKEY parent, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                     REGSAM access, void* security, PHKEY result, DWORD* disposition);
LONG RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
// With data null, reports the size only; a buffer too small gives ERROR_MORE_DATA.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);
// *nameLength: buffer size in characters on entry, characters written (without
// the terminator) on return.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved,
                   LPWSTR keyClass, DWORD* classLength, FILETIME* lastWrite);
// Fails with ERROR_ACCESS_DENIED while the key has sub-keys.
LONG RegDeleteKeyW(HKEY parent, LPCWSTR subKey);
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
LONG RegCloseKey(HKEY key);

namespace zolt::registry {
// Test hooks: forget every key (and reread ZOLT_REGISTRY on next use).
void ResetForTests();
// The access rights a key handle was opened with; 0 for a bad handle.
REGSAM AccessOf(HKEY key);
}  // namespace zolt::registry
