/*
 * Gives the characters of a formatted text their places and turns the placed glyphs into path
 * objects. LayOut reads the characters and their layout records, then sets them in a box, in an
 * area, along a path or on a plain line; box and area text share the line breaking in BoxLines.
 * The result is a list of glyphs, each with a matrix from em units, which MakePaths and
 * MakeLinkPaths later read through Map without changing it. Area and path text is laid out in
 * drawing space already, so LayOut replaces the stored transformation there to keep Map from
 * applying it twice.
 */
#include "engine/canvas/ReferenceTextLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "com/ComObject.h"
#include "com/OleAuto.h"
#include "engine/geometry/CurveMath.h"
#include "engine/geometry/PathObject.h"
#include "engine/text/GlyphMetrics.h"
#include "engine/text/GlyphPlacement.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "engine/text/TextLines.h"
#include "engine/text/ZKRGlyphLayoutRecord.h"
#include "trelmar/SimplePath.h"

namespace ZKR {

using Trelmar::DPoint;
using Trelmar::Transformation2D;

namespace {

// The layout matrix of text space: font-size units, y down.
constexpr Transformation2D c_TextSpace(GlyphPlacement::c_LayoutUnitsPerEm, 0, 0, 0,
                                       -GlyphPlacement::c_LayoutUnitsPerEm, 0);

// Figure `figure` of a path as a polyline, curves flattened, a closed one
// back at its start.
void FigurePoints(const Trelmar::SimplePath& simple, size_t figure, std::vector<DPoint>* points) {
    // Points are appended to what the caller passes in, and nothing is added when FigureRange
    // returns false.
    size_t first = 0, count = 0;
    if (!simple.FigureRange(figure, &first, &count))
        return;
    Trelmar::DRect bounds;
    for (size_t i = first; i < first + count; ++i)
        bounds.Extend(simple.vertices[i].point);
    // One tolerance serves the whole figure; it comes from the box around its vertices, control
    // points included.
    const double tolerance = zolt::engine::EffectiveTolerance(-1.0, bounds);
    for (size_t i = first; i < first + count; ++i) {
        const Trelmar::PathVertex& v = simple.vertices[i];
        // A control vertex opens a group of three: two controls and the end point. The group must
        // lie wholly within the figure, and the curve starts at the last point already written, so
        // there has to be one. Otherwise the vertex is taken as an ordinary point.
        if ((v.flags & Trelmar::VertexControl) && i + 2 < first + count && !points->empty()) {
            zolt::engine::AppendFlattenedBezier(*points, points->back(), v.point,
                                                simple.vertices[i + 1].point,
                                                simple.vertices[i + 2].point, tolerance);
            // Together with the loop's own step this passes all three vertices of the group.
            i += 2;
            continue;
        }
        points->push_back(v.point);
    }
    // Repeating the start makes the closing edge count as a segment: a closed square of four
    // vertices becomes five points, and Length includes its fourth side.
    if (count > 0 && (simple.vertices[first + count - 1].flags & Trelmar::VertexCloses))
        points->push_back(simple.vertices[first].point);
}

// Text set on a plain line follows figure 0 only; further figures of the path are ignored.
HRESULT FirstFigure(IZKRPath* path, std::vector<DPoint>* points) {
    Trelmar::SimplePath simple;
    const HRESULT hr = zolt::engine::PathObject::ReadSimple(path, &simple);
    if (FAILED(hr))
        return hr;
    FigurePoints(simple, 0, points);
    return S_OK;
}

// Where arc length `s` lies on the polyline and the direction there; a
// point at a vertex takes the direction of the segment that starts there.
struct Frame {
    // An empty polyline yields these values: the origin, heading along x.
    DPoint point{0.0, 0.0};
    DPoint direction{1.0, 0.0};
};

// On (0,0), (3,0), (3,4), s = 3 gives (3,0) heading (0,1), since the first segment ends before its
// own length is reached. s = 5 gives (3,2). s = 9 is 2 past the total of 7, so the result is
// (3,4), or (3,6) with extrapolate.
Frame FrameAt(const std::vector<DPoint>& line, double s, bool extrapolate) {
    Frame frame;
    if (!line.empty())
        frame.point = line.front();
    double start = 0.0;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const DPoint d{line[i + 1].x - line[i].x, line[i + 1].y - line[i].y};
        const double length = std::hypot(d.x, d.y);
        // A segment without length has no direction, and dividing by it would give NaN, so the
        // previous direction stays in force.
        if (!(length > 0.0))
            continue;
        frame.direction = {d.x / length, d.y / length};
        const double along = s - start;
        // Only the upper end is capped. A negative s therefore gives a point behind the first
        // segment, even when extrapolate is false.
        frame.point = {line[i].x + frame.direction.x * std::min(along, length),
                       line[i].y + frame.direction.y * std::min(along, length)};
        if (along < length)
            return frame;
        start += length;
    }
    // Past the end: on along the last segment, or held at its end.
    if (extrapolate && s > start) {
        frame.point.x += frame.direction.x * (s - start);
        frame.point.y += frame.direction.y * (s - start);
    }
    return frame;
}

// The records of every character for the text-space matrix: one per unit,
// so one call with room for `length` does.
HRESULT Records(IZKRFormattedTextEx* text, LONG length,
                std::vector<ZKRGlyphLayoutRecord>* records) {
    // The buffer must have its full size before the call, because the callee is handed a pointer
    // to it and `length` as its room.
    records->resize(static_cast<size_t>(length));
    LONG needed = 0;
    VARIANT_BOOL complete = VARIANT_FALSE;
    const HRESULT hr =
        text->Call69(-1, &c_TextSpace, nullptr, length, records->data(), &needed, &complete);
    if (FAILED(hr))
        return hr;
    // An incomplete answer or a count outside 0 to length is a failure. Callers rely on this,
    // since they use a record's index to read the character buffer.
    if (complete != VARIANT_TRUE || needed < 0 || needed > length)
        return E_FAIL;
    records->resize(static_cast<size_t>(needed));
    return S_OK;
}

// The figure run backwards: the same outline, the other way round.
GlyphPlacement::Figure Reversed(const GlyphPlacement::Figure& f) {
    // Plain reversal also suits curves: start, control, control, end read backwards is again a
    // start, two controls and an end.
    GlyphPlacement::Figure r{f.curved, {}};
    r.points.assign(f.points.rbegin(), f.points.rend());
    return r;
}

// `value` accompanies the start point and is passed again after each segment. An empty figure
// counts as success and adds nothing. The first failing call stops the work and leaves the path
// partly built.
HRESULT AddFigure(IZKRPath* path, const GlyphPlacement::Figure& figure, const Transformation2D& map,
                  double value) {
    if (figure.points.empty())
        return S_OK;
    const DPoint start = map.Apply(figure.points[0]);
    HRESULT hr = path->Call53(start.x, start.y, value);
    if (figure.curved) {
        // Point 0 is the start and each later group of three is one curve: 13 points give curves
        // at i = 1, 4, 7 and 10. An incomplete last group is ignored.
        for (size_t i = 1; SUCCEEDED(hr) && i + 2 < figure.points.size(); i += 3) {
            const DPoint c1 = map.Apply(figure.points[i]);
            const DPoint c2 = map.Apply(figure.points[i + 1]);
            const DPoint end = map.Apply(figure.points[i + 2]);
            hr = path->BezierTo(&c1, &c2, &end);
            if (SUCCEEDED(hr))
                hr = path->Call58(value);
        }
    } else {
        for (size_t i = 1; SUCCEEDED(hr) && i < figure.points.size(); ++i) {
            const DPoint p = map.Apply(figure.points[i]);
            hr = path->LineTo(&p);
            if (SUCCEEDED(hr))
                hr = path->Call58(value);
        }
    }
    if (SUCCEEDED(hr))
        hr = path->CloseFigure();
    return hr;
}

// Hands out the paths in order and keeps a reference to each for its own lifetime, so they can be
// enumerated repeatedly.
class TextPathEnum final : public ComObject<TextPathEnum, IZKRTextPathEnum> {
public:
    explicit TextPathEnum(std::vector<ComPtr<IZKRPath>> paths) : m_paths(std::move(paths)) {}

