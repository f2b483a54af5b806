// Multipart text: the baseline rearranged into the characters' order and
// the character flags of word outsides and part starts.
//
// "ab cd ef" over three point pairs: words [0, 2), [3, 5), [6, 8); the
// blanks 2 and 5 lie outside every word.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "../../platform/engine/canvas/CanvasTestSupport.h"
#include "TextPainterTestSupport.h"
#include "engine/ClassFactory.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "host/HostPointList.h"

namespace {

using ::testing::ElementsAre;

class TextPainterMultipartTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
        ComPtr<IZKRClassFactory> factory;
        ZKR::GetZKRClassFactory(factory.Put());
        factory->CreateObject17(engine.Put());
        SetText(painter.Get(), u"ab cd ef");
        auto points =
            ZKR::HostMultipoint::Create({{0, 0}, {10, 0}, {0, 20}, {10, 20}, {0, 40}, {10, 40}});
        LONG flags = 0;
        ASSERT_EQ(painter->SetupLabelText(engine.Get(), QueryAs<IGeometry>(points.Get()).Get(),
                                          parts, baseline.Put(), flags),
                  S_OK);
        ASSERT_EQ(flags, 0x10);
        ASSERT_EQ(painter->RealizeText(text.Put(), nullptr, nullptr, nullptr, nullptr, flags,
                                       &parts, 0, true),
                  S_OK);
    }
    void TearDown() override {
        text = nullptr;
        baseline = nullptr;
        painter = nullptr;
        TextPainterTest::TearDown();
    }

    void SetDirection(LONG direction) {
        ComPtr<IZKRTextFormatting> formatting;
        Itf(painter.Get())->get_TextFormatting(formatting.Put());
        ComPtr<IZKRParagraphFormat> format;
        formatting->get_ParagraphFormat(format.Put());
        format->put_TextDirection(direction);
    }
    std::vector<ULONG> Flags() {
        std::vector<ULONG> flags(8);
        QueryAs<IZKRFormattedTextEx>(text.Get())->GetCharacterFlags(8, flags.data());
        return flags;
    }
    // The y of each figure's first point, figure by figure.
    static std::vector<double> FigureRows(IZKRPath* path) {
        LONG count = 0;
        path->get_PointCount(&count);
        std::vector<Trelmar::DPoint> points(count);
        std::vector<LONG> flags(count);
        path->QueryPoints(points.data(), flags.data(), count);
        std::vector<double> rows;
        for (LONG i = 0; i < count; ++i) {
            if (flags[i] & 0x08)
                rows.push_back(points[i].y);
        }
        return rows;
    }

    ComPtr<ZKR::ZKRTextPainter> painter;
    ComPtr<IZKREngine> engine;
    ZKR::LabelTextMapper::TextParts parts;
    ComPtr<IZKRPath> baseline;
    ComPtr<IZKRFormattedText> text;
};

TEST_F(TextPainterMultipartTest, EachWordTakesItsFigureInTheCharactersOrder) {
    for (const LONG direction : {0, 1}) {
        SCOPED_TRACE(direction == 0 ? "left to right" : "right to left");
        SetDirection(direction);
        std::vector<ULONG> flags(8, 0x10);
        ZKR::LabelTextMapper::Ranges words;
        ASSERT_EQ(ZKR::LabelTextMapper::GetWords(u"ab cd ef", 8, TRUE, words), S_OK);
        ZKR::LabelTextMapper::TextParts out;
        const ZKR::LabelTextMapper::TextParts* used = nullptr;
        ComPtr<IZKRPath> rearranged;
        ASSERT_EQ(painter->RearrangeGeometries(flags.data(), &parts, out, words, baseline.Get(),
                                               &used, rearranged.Put()),
                  S_OK);
        EXPECT_EQ(used, &out);
        ASSERT_TRUE(rearranged);
        // Whole figures, one per word, by part.
        EXPECT_THAT(FigureRows(rearranged.Get()), ElementsAre(0.0, 20.0, 40.0));
        EXPECT_EQ(out.Count(), 3u);
        // Outside the words: the blanks. The first character of every part
        // but the first starts a part: "cd" and "ef" left to right; right to
        // left the last word lies on part 0, so "cd" and "ab".
        const ULONG s = 0x10, o = 0x1000, p = 0x4;
        if (direction == 0)
            EXPECT_THAT(flags, ElementsAre(s, s, s | o, s | p, s, s | o, s | p, s));
        else
            EXPECT_THAT(flags, ElementsAre(s | p, s, s | o, s | p, s, s | o, s, s));
    }
}

