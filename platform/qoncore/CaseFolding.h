// Comparing UTF-16 strings without regard to case: the one comparison
// behind the framework's BString::CompareNoCase and the C runtime's
// _wcsicmp. Characters compare by the Unicode simple case folding (one code
// point for one, as CaseFolding.txt's C and S entries give it: "A" and "a",
// "ẞ" and "ß", "Σ", "σ" and "ς" are equal; "İ" stays apart from "i", which
// only the Turkish rules join).
#pragma once

#include <string_view>

#include "com/Types.h"

namespace Qon {

// The simple case folding of one code point (itself when it has none).
char32_t FoldCase(char32_t c) noexcept;

// Compares code point by code point after folding: negative, 0 or positive
// as `a` sorts before, with or after `b` (by folded code point value; a
// string that is a prefix of the other sorts first). Surrogate pairs are
// read as one code point; an unpaired surrogate stands for itself.
int CompareNoCase(std::u16string_view a, std::u16string_view b) noexcept;

}  // namespace Qon

// The C runtime's wide comparison without regard to case, on UTF-16 text up
// to its terminating zero. A null string sorts before every other string;
// two null strings are equal.
int _wcsicmp(const OLECHAR* a, const OLECHAR* b) noexcept;
