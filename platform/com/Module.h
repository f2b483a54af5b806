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
// The handle of the loaded module (shared object or executable) that holds
// `address`: its load address. Handles hold no reference on the module.
HMODULE ModuleFromAddress(const void* address);
}  // namespace zolt

// Copies the module's full path; returns the characters written without the
// terminator, or 0 on failure, including a path longer than the buffer. A
// null module names the executable.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
BOOL DisableThreadLibraryCalls(HMODULE module);
// TRUE for the handle of a loaded module (there is no reference to give
// back), FALSE for anything else.
BOOL FreeLibrary(HMODULE module);
