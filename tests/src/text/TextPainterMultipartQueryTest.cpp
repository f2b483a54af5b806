// The word-by-word queries: the rectangles of multipart text, one per
// part, and the line along the top of each word's glyph cells.
//
// At size 10 a glyph cell is 6 wide, 2 below and 8 above its baseline; on
// a baseline running in +x the cell at arc length s has the corners
// (s, -2), (s + 6, -2), (s + 6, 8), (s, 8) about the baseline, in that order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "TextPainterTestSupport.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/text/IZKRTextFormatting.h"
#include "host/HostGeometryCollection.h"
#include "host/HostPointList.h"
#include "support/FailingPath.h"
#include "support/ScopedClassOverride.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

MATCHER_P4(Rect, x0, y0, x1, y1, "") {
    return std::fabs(arg.xmin - x0) < 1e-9 && std::fabs(arg.ymin - y0) < 1e-9 &&
           std::fabs(arg.xmax - x1) < 1e-9 && std::fabs(arg.ymax - y1) < 1e-9;
}
MATCHER_P2(At, x, y, "") {
    return std::fabs(arg.x - x) < 1e-9 && std::fabs(arg.y - y) < 1e-9;
}

class TextPainterMultipartQueryTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
        canvas = ZKR::ReferenceCanvas::Create();
        canvas->get_Engine(engine.Put());
    }
    void TearDown() override {
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_FALSE(canvas->HasCurrentText());
        baseline = nullptr;
        painter = nullptr;
        engine = nullptr;
        canvas = nullptr;
        TextPainterTest::TearDown();
    }
    IZKRTextPainter* P() { return Itf(painter.Get()); }

    // Converts a host multipoint of point pairs (0, 20k)-(100, 20k), alone
    // (parts of kind 2) or inside a bag (the first part of kind 3), into the
    // painter's multipart baseline.
    void ConvertPairs(int pairs, bool inBag) {
        auto multipoint = ZKR::HostMultipoint::Create();
        for (int k = 0; k < pairs; ++k) {
            multipoint->AddPoint(0.0, 20.0 * k);
            multipoint->AddPoint(100.0, 20.0 * k);
        }
        ComPtr<IGeometry> geometry = QueryAs<IGeometry>(multipoint.Get());
        ComPtr<ZKR::HostGeometryCollection> bag = ZKR::HostGeometryCollection::Create();
        if (inBag) {
            bag->AddGeometry(geometry.Get(), nullptr, nullptr);
            geometry = QueryAs<IGeometry>(static_cast<IGeometryBag*>(bag.Get()));
        }
        zoltGeometryType type{0};
        ASSERT_EQ(P()->ConvertGeometry(engine.Get(), geometry.Get(), baseline.Put(), &type), S_OK);
        ASSERT_TRUE(baseline);
        ASSERT_EQ(type, zoltGeometryPolyline);
    }
    HRESULT Bounds(ComPtr<IZKRMultiPath>& out) {
        canvas->ClearCalls();
        return P()->QueryMultiPartBounds(canvas.Get(), baseline.Get(), zoltGeometryPolyline,
                                         out.Put());
    }
    HRESULT Lines(IZKRGeometry* geometry, ComPtr<IZKRMultiPath>& out) {
        canvas->ClearCalls();
        return P()->QueryMultiPartTextPaths(canvas.Get(), geometry, zoltGeometryPolyline,
                                            out.Put());
    }
    ComPtr<IZKRPath> Line(double length) {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        path->MoveToXY(0, 0);
        path->LineToXY(length, 0);
        return path;
    }
    // A cell (x0, y0), (x1, y0), (x1, y1), (x0, y1) whose path value is
    // `value` and whose vertices carry `vertexValue`.
    ComPtr<IZKRPath> Cell(double x0, double y0, double x1, double y1, double value,
                          double vertexValue) {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        path->Call20();
        path->Call53(x0, y0, vertexValue);
        for (const Trelmar::DPoint& p : {Trelmar::DPoint{x1, y0}, {x1, y1}, {x0, y1}}) {
            path->LineTo(&p);
            path->Call58(vertexValue);
        }
        path->SetPathValue(value);
        return path;
    }
    ComPtr<IZKRPath> Cell(double x0, double value) { return Cell(x0, 0, x0 + 6, 10, value, value); }
    // A cell at x0 whose path value cannot be read: its character counts as 0.
    ComPtr<IZKRPath> UnreadableCell(double x0) {
        auto failures = std::make_shared<zolt::test::FailingPath::Failures>();
        failures->names = {"Query76"};
        return ComPtr<IZKRPath>(
            MakeComObject<zolt::test::FailingPath>(Cell(x0, 0, x0 + 6, 10, 6, 6), failures).Get());
    }

    static std::vector<Trelmar::DRect> RectanglesOf(IZKRMultiPath* paths) {
        std::vector<Trelmar::DRect> out;
        LONG count = 0;
        paths->get_PathCount(&count);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IZKRPath> p;
            paths->get_Path(i, p.Put());
            Trelmar::DRect r;
            p->QueryBounds(&r);
            out.push_back(r);
        }
        return out;
    }
    static std::vector<std::vector<Trelmar::DPoint>> PointsOf(IZKRMultiPath* paths) {
        std::vector<std::vector<Trelmar::DPoint>> out;
        LONG count = 0;
        paths->get_PathCount(&count);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IZKRPath> p;
            paths->get_Path(i, p.Put());
            LONG n = 0;
            p->get_PointCount(&n);
            std::vector<Trelmar::DPoint> points(static_cast<size_t>(n));
            p->QueryPoints(points.data(), nullptr, n);
            out.push_back(points);
        }
        return out;
    }

    ComPtr<ZKR::ZKRTextPainter> painter;
    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKREngine> engine;
    ComPtr<IZKRGeometry> baseline;
};

