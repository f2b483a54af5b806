// Character text on the reference canvas: where the glyphs go, the glyph
// paths of each kind and drawing the current text through its text draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "com/ComObject.h"
#include "com/OleAuto.h"
#include "engine/canvas/IZKRTextPathEnum.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "ostrivel/IZKRTextDraw.h"
#include "trelmar/Transformation2D.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::Transformation2D;

// The first point starts the path with MoveTo and the others follow with LineTo. An empty list
// leaves the path without points.
ComPtr<IZKRPath> Polyline(std::initializer_list<DPoint> points) {
    ComPtr<IZKRPath> path;
    EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
    bool first = true;
    for (const DPoint& p : points) {
        first ? path->MoveTo(&p) : path->LineTo(&p);
        first = false;
    }
    return path;
}

// What the tests compare of one glyph path, copied out so that it stays as it was when the path is
// transformed later.
struct GlyphPath {
    std::vector<DPoint> points;
    // The index of the character the path belongs to, as the tests below expect it. -1 is no
    // index, so a path without a value is not taken for the first character.
    double value = -1;
    std::vector<double> vertexValues;
    bool curved = false;
    DRect bounds;
};

// Copies the path's state as it is now. The arrays are sized from the point count first, because
// the queries fill memory the caller provides.
GlyphPath Read(IZKRPath* path) {
    GlyphPath g;
    LONG count = 0;
    path->get_PointCount(&count);
    g.points.resize(size_t(count));
    std::vector<LONG> flags(static_cast<size_t>(count));
    path->QueryPoints(g.points.data(), flags.data(), count);
    // Query45 fills three doubles for each vertex and the third is the vertex value: for vertex 1
    // that is records[1 * 3 + 2], or records[5].
    std::vector<double> records(size_t(count) * 3);
    EXPECT_EQ(path->Query45(records.data(), count, 0), S_OK);
    for (LONG i = 0; i < count; ++i)
        g.vertexValues.push_back(records[size_t(i) * 3 + 2]);
    path->Query76(&g.value);
    VARIANT_BOOL curves = VARIANT_FALSE;
    path->HasCurves(&curves);
    g.curved = curves != VARIANT_FALSE;
    path->QueryBounds(&g.bounds);
    return g;
}

// Reads until Next returns something other than S_OK. That leaves the enumerator at its end, from
// where the next pass starts again, so the same enumerator can be read twice.
std::vector<GlyphPath> ReadAll(IZKRPathEnum* paths) {
    std::vector<GlyphPath> out;
    for (;;) {
        // Declared inside the loop so that each Next fills an empty pointer and the previous path
        // is released.
        ComPtr<IZKRPath> path;
        if (paths->Next(path.Put(), nullptr) != S_OK)
            break;
        out.push_back(Read(path.Get()));
    }
    return out;
}

// Corners are given as minimum then maximum. With y down, y0 is the upper edge: -8 is the ascent
// and 2 the descent of a size 10 glyph.
void ExpectRect(const DRect& r, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(r.xmin, x0, 1e-9);
    EXPECT_NEAR(r.ymin, y0, 1e-9);
    EXPECT_NEAR(r.xmax, x1, 1e-9);
    EXPECT_NEAR(r.ymax, y1, 1e-9);
}

void ExpectPoints(const std::vector<DPoint>& points, std::initializer_list<DPoint> expected) {
    // The size must match before the loop indexes points by the expected list. The assertion
    // leaves this helper alone; the calling test goes on.
    ASSERT_EQ(points.size(), expected.size());
    size_t i = 0;
    for (const DPoint& e : expected) {
        EXPECT_NEAR(points[i].x, e.x, 1e-9) << "point " << i;
        EXPECT_NEAR(points[i].y, e.y, 1e-9) << "point " << i;
        ++i;
    }
}

