/*
 * Sets text along one line and describes each glyph in ems. PlaceLine walks a pen over the
 * characters, GlyphMatrix turns a placed glyph into a matrix from ems to the layout's space, and
 * Record stores that matrix with the cell's measures. Outline and Cell give shapes at one em,
 * which do not depend on size or position.
 */
#include "engine/text/GlyphPlacement.h"

#include <cmath>

namespace ZKR::GlyphPlacement {

using Trelmar::DPoint;
using Trelmar::Transformation2D;

std::vector<Glyph> PlaceLine(std::u16string_view text, const std::vector<double>& sizes, double sx,
                             double sy, size_t first) {
    std::vector<Glyph> glyphs;
    double pen = 0.0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A character without a size counts as 0: it is still listed but does not move the pen.
        const double size = i < sizes.size() ? sizes[i] : 0.0;
        const Glyph glyph{i, text[i], pen, size * sx, size * sy};
        // Characters before `first` are left out yet still advance the pen, so later ones keep
        // their place. At size 10 and `sx` 2 the pens are 0, 12, 24.
        if (i >= first)
            glyphs.push_back(glyph);
        pen += GlyphMetrics::c_Advance * glyph.emX;
    }
    return glyphs;
}

Transformation2D GlyphMatrix(const Glyph& glyph, const Transformation2D& layout) {
    // The translation acts before the scaling, so the pen must be in ems: pen 12 at `emX` 20 is
    // 0.6. A zero `emX` would divide by zero.
    const double penInEms = glyph.emX != 0.0 ? glyph.pen / glyph.emX : 0.0;
    return layout *
           Transformation2D::Scaling(glyph.emX / c_LayoutUnitsPerEm,
                                     glyph.emY / c_LayoutUnitsPerEm) *
           Transformation2D::Translation(penInEms, 0.0);
}

ZKRGlyphLayoutRecord Record(const Glyph& glyph, const Transformation2D& layout) {
    const Transformation2D m = GlyphMatrix(glyph, layout);
    ZKRGlyphLayoutRecord r;
    r.m11 = m.m11;
    r.m12 = m.m12;
    r.dx = m.dx;
    r.m21 = m.m21;
    r.m22 = m.m22;
    r.dy = m.dy;
    // The reference and cell fields stay in ems because the matrix above does the scaling.
    r.referenceX2 = GlyphMetrics::c_Advance;
    r.cellX = GlyphMetrics::c_InkLeft;
    r.cellY = -GlyphMetrics::c_Descent;
    r.cellWidth = GlyphMetrics::c_InkRight - GlyphMetrics::c_InkLeft;
    r.cellHeight = GlyphMetrics::c_LineHeight;
    // This is the length of the matrix's y column, so the height is already scaled and holds under
    // rotation: m12 = -6 and m22 = 8 give 10.
    r.lineHeight = GlyphMetrics::c_LineHeight * std::hypot(m.m12, m.m22);
    r.skip = GlyphMetrics::HasInk(glyph.character) ? VARIANT_FALSE : VARIANT_TRUE;
    return r;
}

std::vector<Figure> Outline(char16_t character) {
    if (!GlyphMetrics::HasInk(character))
        return {};
    const Trelmar::DRect box = GlyphMetrics::InkBox(character, 1.0);
    if (!GlyphMetrics::IsRound(character))
        return {Figure{false,
                       {{box.xmin, box.ymin},
                        {box.xmax, box.ymin},
                        {box.xmax, box.ymax},
                        {box.xmin, box.ymax}}}};
    // Four quarter arcs, counter-clockwise from the right-hand point.
    constexpr double k = 0.5522847498307936;  // 4/3 (sqrt 2 - 1)
    // The ink box spans 0.1 to 0.4 by -0.2 to 0.8, so the centre is (0.25, 0.3), the radii are
    // 0.15 and 0.5, and the start is (0.4, 0.3).
    const DPoint c = box.Center();
    const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
    Figure f{true, {{c.x + rx, c.y}}};
    const double dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // Each pass adds two control points and an end point, going from direction `a` to `b`. The
    // first ends at (0.25, 0.8). The modulo brings the last back to the start, making 13 points in
    // all.
    for (int q = 0; q < 4; ++q) {
        const double* a = dirs[q];
        const double* b = dirs[(q + 1) % 4];
        f.points.push_back({c.x + rx * (a[0] + k * b[0]), c.y + ry * (a[1] + k * b[1])});
        f.points.push_back({c.x + rx * (b[0] + k * a[0]), c.y + ry * (b[1] + k * a[1])});
        f.points.push_back({c.x + rx * b[0], c.y + ry * b[1]});
    }
    return {f};
}

// Takes no character, so blanks get the same cell: 0 to 0.6 across, -0.2 to 0.8 up.
Figure Cell() {
    const Trelmar::DRect cell = GlyphMetrics::Cell(1.0);
    return Figure{false,
                  {{cell.xmin, cell.ymin},
                   {cell.xmax, cell.ymin},
                   {cell.xmax, cell.ymax},
                   {cell.xmin, cell.ymax}}};
}

}  // namespace ZKR::GlyphPlacement