TEST_F(TextPainterMultipartQueryTest, WordsExtendTheRectangleOfTheirPart) {
    // Three pairs at y = 0, 20, 40. Five words: "ab" on the first, "cd" on
    // the second, "ef gh ij" on the third from arc length 0 (the blanks get
    // no cell but take their advance).
    SetText(painter.Get(), u"ab cd ef gh ij");
    ConvertPairs(3, true);
    ComPtr<IZKRMultiPath> bounds;
    ASSERT_EQ(Bounds(bounds), S_OK);
    EXPECT_THAT(RectanglesOf(bounds.Get()),
                ElementsAre(Rect(0, -2, 12, 8), Rect(0, 18, 12, 28), Rect(0, 38, 48, 48)));

    // Two words on three parts: two rectangles only.
    SetText(painter.Get(), u"ab cd");
    ConvertPairs(3, true);
    ASSERT_EQ(Bounds(bounds), S_OK);
    EXPECT_THAT(RectanglesOf(bounds.Get()), ElementsAre(Rect(0, -2, 12, 8), Rect(0, 18, 12, 28)));

    // The result may be left unasked for.
    EXPECT_EQ(
        P()->QueryMultiPartBounds(canvas.Get(), baseline.Get(), zoltGeometryPolyline, nullptr),
        S_OK);
}

TEST_F(TextPainterMultipartQueryTest, CellsOutsideEveryWordAreSkippedAndAWordWithoutCellsIsEmpty) {
    // Words [0, 2), [3, 5), [6, 8); the cell of the blank 2 lies far off.
    SetText(painter.Get(), u"ab cd ef");
    ConvertPairs(3, true);
    canvas->SetTextPaths({Cell(0, 0), Cell(6, 1), Cell(500, 2), Cell(30, 6)});
    ComPtr<IZKRMultiPath> bounds;
    ASSERT_EQ(Bounds(bounds), S_OK);
    const std::vector<Trelmar::DRect> rectangles = RectanglesOf(bounds.Get());
    ASSERT_EQ(rectangles.size(), 3u);
    EXPECT_THAT(rectangles[0], Rect(0, 0, 12, 10));
    EXPECT_TRUE(rectangles[1].IsEmpty());
    EXPECT_THAT(rectangles[2], Rect(30, 0, 36, 10));
    EXPECT_THAT(canvas->CallsOf({"GetTextPathEnum"}), ElementsAre("GetTextPathEnum(0, 0, 5)"));
}