class CharacterTextTest : public ::testing::Test {
protected:
    // Tests leave their text current, so it is cleared here before the canvas is asked for bracket
    // problems. This makes each test check its bracketing as well.
    void TearDown() override {
        canvas->ClearCurrentText();
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }

    // The numbers in the tests follow from the font size. At size 10 a character advances 6, its
    // cell reaches from -8 to 2 in y, and its ink from 1 to 4 in x. Size 20 doubles them: the
    // advance is 12 and the cell reaches from -16 to 4.
    ComPtr<ZKR::ReferenceFormattedText> Text(const char16_t* characters, double size = 10) {
        ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
        // The interface pointer must take its own hold of the font in this statement, since the
        // temporary from Create is gone after it.
        ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
        font->put_Size(size);
        text->SetPlainText(zolt::Bstr(characters).Get(), font.Get(), nullptr, nullptr);
        return text;
    }

    // Makes the text the canvas's current one, replacing an earlier one, and has to come before
    // Paths. A failed assertion here returns from Set but not from the test. By default glyphs
    // continue past the end of the layout path.
    void Set(IZKRFormattedText* text, IUnknown* layout, const Transformation2D& t = {},
             VARIANT_BOOL extrapolate = VARIANT_TRUE) {
        ASSERT_EQ(canvas->SetCharacterText(text, layout, &t, extrapolate, VARIANT_FALSE), S_OK);
    }

    // Each call makes a new request to the canvas. Without an enumerator the result is an empty
    // list, so the caller's check of the size fails instead of a null pointer being read.
    std::vector<GlyphPath> Paths(LONG kind) {
        ComPtr<IZKRPathEnum> paths;
        EXPECT_EQ(canvas->GetTextPaths(kind, paths.Put()), S_OK);
        return paths ? ReadAll(paths.Get()) : std::vector<GlyphPath>();
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    // Shorter than one glyph on purpose: with an advance of 6, even the first character runs past
    // its end, and the path mainly gives start and direction.
    ComPtr<IZKRPath> unitLine = Polyline({{0, 0}, {1, 0}});
};

TEST_F(CharacterTextTest, OutlinesAndCellsOfAGlyphOnALine) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"A");
    Set(text.Get(), unitLine.Get());
    // Kinds 0, 1 and 3 give the ink outline; 2, 4 and 5 below give the whole cell from the origin
    // to the advance.
    for (LONG kind : {0, 1, 3}) {
        const std::vector<GlyphPath> outline = Paths(kind);
        ASSERT_EQ(outline.size(), 1u) << kind;
        // The ink box counter-clockwise in text space (y down).
        ExpectPoints(outline[0].points, {{1, -8}, {4, -8}, {4, 2}, {1, 2}});
        EXPECT_FALSE(outline[0].curved);
    }
    for (LONG kind : {2, 4, 5}) {
        const std::vector<GlyphPath> cell = Paths(kind);
        ASSERT_EQ(cell.size(), 1u) << kind;
        // Start and end on the descent line, then end and start on the ascent line.
        ExpectPoints(cell[0].points, {{0, 2}, {6, 2}, {6, -8}, {0, -8}});
        EXPECT_EQ(cell[0].value, 0);
    }
    EXPECT_EQ(text->LayoutCount(), 1) << "one layout per set-up, none per request";
    ComPtr<IZKRPathEnum> outlines;
    ASSERT_EQ(canvas->GetTextOutlinePaths(outlines.Put()), S_OK);
    ExpectRect(ReadAll(outlines.Get())[0].bounds, 1, -8, 4, 2);
    // Kinds 0 to 5 are used above, and 6 is the first one refused.
    EXPECT_EQ(canvas->GetTextPaths(6, outlines.Put()), E_INVALIDARG);
}

