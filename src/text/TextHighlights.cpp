/*
 * Turns a painter's formatted text, as laid out on a canvas, into pairs of a paint symbol and a
 * shape behind the characters. The constructor takes the text from the painter.
 * SetupTextHighlights then reads glyph cells from the canvas into one map keyed by character
 * index, which later steps add to, move and convert in place, so the order of the steps matters.
 * Enabled symbol runs become records, close cells become segments, and records cut at segment ends
 * become pieces that may each yield one pair. The static helpers decide what is blank, how close
 * two cells are, and whether a piece gets a rectangle or a merged outline.
 */
#include "text/TextHighlights.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/Results.h"
#include "engine/effects/IZKRGeometricEffectChain.h"
#include "engine/effects/IZKROffsetEffect.h"
#include "engine/text/IZKRFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/ZKRGlyphLayoutRecord.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRStrokeOp.h"
#include "qoncore/Assert.h"
#include "qoncore/Stream.h"
#include "symbols/LabelTextMapper.h"
#include "text/NewEngineObject.h"
#include "trelmar/Transformation2D.h"

namespace ZKR {

namespace {

using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::Transformation2D;
using Cell = TextHighlights::Cell;

// A character's attribute word carries this bit when it takes no highlight;
// it also separates segments.
constexpr ULONG c_NoHighlight = 0x2000;

// The character classes the set-up tells apart.
enum CharClass : unsigned {
    c_Blank = 0x1,        // passed over by the visible-character search
    c_Trimmed = 0x2,      // cut from the start of a piece
    c_Gap = 0x4,          // between the words of multipart text
    c_MeasureSkip = 0x8,  // not measured for a piece
};

struct CharClassEntry {
    char16_t character;
    unsigned classes;
};

// A tab and U+2029 are neither trimmed nor gaps, so multipart text makes no cell starting from
// them. A space is not trimmed either, so a piece may begin with one.
constexpr CharClassEntry c_CharClasses[] = {
    {u'\t', c_Blank | c_MeasureSkip},
    {u'\n', c_Blank | c_Trimmed | c_MeasureSkip},
    {u'\r', c_Blank | c_Trimmed | c_Gap | c_MeasureSkip},
    {u' ', c_Blank | c_Gap | c_MeasureSkip},
    {u'\u2029', c_Blank | c_MeasureSkip},
};
// Classes a character has through the no-highlight bit of its word.
constexpr unsigned c_NoHighlightClasses = c_Blank | c_Trimmed;

// The classes from the attribute word and from the table add up. A flagged letter is blank and
// trimmed but neither a gap nor skipped in measuring; a flagged space has all four classes.
unsigned ClassesOf(OLECHAR c, ULONG word) {
    unsigned classes = (word & c_NoHighlight) ? c_NoHighlightClasses : 0u;
    for (const CharClassEntry& entry : c_CharClasses)
        if (entry.character == c)
            classes |= entry.classes;
    return classes;
}

bool Is(OLECHAR c, ULONG word, CharClass cls) {
    return (ClassesOf(c, word) & cls) != 0;
}

double Length(const DPoint& v) {
    return std::hypot(v.x, v.y);
}

// Cells a and b meet halfway across the gap from a's end to b's start.
void MeetHalfway(Cell& last, Cell& first) {
    // Both half gaps are taken before any corner moves, since the writes below change their
    // inputs. With last[1].x at 10 and first[0].x at 14, d1.x is 2 and both corners land on 12. A
    // second call on the same two cells finds no gap and changes nothing.
    const DPoint d1{(first[0].x - last[1].x) / 2.0, (first[0].y - last[1].y) / 2.0};
    const DPoint d4{(first[3].x - last[2].x) / 2.0, (first[3].y - last[2].y) / 2.0};
    last[1] = {last[1].x + d1.x, last[1].y + d1.y};
    last[2] = {last[2].x + d4.x, last[2].y + d4.y};
    first[0] = {first[0].x - d1.x, first[0].y - d1.y};
    first[3] = {first[3].x - d4.x, first[3].y - d4.y};
}

// Half-open, [start, end), as are the pieces and records below.
struct Range {
    LONG start = 0;
    LONG end = 0;
};

// The symbol is a bare pointer, so the records must outlive the pieces. A pair that is kept takes
// its own reference.
struct Piece {
    IZKRPaintSymbol* symbol = nullptr;  // held by its record
    LONG start = 0;
    LONG end = 0;
};

struct Record {
    ComPtr<IZKRPaintSymbol> symbol;
    LONG start = 0;
    LONG end = 0;
};

// No end is stored: a run holds until the next one starts, which is how fontAt reads it.
struct FontRun {
    LONG start = 0;
    ComPtr<IZKRFont> font;
};

bool IsEnabledPaintSymbol(IUnknown* attribute, ComPtr<IZKRPaintSymbol>* symbol) {
    ComPtr<IZKRPaintSymbol> paint = QueryAs<IZKRPaintSymbol>(attribute);
    if (!paint)
        return false;
    // Starts as disabled, so a getter that fails without writing counts as no highlight. The out
    // parameter is written only on success and may be null.
    SHORT enabled = 0;
    paint->get_Enabled(&enabled);
    if (enabled == 0)
        return false;
    if (symbol)
        *symbol = paint;
    return true;
}

// The offset of the symbol's stroke ops: the first offset effect met, on
// its own or inside a chain.
double StrokeOffset(IZKRPaintSymbol* symbol) {
    ComPtr<IZKRPaintingOpCollection> ops;
    if (FAILED(symbol->get_PaintingOpCollection(ops.Put())) || !ops)
        return 0.0;
    LONG count = 0;
    ops->get_Count(&count);
    double offset = 0.0;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IUnknown> element;
        ops->get_ElementInternal(i, element.Put());
        // Other kinds of painting op are passed over, so an offset effect on them does not widen
        // the bounds.
        if (!QueryAs<IZKRStrokeOp>(element.Get()))
            continue;
        const ComPtr<IZKRPaintingOp> op = QueryAs<IZKRPaintingOp>(element.Get());
        ComPtr<IZKRGeometricEffect> effect;
        if (!op || FAILED(op->get_GeometricEffect(effect.Put())) || !effect)
            continue;
        if (const auto own = QueryAs<IZKROffsetEffect>(effect.Get())) {
            own->get_Offset(&offset);
            break;
        }
        if (const auto chain = QueryAs<IZKRGeometricEffectChain>(effect.Get())) {
            LONG n = 0;
            chain->get_Count(&n);
            for (LONG k = 0; k < n; ++k) {
                ComPtr<IZKRGeometricEffect> inner;
                chain->get_Effect(k, inner.Put());
                if (const auto found = QueryAs<IZKROffsetEffect>(inner.Get())) {
                    found->get_Offset(&offset);
                    break;
                }
            }
        }
    }
    return offset;
}

}  // namespace

