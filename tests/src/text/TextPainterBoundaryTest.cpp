// The painter's boundary: the area text's area with its halo and shadow,
// the boxes or cells of text at points, the decorations (background and
// highlight outlines) and the merge at the end.
//
// Text at points uses cells set on the canvas: two 10 x 10 cells
// (10, 10)-(20, 20) and (20, 10)-(30, 20), so the text's box is
// (10, 10)-(30, 20).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "TextPainterTestSupport.h"
#include "com/Instance.h"
#include "engine/background/ReferenceBackground.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "support/FailingPath.h"
#include "support/ScopedClassOverride.h"
#include "symbols/SolidFillSymbols.h"

namespace {

using ::testing::IsEmpty;
using Trelmar::DPoint;
using Trelmar::DRect;

class TextPainterBoundaryTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
        canvas = ZKR::ReferenceCanvas::Create();
        canvas->get_Engine(engine.Put());
        SetText(painter.Get(), u"Hello");
    }
    void TearDown() override {
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_FALSE(canvas->HasCurrentText());
        painter = nullptr;
        engine = nullptr;
        canvas = nullptr;
        TextPainterTest::TearDown();
    }
    IZKRTextPainter* P() { return Itf(painter.Get()); }

    ComPtr<IZKRPath> Box(const DRect& r, double value = 0.0) {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        path->Query74(&r);
        path->SetPathValue(value);
        return path;
    }
    ComPtr<IZKRPath> Polygon(const std::vector<DPoint>& points) {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        path->Query73(points.data(), static_cast<LONG>(points.size()));
        return path;
    }
    ComPtr<IZKRMultiPoint> Points(const std::vector<DPoint>& points) {
        ComPtr<IZKRMultiPoint> mp;
        engine->CreateMultiPoint(mp.Put());
        mp->Query26(points.data(), static_cast<LONG>(points.size()));
        return mp;
    }
    // The text inked black with one yellow highlight over all of it.
    void HighlightedText(const std::u16string& chars) {
        ComPtr<IZKRPaintSymbol> symbol;
        ASSERT_EQ(ZKR::CreateSolidFillSymbol8(255, 255, 0, 255, symbol.Put()), S_OK);
        ComPtr<ZKR::ReferenceFormattedText> text = ZKR::ReferenceFormattedText::Create();
        ComPtr<IZKRPaintSymbol> ink;
        ASSERT_EQ(ZKR::CreateSolidFillSymbol8(0, 0, 0, 255, ink.Put()), S_OK);
        zolt::Bstr value(chars);
        ASSERT_EQ(text->SetPlainText(value.Get(), nullptr, nullptr,
                                     QueryAs<IZKRTextDraw>(ink.Get()).Get()),
                  S_OK);
        ASSERT_EQ(text->SetRange25(0, QueryAs<IZKRTextDraw>(symbol.Get()).Get()), S_OK);
        ASSERT_EQ(P()->putref_FormattedText(text.Get()), S_OK);
    }
    void TwoCells() {
        canvas->SetTextPaths({Box(DRect(10, 10, 20, 20), 0), Box(DRect(20, 10, 30, 20), 1)});
    }
    void SetHalo(double size) {
        ComPtr<IZKRPaintSymbol> symbol;
        ASSERT_EQ(ZKR::CreateSolidFillSymbol8(255, 255, 255, 255, symbol.Put()), S_OK);
        P()->putref_HaloSymbol(symbol.Get());
        P()->put_HaloSize(size);
    }
    void SetShadow(double x, double y) {
        ComPtr<IZKRColor> color;
        ZKR::CreateRGBColor8(0, 0, 0, 255, color.Put());
        P()->putref_GlyphShadowColor(color.Get());
        P()->put_GlyphShadowOffsetX(x);
        P()->put_GlyphShadowOffsetY(y);
    }

    HRESULT Boundary(IZKRGeometry* geometry, zoltGeometryType type, ComPtr<IZKRMultiPath>& boundary,
                     SHORT decorations = VARIANT_FALSE) {
        boundary = nullptr;
        return P()->QueryBoundary(canvas.Get(), geometry, type, decorations, boundary.Put());
    }
    static LONG Count(IZKRMultiPath* paths) {
        LONG count = -1;
        paths->get_PathCount(&count);
        return count;
    }
    static ComPtr<IZKRPath> PathAt(IZKRMultiPath* paths, LONG i) {
        ComPtr<IZKRPath> path;
        paths->get_Path(i, path.Put());
        return path;
    }
    static DRect BoundsOf(IZKRGeometry* g) {
        DRect r;
        g->QueryBounds(&r);
        return r;
    }
    static void ExpectRect(const DRect& r, double x0, double y0, double x1, double y1,
                           double tolerance = 1e-9) {
        EXPECT_NEAR(r.xmin, x0, tolerance);
        EXPECT_NEAR(r.ymin, y0, tolerance);
        EXPECT_NEAR(r.xmax, x1, tolerance);
        EXPECT_NEAR(r.ymax, y1, tolerance);
    }
    static bool Inside(IZKRPath* path, double x, double y) {
        const DPoint p{x, y};
        VARIANT_BOOL inside = VARIANT_FALSE;
        return path->IsPointInside(&p, 0.0, 0, &inside) == S_OK;
    }
    // The path's corners in its own order.
    static std::vector<DPoint> Corners(IZKRPath* path) {
        LONG n = 0;
        path->get_PointCount(&n);
        std::vector<DPoint> points(static_cast<size_t>(n));
        path->QueryPoints(points.data(), nullptr, n);
        return points;
    }

    // Cells of height 10 on the baseline y = 0, one per (character index,
    // start x, end x).
    struct LineCell {
        double index, x0, x1;
    };
    void LineCells(const std::vector<LineCell>& cells) {
        std::vector<ComPtr<IZKRPath>> paths;
        for (const LineCell& c : cells)
            paths.push_back(Box(DRect(c.x0, 0, c.x1, 10), c.index));
        canvas->SetTextPaths(std::move(paths));
    }
    ComPtr<IZKRPath> Baseline() {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        path->MoveToXY(0, 0);
        path->LineToXY(200, 0);
        return path;
    }
    // Multipart text of one part of `kind`: the stored block's layout flags
    // and text parts (the last fields before the six switch bytes and the
    // painter mode) rewritten.
    void MultipartOf(uint32_t kind) {
        const std::vector<uint8_t> saved = Saved(painter.Get());
        ASSERT_GE(saved.size(), 20u);
        const size_t end = saved.size();
        uint32_t parts = 1;
        std::memcpy(&parts, &saved[end - 20], 4);
        ASSERT_EQ(parts, 0u) << "a fresh painter holds no parts";
        ZKRTest::Bytes block;
        block.data.assign(saved.begin(), saved.begin() + static_cast<long>(end - 20));
        block.Put(uint32_t(1)).Put(kind).Put(int32_t(0x10));
        block.data.insert(block.data.end(), saved.end() - 12, saved.end());
        ASSERT_EQ(LoadInto(painter.Get(), block.data), S_OK);
    }
    // A stored block whose own-rotation flag is 0: the geometry rotation
    // `angle` is in force (the flag lies 21 bytes before the block's end,
    // the rotation the 8 bytes before it).
    void UseGeometryRotation(double angle) {
        std::vector<uint8_t> bytes = Saved(painter.Get());
        ASSERT_GE(bytes.size(), 29u);
        const size_t flag = bytes.size() - 21;
        bytes[flag] = 0;
        std::memcpy(bytes.data() + flag - 8, &angle, 8);
        ASSERT_EQ(LoadInto(painter.Get(), bytes), S_OK);
        ASSERT_FALSE(painter->OwnRotation());
        ASSERT_EQ(painter->GeometryRotation(), angle);
    }
    // The text part's requests for cells (the layout's estimate asks for
    // other options).
    std::vector<std::string> CellRequests() {
        std::vector<std::string> out;
        for (const std::string& line : canvas->CallsOf({"GetTextPathEnum"}))
            if (line.find(", 5)") != std::string::npos)
                out.push_back(line);
        return out;
    }
    static LONG Figures(IZKRPath* path) {
        LONG n = 0;
        path->get_FigureCount(&n);
        return n;
    }

    ComPtr<ZKR::ZKRTextPainter> painter;
    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKREngine> engine;
};