TEST_F(CharacterTextTest, TheTransformationScalesGlyphsAndDisplacement) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"A");
    Set(text.Get(), unitLine.Get(), Transformation2D::Scaling(2, 2));
    // The ink box (1, -8)-(4, 2) with each coordinate doubled.
    ExpectRect(Paths(0)[0].bounds, 2, -16, 8, 4);
    ExpectRect(Paths(2)[0].bounds, 0, -16, 12, 4);
    // The displacement is in text space: scaled too.
    ComPtr<IZKRTextPathEnum> moved;
    ASSERT_EQ(canvas->GetTextPathEnum(5, 1, 2, moved.Put()), S_OK);
    // The displacement (5, 1) is added before scaling: x from (0 + 5) * 2 = 10 to (6 + 5) * 2 =
    // 22, y from (-8 + 1) * 2 = -14 to (2 + 1) * 2 = 6. Added after scaling, the box would start
    // at x = 5.
    ExpectRect(ReadAll(moved.Get())[0].bounds, 10, -14, 22, 6);
}

TEST_F(CharacterTextTest, RoundGlyphsAreEllipsesAndBlanksHaveOnlyCells) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u" O");
    Set(text.Get(), unitLine.Get());
    const std::vector<GlyphPath> outlines = Paths(0);
    ASSERT_EQ(outlines.size(), 1u) << "no outline for the blank";
    EXPECT_TRUE(outlines[0].curved);
    // The value is the index in the text, not among the outlines: the blank is 0 although it has
    // no outline.
    EXPECT_EQ(outlines[0].value, 1);
    // The blank still advances by 6, so the ink starts at 6 + 1 = 7.
    ExpectRect(outlines[0].bounds, 7, -8, 10, 2);
    // In a path of cubic curves two control points follow each on-curve vertex, hence the step of
    // 3. The values of the control points are left unchecked.
    for (size_t i = 0; i < outlines[0].points.size(); i += 3)
        EXPECT_EQ(outlines[0].vertexValues[i], 1) << "on-curve vertex " << i;
    const std::vector<GlyphPath> cells = Paths(2);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].value, 0);
    EXPECT_EQ(cells[1].value, 1);
    EXPECT_THAT(cells[1].vertexValues, ElementsAre(1, 1, 1, 1));
}

TEST_F(CharacterTextTest, GlyphsTurnWithThePathAndContinuePastItsEnd) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"AB");
    // The first segment is as long as A's advance, 6, so B begins exactly at the corner. On the
    // downward segment text-space (x, y) goes to (6 - y, x): the descent line y = 2 lands at x = 4
    // and the ascent line y = -8 at x = 14.
    ComPtr<IZKRPath> corner = Polyline({{0, 0}, {6, 0}, {6, 10}});
    Set(text.Get(), corner.Get());
    std::vector<GlyphPath> cells = Paths(2);
    ASSERT_EQ(cells.size(), 2u);
    ExpectPoints(cells[0].points, {{0, 2}, {6, 2}, {6, -8}, {0, -8}});
    // B starts at the corner and runs down the second segment, its
    // ascent to the right of that direction (-x).
    ExpectPoints(cells[1].points, {{4, 0}, {4, 6}, {14, 6}, {14, 0}});

    // Past the end of a one-unit line: continued, or held at the end.
    Set(text.Get(), unitLine.Get(), {}, VARIANT_TRUE);
    ExpectRect(Paths(2)[1].bounds, 6, -8, 12, 2);
    Set(text.Get(), unitLine.Get(), {}, VARIANT_FALSE);
    // Held, B starts at the end of the line, x = 1, and keeps its width of 6. Continued, it
    // started at its own advance, x = 6.
    ExpectRect(Paths(2)[1].bounds, 1, -8, 7, 2);
}

