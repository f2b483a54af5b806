// Link pieces and underlines of the reference canvas's current text: the
// cells of the placed characters of each link run that is on, and one
// baseline segment per line of each link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "CanvasTestSupport.h"
#include "com/OleAuto.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"

namespace {

using canvas_test::Cell;
using canvas_test::ExpectRect;
using canvas_test::ReadCells;
using ::testing::IsEmpty;

// One segment of the underline path as its cursor reads it.
struct Underline {
    Trelmar::DPoint start, end;
    // The defaults are -1 because 0 is a valid link and a valid line; a value the cursor did not
    // write cannot pass for one.
    double link = -1, line = -1;
};

// Walks the parts of the path and the segments within each part, in path order. A path without
// segments gives an empty list, and so does a missing cursor, after the failed expectation.
std::vector<Underline> ReadUnderlines(IZKRPath* path) {
    std::vector<Underline> out;
    ComPtr<IZKRPathCursor> cursor;
    EXPECT_EQ(path->Query41(cursor.Put()), S_OK);
    if (!cursor)
        return out;
    // Both loops go on while the result is exactly S_OK; S_FALSE is a success code too, so testing
    // with SUCCEEDED might not end them.
    for (HRESULT part = cursor->FirstPart(0); part == S_OK; part = cursor->NextPart(0))
        for (HRESULT seg = cursor->FirstSegment(0); seg == S_OK; seg = cursor->NextSegment(0)) {
            Underline u;
            double other = 0;
            // The parameters 0.0 and 1.0 are the two ends of the current segment.
            cursor->QueryPointAt(0.0, &u.start);
            cursor->QueryPointAt(1.0, &u.end);
            // The cursor returns two numbers per value. They have to agree, so that one segment
            // belongs to a single link and a single line.
            cursor->QueryValues21(&u.link, &other);
            EXPECT_EQ(other, u.link);
            cursor->QueryValues22(&u.line, &other);
            EXPECT_EQ(other, u.line);
            out.push_back(u);
        }
    return out;
}

// Coordinates are compared with a small tolerance since they come out of floating-point
// transformations. Link and line are whole numbers carried through unchanged and must match
// exactly.
void ExpectUnderline(const Underline& u, double x0, double y0, double x1, double y1, double link,
                     double line) {
    EXPECT_NEAR(u.start.x, x0, 1e-9);
    EXPECT_NEAR(u.start.y, y0, 1e-9);
    EXPECT_NEAR(u.end.x, x1, 1e-9);
    EXPECT_NEAR(u.end.y, y1, 1e-9);
    EXPECT_EQ(u.link, link);
    EXPECT_EQ(u.line, line);
}

class TextLinksTest : public ::testing::Test {
protected:
    // The text is cleared first, then the canvas is asked for unbalanced calls, so this check
    // applies to every test of the fixture.
    void TearDown() override {
        canvas->ClearCurrentText();
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }

    // "ab cd ef" at size 10 wrapped in a 20 x 30 box: one line per word,
    // baselines 22, 12 and 2.
    void SetBoxText(bool links) {
        text = ZKR::ReferenceFormattedText::Create();
        ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
        font->put_Size(10);
        // At size 10 a character advances by 6, so "ab" is 12 wide and "ab cd" would be 30, more
        // than the box's 20. A line is 10 high with its baseline 2 above the bottom: the first
        // line fills y 20 to 30 and has its baseline at 22.
        text->SetPlainText(zolt::Bstr(u"ab cd ef").Get(), font.Get(), nullptr, nullptr);
        if (links) {
            // Link 0 from "b" to "c" (the space at the break is not placed),
            // link 1 switches off at "d", link 2 covers "ef".
            text->SetParagraph38(1, VARIANT_TRUE, zolt::Bstr(u"one").Get(), 0);
            // The first argument is a character position, and a setting holds until the next one:
            // 1 is "b", 4 is "d", 6 is "e". The run that is switched off still takes a number, so
            // "ef" is link 2 and not link 1.
            text->SetParagraph38(4, VARIANT_FALSE, nullptr, 0);
            text->SetParagraph38(6, VARIANT_TRUE, zolt::Bstr(u"two").Get(), 0);
        }
        ASSERT_EQ(canvas->SetTextInBox(text.Get(), 20, 30, 1), S_OK);
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    // Null until SetBoxText runs; the refusal test relies on starting without a current text.
    ComPtr<ZKR::ReferenceFormattedText> text;
};

// The pieces come in text order, each carrying its link's number as its value. "a", "d" and the
// spaces give none. The underline pointer may be null when the caller wants the pieces alone.
TEST_F(TextLinksTest, PiecesAreTheCellsOfTheLinkedCharacters) {
    SetBoxText(true);
    ComPtr<IZKRTextPathEnum> pieces;
    ASSERT_EQ(canvas->GetTextLinkPathEnum(0, 0, pieces.Put(), nullptr), S_OK);
    ASSERT_TRUE(pieces);
    const std::vector<Cell> cells = ReadCells(pieces.Get());
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].value, 0);  // "b"
    ExpectRect(cells[0].bounds, 6, 20, 12, 30);
    EXPECT_EQ(cells[1].value, 0);  // "c"
    ExpectRect(cells[1].bounds, 0, 10, 6, 20);
    EXPECT_EQ(cells[2].value, 2);  // "e"
    ExpectRect(cells[2].bounds, 0, 0, 6, 10);
    EXPECT_EQ(cells[3].value, 2);  // "f"
    ExpectRect(cells[3].bounds, 6, 0, 12, 10);
}

