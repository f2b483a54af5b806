// The six exported entry points of libzoltOstrivel.so and the load-time
// initialiser that stands in for the loader's DLL entry call. This file is
// built into the shared module only, linked after every other object so that
// the process attach runs after all static initialisers of the module; the
// process detach runs at unload before the module's exit-time clean-ups.
#include "module/ModuleEntry.h"
#include "module/ObjectTable.h"
#include "module/Registration.h"
#include "ostrivel/Module.h"

#define ZOLT_EXPORT extern "C" __attribute__((visibility("default")))

ZOLT_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    return zolt::ModuleGetClassObject(clsid, iid, ppv);
}

ZOLT_EXPORT HRESULT DllCanUnloadNow() {
    return zolt::ModuleCanUnloadNow();
}

ZOLT_EXPORT HRESULT DllRegisterServer() {
    return S_OK;
}

ZOLT_EXPORT HRESULT DllUnregisterServer() {
    return S_OK;
}

ZOLT_EXPORT HRESULT zoltDllRegisterServer() {
    return zolt::RegisterServer(zolt::ModuleObjectMapEntries(), zolt::ModuleHandle());
}

ZOLT_EXPORT HRESULT zoltDllUnregisterServer() {
    return zolt::UnregisterServer(zolt::ModuleObjectMapEntries());
}

namespace {

HINSTANCE ThisModule() {
    return zolt::ModuleFromAddress(reinterpret_cast<const void*>(&DllGetClassObject));
}

__attribute__((constructor)) void ModuleProcessAttach() {
    zolt::DllMain(ThisModule(), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void ModuleProcessDetach() {
    zolt::DllMain(ThisModule(), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