// --- the area ---

TEST_F(TextPainterBoundaryTest, AnAxisAlignedAreaGrowsByTheHaloBeyondItsInset) {
    struct Case {
        const char* name;
        double halo;
        double inset;
        double shadowX, shadowY;
        DRect expected;
    } cases[] = {
        {"bare", 0, 0, 0, 0, DRect(0, 0, 100, 50)},
        // Half the halo extent (2 x 3 / 2) on every side.
        {"halo", 3, 0, 0, 0, DRect(-3, -3, 103, 53)},
        {"halo beyond the inset", 3, 1, 0, 0, DRect(-2, -2, 102, 52)},
        {"inset equal to the halo", 3, 3, 0, 0, DRect(0, 0, 100, 50)},
        {"inset beyond the halo", 3, 5, 0, 0, DRect(0, 0, 100, 50)},
        // The rectangle united with itself moved by (5, -4).
        {"shadow", 0, 0, 5, -4, DRect(0, -4, 105, 50)},
        {"halo and shadow", 2, 0, -6, 3, DRect(-8, -2, 102, 55)},
    };
    ComPtr<IZKRPath> area = Box(DRect(0, 0, 100, 50));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        painter = Fresh();
        SetText(painter.Get(), u"Hello");
        if (c.halo > 0)
            SetHalo(c.halo);
        if (c.shadowX != 0 || c.shadowY != 0)
            SetShadow(c.shadowX, c.shadowY);
        Area(painter.Get())->put_AreaValue1(c.inset);
        ComPtr<IZKRMultiPath> boundary;
        ASSERT_EQ(Boundary(area.Get(), zoltGeometryPolygon, boundary), S_OK);
        ASSERT_TRUE(boundary);
        ASSERT_EQ(Count(boundary.Get()), 1);
        const ComPtr<IZKRPath> path = PathAt(boundary.Get(), 0);
        const DRect& e = c.expected;
        ExpectRect(BoundsOf(path.Get()), e.xmin, e.ymin, e.xmax, e.ymax);
        EXPECT_EQ(Corners(path.Get()).size(), 4u) << "one rectangle, not a widened outline";
    }
}

