// The component categories manager: registers categories under
// HKCR\Component Categories and a class's implemented and required
// categories under its class key.
#include "com/ComponentCategories.h"

#include <cstdio>
#include <new>
#include <string>

#include "com/ComObject.h"
#include "com/Instance.h"
#include "com/RegistryKey.h"

namespace {

// Ends in a backslash because the formatted category identifier is appended straight to it; the
// list names below get their separators from the code that builds the paths.
constexpr char16_t kCategoriesKey[] = u"Component Categories\\";
constexpr char16_t kImplemented[] = u"Implemented Categories";
constexpr char16_t kRequired[] = u"Required Categories";

// Registry calls return Win32 codes while the interface returns HRESULTs: access denied, 5,
// becomes 0x80070005.
HRESULT FromStatus(LONG status) {
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

// The value name of a description: the locale in lower-case hex ("409").
std::u16string LocaleName(LCID lcid) {
    // A 32-bit locale gives at most 8 hex digits, which fit with the terminator; 0x0409 loses its
    // leading zero.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(lcid));
    const std::string narrow(buffer);
    return std::u16string(narrow.begin(), narrow.end());
}

// The description up to its terminator, never past the end of the field.
std::u16string_view Description(const CATEGORYINFO& info) {
    // 128 for this field. A description that fills it has no terminator, and the scan then stops
    // at 128 characters.
    const size_t capacity = sizeof info.szDescription / sizeof info.szDescription[0];
    size_t length = 0;
    while (length < capacity && info.szDescription[length] != 0)
        ++length;
    return std::u16string_view(info.szDescription, length);
}

// A key that is absent counts as removed.
LONG RemoveTree(HKEY parent, const std::u16string& path) {
    const LONG status = zolt::registry::DeleteTree(parent, path.c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

// Guards an implementation body: memory exhaustion and other failures
// become result codes instead of crossing the interface.
template <class F>
HRESULT Guarded(F&& body) {
    // Building the paths allocates strings and can throw, so the methods that touch the registry
    // run their work in here.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// Adds no fields of its own: its methods work straight on HKEY_CLASSES_ROOT, so all instances
// share what is registered. The implemented and required pairs differ only in the list name they
// pass to the two private helpers.
class CategoriesManager : public ComObject<CategoriesManager, ICatRegister> {
public:
    HRESULT RegisterCategories(ULONG count, CATEGORYINFO* infos) override {
        if (count > 0 && !infos)
            return E_POINTER;
        return Guarded([&] {
            for (ULONG i = 0; i < count; ++i) {
                const std::u16string path = kCategoriesKey + zolt::FormatGuidW(infos[i].catid);
                zolt::RegistryKey key;
                // Creates the key or opens the one already there, so a category registered again
                // for another locale gains a second description beside the first.
                LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr,
                                              REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                              nullptr, key.Put(), nullptr);
                if (status == ERROR_SUCCESS)
                    status = zolt::registry::WriteString(
                        key.Get(), LocaleName(infos[i].lcid).c_str(), Description(infos[i]));
                // Stops at the first failure; the categories written before it stay registered.
                if (status != ERROR_SUCCESS)
                    return FromStatus(status);
            }
            return S_OK;
        });
    }

    HRESULT UnRegisterCategories(ULONG count, CATID* catids) override {
        if (count > 0 && !catids)
            return E_POINTER;
        return Guarded([&] {
            for (ULONG i = 0; i < count; ++i) {
                // Takes the whole category key, with the descriptions of every locale. An
                // identifier listed twice is no error, since the second removal finds no key and
                // counts as done.
                const LONG status =
                    RemoveTree(HKEY_CLASSES_ROOT, kCategoriesKey + zolt::FormatGuidW(catids[i]));
                if (status != ERROR_SUCCESS)
                    return FromStatus(status);
            }
            return S_OK;
        });
    }

    HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
        return AddClassCategories(clsid, kImplemented, count, catids);
    }
    HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
        return RemoveClassCategories(clsid, kImplemented, count, catids);
    }
    HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
        return AddClassCategories(clsid, kRequired, count, catids);
    }
    HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
        return RemoveClassCategories(clsid, kRequired, count, catids);
    }

private:
    static std::u16string ListPath(REFCLSID clsid, const char16_t* list) {
        return u"CLSID\\" + zolt::FormatGuidW(clsid) + u"\\" + list;
    }

