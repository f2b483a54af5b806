// The framework's safe-link check: whether a link address may be followed
// when a user clicks it.
//
// Safe: the address begins, without regard to case, with "http://",
// "https://", "ftp://", "mailto:" or "www.", has at least one character
// after that, and holds no control character or blank (nothing below
// U+0021, no U+007F). Everything else is not safe: other schemes
// ("javascript:", "data:", "file:"), relative addresses, an empty or null
// address.
#pragma once

#include <string_view>

#include "com/Types.h"

namespace Qon {

class SafeUriChecker {
public:
    static bool IsSafeUri(std::u16string_view address) noexcept;
    // The address up to its terminating zero. For a BSTR that may hold zeros
    // pass its whole length as a view: a zero inside makes it unsafe.
    static bool IsSafeUri(const OLECHAR* address) noexcept;
};

}  // namespace Qon