TEST_F(TextPainterBoundaryTest, TheAreaIsMappedAndDoesNotDependOnTheText) {
    // An empty text has nothing to lay out; the area is still the answer,
    // mapped by the canvas's transformation (x 2, moved by (10, 20)).
    SetText(painter.Get(), u"");
    const Trelmar::Transformation2D m(2, 0, 10, 0, 2, 20);
    canvas->put_Transformation(&m);
    ComPtr<IZKRPath> area = Box(DRect(0, 0, 100, 50));
    canvas->ClearCalls();
    ComPtr<IZKRMultiPath> boundary;
    ASSERT_EQ(Boundary(area.Get(), zoltGeometryEnvelope, boundary), S_OK);
    ASSERT_EQ(Count(boundary.Get()), 1);
    ExpectRect(BoundsOf(PathAt(boundary.Get(), 0).Get()), 10, 20, 210, 120);
    // No layout and no pushed state for the area.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "SetTextInArea"}), IsEmpty());
}

TEST_F(TextPainterBoundaryTest, APolygonWithHaloAndShadowMergesFourCopies) {
    // The triangle, its outline widened by 2 x 2 (round joins), and both
    // moved by (10, 10).
    SetHalo(2);
    SetShadow(10, 10);
    ComPtr<IZKRPath> area = Polygon({{0, 0}, {100, 0}, {0, 100}});
    ComPtr<IZKRMultiPath> boundary;
    ASSERT_EQ(Boundary(area.Get(), zoltGeometryPolygon, boundary), S_OK);
    ASSERT_EQ(Count(boundary.Get()), 1);
    const ComPtr<IZKRPath> merged = PathAt(boundary.Get(), 0);
    ExpectRect(BoundsOf(merged.Get()), -2, -2, 112, 112, 0.05);
    EXPECT_TRUE(Inside(merged.Get(), 20, 20)) << "the area";
    EXPECT_TRUE(Inside(merged.Get(), 101, 0.5)) << "the widened area";
    EXPECT_TRUE(Inside(merged.Get(), 105, 11)) << "the moved area";
    EXPECT_TRUE(Inside(merged.Get(), 111, 9)) << "the moved widened area";
    EXPECT_FALSE(Inside(merged.Get(), 62, 62));
    EXPECT_FALSE(Inside(merged.Get(), 103, -1));
}

TEST_F(TextPainterBoundaryTest, FailingCopiesOfTheAreaAreReturned) {
    // A triangle whose named operation fails, as do its copies'.
    struct Case {
        const char* step;
        bool halo;
        HRESULT code;
        HRESULT expected;
        int calls;
    } cases[] = {
        {"ClonePath", false, E_OUTOFMEMORY, E_OUTOFMEMORY, 1},
        {"Call39", true, E_INVALIDARG, E_INVALIDARG, 1},
        // Without a halo nothing is widened.
        {"Call39", false, E_INVALIDARG, S_OK, 0},
    };
    const std::vector<DPoint> triangle = {{0, 0}, {100, 0}, {0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.halo ? " with halo" : ""));
        painter = Fresh();
        SetText(painter.Get(), u"Hello");
        if (c.halo)
            SetHalo(2);
        auto failures = std::make_shared<zolt::test::FailingPath::Failures>();
        failures->names = {c.step};
        failures->code = c.code;
        ComPtr<zolt::test::FailingPath> area = zolt::test::FailingPath::Create(failures);
        ASSERT_TRUE(area);
        area->Query73(triangle.data(), static_cast<LONG>(triangle.size()));
        ComPtr<IZKRMultiPath> kept;
        engine->CreateMultiPath(kept.Put());
        IZKRMultiPath* boundary = kept.Get();
        EXPECT_EQ(P()->QueryBoundary(canvas.Get(), area.Get(), zoltGeometryPolygon, 0, &boundary),
                  c.expected);
        EXPECT_EQ(failures->calls[c.step], c.calls);
        if (FAILED(c.expected)) {
            EXPECT_EQ(boundary, kept.Get()) << "left as it was";
        } else {
            ASSERT_NE(boundary, kept.Get());
            ASSERT_NE(boundary, nullptr);
            const ComPtr<IZKRMultiPath> owned = ComPtr<IZKRMultiPath>::Attach(boundary);
            ASSERT_EQ(Count(owned.Get()), 1);
            ExpectRect(BoundsOf(PathAt(owned.Get(), 0).Get()), 0, 0, 100, 100);
        }
    }
}

