// Collecting text highlights from glyph cells set on the reference canvas.
// Cells are 10 x 10 boxes; the painter's font has size 10, so cells closer
// than 40 (4 x the reference height) belong together.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TextPainterTestSupport.h"
#include "com/Instance.h"
#include "engine/background/ReferenceBackground.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/effects/ReferenceOffsetEffect.h"
#include "engine/text/IZKRFont.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "symbols/SolidFillSymbols.h"
#include "text/TextHighlights.h"

namespace {

using ::testing::IsEmpty;
using Trelmar::DPoint;
using Trelmar::DRect;
using ZKR::TextHighlights;

// A character's cell: (x, y) its lower left corner.
struct CellAt {
    // The position in the whole text, line breaks included: in "ab\ncd" the c is 3, although the
    // break at 2 has no cell.
    LONG index;
    double x;
    double y;
};

// Holds one painter, one canvas and the font they share for a test. A test sets the painter's text
// with Text, places its glyphs with Cells, and then builds a TextHighlights on P() and runs Setup.
// Text comes before the first Cells, because that call lays out whatever text the painter holds.
class TextHighlightsTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
        canvas = ZKR::ReferenceCanvas::Create();
        canvas->get_Engine(engine.Put());
        ComPtr<IZKRTextFormatting> formatting;
        ASSERT_EQ(painter->get_TextFormatting(formatting.Put()), S_OK);
        ASSERT_TRUE(formatting);
        // The font is the one inside the painter's own formatting, so the size set here is what
        // the reference height of 10 is later read from.
        formatting->get_Font(font.Put());
        ASSERT_TRUE(font);
        ASSERT_EQ(font->put_Size(10.0), S_OK);
        // One point counts as a small geometry, so tests that pass it get a plain rectangle per
        // shape and not a merged outline.
        point = Points(1);
    }
    void TearDown() override {
        // A layout that is still current is closed before the bracket check, which looks for begun
        // but unfinished canvas states.
        if (hasText)
            canvas->ClearCurrentText();
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        // The references are dropped by hand because members would otherwise live until the
        // fixture is destroyed, which is after the base class's TearDown.
        point = nullptr;
        font = nullptr;
        painter = nullptr;
        engine = nullptr;
        canvas = nullptr;
        TextPainterTest::TearDown();
    }

    // The enabled flag is what the first test turns on: a run with a disabled symbol does not
    // count as a highlight.
    ComPtr<IZKRPaintSymbol> Symbol(bool enabled = true) {
        ComPtr<IZKRPaintSymbol> symbol;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
        symbol->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE);
        return symbol;
    }
    // The painter's text, with each run (start, symbol; null ends a run).
    void Text(const std::u16string& text,
              const std::vector<std::pair<LONG, IZKRPaintSymbol*>>& runs) {
        ComPtr<ZKR::ReferenceFormattedText> made = ZKR::ReferenceFormattedText::Create();
        zolt::Bstr value(text);
        ASSERT_EQ(made->SetPlainText(value.Get(), font.Get(), nullptr, nullptr), S_OK);
        // A run reaches up to the start of the next one, or to the end of the text when none
        // follows. With {0, off}, {1, on} over "ab", a gets the first symbol and b the second.
        for (const auto& [start, symbol] : runs) {
            const ComPtr<IZKRTextDraw> draw = QueryAs<IZKRTextDraw>(symbol);
            ASSERT_EQ(made->SetRange25(start, draw.Get()), S_OK);
        }
        // This replaces the painter's text but not a layout already current on the canvas.
        ASSERT_EQ(painter->putref_FormattedText(made.Get()), S_OK);
    }
    // Replaces the canvas's glyph cells with the given boxes. It may be called again within a
    // test, after a new Text, and each call starts from an empty list.
    void Cells(const std::vector<CellAt>& cells) {
        std::vector<ComPtr<IZKRPath>> paths;
        for (const CellAt& c : cells) {
            ComPtr<IZKRPath> path;
            engine->CreatePath(path.Put());
            const DRect r(c.x, c.y, c.x + 10.0, c.y + 10.0);
            path->Query74(&r);
            // The character index travels as the path's value, which ties a box to its place in
            // the text. Characters left out of the list, such as breaks, simply have no box.
            path->SetPathValue(double(c.index));
            paths.push_back(path);
        }
        canvas->SetTextPaths(std::move(paths));
        // The cells stand in for the layout of a current text.
        if (!hasText) {
            // Done once per test: later calls change the cells and keep this layout, so TearDown
            // has a single layout to clear.
            ComPtr<IZKRFormattedText> text;
            painter->get_FormattedText(text.Put());
            ASSERT_EQ(canvas->SetTextInBox(text.Get(), 100, 100, 0), S_OK);
            hasText = true;
        }
    }
    // A multipoint of `count` points: below 3 a small geometry.
    ComPtr<IZKRGeometry> Points(int count) {
        // The points lie on a parabola, (0, 0), (1, 1), (2, 4), so three of them are not on one
        // line.
        ComPtr<IZKRMultiPoint> mp;
        engine->CreateMultiPoint(mp.Put());
        std::vector<DPoint> v;
        for (int i = 0; i < count; ++i)
            v.push_back({double(i), double(i * i)});
        mp->Query26(v.data(), static_cast<LONG>(v.size()));
        return QueryAs<IZKRGeometry>(mp.Get());
    }
    // Runs the setup with the arguments these tests never vary held fixed. A test that does not
    // pass highlightRect has that result written to a local and dropped.
    HRESULT Setup(TextHighlights& highlights, IZKRGeometry* geometry, unsigned long flags = 0,
                  const DRect& textRect = DRect(), DRect* highlightRect = nullptr) {
        DRect unused;
        return highlights.SetupTextHighlights(canvas.Get(), geometry, flags, textRect, false, 1.0,
                                              0.0, highlightRect ? *highlightRect : unused);
    }
    static DRect Bounds(IZKRPath* path) {
        DRect r;
        path->QueryBounds(&r);
        return r;
    }
    // The count stays 0 if the path does not answer, so a failed call shows up as a wrong number
    // in the caller's check.
    static LONG PointCount(IZKRPath* path) {
        LONG n = 0;
        path->get_PointCount(&n);
        return n;
    }
    // The pointer is borrowed: the fixture's painter keeps the object alive for as long as the
    // highlights use it.
    IZKRTextPainter* P() { return Itf(painter.Get()); }

    ComPtr<ZKR::ZKRTextPainter> painter;
    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKREngine> engine;
    ComPtr<IZKRFont> font;
    ComPtr<IZKRGeometry> point;
    // True while a layout is current on the canvas. Cells sets it, and a test that calls
    // SetTextInBox itself has to set it too, or TearDown will not clear that layout.
    bool hasText = false;
};

