// Registry conveniences over the Reg* functions: an owned key handle and
// string values.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "com/Registry.h"

namespace zolt {

// Owns one key handle; closes it on destruction.
class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    RegistryKey(RegistryKey&& other) noexcept : m_key(std::exchange(other.m_key, nullptr)) {}
    RegistryKey& operator=(RegistryKey&& other) noexcept {
        std::swap(m_key, other.m_key);
        return *this;
    }
    ~RegistryKey() { Close(); }

    HKEY Get() const noexcept { return m_key; }
    HKEY* Put() noexcept {
        Close();
        return &m_key;
    }
    void Close() noexcept {
        if (m_key)
            RegCloseKey(std::exchange(m_key, nullptr));
    }

private:
    HKEY m_key = nullptr;
};

namespace registry {

// Reads a REG_SZ value up to its first zero character. ERROR_FILE_NOT_FOUND
// when missing, ERROR_INVALID_DATA when it is not a string.
LONG ReadString(HKEY key, LPCWSTR valueName, std::u16string* text);
// Writes a REG_SZ value with its terminating zero.
LONG WriteString(HKEY key, LPCWSTR valueName, std::u16string_view text);
// Deletes `path` under `parent` with everything below it.
LONG DeleteTree(HKEY parent, LPCWSTR path);

}  // namespace registry
}  // namespace zolt