TEST_F(TextPainterBoundaryTest, TheGeometryRotationHoldsForTheWholeCall) {
    // In force at 90 degrees while the Rotation property is 0.25: the boxes
    // are turned by 90 degrees about each point, as in mode 1 above, and
    // the property reads 0.25 afterwards.
    UseGeometryRotation(M_PI / 2);
    P()->put_Rotation(0.25);
    TwoCells();
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}, {50, 20}, {10, 60}});
    ComPtr<IZKRMultiPath> boundary;
    ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, -1), S_OK);
    ASSERT_EQ(Count(boundary.Get()), 1);
    const ComPtr<IZKRPath> merged = PathAt(boundary.Get(), 0);
    ExpectRect(BoundsOf(merged.Get()), 10, 20, 60, 80);
    for (const DPoint& p : {DPoint{15, 30}, DPoint{55, 35}, DPoint{15, 75}})
        EXPECT_TRUE(Inside(merged.Get(), p.x, p.y)) << p.x << " " << p.y;
    double rotation = 0;
    P()->get_Rotation(&rotation);
    EXPECT_EQ(rotation, 0.25);
}

TEST_F(TextPainterBoundaryTest, AnAreaThatIsNoPathHasNoBoundary) {
    ComPtr<IZKRMultiPoint> points = Points({{1, 2}});
    ComPtr<IZKRMultiPath> kept;
    engine->CreateMultiPath(kept.Put());
    IZKRMultiPath* boundary = kept.Get();
    EXPECT_EQ(P()->QueryBoundary(canvas.Get(), points.Get(), zoltGeometryPolygon, 0, &boundary),
              S_OK);
    EXPECT_EQ(boundary, nullptr);
}

// --- text at points ---

TEST_F(TextPainterBoundaryTest, ModeOneCopiesTheTurnedBoxToEveryPointAndMerges) {
    // Turned by 90 degrees about each point, (10, 10)-(30, 20) at (10, 20)
    // becomes (10, 20)-(20, 40); the copies at (50, 20) and (10, 60) are
    // (50, 20)-(60, 40) and (10, 60)-(20, 80).
    TwoCells();
    P()->put_Rotation(M_PI / 2);
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}, {50, 20}, {10, 60}});
    ComPtr<IZKRMultiPath> boundary;
    ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary), S_OK);
    ASSERT_EQ(Count(boundary.Get()), 1);
    const ComPtr<IZKRPath> merged = PathAt(boundary.Get(), 0);
    ExpectRect(BoundsOf(merged.Get()), 10, 20, 60, 80);
    LONG figures = 0;
    merged->get_FigureCount(&figures);
    EXPECT_EQ(figures, 3);
    for (const DPoint& p : {DPoint{15, 30}, DPoint{55, 35}, DPoint{15, 75}})
        EXPECT_TRUE(Inside(merged.Get(), p.x, p.y)) << p.x << " " << p.y;
    EXPECT_FALSE(Inside(merged.Get(), 25, 15)) << "the upright box is not kept";
    EXPECT_FALSE(Inside(merged.Get(), 35, 30));
    double rotation = 0;
    P()->get_Rotation(&rotation);
    EXPECT_EQ(rotation, M_PI / 2);
}

TEST_F(TextPainterBoundaryTest, TheBoxesFollowTheCanvasTransformation) {
    // The canvas doubles: the points land at (20, 40) and (60, 40); the
    // cells are in drawing space already, so the box at the first point is
    // the cells' box and the second one moves by 40.
    TwoCells();
    const Trelmar::Transformation2D m(2, 0, 0, 0, 2, 0);
    canvas->put_Transformation(&m);
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}, {30, 20}});
    ComPtr<IZKRMultiPath> boundary;
    ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary), S_OK);
    ASSERT_EQ(Count(boundary.Get()), 1);
    const ComPtr<IZKRPath> merged = PathAt(boundary.Get(), 0);
    ExpectRect(BoundsOf(merged.Get()), 10, 10, 70, 20);
    EXPECT_TRUE(Inside(merged.Get(), 25, 15));
    EXPECT_TRUE(Inside(merged.Get(), 65, 15));
    EXPECT_FALSE(Inside(merged.Get(), 40, 15));
}

TEST_F(TextPainterBoundaryTest, ModeOneWithOnePathIsNotMerged) {
    TwoCells();
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}});
    ComPtr<IZKRMultiPath> boundary;
    ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary), S_OK);
    ASSERT_EQ(Count(boundary.Get()), 1);
    // The rectangle as it was made, corner by corner.
    const std::vector<DPoint> corners = Corners(PathAt(boundary.Get(), 0).Get());
    const std::vector<DPoint> made = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
    ASSERT_GE(corners.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(corners[i].x, made[i].x) << i;
        EXPECT_EQ(corners[i].y, made[i].y) << i;
    }
}

TEST_F(TextPainterBoundaryTest, TheBoxTakesTheHaloAndTheShadow) {
    // Halo 2: each cell grows by 2; shadow (4, -3): united with its copy.
    // (8, 8)-(32, 22) united with (12, 5)-(36, 19).
    TwoCells();
    SetHalo(2);
    SetShadow(4, -3);
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}});
    ComPtr<IZKRMultiPath> boundary;
    ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary), S_OK);
    ASSERT_EQ(Count(boundary.Get()), 1);
    ExpectRect(BoundsOf(PathAt(boundary.Get(), 0).Get()), 8, 5, 36, 22);
}

