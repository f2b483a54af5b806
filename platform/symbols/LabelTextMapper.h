// The symbol support library's label text mapper: the words, lines and
// paragraphs of a label's text, and the map that ties each character of a
// word to the baseline part it is laid along in multipart text.
//
// Texts are UTF-16 code units with an explicit length (no terminating NUL
// needed). Blank characters separate words: tab, line feed, carriage
// return, space and the paragraph separator U+2029. Line feed, carriage
// return (a CR LF pair counting once) and U+2029 break lines.
#pragma once

#include <cstdint>

#include "com/Types.h"
#include "trelmar/FastArray.h"

namespace ZKR {

class LabelTextMapper {
public:
    // What one part of multipart text carries (one baseline figure each).
    enum textPart : uint32_t {
        textPartGlyph = 1,      // characters stand alone: a point, or a curve of a bag
        textPartWord = 2,       // a word along a point pair
        textPartFirstWord = 3,  // the first point pair of a multipoint inside a bag
    };

    // A [start, end) range of character indices.
    struct text_range {
        LONG start = 0;
        LONG end = 0;
        bool operator==(const text_range&) const = default;
    };

    // One character of a word and the part it is laid along.
    struct char_map {
        LONG logicalIndex = 0;  // the character's index in the text
        LONG wordIndex = 0;     // the index of its word
        LONG partIndex = 0;     // the index of its part
        LONG kind = 0;          // 1: a glyph part (a one-character word on a glyph part), else 0
        bool operator==(const char_map&) const = default;
        // The map's order: by part, then by character.
        bool operator<(const char_map& other) const {
            return partIndex != other.partIndex ? partIndex < other.partIndex
                                                : logicalIndex < other.logicalIndex;
        }
    };

    using TextParts = Trelmar::FastArray<textPart, 128>;
    using Ranges = Trelmar::FastArray<text_range, 64>;
    using CharacterMap = Trelmar::FastArray<char_map, 128>;

    static bool IsBlank(OLECHAR c) {
        return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u'\u2029';
    }

    // The maximal runs of characters that are not blank, in text order.
    // `flag` is accepted as callers pass it; both values give the same
    // words. A negative length gives E_INVALIDARG, a null text with a
    // positive length E_POINTER; memory running out E_OUTOFMEMORY. The
    // words are emptied first.
    static HRESULT GetWords(const OLECHAR* text, LONG length, BOOL flag, Ranges& words);
    // The flag of this thread's last GetWords call (FALSE before any).
    static BOOL LastWordsFlag();

    // 1 + the number of line breaks; 1 for an empty or null text.
    static LONG CountLines(const OLECHAR* text, LONG length);

    // One range per paragraph, each ending after its break; a text ending
    // in a break has no empty range after it, an empty text none at all.
    // Errors as GetWords.
    static HRESULT GetParagraphs(const OLECHAR* text, LONG length, Ranges& ranges);

    // One entry per character inside a word, sorted by the map's order.
    // Word w is laid along part w, words beyond the last part along the
    // last part (with no parts, along part w); with direction 1 (right to
    // left) the words are taken in reverse order, so the last word lies on
    // part 0. An entry's kind is 1 when its part's value is textPartGlyph
    // and its word is one character long. `charFlags` and `legacy` are
    // accepted as callers pass them and change nothing here. A word
    // outside [0, length) or reversed gives E_INVALIDARG and an empty map.
    static HRESULT CalculateCharacterMap(const OLECHAR* text, LONG length, LONG direction,
                                         const ULONG* charFlags, const Ranges& words,
                                         const TextParts& parts, bool legacy, CharacterMap& map);
};

}  // namespace ZKR
