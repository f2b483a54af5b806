/*
 * Holds the parts of the document walk that need no converter or DOM type: trimming layout white
 * space and choosing a bullet.
 */
#include "tagtext/DocumentWalk.h"

namespace ZKR {

bool TrimTrailingLineBreak(std::u16string& text) {
    size_t lineBreak = std::u16string::npos;
    for (size_t i = text.size(); i > 0; --i)
        if (tagtext::IsLineBreak(text[i - 1])) {
            lineBreak = i - 1;
            break;
        }
    if (lineBreak == std::u16string::npos)
        return false;
    size_t run = text.size();
    while (run > 0 && (text[run - 1] == u'\t' || text[run - 1] == u'\r' || text[run - 1] == u' '))
        --run;
    // The break must directly precede the trailing blanks: "a\n" plus two spaces has run 2 and
    // lineBreak 1, leaving "a".
    if (run == text.size() || run != lineBreak + 1)
        return false;
    text.resize(lineBreak);
    return true;
}

namespace tagtext {

char16_t BulletCharacter(uint32_t type) noexcept {
    switch (type) {
        case 2:
            return u'\u25E6';
        case 3:
            return u'\u25AA';
        default:
            return u'\u2022';
    }
}

}  // namespace tagtext
}  // namespace ZKR