// Copies the rectangle first, so an argument such as Bounds(...) is evaluated once and not four
// times. The do-while makes the macro a single statement, which lets it stand unbraced in a loop.
#define EXPECT_RECT(r, x0, y0, x1, y1) \
    do {                               \
        const DRect rr = (r);          \
        EXPECT_DOUBLE_EQ(rr.xmin, x0); \
        EXPECT_DOUBLE_EQ(rr.ymin, y0); \
        EXPECT_DOUBLE_EQ(rr.xmax, x1); \
        EXPECT_DOUBLE_EQ(rr.ymax, y1); \
    } while (0)

TEST_F(TextHighlightsTest, OnlyEnabledPaintSymbolRunsAreHighlights) {
    const auto on = Symbol();
    const auto off = Symbol(false);
    // A null text is a valid question with the answer no, not an error.
    EXPECT_FALSE(ZKR::FormattedTextHasHighlights(nullptr));
    Text(u"ab", {});
    ComPtr<IZKRFormattedText> text;
    painter->get_FormattedText(text.Put());
    EXPECT_FALSE(ZKR::FormattedTextHasHighlights(text.Get()));
    Text(u"ab", {{0, off.Get()}});
    // The old reference is let go before Put receives the text that has replaced it.
    text = nullptr;
    painter->get_FormattedText(text.Put());
    EXPECT_FALSE(ZKR::FormattedTextHasHighlights(text.Get()));

    Cells({{0, 0, 0}, {1, 10, 0}});
    TextHighlights none(P());
    // Having nothing to highlight is a success with a count of 0. Failures tests the other case, a
    // highlighted text without visible characters, which gives E_FAIL.
    EXPECT_EQ(Setup(none, point.Get()), S_OK);
    EXPECT_EQ(none.Count(), 0u);

    // The disabled run covers a and the enabled one b, so the one shape must be the second cell, x
    // from 10 to 20.
    Text(u"ab", {{0, off.Get()}, {1, on.Get()}});
    text = nullptr;
    painter->get_FormattedText(text.Put());
    EXPECT_TRUE(ZKR::FormattedTextHasHighlights(text.Get()));
    TextHighlights one(P());
    EXPECT_EQ(Setup(one, point.Get()), S_OK);
    ASSERT_EQ(one.Count(), 1u);
    // Symbol hands back the very object set on the run, so the pointers can be compared.
    EXPECT_EQ(one.Symbol(0), on.Get());
    EXPECT_RECT(Bounds(one.Shape(0)), 10, 0, 20, 10);
}