    HRESULT Reset() override {
        m_next = 0;
        return S_OK;
    }
    HRESULT Next(IZKRPath** path, VARIANT_BOOL* fetched) override {
        if (!path)
            return E_POINTER;
        *path = nullptr;
        // With two paths, the third call returns S_FALSE and a null path, and the fourth returns
        // the first path again. A caller must stop at S_FALSE, or it will loop over the same
        // paths. `fetched` may be null.
        if (m_next >= m_paths.size()) {
            m_next = 0;  // the next pass starts again
            if (fetched)
                *fetched = VARIANT_FALSE;
            return S_FALSE;
        }
        m_paths[m_next++].CopyTo(path);
        if (fetched)
            *fetched = VARIANT_TRUE;
        return S_OK;
    }
    // Gives the total number of paths, wherever the enumeration currently stands.
    HRESULT Query5(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(m_paths.size());
        return S_OK;
    }

private:
    std::vector<ComPtr<IZKRPath>> m_paths;
    size_t m_next = 0;
};

// The paragraph format in force at `position`: its alignment, vertical
// alignment and the leading it adds to the pitch (type 0 only).
struct ParagraphLook {
    // In the layouts below, 1 sets a line against the right edge and 2 centres it; other values
    // start it at the left.
    LONG alignment = 0;
    // Used for box text only: 1 centres the block, 3 puts it at the bottom, and other values start
    // it at the top.
    LONG vertical = 0;
    double leading = 0.0;
};

// The last run starting at or before the position wins: with starts 0, 10 and 25, position 12
// takes the run at 10. The search stops at the first later start, so it depends on runs in
// ascending order. Without a usable format the defaults are returned.
ParagraphLook LookAt(IZKRFormattedText* text, LONG position) {
    ParagraphLook look;
    LONG count = 0;
    if (FAILED(text->Query13(&count)))
        return look;
    ComPtr<IZKRParagraphFormat> inForce;
    for (LONG i = 0; i < count; ++i) {
        LONG start = 0;
        ComPtr<IZKRParagraphFormat> format;
        // A run that can't be read ends the search, and the format found before it stays in force.
        if (FAILED(text->QueryRun14(i, &start, format.Put())) || start > position)
            break;
        inForce = format;
    }
    if (!inForce)
        return look;
    inForce->get_Alignment(&look.alignment);
    inForce->get_VerticalAlignment(&look.vertical);
    double leading = 0.0;
    LONG type = -1;
    if (SUCCEEDED(inForce->get_Leading(&leading)) && SUCCEEDED(inForce->get_LeadingType(&type)) &&
        type == 0)
        look.leading = leading;
    return look;
}

// One laid-out line: the characters given a place, its width and pitch.
struct BoxLine {
    // Indices into both the character buffer and the records, in text order.
    std::vector<size_t> characters;
    // Includes blanks at the end of a paragraph, so they shift right-aligned and centred lines.
    double width = 0.0;
    double lineHeight = 0.0;
    LONG alignment = 0;
    double leading = 0.0;  // its paragraph's, added to the pitch below it
};

// In record space the glyph matrix's x scale is the em across.
double Advance(const ZKRGlyphLayoutRecord& r) {
    return GlyphMetrics::c_Advance * std::abs(r.m11);
}

// The lines of box text: each paragraph starts one; with wrap a line also
// breaks before a word that would cross x = width, and the blanks at the
// break are dropped.
std::vector<BoxLine> BoxLines(std::u16string_view characters,
                              const std::vector<ZKRGlyphLayoutRecord>& records,
                              IZKRFormattedText* text, const std::function<double(size_t)>& widthOf,
                              bool wrap) {
    std::vector<BoxLine> lines;
    for (const TextLines::Line& paragraph : TextLines::Split(characters)) {
        // The format is read once at the paragraph's start and applies to every line the paragraph
        // wraps into.
        const ParagraphLook look = LookAt(text, static_cast<LONG>(paragraph.start));
        BoxLine line{{}, 0.0, 0.0, look.alignment, look.leading};
        // An empty paragraph still takes the height of its break.
        const size_t heightOf = std::min(paragraph.start, records.size() - 1);
        // An empty paragraph after a final break starts one past the last record, so the index was
        // capped: with 5 records, start 5 reads record 4. With no records the capped index is
        // meaningless, hence this check.
        if (!records.empty())
            line.lineHeight = records[heightOf].lineHeight;
        // Whether blanks are kept depends on the word after them: they join the line if the word
        // fits and vanish if it wraps.
        std::vector<size_t> blanks;  // blanks waiting for the next word
        double blankWidth = 0.0;
        size_t i = paragraph.start;
        while (i < paragraph.end && i < records.size()) {
            if (GlyphMetrics::IsBlank(characters[i])) {
                blanks.push_back(i);
                blankWidth += Advance(records[i]);
                ++i;
                continue;
            }
            // The word is measured whole before any of it is placed, so it is never split between
            // lines.
            size_t end = i;
            double wordWidth = 0.0;
            while (end < paragraph.end && end < records.size() &&
                   !GlyphMetrics::IsBlank(characters[end]))
                wordWidth += Advance(records[end++]);
            // With every advance 1 and a width of 9, "aaaa bbbb cc" breaks before "cc": 4 + 1 + 4
            // = 9 fits, while 9 + 1 + 2 = 12 does not. A line must already hold something before
            // it can break, so a word wider than the line stays on it whole instead of leaving an
            // empty line. lines.size() is the index of the line being filled, and the small slack
            // absorbs rounding.
            if (wrap && !line.characters.empty() &&
                line.width + blankWidth + wordWidth > widthOf(lines.size()) + 1e-9) {
                lines.push_back(std::move(line));
                // The height may start at zero because at least one character of the waiting word
                // follows and raises it.
                line = BoxLine{{}, 0.0, 0.0, look.alignment, look.leading};
                blanks.clear();
                blankWidth = 0.0;
            }
            for (size_t b : blanks)
                line.characters.push_back(b);
            line.width += blankWidth;
            blanks.clear();
            blankWidth = 0.0;
            for (; i < end; ++i) {
                line.characters.push_back(i);
                line.width += Advance(records[i]);
                line.lineHeight = std::max(line.lineHeight, records[i].lineHeight);
            }
        }
        // Blanks ending a paragraph stay on its line.
        for (size_t b : blanks)
            line.characters.push_back(b);
        line.width += blankWidth;
        lines.push_back(std::move(line));
    }
    return lines;
}

// A glyph's cell in the space its matrix maps ems to.
Trelmar::DRect CellIn(const Transformation2D& toSpace) {
    Trelmar::DRect cell;
    for (const DPoint& p : GlyphPlacement::Cell().points)
        cell.Extend(toSpace.Apply(p));
    return cell;
}

// Touching the edge counts as inside; the slack keeps rounding from rejecting a cell that fits
// exactly.
bool Inside(const Trelmar::DRect& cell, const Trelmar::DRect& area) {
    constexpr double c_Slack = 1e-9;
    return cell.xmin >= area.xmin - c_Slack && cell.xmax <= area.xmax + c_Slack &&
           cell.ymin >= area.ymin - c_Slack && cell.ymax <= area.ymax + c_Slack;
}

// Box text: lines from the top of the box down, one pitch apart, each
// character placed only where its cell lies in the box.
void LayOutBox(const TextSetup& setup, std::u16string_view characters,
               const std::vector<ZKRGlyphLayoutRecord>& records, std::vector<PlacedGlyph>* glyphs,
               bool* fits) {
    const std::vector<BoxLine> lines = BoxLines(
        characters, records, setup.text, [&](size_t) { return setup.width; }, setup.wrap != 0);
    // The first paragraph's vertical alignment governs the whole block, whatever later paragraphs
    // ask for.
    const ParagraphLook first = LookAt(setup.text, 0);
    double block = 0.0;
    // Leading counts only between lines: two lines of height 10 with leading 2 make 22, not 24.
    for (size_t l = 0; l < lines.size(); ++l)
        block += lines[l].lineHeight + (l + 1 < lines.size() ? lines[l].leading : 0.0);
    // The box is y up, so the first line starts at its full height. In a box 100 high, a block of
    // 40 starts at 70 when centred and at 40 when set at the bottom. A block of 120 starts at 110
    // when centred, overflowing both ends equally, but at 100 with bottom alignment, overflowing
    // below only.
    double top = setup.height;
    if (first.vertical == 1)
        top -= (setup.height - block) / 2.0;
    else if (first.vertical == 3 && block < setup.height)
        top -= setup.height - block;

    const Trelmar::DRect box(0.0, 0.0, setup.width, setup.height);
    size_t placedCount = 0;
    size_t wanted = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const BoxLine& line = lines[l];
        // The ascent is the line height's share above the baseline, so lines of different heights
        // all hang from `top`.
        const double ascent = line.lineHeight * GlyphMetrics::c_Ascent / GlyphMetrics::c_LineHeight;
        const double baseline = top - ascent;
        double x = 0.0;
        if (line.alignment == 1)
            x = setup.width - line.width;
        else if (line.alignment == 2)
            x = (setup.width - line.width) / 2.0;
        for (size_t i : line.characters) {
            // The matrices below apply from right to left: ems to record space, then the record's
            // dx moved to 0 and y flipped, then a shift to the pen. The record's own dx thus
            // cancels out: a glyph recorded at 50 with the pen at 20 has its origin at 20.
            const ZKRGlyphLayoutRecord& r = records[i];
            // Record space is y down from the pen; the box is y up.
            const Transformation2D toBox = Transformation2D::Translation(x, baseline) *
                                           Transformation2D(1, 0, -r.dx, 0, -1, 0) *
                                           Transformation2D(r.m11, r.m12, r.dx, r.m21, r.m22, r.dy);
            // Each character on a line is counted here, blanks included, so a blank whose cell
            // leaves the box also makes the text not fit.
            ++wanted;
            if (Inside(CellIn(toBox), box)) {
                glyphs->push_back({static_cast<LONG>(i),
                                   characters[i],
                                   toBox,
                                   {1.0, 0.0},
                                   {0.0, 1.0},
                                   static_cast<LONG>(l)});
                ++placedCount;
            }
            // The pen moves on even past a glyph that was left out, so the others keep their
            // places.
            x += Advance(r);
        }
        top -= line.lineHeight + line.leading;
    }
    // Characters of no line (breaks, blanks at wrap breaks) need no cell.
    *fits = placedCount == wanted;
}