TEST_F(TextPainterBoundaryTest, OtherModesAddTheCellsOrNothing) {
    struct Case {
        LONG mode;
        LONG paths;
        LONG option;  // asked of the enumerator
    } cases[] = {{2, 2, 0}, {0, 0, 5}, {7, 0, 5}};
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}, {50, 20}, {10, 60}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TwoCells();
        P()->put_PainterMode(c.mode);
        canvas->ClearCalls();
        ComPtr<IZKRMultiPath> boundary;
        ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary), S_OK);
        ASSERT_TRUE(boundary);
        EXPECT_EQ(Count(boundary.Get()), c.paths);
        const std::vector<std::string> asked = canvas->CallsOf({"GetTextPathEnum"});
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find(", " + std::to_string(c.option) + ")"), std::string::npos)
            << asked[0];
        if (c.paths == 2) {
            // The cells as they are, unmerged.
            ExpectRect(BoundsOf(PathAt(boundary.Get(), 0).Get()), 10, 10, 20, 20);
            ExpectRect(BoundsOf(PathAt(boundary.Get(), 1).Get()), 20, 10, 30, 20);
        }
    }
}

// --- text along a line ---

TEST_F(TextPainterBoundaryTest, LineTextWithoutCellsHasNoEnvelope) {
    LineCells({});
    ComPtr<IZKRPath> baseline = Baseline();
    ComPtr<IZKRMultiPath> boundary;
    ASSERT_EQ(Boundary(baseline.Get(), zoltGeometryPolyline, boundary), S_OK);
    ASSERT_TRUE(boundary);
    EXPECT_EQ(Count(boundary.Get()), 0);
}

TEST_F(TextPainterBoundaryTest, ConsecutiveCellsOnAStraightBaselineMakeOneFigure) {
    struct Case {
        const char* name;
        std::vector<LineCell> cells;
        std::vector<DPoint> envelope;
    } cases[] = {
        // The second cell's long edges continue the chains beyond their end.
        {"beyond",
         {{0, 0, 10}, {1, 10, 20}},
         {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}}},
        // A cell inside the first one's span adds nothing.
        {"within", {{0, 0, 10}, {1, 2, 8}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
    };
    ComPtr<IZKRPath> baseline = Baseline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineCells(c.cells);
        ComPtr<IZKRMultiPath> boundary;
        ASSERT_EQ(Boundary(baseline.Get(), zoltGeometryPolyline, boundary), S_OK);
        ASSERT_EQ(Count(boundary.Get()), 1);
        const std::vector<DPoint> corners = Corners(PathAt(boundary.Get(), 0).Get());
        ASSERT_EQ(corners.size(), c.envelope.size());
        for (size_t i = 0; i < corners.size(); ++i) {
            EXPECT_EQ(corners[i].x, c.envelope[i].x) << i;
            EXPECT_EQ(corners[i].y, c.envelope[i].y) << i;
        }
    }
}

TEST_F(TextPainterBoundaryTest, WordsOfGlyphPartsAreEnvelopedApart) {
    // "ab cd": the blank (index 2) lies in no word and adds nothing; words
    // [0, 2) and [3, 5) give two figures. With a first part of kind 2 the
    // whole text is one word, blank included.
    struct Case {
        uint32_t kind;
        LONG figures;
        bool gapCovered;
    } cases[] = {{1, 2, false}, {3, 2, false}, {2, 1, true}};
    ComPtr<IZKRPath> baseline = Baseline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        painter = Fresh();
        SetText(painter.Get(), u"ab cd");
        P()->put_PainterMode(5);
        MultipartOf(c.kind);
        LineCells({{0, 0, 10}, {1, 10, 20}, {2, 20, 30}, {3, 30, 40}, {4, 40, 50}});
        ComPtr<IZKRMultiPath> boundary;
        ASSERT_EQ(Boundary(baseline.Get(), zoltGeometryPolyline, boundary), S_OK);
        ASSERT_EQ(Count(boundary.Get()), 1);
        const ComPtr<IZKRPath> envelope = PathAt(boundary.Get(), 0);
        EXPECT_EQ(Figures(envelope.Get()), c.figures);
        ExpectRect(BoundsOf(envelope.Get()), 0, 0, 50, 10);
        EXPECT_EQ(Inside(envelope.Get(), 25, 5), c.gapCovered);
        EXPECT_TRUE(Inside(envelope.Get(), 5, 5));
        EXPECT_TRUE(Inside(envelope.Get(), 45, 5));
    }
}

