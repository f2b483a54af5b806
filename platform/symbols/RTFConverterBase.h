// The symbol support library's RTF reader: a small reader of rich text that
// understands plain characters, paragraph and line breaks, tabs, escapes,
// Latin-1 and Unicode characters and the bold, italic and underline styles,
// and skips destinations (font, colour and style tables, information and
// every "{\*...}" group). Any other control word is ignored. The reader keeps
// its groups on a stack, not by recursion, and refuses deeper nesting than
// kMaxGroupDepth.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "com/Unknown.h"

namespace ZKR {

class RTFConverterBase {
public:
    // Groups nested deeper than this make the text unreadable.
    static constexpr size_t kMaxGroupDepth = 256;

    struct Style {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool operator==(const Style&) const = default;
    };
    // From `start` (in UTF-16 units of the text read) on, the text has `style`.
    struct StyleChange {
        size_t start = 0;
        Style style;
    };

    virtual ~RTFConverterBase() = default;

    // Reads `text` (NUL-terminated) and hands what it read to Deliver.
    // `reserved` is unused (callers pass null). False when the text is not
    // RTF, its groups do not balance, they nest too deeply,
    // memory runs out or the delivery fails.
    bool Convert(const OLECHAR* text, void* reserved) noexcept;

protected:
    // The style "\plain" returns to and the text starts with.
    void SetBaseStyle(Style style) noexcept { m_baseStyle = style; }
    Style BaseStyle() const noexcept { return m_baseStyle; }

    // The text read and where its style differs from the one before (the
    // text starts in the base style).
    virtual bool Deliver(const std::u16string& text, const std::vector<StyleChange>& changes) = 0;

private:
    bool Read(const OLECHAR* text, std::u16string* out, std::vector<StyleChange>* changes) const;

    Style m_baseStyle;
};

}  // namespace ZKR
