/*
 * Turns UTF-16 text into UTF-8 in two stages: the whole input is encoded into a local string, and
 * that string is then either measured or copied out. Because encoding finishes before the output
 * is touched, a caller can ask for the size first and call again with a buffer, and a buffer that
 * is too small stays unwritten. Every failure is reported as 0, with no partial result.
 */
#include "com/StringConversion.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

// Picks the shortest form for c: U+20AC takes the three-byte branch and gives E2 82 AC. Surrogates
// are not checked here, so the caller must replace them first.
void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

bool IsHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

int WideCharToMultiByte(UINT codePage, DWORD flags, const OLECHAR* text, int count, char* output,
                        int outputSize, const char* defaultChar, BOOL* usedDefaultChar) {
    // UTF-8 takes neither a default character nor flags.
    if (codePage != CP_UTF8 || flags != 0 || defaultChar || usedDefaultChar || !text ||
        count == 0 || count < -1 || outputSize < 0)
        return 0;
    size_t length = 0;
    if (count == -1) {
        while (text[length])
            ++length;
        ++length;  // the terminating zero is converted too
    } else {
        length = size_t(count);
    }
    std::string utf8;
    utf8.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char16_t u = text[i];
        if (IsHigh(u) && i + 1 < length && IsLow(text[i + 1])) {
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            AppendUtf8(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00),
                       utf8);
            ++i;
        } else if (IsHigh(u) || IsLow(u)) {
            AppendUtf8(0xFFFD, utf8);
        } else {
            AppendUtf8(u, utf8);
        }
    }
    // The byte count is returned as an int, so a larger result cannot be reported.
    if (utf8.size() > size_t(INT_MAX))
        return 0;
    if (!output || outputSize == 0)
        return int(utf8.size());
    if (utf8.size() > size_t(outputSize))
        return 0;
    std::memcpy(output, utf8.data(), utf8.size());
    return int(utf8.size());
}
