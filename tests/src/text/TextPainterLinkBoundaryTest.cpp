// The painter's link boundaries: which links count, the pieces and targets
// in link order, the underline figures, the area text's turn, the optional
// results, and a failure that hands out nothing.
//
// Glyph cells are 0.6 em wide, 0.8 em above and 0.2 em below the baseline;
// the texts here are set at size 10.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TextPainterTestSupport.h"
#include "com/OleAuto.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/MultiPathObject.h"
#include "engine/geometry/PathObject.h"
#include "support/FailingPath.h"
#include "support/ScopedClassOverride.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Trelmar::DPoint;
using Trelmar::DRect;

// One figure of a path as its cursor reads it: its points and their values.
struct Figure {
    // FiguresOf fills both vectors in step, so values[i] belongs to points[i]; a figure of n
    // segments has n + 1 of each.
    std::vector<DPoint> points;
    std::vector<double> values;
};

// Walks the parts with the cursor and, inside each part, its segments. A path that gives no cursor
// records a test failure and yields an empty list, so the size checks in the callers stop before
// indexing.
std::vector<Figure> FiguresOf(IZKRPath* path) {
    std::vector<Figure> out;
    ComPtr<IZKRPathCursor> cursor;
    EXPECT_EQ(path->Query41(cursor.Put()), S_OK);
    if (!cursor)
        return out;
    for (HRESULT part = cursor->FirstPart(0); part == S_OK; part = cursor->NextPart(0)) {
        Figure f;
        for (HRESULT seg = cursor->FirstSegment(0); seg == S_OK; seg = cursor->NextSegment(0)) {
            DPoint p0, p1;
            double v0 = 0, v1 = 0;
            // The positions 0.0 and 1.0 are the two ends of the current segment, and the values
            // read below belong to the same ends.
            cursor->QueryPointAt(0.0, &p0);
            cursor->QueryPointAt(1.0, &p1);
            cursor->QueryValues22(&v0, &v1);
            // Neighbouring segments share a point, so only the first one adds its start; later
            // ones add just their end. Two segments 0-10 and 10-20 give the three points 0, 10,
            // 20.
            if (f.points.empty()) {
                f.points.push_back(p0);
                f.values.push_back(v0);
            }
            f.points.push_back(p1);
            f.values.push_back(v1);
        }
        out.push_back(f);
    }
    return out;
}

// The union starts from a default rectangle, which has to count as empty. Were it the point (0,
// 0), the cell from 6 to 12 would come out as 0 to 12.
DRect BoundsOf(const Figure& f) {
    DRect r;
    for (const DPoint& p : f.points)
        r.Union(DRect(p.x, p.y, p.x, p.y));
    return r;
}

void ExpectRect(const DRect& r, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(r.xmin, x0, 1e-9);
    EXPECT_NEAR(r.ymin, y0, 1e-9);
    EXPECT_NEAR(r.xmax, x1, 1e-9);
    EXPECT_NEAR(r.ymax, y1, 1e-9);
}

// The size assertion protects the indexing below. It leaves only this helper, not the calling
// test, which goes on with its next check.
void ExpectPoints(const Figure& f, const std::vector<DPoint>& points) {
    ASSERT_EQ(f.points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(f.points[i].x, points[i].x, 1e-9) << i;
        EXPECT_NEAR(f.points[i].y, points[i].y, 1e-9) << i;
    }
}

// Reads the array through its own bounds and also checks its shape: a lower bound of 0 and BSTR
// elements. The starting bounds -1 and -2 keep the loop from running when neither bound can be
// read.
std::vector<std::u16string> TargetsOf(SAFEARRAY* array) {
    std::vector<std::u16string> out;
    LONG low = -1, high = -2;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &high), S_OK);
    EXPECT_EQ(low, 0);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(array, &vt);
    EXPECT_EQ(vt, VT_BSTR);
    for (LONG i = low; i <= high; ++i) {
        zolt::Bstr value;
        // SafeArrayGetElement hands out a copy of the string that the caller must free; the Bstr
        // wrapper does this at the end of each round.
        SafeArrayGetElement(array, &i, value.Put());
        // A null element gets a visible text, so that a target that could not be read still shows
        // up at its place in the comparison.
        out.push_back(value ? std::u16string(value.View()) : u"(null)");
    }
    return out;
}

