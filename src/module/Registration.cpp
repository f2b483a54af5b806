/*
 * Writes the object table's records to the registry and removes them again. RegisterServer and
 * UnregisterServer walk the table until a record without a class name or the first failure, and
 * send each record down either the category or the class path. Categories go through the component
 * categories manager, while class keys are created, opened and deleted by their mapped paths.
 * Inside class registration a failed step throws StepFailed, which RegisterClassEntry turns back
 * into an HRESULT. Registering a class first removes its earlier keys, so UnregisterClassKeys
 * serves both directions.
 */
#include "module/Registration.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/ComponentCategories.h"
#include "com/Instance.h"
#include "com/OleAuto.h"
#include "com/RegistryKey.h"
#include "module/RegistryPath.h"
#include "module/WideFormat.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/Module.h"
#include "qoncore/Boundary.h"
#include "qoncore/Stream.h"

namespace zolt {

namespace {

// 38 characters of text, two braces, four hyphens and 32 hex digits, plus the terminator.
constexpr size_t kGuidTextSize = 39;  // with the terminator
constexpr DWORD kCategoryManagerContext = 0x17;
constexpr LCID kCategoryLocale = 0x409;
// Deeper key trees are not ours; stop rather than exhaust the stack.
constexpr int kMaxKeyDepth = 512;
constexpr REGSAM kCreateAccess = KEY_READ | KEY_WRITE;

// Thrown inside one class's registration: a step failed with `code`.
struct StepFailed {
    HRESULT code;
};

size_t Length(const OLECHAR* s) {
    return s ? std::char_traits<char16_t>::length(s) : 0;
}

// The mapped form of `path` in a buffer of its length plus 255 characters,
// as the key helpers use it; nothing when it does not fit.
struct MappedPath {
    std::vector<OLECHAR> text;
    PathMapping mapping;
};

MappedPath MapForKey(const OLECHAR* path) {
    MappedPath mapped{std::vector<OLECHAR>(Length(path) + 255, 0), PathMapping::Unchanged};
    mapped.mapping = MapRegistryPathEx(path, mapped.text.data(), mapped.text.size());
    return mapped;
}

// Runs `call` on the mapped path and returns the status of the last attempt. `call` may run twice,
// so it must bear being repeated after a failure. The second attempt goes to HKEY_CURRENT_USER,
// and only for a rewritten path directly under HKEY_LOCAL_MACHINE; a path relative to an opened
// key has that key as its parent and gets one attempt.
template <class Call>
LONG WithMappedPath(HKEY parent, const OLECHAR* path, Call call) {
    const MappedPath mapped = MapForKey(path);
    if (mapped.mapping == PathMapping::TooLong)
        return ERROR_INSUFFICIENT_BUFFER;
    LONG status = call(parent, mapped.text.data());
    if (status != ERROR_SUCCESS && parent == HKEY_LOCAL_MACHINE &&
        mapped.mapping == PathMapping::Rewritten)
        status = call(HKEY_CURRENT_USER, mapped.text.data());
    return status;
}

// Deletes depth first, because RegDeleteKeyW refuses a key that still has sub-keys. The top key
// has depth 0, and each level of recursion adds one.
bool DeleteKeyTreeAt(HKEY parent, const OLECHAR* path, int depth) {
    if (depth > kMaxKeyDepth)
        return false;
    {
        // The handle lives only in this block, so the key is no longer held open here when it is
        // deleted below.
        RegistryKey key;
        if (OpenRegistryKey(parent, path, key.Put()) != ERROR_SUCCESS)
            return false;
        for (;;) {
            OLECHAR name[MAX_PATH + 1];
            // Reset on every pass, since RegEnumKeyExW overwrites it with the length of the name
            // it returned.
            DWORD length = MAX_PATH + 1;
            // Index 0 each time: deleting a child moves the next one into its place, so a rising
            // index would skip keys.
            if (RegEnumKeyExW(key.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            // A child that could not be deleted would come back at index 0 for ever, so the loop
            // must stop here. The delete below then fails on the remaining sub-key and reports the
            // failure upwards.
            if (!DeleteKeyTreeAt(key.Get(), name, depth + 1))
                break;
        }
    }
    return WithMappedPath(parent, path, [](HKEY root, const OLECHAR* mapped) {
               return RegDeleteKeyW(root, mapped);
           }) == ERROR_SUCCESS;
}

// FormatWide for the registration steps: an empty result becomes StepFailed with the caller's
// code, so the steps can use the text without a check.
std::u16string Format(const OLECHAR* format, std::initializer_list<WideArg> args,
                      HRESULT onFailure) {
    auto text = FormatWide(format, args);
    if (!text)
        throw StepFailed{onFailure};
    return std::move(*text);
}

std::u16string ClassIdText(REFGUID guid, HRESULT onFailure) {
    OLECHAR text[kGuidTextSize];
    if (FormatCLSIDString(guid, text, kGuidTextSize) == 0)
        throw StepFailed{onFailure};
    return text;
}

RegistryKey CreateKey(HKEY parent, const std::u16string& path, HRESULT onFailure) {
    RegistryKey key;
    if (CreateRegistryKey(parent, path.c_str(), key.Put()) != ERROR_SUCCESS)
        throw StepFailed{onFailure};
    return key;
}

// A null `name` addresses the key's default value; RegisterClassRecord also passes a real name,
// for "ThreadingModel".
void SetDefault(const RegistryKey& key, const OLECHAR* name, std::u16string_view value,
                HRESULT onFailure) {
    if (registry::WriteString(key.Get(), name, value) != ERROR_SUCCESS)
        throw StepFailed{onFailure};
}

// Creates `sub` under `parent` and sets its default value.
void CreateWithDefault(const RegistryKey& parent, const OLECHAR* sub, std::u16string_view value,
                       HRESULT onFailure) {
    RegistryKey key = CreateKey(parent.Get(), sub, onFailure);
    SetDefault(key, nullptr, value, onFailure);
}

// Null for a model outside these three, which makes the registration of the class fail rather than
// write an unknown name.
const OLECHAR* ThreadingModelName(DWORD model) {
    switch (model) {
        case ThreadingApartment:
            return u"Apartment";
        case ThreadingFree:
            return u"Free";
        case ThreadingBoth:
            return u"Both";
        default:
            return nullptr;
    }
}

// Reports through `hr`, which callers must test before they use the returned pointer. Every call
// asks for a new instance.
ComPtr<ICatRegister> CreateCategoryManager(HRESULT* hr) {
    ComPtr<ICatRegister> manager;
    *hr = QonCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, kCategoryManagerContext,
                            iid_of<ICatRegister>(), manager.PutVoid());
    return manager;
}

// Enters the category itself, not a class's membership of it. The first category slot gives the
// id, GUID_NULL when it is empty, and the class name serves as the description.
HRESULT RegisterCategoryRecord(const ObjectMapEntry& entry) {
    HRESULT hr = S_OK;
    ComPtr<ICatRegister> manager = CreateCategoryManager(&hr);
    if (FAILED(hr))
        return hr;
    CATEGORYINFO info{};
    info.catid = entry.pCategories[0] ? *entry.pCategories[0] : GUID_NULL;
    info.lcid = kCategoryLocale;
    // szDescription has 128 characters, so a longer name is cut to 127 and the terminator always
    // has a place: a name of 200 characters ends at index 127.
    const size_t n = std::min<size_t>(Length(entry.pszClassName), 127);
    std::copy_n(entry.pszClassName, n, info.szDescription);
    info.szDescription[n] = 0;
    return manager->RegisterCategories(1, &info);
}

HRESULT UnregisterCategoryRecord(const ObjectMapEntry& entry) {
    HRESULT hr = S_OK;
    ComPtr<ICatRegister> manager = CreateCategoryManager(&hr);
    if (FAILED(hr))
        return hr;
    CATID category = entry.pCategories[0] ? *entry.pCategories[0] : GUID_NULL;
    return manager->UnRegisterCategories(1, &category);
}

// Writes all keys of one class, throwing StepFailed at the first step that fails; keys already
// written then stay. The caller has checked that `pclsid` is not null. For prefix P and class name
// Foo, the version-independent name is "P.Foo" and the versioned one "P.Foo.1".
void RegisterClassRecord(const ObjectMapEntry& entry, HMODULE module) {
    REFCLSID clsid = *entry.pclsid;
    const HRESULT fail = SELFREG_E_CLASS;

    // An older registration of the class, under whatever prefix, goes first.
    const std::u16string progId = Format(u"%s.%s", {kZoltProgIdPrefix, entry.pszClassName}, fail);
    // The result is not tested: creating a key that is still there opens it, and the values below
    // are written over the old ones.
    UnregisterClassKeys(progId.c_str(), clsid);

    std::u16string clsidText = ClassIdText(clsid, fail);
    const std::u16string versioned =
        Format(u"%s.%s.%ld", {kZoltProgIdPrefix, entry.pszClassName, 1}, fail);
    const std::u16string classKey = Format(u"CLSID\\%s", {clsidText}, fail);
    {
        // The class key leads COM to the server: InprocServer32 holds the path of this module and
        // the threading model of the class.
        RegistryKey key = CreateKey(HKEY_CLASSES_ROOT, classKey, fail);
        SetDefault(key, nullptr, progId, fail);
        RegistryKey server = CreateKey(key.Get(), u"InprocServer32", fail);
        OLECHAR path[MAX_PATH];
        if (GetModuleFileNameW(module, path, MAX_PATH) == 0)
            throw StepFailed{fail};
        SetDefault(server, nullptr, path, fail);
        const OLECHAR* threading = ThreadingModelName(entry.dwThreadingModel);
        if (threading == nullptr)
            throw StepFailed{fail};
        SetDefault(server, u"ThreadingModel", threading, fail);
    }
    {
        // The version-independent name leads to the class through CLSID and to the versioned name
        // through CurVer.
        RegistryKey key = CreateKey(HKEY_CLASSES_ROOT, progId, fail);
        SetDefault(key, nullptr, progId, fail);
        clsidText = ClassIdText(clsid, fail);
        CreateWithDefault(key, u"CLSID", clsidText, fail);
        CreateWithDefault(key, u"CurVer", versioned, fail);
    }
    {
        // The versioned name has its own CLSID sub-key, so either name alone finds the class.
        RegistryKey key = CreateKey(HKEY_CLASSES_ROOT, versioned, fail);
        SetDefault(key, nullptr, progId, fail);
        CreateWithDefault(key, u"CLSID", clsidText, fail);
    }
    {
        clsidText = ClassIdText(clsid, fail);
        RegistryKey key =
            CreateKey(HKEY_CLASSES_ROOT, Format(u"CLSID\\%s", {clsidText}, fail), fail);
        // These links lead back from the class to its names. ProgIDFromCLSID reads the ProgID one,
        // and UnregisterClassKeys later takes the prefix from it.
        CreateWithDefault(key, u"VersionIndependentProgID", progId, fail);
        CreateWithDefault(key, u"ProgID", versioned, fail);
        CreateWithDefault(key, u"TypeLib", ClassIdText(LIBID_zoltOstrivel, fail), fail);
    }

    if (FAILED(RegisterImplementedCategory(clsid, CATID_Programmable)))
        throw StepFailed{fail};
    // Empty slots are skipped, not taken as the end of the list. From here on a failed step gives
    // E_FAIL instead of SELFREG_E_CLASS.
    for (size_t i = 0; i < 5; ++i) {
        if (entry.pCategories[i] != nullptr &&
            FAILED(RegisterImplementedCategory(clsid, *entry.pCategories[i])))
            throw StepFailed{E_FAIL};
    }

    if (entry.pErrorLookupClsid != nullptr) {
        const std::u16string classText = ClassIdText(clsid, E_FAIL);
        const std::u16string errorText = ClassIdText(*entry.pErrorLookupClsid, E_FAIL);
        RegistryKey errors = CreateKey(
            HKEY_CLASSES_ROOT, Format(u"CLSID\\%s\\ExtendedErrors", {classText}, E_FAIL), E_FAIL);
        RegistryKey key = CreateKey(errors.Get(), errorText, E_FAIL);
        TaskMem<OLECHAR> name;
        // A lookup class without a registered name is no failure; the key then gets the fixed
        // text. The outcome therefore depends on whether that class is registered before this one.
        if (SUCCEEDED(ProgIDFromCLSID(*entry.pErrorLookupClsid, name.Put())) &&
            name.Get() != nullptr)
            SetDefault(key, nullptr, Format(u"%s", {name.Get()}, E_FAIL), E_FAIL);
        else
            SetDefault(key, nullptr, u"Error Lookup Service", E_FAIL);
    }
}

// Turns StepFailed into its code. Other exceptions, such as a failed allocation while building a
// string, pass on to the CallAtBoundary wrapper in RegisterServer.
HRESULT RegisterClassEntry(const ObjectMapEntry& entry, HMODULE module) {
    if (entry.pclsid == nullptr)
        return SELFREG_E_CLASS;
    try {
        RegisterClassRecord(entry, module);
        return S_OK;
    } catch (const StepFailed& failed) {
        return failed.code;
    }
}

HRESULT UnregisterClassEntry(const ObjectMapEntry& entry) {
    if (entry.pclsid == nullptr)
        return SELFREG_E_CLASS;
    // Categories are withdrawn before the class keys go, because the memberships are stored
    // beneath the class key.
    for (size_t i = 0; i < 5; ++i) {
        if (entry.pCategories[i] != nullptr &&
            FAILED(UnregisterImplementedCategory(*entry.pclsid, *entry.pCategories[i])))
            return E_FAIL;
    }
    // The bare class name is enough here, as the prefix is read back from the registry.
    return UnregisterClassKeys(entry.pszClassName, *entry.pclsid) ? S_OK : SELFREG_E_CLASS;
}

}  // namespace

int FormatCLSIDString(REFGUID g, OLECHAR* out, size_t size) {
    return FormatWide(out, size, u"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                      {g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                       g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]});
}

// Creation and opening share the retry in WithMappedPath, so the returned handle may belong to
// HKEY_CURRENT_USER although HKEY_LOCAL_MACHINE was asked for.
LONG CreateRegistryKey(HKEY parent, const OLECHAR* path, HKEY* key) {
    return WithMappedPath(parent, path, [key](HKEY root, const OLECHAR* mapped) {
        OLECHAR keyClass[1] = {0};
        return RegCreateKeyExW(root, mapped, 0, keyClass, REG_OPTION_NON_VOLATILE, kCreateAccess,
                               nullptr, key, nullptr);
    });
}

LONG OpenRegistryKey(HKEY parent, const OLECHAR* path, HKEY* key) {
    return WithMappedPath(parent, path, [key](HKEY root, const OLECHAR* mapped) {
        return RegOpenKeyExW(root, mapped, 0, KEY_ALL_ACCESS, key);
    });
}

bool DeleteKeyTree(HKEY parent, const OLECHAR* path) {
    return DeleteKeyTreeAt(parent, path, 0);
}

bool UnregisterClassKeys(const OLECHAR* name, REFCLSID clsid) {
    if (name == nullptr)
        return false;
    const std::u16string_view given(name);
    const size_t dot = given.find(u'.');
    // "P.Foo" gives "Foo", and a name without a dot is taken whole. A versioned name would keep
    // its number: "P.Foo.1" gives "Foo.1".
    const std::u16string suffix(dot == std::u16string_view::npos ? given : given.substr(dot + 1));

    TaskMem<OLECHAR> registered;
    // Must come before the deletions, since the lookup reads a sub-key of the class key. A class
    // without a registered name counts as not registered, and nothing is deleted.
    if (FAILED(ProgIDFromCLSID(clsid, registered.Put())) || registered.Get() == nullptr)
        return true;
    const std::u16string_view registeredName(registered.Get());
    const size_t registeredDot = registeredName.find(u'.');
    if (registeredDot == std::u16string_view::npos)
        return true;
    // The prefix comes from the registered name, not from `name`: with "Q.Foo.1" registered and
    // "P.Foo" given, the keys removed are "Q.Foo" and "Q.Foo.1".
    const std::u16string prefix(registeredName.substr(0, registeredDot));

    OLECHAR clsidText[kGuidTextSize];
    if (FormatCLSIDString(clsid, clsidText, kGuidTextSize) == 0)
        return false;
    {
        RegistryKey classes;
        if (OpenRegistryKey(HKEY_CLASSES_ROOT, u"CLSID", classes.Put()) != ERROR_SUCCESS)
            return false;
        // Each deletion must succeed before the next is tried, and a key that cannot be opened
        // counts as a failure, so an absent name key also gives false.
        if (!DeleteKeyTree(classes.Get(), clsidText))
            return false;
    }
    const auto progId = FormatWide(u"%s.%s", {prefix, suffix});
    if (!progId || !DeleteKeyTree(HKEY_CLASSES_ROOT, progId->c_str()))
        return false;
    const auto versioned = FormatWide(u"%s.%s.%ld", {prefix, suffix, 1});
    return versioned && DeleteKeyTree(HKEY_CLASSES_ROOT, versioned->c_str());
}

HRESULT RegisterImplementedCategory(REFCLSID clsid, REFGUID category) {
    HRESULT hr = S_OK;
    ComPtr<ICatRegister> manager = CreateCategoryManager(&hr);
    if (FAILED(hr))
        return hr;
    CATID id = category;
    return manager->RegisterClassImplCategories(clsid, 1, &id);
}

HRESULT UnregisterImplementedCategory(REFCLSID clsid, REFGUID category) {
    HRESULT hr = S_OK;
    ComPtr<ICatRegister> manager = CreateCategoryManager(&hr);
    if (FAILED(hr))
        return hr;
    CATID id = category;
    return manager->UnRegisterClassImplCategories(clsid, 1, &id);
}

HRESULT RegisterServer(const ObjectMapEntry* entries, HMODULE module) {
    if (entries == nullptr)
        return E_POINTER;
    return Qon::CallAtBoundary([&] {
        HRESULT hr = S_OK;
        // A failure ends the walk before the next record, and its code becomes the result. An
        // empty table gives S_OK.
        for (const ObjectMapEntry* e = entries; e->pszClassName != nullptr && SUCCEEDED(hr); ++e)
            hr = e->dwIsCategory ? RegisterCategoryRecord(*e) : RegisterClassEntry(*e, module);
        return hr;
    });
}

HRESULT UnregisterServer(const ObjectMapEntry* entries) {
    if (entries == nullptr)
        return E_POINTER;
    return Qon::CallAtBoundary([&] {
        HRESULT hr = S_OK;
        // Goes through the table in the same order as registration; records after a failed one are
        // left as they are.
        for (const ObjectMapEntry* e = entries; e->pszClassName != nullptr && SUCCEEDED(hr); ++e)
            hr = e->dwIsCategory ? UnregisterCategoryRecord(*e) : UnregisterClassEntry(*e);
        return hr;
    });
}

}  // namespace zolt