// One path of an area in drawing space: its figures as closed polygons.
struct AreaPath {
    std::vector<std::vector<DPoint>> figures;
    Trelmar::DRect bounds;
};

// Appends to `out` and returns the first failure. A path left with no usable figure is skipped, so
// indices in `out` need not match those in the area.
HRESULT AreaPaths(IZKRMultiPath* area, const Transformation2D& map, std::vector<AreaPath>* out) {
    LONG count = 0;
    HRESULT hr = area->get_PathCount(&count);
    for (LONG p = 0; SUCCEEDED(hr) && p < count; ++p) {
        ComPtr<IZKRPath> path;
        hr = area->get_Path(p, path.Put());
        // A null path with a success code ends the loop, and the paths gathered so far are
        // returned as a success.
        if (FAILED(hr) || !path)
            break;
        Trelmar::SimplePath simple;
        hr = zolt::engine::PathObject::ReadSimple(path.Get(), &simple);
        if (FAILED(hr))
            break;
        AreaPath a;
        for (size_t f = 0; f < simple.FigureCount(); ++f) {
            std::vector<DPoint> points;
            FigurePoints(simple, f, &points);
            for (DPoint& q : points) {
                // Curves were flattened before this mapping, so their tolerance was measured in
                // the path's own units.
                q = map.Apply(q);
                a.bounds.Extend(q);
            }
            // Fewer than three points enclose nothing. Such a figure is dropped, though its points
            // have already widened the bounds.
            if (points.size() > 2)
                a.figures.push_back(std::move(points));
        }
        if (!a.figures.empty())
            out->push_back(std::move(a));
    }
    return hr;
}