TEST_F(TextHighlightsTest, ReferenceHeightIsTheFontSize) {
    ComPtr<IZKRTextFormatting> formatting;
    painter->get_TextFormatting(formatting.Put());
    EXPECT_DOUBLE_EQ(TextHighlights::ReferenceHeight(formatting.Get(), canvas.Get()), 10.0);
    // Without a formatting there is no font to ask, and the height is exactly 0.
    EXPECT_EQ(TextHighlights::ReferenceHeight(nullptr, canvas.Get()), 0.0);
}

// Two neighbouring runs share the space between them when it is small. The first cell ends at 10
// and the second starts at 14, so the common edge is (10 + 14) / 2 = 12. With the second at 60 the
// gap is 50, over the limit of 4 x 10 = 40, and nothing moves.
TEST_F(TextHighlightsTest, AdjacentRunsMeetHalfwayOnlyWhenClose) {
    const auto a = Symbol();
    const auto b = Symbol();
    struct Case {
        double secondX;
        DRect first;
        DRect second;
    };
    // Gap 4 (below 40): both move to 12. Gap 50: own edges.
    const Case cases[] = {
        {14, DRect(0, 0, 12, 10), DRect(12, 0, 24, 10)},
        {60, DRect(0, 0, 10, 10), DRect(60, 0, 70, 10)},
    };
    for (const Case& c : cases) {
        // Puts the second cell's x into a failure message, since both cases run through the same
        // checks.
        SCOPED_TRACE(c.secondX);
        Text(u"ab", {{0, a.Get()}, {1, b.Get()}});
        Cells({{0, 0, 0}, {1, c.secondX, 0}});
        TextHighlights highlights(P());
        ASSERT_EQ(Setup(highlights, point.Get()), S_OK);
        ASSERT_EQ(highlights.Count(), 2u);
        EXPECT_EQ(highlights.Symbol(0), a.Get());
        EXPECT_EQ(highlights.Symbol(1), b.Get());
        EXPECT_RECT(Bounds(highlights.Shape(0)), c.first.xmin, c.first.ymin, c.first.xmax,
                    c.first.ymax);
        EXPECT_RECT(Bounds(highlights.Shape(1)), c.second.xmin, c.second.ymin, c.second.xmax,
                    c.second.ymax);
    }
    // A cell more than 30 degrees off the text direction does not meet.
    Text(u"ab", {{0, a.Get()}, {1, b.Get()}});
    // The step from the first cell to the second is (10, -12), about 50 degrees downwards and so
    // past the limit of 30. The first shape therefore keeps its right edge at 10.
    Cells({{0, 0, 0}, {1, 10, -12}});
    TextHighlights below(P());
    ASSERT_EQ(Setup(below, point.Get()), S_OK);
    ASSERT_EQ(below.Count(), 2u);
    EXPECT_RECT(Bounds(below.Shape(0)), 0, 0, 10, 10);
}

