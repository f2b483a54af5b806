// Box text on the reference canvas: lines, wrap breaks, alignments, what
// fits, and the glyph cells in drawing space.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "CanvasTestSupport.h"
#include "com/OleAuto.h"
#include "engine/canvas/IZKRTextPathEnum.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/text/ReferenceFont.h"
#include "engine/text/ReferenceFormattedText.h"
#include "engine/text/ReferenceParagraphFormat.h"
#include "trelmar/Transformation2D.h"

namespace {

using canvas_test::Cell;
using canvas_test::ExpectRect;
using canvas_test::ReadCells;

using ::testing::IsEmpty;
using Trelmar::DPoint;
using Trelmar::DRect;
using Trelmar::Transformation2D;

class BoxTextTest : public ::testing::Test {
protected:
    void TearDown() override {
        canvas->ClearCurrentText();
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }

    // A text at size 10 with one paragraph format.
    ComPtr<ZKR::ReferenceFormattedText> Text(const char16_t* characters, LONG alignment = 0,
                                             LONG vertical = 0, double leading = 0) {
        ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
        ComPtr<IZKRFont> font(ZKR::ReferenceFont::Create().Get());
        font->put_Size(10);
        ComPtr<ZKR::ReferenceParagraphFormat> format = ZKR::ReferenceParagraphFormat::Create();
        format->put_Alignment(alignment);
        format->put_VerticalAlignment(vertical);
        format->SetLeading(leading, 0);
        text->SetPlainText(zolt::Bstr(characters).Get(), font.Get(), format.Get(), nullptr);
        return text;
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
};

TEST_F(BoxTextTest, HelloInABoxTakesCellsSixWideOnTheFirstBaseline) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"Hello");
    ASSERT_EQ(canvas->SetTextInBox(text.Get(), 100, 20, 0), S_OK);
    const std::vector<Cell> cells = Cells();
    ASSERT_EQ(cells.size(), 5u);
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].value, double(i));
        // Baseline at 20 - 8 = 12: descent 2 below, ascent 8 above.
        ExpectRect(cells[i].bounds, 6.0 * double(i), 10, 6.0 * double(i + 1), 20);
    }
    // Start and end on the descent line, then end and start on the ascent line.
    ASSERT_GE(cells[1].points.size(), 4u);
    EXPECT_NEAR(cells[1].points[0].x, 6, 1e-9);
    EXPECT_NEAR(cells[1].points[0].y, 10, 1e-9);
    EXPECT_NEAR(cells[1].points[1].x, 12, 1e-9);
    EXPECT_NEAR(cells[1].points[1].y, 10, 1e-9);
    EXPECT_NEAR(cells[1].points[2].x, 12, 1e-9);
    EXPECT_NEAR(cells[1].points[2].y, 20, 1e-9);
    EXPECT_NEAR(cells[1].points[3].x, 6, 1e-9);
    EXPECT_NEAR(cells[1].points[3].y, 20, 1e-9);
    EXPECT_EQ(Drawn(), VARIANT_TRUE);
}

TEST_F(BoxTextTest, EachPathKindGivesOutlinesOrCellsByCharacterIndex) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"H i");
    ASSERT_EQ(canvas->SetTextInBox(text.Get(), 100, 20, 0), S_OK);
    struct Case {
        LONG kind;
        std::vector<double> values;  // outlines leave the blank out
    } cases[] = {
        {zoltZKRTextPathOutlines, {0, 2}},  {zoltZKRTextPathIntersect, {0, 2}},
        {zoltZKRTextPathCoarse, {0, 1, 2}}, {zoltZKRTextPathHitTest, {0, 2}},
        {zoltZKRTextPathCells, {0, 1, 2}},  {zoltZKRTextPathMultipartCells, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        ComPtr<IZKRTextPathEnum> paths;
        ASSERT_EQ(canvas->GetTextPathEnum(0, 0, c.kind, paths.Put()), S_OK);
        const std::vector<Cell> got = ReadCells(paths.Get());
        ASSERT_EQ(got.size(), c.values.size()) << c.kind;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].value, c.values[i]) << c.kind;
            // Every path lies in its character's cell on the baseline at 12.
            const double x0 = 6.0 * c.values[i];
            EXPECT_GE(got[i].bounds.xmin, x0 - 1e-9) << c.kind;
            EXPECT_LE(got[i].bounds.xmax, x0 + 6 + 1e-9) << c.kind;
            EXPECT_GE(got[i].bounds.ymin, 10 - 1e-9) << c.kind;
            EXPECT_LE(got[i].bounds.ymax, 20 + 1e-9) << c.kind;
        }
        if (c.values.size() == 3) {
            // Corner order: start and end on the descent line, then back
            // along the ascent line.
            ASSERT_GE(got[2].points.size(), 4u);
            EXPECT_NEAR(got[2].points[0].x, 12, 1e-9);
            EXPECT_NEAR(got[2].points[0].y, 10, 1e-9);
            EXPECT_NEAR(got[2].points[1].x, 18, 1e-9);
            EXPECT_NEAR(got[2].points[2].y, 20, 1e-9);
            EXPECT_NEAR(got[2].points[3].x, 12, 1e-9);
        }
    }
}