// Applies the same test as the set-up, so a false here means the set-up would find no records.
// Runs that cannot be read are skipped in both places.
bool FormattedTextHasHighlights(IZKRFormattedText* text) {
    if (!text)
        return false;
    LONG count = 0;
    text->get_RunCount(&count);
    for (LONG i = 0; i < count; ++i) {
        LONG start = 0;
        ComPtr<IUnknown> attribute;
        if (SUCCEEDED(text->get_Run(i, &start, attribute.Put())) &&
            IsEnabledPaintSymbol(attribute.Get(), nullptr))
            return true;
    }
    return false;
}

void ExtendRectByQuad(Trelmar::DRect& rect, const std::array<Trelmar::DPoint, 4>& corners) {
    size_t first = 0;
    if (rect.IsEmpty()) {
        rect = DRect(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
        first = 1;
    }
    // Once seeded, the minimum is never above the maximum, so a corner can pass at most one side
    // per axis and the else branches lose nothing. Corners (0,0), (4,0), (4,2), (0,2) on an empty
    // rectangle give 0 to 4 by 0 to 2.
    for (size_t i = first; i < corners.size(); ++i) {
        const DPoint& p = corners[i];
        if (p.x < rect.xmin)
            rect.xmin = p.x;
        else if (p.x > rect.xmax)
            rect.xmax = p.x;
        if (p.y < rect.ymin)
            rect.ymin = p.y;
        else if (p.y > rect.ymax)
            rect.ymax = p.y;
    }
}

// Results of the getters are not looked at here. SetupTextHighlights refuses to run without the
// formatted text or the formatting, while a null background just means no margins and no widening
// to the left and right frame edges.
TextHighlights::TextHighlights(IZKRTextPainter* painter) {
    if (!painter)
        return;
    painter->get_FormattedText(m_ipFormattedText.Put());
    painter->get_TextFormatting(m_ipTextFormatting.Put());
    painter->get_Background(m_ipBackground.Put());
    painter->get_SimplifiedText(m_simplifiedText.Put());
}

// Empties the symbols before the shapes; left to the members' own destruction the order would be
// the reverse of their declaration, shapes first.
TextHighlights::~TextHighlights() {
    m_symbols.Resize(0);
    m_shapes.Resize(0);
}

// An empty range gives -1 too. The frame step relies on this: a negative answer for the stretch
// between a piece and its segment's edge means that the piece is outermost on that side.
int TextHighlights::FirstVisibleChar(const OLECHAR* text, const ULONG* words, int start, int end) {
    for (int i = start; i < end; ++i)
        if (!Is(text[i], words[i], c_Blank))
            return i;
    return -1;
}

// The set-up uses the result to drop trailing blanks, and takes -1 as a text with nothing to
// highlight.
int TextHighlights::LastVisibleChar(const OLECHAR* text, const ULONG* words, int start, int end) {
    for (int i = end - 1; i >= start; --i)
        if (!Is(text[i], words[i], c_Blank))
            return i;
    return -1;
}

bool TextHighlights::AreCellsAdjacent(double H, const Cell& a, const Cell& b, bool skipDirection) {
    // e runs along a's 4-3 edge and g from a's corner 4 to b's corner 4. A zero length in either
    // counts as adjacent, which also keeps the division below from dividing by zero.
    const DPoint e{a[2].x - a[3].x, a[2].y - a[3].y};
    const DPoint g{b[3].x - a[3].x, b[3].y - a[3].y};
    const double le = Length(e);
    const double lg = Length(g);
    if (le == 0.0 || lg == 0.0)
        return true;
    // The cross product over both lengths is the sine of the angle between e and g, and 0.5 is the
    // sine of 30 degrees. For e = (10, 0) and g = (12, 3) it is 30 / (10 x 12.37), about 0.24, so
    // the direction passes.
    if (!skipDirection && std::fabs((g.y * e.x - g.x * e.y) / (lg * le)) > 0.5)
        return false;
    // The distance runs from a's corner 3 to b's corner 4. The comparison is strict, so with H at
    // 0 no two cells that reach this line are adjacent and the text falls apart into one segment
    // per placed character.
    return std::fabs(4.0 * H) > Length({a[2].x - b[3].x, a[2].y - b[3].y});
}

// A multipath is never small, however few points it has. Point sets and paths are small below
// three points, and a geometry of none of these kinds is small as well.
bool TextHighlights::IsSmallGeometry(IZKRGeometry* geometry) {
    if (QueryAs<IZKRMultiPath>(geometry))
        return false;
    if (const auto points = QueryAs<IZKRMultiPoint>(geometry)) {
        LONG count = 0;
        points->Query25(&count);
        return count < 3;
    }
    if (const auto path = QueryAs<IZKRPath>(geometry)) {
        LONG count = 0;
        path->get_PointCount(&count);
        return count < 3;
    }
    return true;
}

double TextHighlights::ReferenceHeight(IZKRTextFormatting* formatting, IZKRCanvas* canvas) {
    if (!formatting)
        return 0.0;
    ComPtr<IZKRFont> font;
    ComPtr<IZKRParagraphFormat> format;
    ComPtr<IZKRTextDraw> draw;
    formatting->get_Font(font.Put());
    formatting->get_ParagraphFormat(format.Put());
    formatting->get_TextDraw(draw.Put());
    ComPtr<IZKRFormattedText> space;
    if (FAILED(NewEngineObject(CLSID_ReferenceFormattedText, space)))
        return 0.0;
    // A single space in the text's own font and paragraph format is laid out to read its line
    // height.
    zolt::Bstr one(u" ");
    space->SetPlainText(one.Get(), font.Get(), format.Get(), draw.Get());
    if (!font)
        return 0.0;
    ZKRFontMetrics metrics;
    double q = 0.0, size = 0.0, a = 0.0, b = 0.0;
    font->QueryMetrics(&metrics);
    font->Query16(&q);
    font->get_Size(&size);
    font->Query29(&a);
    font->Query27(&b);
    const double u = metrics.unitsPerEm;
    // The height of the font in design units. With 2048 units per em, an internal leading of 256
    // and size 10, t is 2304 and k below is 2304 / 2048 x 10 = 11.25.
    const double t = metrics.internalLeading + u;
    // A font without a design scale or size has no height to measure by.
    if (u == 0.0 || t == 0.0 || size == 0.0)
        return 0.0;
    const double s = q / size;
    const double r = metrics.externalLeading / t * s;
    const double k = t / u * size;
    const double bScaled = b * r * s;
    VARIANT_BOOL flip = VARIANT_FALSE;
    if (canvas)
        canvas->get_FlipY(&flip);
    const Transformation2D em(2048.0, 0.0, 0.0, 0.0, -2048.0, 0.0);
    ZKRGlyphLayoutRecord record;
    LONG needed = 0;
    VARIANT_BOOL complete = VARIANT_FALSE;
    if (const auto ex = QueryAs<IZKRFormattedTextEx>(space.Get()))
        ex->Call69(flip, &em, nullptr, 1, &record, &needed, &complete);
    const double c = record.lineHeight;
    // The line height is brought to units of k, the leading terms are added and the sum is scaled
    // back. A font with no external leading has r at 0, which leaves just the line height c.
    return (c / k + 2.0 * bScaled + a * r) * k;
}

HRESULT TextHighlights::SetupTextHighlights(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                            const unsigned long layoutFlags,
                                            const Trelmar::DRect& textRect,
                                            const bool hasBackground, const double cosine,
                                            const double sine, Trelmar::DRect& highlightRect) {
    (void)hasBackground;  // margins and frame edges follow the background object held
    // Null arguments and members are turned away before any work. Nothing here clears pairs from
    // an earlier call: new ones are appended after them.
    if (!canvas) {
        ZOLT_REPORT("piCanvas");
        return E_POINTER;
    }
    if (!m_ipFormattedText) {
        ZOLT_REPORT("m_ipFormattedText");
        return E_POINTER;
    }
    if (!m_ipTextFormatting) {
        ZOLT_REPORT("m_ipTextFormatting");
        return E_POINTER;
    }
    if (!geometry) {
        ZOLT_REPORT("piGeometry");
        return E_POINTER;
    }
    // This bit steers several later steps: which paths are asked for, whether gaps get cells,
    // whether the text is one paragraph, whether a flagged character cuts a segment, and whether
    // blanks widen a rectangle.
    const bool multipart = (layoutFlags & 0x10) != 0;

    // 2. The glyph cells of the current text.
    ComPtr<IZKRPathEnum> paths;
    HRESULT hr = canvas->GetTextPaths(multipart ? 5 : 4, paths.Put());
    if (FAILED(hr))
        return hr;
    if (!paths)
        return E_FAIL;
    // A canvas that says stop ends the set-up here, before any pair is added.
    if (!canvas->Continue(0))
        return ZKR_E_CANCELED;

    // 3. Font runs and cells by character index.
    Trelmar::FastArray<FontRun, 128> fontRuns;
    LONG fontRunCount = 0;
    m_ipFormattedText->Query16(&fontRunCount);
    // A run that cannot be read is left out, so the font before it is taken to reach on over its
    // characters.
    for (LONG i = 0; i < fontRunCount; ++i) {
        FontRun run;
        if (SUCCEEDED(m_ipFormattedText->QueryRun17(i, &run.start, run.font.Put())) &&
            !fontRuns.PushBack(run))
            return E_OUTOFMEMORY;
    }
    // A map, since not every character has a cell: blanks or text that did not fit may be absent.
    std::unordered_map<LONG, Cell> cells;
    for (;;) {
        ComPtr<IZKRPath> path;
        if (paths->Next(path.Put(), nullptr) != S_OK || !path)
            break;
        Cell cell{};
        LONG flags[4] = {};
        if (FAILED(path->QueryPoints(cell.data(), flags, 4)))
            continue;
        double value = 0.0;
        path->Query76(&value);
        // The path's value carries the character index and its fraction is dropped, so 7.9 belongs
        // to character 7. A later path with the same index replaces the earlier one.
        cells[static_cast<LONG>(std::trunc(value))] = cell;
    }
    // Gives a pointer into the map, so changes made through it are seen by the steps that follow.
    // Null means the character has no cell, and callers must test for it.
    const auto cellOf = [&](LONG i) -> Cell* {
        const auto found = cells.find(i);
        return found == cells.end() ? nullptr : &found->second;
    };

    // 4. Attribute words and the text up to its last visible character.
    const LONG fullLength = static_cast<LONG>(m_simplifiedText.Length());
    // One attribute word per character, under the same index as the text.
    Trelmar::FastArray<ULONG, 128> words;
    if (!words.Resize(static_cast<size_t>(fullLength)))
        return E_OUTOFMEMORY;
    if (fullLength > 0) {
        if (const auto ex = QueryAs<IZKRFormattedTextEx>(m_ipFormattedText.Get()))
            ex->Call70(fullLength, words.Data());
    }
    const OLECHAR* text = m_simplifiedText.Get();
    // A null, empty or wholly blank text ends here with E_FAIL, so from now on the length is at
    // least 1 and the character at length - 1 is visible.
    const int last = text ? LastVisibleChar(text, words.Data(), 0, fullLength) : -1;
    if (last < 0)
        return E_FAIL;
    // Trailing blanks are out of reach for the later steps: "ab" followed by a space and a return
    // has length 2.
    const LONG length = last + 1;
    const ULONG* word = words.Data();

    // 5. Highlight records, in run order.
    Trelmar::FastArray<Record, 128> records;
    {
        LONG runCount = 0;
        m_ipFormattedText->get_RunCount(&runCount);
        // Says that the last record still waits for its end. Any readable run closes it, whatever
        // its attribute; with none following, it ends at the text's length. Symbol runs at 0 and 9
        // with another attribute at 5 and length 12 give [0, 5) and [9, 12).
        bool open = false;
        for (LONG i = 0; i < runCount; ++i) {
            LONG start = 0;
            ComPtr<IUnknown> attribute;
            if (FAILED(m_ipFormattedText->get_Run(i, &start, attribute.Put())))
                continue;
            if (open) {
                records[records.Count() - 1].end = start;
                open = false;
            }
            Record record;
            if (IsEnabledPaintSymbol(attribute.Get(), &record.symbol)) {
                record.start = start;
                record.end = length;
                if (!records.PushBack(record))
                    return E_OUTOFMEMORY;
                open = true;
            }
        }
        // The start is clamped first because it is the lower bound for the end. A run lying wholly
        // in the trailing blanks, say 14 to 20 with length 12, shrinks to the empty [12, 12) and
        // yields no pair later.
        for (Record& record : records) {
            record.start = std::clamp(record.start, LONG(0), length);
            record.end = std::clamp(record.end, record.start, length);
        }
    }

    // 6. The distance scale.
    const double H = ReferenceHeight(m_ipTextFormatting.Get(), canvas);

    // 7. Multipart text: the gaps between close words get cells.
    if (multipart) {
        LONG previous = -1;
        for (LONG i = 1; i <= length - 2; ++i) {
            if (!Is(text[i], word[i], c_Gap)) {
                previous = i;
                continue;
            }
            // A gap that already has a cell keeps it, and a gap with no word passed so far has
            // nothing to start from.
            if (cellOf(i) || previous < 0)
                continue;
            const LONG next = FirstVisibleChar(text, word, i + 1, length);
            if (next < 0)
                break;
            Cell* p = cellOf(previous);
            Cell* n = cellOf(next);
            // A neighbour without a cell (a tab, a flagged or unplaced
            // character) leaves nothing to fill the gap between.
            if (p && n && AreCellsAdjacent(H, *p, *n, false) && !(word[i] & c_NoHighlight)) {
                const Cell cp = *p;
                const Cell cn = *n;
                // The number of characters between the two words. It is at least 1, as i itself
                // lies between them, so the divisions are sound. With previous 4, next 7, and
                // edges at 40 and 52, it is 2 and d1.x is 6: character 5 gets 40 to 46 and
                // character 6 gets 46 to 52.
                const double steps = double(next - previous - 1);
                const DPoint d1{(cn[0].x - cp[1].x) / steps, (cn[0].y - cp[1].y) / steps};
                const DPoint d4{(cn[3].x - cp[2].x) / steps, (cn[3].y - cp[2].y) / steps};
                for (LONG j = 1; previous + j < next; ++j) {
                    Cell made;
                    made[0] = {cp[1].x + (j - 1) * d1.x, cp[1].y + (j - 1) * d1.y};
                    made[1] = {made[0].x + d1.x, made[0].y + d1.y};
                    made[3] = {cp[2].x + (j - 1) * d4.x, cp[2].y + (j - 1) * d4.y};
                    made[2] = {made[3].x + d4.x, made[3].y + d4.y};
                    cells[previous + j] = made;
                }
            }
            i = next - 1;  // the scan goes on at n
        }
    }

    // 8. Paragraphs.
    LabelTextMapper::Ranges paragraphs;
    // Multipart text is one paragraph, so line ends alone do not split it; just the distance and
    // direction of its cells do.
    if (multipart) {
        if (!paragraphs.PushBack({0, length}))
            return E_OUTOFMEMORY;
    } else {
        hr = LabelTextMapper::GetParagraphs(text, length, paragraphs);
        if (FAILED(hr))
            return hr;
    }

    // 9. Segments: runs of cells that follow each other closely.
    const auto fontAt = [&](LONG i, bool exact) -> IZKRFont* {
        IZKRFont* found = nullptr;
        for (const FontRun& run : fontRuns) {
            if (exact ? run.start == i : run.start <= i)
                found = run.font.Get();
            if (exact && found)
                break;
        }
        return found;
    };
    // True only when a new font run starts at i + 1 and its size or one of the two low style bits
    // differs. The segment step passes this as skipDirection, so across such a change the distance
    // alone decides.
    const auto fontsDiffer = [&](LONG i) {
        IZKRFont* next = fontAt(i + 1, true);
        IZKRFont* current = fontAt(i, false);
        if (!next || !current)
            return false;
        double s1 = 0.0, s2 = 0.0;
        next->get_Size(&s1);
        current->get_Size(&s2);
        LONG st1 = 0, st2 = 0;
        next->Query25(&st1);
        current->Query25(&st2);
        // Styles 5 and 4 differ in bit 0 and count as different; 4 and 0 differ in a higher bit
        // and count as the same.
        return std::fabs(s1 - s2) > 2.220446049250313e-16 || ((st1 ^ st2) & 0x3) != 0;
    };
    Trelmar::FastArray<Range, 128> segments;
    for (const auto& paragraph : paragraphs) {
        LONG segmentStart = paragraph.start;
        // Stops two before the end so that i + 1 stays inside the paragraph.
        for (LONG i = paragraph.start; i <= paragraph.end - 2; ++i) {
            Cell* next = cellOf(i + 1);
            // A character without a cell never starts a segment but stays in the current one. The
            // next placed character then finds no cell before it and cuts: with none at 3, the cut
            // falls at 4.
            if (!next)
                continue;
            Cell* here = cellOf(i);
            const bool cut = !here || !AreCellsAdjacent(H, *here, *next, fontsDiffer(i)) ||
                             (!multipart && (word[i + 1] & c_NoHighlight));
            if (cut) {
                if (!segments.PushBack({segmentStart, i + 1}))
                    return E_OUTOFMEMORY;
                segmentStart = i + 1;
            }
        }
        // The rest of the paragraph is always added, so a paragraph with no cut is one segment.
        if (!segments.PushBack({segmentStart, paragraph.end}))
            return E_OUTOFMEMORY;
    }

    // 10. Neighbouring records meet halfway where their cells are close.
    for (size_t k = 0; k + 1 < records.Count(); ++k) {
        if (records[k].end != records[k + 1].start)
            continue;
        Cell* lastCell = cellOf(records[k].end - 1);
        Cell* firstCell = cellOf(records[k + 1].start);
        if (lastCell && firstCell && AreCellsAdjacent(H, *lastCell, *firstCell, false))
            MeetHalfway(*lastCell, *firstCell);
    }

    // 11. Pieces: each record cut at the segment boundaries.
    Trelmar::FastArray<Piece, 128> pieces;
    // A record [3, 12) over segments [0, 5), [5, 9) and [9, 15) gives the pieces [3, 5), [5, 9)
    // and [9, 12).
    for (const Record& record : records) {
        LONG start = record.start;
        for (const Range& segment : segments) {
            // A segment that ends right at the start is not skipped and gives an empty piece. The
            // shape step drops it, as it has no character to measure.
            if (segment.end < start)
                continue;
            const LONG e = std::min(record.end, segment.end);
            if (start <= e) {
                // Leading line ends and flagged characters are cut off. If the piece has nothing
                // else, it keeps its full range.
                LONG first = start;
                for (LONG i = start; i < e; ++i)
                    if (!Is(text[i], word[i], c_Trimmed)) {
                        first = i;
                        break;
                    }
                if (!pieces.PushBack({record.symbol.Get(), first, e}))
                    return E_OUTOFMEMORY;
            }
            if (record.end > segment.end)
                start = segment.end;
            else
                break;
        }
    }

    // 12. The text-space frame.
    Transformation2D tt;
    canvas->get_TextTransformation(&tt);
    // Takes canvas points to text space, where the rectangles are built along the axes before tt
    // takes them back.
    const Transformation2D ttInverse = tt.Inverse();
    double marginLeft = 0.0, marginTop = 0.0, marginRight = 0.0, marginBottom = 0.0;
    DRect frame;
    Transformation2D rInverse;
    // With an empty text rectangle the frame stays empty, and the shape step then neither
    // stretches rectangles to it nor extends highlightRect.
    if (!textRect.IsEmpty()) {
        if (m_ipBackground)
            m_ipBackground->QueryMargins(&marginLeft, &marginTop, &marginRight, &marginBottom);
        const DRect f0 = ttInverse.ApplyToRect(textRect);
        const DPoint c{(f0.xmin + f0.xmax) / 2.0, (f0.ymin + f0.ymax) / 2.0};
        double cs = cosine, sn = sine;
        // When one of the two is exactly 1 or -1 the other is set to 0, so a rounding remainder
        // such as 1e-16 cannot tilt a straight or quarter turn.
        if (std::fabs(cs) == 1.0)
            sn = 0.0;
        else if (std::fabs(sn) == 1.0)
            cs = 0.0;
        // A turn about the centre of the text rectangle, not the origin, so the frame keeps its
        // place. Its inverse is kept to take the bounds back to the canvas.
        const Transformation2D r = Transformation2D::Translation(c.x, c.y) *
                                   Transformation2D(cs, -sn, 0.0, sn, cs, 0.0) *
                                   Transformation2D::Translation(-c.x, -c.y);
        frame = (r * ttInverse).ApplyToRect(textRect);
        rInverse = r.Inverse();
    }

    // 13. Shapes.
    const auto segmentHolding = [&](const Piece& piece) -> const Range* {
        for (const Range& segment : segments)
            if (segment.start <= piece.start && piece.end <= segment.end)
                return &segment;
        return nullptr;
    };
    // Depends on the geometry alone, so all pieces of one call take the same branch.
    const bool small = IsSmallGeometry(geometry);
    for (const Piece& piece : pieces) {
        // A piece of nothing but white space gets no pair. A flagged letter does count as
        // something to measure here.
        bool measured = false;
        for (LONG i = piece.start; i < piece.end && !measured; ++i)
            measured = !Is(text[i], word[i], c_MeasureSkip);
        if (!measured)
            continue;
        double tolerance = 0.0;
        canvas->get_Tolerance(&tolerance);
        const double offset = StrokeOffset(piece.symbol);
        ComPtr<IZKRPath> shape;
        if (small) {
            DRect p;
            for (LONG i = piece.start; i < piece.end; ++i) {
                // In multipart text blanks do not widen the rectangle; in other text a space with
                // a cell does.
                if (multipart && Is(text[i], word[i], c_MeasureSkip))
                    continue;
                Cell* cell = cellOf(i);
                if (!cell)
                    continue;
                // The corners are converted in place in the map. This works because pieces do not
                // share characters: a cell visited twice would go through the inverse twice.
                for (DPoint& corner : *cell)
                    corner = ttInverse.Apply(corner);
                ExtendRectByQuad(p, *cell);
            }
            // A piece with no placed character (it did not fit) has nothing
            // to highlight; the rest of the text still gets its pairs.
            if (p.IsEmpty())
                continue;
            // From here there are two rectangles: p reaches to the frame and feeds highlightRect,
            // while outer also takes in the background margins and becomes the shape. With
            // frame.xmin at 0 and a left margin of 2, p starts at 0 and outer at -2.
            DRect outer = p;
            if (!frame.IsEmpty()) {
                const Range* segment = segmentHolding(piece);
                if (!segment)
                    return E_FAIL;
                // Stretches to the left edge when nothing visible comes before the piece in its
                // segment, so two highlights side by side do not both reach for it. The right edge
                // below follows the same rule.
                if (m_ipBackground &&
                    FirstVisibleChar(text, word, segment->start, piece.start) < 0) {
                    p.xmin = frame.xmin;
                    outer.xmin = frame.xmin - marginLeft;
                }
                if (m_ipBackground && FirstVisibleChar(text, word, piece.end, segment->end) < 0) {
                    p.xmax = frame.xmax;
                    outer.xmax = frame.xmax + marginRight;
                }
                // The last segment reaches down to the frame and the first one up to it, as y
                // grows upwards here. A lone segment does both.
                if (segment == &segments[segments.Count() - 1]) {
                    p.ymin = frame.ymin;
                    outer.ymin = frame.ymin - marginBottom;
                }
                if (segment == &segments[0]) {
                    p.ymax = frame.ymax;
                    outer.ymax = frame.ymax + marginTop;
                }
                const Transformation2D back = tt * rInverse;
                DRect box;
                box.Extend(back.Apply({p.xmin, p.ymin}));
                box.Extend(back.Apply({p.xmax, p.ymax}));
                double width = 0.0;
                piece.symbol->QueryWidth(&width);
                // Half the stroke width lies outside the edge, and an offset moves the stroke
                // further out: width 2 and offset 3 grow the box by 4. A negative sum leaves the
                // box as it is rather than shrinking it.
                const double grow = width * 0.5 + offset;
                if (grow > 0.0) {
                    box.xmin -= grow;
                    box.ymin -= grow;
                    box.xmax += grow;
                    box.ymax += grow;
                }
                if (!box.IsEmpty()) {
                    highlightRect.Extend({box.xmin, box.ymin});
                    highlightRect.Extend({box.xmax, box.ymax});
                }
            }
            hr = NewEngineObject(CLSID_ZKRPath, shape);
            if (FAILED(hr))
                return hr;
            // A closed ring from the top left corner, so the fifth point repeats the first.
            const DPoint corners[5] = {
                tt.Apply({outer.xmin, outer.ymax}), tt.Apply({outer.xmax, outer.ymax}),
                tt.Apply({outer.xmax, outer.ymin}), tt.Apply({outer.xmin, outer.ymin}),
                tt.Apply({outer.xmin, outer.ymax})};
            shape->Query72(corners, 5);
        } else {
            ComPtr<IZKRMultiPath> quads;
            hr = NewEngineObject(CLSID_ZKRMultiPath, quads);
            if (FAILED(hr))
                return hr;
            for (LONG i = piece.start; i < piece.end; ++i) {
                Cell* cell = cellOf(i);
                if (!cell)
                    continue;
                // Closes the gap to the next character so that the quads share an edge and merge
                // into one outline. It must come before the quad is made, and the moved start of
                // the next cell is used when its own turn comes.
                if (i + 1 < piece.end)
                    if (Cell* next = cellOf(i + 1))
                        MeetHalfway(*cell, *next);
                ComPtr<IZKRPath> quad;
                hr = NewEngineObject(CLSID_ZKRPath, quad);
                if (FAILED(hr))
                    return hr;
                quad->Query73(cell->data(), 4);
                quads->InsertPath(-1, quad.Get());
            }
            ComPtr<IZKRPath> merged;
            hr = NewEngineObject(CLSID_ZKRPath, merged);
            if (FAILED(hr))
                return hr;
            quads->Clip34(merged.Get(), 1, nullptr, 0, tolerance);
            LONG count = 0;
            merged->get_PointCount(&count);
            // A merge that leaves no points adds no pair, and the other pieces go on.
            if (count <= 0)
                continue;
            Trelmar::FastArray<DPoint, 128> points;
            Trelmar::FastArray<LONG, 128> flags;
            if (!points.Resize(size_t(count)) || !flags.Resize(size_t(count)))
                return E_OUTOFMEMORY;
            // The points are copied out before SetEmpty drops them. The path is then rebuilt as
            // one closed figure of straight lines through them in order; the flags are read along
            // with the points but not used again.
            merged->QueryPoints(points.Data(), flags.Data(), count);
            merged->SetEmpty();
            merged->MoveTo(&points[0]);
            for (LONG i = 1; i < count; ++i)
                merged->LineTo(&points[size_t(i)]);
            merged->LineTo(&points[0]);
            merged->CloseFigure();
            shape = merged;
        }
        if (!m_shapes.PushBack(shape))
            return E_OUTOFMEMORY;
        // Symbols and shapes are matched by index and Count looks at the shapes alone, so the
        // shape just added is taken back when its symbol cannot be stored. The new reference keeps
        // the symbol alive once the records are gone.
        if (!m_symbols.PushBack(ComPtr<IZKRPaintSymbol>(piece.symbol))) {
            m_shapes.Resize(m_shapes.Count() - 1);
            return E_OUTOFMEMORY;
        }
    }
    // Also the result when the text has no highlight at all; callers tell that from Count.
    return S_OK;
}

}  // namespace ZKR