TEST_F(TextPainterBoundaryTest, TheEnvelopeTakesTheHaloAndAShadowPass) {
    // Halo 2 widens the envelope by 2; the shadow asks the canvas again at
    // the text origin (OffsetX 3, 0) moved by (4, -5): two envelopes, kept
    // apart outside mode 1.
    LineCells({{0, 0, 10}, {1, 10, 20}});
    SetHalo(2);
    SetShadow(4, -5);
    P()->put_OffsetX(3);
    P()->put_PainterMode(5);
    ComPtr<IZKRPath> baseline = Baseline();
    canvas->ClearCalls();
    ComPtr<IZKRMultiPath> boundary;
    ASSERT_EQ(Boundary(baseline.Get(), zoltGeometryPolyline, boundary), S_OK);
    ASSERT_EQ(Count(boundary.Get()), 2);
    for (LONG i = 0; i < 2; ++i)
        ExpectRect(BoundsOf(PathAt(boundary.Get(), i).Get()), -2, -2, 22, 12, 0.05);
    const std::vector<std::string> asked = canvas->CallsOf({"GetTextPathEnum"});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "GetTextPathEnum(3, 0, 5)");
    EXPECT_EQ(asked[1], "GetTextPathEnum(7, -5, 5)");

    // In mode 1 the two are merged into one.
    P()->put_PainterMode(1);
    ASSERT_EQ(Boundary(baseline.Get(), zoltGeometryPolyline, boundary), S_OK);
    EXPECT_EQ(Count(boundary.Get()), 1);
}

// --- the background ---

TEST_F(TextPainterBoundaryTest, AStandaloneBackgroundsOutlineIsTheWholeAnswer) {
    // The standalone reference background is the point grown by its
    // margins (left 1, top 2, right 3, bottom 4): (9, 16)-(13, 22).
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    ASSERT_TRUE(background->SetMargins(1, 2, 3, 4));
    background->SetHandlesText(true);
    P()->putref_Background(background.Get());
    canvas->SetUseTextScope(VARIANT_TRUE);
    TwoCells();
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}});
    canvas->ClearCalls();
    ComPtr<IZKRMultiPath> boundary;
    ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, -1), S_OK);
    ASSERT_EQ(Count(boundary.Get()), 1);
    ExpectRect(BoundsOf(PathAt(boundary.Get(), 0).Get()), 9, 16, 13, 22);
    EXPECT_THAT(CellRequests(), IsEmpty()) << "no text part";
    EXPECT_EQ(canvas->CallsOf({"BeginTextScope"}).size(), 1u);
    const std::vector<std::string> asked = background->CallsOf({"QueryOutline"});
    ASSERT_EQ(asked.size(), 1u);
    // Four NaN, the identity, no area transformation outside area text.
    EXPECT_EQ(asked[0], "QueryOutline(painter, null, {empty}, [1 0 0; 0 1 0], null, 0)");

    // Without decorations the text part runs as if there were no
    // background, but the cells are not added in mode 2.
    struct Case {
        LONG mode;
        LONG paths;
    } cases[] = {{1, 1}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        P()->put_PainterMode(c.mode);
        background->ClearCalls();
        ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, 0), S_OK);
        EXPECT_EQ(Count(boundary.Get()), c.paths);
        EXPECT_THAT(background->CallsOf({"QueryOutline"}), IsEmpty());
    }
}

TEST_F(TextPainterBoundaryTest, AnOutlineLaidAroundTheTextFollowsTheTextBoundary) {
    // "Hello" at (10, 20) is estimated (10, 10)-(40, 20); grown by the
    // margins it is (9, 6)-(43, 22). In mode 5 the text adds nothing at a
    // point, so the outline is the only path; in mode 1 it is merged with
    // the text's box (10, 10)-(40, 20) into one.
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    ASSERT_TRUE(background->SetMargins(1, 2, 3, 4));
    P()->putref_Background(background.Get());
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}});
    P()->put_PainterMode(5);
    ComPtr<IZKRMultiPath> boundary;
    ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, -1), S_OK);
    ASSERT_EQ(Count(boundary.Get()), 1);
    ExpectRect(BoundsOf(PathAt(boundary.Get(), 0).Get()), 9, 6, 43, 22);

    P()->put_PainterMode(2);
    ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, -1), S_OK);
    const LONG paths = Count(boundary.Get());
    ASSERT_GE(paths, 2);
    ExpectRect(BoundsOf(PathAt(boundary.Get(), paths - 1).Get()), 9, 6, 43, 22);

    P()->put_PainterMode(1);
    ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, -1), S_OK);
    ASSERT_EQ(Count(boundary.Get()), 1);
    ExpectRect(BoundsOf(PathAt(boundary.Get(), 0).Get()), 9, 6, 43, 22);
}

TEST_F(TextPainterBoundaryTest, TurnedPointTextIsLaidAroundByItsUnscaledBox) {
    // Turned by 90 degrees the estimate is (10, 20)-(20, 50) and R maps
    // (x, y) to (50 - y, x + 20). The background is given the 30 x 10 box
    // centred on the estimate, (0, 30)-(30, 40), and its outline placed by
    // R lies over the turned text: (10, 20)-(20, 50).
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    P()->putref_Background(background.Get());
    P()->put_Rotation(M_PI / 2);
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}});
    ComPtr<IZKRMultiPath> outline;
    ASSERT_EQ(painter->QueryBackgroundBoundary(canvas.Get(), points.Get(), zoltGeometryMultipoint,
                                               outline.Put()),
              S_OK);
    ASSERT_TRUE(outline);
    ASSERT_EQ(Count(outline.Get()), 1);
    ExpectRect(BoundsOf(PathAt(outline.Get(), 0).Get()), 10, 20, 20, 50, 1e-9);
    const std::vector<std::string> asked = background->CallsOf({"QueryOutline"});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("{0 30 30 40}"), std::string::npos) << asked[0];
    double rotation = 0;
    P()->get_Rotation(&rotation);
    EXPECT_EQ(rotation, M_PI / 2);
}