// The longest interval inside `path` (even-odd) on the horizontal at `y`.
bool LongestSpan(const AreaPath& path, double y, double* x0, double* x1) {
    // The sorted crossings bound the inside in pairs: 0, 4, 6, 12 give spans of 4 and 6, and the
    // result is 6 to 12. Of equal spans the leftmost is kept. When there is none, x0 and x1 are
    // left as they were.
    std::vector<double> crossings;
    for (const auto& figure : path.figures)
        for (size_t i = 0; i < figure.size(); ++i) {
            const DPoint& a = figure[i];
            // The index wraps round to close the polygon. If the start point is already repeated
            // at the end, the extra edge has no length and can't cross.
            const DPoint& b = figure[(i + 1) % figure.size()];
            // Testing "at or below" at one end only counts a vertex lying on the horizontal once,
            // not twice. It also passes over horizontal edges, so the division never meets a zero
            // height.
            if ((a.y <= y) != (b.y <= y))
                crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
    std::sort(crossings.begin(), crossings.end());
    bool found = false;
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
        if (!found || crossings[i + 1] - crossings[i] > *x1 - *x0) {
            *x0 = crossings[i];
            *x1 = crossings[i + 1];
            found = true;
        }
    return found;
}

// Area text in drawing space: each path takes lines from the top of its
// bounds down, each line filling the longest span on the horizontal
// through its band's middle; below a path's bounds the text moves on to
// the next path.
void LayOutArea(const TextSetup& setup, const std::vector<AreaPath>& paths,
                std::u16string_view characters, const std::vector<ZKRGlyphLayoutRecord>& records,
                std::vector<PlacedGlyph>* glyphs, bool* fits) {
    const ParagraphLook first = LookAt(setup.text, 0);
    // The first record's line height serves for every band and baseline, even if later text is
    // taller.
    const double height = records.empty() ? 0.0 : records[0].lineHeight;
    struct Band {
        bool exists = false;
        Trelmar::DRect box;  // the span across, the band up and down
    };
    // Bands are built in line order and kept, so the width used when breaking a line is the one
    // used when placing it.
    std::vector<Band> bands;
    size_t path = 0;
    double top = paths.empty() ? 0.0 : paths[0].bounds.ymax;
    // The reference points into `bands` and is invalid once a later call adds a band, so it should
    // be used at once or copied.
    const auto bandOf = [&](size_t l) -> const Band& {
        while (bands.size() <= l) {
            Band b;
            // A band that would pass below the bounds starts at the next path's top. With bounds
            // from 30 down to 0, height 12 and no leading, bands cover 30 to 18 and 18 to 6, and
            // the third moves on. The loop repeats because the next path may be shorter than one
            // line.
            while (path < paths.size() && top - height < paths[path].bounds.ymin - 1e-9) {
                if (++path < paths.size())
                    top = paths[path].bounds.ymax;
            }
            // After the last path, or when the line height is zero, the band is still added but
            // marked as not existing, so the outer loop always ends.
            if (path < paths.size() && height > 0.0) {
                double x0 = 0.0, x1 = 0.0;
                // Where the horizontal meets no inside, the band still uses up its line number and
                // height. The line that falls on it has width 0 and nothing on it is placed.
                if (LongestSpan(paths[path], top - height / 2.0, &x0, &x1)) {
                    b.exists = true;
                    b.box = Trelmar::DRect(x0, top - height, x1, top);
                }
                top -= height + first.leading;
            }
            bands.push_back(b);
        }
        return bands[l];
    };
    const std::vector<BoxLine> lines = BoxLines(
        characters, records, setup.text,
        [&](size_t l) { return bandOf(l).exists ? bandOf(l).box.Width() : 0.0; }, setup.wrap != 0);
    size_t placedCount = 0, wanted = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const BoxLine& line = lines[l];
        const Band band = bandOf(l);
        // Counted before the skip below, so characters on a line without a band make the text not
        // fit.
        wanted += line.characters.size();
        if (!band.exists)
            continue;
        const double ascent = height * GlyphMetrics::c_Ascent / GlyphMetrics::c_LineHeight;
        const double baseline = band.box.ymax - ascent;
        double x = band.box.xmin;
        if (line.alignment == 1)
            x = band.box.xmax - line.width;
        else if (line.alignment == 2)
            x = band.box.xmin + (band.box.Width() - line.width) / 2.0;
        for (size_t i : line.characters) {
            const ZKRGlyphLayoutRecord& r = records[i];
            const Transformation2D toArea =
                Transformation2D::Translation(x, baseline) *
                Transformation2D(1, 0, -r.dx, 0, -1, 0) *
                Transformation2D(r.m11, r.m12, r.dx, r.m21, r.m22, r.dy);
            // The cell is checked against the band's rectangle, not the outline. The span was
            // measured at mid-height, so a slanted edge can still cut a corner of a placed glyph.
            if (Inside(CellIn(toArea), band.box)) {
                glyphs->push_back({static_cast<LONG>(i),
                                   characters[i],
                                   toArea,
                                   {1.0, 0.0},
                                   {0.0, 1.0},
                                   static_cast<LONG>(l)});
                ++placedCount;
            }
            x += Advance(r);
        }
    }
    *fits = placedCount == wanted;
}