TEST_F(CharacterTextTest, AnyOtherLayoutSetsOneLineAndNullsAreRefused) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"AB", 20);
    // A font serves as a layout object that is no path. The text then runs in one line from the
    // origin.
    ComPtr<IZKRFont> options(ZKR::ReferenceFont::Create().Get());
    Set(text.Get(), options.Get(), Transformation2D::Translation(100, 0));
    // At size 20 B starts one advance of 12 after the origin, which the translation puts at 100.
    ExpectRect(Paths(2)[1].bounds, 112, -16, 124, 4);

    // Cleared first, so that HasCurrentText shows whether one of the refused calls has set a text
    // after all.
    canvas->ClearCurrentText();
    EXPECT_EQ(canvas->SetCharacterText(nullptr, unitLine.Get(), nullptr, 0, 0), E_POINTER);
    EXPECT_EQ(canvas->SetCharacterText(text.Get(), nullptr, nullptr, 0, 0), E_POINTER);
    EXPECT_FALSE(canvas->HasCurrentText());
    ComPtr<IZKRPathEnum> paths;
    EXPECT_EQ(canvas->GetTextPaths(0, paths.Put()), E_UNEXPECTED);
}

TEST_F(CharacterTextTest, EveryRequestGetsItsCopiesAndEveryPassTheSameOnes) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"AB");
    Set(text.Get(), unitLine.Get());
    ComPtr<IZKRTextPathEnum> paths;
    // No displacement, and kind 0 for outlines.
    ASSERT_EQ(canvas->GetTextPathEnum(0, 0, 0, paths.Put()), S_OK);
    LONG count = 0;
    paths->Query5(&count);
    EXPECT_EQ(count, 2);
    const Transformation2D move = Transformation2D::Translation(100, 0);
    // The Next that fails ends this loop and also makes the enumerator ready for another pass.
    for (;;) {
        ComPtr<IZKRPath> path;
        if (paths->Next(path.Put(), nullptr) != S_OK)
            break;
        // Transforms the path in place. The enumerator hands out the same objects in its second
        // pass, so the move shows there.
        path->Transform(&move);
    }
    // After the end the next pass starts again, on the moved paths.
    const std::vector<GlyphPath> second = ReadAll(paths.Get());
    ASSERT_EQ(second.size(), 2u);
    ExpectRect(second[0].bounds, 101, -8, 104, 2);
    // A new request is laid out afresh.
    ExpectRect(Paths(0)[0].bounds, 1, -8, 4, 2);
}

// A text draw that reads the glyph outlines it is given and fills them.
class OutlineDraw final : public ComObject<OutlineDraw, IZKRTextDraw> {
public:
    // The bounds of the outlines in the order they came. They pile up over several draws, so a
    // test that draws repeatedly clears them in between.
    std::vector<DRect> seen;
    bool drawAgain = false;
    // What the nested draw returned. It is kept apart from the result of DrawText, so that a
    // refused nested call does not fail the outer draw.
    HRESULT again = S_OK;

    HRESULT SetupCanvas(IZKRCanvas*) override { return S_OK; }
    // Asks the canvas for outlines while the canvas is drawing, so it gets those of its own run
    // with the draw's displacement applied. The closing DrawText(1) goes back to the canvas, where
    // the tests find it among the recorded calls.
    HRESULT DrawText(IZKRCanvas* canvas) override {
        ComPtr<IZKRPathEnum> paths;
        HRESULT hr = canvas->GetTextOutlinePaths(paths.Put());
        if (FAILED(hr))
            return hr;
        for (const GlyphPath& g : ReadAll(paths.Get()))
            seen.push_back(g.bounds);
        if (drawAgain)
            again = canvas->DrawCurrentText(VARIANT_FALSE);
        return canvas->DrawText(1);
    }
    HRESULT QueryModifiedGSFlags(LONG* flags) override {
        *flags = 0;
        return S_OK;
    }
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1;
        *value = 0;
        return S_OK;
    }
    HRESULT DuplicateTextDraw(IZKRTextDraw**) override { return E_NOTIMPL; }
    HRESULT Scale(double) override { return S_OK; }
    HRESULT HasClipping(SHORT* clipping) override {
        *clipping = 0;
        return S_OK;
    }
    HRESULT ApplyColor(IZKRColor*) override { return S_OK; }
    HRESULT QueryColor(IZKRColor** color) override {
        *color = nullptr;
        return S_OK;
    }
};

