// Module handles and module functions.
#pragma once

#include "com/Types.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;
constexpr DWORD MAX_PATH = 260;

namespace zolt {
// The handle of the loaded module (shared object or executable) that holds `address`.
HMODULE ModuleFromAddress(const void* address);
}  // namespace zolt

// Copies the module's full path; returns the characters written without the
// terminator, or 0 on failure, including a path longer than the buffer.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
BOOL DisableThreadLibraryCalls(HMODULE module);
BOOL FreeLibrary(HMODULE module);
