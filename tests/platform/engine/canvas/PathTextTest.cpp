// Path text on the reference canvas: characters along the first figure,
// the baseline's offset to the left, turning at vertices, the figure's end,
// and displacements along and across the baseline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "CanvasTestSupport.h"
#include "com/OleAuto.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "trelmar/Transformation2D.h"

namespace {

using canvas_test::Cell;
using canvas_test::ExpectRect;
using canvas_test::ReadCells;
using ::testing::IsEmpty;
using Trelmar::Transformation2D;

class PathTextTest : public ::testing::Test {
protected:
    void TearDown() override {
        canvas->ClearCurrentText();
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }

    void Set(const char16_t* characters, double offset, const Transformation2D& t = {}) {
        text = ZKR::ReferenceFormattedText::Create();
        ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
        font->put_Size(10);
        text->SetPlainText(zolt::Bstr(characters).Get(), font.Get(), nullptr, nullptr);
        ASSERT_EQ(canvas->SetTextOnPath(text.Get(), corner.Get(), &t, offset), S_OK);
    }

    std::vector<Cell> Cells(double x = 0, double y = 0) {
        ComPtr<IZKRTextPathEnum> paths;
        EXPECT_EQ(canvas->GetTextPathEnum(x, y, zoltZKRTextPathCells, paths.Put()), S_OK);
        return paths ? ReadCells(paths.Get()) : std::vector<Cell>();
    }

    VARIANT_BOOL Drawn() {
        VARIANT_BOOL drawn = 1;
        EXPECT_EQ(canvas->get_TextDrawn(&drawn), S_OK);
        return drawn;
    }

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<ZKR::ReferenceFormattedText> text;
    // 30 along x, then 30 up: 60 long.
    ComPtr<IZKRPath> corner = canvas_test::Polyline({{0, 0}, {30, 0}, {30, 30}});
};

TEST_F(PathTextTest, CharactersFollowTheFigureWithTheBaselineOffsetToTheLeft) {
    struct Case {
        double offset;
        double ay0, ay1;  // "a": x 0-6, across the first segment
        double fx0, fx1;  // "f" at arc length 30 starts the second segment: y 0-6
    } cases[] = {
        {0, -2, 8, 22, 32},
        {5, 3, 13, 17, 27},
    };
    for (const Case& c : cases) {
        Set(u"abcdef", c.offset);
        const std::vector<Cell> cells = Cells();
        ASSERT_EQ(cells.size(), 6u) << c.offset;
        ExpectRect(cells[0].bounds, 0, c.ay0, 6, c.ay1);
        ExpectRect(cells[4].bounds, 24, c.ay0, 30, c.ay1);
        ExpectRect(cells[5].bounds, c.fx0, 0, c.fx1, 6);
        EXPECT_EQ(cells[5].value, 5);
        EXPECT_EQ(Drawn(), VARIANT_TRUE);
    }
}

TEST_F(PathTextTest, PastTheEndNothingIsPlaced) {
    // The eleventh character would start at 60, the figure's end.
    Set(u"abcdefghijk", 0);
    const std::vector<Cell> cells = Cells();
    ASSERT_EQ(cells.size(), 10u);
    ExpectRect(cells[9].bounds, 22, 24, 32, 30);
    EXPECT_EQ(Drawn(), VARIANT_FALSE);
}

TEST_F(PathTextTest, LineBreaksGetNoCellAndAreNotMissed) {
    Set(u"a\nb", 0);
    const std::vector<Cell> cells = Cells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1].value, 2);
    ExpectRect(cells[1].bounds, 12, -2, 18, 8);  // the break still advances
    EXPECT_EQ(Drawn(), VARIANT_TRUE);
}