TEST_F(CharacterTextTest, EachTextDrawDrawsTheCharactersOfItsRun) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"AB");
    ComPtr<OutlineDraw> first = MakeComObject<OutlineDraw>();
    ComPtr<OutlineDraw> second = MakeComObject<OutlineDraw>();
    // Each text draw is set at the character where its run begins: the first covers A, the second
    // B.
    text->SetRange22(0, first.Get());
    text->SetRange22(1, second.Get());
    Set(text.Get(), unitLine.Get());
    canvas->ClearCalls();
    ASSERT_EQ(canvas->DrawTextAt(0, 1, 0, VARIANT_FALSE), S_OK);
    ASSERT_EQ(first->seen.size(), 1u);
    // The displacement (0, 1) of DrawTextAt reaches the outlines a text draw asks for: y goes from
    // -8 and 2 to -7 and 3.
    ExpectRect(first->seen[0], 1, -7, 4, 3);
    ASSERT_EQ(second->seen.size(), 1u);
    // One outline, B's alone, at 6 + 1 = 7: during a draw the canvas narrows the text to the run
    // being drawn.
    ExpectRect(second->seen[0], 7, -7, 10, 3);
    EXPECT_THAT(canvas->CallsOf({"DrawTextAt", "DrawText"}),
                ElementsAre("DrawTextAt(0, 1, 0, 0)", "DrawText(1)", "DrawText(1)"));
    // Outside a draw the whole text is selected again.
    EXPECT_EQ(Paths(0).size(), 2u);
}

TEST_F(CharacterTextTest, ATextDrawCannotDrawTheTextAgain) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"A");
    ComPtr<OutlineDraw> draw = MakeComObject<OutlineDraw>();
    draw->drawAgain = true;
    text->SetRange22(0, draw.Get());
    Set(text.Get(), unitLine.Get());
    ASSERT_EQ(canvas->DrawCurrentText(VARIANT_FALSE), S_OK);
    // The nested call is refused while the outer one still succeeds. Letting it through would call
    // this text draw again without end.
    EXPECT_EQ(draw->again, E_UNEXPECTED);
    EXPECT_EQ(draw->seen.size(), 1u);
}

TEST_F(CharacterTextTest, TheShadowFillsEveryOutlineWithTheBrush) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"A B");
    ComPtr<OutlineDraw> draw = MakeComObject<OutlineDraw>();
    text->SetRange22(0, draw.Get());
    Set(text.Get(), unitLine.Get());
    canvas->ClearCalls();
    // The third argument -1 asks for the shadow, where 0 above drew the text through its text
    // draws.
    ASSERT_EQ(canvas->DrawTextAt(0, 0, -1, VARIANT_FALSE), S_OK);
    EXPECT_TRUE(draw->seen.empty()) << "the shadow does not go through the text draws";
    // Three characters but two paths, since the blank has no outline.
    EXPECT_THAT(canvas->CallsOf({"DrawPath"}),
                ElementsAre("DrawPath(path, 1)", "DrawPath(path, 1)"));
}

