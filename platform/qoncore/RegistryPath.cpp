/*
 * Maps a path in one pass: it matches the prefix, builds the candidate with the installation key
 * in a string of its own, and copies to the caller's buffer only once the length is known to fit.
 * With the default installation, "SOFTWARE\ZOLT\Tools" becomes "SOFTWARE\ZOLT\Ostrivel\Tools", 28
 * characters, so `size` must be at least 29.
 */
#include "qoncore/RegistryPath.h"

#include <string>

#include "qoncore/Installation.h"

namespace zolt {

namespace {

constexpr char16_t Fold(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

size_t Length(const OLECHAR* s) {
    return std::char_traits<char16_t>::length(s);
}

// Copies `text` into `out` when it fits.
PathMapping CopyWhole(const OLECHAR* text, OLECHAR* out, size_t size) {
    const size_t n = Length(text);
    // The terminator counts too: 5 characters need a size of 6.
    if (n + 1 > size) {
        if (size > 0)
            out[0] = 0;
        return PathMapping::TooLong;
    }
    std::char_traits<char16_t>::copy(out, text, n);
    out[n] = 0;
    return PathMapping::Unchanged;
}

}  // namespace

bool EqualsNoCase(const OLECHAR* a, const OLECHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (Fold(a[i]) != Fold(b[i]))
            return false;
        // Both strings end here. Stopping keeps the loop from reading past the terminators when
        // `count` is larger than their length.
        if (a[i] == 0)
            return true;
    }
    return true;
}

PathMapping MapRegistryPathEx(const OLECHAR* path, OLECHAR* out, size_t size) {
    if (out == nullptr || size == 0)
        return PathMapping::TooLong;
    out[0] = 0;
    if (path == nullptr)
        return PathMapping::Unchanged;

    // A leading backslash is optional, and the prefix compared against has to match that form.
    const OLECHAR* prefix = path[0] == u'\\' ? u"\\SOFTWARE\\ZOLT" : u"SOFTWARE\\ZOLT";
    const size_t prefixLength = Length(prefix);
    if (!EqualsNoCase(path, prefix, prefixLength))
        return CopyWhole(path, out, size);

    ZOLTSxS::InstallationRecord installation;
    ZOLTSxS::GetCurrentInstallation(&installation);
    std::u16string part = installation.name;
    if (!ZOLTSxS::InstallUsesVersionedRegKeys())
        part += installation.version;

    // The path's own spelling of the prefix, then the installation key.
    std::u16string mapped(path, prefixLength);
    if (!part.empty()) {
        mapped += u'\\';
        mapped += part;
    }
    // A path that already carries the key is copied as it is, so mapping a result again does not
    // insert the key twice.
    if (EqualsNoCase(path, mapped.c_str(), prefixLength + 1 + part.size()))
        return CopyWhole(path, out, size);

    // Every append is bounded by the room that is left: a cut path would name
    // another key.
    mapped += path + prefixLength;
    if (mapped.size() + 1 > size)
        return PathMapping::TooLong;
    mapped.copy(out, mapped.size());
    out[mapped.size()] = 0;
    return PathMapping::Rewritten;
}

bool MapRegistryPath(const OLECHAR* path, OLECHAR* out, size_t size) {
    return MapRegistryPathEx(path, out, size) == PathMapping::Rewritten;
}

}  // namespace zolt
