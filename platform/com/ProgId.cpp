// Programmatic names: HKCR\CLSID\{clsid}\ProgID and HKCR\<progid>\CLSID.
#include <cstring>
#include <new>

#include "com/OleAuto.h"
#include "com/RegistryKey.h"

// The result is nulled before the lookup, so a failure past the pointer check leaves the caller
// nothing to free.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
    if (!progId)
        return E_POINTER;
    *progId = nullptr;
    try {
        const std::u16string path = u"CLSID\\" + zolt::FormatGuidW(clsid) + u"\\ProgID";
        zolt::RegistryKey key;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, key.Put()) !=
            ERROR_SUCCESS)
            return REGDB_E_CLASSNOTREG;
        std::u16string name;
        const LONG status = zolt::registry::ReadString(key.Get(), nullptr, &name);
        // A key without a default value counts as a class without a name, just like a missing key;
        // other read failures keep codes of their own.
        if (status == ERROR_FILE_NOT_FOUND)
            return REGDB_E_CLASSNOTREG;
        if (status == ERROR_OUTOFMEMORY)
            return E_OUTOFMEMORY;
        if (status != ERROR_SUCCESS)
            return REGDB_E_READREGDB;
        if (name.empty())
            return REGDB_E_CLASSNOTREG;
        // The extra element holds the terminator: a 10-character name takes 11 * 2 = 22 bytes.
        auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
        if (!copy)
            return E_OUTOFMEMORY;
        std::memcpy(copy, name.c_str(), (name.size() + 1) * sizeof(OLECHAR));
        *progId = copy;
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Building the path can throw, and no exception may cross this C-style interface, so each
        // becomes an HRESULT.
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// The reverse lookup. The output is GUID_NULL until the stored text has parsed, so no failure
// leaves a half-read identifier behind.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!progId || !clsid)
        return E_POINTER;
    *clsid = GUID_NULL;
    try {
        const std::u16string_view name(progId);
        // A programmatic name is one key name: never empty, never a path.
        if (name.empty() || name.find(u'\\') != std::u16string_view::npos)
            return CO_E_CLASSSTRING;
        const std::u16string path = std::u16string(name) + u"\\CLSID";
        zolt::RegistryKey key;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, key.Put()) !=
            ERROR_SUCCESS)
            return CO_E_CLASSSTRING;
        std::u16string text;
        const LONG status = zolt::registry::ReadString(key.Get(), nullptr, &text);
        // Memory exhaustion stays distinct here; any other read failure means that the name leads
        // to no class.
        if (status == ERROR_OUTOFMEMORY)
            return E_OUTOFMEMORY;
        if (status != ERROR_SUCCESS)
            return CO_E_CLASSSTRING;
        const auto parsed = zolt::ParseGuid(text);
        if (!parsed)
            return CO_E_CLASSSTRING;
        *clsid = *parsed;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
