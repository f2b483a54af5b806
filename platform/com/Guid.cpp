/*
 * Turns GUIDs into braced upper-case text and back; both parsers hand over to the one template
 * that MakeGuid also runs at compile time.
 */
#include "com/Guid.h"

#include <cstdio>

namespace zolt {

std::string FormatGuid(const GUID& g) {
    // The text takes 38 characters and a terminator, 39 bytes, so nothing is cut off.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buffer;
}

std::u16string FormatGuidW(const GUID& g) {
    const std::string narrow = FormatGuid(g);
    return std::u16string(narrow.begin(), narrow.end());
}

std::optional<GUID> ParseGuid(std::string_view text) {
    return detail::ParseGuid(text);
}
std::optional<GUID> ParseGuid(std::u16string_view text) {
    return detail::ParseGuid(text);
}

}  // namespace zolt