TEST_F(PathTextTest, DisplacementsRunAlongAndAcrossTheBaseline) {
    Set(u"abcdef", 0);
    const std::vector<Cell> cells = Cells(1, 2);
    ASSERT_EQ(cells.size(), 6u);
    ExpectRect(cells[0].bounds, 1, 0, 7, 10);   // along +x, across +y
    ExpectRect(cells[5].bounds, 20, 1, 30, 7);  // along +y, across -x
}

TEST_F(PathTextTest, ThePathIsMappedIntoDrawingSpaceFirst) {
    Set(u"a", 0, Transformation2D(2, 0, 100, 0, 2, 0));
    const std::vector<Cell> cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    ExpectRect(cells[0].bounds, 100, -2, 106, 8);  // the text keeps its size
}

TEST_F(PathTextTest, MultipartTextStartsFiguresAndSkipsCharactersByTheirFlags) {
    // Two figures: 30 along x, then from (100, 50) 30 up.
    ComPtr<IZKRPath> parts = canvas_test::Polyline({{0, 0}, {30, 0}});
    const Trelmar::DPoint up[] = {{100, 50}, {100, 80}};
    parts->MoveTo(&up[0]);
    parts->LineTo(&up[1]);
    // "ab cd e": the space skipped, "c" starting the second figure, "e" a
    // third one the path does not have.
    const ULONG flags[] = {0x10, 0x10, 0x1000, 0x14, 0x10, 0x1000, 0x14};
    struct Case {
        SHORT multipart;
        std::vector<double> values;
        VARIANT_BOOL drawn;
    } cases[] = {
        {-1, {0, 1, 3, 4}, VARIANT_FALSE},
        // Off: the flags are not read and all goes on the first figure,
        // where "e" (36) lies past its end.
        {0, {0, 1, 2, 3, 4}, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        text = ZKR::ReferenceFormattedText::Create();
        ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
        font->put_Size(10);
        text->SetPlainText(zolt::Bstr(u"ab cd e").Get(), font.Get(), nullptr, nullptr);
        ASSERT_EQ(text->SetCharacterFlags(7, flags), S_OK);
        ASSERT_EQ(text->put_Option76(c.multipart), S_OK);
        ASSERT_EQ(canvas->SetTextOnPath(text.Get(), parts.Get(), nullptr, 0), S_OK);
        const std::vector<Cell> cells = Cells();
        ASSERT_EQ(cells.size(), c.values.size()) << c.multipart;
        for (size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(cells[i].value, c.values[i]) << c.multipart << " " << i;
        ExpectRect(cells[1].bounds, 6, -2, 12, 8);
        if (c.multipart) {
            // Arc length 0 and 6 of the upward figure, the ems up to the left.
            ExpectRect(cells[2].bounds, 92, 50, 102, 56);
            ExpectRect(cells[3].bounds, 92, 56, 102, 62);
        } else {
            ExpectRect(cells[3].bounds, 18, -2, 24, 8);
        }
        EXPECT_EQ(Drawn(), c.drawn);
    }

    // Without the character that misses its figure everything fits.
    text = ZKR::ReferenceFormattedText::Create();
    text->SetPlainText(zolt::Bstr(u"ab cd").Get(), nullptr, nullptr, nullptr);
    ASSERT_EQ(text->SetCharacterFlags(5, flags), S_OK);
    ASSERT_EQ(text->put_Option76(-1), S_OK);
    ASSERT_EQ(canvas->SetTextOnPath(text.Get(), parts.Get(), nullptr, 0), S_OK);
    EXPECT_EQ(Cells().size(), 4u);
    EXPECT_EQ(Drawn(), VARIANT_TRUE);
}

TEST_F(PathTextTest, ANullTextOrPathIsRefused) {
    text = ZKR::ReferenceFormattedText::Create();
    EXPECT_EQ(canvas->SetTextOnPath(nullptr, corner.Get(), nullptr, 0), E_POINTER);
    EXPECT_EQ(canvas->SetTextOnPath(text.Get(), nullptr, nullptr, 0), E_POINTER);
}

}  // namespace