TEST_F(TextHighlightsTest, ARunOverALineBreakGivesOneShapePerLine) {
    const auto a = Symbol();
    Text(u"ab\ncd", {{0, a.Get()}});
    // Index 2 is the break and has no cell. From b at (10, 0) the text goes back to c at (0, -12),
    // so one run with one symbol still ends up as two shapes.
    Cells({{0, 0, 0}, {1, 10, 0}, {3, 0, -12}, {4, 10, -12}});
    TextHighlights highlights(P());
    ASSERT_EQ(Setup(highlights, point.Get()), S_OK);
    ASSERT_EQ(highlights.Count(), 2u);
    EXPECT_RECT(Bounds(highlights.Shape(0)), 0, 0, 20, 10);
    EXPECT_RECT(Bounds(highlights.Shape(1)), 0, -12, 20, -2);
    // A rectangle is stored closed: four corners and the first one repeated.
    EXPECT_EQ(PointCount(highlights.Shape(0)), 5);
}

TEST_F(TextHighlightsTest, CellsOfTheCanvasLayout) {
    // Laid out in a 100 x 100 box at size 10: cells 6 wide, the first line
    // from y 90 to 100, the second one pitch (10) below; the break has no
    // line and no cell, the space has one.
    const auto a = Symbol();
    Text(u"a b\ncd", {{0, a.Get()}});
    ComPtr<IZKRFormattedText> text;
    painter->get_FormattedText(text.Put());
    // Cells is not used here, so the boxes come from the canvas's own layout. "a b" has three of
    // them, 3 x 6 = 18 wide, and "cd" two, 12 wide.
    ASSERT_EQ(canvas->SetTextInBox(text.Get(), 100, 100, 0), S_OK);
    // Set by hand because this test made the layout itself; TearDown needs it to clear the text.
    hasText = true;
    TextHighlights highlights(P());
    ASSERT_EQ(Setup(highlights, point.Get()), S_OK);
    ASSERT_EQ(highlights.Count(), 2u);
    EXPECT_RECT(Bounds(highlights.Shape(0)), 0, 90, 18, 100);
    EXPECT_RECT(Bounds(highlights.Shape(1)), 0, 80, 12, 90);
}

// The run starts on the break itself, which has no cell. It must give the shape of the second line
// alone, without an empty shape for the end of the first.
TEST_F(TextHighlightsTest, BreaksDoNotStartAShape) {
    const auto a = Symbol();
    for (const char16_t* text : {u"ab\ncd", u"ab\r\ncd"}) {
        const LONG breakAt = 2;
        // Finds the index of c. In "ab\r\ncd" the character at 3 is the line feed, so c is at 4;
        // in "ab\ncd" the character at 3 is c itself.
        const LONG next = text[3] == u'\n' ? 4 : 3;
        Text(text, {{breakAt, a.Get()}});
        Cells({{0, 0, 0}, {1, 10, 0}, {next, 0, -12}, {next + 1, 10, -12}});
        TextHighlights highlights(P());
        ASSERT_EQ(Setup(highlights, point.Get()), S_OK);
        ASSERT_EQ(highlights.Count(), 1u);
        EXPECT_RECT(Bounds(highlights.Shape(0)), 0, -12, 20, -2);
    }
}

