// Highlights: runs of the formatted text whose attribute is an enabled paint
// symbol are drawn as markers behind their characters. The collector turns
// the text laid out on a canvas into (symbol, shape) pairs: one rectangle
// per piece of a run, or the merged outline of its glyph cells.
#pragma once

#include <array>

#include "com/ComPtr.h"
#include "com/OleAuto.h"
#include "engine/background/IZKRBackground.h"
#include "engine/canvas/IZKRCanvas.h"
#include "engine/geometry/Geometry.h"
#include "engine/text/IZKRFormattedText.h"
#include "engine/text/IZKRTextFormatting.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRTextPainter.h"
#include "trelmar/DRect.h"
#include "trelmar/FastArray.h"

namespace ZKR {

// Whether any run of the text is an enabled paint symbol.
bool FormattedTextHasHighlights(IZKRFormattedText* text);

// Grows the rectangle to hold the four corners (an empty one starts at the
// first corner).
void ExtendRectByQuad(Trelmar::DRect& rect, const std::array<Trelmar::DPoint, 4>& corners);

class TextHighlights {
public:
    // Corners 1 to 4 as the canvas reports them: 1-2 and 4-3 run along the
    // text.
    using Cell = std::array<Trelmar::DPoint, 4>;

    // A null painter leaves the collector without text.
    explicit TextHighlights(IZKRTextPainter* painter);
    ~TextHighlights();
    TextHighlights(const TextHighlights&) = delete;
    TextHighlights& operator=(const TextHighlights&) = delete;

    // Collects the pairs of the text the canvas holds as its current text.
    // `highlightRect` is extended (never reset) with the bounds of the
    // rectangle highlights when `textRect` is not empty.
    HRESULT SetupTextHighlights(IZKRCanvas* canvas, IZKRGeometry* geometry,
                                const unsigned long layoutFlags, const Trelmar::DRect& textRect,
                                const bool hasBackground, const double cosine, const double sine,
                                Trelmar::DRect& highlightRect);

    // Whether the point touches a highlight: each symbol is asked on its
    // shape in order; S_OK and -1 at the first hit, S_FALSE when none is.
    HRESULT HitTest(Trelmar::DPoint* point, double tolerance, IZKRCanvas* canvas, SHORT* hit);
    // Appends, for each pair in order, the outline of its shape painted with
    // its symbol (into a multipath of its own, then appended to `outline`).
    HRESULT QueryOutline(IZKRMultiPath* outline, IZKRCanvas* canvas);

    // A new multipath of one path per highlight: the outline of its shape
    // painted with its symbol, merged. A multipath that cannot be made
    // reports "piMultiPath" (E_POINTER).
    HRESULT QueryBoundary(IZKRCanvas* canvas, double tolerance, IZKRMultiPath** boundary);

    size_t Count() const noexcept { return m_shapes.Count(); }
    IZKRPaintSymbol* Symbol(size_t i) const noexcept { return m_symbols[i].Get(); }
    IZKRPath* Shape(size_t i) const noexcept { return m_shapes[i].Get(); }

    // The first (last) index in [start, end) whose character is not blank;
    // -1 when none.
    static int FirstVisibleChar(const OLECHAR* text, const ULONG* words, int start, int end);
    static int LastVisibleChar(const OLECHAR* text, const ULONG* words, int start, int end);
    // Whether b follows a closely: within 4 x H of a's end and, unless
    // skipDirection, within 30 degrees of a's direction.
    static bool AreCellsAdjacent(double H, const Cell& a, const Cell& b, bool skipDirection);
    // Points and two-point lines take rectangles; curves and areas merged
    // cells.
    static bool IsSmallGeometry(IZKRGeometry* geometry);
    // The distance scale of the closeness test, from the text formatting's
    // font; 0 without a formatting.
    static double ReferenceHeight(IZKRTextFormatting* formatting, IZKRCanvas* canvas);

private:
    Trelmar::FastArray<ComPtr<IZKRPaintSymbol>, 128> m_symbols;
    Trelmar::FastArray<ComPtr<IZKRPath>, 128> m_shapes;
    ComPtr<IZKRFormattedText> m_ipFormattedText;
    ComPtr<IZKRTextFormatting> m_ipTextFormatting;
    ComPtr<IZKRBackground> m_ipBackground;
    zolt::Bstr m_simplifiedText;
};

}  // namespace ZKR