TEST_F(TextPainterBoundaryTest, HighlightsAreTurnedBackBeforeTheBackgroundGetsThem) {
    // "ab" turned a quarter runs upwards over (10, 20)-(20, 32); at three
    // points its highlight is the merged cells. The background lies around
    // the 12 x 10 box centred on (15, 26), (9, 21)-(21, 31), and the
    // highlight, turned back a quarter about that centre, lies along x:
    // (9, 21)-(21, 31) as well.
    HighlightedText(u"ab");
    ComPtr<IZKRPath> a = Polygon({{20, 20}, {20, 26}, {10, 26}, {10, 20}});
    ComPtr<IZKRPath> b = Polygon({{20, 26}, {20, 32}, {10, 32}, {10, 26}});
    b->SetPathValue(1);
    canvas->SetTextPaths({a, b});
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    P()->putref_Background(background.Get());
    P()->put_Rotation(M_PI / 2);
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}, {50, 50}, {60, 70}});
    ComPtr<IZKRMultiPath> outline;
    ASSERT_EQ(painter->QueryBackgroundBoundary(canvas.Get(), points.Get(), zoltGeometryMultipoint,
                                               outline.Put()),
              S_OK);
    ASSERT_EQ(background->HighlightCount(), 1u);
    ExpectRect(BoundsOf(background->HighlightShape(0)), 9, 21, 21, 31, 1e-9);
    const std::vector<std::string> asked = background->CallsOf({"QueryOutline"});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("{9 21 21 31}"), std::string::npos) << asked[0];
}

TEST_F(TextPainterBoundaryTest, BackgroundBoundaryAnswersAndFailures) {
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}});
    ComPtr<IZKRMultiPath> kept;
    engine->CreateMultiPath(kept.Put());
    IZKRMultiPath* outline = kept.Get();
    // No background: nothing laid out, a null outline.
    canvas->ClearCalls();
    EXPECT_EQ(painter->QueryBackgroundBoundary(canvas.Get(), points.Get(), zoltGeometryMultipoint,
                                               &outline),
              S_OK);
    EXPECT_EQ(outline, nullptr);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    ExpectReport("piCanvas");
    EXPECT_EQ(
        painter->QueryBackgroundBoundary(nullptr, points.Get(), zoltGeometryMultipoint, &outline),
        E_POINTER);
    ExpectReport("piGeometry");
    EXPECT_EQ(
        painter->QueryBackgroundBoundary(canvas.Get(), nullptr, zoltGeometryMultipoint, &outline),
        E_POINTER);

    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    P()->putref_Background(background.Get());
    // A failing outline request is returned, also through the boundary,
    // which then hands out nothing.
    background->FailCall("QueryOutline", 1, E_OUTOFMEMORY, 2);
    outline = kept.Get();
    EXPECT_EQ(painter->QueryBackgroundBoundary(canvas.Get(), points.Get(), zoltGeometryMultipoint,
                                               &outline),
              E_OUTOFMEMORY);
    EXPECT_EQ(outline, nullptr);
    ComPtr<IZKRMultiPath> boundary;
    EXPECT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, -1), E_OUTOFMEMORY);
    EXPECT_FALSE(boundary);
    EXPECT_THAT(CellRequests(), IsEmpty());

    canvas->SetUseTextScope(VARIANT_TRUE);
    canvas->FailCall("BeginTextScope", 1, E_ACCESSDENIED);
    EXPECT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, -1), E_ACCESSDENIED);
    background->FailCall("SetHighlights", 1, E_INVALIDARG);
    EXPECT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, -1), E_INVALIDARG);
    EXPECT_FALSE(boundary);
}

// --- decorations ---

TEST_F(TextPainterBoundaryTest, WithoutBackgroundOrHighlightsTheDecorationsAddNothing) {
    TwoCells();
    P()->put_PainterMode(2);
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}});
    for (SHORT decorations : {SHORT(0), SHORT(1), SHORT(-1)}) {
        SCOPED_TRACE(decorations);
        ComPtr<IZKRMultiPath> boundary;
        ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, decorations), S_OK);
        EXPECT_EQ(Count(boundary.Get()), 2);
    }
}

