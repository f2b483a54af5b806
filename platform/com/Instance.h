// Instance creation by class identifier. A process-wide table of class
// providers: the module registers its DllGetClassObject at load and removes
// it at unload; the platform registers its own creatable classes.
#pragma once

#include "com/Unknown.h"

using GetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID iid, void** ppv);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL = 0x17;

namespace zolt {
// Adds a provider; providers registered later are asked first. Registering
// one twice has no further effect.
HRESULT RegisterClassProvider(GetClassObjectFn provider);
void UnregisterClassProvider(GetClassObjectFn provider);
}  // namespace zolt

// Asks each provider for the class's factory; REGDB_E_CLASSNOTREG when none has it.
// A provider that does not know the class answers CLASS_E_CLASSNOTAVAILABLE
// (or REGDB_E_CLASSNOTREG) and the next is asked; any other failure is the
// result. Only in-process contexts find classes.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID iid, void** ppv);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** ppv);

template <class T>
HRESULT CreateInstanceAs(REFCLSID clsid, T** ppv, IUnknown* outer = nullptr) {
    return CoCreateInstance(clsid, outer, CLSCTX_INPROC_SERVER, iid_of<T>(),
                            reinterpret_cast<void**>(ppv));
}
