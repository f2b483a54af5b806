// Drives libzoltOstrivel.so only through its exports, as a host does: load,
// register, get factories, create the profiler, ask whether it may unload,
// unregister, unload.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "com/ComPtr.h"
#include "com/Instance.h"
#include "com/OleAuto.h"
#include "com/Registry.h"
#include "com/RegistryKey.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IClassID.h"
#include "ostrivel/IZKRSymbolProfiler.h"
#include "ostrivel/Module.h"
#include "qoncore/Assert.h"

namespace {

// The module as a host sees it: a handle and the six exports.
struct LoadedModule {
    // RTLD_NOW binds the library's undefined symbols during the load, so a missing dependency
    // fails here and not at some later call. RTLD_LOCAL keeps its names out of the global scope,
    // so the exports can be reached only through handle. When the load fails the function pointers
    // stay null and Complete() is false.
    LoadedModule() {
        handle = dlopen(ZOLT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
        registerServer = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, "DllRegisterServer"));
        unregisterServer =
            reinterpret_cast<DllRegisterServerFn>(dlsym(handle, "DllUnregisterServer"));
        zoltRegister =
            reinterpret_cast<DllRegisterServerFn>(dlsym(handle, "zoltDllRegisterServer"));
        zoltUnregister =
            reinterpret_cast<DllRegisterServerFn>(dlsym(handle, "zoltDllUnregisterServer"));
    }
    // Gives back this object's one reference. Interface pointers that came from the module must be
    // released first, because their code is unmapped with it.
    ~LoadedModule() {
        if (handle)
            dlclose(handle);
    }
    bool Complete() const {
        return handle && getClassObject && canUnloadNow && registerServer && unregisterServer &&
               zoltRegister && zoltUnregister;
    }

    // The function pointers below are usable only while this handle is open.
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    DllRegisterServerFn registerServer = nullptr;
    DllRegisterServerFn unregisterServer = nullptr;
    DllRegisterServerFn zoltRegister = nullptr;
    DllRegisterServerFn zoltUnregister = nullptr;
};

// Reads the unnamed value of a key under HKEY_CLASSES_ROOT; the null value name selects it. A key
// that cannot be opened and a value that cannot be read both give "<missing>", so a failed
// comparison prints something readable.
std::u16string ReadDefault(const std::u16string& path) {
    zolt::RegistryKey key;
    std::u16string text;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return u"<missing>";
    if (zolt::registry::ReadString(key.Get(), nullptr, &text) != ERROR_SUCCESS)
        return u"<missing>";
    return text;
}