    static HRESULT AddClassCategories(REFCLSID clsid, const char16_t* list, ULONG count,
                                      CATID* catids) {
        if (count > 0 && !catids)
            return E_POINTER;
        return Guarded([&] {
            const std::u16string listPath = ListPath(clsid, list);
            for (ULONG i = 0; i < count; ++i) {
                const std::u16string path = listPath + u"\\" + zolt::FormatGuidW(catids[i]);
                zolt::RegistryKey key;
                // The key's existence is the whole record: no value is written, and adding a
                // category the class already has just opens its key.
                const LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr,
                                                    REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                                    nullptr, key.Put(), nullptr);
                if (status != ERROR_SUCCESS)
                    return FromStatus(status);
            }
            return S_OK;
        });
    }

    // Removes the category keys, then the list key once it is empty.
    static HRESULT RemoveClassCategories(REFCLSID clsid, const char16_t* list, ULONG count,
                                         CATID* catids) {
        if (count > 0 && !catids)
            return E_POINTER;
        return Guarded([&] {
            const std::u16string listPath = ListPath(clsid, list);
            for (ULONG i = 0; i < count; ++i) {
                const LONG status =
                    RemoveTree(HKEY_CLASSES_ROOT, listPath + u"\\" + zolt::FormatGuidW(catids[i]));
                if (status != ERROR_SUCCESS)
                    return FromStatus(status);
            }
            // With a count of 0 the loop is skipped and only this clean-up runs. If the list key
            // cannot be opened, the clean-up is skipped and the call still succeeds.
            zolt::RegistryKey key;
            if (RegOpenKeyExW(HKEY_CLASSES_ROOT, listPath.c_str(), 0, KEY_READ, key.Put()) !=
                ERROR_SUCCESS)
                return S_OK;
            // Registry key names have at most 255 characters, plus the terminator.
            char16_t name[256];
            DWORD length = 256;
            DWORD valueSize = 0;
            // Asks for the first subkey only. Any answer other than ERROR_NO_MORE_ITEMS counts as
            // a subkey, so an enumeration error keeps the list key instead of deleting it.
            const bool hasSubKeys = RegEnumKeyExW(key.Get(), 0, name, &length, nullptr, nullptr,
                                                  nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
            // With no data buffer the query only tells whether a default value is there; if one
            // is, the key holds more than categories and stays.
            const bool hasDefault = RegQueryValueExW(key.Get(), nullptr, nullptr, nullptr, nullptr,
                                                     &valueSize) == ERROR_SUCCESS;
            key.Close();
            if (hasSubKeys || hasDefault)
                return S_OK;
            // A failure here becomes the result although the category keys are already gone.
            return FromStatus(RegDeleteKeyW(HKEY_CLASSES_ROOT, listPath.c_str()));
        });
    }
};

class CategoriesManagerFactory : public ComObject<CategoriesManagerFactory, IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        ComPtr<CategoriesManager> manager = MakeComObject<CategoriesManager>();
        if (!manager)
            return E_OUTOFMEMORY;
        // QueryInterface takes the caller's reference, raising the count from 1 to 2, and the
        // local pointer's release brings it back to 1. If the interface is not offered, that
        // release drops 1 to 0 and frees the manager.
        return manager->QueryInterface(iid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

HRESULT PlatformClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // This code tells CoGetClassObject to go on to the next provider; another failure would end
    // its search.
    if (clsid != CLSID_StdComponentCategoriesMgr)
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<CategoriesManagerFactory> factory = MakeComObject<CategoriesManagerFactory>();
    if (!factory)
        return E_OUTOFMEMORY;
    return factory->QueryInterface(iid, ppv);
}

// The manager is creatable from the moment the platform library is loaded.
[[maybe_unused]] const HRESULT kRegistered = zolt::RegisterClassProvider(&PlatformClassObject);

}  // namespace
