// The module's entry points behind its exports: the DLL entry, class factory
// lookup, the unload query, and the two module handles other code reads.
#pragma once

#include "base/ResourceModule.h"
#include "com/Module.h"
#include "module/ObjectMap.h"

// Asked of the factories on the unload-notification list by DllCanUnloadNow.
struct IZOLTUnloadNotify : IUnknown {
    virtual void OnUnloadQuery() = 0;
};
ZOLT_DECLARE_IID(IZOLTUnloadNotify, "9673F478-239B-4815-8D15-CA8CB4955D14");

namespace zolt {

// Process attach: keeps the module handle, picks the resource module and
// registers the module's class provider with instance creation; process
// detach undoes it. TRUE for every reason.
BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved);

// The module's own handle and the module resources are loaded from (the
// module itself when there is no localized one); null before the attach.
HINSTANCE ModuleHandle();  // ResourceModule: base/ResourceModule.h

// DllGetClassObject and DllCanUnloadNow over the module's object table.
HRESULT ModuleGetClassObject(REFCLSID clsid, REFIID iid, void** ppv);
HRESULT ModuleCanUnloadNow();

// The same over any object table (tests inject small ones).
HRESULT GetClassObjectFrom(ObjectMap& map, REFCLSID clsid, REFIID iid, void** ppv);
HRESULT CanUnloadNowFrom(ObjectMap& map);

}  // namespace zolt