TEST_F(TextHighlightsTest, CurvesAndAreasGetMergedOutlines) {
    const auto a = Symbol();
    Text(u"ab", {{0, a.Get()}});
    Cells({{0, 0, 0}, {1, 14, 0}});
    TextHighlights highlights(P());
    // Three points are not a small geometry, which selects merged outlines. The temporary
    // multipoint lives until the end of the whole statement, so its raw pointer is good for the
    // call.
    ASSERT_EQ(Setup(highlights, Points(3).Get()), S_OK);
    ASSERT_EQ(highlights.Count(), 1u);
    // The two cells meet at 12 and merge into one closed outline.
    EXPECT_RECT(Bounds(highlights.Shape(0)), 0, 0, 24, 10);
    const LONG n = PointCount(highlights.Shape(0));
    // The least a closed outline can have is four corners and the repeated first point. Stopping
    // here also keeps front and back below from being used on empty vectors.
    ASSERT_GE(n, 5);
    std::vector<DPoint> pts(static_cast<size_t>(n));
    std::vector<LONG> flags(static_cast<size_t>(n));
    // Both arrays need room for n entries, one flag for each point.
    highlights.Shape(0)->QueryPoints(pts.data(), flags.data(), n);
    EXPECT_EQ(pts.front().x, pts.back().x);
    EXPECT_EQ(pts.front().y, pts.back().y);
    // More than five points are allowed, for instance where the cells met at 12, as long as they
    // stay on the top or bottom edge and within 0 to 24.
    for (const DPoint& p : pts) {
        EXPECT_TRUE(p.x >= 0 && p.x <= 24) << p.x;
        EXPECT_TRUE(p.y == 0 || p.y == 10) << p.y;
    }
}

// The limit lies between two and three points, for multipoints and paths alike. A multipath is
// never small by its size: the one here has no parts at all and is still refused.
TEST_F(TextHighlightsTest, SmallGeometryTakesRectangles) {
    ComPtr<IZKRPath> line;
    engine->CreatePath(line.Put());
    const DPoint ends[2] = {{0, 0}, {50, 0}};
    line->Query72(ends, 2);
    ComPtr<IZKRPath> curve;
    engine->CreatePath(curve.Put());
    const DPoint three[3] = {{0, 0}, {50, 0}, {60, 10}};
    curve->Query72(three, 3);
    ComPtr<IZKRMultiPath> area;
    engine->CreateMultiPath(area.Put());
    EXPECT_TRUE(TextHighlights::IsSmallGeometry(Points(2).Get()));
    EXPECT_FALSE(TextHighlights::IsSmallGeometry(Points(3).Get()));
    EXPECT_TRUE(TextHighlights::IsSmallGeometry(line.Get()));
    EXPECT_FALSE(TextHighlights::IsSmallGeometry(curve.Get()));
    EXPECT_FALSE(TextHighlights::IsSmallGeometry(area.Get()));
}

TEST_F(TextHighlightsTest, BackgroundFrameAndMarginsExtendEdgeLines) {
    const auto a = Symbol();
    const auto background = ZKR::ReferenceBackground::Create();
    // The order is left, top, right, bottom, as the expected bounds show: 1 is taken from the
    // left, 2 added on top, 3 added on the right and 4 taken from the bottom.
    ASSERT_TRUE(background->SetMargins(1, 2, 3, 4));
    ASSERT_EQ(P()->putref_Background(background.Get()), S_OK);
    // "ab" spans the first line; "y" sits inside the last line and keeps
    // its own left and right edges.
    Text(u"ab\nwxyz", {{0, a.Get()}, {3, nullptr}, {5, a.Get()}, {6, nullptr}});
    // The second run is index 5, the y at x 20. Neither w before it nor z after it is highlighted,
    // so y touches neither end of its line.
    Cells({{0, 0, 0}, {1, 10, 0}, {3, 0, -12}, {4, 10, -12}, {5, 20, -12}, {6, 30, -12}});
    const DRect textRect(-5, -20, 100, 15);
    DRect highlightRect;
    TextHighlights highlights(P());
    ASSERT_EQ(Setup(highlights, point.Get(), 0, textRect, &highlightRect), S_OK);
    ASSERT_EQ(highlights.Count(), 2u);
    // Line 1: left and right to the frame, top to the frame plus its margin.
    EXPECT_RECT(Bounds(highlights.Shape(0)), -5 - 1, 0, 100 + 3, 15 + 2);
    // "y": its own sides, the bottom to the frame minus the bottom margin.
    EXPECT_RECT(Bounds(highlights.Shape(1)), 20, -20 - 4, 30, -2);
    // The margins widen the shapes only: the rectangle handed back is the frame as it was passed
    // in.
    EXPECT_RECT(highlightRect, -5, -20, 100, 15);
}

