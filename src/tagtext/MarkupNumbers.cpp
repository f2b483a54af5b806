/*
 * Formats numbers as UTF-16 markup text, independent of the locale, and narrows doubles to 32-bit
 * integers without overflow.
 */
#include "tagtext/MarkupNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ZKR {

namespace {

// Room for any double in either format: "%f" of the largest double has 309
// digits before the point.
constexpr size_t c_numberRoom = 400;

// The pack lets one body serve integers and doubles; the appended range widens each ASCII char to
// char16_t.
template <class... Format>
void AppendChars(std::u16string& out, Format... format) {
    char buffer[c_numberRoom];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, format...);
    out.append(buffer, result.ptr);
}

constexpr double c_int32Min = static_cast<double>(std::numeric_limits<int32_t>::min());
constexpr double c_int32Max = static_cast<double>(std::numeric_limits<int32_t>::max());

// NaN and the limits are handled before the cast, because converting an out-of-range double to
// int32_t is undefined.
int32_t Saturate(double whole) noexcept {
    if (std::isnan(whole))
        return 0;
    if (whole <= c_int32Min)
        return std::numeric_limits<int32_t>::min();
    if (whole >= c_int32Max)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(whole);
}

}  // namespace

// Keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 1234567 gives
// "1.23457e+06".
void AppendNumber(std::u16string& out, double value) {
    AppendChars(out, value, std::chars_format::general, 6);
}

void AppendInteger(std::u16string& out, int64_t value) {
    AppendChars(out, value);
}

std::u16string NumberText(double value) {
    std::u16string text;
    AppendNumber(text, value);
    return text;
}

std::u16string IntegerText(int64_t value) {
    std::u16string text;
    AppendInteger(text, value);
    return text;
}

// Writes six decimals and no exponent: 0.5 gives "0.500000".
std::u16string FixedText(double value) {
    std::u16string text;
    AppendChars(text, value, std::chars_format::fixed, 6);
    return text;
}

// Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
int32_t SaturatedRound(double value) noexcept {
    return Saturate(std::round(value));
}

int32_t SaturatedTruncate(double value) noexcept {
    return Saturate(std::trunc(value));
}

}  // namespace ZKR