TEST_F(TextPainterMultipartTest, PrepareWritesTheFlagsBackAndSwitchesTheTextToMultipart) {
    ComPtr<IZKRPath> prepared;
    ASSERT_EQ(painter->PrepareMultipartText(text.Get(), &parts, baseline.Get(), prepared.Put()),
              S_OK);
    ASSERT_TRUE(prepared);
    EXPECT_THAT(FigureRows(prepared.Get()), ElementsAre(0.0, 20.0, 40.0));
    const ULONG s = 0x10, o = 0x1000, p = 0x4;
    EXPECT_THAT(Flags(), ElementsAre(s, s, s | o, s | p, s, s | o, s | p, s));
    auto* reference = static_cast<ZKR::ReferenceFormattedText*>(text.Get());
    EXPECT_NE(reference->MultipartOption(), 0);
    EXPECT_TRUE(reference->StraightBaseline()) << "point pairs have no curves";
}

TEST_F(TextPainterMultipartTest, PrepareChecksItsArguments) {
    ComPtr<IZKRPath> out;
    ZKR::LabelTextMapper::TextParts none;
    EXPECT_EQ(painter->PrepareMultipartText(text.Get(), nullptr, baseline.Get(), out.Put()),
              E_POINTER);
    EXPECT_EQ(painter->PrepareMultipartText(text.Get(), &none, baseline.Get(), out.Put()),
              E_POINTER);
    EXPECT_EQ(painter->PrepareMultipartText(text.Get(), &parts, nullptr, out.Put()), E_POINTER);
    EXPECT_EQ(painter->PrepareMultipartText(nullptr, &parts, baseline.Get(), out.Put()), E_POINTER);
    EXPECT_FALSE(out);
    ExpectReport("wordOrGlyphIn");
    ExpectReport("wordOrGlyphIn->Size()");
    ExpectReport("pBaselineIn");
    ExpectReport("pFormattedText");
}

// The whole chain: the label set-up over two point pairs, the realised text
// and its multipart preparation, laid out by the reference canvas.
TEST_F(TextPainterMultipartTest, TheCanvasLaysEachWordOnItsOwnFigure) {
    SetText(painter.Get(), u"ab cd");
    // 30 along x, then from (100, 50) 30 up.
    auto points = ZKR::HostMultipoint::Create({{0, 0}, {30, 0}, {100, 50}, {100, 80}});
    ZKR::LabelTextMapper::TextParts two;
    ComPtr<IZKRPath> pairs;
    LONG flags = 0;
    ASSERT_EQ(painter->SetupLabelText(engine.Get(), QueryAs<IGeometry>(points.Get()).Get(), two,
                                      pairs.Put(), flags),
              S_OK);
    ComPtr<IZKRFormattedText> realised;
    ASSERT_EQ(painter->RealizeText(realised.Put(), nullptr, nullptr, nullptr, nullptr, flags, &two,
                                   0, true),
              S_OK);
    ComPtr<IZKRPath> prepared;
    ASSERT_EQ(painter->PrepareMultipartText(realised.Get(), &two, pairs.Get(), prepared.Put()),
              S_OK);

    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ASSERT_EQ(canvas->SetTextOnPath(realised.Get(), prepared.Get(), nullptr, 0), S_OK);
    ComPtr<IZKRTextPathEnum> enumerator;
    ASSERT_EQ(canvas->GetTextPathEnum(0, 0, zoltZKRTextPathCells, enumerator.Put()), S_OK);
    const std::vector<canvas_test::Cell> cells = canvas_test::ReadCells(enumerator.Get());
    // Cells 6 wide at size 10, 8 above the baseline and 2 below; the blank
    // gets none.
    ASSERT_EQ(cells.size(), 4u);
    const double index[] = {0, 1, 3, 4};
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cells[i].value, index[i]) << i;
    canvas_test::ExpectRect(cells[0].bounds, 0, -2, 6, 8);
    canvas_test::ExpectRect(cells[1].bounds, 6, -2, 12, 8);
    // "cd" from arc length 0 of the upward figure, the ems to its left.
    canvas_test::ExpectRect(cells[2].bounds, 92, 50, 102, 56);
    canvas_test::ExpectRect(cells[3].bounds, 92, 56, 102, 62);
    VARIANT_BOOL drawn = VARIANT_FALSE;
    EXPECT_EQ(canvas->get_TextDrawn(&drawn), S_OK);
    EXPECT_EQ(drawn, VARIANT_TRUE);
    canvas->ClearCurrentText();
    EXPECT_THAT(canvas->BracketProblems(), ::testing::IsEmpty());
}

}  // namespace