TEST_F(TextHighlightsTest, StrokeWidthAndOffsetGrowTheHighlightRectangle) {
    const auto a = Symbol();
    ComPtr<IZKRSimpleStrokeOp> stroke;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
    ASSERT_EQ(stroke->put_Width(2.0), S_OK);
    const auto offset = ZKR::ReferenceOffsetEffect::Create();
    ASSERT_EQ(offset->put_Offset(1.0), S_OK);
    // The effect is set through the painting operation's interface of the same stroke object, so
    // the width and the offset belong to one operation.
    const ComPtr<IZKRPaintingOp> op = QueryAs<IZKRPaintingOp>(stroke.Get());
    ASSERT_EQ(op->putref_GeometricEffect(static_cast<IZKRGeometricEffect*>(offset.Get())), S_OK);
    ComPtr<IZKRPaintingOpCollection> ops;
    // The operation is added to the symbol's own collection, and the run's symbol then carries the
    // stroke that the rectangle has to allow for.
    a->get_PaintingOpCollection(ops.Put());
    ASSERT_EQ(ops->Add(op.Get()), S_OK);

    Text(u"ab", {{0, a.Get()}});
    Cells({{0, 0, 0}, {1, 10, 0}});
    DRect highlightRect;
    TextHighlights highlights(P());
    ASSERT_EQ(Setup(highlights, point.Get(), 0, DRect(-5, -5, 50, 20), &highlightRect), S_OK);
    ASSERT_EQ(highlights.Count(), 1u);
    // No background: the sides stay, top and bottom reach the frame; then 2
    // (half the width plus the offset) on every side.
    EXPECT_RECT(highlightRect, 0 - 2, -5 - 2, 20 + 2, 20 + 2);
}

// With flag 0x10 the blank between two words can receive a cell of its own, which joins the words
// into one shape. That needs a placed character on both sides of the blank and a first word of
// more than one letter.
TEST_F(TextHighlightsTest, MultipartGapsBetweenCloseWordsGetCells) {
    const auto a = Symbol();
    struct Case {
        const char16_t* text;
        std::vector<CellAt> cells;
        std::vector<DRect> shapes;
    };
    // In the first case b ends at 20 and c starts at 26. The gap of 6 is filled, and the shape
    // runs from 0 to 46 without a seam.
    const Case cases[] = {
        // "ab cd": the space gets a cell between b and c, one shape.
        {u"ab cd", {{0, 0, 0}, {1, 10, 0}, {3, 26, 0}, {4, 36, 0}}, {DRect(0, 0, 46, 10)}},
        // "a bc": the scan starts at the space, a one-letter first word is
        // not joined.
        {u"a bc", {{0, 0, 0}, {2, 16, 0}, {3, 26, 0}}, {DRect(0, 0, 10, 10), DRect(16, 0, 36, 10)}},
        // "ab c" with b not placed: no neighbour cell, no gap cells.
        {u"ab c", {{0, 0, 0}, {3, 26, 0}}, {DRect(0, 0, 10, 10), DRect(26, 0, 36, 10)}},
        // "ab c" with c not placed.
        {u"ab cd",
         {{0, 0, 0}, {1, 10, 0}, {4, 36, 0}},
         {DRect(0, 0, 20, 10), DRect(36, 0, 46, 10)}},
    };
    for (const Case& c : cases) {
        // Narrows the text for the message one character at a time, which works because these
        // texts are plain ASCII.
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        Text(c.text, {{0, a.Get()}});
        Cells(c.cells);
        TextHighlights highlights(P());
        ASSERT_EQ(Setup(highlights, point.Get(), 0x10), S_OK);
        // Stops the test on a wrong count, since the loop below asks for a shape by index for each
        // expected rectangle.
        ASSERT_EQ(highlights.Count(), c.shapes.size());
        for (size_t i = 0; i < c.shapes.size(); ++i)
            EXPECT_RECT(Bounds(highlights.Shape(i)), c.shapes[i].xmin, c.shapes[i].ymin,
                        c.shapes[i].xmax, c.shapes[i].ymax);
    }
}