// A missing multipath is reported as a failure and gives an empty list, so a caller that asserts
// the count stops there and does not dereference a null pointer.
std::vector<ComPtr<IZKRPath>> PathsOf(IZKRMultiPath* multi) {
    std::vector<ComPtr<IZKRPath>> out;
    if (!multi) {
        ADD_FAILURE() << "no multipath";
        return out;
    }
    LONG count = 0;
    multi->get_PathCount(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IZKRPath> path;
        multi->get_Path(i, path.Put());
        out.push_back(path);
    }
    return out;
}

class TextPainterLinkBoundaryTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
        canvas = ZKR::ReferenceCanvas::Create();
        // Paths for the tests come from the canvas's own engine, so the canvas has to exist before
        // this call.
        canvas->get_Engine(engine.Put());
        // "Hello world": link 0 on "ello", an entry that switches links off
        // at the space, link 2 on "world".
        text = ZKR::ReferenceFormattedText::Create();
        ASSERT_EQ(text->SetPlainText(zolt::Bstr(u"Hello world").Get(), nullptr, nullptr, nullptr),
                  S_OK);
        // An entry holds from its character up to the next entry. Entry 0 covers the characters 1
        // to 4, entry 1 the space at 5, entry 2 the characters from 6 to the end. The switched-off
        // entry uses up a number, which is why "world" is link 2 and not link 1.
        text->SetParagraph38(1, VARIANT_TRUE, zolt::Bstr(u"one").Get(), 0);
        text->SetParagraph38(5, VARIANT_FALSE, nullptr, 0);
        text->SetParagraph38(6, VARIANT_TRUE, zolt::Bstr(u"two").Get(), 0);
        ASSERT_EQ(P()->putref_FormattedText(text.Get()), S_OK);
    }
    void TearDown() override {
        // Checked after each test, also those that make a canvas call fail: the query must have
        // closed its brackets and cleared the current text on its error paths too. The canvas can
        // be let go only after these checks.
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_FALSE(canvas->HasCurrentText());
        text = nullptr;
        painter = nullptr;
        engine = nullptr;
        canvas = nullptr;
        TextPainterTest::TearDown();
    }
    // Looks at the member on each call, so a test that puts another painter in place reaches the
    // new one through the same helper.
    IZKRTextPainter* P() { return Itf(painter.Get()); }

    ComPtr<IZKRPath> Rectangle(double x0, double y0, double x1, double y1) {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        const DRect r(x0, y0, x1, y1);
        path->Query74(&r);
        return path;
    }
    // The canvas tells the painter the link of a piece through the path's value. It is a double,
    // so tests can also pass fractions and negative numbers.
    ComPtr<IZKRPath> Piece(double x0, double y0, double x1, double y1, double link) {
        ComPtr<IZKRPath> path = Rectangle(x0, y0, x1, y1);
        path->SetPathValue(link);
        return path;
    }
    // Its bounds are (0, 0)-(40, 40). Not being a rectangle, it makes the painter choose area text
    // where Rectangle would give box text.
    ComPtr<IZKRPath> Triangle() {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        path->MoveToXY(0, 0);
        path->LineToXY(40, 0);
        path->LineToXY(0, 40);
        path->CloseFigure();
        return path;
    }
    // An underline path of figures of straight segments; each segment's
    // start vertex carries (link, value), as the canvas gives them.
    struct Segment {
        double x0, y0, x1, y1, link, value;
    };
    // Builds one path from all figures. Within a figure each segment begins where the one before
    // ended, so x0 and y0 count only for the first segment; later ones bring just their value,
    // link and end point.
    ComPtr<IZKRPath> Underlines(const std::vector<std::vector<Segment>>& figures) {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        path->Call20();
        std::vector<double> ids;
        for (const std::vector<Segment>& figure : figures)
            for (size_t i = 0; i < figure.size(); ++i) {
                const Segment& s = figure[i];
                if (i == 0)
                    path->Call53(s.x0, s.y0, s.value);
                else
                    path->Call58(s.value);
                const DPoint end{s.x1, s.y1};
                path->LineTo(&end);
                ids.push_back(s.link);
                // There is one id for each vertex, and a figure has one vertex more than segments,
                // so the last link is given twice. Links 1, 1, 3, -1, 1 become the ids 1, 1, 3,
                // -1, 1, 1.
                if (i + 1 == figure.size())
                    ids.push_back(s.link);
            }
        // The ids form a single list over the vertices of all figures, so they are set once the
        // last point is in place.
        path->SetVertexIds(ids.data(), static_cast<LONG>(ids.size()));
        return path;
    }

    // The query laid out on the rectangle (0, 0)-(100, 50): box text.
    HRESULT Query(ComPtr<IZKRMultiPath>* boundaries, ComPtr<IZKRMultiPath>* lines,
                  zolt::SafeArrayPtr* targets, IZKRGeometry* geometry = nullptr,
                  zoltGeometryType type = zoltGeometryPolygon) {
        // The box is held in a local until the call returns. It is made even when the caller
        // passes a geometry of its own, so a test that counts created paths counts this one as
        // well. A null result argument reaches the painter as null.
        ComPtr<IZKRPath> box = Rectangle(0, 0, 100, 50);
        return P()->QueryLinkBoundaries(canvas.Get(), geometry ? geometry : box.Get(), type,
                                        boundaries ? boundaries->Put() : nullptr,
                                        lines ? lines->Put() : nullptr,
                                        targets ? targets->Put() : nullptr);
    }

    ComPtr<ZKR::ZKRTextPainter> painter;
    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKREngine> engine;
    ComPtr<ZKR::ReferenceFormattedText> text;
};

