/*
 * Formats UTF-16 text from a small set of printf directives. The string version reads the format
 * once from left to right and takes one argument per directive; any mismatch between the two gives
 * no text at all rather than a partial one. The buffer version builds on it and copies the result
 * only when it fits whole.
 */
#include "module/WideFormat.h"

namespace zolt {

namespace {

void AppendPadded(std::u16string& out, const std::u16string& digits, size_t width, bool zeroPad) {
    if (digits.size() < width)
        out.append(width - digits.size(), zeroPad ? u'0' : u' ');
    out += digits;
}

std::u16string Digits(uint64_t value, unsigned base) {
    std::u16string digits;
    // The body runs at least once, so 0 gives "0". Digits come out lowest first and are put in
    // front: 26 in base 16 gives "A", then "1A".
    do {
        const unsigned d = static_cast<unsigned>(value % base);
        digits.insert(digits.begin(), static_cast<char16_t>(d < 10 ? u'0' + d : u'A' + d - 10));
        value /= base;
    } while (value != 0);
    return digits;
}

}  // namespace

std::optional<std::u16string> FormatWide(const OLECHAR* format,
                                         std::initializer_list<WideArg> args) {
    if (format == nullptr)
        return std::nullopt;
    std::u16string out;
    auto arg = args.begin();
    for (const OLECHAR* p = format; *p != 0; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        // For "%08lX" this takes the 0 as the flag, then 8 as the width, and skips the l; the
        // value 0x1A2B prints as "00001A2B".
        const bool zeroPad = *p == u'0';
        if (zeroPad)
            ++p;
        size_t width = 0;
        while (*p >= u'0' && *p <= u'9') {
            width = width * 10 + static_cast<size_t>(*p - u'0');
            // Checked after every digit, so a long run of digits cannot overflow `width`.
            if (width > 64)
                return std::nullopt;
            ++p;
        }
        if (*p == u'l')
            ++p;
        if (arg == args.end())
            return std::nullopt;
        const WideArg& a = *arg++;
        switch (*p) {
            case u's':
                if (!a.IsText() || a.Text() == nullptr)
                    return std::nullopt;
                AppendPadded(out, a.Text(), width, false);
                break;
            case u'd':
            case u'i': {
                if (a.IsText())
                    return std::nullopt;
                const int32_t v = static_cast<int32_t>(a.Value());
                // Negating in 64-bit unsigned arithmetic also works for the smallest 32-bit value,
                // whose magnitude, 2147483648, does not fit int32_t.
                std::u16string digits =
                    Digits(v < 0 ? uint64_t(0) - uint64_t(int64_t(v)) : uint64_t(v), 10);
                if (v < 0)
                    digits.insert(digits.begin(), u'-');
                AppendPadded(out, digits, width, zeroPad);
                break;
            }
            case u'u':
            case u'X':
                if (a.IsText())
                    return std::nullopt;
                // The cast keeps the low 32 bits, so -1 prints as 4294967295 or FFFFFFFF.
                AppendPadded(out, Digits(static_cast<uint32_t>(a.Value()), *p == u'X' ? 16 : 10),
                             width, zeroPad);
                break;
            // A format that ends inside a directive also lands here, with `p` on the terminator,
            // and returns before the loop could step past it.
            default:
                return std::nullopt;
        }
    }
    // Arguments left over are an error too.
    if (arg != args.end())
        return std::nullopt;
    return out;
}

int FormatWide(OLECHAR* out, size_t size, const OLECHAR* format,
               std::initializer_list<WideArg> args) {
    if (out == nullptr || size == 0)
        return 0;
    out[0] = 0;
    const auto text = FormatWide(format, args);
    // The terminator counts: a text of 38 characters needs a `size` of 39. Nothing is cut to fit.
    if (!text || text->size() + 1 > size)
        return 0;
    text->copy(out, text->size());
    out[text->size()] = 0;
    return static_cast<int>(text->size());
}

}  // namespace zolt
