// Area text on the reference canvas: lines from the top of each path down,
// each in the longest span through its band's middle, then on to the next
// path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "CanvasTestSupport.h"
#include "com/OleAuto.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "trelmar/Transformation2D.h"

namespace {

using canvas_test::Cell;
using canvas_test::ExpectRect;
using canvas_test::ReadCells;
using ::testing::IsEmpty;
using Trelmar::DPoint;
using Trelmar::Transformation2D;

// Closing the figure joins the last point back to the first, so callers list each corner once.
ComPtr<IZKRPath> Polygon(std::initializer_list<DPoint> points) {
    ComPtr<IZKRPath> path = canvas_test::Polyline(points);
    path->CloseFigure();
    return path;
}

class AreaTextTest : public ::testing::Test {
protected:
    // The text is cleared before the canvas is asked for bracket problems; in the other order the
    // question would come while a test's text was still current.
    void TearDown() override {
        canvas->ClearCurrentText();
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }

    // Lays the characters out in the given paths and returns the resulting cells. Each call makes
    // a new formatted text and keeps it in the member. At size 10 the reference font's letters are
    // 6 wide and 10 high, on which the expected numbers below rest.
    std::vector<Cell> Set(const char16_t* characters, std::initializer_list<IZKRPath*> paths,
                          VARIANT_BOOL wrap, const Transformation2D& t = {}) {
        ComPtr<IZKRMultiPath> area;
        EXPECT_EQ(zolt::engine::CreateMultiPath(nullptr, area.Put()), S_OK);
        for (IZKRPath* p : paths)
            area->AddPath(-1, p);
        text = ZKR::ReferenceFormattedText::Create();
        ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
        font->put_Size(10);
        text->SetPlainText(zolt::Bstr(characters).Get(), font.Get(), nullptr, nullptr);
        EXPECT_EQ(canvas->SetTextInArea(text.Get(), area.Get(), &t, wrap), S_OK);
        ComPtr<IZKRTextPathEnum> cells;
        EXPECT_EQ(canvas->GetTextPathEnum(0, 0, zoltZKRTextPathCells, cells.Put()), S_OK);
        // Without an enumerator the result is an empty list, so a test's size check fails instead
        // of a null pointer being used.
        return cells ? ReadCells(cells.Get()) : std::vector<Cell>();
    }