// Character flags the multipart layout reads.
constexpr ULONG c_StartsFigure = 0x4;
constexpr ULONG c_NoCell = 0x1000;

// Measures the same segments FrameAt walks, so a position below this total lies on the line. Fewer
// than two points give 0.
double Length(const std::vector<DPoint>& line) {
    double total = 0.0;
    for (size_t i = 0; i + 1 < line.size(); ++i)
        total += std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
    return total;
}

// Path text: each character from its arc length on the figure it is set
// on, the baseline `offset` to the left, turned to the segment where it
// starts; past the figure's end and at line breaks nothing is placed.
// Without `flags` every character goes on the first figure; with them
// (multipart text) a character flagged c_StartsFigure moves the text on to
// the next figure, whose arc length starts at that character, and one
// flagged c_NoCell gets no cell and is not missed.
void LayOutPath(const TextSetup& setup, const std::vector<std::vector<DPoint>>& figures,
                std::u16string_view characters, const std::vector<ZKRGlyphLayoutRecord>& records,
                const std::vector<ULONG>& flags, std::vector<PlacedGlyph>* glyphs, bool* fits) {
    *fits = true;
    size_t figure = 0;
    double figureStart = 0.0;  // the record x where the figure's arc length is 0
    double total = figures.empty() ? 0.0 : Length(figures[0]);
    for (size_t i = 0; i < records.size(); ++i) {
        const ZKRGlyphLayoutRecord& r = records[i];
        const ULONG flag = i < flags.size() ? flags[i] : 0;
        // The text begins on figure 0, so a flag on the very first character must not skip it.
        if ((flag & c_StartsFigure) && i > 0) {
            ++figure;
            // If this character is recorded at 120, it gets arc length 0 on the new figure, and
            // one recorded at 150 gets 30.
            figureStart = r.dx;
            total = figure < figures.size() ? Length(figures[figure]) : 0.0;
        }
        // This comes after the figure change, so a line break or a character without a cell can
        // still move the text on.
        if (GlyphMetrics::IsLineBreak(characters[i]) || (flag & c_NoCell))
            continue;
        const double s = r.dx - figureStart;
        // Only the starting point has to lie on the figure: with a total of 100, a character at 99
        // is placed even if its cell runs past the end, while one at 100 is not. The loop goes on
        // instead of stopping because a later flag may open another figure.
        if (figure >= figures.size() || figures[figure].size() < 2 || s >= total - 1e-9) {
            *fits = false;
            continue;
        }
        const Frame f = FrameAt(figures[figure], s, false);
        const DPoint d = f.direction;
        // The direction turned a quarter counter-clockwise: (1,0) gives (0,1), so a positive
        // offset raises text that runs along x.
        const DPoint left{-d.y, d.x};
        const DPoint origin{f.point.x + setup.offset * left.x, f.point.y + setup.offset * left.y};
        // Record space is y down from the pen; ems up go to the left.
        const Transformation2D toPath = Transformation2D(d.x, -d.y, origin.x, d.y, d.x, origin.y) *
                                        Transformation2D(1, 0, -r.dx, 0, -1, 0) *
                                        Transformation2D(r.m11, r.m12, r.dx, r.m21, r.m22, r.dy);
        // The figure index takes the place of the line number, so MakeLinkPaths treats each figure
        // as a separate line.
        glyphs->push_back(
            {static_cast<LONG>(i), characters[i], toPath, d, left, static_cast<LONG>(figure)});
    }
}

