#include "text/TextSettings.h"

#include <array>

#include "com/Registry.h"
#include "com/RegistryKey.h"
#include "qoncore/RegistryPath.h"

namespace ZKR {

namespace {

// The lock first, then the settings: the initialisers run in this order.
ZKRThreadLocker g_textLock(4000);

TextSettings g_textSettings;

// A mapped settings path holds at most 276 characters.
constexpr size_t c_MaxSettingsPath = 276;

// The setting becomes the DWORD's truth when the value is a DWORD.
void ReadSwitch(HKEY key, const OLECHAR* name, bool* setting) {
    BYTE data[4] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof(data);
    if (RegQueryValueExW(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return;
    *setting = (data[0] | data[1] | data[2] | data[3]) != 0;
}

[[maybe_unused]] const bool g_settingsRead = [] {
    ReadTextSettings();
    return true;
}();

}  // namespace

TextSettings& CurrentTextSettings() {
    return g_textSettings;
}

ZKRThreadLocker& TextLock() {
    return g_textLock;
}

void ReadTextSettings() {
    std::array<OLECHAR, c_MaxSettingsPath> path{};
    if (zolt::MapRegistryPathEx(u"Software\\ZOLT\\Settings", path.data(), path.size()) ==
        zolt::PathMapping::TooLong)
        return;
    zolt::RegistryKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.data(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
        return;
    ReadSwitch(key.Get(), u"FontFallback", &g_textSettings.fontFallback);
    ReadSwitch(key.Get(), u"EnableTextLinks", &g_textSettings.enableTextLinks);
    ReadSwitch(key.Get(), u"EnableNewTagParser", &g_textSettings.enableNewTagParser);
}

}  // namespace ZKR