    VARIANT_BOOL Drawn() {
        // The start value 1 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, so a flag
        // left unwritten matches neither.
        VARIANT_BOOL drawn = 1;
        EXPECT_EQ(canvas->get_TextDrawn(&drawn), S_OK);
        return drawn;
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<ZKR::ReferenceFormattedText> text;
    // Room for two lines of five characters: 30 / 6 across and 20 / 10 down.
    ComPtr<IZKRPath> rectangle = Polygon({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
};

TEST_F(AreaTextTest, ARectangleTakesLinesFromItsTop) {
    // "ab cd" is exactly 30 wide; " ef" goes to the second line.
    std::vector<Cell> cells = Set(u"ab cd ef", {rectangle.Get()}, VARIANT_TRUE);
    ASSERT_EQ(cells.size(), 7u);
    ExpectRect(cells[0].bounds, 0, 10, 6, 20);
    ExpectRect(cells[4].bounds, 24, 10, 30, 20);
    // The value is the character's index. Index 5, the blank at the line break, has no cell, so
    // eight characters give seven cells.
    EXPECT_EQ(cells[5].value, 6);
    ExpectRect(cells[5].bounds, 0, 0, 6, 10);
    EXPECT_EQ(Drawn(), VARIANT_TRUE);

    // Unwrapped, one line: "f" at 30-36 leaves the span.
    cells = Set(u"abcdef", {rectangle.Get()}, VARIANT_FALSE);
    // Six letters need 36 units and the span has 30. The text counts as not drawn as soon as one
    // letter is lost.
    EXPECT_EQ(cells.size(), 5u);
    EXPECT_EQ(Drawn(), VARIANT_FALSE);

    // The area is mapped into drawing space before the layout.
    cells = Set(u"a", {rectangle.Get()}, VARIANT_FALSE, Transformation2D(2, 0, 50, 0, 2, 0));
    ASSERT_EQ(cells.size(), 1u);
    // The area becomes 50 to 110 across and 0 to 40 up, so its top line lies at 30 to 40. The
    // letter is still 6 by 10, because the transformation scales the area and not the text.
    ExpectRect(cells[0].bounds, 50, 30, 56, 40);
}

TEST_F(AreaTextTest, ATriangleSpansAtEachBandsMiddle) {
    // At height y the triangle is 40 - y wide: 5 at 35, too narrow for a letter of 6, then 15 at
    // 25 and 25 at 15.
    ComPtr<IZKRPath> triangle = Polygon({{0, 0}, {40, 0}, {20, 40}});
    const std::vector<Cell> cells = Set(u"a b c", {triangle.Get()}, VARIANT_TRUE);
    // Band 30-40 spans 17.5-22.5 at 35: "a" does not fit. Band 20-30 spans
    // 12.5-27.5 at 25: "b" only; band 10-20 spans 7.5-32.5 at 15.
    ASSERT_EQ(cells.size(), 2u);
    // The first cell is character 2, the "b". The "a" was used up by the top band and not carried
    // down, which is why the text counts as not drawn.
    EXPECT_EQ(cells[0].value, 2);
    ExpectRect(cells[0].bounds, 12.5, 20, 18.5, 30);
    EXPECT_EQ(cells[1].value, 4);
    ExpectRect(cells[1].bounds, 7.5, 10, 13.5, 20);
    EXPECT_EQ(Drawn(), VARIANT_FALSE);
}

TEST_F(AreaTextTest, BelowAPathsBoundsTheTextMovesToTheNextPath) {
    // The upper path has one band, 20 wide. "abc" takes 18 of it, while the whole text would need
    // 42, so "def" has to go elsewhere.
    ComPtr<IZKRPath> upper = Polygon({{0, 20}, {20, 20}, {20, 30}, {0, 30}});
    ComPtr<IZKRPath> lower = Polygon({{100, 0}, {130, 0}, {130, 10}, {100, 10}});
    const std::vector<Cell> cells = Set(u"abc def", {upper.Get(), lower.Get()}, VARIANT_TRUE);
    ASSERT_EQ(cells.size(), 6u);
    ExpectRect(cells[0].bounds, 0, 20, 6, 30);
    // Character 3, the blank where the text moves on, has no cell.
    EXPECT_EQ(cells[3].value, 4);
    ExpectRect(cells[3].bounds, 100, 0, 106, 10);
    EXPECT_EQ(Drawn(), VARIANT_TRUE);
}

TEST_F(AreaTextTest, PathsTurnedInOnePassAreSeenTurnedInTheNext) {
    Set(u"ab", {rectangle.Get()}, VARIANT_FALSE);
    ComPtr<IZKRTextPathEnum> paths;
    // The enumerator hands out its own paths, not copies, so turning one in this pass changes what
    // the same enumerator gives in the next.
    ASSERT_EQ(canvas->GetTextPathEnum(0, 0, zoltZKRTextPathCells, paths.Put()), S_OK);
    // A quarter turn about the origin: (x, y) -> (-y, x).
    const Transformation2D turn(0, -1, 0, 1, 0, 0);
    for (;;) {
        ComPtr<IZKRPath> path;
        if (paths->Next(path.Put(), nullptr) != S_OK)
            break;
        ASSERT_EQ(path->Transform(&turn), S_OK);
    }
    // The loop has run the enumerator to its end; both cells appear again because ReadCells goes
    // through it from the start.
    const std::vector<Cell> cells = ReadCells(paths.Get());
    ASSERT_EQ(cells.size(), 2u);
    ExpectRect(cells[0].bounds, -20, 0, -10, 6);  // (0, 10)-(6, 20) turned
    ExpectRect(cells[1].bounds, -20, 6, -10, 12);
}

TEST_F(AreaTextTest, ANullTextOrAreaIsRefused) {
    // Text and area are both valid objects, so in each call below the null in its place is what
    // differs.
    text = ZKR::ReferenceFormattedText::Create();
    ComPtr<IZKRMultiPath> area;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, area.Put()), S_OK);
    EXPECT_EQ(canvas->SetTextInArea(nullptr, area.Get(), nullptr, VARIANT_FALSE), E_POINTER);
    EXPECT_EQ(canvas->SetTextInArea(text.Get(), nullptr, nullptr, VARIANT_FALSE), E_POINTER);
}

}  // namespace