// A run whose characters have no cells is left out without failing the setup, and the runs that
// did fit keep their symbols and shapes.
TEST_F(TextHighlightsTest, ARunThatDidNotFitMakesNoPairAndTheRestStays) {
    const auto a = Symbol();
    const auto b = Symbol();
    Text(u"ab\ncd", {{0, a.Get()}, {3, b.Get()}});
    // "cd" fell out of the box: no cells.
    Cells({{0, 0, 0}, {1, 10, 0}});
    TextHighlights highlights(P());
    EXPECT_EQ(Setup(highlights, point.Get(), 0, DRect(0, 0, 20, 10)), S_OK);
    ASSERT_EQ(highlights.Count(), 1u);
    EXPECT_EQ(highlights.Symbol(0), a.Get());
    // The same with merged cells.
    TextHighlights merged(P());
    // Three points take the merging path, which has to cope with a run without cells as well.
    EXPECT_EQ(Setup(merged, Points(3).Get()), S_OK);
    EXPECT_EQ(merged.Count(), 1u);
}

TEST_F(TextHighlightsTest, Failures) {
    const auto a = Symbol();
    Text(u"ab", {{0, a.Get()}});
    Cells({{0, 0, 0}, {1, 10, 0}});
    {
        TextHighlights highlights(P());
        // The canvas refuses the first time it is asked whether to go on, and the setup stops with
        // the cancel code.
        canvas->SetContinueAnswers(0);
        EXPECT_EQ(Setup(highlights, point.Get()), ZKR_E_CANCELED);
        // Lifts the refusal, so the blocks below reach the failures they are about.
        canvas->SetContinueAnswers(-1);
    }
    {
        // The run covers the whole text, but a space, a tab and a break leave no visible character
        // to build a shape from.
        Text(u" \t\n", {{0, a.Get()}});
        TextHighlights blank(P());
        EXPECT_EQ(Setup(blank, point.Get()), E_FAIL);
    }
    {
        // The painter still holds the blank text of the block before, so this also shows that a
        // failure to get the cells is answered in place of E_FAIL.
        canvas->FailCall("GetTextPaths", 1, E_UNEXPECTED);
        TextHighlights highlights(P());
        EXPECT_EQ(Setup(highlights, point.Get()), E_UNEXPECTED);
    }
    TextHighlights highlights(P());
    DRect r;
    // The expected report names the argument found to be null, and it is announced before the call
    // that causes it.
    ExpectReport("piCanvas");
    EXPECT_EQ(highlights.SetupTextHighlights(nullptr, point.Get(), 0, DRect(), false, 1, 0, r),
              E_POINTER);
    ExpectReport("piGeometry");
    EXPECT_EQ(highlights.SetupTextHighlights(canvas.Get(), nullptr, 0, DRect(), false, 1, 0, r),
              E_POINTER);
    // A null painter is accepted by the constructor. The failure comes with the setup, which then
    // has no formatted text to work on.
    TextHighlights empty(nullptr);
    ExpectReport("m_ipFormattedText");
    EXPECT_EQ(empty.SetupTextHighlights(canvas.Get(), point.Get(), 0, DRect(), false, 1, 0, r),
              E_POINTER);
}