// A marker lays its glyph out once and moves the text transformation per
// point: every request and draw takes the text where that move puts it.
TEST_F(CharacterTextTest, TheLaidOutTextFollowsTheTextTransformation) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"A");
    ComPtr<OutlineDraw> draw = MakeComObject<OutlineDraw>();
    text->SetRange22(0, draw.Get());
    // Laid out where the text transformation then was: the ink box
    // (1, -8)-(4, 2) of text space at (100, 0).
    const Transformation2D then = Transformation2D::Translation(100, 0);
    // Must come before Set: the canvas measures later moves from the text transformation in force
    // when the text was laid out.
    ASSERT_EQ(canvas->put_TextTransformation(&then), S_OK);
    Set(text.Get(), unitLine.Get(), then);
    // The expected boxes equal the text-space boxes put through the new transformation alone. For
    // "moved", x = 101 goes back by 100 and on by 10 to 11, and y = -8 becomes 12. For "turned",
    // the ink's y range -8 to 2 becomes x from -2 to 8 and its x range 1 to 4 becomes y.
    struct Case {
        const char* name;
        Transformation2D now;
        DRect outline, cell;
    } cases[] = {
        {"unchanged", then, {101, -8, 104, 2}, {100, -8, 106, 2}},
        {"moved", Transformation2D::Translation(10, 20), {11, 12, 14, 22}, {10, 12, 16, 22}},
        {"scaled", Transformation2D::Scaling(2, 2), {2, -16, 8, 4}, {0, -16, 12, 4}},
        // A quarter turn: text-space (x, y) goes to (-y, x).
        {"turned", Transformation2D(0, -1, 0, 1, 0, 0), {-2, 1, 8, 4}, {-2, 0, 8, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(canvas->put_TextTransformation(&c.now), S_OK);
        const std::vector<GlyphPath> outline = Paths(0);
        ASSERT_EQ(outline.size(), 1u);
        ExpectRect(outline[0].bounds, c.outline.xmin, c.outline.ymin, c.outline.xmax,
                   c.outline.ymax);
        ExpectRect(Paths(2)[0].bounds, c.cell.xmin, c.cell.ymin, c.cell.xmax, c.cell.ymax);
        // The same text draw serves all cases, so the bounds from the previous one have to go.
        draw->seen.clear();
        ASSERT_EQ(canvas->DrawCurrentText(VARIANT_FALSE), S_OK);
        ASSERT_EQ(draw->seen.size(), 1u);
        ExpectRect(draw->seen[0], c.outline.xmin, c.outline.ymin, c.outline.xmax, c.outline.ymax);
    }
    // A displacement stays in text space, then moves with the text.
    const Transformation2D now = Transformation2D::Translation(10, 20);
    ASSERT_EQ(canvas->put_TextTransformation(&now), S_OK);
    ComPtr<IZKRTextPathEnum> displaced;
    ASSERT_EQ(canvas->GetTextPathEnum(5, 1, 0, displaced.Put()), S_OK);
    // Displacement (5, 1) and translation (10, 20) add up: x = 1 + 5 + 10 = 16 and y = -8 + 1 + 20
    // = 13. The draw below has to end at the same place as this request.
    ExpectRect(ReadAll(displaced.Get())[0].bounds, 16, 13, 19, 23);
    draw->seen.clear();
    ASSERT_EQ(canvas->DrawTextAt(5, 1, 0, VARIANT_FALSE), S_OK);
    ASSERT_EQ(draw->seen.size(), 1u);
    ExpectRect(draw->seen[0], 16, 13, 19, 23);
    EXPECT_EQ(text->LayoutCount(), 1) << "followed, not laid out again";
}

TEST_F(CharacterTextTest, TextLaidOutUnderASingularTextTransformationStaysWhereItWasPlaced) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"A");
    // Scaling by zero has no inverse, so there is no way to work out the move from this
    // transformation to a later one.
    const Transformation2D flat = Transformation2D::Scaling(0, 0);
    ASSERT_EQ(canvas->put_TextTransformation(&flat), S_OK);
    // The glyphs are placed with the identity that Set passes by default, not with the flat text
    // transformation.
    Set(text.Get(), unitLine.Get());
    const Transformation2D now = Transformation2D::Translation(10, 20);
    ASSERT_EQ(canvas->put_TextTransformation(&now), S_OK);
    // Still the box of the layout. Following the translation would have put it at (11, 12)-(14,
    // 22).
    ExpectRect(Paths(0)[0].bounds, 1, -8, 4, 2);
}

}  // namespace
