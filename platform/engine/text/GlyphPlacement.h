// The engine's glyph placement: where each character of a text set as one
// line from (0, 0) goes, and the glyph geometry drawn there. The formatted
// text's layout records (Call69) and the reference canvas's current text
// both come from here, so one set of rules places every glyph.
//
// A glyph's own coordinates are ems (GlyphMetrics.h), x along the line, y
// up from the baseline. One em is the font size times the text's scale,
// separately in x and y; layout matrices are given for 2048 units to the em.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/text/GlyphMetrics.h"
#include "engine/text/ZKRGlyphLayoutRecord.h"
#include "trelmar/DPoint.h"
#include "trelmar/Transformation2D.h"

namespace ZKR::GlyphPlacement {

inline constexpr double c_LayoutUnitsPerEm = 2048.0;

struct Glyph {
    size_t index = 0;  // in the text
    char16_t character = 0;
    double pen = 0.0;  // the origin along the line, in font-size units
    double emX = 0.0;  // font size times the text's x scale
    double emY = 0.0;  // and times its y scale
};

// The characters from `first` on of `text`, each advancing the pen by its
// advance; `sizes` holds the font size of every unit.
std::vector<Glyph> PlaceLine(std::u16string_view text, const std::vector<double>& sizes, double sx,
                             double sy, size_t first = 0);

// M * Scale(emX / 2048, emY / 2048) * Translate(pen in ems, 0): ems to
// the space of `layout`.
Trelmar::Transformation2D GlyphMatrix(const Glyph& glyph, const Trelmar::Transformation2D& layout);

// The layout record of `glyph` for the layout matrix `layout`.
ZKRGlyphLayoutRecord Record(const Glyph& glyph, const Trelmar::Transformation2D& layout);

// One figure of a glyph's geometry in ems: a polygon, or (curved) a closed
// run of cubic Beziers, start point then three points per segment.
struct Figure {
    bool curved = false;
    std::vector<Trelmar::DPoint> points;
};

// The outline: none without ink, the inscribed ellipse for round glyphs,
// else the ink box counter-clockwise from its lower left corner.
std::vector<Figure> Outline(char16_t character);
// The coarse cell: its start and end on the descent line, then its end and
// start on the ascent line.
Figure Cell();

}  // namespace ZKR::GlyphPlacement