TEST_F(TextHighlightsTest, Helpers) {
    // The indices are tab 0, space 1, a 2, space 3, b 4, carriage return 5 and line feed 6. The
    // end of a range is exclusive, so 0 to 7 is the whole text.
    const std::u16string text = u"\t a b\r\n";
    const std::vector<ULONG> words(text.size(), 0u);
    EXPECT_EQ(TextHighlights::FirstVisibleChar(text.data(), words.data(), 0, 7), 2);
    EXPECT_EQ(TextHighlights::LastVisibleChar(text.data(), words.data(), 0, 7), 4);
    // The range holds just the two break characters; -1 says that nothing visible was found, and
    // the empty range below gives the same.
    EXPECT_EQ(TextHighlights::FirstVisibleChar(text.data(), words.data(), 5, 7), -1);
    EXPECT_EQ(TextHighlights::FirstVisibleChar(text.data(), words.data(), 3, 3), -1);
    std::vector<ULONG> flagged = words;
    // A character whose word has the bit 0x2000 set counts as not visible. The a at 2 is passed
    // over and the search ends at b.
    flagged[2] = 0x2000;
    EXPECT_EQ(TextHighlights::FirstVisibleChar(text.data(), flagged.data(), 0, 7), 4);

    DRect r;
    ZKR::ExtendRectByQuad(r, {DPoint{1, 2}, DPoint{-3, 5}, DPoint{4, -1}, DPoint{0, 0}});
    EXPECT_RECT(r, -3, -1, 4, 5);
    // The rectangle only grows: 10 moves the right edge out from 4, and the other three edges
    // stay.
    ZKR::ExtendRectByQuad(r, {DPoint{10, 0}, DPoint{0, 0}, DPoint{0, 0}, DPoint{0, 0}});
    EXPECT_RECT(r, -3, -1, 10, 5);
}

}  // namespace

namespace {

TEST_F(TextHighlightsTest, AHighlightAnswersAHitOnItsShape) {
    ComPtr<IZKRPaintSymbol> a;
    // The highlight needs a symbol that really fills, since the hit is asked in the middle of the
    // shape and not on its edge.
    ASSERT_EQ(ZKR::CreateSolidFillSymbol8(255, 255, 0, 255, a.Put()), S_OK);
    Text(u"ab", {{1, a.Get()}});
    Cells({{0, 0, 0}, {1, 10, 0}});
    TextHighlights highlights(P());
    ASSERT_EQ(Setup(highlights, point.Get()), S_OK);
    ASSERT_EQ(highlights.Count(), 1u);
    // "b" is highlighted over (10, 0)-(20, 10); "a" is not.
    DPoint on{15, 5};
    SHORT hit = 0;
    EXPECT_EQ(highlights.HitTest(&on, 0.0, canvas.Get(), &hit), S_OK);
    // -1 is the COM value for true, VARIANT_TRUE.
    EXPECT_EQ(hit, -1);
    // This point is inside the cell of a, which shows that the highlighted shape is tested and not
    // the whole text.
    DPoint off{5, 5};
    hit = 0;
    EXPECT_EQ(highlights.HitTest(&off, 0.0, canvas.Get(), &hit), S_FALSE);
    EXPECT_EQ(hit, 0);
    ExpectReport("pPoint");
    EXPECT_EQ(highlights.HitTest(nullptr, 0.0, canvas.Get(), &hit), E_POINTER);
}

}  // namespace