TEST_F(BoxTextTest, AWrapBreaksBeforeTheWordCrossingTheRightSide) {
    // "ab" is 12 wide; " cd" would end at 30 > 25.
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"ab cd");
    ASSERT_EQ(canvas->SetTextInBox(text.Get(), 25, 30, 1), S_OK);
    const std::vector<Cell> cells = Cells();
    ASSERT_EQ(cells.size(), 4u);  // the space at the break gets none
    EXPECT_EQ(cells[2].value, 3);
    ExpectRect(cells[0].bounds, 0, 20, 6, 30);
    ExpectRect(cells[1].bounds, 6, 20, 12, 30);
    ExpectRect(cells[2].bounds, 0, 10, 6, 20);  // second baseline at 22 - 10 = 12
    ExpectRect(cells[3].bounds, 6, 10, 12, 20);
    EXPECT_EQ(Drawn(), VARIANT_TRUE);

    // Without wrap the line runs on and "d" (24-30) leaves the box.
    ASSERT_EQ(canvas->SetTextInBox(text.Get(), 25, 30, 0), S_OK);
    EXPECT_EQ(Cells().size(), 4u);
    EXPECT_EQ(Drawn(), VARIANT_FALSE);
}

TEST_F(BoxTextTest, AlignmentsPlaceTheLineInTheBox) {
    struct Case {
        LONG alignment, vertical;
        double x0, y0;  // the first cell's lower left corner
    } cases[] = {
        {0, 0, 0, 20},   // left, top: baseline 30 - 8
        {1, 0, 18, 20},  // right: 30 - 12
        {2, 0, 9, 20},   // centre: (30 - 12) / 2
        {0, 1, 0, 10},   // vertical centre: top at 30 - (30 - 10) / 2 = 20
        {0, 3, 0, 0},    // lowered: the block's foot on the box's
    };
    for (const Case& c : cases) {
        ComPtr<ZKR::ReferenceFormattedText> text = Text(u"ab", c.alignment, c.vertical);
        ASSERT_EQ(canvas->SetTextInBox(text.Get(), 30, 30, 0), S_OK);
        const std::vector<Cell> cells = Cells();
        ASSERT_EQ(cells.size(), 2u) << c.alignment << " " << c.vertical;
        ExpectRect(cells[0].bounds, c.x0, c.y0, c.x0 + 6, c.y0 + 10);
        ExpectRect(cells[1].bounds, c.x0 + 6, c.y0, c.x0 + 12, c.y0 + 10);
    }
}

TEST_F(BoxTextTest, ParagraphsStartLinesOnePitchApart) {
    // Pitch 10 + 5 of leading; the break gets no cell and is not missed.
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"ab\ncd", 0, 0, 5);
    ASSERT_EQ(canvas->SetTextInBox(text.Get(), 30, 40, 0), S_OK);
    const std::vector<Cell> cells = Cells();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[2].value, 3);
    ExpectRect(cells[0].bounds, 0, 30, 6, 40);
    ExpectRect(cells[2].bounds, 0, 15, 6, 25);  // baseline 32 - 15
    EXPECT_EQ(Drawn(), VARIANT_TRUE);

    // Each paragraph's leading sets the pitch below its lines: 5 after
    // "ab", none after "cd".
    text = Text(u"ab\ncd\nef", 0, 0, 5);
    ComPtr<ZKR::ReferenceParagraphFormat> tight = ZKR::ReferenceParagraphFormat::Create();
    tight->SetLeading(0, 0);
    ASSERT_EQ(text->SetParagraphFormat12(3, tight.Get()), S_OK);
    ASSERT_EQ(canvas->SetTextInBox(text.Get(), 30, 50, 0), S_OK);
    const std::vector<Cell> three = Cells();
    ASSERT_EQ(three.size(), 6u);
    ExpectRect(three[0].bounds, 0, 40, 6, 50);
    ExpectRect(three[2].bounds, 0, 25, 6, 35);
    ExpectRect(three[4].bounds, 0, 15, 6, 25);
}

TEST_F(BoxTextTest, OverflowIsReportedAndASetAnswerOverridesIt) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"Hello");
    ASSERT_EQ(canvas->SetTextInBox(text.Get(), 20, 20, 0), S_OK);
    EXPECT_EQ(Cells().size(), 3u);  // "l" at 18-24 does not fit
    EXPECT_EQ(Drawn(), VARIANT_FALSE);
    canvas->SetTextDrawn(VARIANT_TRUE);
    EXPECT_EQ(Drawn(), VARIANT_TRUE);
}

TEST_F(BoxTextTest, TheTextTransformationMapsTheDisplacedBox) {
    ComPtr<ZKR::ReferenceFormattedText> text = Text(u"H");
    const Transformation2D t(2, 0, 100, 0, 2, 50);
    ASSERT_EQ(canvas->put_TextTransformation(&t), S_OK);
    ASSERT_EQ(canvas->SetTextInBox(text.Get(), 100, 20, 0), S_OK);
    // The cell (0, 10)-(6, 20) moved by (1, 2) in text space, then mapped.
    const std::vector<Cell> cells = Cells(1, 2);
    ASSERT_EQ(cells.size(), 1u);
    ExpectRect(cells[0].bounds, 102, 74, 114, 94);
}

TEST_F(BoxTextTest, ANullTextIsRefused) {
    EXPECT_EQ(canvas->SetTextInBox(nullptr, 10, 10, 0), E_POINTER);
}

}  // namespace