// Counts by enumerating until the call fails, with n as both the next index and the result. The
// length must go back to 300 each round because the call overwrites it with the name's length:
// after "CLSID" it would be 5, and a longer next name would end the loop early.
size_t TopLevelKeys() {
    size_t n = 0;
    OLECHAR name[300];
    for (DWORD length = 300; RegEnumKeyExW(HKEY_CLASSES_ROOT, static_cast<DWORD>(n), name, &length,
                                           nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         length = 300)
        ++n;
    return n;
}

// A lookup through a handle also searches the library's dependencies, so null means that none of
// them exports the name either. The C++ names are mangled with their parameter types: when a
// signature changes, its string here must change too, or the check looks for nothing real.
TEST(ModuleBoundary, ExportsOnlyTheSixEntryPoints) {
    LoadedModule module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    EXPECT_TRUE(module.Complete());
    // Internals stay hidden, C++ names as much as C ones.
    for (const char* hidden :
         {"_ZN4zolt17ModuleObjectCountEv", "_ZN4zolt7DllMainEP11HINSTANCE__jPv",
          "_ZN4zolt14RegisterServerEPKNS_14ObjectMapEntryEP11HINSTANCE__"})
        EXPECT_EQ(dlsym(module.handle, hidden), nullptr) << hidden;
}

// The steps build on each other and start from an empty registry, which makes the key counts 0 and
// 1 exact. The inner scope ends before the last checks so that the module is closed by then.
TEST(ModuleBoundary, HostLifeCycle) {
    zolt::registry::ResetForTests();
    // Declared outside the module's scope, so it is still there while the module unloads.
    zolt::AssertCapture reports;
    {
        LoadedModule module;
        ASSERT_TRUE(module.Complete()) << dlerror();

        // The standard registration exports do nothing.
        EXPECT_EQ(module.registerServer(), S_OK);
        EXPECT_EQ(module.unregisterServer(), S_OK);
        EXPECT_EQ(TopLevelKeys(), 0u);

        ASSERT_EQ(module.zoltRegister(), S_OK);
        const std::u16string classKey = u"CLSID\\" + zolt::FormatGuidW(CLSID_ZKRSymbolProfiler);
        EXPECT_EQ(ReadDefault(classKey + u"\\ProgID"), u"zoltOstrivel.ZKRSymbolProfiler.1");
        // The registered path is expected in resolved form, so links and relative parts are
        // removed from the build's path before comparing.
        char real[PATH_MAX];
        ASSERT_NE(realpath(ZOLT_MODULE_PATH, real), nullptr);
        const std::string path(real);
        EXPECT_EQ(ReadDefault(classKey + u"\\InprocServer32"),
                  std::u16string(path.begin(), path.end()));

        // The baseline: nothing has been created or locked yet, so unloading is allowed.
        EXPECT_EQ(module.canUnloadNow(), S_OK);
        {
            // This scope releases the factory before the module is asked again.
            ComPtr<IClassFactory> factory;
            ASSERT_EQ(module.getClassObject(CLSID_ZKRSymbolProfiler, iid_of<IClassFactory>(),
                                            factory.PutVoid()),
                      S_OK);
            ComPtr<IZKRSymbolProfiler> profiler;
            ASSERT_EQ(
                factory->CreateInstance(nullptr, iid_of<IZKRSymbolProfiler>(), profiler.PutVoid()),
                S_OK);
            EXPECT_EQ(module.canUnloadNow(), S_FALSE);
            EXPECT_EQ(profiler->put_DrawEnabled(VARIANT_TRUE), S_OK);

            // A further reference to the same profiler, which must be dropped as well before the
            // object can go.
            ComPtr<IClassID> classId = profiler.As<IClassID>();
            ASSERT_TRUE(classId);
            zolt::Bstr progId;
            EXPECT_EQ(classId->GetProgID(progId.Put()), S_OK);
            EXPECT_EQ(progId.View(), u"zoltOstrivel.ZKRSymbolProfiler.1");

            // Objects made by class identifier inside the process reach the module.
            ComPtr<IZKRSymbolProfiler> second;
            EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSymbolProfiler, second.Put()), S_OK);

            // The lock is taken before the object pointers are cleared, so the module is never
            // without something that holds it. At the next question the profilers are gone, but
            // the lock and the factory remain.
            EXPECT_EQ(factory->LockServer(TRUE), S_OK);
            profiler = nullptr;
            second = nullptr;
            classId = nullptr;
            EXPECT_EQ(module.canUnloadNow(), S_FALSE);
            EXPECT_EQ(factory->LockServer(FALSE), S_OK);
        }
        EXPECT_EQ(module.canUnloadNow(), S_OK);

        // A marker that is never dereferenced: it shows that the export leaves the output alone
        // for an unknown class. Flipping one bit of the last byte gives an identifier next to the
        // registered one.
        void* untouched = reinterpret_cast<void*>(1);
        GUID unknown = CLSID_ZKRSymbolProfiler;
        unknown.Data4[7] ^= 1;
        EXPECT_EQ(module.getClassObject(unknown, iid_of<IClassFactory>(), &untouched),
                  CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(untouched, reinterpret_cast<void*>(1));

        EXPECT_EQ(module.zoltUnregister(), S_OK);
        // The ProgID keys also sit at the top level, so a count of 1 shows that they are gone too.
        EXPECT_EQ(TopLevelKeys(), 1u);  // the emptied "CLSID" key
        LPOLESTR name = nullptr;
        EXPECT_TRUE(FAILED(ProgIDFromCLSID(CLSID_ZKRSymbolProfiler, &name)));
    }
    // Once the module is unloaded its classes are no longer reachable.
    void* stillLoaded = dlopen(ZOLT_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only if the library is still resident, and that handle is a new
    // reference that has to be closed. Creation is tried only when the library is gone: a provider
    // left registered would then be called in unmapped code.
    if (stillLoaded != nullptr) {
        dlclose(stillLoaded);
        ADD_FAILURE() << "the module stayed loaded after dlclose";
    } else {
        ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(CLSID_ZKRSymbolProfiler, nullptr, CLSCTX_INPROC_SERVER,
                                   iid_of<IUnknown>(), object.PutVoid()),
                  REGDB_E_CLASSNOTREG);
    }
    EXPECT_EQ(reports.Count(), 0u);
    // Leaves an empty registry for the tests that follow.
    zolt::registry::ResetForTests();
}

}  // namespace
