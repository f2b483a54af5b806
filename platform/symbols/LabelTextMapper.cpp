/*
 * Splits label text into words, lines and paragraphs by scanning from left to right, and assigns
 * each character of a word to a part. The ranges from GetWords feed CalculateCharacterMap, which
 * checks them against the length it is given, so both calls need the same text. Nothing is kept
 * between calls except a per-thread copy of the flag last passed to GetWords.
 */
#include "symbols/LabelTextMapper.h"

#include <algorithm>

namespace ZKR {

namespace {

// GetWords sets this before checking its input, so a failed call counts too; calls on other
// threads do not disturb it.
thread_local BOOL t_lastWordsFlag = FALSE;

HRESULT CheckText(const OLECHAR* text, LONG length) {
    if (length < 0)
        return E_INVALIDARG;
    if (length > 0 && !text)
        return E_POINTER;
    return S_OK;
}

// Each of these is also blank to IsBlank, so a word never runs across a line break.
bool IsLineBreak(OLECHAR c) {
    return c == u'\n' || c == u'\r' || c == u'\u2029';
}

// The index just after the line break that starts at `i`; a CR LF pair is
// one break.
LONG AfterBreak(const OLECHAR* text, LONG length, LONG i) {
    if (text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n')
        return i + 2;
    return i + 1;
}

}  // namespace

HRESULT LabelTextMapper::GetWords(const OLECHAR* text, LONG length, BOOL flag, Ranges& words) {
    t_lastWordsFlag = flag;
    words.Clear();
    HRESULT hr = CheckText(text, length);
    if (FAILED(hr))
        return hr;
    LONG i = 0;
    while (i < length) {
        while (i < length && IsBlank(text[i]))
            ++i;
        if (i == length)
            break;
        const LONG start = i;
        while (i < length && !IsBlank(text[i]))
            ++i;
        if (!words.PushBack({start, i}))
            return E_OUTOFMEMORY;
    }
    return S_OK;
}

BOOL LabelTextMapper::LastWordsFlag() {
    return t_lastWordsFlag;
}

// A trailing break counts here but opens no paragraph: "a" and a line feed make 2 lines, while
// GetParagraphs gives the single range [0, 2).
LONG LabelTextMapper::CountLines(const OLECHAR* text, LONG length) {
    if (!text || length <= 0)
        return 1;
    LONG lines = 1;
    for (LONG i = 0; i < length;) {
        if (IsLineBreak(text[i])) {
            ++lines;
            i = AfterBreak(text, length, i);
        } else {
            ++i;
        }
    }
    return lines;
}

HRESULT LabelTextMapper::GetParagraphs(const OLECHAR* text, LONG length, Ranges& ranges) {
    ranges.Clear();
    HRESULT hr = CheckText(text, length);
    if (FAILED(hr))
        return hr;
    LONG start = 0;
    for (LONG i = 0; i < length;) {
        if (!IsLineBreak(text[i])) {
            ++i;
            continue;
        }
        i = AfterBreak(text, length, i);
        if (!ranges.PushBack({start, i}))
            return E_OUTOFMEMORY;
        start = i;
    }
    if (start < length && !ranges.PushBack({start, length}))
        return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT LabelTextMapper::CalculateCharacterMap(const OLECHAR* text, LONG length, LONG direction,
                                               const ULONG* /*charFlags*/, const Ranges& words,
                                               const TextParts& parts, bool /*legacy*/,
                                               CharacterMap& map) {
    map.Clear();
    HRESULT hr = CheckText(text, length);
    if (FAILED(hr))
        return hr;
    // The first pass checks every word and adds up the characters, so a bad range leaves the map
    // empty and the pushes below have their room.
    size_t entries = 0;
    for (const text_range& word : words) {
        if (word.start < 0 || word.start > word.end || word.end > length)
            return E_INVALIDARG;
        entries += static_cast<size_t>(word.end - word.start);
    }
    if (!map.Reserve(entries))
        return E_OUTOFMEMORY;
    const LONG wordCount = static_cast<LONG>(words.Count());
    const LONG partCount = static_cast<LONG>(parts.Count());
    const bool reversed = direction == 1;
    for (LONG position = 0; position < wordCount; ++position) {
        // With three words, two parts and direction 1, position 0 puts word 2 on part 0, position
        // 1 puts word 1 on part 1, and position 2 puts word 0 on part 1 as well, since min(2, 1)
        // is 1.
        const LONG w = reversed ? wordCount - 1 - position : position;
        const LONG part = partCount > 0 ? std::min(position, partCount - 1) : position;
        const text_range& word = words[static_cast<size_t>(w)];
        const bool glyph = partCount > 0 && parts[static_cast<size_t>(part)] == textPartGlyph &&
                           word.end - word.start == 1;
        for (LONG c = word.start; c < word.end; ++c)
            map.PushBack({c, w, part, glyph ? 1 : 0});  // room was reserved
    }
    // Reversed words were pushed last word first; sorting puts characters that share a part back
    // in text order.
    std::sort(map.begin(), map.end());
    return S_OK;
}

}  // namespace ZKR