TEST_F(TextPainterMultipartQueryTest, ACellWithoutItsCharacterValueBelongsToTheFirstCharacter) {
    // The unreadable cell at 30 is taken as character 0: the first word's.
    SetText(painter.Get(), u"ab cd ef");
    ConvertPairs(3, true);
    canvas->SetTextPaths({Cell(0, 0), UnreadableCell(30), Cell(40, 6)});
    ComPtr<IZKRMultiPath> bounds;
    ASSERT_EQ(Bounds(bounds), S_OK);
    const std::vector<Trelmar::DRect> rectangles = RectanglesOf(bounds.Get());
    ASSERT_EQ(rectangles.size(), 3u);
    EXPECT_THAT(rectangles[0], Rect(0, 0, 36, 10));
    EXPECT_TRUE(rectangles[1].IsEmpty());
    EXPECT_THAT(rectangles[2], Rect(40, 0, 46, 10));

    // The same for the lines of the words.
    painter = Fresh();
    SetText(painter.Get(), u"ab cd");
    canvas->SetTextPaths({Cell(0, 0), UnreadableCell(20), Cell(40, 3)});
    ComPtr<IZKRPath> line = Line(100);
    ComPtr<IZKRMultiPath> lines;
    ASSERT_EQ(Lines(line.Get(), lines), S_OK);
    ASSERT_TRUE(lines);
    EXPECT_THAT(PointsOf(lines.Get()), ElementsAre(ElementsAre(At(0, 10), At(6, 10), At(26, 10)),
                                                   ElementsAre(At(40, 10), At(46, 10))));
}

