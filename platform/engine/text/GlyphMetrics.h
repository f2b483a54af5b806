// The engine's glyph metrics: every font is a fixed-cell font, so a glyph's
// cell and ink depend only on the character and the em (the font size).
// The formatted text measures with these, the glyph layout places and draws
// with them, and IZKRFont::QueryMetrics reports the same cell in design
// units, so every part of the engine agrees on one definition.
//
// Coordinates are relative to the glyph's origin on the baseline, x along
// the line, y upwards.
#pragma once

#include "trelmar/DRect.h"

namespace ZKR::GlyphMetrics {

// In ems.
inline constexpr double c_Advance = 0.6;     // every UTF-16 unit
inline constexpr double c_Ascent = 0.8;      // above the baseline
inline constexpr double c_Descent = 0.2;     // below the baseline
inline constexpr double c_LineHeight = 1.0;  // c_Ascent + c_Descent
inline constexpr double c_InkLeft = 0.1;     // the ink box's sides in the cell
inline constexpr double c_InkRight = 0.4;

// The design units of IZKRFont::QueryMetrics.
inline constexpr int c_UnitsPerEm = 1000;

// Space, no-break space and tab.
constexpr bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\u00A0' || c == u'\t';
}

// Line feed, carriage return, line and paragraph separator.
constexpr bool IsLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

// Blanks and line breaks leave no ink.
constexpr bool HasInk(char16_t c) {
    return !IsBlank(c) && !IsLineBreak(c);
}

// 'O', 'o' and '0' are drawn as the ellipse inscribed in the ink box; every
// other glyph with ink as the box itself.
constexpr bool IsRound(char16_t c) {
    return c == u'O' || c == u'o' || c == u'0';
}

// The cell of a glyph at `em`: its advance wide, descent to ascent high.
inline Trelmar::DRect Cell(double em) {
    return Trelmar::DRect(0.0, -c_Descent * em, c_Advance * em, c_Ascent * em);
}

// The ink box of `c` at `em`; empty for a character without ink.
inline Trelmar::DRect InkBox(char16_t c, double em) {
    if (!HasInk(c))
        return Trelmar::DRect();
    return Trelmar::DRect(c_InkLeft * em, -c_Descent * em, c_InkRight * em, c_Ascent * em);
}

}  // namespace ZKR::GlyphMetrics
