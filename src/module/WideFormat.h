// printf-style formatting into UTF-16 for the registry names: %s (wide
// string), %d/%ld/%u/%lu (decimal), %X/%lX (upper-case hex), each with an
// optional '0' flag and width, and %%.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "com/Types.h"

namespace zolt {

// One argument: a wide string or an integer. Integers are taken as the 32-bit
// values the directives print.
class WideArg {
public:
    WideArg(const OLECHAR* text) : m_text(text), m_isText(true) {}
    WideArg(const std::u16string& text) : m_text(text.c_str()), m_isText(true) {}
    template <class Int>
    requires std::is_integral_v<Int> WideArg(Int value) : m_value(static_cast<int64_t>(value)) {}

    bool IsText() const { return m_isText; }
    const OLECHAR* Text() const { return m_text; }
    int64_t Value() const { return m_value; }

private:
    const OLECHAR* m_text = nullptr;
    int64_t m_value = 0;
    bool m_isText = false;
};

// The formatted text; nothing when the format is malformed or an argument is
// missing, of the wrong kind or a null string.
std::optional<std::u16string> FormatWide(const OLECHAR* format,
                                         std::initializer_list<WideArg> args);

// Formats into `out` (room for `size` characters with the terminator) and
// returns the characters written; 0, with `out` empty, when it fails or does
// not fit.
int FormatWide(OLECHAR* out, size_t size, const OLECHAR* format,
               std::initializer_list<WideArg> args);

}  // namespace zolt