// The character flags that steer a multipart layout; none when the text's
// multipart option is off.
HRESULT MultipartFlags(IZKRFormattedTextEx* text, LONG length, std::vector<ULONG>* flags) {
    // An empty list with a success code means ordinary path text, which LayOut sets on the first
    // figure alone.
    flags->clear();
    SHORT multipart = 0;
    HRESULT hr = text->get_Option77(&multipart);
    if (FAILED(hr) || multipart == 0 || length == 0)
        return hr;
    flags->resize(static_cast<size_t>(length));
    // The list is emptied on failure so that no half-filled flags are left in it.
    hr = text->GetCharacterFlags(length, flags->data());
    if (FAILED(hr))
        flags->clear();
    return hr;
}

}  // namespace

// `out` is cleared first and set only once a layout is complete, so after a failure it is null.
HRESULT ReferenceTextLayout::LayOut(const TextSetup& setup,
                                    std::shared_ptr<ReferenceTextLayout>* out) {
    if (!out)
        return E_POINTER;
    out->reset();
    // A layout object is needed except for box and area text, which take their shape from the size
    // or from the area.
    if (!setup.text ||
        (!setup.layout && setup.place != TextPlace::Box && setup.place != TextPlace::Area))
        return E_POINTER;
    if (setup.place == TextPlace::Area && !setup.area)
        return E_POINTER;
    const ComPtr<IZKRFormattedTextEx> text = QueryAs<IZKRFormattedTextEx>(setup.text);
    if (!text)
        return E_NOINTERFACE;
    LONG length = 0;
    HRESULT hr = text->Query67(&length);
    if (FAILED(hr))
        return hr;
    if (length < 0)
        return E_FAIL;
    // The buffer is one unit longer than the text. That extra unit is part of what the layouts
    // receive, and their loops stay clear of it by stopping at the number of records.
    std::u16string characters(static_cast<size_t>(length) + 1, u'\0');
    hr = text->CopyCharacters(length + 1, characters.data());
    if (FAILED(hr))
        return hr;
    std::vector<ZKRGlyphLayoutRecord> records;
    hr = Records(text.Get(), length, &records);
    if (FAILED(hr))
        return hr;

    auto layout = std::make_shared<ReferenceTextLayout>();
    layout->m_text = setup.text;
    // Box and line text keep this matrix, which Map applies when paths are made.
    layout->m_transformation = setup.transformation;
    layout->m_wrap = setup.wrap;
    layout->m_length = length;
    if (setup.place == TextPlace::Box) {
        LayOutBox(setup, characters, records, &layout->m_glyphs, &layout->m_fits);
        *out = std::move(layout);
        return S_OK;
    }

    if (setup.place == TextPlace::Area) {
        std::vector<AreaPath> paths;
        hr = AreaPaths(setup.area, setup.transformation, &paths);
        if (FAILED(hr))
            return hr;
        // The area's paths were already mapped to drawing space, so the glyph matrices lead there
        // directly and Map must not apply the transformation again.
        layout->m_transformation = Transformation2D();
        LayOutArea(setup, paths, characters, records, &layout->m_glyphs, &layout->m_fits);
        *out = std::move(layout);
        return S_OK;
    }

    // May be null for line text, whose glyphs then stay where their records put them.
    const ComPtr<IZKRPath> path = QueryAs<IZKRPath>(setup.layout);
    if (setup.place == TextPlace::Path) {
        if (!path)
            return E_NOINTERFACE;
        std::vector<ULONG> flags;
        hr = MultipartFlags(text.Get(), length, &flags);
        if (FAILED(hr))
            return hr;
        Trelmar::SimplePath simple;
        hr = zolt::engine::PathObject::ReadSimple(path.Get(), &simple);
        if (FAILED(hr))
            return hr;
        // Laid out in drawing space: the path is mapped there first.
        std::vector<std::vector<DPoint>> figures(
            flags.empty() ? std::min<size_t>(1, simple.FigureCount()) : simple.FigureCount());
        // Without flags there is at most one figure to read; with them every figure is needed, as
        // the text may move through all of them.
        for (size_t f = 0; f < figures.size(); ++f) {
            FigurePoints(simple, f, &figures[f]);
            for (DPoint& p : figures[f])
                p = setup.transformation.Apply(p);
        }
        layout->m_transformation = Transformation2D();
        LayOutPath(setup, figures, characters, records, flags, &layout->m_glyphs, &layout->m_fits);
        *out = std::move(layout);
        return S_OK;
    }

    std::vector<DPoint> line;
    if (path) {
        hr = FirstFigure(path.Get(), &line);
        if (FAILED(hr))
            return hr;
    }

    for (size_t i = 0; i < records.size(); ++i) {
        const ZKRGlyphLayoutRecord& r = records[i];
        PlacedGlyph glyph;
        glyph.index = static_cast<LONG>(i);
        glyph.character = characters[i];
        glyph.toText = Transformation2D(r.m11, r.m12, r.dx, r.m21, r.m22, r.dy);
        if (path) {
            // The glyph turned onto the line at its origin: x along, y to
            // the right of the direction.
            const double s = glyph.toText.Apply({0.0, 0.0}).x;
            const Frame f = FrameAt(line, s, setup.extrapolate);
            const DPoint d = f.direction;
            // Turns the x axis to the direction and takes the point s on it to the frame's point.
            // With direction (0,1), point (3,2) and s = 5, the shifts are 3 and -3, and (5,0)
            // lands on (3,2).
            const Transformation2D onLine(d.x, -d.y, f.point.x - s * d.x, d.y, d.x,
                                          f.point.y - s * d.y);
            glyph.toText = onLine * glyph.toText;
        }
        layout->m_glyphs.push_back(glyph);
    }
    *out = std::move(layout);
    return S_OK;
}

