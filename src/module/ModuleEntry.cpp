/*
 * Sets the module up at load and answers class factory and unload requests from an object table.
 * Process attach stores the module handle, registers the resources, chooses where they load from
 * and then registers ModuleGetClassObject as class provider; detach takes the provider away first.
 * Both requests go through a variant that takes any ObjectMap and initializes it before use, so
 * the first request builds the lookup structures.
 */
#include "module/ModuleEntry.h"

#include "base/ModuleObjectCount.h"
#include "base/ResourceModule.h"
#include "com/ComPtr.h"
#include "com/Instance.h"
#include "module/ObjectTable.h"
#include "module/resources/ModuleResources.h"
#include "qoncore/Locale.h"

namespace zolt {

namespace {
HINSTANCE g_module = nullptr;
}  // namespace

BOOL DllMain(HINSTANCE instance, DWORD reason, void* /*reserved*/) {
    switch (reason) {
        case DLL_PROCESS_ATTACH: {
            // Asks the system to leave out thread attach and detach calls, for which the switch
            // has no work.
            DisableThreadLibraryCalls(instance);
            g_module = instance;
            {
                size_t count = 0;
                const ModuleResource* resources = ModuleResources(&count);
                RegisterModuleResources(instance, resources, count);
            }
            HINSTANCE localized = ZOLTLocale::LoadLocalizedRes(instance);
            SetResourceModule(localized != nullptr ? localized : instance);
            RegisterClassProvider(&ModuleGetClassObject);
            break;
        }
        case DLL_PROCESS_DETACH:
            UnregisterClassProvider(&ModuleGetClassObject);
            UnregisterModuleResources(g_module);
            // Only a separate localized module is freed; when the resources come from this module,
            // the handle is its own and was not loaded here.
            if (ResourceModule() != g_module)
                FreeLibrary(ResourceModule());
            // Keeps ResourceModule() from handing out the handle just freed.
            SetResourceModule(g_module);
            break;
        default:
            break;
    }
    return TRUE;
}

HINSTANCE ModuleHandle() {
    return g_module;
}

HRESULT GetClassObjectFrom(ObjectMap& map, REFCLSID clsid, REFIID iid, void** ppv) {
    map.Initialize();
    const ObjectMapEntry* entry = map.Find(clsid);
    // An unknown class and a known one whose record has no factory get the same answer.
    if (entry == nullptr || entry->pFactory == nullptr)
        return CLASS_E_CLASSNOTAVAILABLE;
    // The caller receives its own reference from QueryInterface; the table keeps the one it owns.
    return entry->pFactory->QueryInterface(iid, ppv);
}

HRESULT CanUnloadNowFrom(ObjectMap& map) {
    map.Initialize();
    for (ObjectMapEntry* entry : map.UnloadList()) {
        if (entry->pFactory == nullptr)
            continue;
        // The factories are told before the count is read, so objects they let go of in
        // OnUnloadQuery no longer hold the module. Factories without the interface are passed
        // over.
        if (ComPtr<IZOLTUnloadNotify> notify = QueryAs<IZOLTUnloadNotify>(entry->pFactory))
            notify->OnUnloadQuery();
    }
    return ModuleObjectCount() > 0 ? S_FALSE : S_OK;
}

HRESULT ModuleGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    return GetClassObjectFrom(ModuleObjectMap(), clsid, iid, ppv);
}

HRESULT ModuleCanUnloadNow() {
    return CanUnloadNowFrom(ModuleObjectMap());
}

}  // namespace zolt