TEST_F(TextPainterLinkBoundaryTest, LinkedCellsAndBaselinesOfTheLaidOutText) {
    // Box text: the first baseline at 50 - 8 = 42, cells 40 to 50 high,
    // character i from 6i to 6i + 6.
    ComPtr<IZKRMultiPath> boundaries, lines;
    zolt::SafeArrayPtr targets;
    ASSERT_EQ(Query(&boundaries, &lines, &targets), S_OK);

    const std::vector<ComPtr<IZKRPath>> links = PathsOf(boundaries.Get());
    // Three entries in the link table, but two paths: the switched-off entry at the space yields
    // none.
    ASSERT_THAT(links, SizeIs(2));
    const std::vector<Figure> ello = FiguresOf(links[0].Get());
    ASSERT_THAT(ello, SizeIs(4));
    // Figure i is character i + 1, since the link begins at "e". For i = 0 this is 6 to 12, for i
    // = 3 it is 24 to 30.
    for (size_t i = 0; i < 4; ++i)
        ExpectRect(BoundsOf(ello[i]), 6.0 * (i + 1), 40, 6.0 * (i + 2), 50);
    const std::vector<Figure> world = FiguresOf(links[1].Get());
    ASSERT_THAT(world, SizeIs(5));
    // "w" is character 6, from 36 to 42, and "d" is character 10, from 60 to 66.
    ExpectRect(BoundsOf(world[0]), 36, 40, 42, 50);
    ExpectRect(BoundsOf(world[4]), 60, 40, 66, 50);

    // Targets stand in the order of the paths and leave no gap for entry 1, so an index into the
    // array is not a link number: element 1 is the target of link 2.
    EXPECT_THAT(TargetsOf(targets.Get()), ElementsAre(u"one", u"two"));

    const std::vector<ComPtr<IZKRPath>> underlines = PathsOf(lines.Get());
    ASSERT_THAT(underlines, SizeIs(2));
    const std::vector<Figure> first = FiguresOf(underlines[0].Get());
    ASSERT_THAT(first, SizeIs(1));
    // The underline is a single segment over the four cells, from 1 * 6 = 6 to 5 * 6 = 30, and
    // lies on the baseline, not at the foot of the cells.
    ExpectPoints(first[0], {{6, 42}, {30, 42}});
    const std::vector<Figure> second = FiguresOf(underlines[1].Get());
    ASSERT_THAT(second, SizeIs(1));
    ExpectPoints(second[0], {{36, 42}, {66, 42}});

    // Laid out like any query: the state pushed and popped, the text cleared.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "GetTextLinkPathEnum", "ClearCurrentText",
                                 "PopGraphicState"}),
                ElementsAre("PushGraphicState(480)", "GetTextLinkPathEnum(0, 0, lines)",
                            "ClearCurrentText", "PopGraphicState"));
}