// Applied from right to left: the glyph's matrix, the shift, the layout's transformation, then
// `moved`. The shift follows the glyph's own directions: with along (0,1) and across (-1,0), x = 2
// and y = 1 move it by (-1,2), while for box text they move it by (2,1).
Transformation2D ReferenceTextLayout::Map(const PlacedGlyph& glyph, double x, double y,
                                          const Transformation2D& moved) const {
    return moved * m_transformation *
           Transformation2D::Translation(x * glyph.along.x + y * glyph.across.x,
                                         x * glyph.along.y + y * glyph.across.y) *
           glyph.toText;
}

// Returns S_FALSE and leaves `out` alone when the character has no figures. `out` is also
// untouched on failure, so a caller should pass in an empty pointer.
HRESULT ReferenceTextLayout::GlyphPath(IZKREngine* engine, const PlacedGlyph& glyph, LONG kind,
                                       double x, double y, const Transformation2D& moved,
                                       double pathValue, ComPtr<IZKRPath>* out) const {
    const bool cells = kind == zoltZKRTextPathCoarse || kind == zoltZKRTextPathCells ||
                       kind == zoltZKRTextPathMultipartCells;
    std::vector<GlyphPlacement::Figure> figures;
    // Cell kinds draw the same rectangle for every character, blanks included.
    if (cells) {
        figures.push_back(GlyphPlacement::Cell());
    } else {
        // A matrix with a negative determinant mirrors the glyph and so reverses the way its
        // outline runs; reversing the points undoes that. Only the glyph's own matrix is tested,
        // not the layout's transformation or `moved`.
        figures = GlyphPlacement::Outline(glyph.character);
        // Counter-clockwise in text space, whichever way the ems turn.
        if (glyph.toText.Determinant() < 0.0)
            for (auto& f : figures)
                f = Reversed(f);
    }
    if (figures.empty())
        return S_FALSE;
    ComPtr<IZKRPath> p;
    HRESULT hr = engine->CreatePath(p.Put());
    // A null path reported as success becomes a failure, since the calls below use it without a
    // check.
    if (SUCCEEDED(hr) && !p)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = p->Call20();
    const Transformation2D map = Map(glyph, x, y, moved);
    // Segments carry the character's index, while the path as a whole gets pathValue, which for
    // link pieces is the link instead.
    const double value = static_cast<double>(glyph.index);
    for (const auto& f : figures)
        if (SUCCEEDED(hr))
            hr = AddFigure(p.Get(), f, map, value);
    if (SUCCEEDED(hr))
        hr = p->SetPathValue(pathValue);
    if (FAILED(hr))
        return hr;
    *out = std::move(p);
    return S_OK;
}

// The range includes `first` and excludes `last`: 2 and 5 select characters 2, 3 and 4. Paths are
// appended to `out`, and those made before a failure remain in it.
HRESULT ReferenceTextLayout::MakePaths(IZKREngine* engine, LONG kind, double x, double y,
                                       LONG first, LONG last, const Transformation2D& moved,
                                       std::vector<ComPtr<IZKRPath>>* out) const {
    if (!engine || !out)
        return E_POINTER;
    const bool cells = kind == zoltZKRTextPathCoarse || kind == zoltZKRTextPathCells ||
                       kind == zoltZKRTextPathMultipartCells;
    const bool outlines = kind == zoltZKRTextPathOutlines || kind == zoltZKRTextPathIntersect ||
                          kind == zoltZKRTextPathHitTest;
    // An unknown kind is refused before any path is made.
    if (!cells && !outlines)
        return E_INVALIDARG;
    for (const PlacedGlyph& glyph : m_glyphs) {
        if (glyph.index < first || glyph.index >= last)
            continue;
        ComPtr<IZKRPath> p;
        const HRESULT hr = GlyphPath(engine, glyph, kind, x, y, moved, glyph.index, &p);
        if (FAILED(hr))
            return hr;
        // A character without figures adds nothing, so positions in `out` can't be used as
        // character indices; each path's value holds the index instead.
        if (p)
            out->push_back(std::move(p));
    }
    return S_OK;
}

