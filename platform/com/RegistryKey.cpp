/*
 * Builds string reads, string writes and recursive deletion on the Reg* calls. Running out of
 * memory in the string functions comes back as ERROR_OUTOFMEMORY instead of an exception.
 * DeleteTree relies on RegistryKey to close its handle on each way out of the block that uses it,
 * so the key is no longer held open when it is deleted.
 */
#include "com/RegistryKey.h"

#include <cstring>
#include <new>
#include <vector>

namespace zolt::registry {

namespace {

LONG ReadStringOnce(HKEY key, LPCWSTR valueName, std::u16string* text) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    LONG status = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS)
        return status;
    if (type != REG_SZ)
        return ERROR_INVALID_DATA;
    std::vector<BYTE> bytes(size);
    status = RegQueryValueExW(key, valueName, nullptr, &type, bytes.data(), &size);
    if (status != ERROR_SUCCESS)
        return status;
    // The value may have been replaced by one of another type since the first query.
    if (type != REG_SZ)
        return ERROR_INVALID_DATA;
    // The division drops an odd last byte, so 5 bytes give 2 characters.
    std::u16string value(size / sizeof(char16_t), u'\0');
    std::memcpy(value.data(), bytes.data(), value.size() * sizeof(char16_t));
    const size_t end = value.find(u'\0');
    if (end != std::u16string::npos)
        value.resize(end);
    *text = std::move(value);
    return ERROR_SUCCESS;
}

}  // namespace

LONG ReadString(HKEY key, LPCWSTR valueName, std::u16string* text) {
    if (!text)
        return ERROR_INVALID_PARAMETER;
    try {
        // The value may grow between the size query and the read; try again then.
        LONG status = ERROR_MORE_DATA;
        for (int attempt = 0; attempt < 4 && status == ERROR_MORE_DATA; ++attempt)
            status = ReadStringOnce(key, valueName, text);
        return status;
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    }
}

LONG WriteString(HKEY key, LPCWSTR valueName, std::u16string_view text) {
    try {
        // A view need not end in a zero, so a copy supplies one; "ab" is stored as 6 bytes.
        const std::u16string terminated(text);
        return RegSetValueExW(key, valueName, 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(terminated.c_str()),
                              static_cast<DWORD>((terminated.size() + 1) * sizeof(char16_t)));
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    }
}

// Deletes depth first, since RegDeleteKeyW refuses a key that has sub-keys. A failure part way
// does not bring back the sub-keys already deleted.
LONG DeleteTree(HKEY parent, LPCWSTR path) {
    {
        RegistryKey key;
        LONG status = RegOpenKeyExW(parent, path, 0, KEY_ALL_ACCESS, key.Put());
        if (status != ERROR_SUCCESS)
            return status;
        char16_t name[256];
        for (;;) {
            DWORD length = 256;
            // Index 0 is asked for each time because deleting a sub-key moves the next one to the
            // front.
            status = RegEnumKeyExW(key.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS)
                break;
            if (status != ERROR_SUCCESS)
                return status;
            status = DeleteTree(key.Get(), name);
            if (status != ERROR_SUCCESS)
                return status;
        }
    }
    return RegDeleteKeyW(parent, path);
}

}  // namespace zolt::registry