TEST_F(TextPainterLinkBoundaryTest, ALinkOverALineBreakIsOnePathWithAFigurePerLine) {
    // Wrapped in 40 units: "Hello" on the baseline 42, "world" on 32. The
    // link covers "lo wor"; the space at the break is not placed.
    text = ZKR::ReferenceFormattedText::Create();
    text->SetPlainText(zolt::Bstr(u"Hello world").Get(), nullptr, nullptr, nullptr);
    text->SetParagraph38(3, VARIANT_TRUE, zolt::Bstr(u"across").Get(), 0);
    text->SetParagraph38(9, VARIANT_FALSE, nullptr, 0);
    P()->putref_FormattedText(text.Get());
    // The whole text needs 11 * 6 = 66 units and "Hello" 30, so in a width of 40 the break falls
    // at the space.
    P()->put_Wrap(VARIANT_TRUE);
    ComPtr<IZKRPath> narrow = Rectangle(0, 0, 40, 50);
    ComPtr<IZKRMultiPath> boundaries, lines;
    zolt::SafeArrayPtr targets;
    ASSERT_EQ(Query(&boundaries, &lines, &targets, narrow.Get()), S_OK);

    const std::vector<ComPtr<IZKRPath>> links = PathsOf(boundaries.Get());
    ASSERT_THAT(links, SizeIs(1));
    const std::vector<Figure> cells = FiguresOf(links[0].Get());
    // The link spans six characters, 3 to 8, but the space has no cell, which leaves two on the
    // first line and three on the second.
    ASSERT_THAT(cells, SizeIs(5));
    ExpectRect(BoundsOf(cells[0]), 18, 40, 24, 50);
    ExpectRect(BoundsOf(cells[1]), 24, 40, 30, 50);
    // The second line lies 10 lower and starts again at the left edge: "w" is at 0 to 6, and "r",
    // the last linked character, at 12 to 18.
    ExpectRect(BoundsOf(cells[2]), 0, 30, 6, 40);
    ExpectRect(BoundsOf(cells[4]), 12, 30, 18, 40);
    EXPECT_THAT(TargetsOf(targets.Get()), ElementsAre(u"across"));

    const std::vector<ComPtr<IZKRPath>> underlines = PathsOf(lines.Get());
    ASSERT_THAT(underlines, SizeIs(1));
    const std::vector<Figure> figures = FiguresOf(underlines[0].Get());
    // The line break ends the underline figure, but both figures stay in the one path of the link.
    ASSERT_THAT(figures, SizeIs(2));
    ExpectPoints(figures[0], {{18, 42}, {30, 42}});
    ExpectPoints(figures[1], {{0, 32}, {18, 32}});
}