// Fills `pieces` with one cell per placed linked character and, if asked, builds `lines` as a
// single path with one baseline segment per link and line.
HRESULT ReferenceTextLayout::MakeLinkPaths(IZKREngine* engine, double x, double y,
                                           const Transformation2D& moved,
                                           std::vector<ComPtr<IZKRPath>>* pieces,
                                           ComPtr<IZKRPath>* lines) const {
    if (!engine || !pieces)
        return E_POINTER;
    // The link runs: each from its start to the next one's.
    struct Run {
        LONG start = 0;
        bool on = false;
    };
    std::vector<Run> runs;
    LONG count = 0;
    // A layout without text has no runs and is not an error.
    HRESULT hr = m_text ? m_text->Query39(&count) : S_OK;
    for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
        Run run;
        SHORT flag = 0;
        LONG kind = 0;
        BSTR url = nullptr;
        hr = m_text->QueryLink40(i, &run.start, &flag, &url, &kind);
        // Freed before the result is looked at, so a failing call can't leak the string; freeing
        // null does nothing.
        SysFreeString(url);
        run.on = flag != 0;
        runs.push_back(run);
    }
    if (FAILED(hr))
        return hr;
    // The last run starting at or before the index decides. With starts 0 (off), 5 (on) and 9
    // (off), index 6 gives 1 and index 9 gives -1. The number is the run's position among all
    // runs, not a count of links, and the scan needs ascending starts.
    const auto linkOf = [&](LONG index) -> LONG {
        LONG link = -1;
        for (size_t i = 0; i < runs.size() && runs[i].start <= index; ++i)
            link = runs[i].on ? static_cast<LONG>(i) : -1;
        return link;
    };

    // Per link and line, the first and last placed character.
    struct Stretch {
        LONG link, line;
        // These point into m_glyphs, which this const method leaves unchanged, so they stay valid
        // until the segments are drawn.
        const PlacedGlyph* first;
        const PlacedGlyph* last;
    };
    std::vector<Stretch> stretches;
    for (const PlacedGlyph& glyph : m_glyphs) {
        const LONG link = linkOf(glyph.index);
        if (link < 0)
            continue;
        ComPtr<IZKRPath> p;
        // The cell kind always supplies a figure, so S_FALSE can't occur here and no null path
        // gets into `pieces`.
        hr = GlyphPath(engine, glyph, zoltZKRTextPathCells, x, y, moved, link, &p);
        if (FAILED(hr))
            return hr;
        pieces->push_back(std::move(p));
        // A link that wraps over two lines yields two stretches, so no segment runs from one line
        // to the next. Glyphs come in text order, so the latest match is always the stretch's end.
        auto s = std::find_if(stretches.begin(), stretches.end(), [&](const Stretch& t) {
            return t.link == link && t.line == glyph.line;
        });
        if (s == stretches.end())
            stretches.push_back({link, glyph.line, &glyph, &glyph});
        else
            s->last = &glyph;
    }
    if (!lines)
        return S_OK;
    // Groups the stretches by link, while those of one link keep the order in which they were met.
    std::stable_sort(stretches.begin(), stretches.end(),
                     [](const Stretch& a, const Stretch& b) { return a.link < b.link; });
    ComPtr<IZKRPath> made;
    hr = engine->CreatePath(made.Put());
    if (SUCCEEDED(hr) && !made)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = made->Call20();
    std::vector<double> ids;
    for (const Stretch& s : stretches) {
        if (FAILED(hr))
            break;
        // The segment runs from the first glyph's origin to the far end of the last one's advance.
        // Both are given in ems and mapped by their own glyph's matrix.
        const DPoint start = Map(*s.first, x, y, moved).Apply({0.0, 0.0});
        const DPoint end = Map(*s.last, x, y, moved).Apply({GlyphMetrics::c_Advance, 0.0});
        const double line = static_cast<double>(s.line);
        hr = made->Call53(start.x, start.y, line);
        if (SUCCEEDED(hr))
            hr = made->LineTo(&end);
        if (SUCCEEDED(hr))
            hr = made->Call58(line);
        // One id for each end of the segment, in the order the vertices were added: three
        // stretches give six ids.
        ids.insert(ids.end(), 2, static_cast<double>(s.link));
    }
    // Without any linked glyph the ids are left unset, and the caller still receives a path, with
    // no segments in it.
    if (SUCCEEDED(hr) && !ids.empty())
        hr = made->SetVertexIds(ids.data(), static_cast<LONG>(ids.size()));
    if (FAILED(hr))
        return hr;
    *lines = std::move(made);
    return S_OK;
}

// Takes over the vector and clears `out` first, so a failure to create the object leaves the
// caller with null.
HRESULT CreateTextPathEnum(std::vector<ComPtr<IZKRPath>> paths, IZKRTextPathEnum** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    ComPtr<TextPathEnum> e = MakeComObject<TextPathEnum>(std::move(paths));
    if (!e)
        return E_OUTOFMEMORY;
    // The local pointer gives up its reference on return, leaving the caller to hold the
    // enumerator.
    return ComPtr<IZKRTextPathEnum>(e.Get()).CopyTo(out);
}

}  // namespace ZKR
