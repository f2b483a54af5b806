// The example host: loads libzoltOstrivel.so the way a host application
// does, registers its classes in a registry file under the build folder,
// asks it for class factories, creates the objects that are available and
// reports what it did at every step.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "com/ComPtr.h"
#include "com/OleAuto.h"
#include "com/Registry.h"
#include "com/RegistryKey.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IClassID.h"
#include "ostrivel/IZKRSymbolProfiler.h"
#include "ostrivel/Module.h"

namespace {

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string Hex(HRESULT hr) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

struct Demo {
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    DllRegisterServerFn registerServer = nullptr;
    DllRegisterServerFn unregisterServer = nullptr;
    int failures = 0;

    void Check(bool ok, const char* what) {
        if (!ok) {
            std::printf("  FAILED: %s\n", what);
            ++failures;
        }
    }

    // Asks the module for one class's factory and, when it has one, makes an
    // object and prints what the object says about its class.
    void TryClass(const char* label, REFCLSID clsid) {
        ComPtr<IClassFactory> factory;
        const HRESULT hr = getClassObject(clsid, iid_of<IClassFactory>(), factory.PutVoid());
        if (hr == CLASS_E_CLASSNOTAVAILABLE) {
            std::printf("  %-26s no factory yet (CLASS_E_CLASSNOTAVAILABLE)\n", label);
            return;
        }
        if (FAILED(hr)) {
            std::printf("  %-26s DllGetClassObject failed: %s\n", label, Hex(hr).c_str());
            ++failures;
            return;
        }
        ComPtr<IUnknown> object;
        const HRESULT created =
            factory->CreateInstance(nullptr, iid_of<IUnknown>(), object.PutVoid());
        if (FAILED(created)) {
            std::printf("  %-26s CreateInstance failed: %s\n", label, Hex(created).c_str());
            ++failures;
            return;
        }
        ComPtr<IClassID> classId = object.As<IClassID>();
        CLSID reported{};
        zolt::Bstr progId;
        if (!classId || FAILED(classId->GetCLSID(&reported)) ||
            FAILED(classId->GetProgID(progId.Put()))) {
            std::printf("  %-26s created, but its class identity could not be read\n", label);
            ++failures;
            return;
        }
        std::printf("  %-26s created: class identifier %s, programmatic name %s\n", label,
                    zolt::FormatGuid(reported).c_str(), Narrow(progId.View()).c_str());
        Check(reported == clsid, "the object reports its own class identifier");
    }
};

}  // namespace

int main() {
    // The registry file must be named before the platform first reads it.
    setenv("ZOLT_REGISTRY", ZOLT_DEMO_REGISTRY, 1);
    std::printf("zoltOstrivel example host\n");
    std::printf("registry file: %s\n", ZOLT_DEMO_REGISTRY);

    void* module = dlopen(ZOLT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::printf("could not load %s: %s\n", ZOLT_MODULE_PATH, dlerror());
        return 1;
    }
    std::printf("loaded %s\n", ZOLT_MODULE_PATH);

    Demo demo;
    demo.getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(module, "DllGetClassObject"));
    demo.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(module, "DllCanUnloadNow"));
    demo.registerServer =
        reinterpret_cast<DllRegisterServerFn>(dlsym(module, "zoltDllRegisterServer"));
    demo.unregisterServer =
        reinterpret_cast<DllRegisterServerFn>(dlsym(module, "zoltDllUnregisterServer"));
    if (!demo.getClassObject || !demo.canUnloadNow || !demo.registerServer ||
        !demo.unregisterServer) {
        std::printf("the module lacks one of its exports\n");
        return 1;
    }

    const HRESULT registered = demo.registerServer();
    std::printf("zoltDllRegisterServer: %s\n",
                registered == S_OK ? "S_OK" : Hex(registered).c_str());
    demo.Check(registered == S_OK, "registration");
    {
        zolt::RegistryKey key;
        std::u16string progId;
        const std::u16string path =
            u"CLSID\\" + zolt::FormatGuidW(CLSID_ZKRSymbolProfiler) + u"\\ProgID";
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) ==
                ERROR_SUCCESS &&
            zolt::registry::ReadString(key.Get(), nullptr, &progId) == ERROR_SUCCESS)
            std::printf("  HKCR\\%s = %s\n", Narrow(path).c_str(), Narrow(progId).c_str());
        else
            demo.Check(false, "the profiler's programmatic name is registered");
    }

    std::printf("DllCanUnloadNow before creating objects: %s\n",
                demo.canUnloadNow() == S_OK ? "S_OK" : "S_FALSE");
    std::printf("asking for class factories:\n");
    demo.TryClass("ZKRSymbolProfiler", CLSID_ZKRSymbolProfiler);
    demo.TryClass("ZKRColorArray", CLSID_ZKRColorArray);
    demo.TryClass("FiguronWrapper", CLSID_FiguronWrapper);
    demo.TryClass("ZKRSimpleFillOp", CLSID_ZKRSimpleFillOp);
    demo.TryClass("ZKRPaintSymbol", CLSID_ZKRPaintSymbol);
    demo.TryClass("ZKRSimpleMarkerSymbol", CLSID_ZKRSimpleMarkerSymbol);
    demo.TryClass("ZKRTextPainter", CLSID_ZKRTextPainter);

    {
        ComPtr<IClassFactory> factory;
        ComPtr<IZKRSymbolProfiler> profiler;
        if (SUCCEEDED(demo.getClassObject(CLSID_ZKRSymbolProfiler, iid_of<IClassFactory>(),
                                          factory.PutVoid())) &&
            SUCCEEDED(factory->CreateInstance(nullptr, iid_of<IZKRSymbolProfiler>(),
                                              profiler.PutVoid()))) {
            const HRESULT hr = profiler->put_DrawEnabled(VARIANT_TRUE);
            std::printf("profiler: draw switch set on (%s)\n",
                        hr == S_OK ? "S_OK" : Hex(hr).c_str());
            const HRESULT whileAlive = demo.canUnloadNow();
            std::printf("DllCanUnloadNow while the profiler is alive: %s\n",
                        whileAlive == S_OK ? "S_OK" : "S_FALSE");
            demo.Check(whileAlive == S_FALSE, "the module stays while an object lives");
        } else {
            demo.Check(false, "creating the profiler");
        }
    }
    const HRESULT afterRelease = demo.canUnloadNow();
    std::printf("DllCanUnloadNow after releasing everything: %s\n",
                afterRelease == S_OK ? "S_OK" : "S_FALSE");
    demo.Check(afterRelease == S_OK, "the module may unload once everything is released");

    dlclose(module);
    std::printf("unloaded the module; the registration stays in %s\n", ZOLT_DEMO_REGISTRY);
    if (demo.failures == 0)
        std::printf("done: every step succeeded\n");
    else
        std::printf("done: %d step(s) failed\n", demo.failures);
    return demo.failures == 0 ? 0 : 1;
}
