/*
 * Turns RTF text into plain UTF-16 text plus a list of places where the style changes. Convert
 * runs Read over the whole input and calls Deliver, supplied by a deriving class, only when Read
 * succeeded, so unreadable text delivers nothing. Read is a single forward scan: braces save and
 * restore the group state, control words alter it, and every character meant as text goes through
 * one local function that applies skipping, fallback dropping and style tracking. The base style
 * must be set before Convert, since Read starts from it and returns to it on "\plain".
 */
#include "symbols/RTFConverterBase.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>

namespace ZKR {
namespace {

// State that "{" saves and "}" restores. A nested group starts as a copy of its parent, so skip,
// once set, also covers the groups inside.
struct Group {
    RTFConverterBase::Style style;
    bool skip = false;  // a destination: nothing in it is text
    int fallback = 1;   // characters after "\uN" that stand in for it
};

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Longer words and parameters are cut: no RTF word is that long, and the
// cut keeps the parameter inside a long.
constexpr size_t kMaxWordLength = 32;
constexpr size_t kMaxParameterDigits = 10;

}  // namespace

bool RTFConverterBase::Convert(const OLECHAR* text, void* /*reserved*/) noexcept {
    if (text == nullptr)
        return false;
    // The function is noexcept, so running out of memory in Read or Deliver has to become false
    // here.
    try {
        std::u16string out;
        std::vector<StyleChange> changes;
        if (!Read(text, &out, &changes))
            return false;
        return Deliver(out, changes);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool RTFConverterBase::Read(const OLECHAR* text, std::u16string* out,
                            std::vector<StyleChange>* changes) const {
    const char16_t* p = text;
    while (IsSpace(*p))
        ++p;
    // Only checked, not consumed: the loop below reads the brace as the document's group and
    // "\rtf1" as an ordinary word without effect.
    if (std::u16string_view(p).substr(0, 5) != u"{\\rtf")
        return false;

    std::vector<Group> stack;
    Group current;
    current.style = m_baseStyle;
    Style written = m_baseStyle;  // the style of the last character read
    int toSkip = 0;               // fallback characters still to drop
    bool started = false;

    auto append = [&](char16_t c) {
        if (current.skip)
            return;
        if (toSkip > 0) {
            --toSkip;
            return;
        }
        // Style changes are recorded only when a character is written, so a style that is set and
        // undone with no text between leaves no entry. With a plain base, "a{\b b}c" gives "abc"
        // with bold from 1 and plain from 2.
        if (!(current.style == written)) {
            changes->push_back({out->size(), current.style});
            written = current.style;
        }
        out->push_back(c);
    };

    while (*p != 0) {
        const char16_t c = *p++;
        if (c == u'{') {
            if (started && stack.empty())
                return false;  // a second group after the document's own
            started = true;
            if (stack.size() >= kMaxGroupDepth)
                return false;
            stack.push_back(current);
            // Fallback characters never reach across a brace, so the count is dropped here and at
            // the closing brace.
            toSkip = 0;
            continue;
        }
        if (c == u'}') {
            if (stack.empty())
                return false;
            current = stack.back();
            stack.pop_back();
            toSkip = 0;
            continue;
        }
        // Raw line breaks are layout of the source, not text, and do not count as fallback
        // characters. Real breaks come from "\par" and "\line".
        if (c == u'\r' || c == u'\n')
            continue;
        if (started && stack.empty()) {
            if (!IsSpace(c))
                return false;  // text after the document's group
            continue;
        }
        if (c != u'\\') {
            append(c);
            continue;
        }

        const char16_t s = *p;
        if (s == 0)
            return false;
        if (s == u'\\' || s == u'{' || s == u'}') {
            ++p;
            append(s);
            continue;
        }
        if (s == u'\'') {
            ++p;
            // The second digit is read only when the first is valid, which keeps the scan from
            // passing the terminating NUL. "\'e9" gives 14 * 16 + 9 = 233, used directly as the
            // UTF-16 unit.
            const int high = HexValue(p[0]);
            const int low = high < 0 ? -1 : HexValue(p[1]);
            if (low < 0)
                return false;
            p += 2;
            append(static_cast<char16_t>(high * 16 + low));
            continue;
        }
        if (s == u'*') {
            ++p;
            // Lasts until this group's closing brace restores the outer state.
            current.skip = true;
            continue;
        }
        if (!IsLetter(s)) {
            ++p;  // a control symbol this reader has no use for
            if (toSkip > 0)
                --toSkip;
            continue;
        }

        std::u16string_view word;
        const char16_t* wordStart = p;
        while (IsLetter(*p))
            ++p;
        // Only the view is cut; p already stands after the whole word, so the rest of a long word
        // does not leak into the text.
        word = std::u16string_view(wordStart, std::min<size_t>(p - wordStart, kMaxWordLength));
        bool hasParameter = false;
        bool negative = false;
        long parameter = 0;
        // A minus sign belongs to the word only when a digit follows; otherwise it stays in the
        // input as text.
        if (*p == u'-' && IsDigit(p[1])) {
            negative = true;
            ++p;
        }
        size_t digits = 0;
        while (IsDigit(*p)) {
            if (digits++ < kMaxParameterDigits)
                parameter = parameter * 10 + (*p - u'0');
            hasParameter = true;
            ++p;
        }
        if (negative)
            parameter = -parameter;
        if (*p == u' ')
            ++p;  // the word's delimiter

        if (word == u"u" && hasParameter) {
            // A signed 16-bit unit; the fallback characters follow.
            const auto unit = static_cast<char16_t>(static_cast<uint16_t>(parameter & 0xFFFF));
            toSkip = 0;
            append(unit);
            toSkip = current.skip ? 0 : current.fallback;
            continue;
        }
        if (toSkip > 0) {
            --toSkip;  // a control word stands for one fallback character
            continue;
        }
        // "\b" and "\b1" switch a style on, "\b0" switches it off.
        const bool on = !hasParameter || parameter != 0;
        if (word == u"par" || word == u"line")
            append(u'\n');
        else if (word == u"tab")
            append(u'\t');
        else if (word == u"b")
            current.style.bold = on;
        else if (word == u"i")
            current.style.italic = on;
        else if (word == u"ul")
            current.style.underline = on;
        else if (word == u"ulnone")
            current.style.underline = false;
        else if (word == u"plain")
            current.style = m_baseStyle;
        else if (word == u"uc" && hasParameter)
            current.fallback = parameter < 0 ? 0 : static_cast<int>(std::min(parameter, 16L));
        else if (word == u"fonttbl" || word == u"colortbl" || word == u"stylesheet" ||
                 word == u"info")
            current.skip = true;
    }
    return started && stack.empty();
}

}  // namespace ZKR
