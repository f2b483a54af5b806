// What a host needs to drive the module through its exports: the six entry
// points (C linkage) and their types, for linking or for dlsym.
#pragma once

#include "com/Unknown.h"

// Programmatic names are "zoltOstrivel.<class name>" and "zoltOstrivel.<class name>.1".
inline constexpr const OLECHAR* kZoltProgIdPrefix = u"zoltOstrivel";

using DllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID iid, void** ppv);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

extern "C" {
// The class factory of a class: CLASS_E_CLASSNOTAVAILABLE for an unknown class.
HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv);
// S_FALSE while objects made by the module or factory locks are alive.
HRESULT DllCanUnloadNow();
// Standard registration exports: they do nothing and succeed.
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
// Registers (unregisters) every class of the module in the registry.
HRESULT zoltDllRegisterServer();
HRESULT zoltDllUnregisterServer();
}
