// The unwrapped lines of a text: a line ends after LF, CR, CR LF (one
// break), U+2028 or U+2029, and a text that ends in a break has an empty
// last line. Every measurer and layout of the engine splits text this way.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/text/GlyphMetrics.h"

namespace ZKR::TextLines {

struct Line {
    size_t start;  // first character
    size_t end;    // one past the last character before the break
};

inline std::vector<Line> Split(std::u16string_view text) {
    std::vector<Line> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!GlyphMetrics::IsLineBreak(text[i]))
            continue;
        lines.push_back({start, i});
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.push_back({start, text.size()});
    return lines;
}

}  // namespace ZKR::TextLines