TEST_F(TextPainterLinkBoundaryTest, WithoutAUsableLinkNothingIsLaidOut) {
    struct Case {
        const char* name;
        SHORT flag;
        LONG kind;
        // When false, the text gets no entries at all, which the query answers with E_FAIL.
        // Entries that exist but cannot be used give S_FALSE, a success code, so a caller that
        // tests only for failure does not see the difference from S_OK.
        bool links;
        HRESULT expected;
    } cases[] = {
        {"kind 1", VARIANT_TRUE, 1, true, S_FALSE},
        {"kind 2", VARIANT_TRUE, 2, true, S_FALSE},
        {"switched off", VARIANT_FALSE, 0, true, S_FALSE},
        {"no link at all", VARIANT_TRUE, 0, false, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text = ZKR::ReferenceFormattedText::Create();
        text->SetPlainText(zolt::Bstr(u"Hello world").Get(), nullptr, nullptr, nullptr);
        if (c.links) {
            text->SetParagraph38(0, c.flag, zolt::Bstr(u"a").Get(), c.kind);
            text->SetParagraph38(6, c.flag, zolt::Bstr(u"b").Get(), c.kind);
        }
        P()->putref_FormattedText(text.Get());
        // The record is emptied so that the last check of the round sees only what this query did.
        canvas->ClearCalls();
        ComPtr<IZKRMultiPath> boundaries, lines;
        zolt::SafeArrayPtr targets;
        EXPECT_EQ(Query(&boundaries, &lines, &targets), c.expected);
        EXPECT_FALSE(boundaries || lines || targets.Get());
        // The decision falls before the canvas is touched: not even the graphic state is pushed.
        EXPECT_THAT(canvas->Calls(), IsEmpty());
    }
}

TEST_F(TextPainterLinkBoundaryTest, APainterWithoutFormattedTextRealisesItFirst) {
    // A plain text has no link table entries: no layout follows.
    painter = Fresh();
    SetText(painter.Get(), u"Hello", true);
    // The test's precondition: setting a plain text must not have made the formatted text already,
    // or the check after the query would prove nothing.
    ASSERT_EQ(painter->FormattedText(), nullptr);
    canvas->ClearCalls();
    ComPtr<IZKRMultiPath> boundaries;
    EXPECT_EQ(Query(&boundaries, nullptr, nullptr), E_FAIL);
    // The formatted text made by the query stays with the painter, although the query itself
    // fails.
    EXPECT_NE(painter->FormattedText(), nullptr);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(TextPainterLinkBoundaryTest, PiecesGoToTheirLinkInAscendingOrder) {
    // Link 2 comes first and again after link 0; link 1 has no piece; the
    // negative and the -0.5 pieces: -0.5 truncates to link 0, -1 is skipped.
    canvas->SetTextLinkPaths({Piece(0, 0, 1, 1, 2.75), Piece(2, 0, 3, 1, 0), Piece(4, 0, 5, 1, -1),
                              Piece(6, 0, 7, 1, 2), Piece(8, 0, 9, 1, -0.5)},
                             nullptr);
    ComPtr<IZKRMultiPath> boundaries, lines;
    zolt::SafeArrayPtr targets;
    ASSERT_EQ(Query(&boundaries, &lines, &targets), S_OK);
    const std::vector<ComPtr<IZKRPath>> links = PathsOf(boundaries.Get());
    ASSERT_THAT(links, SizeIs(2));
    const std::vector<Figure> zero = FiguresOf(links[0].Get());
    // Pieces of one link become figures of one path in the order the canvas gave them: the piece
    // at 2 comes before the one at 8.
    ASSERT_THAT(zero, SizeIs(2));
    ExpectRect(BoundsOf(zero[0]), 2, 0, 3, 1);
    ExpectRect(BoundsOf(zero[1]), 8, 0, 9, 1);
    const std::vector<Figure> two = FiguresOf(links[1].Get());
    ASSERT_THAT(two, SizeIs(2));
    ExpectRect(BoundsOf(two[0]), 0, 0, 1, 1);
    ExpectRect(BoundsOf(two[1]), 6, 0, 7, 1);
    EXPECT_THAT(TargetsOf(targets.Get()), ElementsAre(u"one", u"two"));
    // The canvas gave no underline path: no lines.
    EXPECT_FALSE(lines);
}

TEST_F(TextPainterLinkBoundaryTest, ATargetThatCannotBeReadStaysNull) {
    // The text writes its calls into the canvas's record, which lets the canvas's FailCall and
    // CallsOf reach them.
    text->RecordCalls(canvas->SharedRecord());
    canvas->SetTextLinkPaths({Piece(0, 0, 1, 1, 0), Piece(2, 0, 3, 1, 2)}, nullptr);
    // The usable-link test reads link 0; then the targets of links 0 and 2.
    canvas->FailCall("FormattedText.QueryLink40", 3, E_UNEXPECTED);
    zolt::SafeArrayPtr targets;
    // An unreadable target does not fail the query. Its element stays null and keeps its place, so
    // the targets still match the paths by index.
    ASSERT_EQ(Query(nullptr, nullptr, &targets), S_OK);
    EXPECT_THAT(TargetsOf(targets.Get()), ElementsAre(u"one", u"(null)"));
    EXPECT_THAT(canvas->CallsOf({"FormattedText.QueryLink40"}),
                ElementsAre("FormattedText.QueryLink40(0)", "FormattedText.QueryLink40(0)",
                            "FormattedText.QueryLink40(2) -> E_UNEXPECTED"));
}

TEST_F(TextPainterLinkBoundaryTest, UnderlinesRunOnWhileTheLinkStaysTheSame) {
    // Figure 1: link 1 over two segments, then link 3, a segment of no link,
    // link 1 again; figure 2: link 1 on the next line.
    canvas->SetTextLinkPaths({Piece(0, 0, 1, 1, 1), Piece(0, 0, 1, 1, 3)},
                             Underlines({{{0, 0, 10, 0, 1, 7},
                                          {10, 0, 20, 0, 1, 8},
                                          {20, 0, 30, 0, 3, 9},
                                          {30, 0, 40, 0, -1, 4},
                                          {40, 0, 50, 0, 1, 5}},
                                         {{0, 10, 10, 10, 1.5, 6}}}));
    ComPtr<IZKRMultiPath> lines;
    ASSERT_EQ(Query(nullptr, &lines, nullptr), S_OK);
    const std::vector<ComPtr<IZKRPath>> paths = PathsOf(lines.Get());
    ASSERT_THAT(paths, SizeIs(2));

    const std::vector<Figure> one = FiguresOf(paths[0].Get());
    // The first two segments join into one figure. Link 1 at 40 starts a new one, as links 3 and
    // -1 lie between, and so does the next line, whose link 1.5 truncates to 1. The segment of
    // link -1 appears nowhere.
    ASSERT_THAT(one, SizeIs(3));
    ExpectPoints(one[0], {{0, 0}, {10, 0}, {20, 0}});
    // The first point takes the value of the first segment, and each later point the value of the
    // segment that ends in it: 7 at 0, 7 at 10, 8 at 20.
    EXPECT_THAT(one[0].values, ElementsAre(7, 7, 8));
    ExpectPoints(one[1], {{40, 0}, {50, 0}});
    EXPECT_THAT(one[1].values, ElementsAre(5, 5));
    ExpectPoints(one[2], {{0, 10}, {10, 10}});
    EXPECT_THAT(one[2].values, ElementsAre(6, 6));

    const std::vector<Figure> three = FiguresOf(paths[1].Get());
    ASSERT_THAT(three, SizeIs(1));
    ExpectPoints(three[0], {{20, 0}, {30, 0}});
    EXPECT_THAT(three[0].values, ElementsAre(9, 9));
}

TEST_F(TextPainterLinkBoundaryTest, AreaTextTurnsPiecesAndUnderlinesWithIt) {
    // A triangle is area text; turned by a quarter about the centre (20, 20)
    // of its bounds, (x, y) goes to (40 - y, x). Unturned, nothing moves.
    struct Case {
        const char* name;
        double rotation;
        // Worked through for the turn: the piece (1, 10)-(3, 11) gets x from 40 - 11 = 29 to 40 -
        // 10 = 30 and y from 1 to 3. The underline from (1, 0) to (11, 0) becomes (40, 1) to (40,
        // 11).
        DRect piece;
        DPoint start, end;
        int transforms;  // of the paths the query makes
    } cases[] = {
        {"turned", M_PI / 2, DRect(29, 1, 30, 3), {40, 1}, {40, 11}, 1},
        {"unturned", 0.0, DRect(1, 10, 3, 11), {1, 0}, {11, 0}, 0},
    };
    ComPtr<IZKRPath> triangle = Triangle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P()->put_Rotation(c.rotation);
        canvas->SetTextLinkPaths({Piece(1, 10, 3, 11, 0)}, Underlines({{{1, 0, 11, 0, 0, 0}}}));
        ComPtr<IZKRMultiPath> boundaries, lines;
        // New counters for each case, so the turned case does not add to the unturned one.
        auto made = std::make_shared<zolt::test::FailingPath::Failures>();
        {
            // The override holds only for this block. The triangle, the pieces and the canvas's
            // underline path were made before it, so a transform of those is not counted.
            zolt::test::ScopedClassOverride paths(CLSID_ZKRPath,
                                                  zolt::test::FailingPath::Creator(made));
            ASSERT_EQ(Query(&boundaries, &lines, nullptr, triangle.Get()), S_OK);
        }
        // The identity is no turn: the underline path is not transformed.
        EXPECT_EQ(made->calls["Transform"], c.transforms);
        const std::vector<ComPtr<IZKRPath>> links = PathsOf(boundaries.Get());
        ASSERT_THAT(links, SizeIs(1));
        DRect bounds;
        links[0]->QueryBounds(&bounds);
        ExpectRect(bounds, c.piece.xmin, c.piece.ymin, c.piece.xmax, c.piece.ymax);
        const std::vector<ComPtr<IZKRPath>> underlines = PathsOf(lines.Get());
        ASSERT_THAT(underlines, SizeIs(1));
        const std::vector<Figure> figures = FiguresOf(underlines[0].Get());
        ASSERT_THAT(figures, SizeIs(1));
        ExpectPoints(figures[0], {c.start, c.end});
    }
}

TEST_F(TextPainterLinkBoundaryTest, WithoutResultsTheTextIsStillLaidOut) {
    canvas->ClearCalls();
    // Leaving out all results is no shortcut: the query still does the layout and asks for the
    // link pieces. Only the underline path is not requested, hence the null in the recorded call.
    ASSERT_EQ(Query(nullptr, nullptr, nullptr), S_OK);
    EXPECT_THAT(canvas->CallsOf({"SetTextInBox", "GetTextLinkPathEnum"}),
                ElementsAre("SetTextInBox(text, 100, 50, 0)", "GetTextLinkPathEnum(0, 0, null)"));
}

TEST_F(TextPainterLinkBoundaryTest, NoPieceOfALinkAnswersFalse) {
    // One round has no pieces, the other only negative ones; -2.5 truncates to -2 and is skipped
    // like -1. The underline of link 0 does not help in either round.
    for (const std::vector<ComPtr<IZKRPath>>& pieces :
         {std::vector<ComPtr<IZKRPath>>{}, {Piece(0, 0, 1, 1, -1), Piece(0, 0, 1, 1, -2.5)}}) {
        canvas->SetTextLinkPaths(pieces, Underlines({{{0, 0, 10, 0, 0, 0}}}));
        ComPtr<IZKRMultiPath> boundaries, lines;
        zolt::SafeArrayPtr targets;
        EXPECT_EQ(Query(&boundaries, &lines, &targets), S_FALSE) << pieces.size();
        EXPECT_FALSE(boundaries || lines || targets.Get());
    }
}

TEST_F(TextPainterLinkBoundaryTest, ArgumentsAndCanvasFailures) {
    ComPtr<IZKRPath> box = Rectangle(0, 0, 100, 50);
    ExpectReport("piCanvas");
    EXPECT_EQ(P()->QueryLinkBoundaries(nullptr, box.Get(), zoltGeometryPolygon, nullptr, nullptr,
                                       nullptr),
              E_POINTER);
    ExpectReport("piGeometry");
    EXPECT_EQ(P()->QueryLinkBoundaries(canvas.Get(), nullptr, zoltGeometryPolygon, nullptr, nullptr,
                                       nullptr),
              E_POINTER);

    for (const char* call : {"PushGraphicState", "SetTextInBox", "GetTextLinkPathEnum"}) {
        SCOPED_TRACE(call);
        // The next call of this name fails, and the query has to pass its code on unchanged.
        // TearDown then shows that the canvas was left in order at each of these three points.
        canvas->FailCall(call, 1, E_ACCESSDENIED);
        ComPtr<IZKRMultiPath> boundaries;
        EXPECT_EQ(Query(&boundaries, nullptr, nullptr), E_ACCESSDENIED);
        EXPECT_FALSE(boundaries);
    }
    // A layout without room has nothing to ask for links.
    Area(painter.Get())->put_AreaValue1(50.0);
    ComPtr<IZKRMultiPath> boundaries;
    EXPECT_EQ(Query(&boundaries, nullptr, nullptr), E_FAIL);
    // The single call is the one made to fail in the loop, since failed calls are recorded too.
    // The rounds that failed earlier and the layout without room never got as far.
    EXPECT_THAT(canvas->CallsOf({"GetTextLinkPathEnum"}), SizeIs(1));
}

// Counts the creations of one engine class and fails the chosen one.
class CountingClass {
public:
    template <class Make>
    CountingClass(const CLSID& clsid, Make make)
        : m_override(clsid, [this, make](REFIID iid, void** ppv) -> HRESULT {
              // Counting comes before the comparison, so the first creation is number 1 and a
              // setting of -1 never matches. Only the chosen creation fails; those after it
              // succeed again.
              if (++m_made == m_failAt)
                  return E_OUTOFMEMORY;
              return make(iid, ppv);
          }) {}
    int Made() const { return m_made; }
    // Restarts the count, so nth is relative to the next creation. Read Made before calling this,
    // as the old count is lost.
    void FailAt(int nth) {
        m_made = 0;
        m_failAt = nth;
    }

private:
    int m_made = 0;
    int m_failAt = -1;
    // Declared last, so the counters are ready before the override can call the lambda, and the
    // override goes before they do. The lambda keeps a pointer to this object, which therefore
    // must stay where it is.
    zolt::test::ScopedClassOverride m_override;
};

// Makes the path through its own Create and not by class id, which would lead back into the
// override. The local pointer drops its reference on return, leaving the caller with the one from
// QueryInterface.
HRESULT MakePath(REFIID iid, void** ppv) {
    ComPtr<IZKRPath> path;
    const HRESULT hr = zolt::engine::PathObject::Create(nullptr, path.Put());
    return FAILED(hr) ? hr : path->QueryInterface(iid, ppv);
}

HRESULT MakeMultiPath(REFIID iid, void** ppv) {
    ComPtr<IZKRMultiPath> multi;
    const HRESULT hr = zolt::engine::MultiPathObject::Create(nullptr, multi.Put());
    return FAILED(hr) ? hr : multi->QueryInterface(iid, ppv);
}

TEST_F(TextPainterLinkBoundaryTest, AFailureAfterTheFirstResultsHandsNothingOut) {
    // The last path made is the underline path of link 0, the last
    // multipath the lines; the link paths and the boundaries come before.
    canvas->SetTextLinkPaths({Piece(0, 0, 1, 1, 0)}, Underlines({{{0, 0, 10, 0, 0, 0}}}));
    // The counters start after the canvas has its pieces and underlines, so the paths made for
    // those are not in the count.
    CountingClass paths(CLSID_ZKRPath, MakePath);
    CountingClass multipaths(CLSID_ZKRMultiPath, MakeMultiPath);
    {
        ComPtr<IZKRMultiPath> boundaries, lines;
        zolt::SafeArrayPtr targets;
        ASSERT_EQ(Query(&boundaries, &lines, &targets), S_OK);
        ASSERT_TRUE(boundaries && lines && targets.Get());
    }
    const int pathCount = paths.Made();
    const int multiPathCount = multipaths.Made();
    ASSERT_GE(pathCount, 2);
    ASSERT_GE(multiPathCount, 2);

    struct Case {
        const char* name;
        // A reference, because FailAt must act on the counter that the installed override uses.
        CountingClass& failing;
        int nth;
    } cases[] = {
        {"an underline path", paths, pathCount},
        {"the lines", multipaths, multiPathCount},
        {"a link path", paths, pathCount - 1},
        {"the boundaries", multipaths, multiPathCount - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both counters are reset, as the round before may have armed the other class.
        paths.FailAt(-1);
        multipaths.FailAt(-1);
        c.failing.FailAt(c.nth);
        ComPtr<IZKRMultiPath> boundaries, lines;
        zolt::SafeArrayPtr targets;
        EXPECT_EQ(Query(&boundaries, &lines, &targets), E_OUTOFMEMORY);
        // Whichever object fails, the results finished before it are not handed over: when the
        // lines fail, the boundaries already exist but the caller still gets null.
        EXPECT_FALSE(boundaries);
        EXPECT_FALSE(lines);
        EXPECT_FALSE(targets.Get());
    }
}

TEST_F(TextPainterLinkBoundaryTest, AnUnderlinePathWithoutCursorHandsNothingOut) {
    // The boundaries and targets are made before the underlines are read.
    auto failures = std::make_shared<zolt::test::FailingPath::Failures>();
    // The wrapper fails only the call named here and passes back this code; it also counts the
    // calls, which the checks below rely on.
    failures->names = {"Query41"};
    failures->code = E_ACCESSDENIED;
    const ComPtr<IZKRPath> underlines(
        MakeComObject<zolt::test::FailingPath>(Underlines({{{0, 0, 10, 0, 0, 0}}}), failures)
            .Get());
    canvas->SetTextLinkPaths({Piece(0, 0, 1, 1, 0)}, underlines);
    ComPtr<IZKRMultiPath> boundaries, lines;
    zolt::SafeArrayPtr targets;
    EXPECT_EQ(Query(&boundaries, &lines, &targets), E_ACCESSDENIED);
    // One call, then the query gives up: it does not try the cursor a second time.
    EXPECT_EQ(failures->calls["Query41"], 1);
    EXPECT_FALSE(boundaries);
    EXPECT_FALSE(lines);
    EXPECT_FALSE(targets.Get());

    // Without lines asked for, the underline path is not read at all.
    EXPECT_EQ(Query(&boundaries, nullptr, &targets), S_OK);
    EXPECT_EQ(failures->calls["Query41"], 1);
    EXPECT_TRUE(boundaries && targets.Get());
}

}  // namespace