// Link 0 crosses a line break and so gets two segments, while link 2 gets one that spans both of
// its characters. The line value counts the lines of the layout and does not start again per link,
// hence 2 for "ef".
TEST_F(TextLinksTest, UnderlinesRunAlongTheBaselinePerLineOfEachLink) {
    SetBoxText(true);
    struct Case {
        double x, y;
    };
    // The second round checks that the displacement is added to both ends: with (1,2) the first
    // underline runs from (7,24) to (13,24).
    for (const Case& d : {Case{0, 0}, Case{1, 2}}) {
        ComPtr<IZKRTextPathEnum> pieces;
        ComPtr<IZKRPath> lines;
        ASSERT_EQ(canvas->GetTextLinkPathEnum(d.x, d.y, pieces.Put(), lines.Put()), S_OK);
        ASSERT_TRUE(lines);
        const std::vector<Underline> u = ReadUnderlines(lines.Get());
        ASSERT_EQ(u.size(), 3u) << d.x;
        ExpectUnderline(u[0], 6 + d.x, 22 + d.y, 12 + d.x, 22 + d.y, 0, 0);
        ExpectUnderline(u[1], 0 + d.x, 12 + d.y, 6 + d.x, 12 + d.y, 0, 1);
        ExpectUnderline(u[2], 0 + d.x, 2 + d.y, 12 + d.x, 2 + d.y, 2, 2);
    }
}

// The transformation changes after the text was laid out, so the query must apply the current one
// and not a copy kept from the layout. The corner (6,20) of "b" moves to (106,70), and its
// baseline from 22 to 72.
TEST_F(TextLinksTest, PiecesAndUnderlinesFollowTheTextTransformationSetSinceTheLayout) {
    SetBoxText(true);
    const Trelmar::Transformation2D moved = Trelmar::Transformation2D::Translation(100, 50);
    ASSERT_EQ(canvas->MultiplyTextTransformation(&moved, VARIANT_FALSE), S_OK);
    ComPtr<IZKRTextPathEnum> pieces;
    ComPtr<IZKRPath> lines;
    ASSERT_EQ(canvas->GetTextLinkPathEnum(0, 0, pieces.Put(), lines.Put()), S_OK);
    const std::vector<Cell> cells = ReadCells(pieces.Get());
    ASSERT_EQ(cells.size(), 4u);
    ExpectRect(cells[0].bounds, 106, 70, 112, 80);  // "b"
    ExpectRect(cells[3].bounds, 106, 50, 112, 60);  // "f"
    const std::vector<Underline> u = ReadUnderlines(lines.Get());
    ASSERT_EQ(u.size(), 3u);
    ExpectUnderline(u[0], 106, 72, 112, 72, 0, 0);
    ExpectUnderline(u[2], 100, 52, 112, 52, 2, 2);
}

// Having no links is a success: the caller receives an empty enumeration and an empty path, not
// null pointers. The count starts at -1 so that an unwritten result is not taken for 0.
TEST_F(TextLinksTest, TextWithoutLinksGivesNoPiecesAndNoSegments) {
    SetBoxText(false);
    ComPtr<IZKRTextPathEnum> pieces;
    ComPtr<IZKRPath> lines;
    ASSERT_EQ(canvas->GetTextLinkPathEnum(0, 0, pieces.Put(), lines.Put()), S_OK);
    ASSERT_TRUE(pieces && lines);
    EXPECT_THAT(ReadCells(pieces.Get()), IsEmpty());
    LONG points = -1;
    lines->get_PointCount(&points);
    EXPECT_EQ(points, 0);
}

// The linked box text stays current throughout, as the query is refused without a text, yet its
// own links must not show up.
TEST_F(TextLinksTest, SetLinkPathsStandInForTheLayoutsLinks) {
    SetBoxText(true);
    ComPtr<IZKREngine> engine;
    canvas->get_Engine(engine.Put());
    ComPtr<IZKRPath> piece, underline;
    engine->CreatePath(piece.Put());
    engine->CreatePath(underline.Put());
    const Trelmar::DRect r(1, 2, 3, 4);
    // Query74 puts the rectangle into the path; its corners come back as the bounds of the cell
    // below.
    piece->Query74(&r);
    piece->SetPathValue(5);
    // The layout's links are numbered 0 to 2, so a value of 5 can come from this piece alone.
    canvas->SetTextLinkPaths({piece}, underline);

    ComPtr<IZKRTextPathEnum> pieces;
    ComPtr<IZKRPath> lines;
    ASSERT_EQ(canvas->GetTextLinkPathEnum(0, 0, pieces.Put(), lines.Put()), S_OK);
    const std::vector<Cell> cells = ReadCells(pieces.Get());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].value, 5);
    ExpectRect(cells[0].bounds, 1, 2, 3, 4);
    // The path that was set is handed out itself, not a copy of it.
    EXPECT_EQ(lines.Get(), underline.Get());

    // Without an underline path set, none is handed out.
    canvas->SetTextLinkPaths({}, nullptr);
    // Setting an empty list does not bring the layout's links back: the text still has them, but
    // no piece comes out.
    ASSERT_EQ(canvas->GetTextLinkPathEnum(0, 0, pieces.Put(), lines.Put()), S_OK);
    EXPECT_THAT(ReadCells(pieces.Get()), IsEmpty());
    EXPECT_FALSE(lines);
}

// Without a current text the call fails with E_UNEXPECTED. With one, the pointer for the pieces is
// still required, unlike the one for the underlines.
TEST_F(TextLinksTest, RefusedWithoutTextOrOutPointer) {
    ComPtr<IZKRTextPathEnum> pieces;
    EXPECT_EQ(canvas->GetTextLinkPathEnum(0, 0, pieces.Put(), nullptr), E_UNEXPECTED);
    SetBoxText(true);
    EXPECT_EQ(canvas->GetTextLinkPathEnum(0, 0, nullptr, nullptr), E_POINTER);
}

}  // namespace
