/*
 * Decides in two scans over the text: the first rejects on a single forbidden character anywhere,
 * the second looks for a listed prefix. The address is not parsed or decoded any further.
 */
#include "qoncore/SafeUriChecker.h"

#include <algorithm>

namespace Qon {

namespace {

constexpr std::u16string_view c_SafePrefixes[] = {u"http://", u"https://", u"ftp://", u"mailto:",
                                                  u"www."};

char16_t LowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    // The size test must come first, since std::equal is given no end for `text`.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char16_t p, char16_t t) { return p == LowerAscii(t); });
}

}  // namespace

bool SafeUriChecker::IsSafeUri(std::u16string_view address) noexcept {
    if (std::any_of(address.begin(), address.end(),
                    [](char16_t c) { return c < 0x21 || c == 0x7F; }))
        return false;
    return std::any_of(
        std::begin(c_SafePrefixes), std::end(c_SafePrefixes), [&](std::u16string_view prefix) {
            return address.size() > prefix.size() && StartsWithNoCase(address, prefix);
        });
}

bool SafeUriChecker::IsSafeUri(const OLECHAR* address) noexcept {
    return address && IsSafeUri(std::u16string_view(address));
}

}  // namespace Qon