TEST_F(TextPainterBoundaryTest, HighlightsAreAddedOnlyForExactlyTrue) {
    // One highlight over the whole text; in mode 2 nothing is merged, so it
    // follows the two cells.
    HighlightedText(u"Hello");
    TwoCells();
    P()->put_PainterMode(2);
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}});
    struct Case {
        SHORT decorations;
        LONG paths;
    } cases[] = {{0, 2}, {1, 2}, {-1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decorations);
        ComPtr<IZKRMultiPath> boundary;
        ASSERT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, c.decorations), S_OK);
        ASSERT_EQ(Count(boundary.Get()), c.paths);
        if (c.paths == 3) {
            const DRect h = BoundsOf(PathAt(boundary.Get(), 2).Get());
            EXPECT_LE(h.xmin, 10);
            EXPECT_LE(h.ymin, 10);
            EXPECT_GE(h.xmax, 30);
            EXPECT_GE(h.ymax, 20);
        }
    }
}

TEST_F(TextPainterBoundaryTest, AHighlightMultipathThatCannotBeMadeIsReported) {
    HighlightedText(u"Hello");
    TwoCells();
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}});
    ComPtr<IZKRMultiPath> boundary;
    {
        zolt::test::ScopedClassOverride multipaths(CLSID_ZKRMultiPath,
                                                   zolt::test::FailWith(E_OUTOFMEMORY));
        ExpectReport("piMultiPath");
        EXPECT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, -1), E_POINTER);
    }
    EXPECT_FALSE(boundary);
    EXPECT_THAT(CellRequests(), IsEmpty()) << "no text part";
}

TEST_F(TextPainterBoundaryTest, EveryFailingCanvasCallLeavesTheCanvasTidy) {
    // A boundary with a background laid around the text inside a text
    // scope, at points and along a line; each canvas call of a clean run is
    // failed in turn. The calls that undo state are left alone: failing them
    // is the canvas's own untidiness.
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    P()->putref_Background(background.Get());
    canvas->SetUseTextScope(VARIANT_TRUE);
    SetShadow(2, 3);
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}, {50, 20}});
    ComPtr<IZKRPath> baseline = Baseline();
    struct Road {
        IZKRGeometry* geometry;
        zoltGeometryType type;
    } roads[] = {{points.Get(), zoltGeometryMultipoint}, {baseline.Get(), zoltGeometryPolyline}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.type);
        canvas->ClearCalls();
        ComPtr<IZKRMultiPath> boundary;
        ASSERT_EQ(Boundary(road.geometry, road.type, boundary, -1), S_OK);
        const std::vector<std::string> clean = canvas->Calls();
        std::map<std::string, int> seen;
        for (const std::string& line : clean) {
            const std::string name = line.substr(0, line.find('('));
            const int nth = ++seen[name];
            if (name == "PopGraphicState" || name == "EndTextScope" || name == "ClearCurrentText")
                continue;
            SCOPED_TRACE(name + " #" + std::to_string(nth));
            canvas->ClearCalls();
            canvas->FailCall(name, nth, E_ACCESSDENIED);
            const HRESULT hr = Boundary(road.geometry, road.type, boundary, -1);
            if (FAILED(hr))
                EXPECT_FALSE(boundary);
            else
                EXPECT_TRUE(boundary);
            EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
            EXPECT_FALSE(canvas->HasCurrentText());
        }
    }
}

TEST_F(TextPainterBoundaryTest, ANullBoundaryIsComputedAndDropped) {
    TwoCells();
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}, {50, 20}});
    canvas->ClearCalls();
    EXPECT_EQ(P()->QueryBoundary(canvas.Get(), points.Get(), zoltGeometryMultipoint, -1, nullptr),
              S_OK);
    EXPECT_EQ(canvas->CallsOf({"GetTextPathEnum"}).size(), 1u);
}

TEST_F(TextPainterBoundaryTest, FailuresOfTheTextBoundary) {
    ComPtr<IZKRMultiPoint> points = Points({{10, 20}});
    ComPtr<IZKRMultiPath> boundary;
    canvas->ClearCalls();

    ExpectReport("piCanvas");
    EXPECT_EQ(P()->QueryBoundary(nullptr, points.Get(), zoltGeometryMultipoint, 0, boundary.Put()),
              E_POINTER);
    ExpectReport("piGeometry");
    EXPECT_EQ(P()->QueryBoundary(canvas.Get(), nullptr, zoltGeometryMultipoint, 0, boundary.Put()),
              E_POINTER);
    EXPECT_THAT(canvas->Calls(), IsEmpty());

    TwoCells();
    canvas->FailCall("PushGraphicState", 1, E_OUTOFMEMORY);
    EXPECT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary), E_OUTOFMEMORY);
    EXPECT_FALSE(boundary);
    canvas->FailCall("GetTextPathEnum", 1, E_ACCESSDENIED);
    EXPECT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary), E_ACCESSDENIED);
    EXPECT_FALSE(boundary);
    // With decorations the highlights' own layout comes first.
    canvas->ClearCalls();
    canvas->FailCall("PushGraphicState", 1, E_ABORT);
    EXPECT_EQ(Boundary(points.Get(), zoltGeometryMultipoint, boundary, -1), E_ABORT);
    EXPECT_FALSE(boundary);
    EXPECT_THAT(CellRequests(), IsEmpty());
}

}  // namespace