TEST_F(TextPainterMultipartQueryTest, OnlyMultipartTextHasPartBounds) {
    SetText(painter.Get(), u"ab cd ef");
    ComPtr<IZKRMultiPath> bounds;
    // A multipoint of its own: every part a word along a pair (kind 2).
    ConvertPairs(3, false);
    EXPECT_EQ(Bounds(bounds), S_FALSE);
    EXPECT_FALSE(bounds);

    // A plain line: no multipart layout.
    ComPtr<IZKRPath> line = Line(100);
    EXPECT_EQ(
        P()->QueryMultiPartBounds(canvas.Get(), line.Get(), zoltGeometryPolyline, bounds.Put()),
        S_FALSE);

    // Points and areas are refused before anything is laid out.
    ComPtr<IZKRMultiPoint> points;
    engine->CreateMultiPoint(points.Put());
    const Trelmar::DPoint p{1, 2};
    points->Query26(&p, 1);
    canvas->ClearCalls();
    EXPECT_EQ(
        P()->QueryMultiPartBounds(canvas.Get(), points.Get(), zoltGeometryPolyline, bounds.Put()),
        S_FALSE);
    EXPECT_EQ(
        P()->QueryMultiPartBounds(canvas.Get(), line.Get(), zoltGeometryPolygon, bounds.Put()),
        S_FALSE);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(TextPainterMultipartQueryTest, EachWordGetsALineAlongTheTopOfItsCells) {
    // "ab cd" along (0, 0)-(100, 0): a at 0, b at 6, c at 18, d at 24.
    SetText(painter.Get(), u"ab cd");
    ComPtr<IZKRPath> line = Line(100);
    ComPtr<IZKRMultiPath> lines;
    ASSERT_EQ(Lines(line.Get(), lines), S_OK);
    ASSERT_TRUE(lines);
    EXPECT_THAT(PointsOf(lines.Get()), ElementsAre(ElementsAre(At(0, 8), At(6, 8), At(12, 8)),
                                                   ElementsAre(At(18, 8), At(24, 8), At(30, 8))));

    // 15 long, the line holds a and b only: the second word has no cell.
    ComPtr<IZKRPath> shorter = Line(15);
    ASSERT_EQ(Lines(shorter.Get(), lines), S_OK);
    EXPECT_FALSE(lines);

    // Nothing asked for: computed all the same.
    EXPECT_EQ(P()->QueryMultiPartTextPaths(canvas.Get(), line.Get(), zoltGeometryPolyline, nullptr),
              S_OK);
}

TEST_F(TextPainterMultipartQueryTest, VerticalTextFindsItsWordsInTheVertexRecords) {
    // The path values say word 0 for both cells, the vertex values say 0
    // and 3 (words [0, 2) and [3, 5)).
    SetText(painter.Get(), u"ab cd");
    canvas->SetTextPaths({Cell(0, 0, 6, 10, 0, 0), Cell(20, 0, 26, 10, 1, 3)});
    ComPtr<IZKRPath> line = Line(100);
    ComPtr<IZKRMultiPath> lines;
    // Horizontal: both cells in the first word, none in the second.
    ASSERT_EQ(Lines(line.Get(), lines), S_OK);
    EXPECT_FALSE(lines);

    ComPtr<IZKRTextFormatting> formatting;
    P()->get_TextFormatting(formatting.Put());
    ASSERT_TRUE(formatting);
    formatting->put_Vertical(1);
    ASSERT_EQ(Lines(line.Get(), lines), S_OK);
    ASSERT_TRUE(lines);
    EXPECT_THAT(PointsOf(lines.Get()), ElementsAre(ElementsAre(At(0, 10), At(6, 10)),
                                                   ElementsAre(At(20, 10), At(26, 10))));
}

TEST_F(TextPainterMultipartQueryTest, ArgumentsAndFailures) {
    SetText(painter.Get(), u"ab cd");
    ConvertPairs(2, true);
    ComPtr<IZKRMultiPath> out;
    ExpectReport("piCanvas");
    EXPECT_EQ(P()->QueryMultiPartBounds(nullptr, baseline.Get(), zoltGeometryPolyline, out.Put()),
              E_POINTER);
    ExpectReport("piGeometry");
    EXPECT_EQ(P()->QueryMultiPartBounds(canvas.Get(), nullptr, zoltGeometryPolyline, out.Put()),
              E_POINTER);
    ExpectReport("piCanvas");
    EXPECT_EQ(
        P()->QueryMultiPartTextPaths(nullptr, baseline.Get(), zoltGeometryPolyline, out.Put()),
        E_POINTER);
    ExpectReport("piGeometry");
    EXPECT_EQ(P()->QueryMultiPartTextPaths(canvas.Get(), nullptr, zoltGeometryPolyline, out.Put()),
              E_POINTER);

    // A box whose inset leaves no room lays nothing out.
    ComPtr<IZKRPath> box;
    engine->CreatePath(box.Put());
    const Trelmar::DRect r(0, 0, 100, 50);
    box->Query74(&r);
    Area(painter.Get())->put_AreaValue1(50.0);
    EXPECT_EQ(P()->QueryMultiPartTextPaths(canvas.Get(), box.Get(), zoltGeometryPolygon, out.Put()),
              E_FAIL);
    Area(painter.Get())->put_AreaValue1(0.0);

    // A failing push, layout or cell request is the answer; the text paths'
    // result is then left as it was.
    struct Case {
        const char* call;
    } cases[] = {{"PushGraphicState"}, {"SetTextOnPath"}, {"GetTextPathEnum"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        canvas->FailCall(c.call, 1, E_OUTOFMEMORY);
        EXPECT_EQ(Bounds(out), E_OUTOFMEMORY);
        canvas->FailCall(c.call, 1, E_OUTOFMEMORY);
        IZKRMultiPath* untouched = reinterpret_cast<IZKRMultiPath*>(0x1);
        EXPECT_EQ(P()->QueryMultiPartTextPaths(canvas.Get(), baseline.Get(), zoltGeometryPolyline,
                                               &untouched),
                  E_OUTOFMEMORY);
        EXPECT_EQ(untouched, reinterpret_cast<IZKRMultiPath*>(0x1));
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_FALSE(canvas->HasCurrentText());
    }
}

TEST_F(TextPainterMultipartQueryTest, AResultThatCannotBeMadeFailsTheQuery) {
    // Whatever the creation answers, the query answers E_FAIL.
    SetText(painter.Get(), u"ab cd");
    ConvertPairs(2, true);
    ComPtr<IZKRPath> line = Line(100);
    for (const CLSID* clsid : {&CLSID_ZKRMultiPath, &CLSID_ZKRPath}) {
        SCOPED_TRACE(clsid == &CLSID_ZKRPath ? "path" : "multipath");
        zolt::test::ScopedClassOverride failing(
            *clsid, [](REFIID, void**) -> HRESULT { return E_OUTOFMEMORY; });
        IZKRMultiPath* untouched = reinterpret_cast<IZKRMultiPath*>(0x1);
        EXPECT_EQ(P()->QueryMultiPartBounds(canvas.Get(), baseline.Get(), zoltGeometryPolyline,
                                            &untouched),
                  E_FAIL);
        EXPECT_EQ(untouched, reinterpret_cast<IZKRMultiPath*>(0x1));
        ComPtr<IZKRMultiPath> lines;
        EXPECT_EQ(Lines(baseline.Get(), lines), E_FAIL);
        EXPECT_FALSE(lines);
        EXPECT_FALSE(canvas->HasCurrentText());
    }
}

}  // namespace
