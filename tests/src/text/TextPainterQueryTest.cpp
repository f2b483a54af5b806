// The painter's queries on its laid out text: the text path enumerator
// (turned area text, completeness) and the bounds (the estimate, the
// background laid around it or standing alone); the frame left tidy.
//
// "Hello" at size 10 measures 30 x 10.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TextPainterTestSupport.h"
#include "engine/background/ReferenceBackground.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "symbols/ConvertToFiguronWrapper.h"
#include "symbols/SolidFillSymbols.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture built around one fresh painter showing "Hello", a canvas that logs the calls it receives
// and the engine that builds the geometry. A test scripts the canvas first (text paths, drawn or
// not, a call that is to fail), runs one of the painter's queries and then checks both the answer
// and the log. The log shows which layout passes ran, which the answer alone can't tell. The
// checks for a tidy canvas sit in TearDown, so they apply to the tests here without being repeated
// in them.
class TextPainterQueryTest : public ZKRTest::TextPainterTest {
protected:
    // The engine is taken from the canvas, so the canvas has to exist first.
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
        canvas = ZKR::ReferenceCanvas::Create();
        canvas->get_Engine(engine.Put());
        SetText(painter.Get(), u"Hello");
    }
    // The canvas is checked while it is still held; then the references go, the canvas last,
    // before the base fixture takes down its own state. A query that leaves a bracket open or a
    // current text set thus fails its test here even when its answer was right.
    void TearDown() override {
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_FALSE(canvas->HasCurrentText());
        painter = nullptr;
        engine = nullptr;
        canvas = nullptr;
        TextPainterTest::TearDown();
    }
    // Builds a multipoint with a single point, which serves as the anchor of point text and goes
    // with zoltGeometryMultipoint.
    ComPtr<IZKRMultiPoint> Point(double x, double y) {
        ComPtr<IZKRMultiPoint> mp;
        engine->CreateMultiPoint(mp.Put());
        const Trelmar::DPoint p{x, y};
        mp->Query26(&p, 1);
        return mp;
    }
    ComPtr<IZKRPath> Rectangle(double x0, double y0, double x1, double y1) {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        const Trelmar::DRect r(x0, y0, x1, y1);
        path->Query74(&r);
        return path;
    }
    ComPtr<IZKRPath> Segment(double x0, double y0, double x1, double y1) {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        path->MoveToXY(x0, y0);
        path->LineToXY(x1, y1);
        return path;
    }
    // Asks for the enumerator with the hit test purpose, which shows in the canvas log as a last
    // argument of 3. The caller's SHORT is handed through as it is, so a value set beforehand
    // reveals whether the query wrote it.
    HRESULT Paths(IZKRGeometry* geometry, zoltGeometryType type, SHORT& complete,
                  ComPtr<IZKRTextPathEnum>& paths) {
        return P()->GetTextPathEnum(canvas.Get(), geometry, type, zoltZKRTextPathHitTest, &complete,
                                    paths.Put());
    }
    // Hits the point (x, y) with the glyph (5, 12)-(24, 16) as the text's
    // only path, laid out as point text at (10, 20); along a line at y = 12
    // its two halves (5, 12)-(14, 16) and (20, 12)-(24, 16).
    HRESULT Hit(double x, double y, double tolerance, SHORT& hit, bool line = false) {
        glyph = Rectangle(5, 12, 24, 16);
        if (line)
            canvas->SetTextPaths({Rectangle(5, 12, 14, 16), Rectangle(20, 12, 24, 16)});
        else
            canvas->SetTextPaths({glyph});
        // Both anchors are built whichever is used, and as locals they hold their geometry until
        // the query has returned.
        ComPtr<IZKRMultiPoint> at = Point(10, 20);
        ComPtr<IZKRPath> baseline = Segment(0, 12, 100, 12);
        Trelmar::DPoint p{x, y};
        // 7 is neither of the two answers, 0 and -1, so an output left unwritten can't pass for
        // one.
        hit = 7;
        // Drops what the set-up logged, so that GlyphEnumerations counts the passes of this one
        // hit test.
        canvas->ClearCalls();
        return P()->HitTest(&p, tolerance, canvas.Get(),
                            line ? static_cast<IZKRGeometry*>(baseline.Get()) : at.Get(),
                            line ? zoltGeometryPolyline : zoltGeometryMultipoint, &hit);
    }
    // Picks the glyph passes of a hit test out of the log by their last argument 3. The passes
    // that measure the estimate end in 0 or 2: "GetTextPathEnum(0, 0, 2)" is dropped,
    // "GetTextPathEnum(10, 0, 3)" is kept whatever its offsets.
    std::vector<std::string> GlyphEnumerations() {
        std::vector<std::string> out;
        for (const std::string& line : canvas->CallsOf({"GetTextPathEnum"}))
            if (line.find(", 3)") != std::string::npos)
                out.push_back(line);
        return out;
    }
    // Sets the colour and both offsets of the shadow. The colour is the same for every caller; the
    // expected numbers depend on the offsets alone.
    void SetShadow(double x, double y) {
        ComPtr<IZKRColor> color;
        ZKR::CreateRGBColor8(0, 0, 0, 255, color.Put());
        P()->putref_GlyphShadowColor(color.Get());
        P()->put_GlyphShadowOffsetX(x);
        P()->put_GlyphShadowOffsetY(y);
    }
    // The glyph rectangle last built by Hit or Intersect. Some tests declare a local of the same
    // name, which hides this one.
    ComPtr<IZKRPath> glyph;
    IZKRTextPainter* P() { return Itf(painter.Get()); }
    // Compares within 1e-9 because bounds mapped through a turn can carry rounding from the sine
    // and cosine. The turned path tests compare exactly instead, and do not use this helper.
    static void ExpectRect(const Trelmar::DRect& r, double x0, double y0, double x1, double y1) {
        EXPECT_NEAR(r.xmin, x0, 1e-9);
        EXPECT_NEAR(r.ymin, y0, 1e-9);
        EXPECT_NEAR(r.xmax, x1, 1e-9);
        EXPECT_NEAR(r.ymax, y1, 1e-9);
    }

    // Asks for the bounds of point text. The bounds type comes as a plain number and is cast, so a
    // test can pass a value such as 1 and look for that number in the background's log.
    HRESULT Bounds(IZKRGeometry* geometry, Trelmar::DRect& out, LONG boundsType = 0) {
        return P()->QueryBounds(canvas.Get(), geometry, zoltGeometryMultipoint,
                                zoltZKRBoundsType(boundsType), &out);
    }

    // Painter, canvas and engine are shared by a test's steps: a setting made on the painter or
    // the canvas lasts until the test changes it or ends.
    ComPtr<ZKR::ZKRTextPainter> painter;
    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKREngine> engine;
};

TEST_F(TextPainterQueryTest, WithoutBackgroundTheBoundsAreTheBareEstimate) {
    // Point text at (10, 20): the baseline starts at the point, the 30 x 10
    // extent rises above it.
    ComPtr<IZKRMultiPoint> at = Point(10, 20);
    Trelmar::DRect b;
    ASSERT_EQ(Bounds(at.Get(), b), S_OK);
    ExpectRect(b, 10, 10, 40, 20);

    // Turned by 90 degrees the estimate stays in the text's own frame: the
    // answer is the rectangle a background would be given, not its image.
    P()->put_Rotation(M_PI / 2);
    // From here b holds the turned estimate, no longer the one checked above; the background's
    // argument is compared with it below.
    ASSERT_EQ(Bounds(at.Get(), b), S_OK);
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    P()->putref_Background(background.Get());
    Trelmar::DRect around;
    ASSERT_EQ(Bounds(at.Get(), around), S_OK);
    const std::vector<std::string> asked = background->CallsOf({"QueryBounds"});
    ASSERT_EQ(asked.size(), 1u);
    char rect[64];
    // The estimate is printed the way the log shows a rectangle, here as {10 20 20 50}. %g keeps
    // six significant digits, which hides rounding left by the turn, and four such numbers with
    // their braces fit in 64 characters.
    std::snprintf(rect, sizeof rect, "{%g %g %g %g}", b.xmin, b.ymin, b.xmax, b.ymax);
    EXPECT_NE(asked[0].find(rect), std::string::npos) << asked[0] << " " << rect;
    // The turned estimate is 30 high, while its image under the text transformation is only 10
    // high, so equal heights would mean that the mapping was left out.
    EXPECT_NE(b.ymax - b.ymin, around.ymax - around.ymin) << "the background's answer is mapped";
}

TEST_F(TextPainterQueryTest, ABackgroundLaidAroundIsUnitedWithTheMappedEstimate) {
    // Turned by 90 degrees the estimate is (10, 20)-(20, 50) and the text
    // transformation maps (x, y) to (50 - y, x + 20): the estimate's image is
    // (0, 30)-(30, 40). The background grows the estimate by its margins
    // (left, top, right, bottom) before the same mapping.
    struct Case {
        const char* name;
        // Top and bottom count with y upwards: on the estimate (10, 20)-(20, 50) a bottom margin
        // of 4 lowers ymin to 16 and a top margin of 2 raises ymax to 52, while left 1 and right 3
        // give x from 9 to 23.
        double left, top, right, bottom;
        double x0, y0, x1, y1;
    } cases[] = {
        // (9, 16)-(23, 52) maps to (-2, 29)-(34, 43), which holds the text.
        {"growing", 1, 2, 3, 4, -2, 29, 34, 43},
        // (10, 20)-(15, 50) maps to (0, 30)-(30, 35): the text's image is
        // the larger side of the union.
        {"shrinking", 0, 0, -5, 0, 0, 30, 30, 40},
    };
    ComPtr<IZKRMultiPoint> at = Point(10, 20);
    P()->put_Rotation(M_PI / 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new background for each case starts with an empty log, so the count of one QueryBounds
        // call below holds for this case alone. Setting it on the painter replaces the one before.
        ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
        ASSERT_TRUE(background->SetMargins(c.left, c.top, c.right, c.bottom));
        P()->putref_Background(background.Get());
        Trelmar::DRect b;
        // A bounds type of 1 differs from the helper's default 0, so finding it in the log proves
        // that it came from the caller.
        ASSERT_EQ(Bounds(at.Get(), b, 1), S_OK);
        ExpectRect(b, c.x0, c.y0, c.x1, c.y1);
        const std::vector<std::string> asked = background->CallsOf({"QueryBounds"});
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find(", 1)"), std::string::npos) << "the bounds type is handed on";
    }
}

TEST_F(TextPainterQueryTest, AStandaloneBackgroundAnswersAlone) {
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    ASSERT_TRUE(background->SetMargins(1, 2, 3, 4));
    // This switch makes the background stand alone: it is laid out on the geometry itself instead
    // of around the text's estimate.
    background->SetHandlesText(true);
    P()->putref_Background(background.Get());
    P()->put_Rotation(M_PI / 2);
    ComPtr<IZKRMultiPoint> at = Point(10, 20);
    Trelmar::DRect b;
    ASSERT_EQ(Bounds(at.Get(), b), S_OK);
    // The point grown by the margins, unmapped: no text estimate in it.
    ExpectRect(b, 9, 16, 13, 22);
    const std::vector<std::string> asked = background->CallsOf({"QueryBounds"});
    ASSERT_EQ(asked.size(), 1u);
    // The background is handed the identity although the painter is turned by 90 degrees.
    EXPECT_NE(asked[0].find("[1 0 0; 0 1 0]"), std::string::npos) << asked[0];

    // Arms the failure for the next QueryBounds call; the painter must hand the background's error
    // back rather than fall back to the text.
    background->FailCall("QueryBounds", 1, E_OUTOFMEMORY);
    EXPECT_EQ(Bounds(at.Get(), b), E_OUTOFMEMORY);
}

TEST_F(TextPainterQueryTest, AnEmptyTextNeverAsksABackgroundLaidAround) {
    // The same empty text is measured twice, first without and then with a background. Margins of
    // 5 would show in the second answer if the background had any part in it.
    SetText(painter.Get(), u"");
    ComPtr<IZKRMultiPoint> at = Point(10, 20);
    Trelmar::DRect bare;
    ASSERT_EQ(Bounds(at.Get(), bare), S_OK);
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    ASSERT_TRUE(background->SetMargins(5, 5, 5, 5));
    P()->putref_Background(background.Get());
    Trelmar::DRect b;
    ASSERT_EQ(Bounds(at.Get(), b), S_OK);
    EXPECT_THAT(background->CallsOf({"QueryBounds", "SetHighlights"}), IsEmpty());
    // The test leaves open whether an empty text has empty bounds; it asks only that the
    // background changes nothing. Coordinates are compared just when the rectangle is not empty.
    EXPECT_EQ(b.IsEmpty(), bare.IsEmpty());
    if (!bare.IsEmpty())
        ExpectRect(b, bare.xmin, bare.ymin, bare.xmax, bare.ymax);
}

TEST_F(TextPainterQueryTest, MissingInputsAnswerBeforeAnyLayout) {
    ComPtr<IZKRMultiPoint> at = Point(10, 20);
    canvas->ClearCalls();
    // The output starts as a unit rectangle, so finding it empty afterwards proves that the query
    // reset it even though it had nothing to measure.
    Trelmar::DRect b(0, 0, 1, 1);
    EXPECT_EQ(P()->QueryBounds(canvas.Get(), at.Get(), zoltGeometryNull, zoltZKRBoundsType{0}, &b),
              S_FALSE);
    EXPECT_TRUE(b.IsEmpty());
    b = Trelmar::DRect(0, 0, 1, 1);
    EXPECT_EQ(
        P()->QueryBounds(canvas.Get(), nullptr, zoltGeometryMultipoint, zoltZKRBoundsType{0}, &b),
        S_FALSE);
    EXPECT_TRUE(b.IsEmpty());
    // The log was cleared before the two calls above, so neither the null type nor the null
    // geometry got as far as the canvas.
    EXPECT_THAT(canvas->Calls(), IsEmpty());

    // A missing geometry is a quiet S_FALSE, but a missing canvas or output is a reported
    // E_POINTER. The expected report has to be announced before the call that raises it.
    ExpectReport("piCanvas");
    EXPECT_EQ(P()->QueryBounds(nullptr, at.Get(), zoltGeometryMultipoint, zoltZKRBoundsType{0}, &b),
              E_POINTER);
    ExpectReport("bounds");
    EXPECT_EQ(P()->QueryBounds(canvas.Get(), at.Get(), zoltGeometryMultipoint, zoltZKRBoundsType{0},
                               nullptr),
              E_POINTER);
}

TEST_F(TextPainterQueryTest, DefaultBoundsAskForBoundsTypeZero) {
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    P()->putref_Background(background.Get());
    ComPtr<IZKRMultiPoint> at = Point(10, 20);
    Trelmar::DRect b;
    // The 7 passed here must not turn up as the background's bounds type, which is checked to be 0
    // below. The background has no margins set, so the rectangle equals the bare estimate.
    ASSERT_EQ(P()->QueryDefaultBounds(canvas.Get(), at.Get(), zoltGeometryMultipoint, 7, &b), S_OK);
    ExpectRect(b, 10, 10, 40, 20);
    const std::vector<std::string> asked = background->CallsOf({"QueryBounds"});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(", 0)"), std::string::npos) << asked[0];
}

TEST_F(TextPainterQueryTest, APointIsMeasuredByItsGlyphsAlone) {
    // A geometry of type point is estimated from the glyph pass (options 0)
    // only; any other type from the cells (options 2) and the glyphs. The
    // outline then enumerates its glyphs with options 2.
    ComPtr<IZKRMultiPoint> at = Point(10, 20);
    ComPtr<IZKRMultiPath> outline;
    engine->CreateMultiPath(outline.Put());
    // Each case lists the whole sequence of enumerations, in order, for both queries. The
    // outline's list is the list of the bounds with one more pass at the end, because the outline
    // measures the text before it collects the glyphs.
    struct Case {
        zoltGeometryType type;
        std::vector<std::string> bounds;
        std::vector<std::string> outline;
    } cases[] = {
        {zoltGeometryPoint,
         {"GetTextPathEnum(0, 0, 0)"},
         {"GetTextPathEnum(0, 0, 0)", "GetTextPathEnum(0, 0, 2)"}},
        {zoltGeometryMultipoint,
         {"GetTextPathEnum(0, 0, 2)", "GetTextPathEnum(0, 0, 0)"},
         {"GetTextPathEnum(0, 0, 2)", "GetTextPathEnum(0, 0, 0)", "GetTextPathEnum(0, 0, 2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        Trelmar::DRect b;
        canvas->ClearCalls();
        // The geometry is the same multipoint in both cases, so it is the type argument alone that
        // selects the passes.
        ASSERT_EQ(P()->QueryBounds(canvas.Get(), at.Get(), c.type, zoltZKRBoundsType{0}, &b), S_OK);
        EXPECT_EQ(canvas->CallsOf({"GetTextPathEnum"}), c.bounds);
        // Both queries log under the same name, so the log is emptied between them.
        canvas->ClearCalls();
        ASSERT_EQ(P()->QueryOutline(outline.Get(), canvas.Get(), at.Get(), c.type, nullptr), S_OK);
        EXPECT_EQ(canvas->CallsOf({"GetTextPathEnum"}), c.outline);
    }
}

// For each kind of text a first run without failures records which canvas calls the query makes;
// then the query is repeated once for each recorded name with that call failing. The list follows
// the painter by itself: a canvas call added to the query is tested without a change here.
TEST_F(TextPainterQueryTest, EveryFailingCanvasCallLeavesTheCanvasTidy) {
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    P()->putref_Background(background.Get());
    // With the text scope in use the query also has a scope to open and close, one more bracket
    // that a failure could leave open.
    canvas->SetUseTextScope(VARIANT_TRUE);
    ComPtr<IZKRMultiPoint> at = Point(10, 20);
    ComPtr<IZKRPath> box = Rectangle(0, 0, 100, 50);
    struct Road {
        const char* name;
        IZKRGeometry* geometry;
        zoltGeometryType type;
    } roads[] = {{"point", at.Get(), zoltGeometryMultipoint},
                 {"box", box.Get(), zoltGeometryPolygon}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        canvas->ClearCalls();
        Trelmar::DRect b;
        ASSERT_EQ(
            P()->QueryBounds(canvas.Get(), road.geometry, road.type, zoltZKRBoundsType{0}, &b),
            S_OK);
        ASSERT_FALSE(b.IsEmpty());
        std::vector<std::string> names;
        for (const std::string& line : canvas->Calls()) {
            // A logged line is the call's name followed by its arguments in brackets, so
            // "GetTextPathEnum(0, 0, 2)" gives "GetTextPathEnum".
            const std::string name = line.substr(0, line.find('('));
            // A close that fails has no effect: what it closes stays open.
            const bool close =
                name == "EndTextScope" || name == "ClearCurrentText" || name == "PopGraphicState";
            // A name is kept once however often it was called, as only its first call is made to
            // fail. Names with a dot in them are left out.
            if (!close && name.find('.') == std::string::npos &&
                std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        // Guards the loop below, which would pass without testing anything if the list came out
        // empty or nearly so.
        ASSERT_GT(names.size(), 3u) << testing::PrintToString(canvas->Calls());
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            canvas->FailCall(name, 1, E_FAIL);
            // The result is ignored on purpose: whether the query gives up or carries on after the
            // failure, the canvas has to be left closed and without a current text.
            P()->QueryBounds(canvas.Get(), road.geometry, road.type, zoltZKRBoundsType{0}, &b);
            EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
            EXPECT_FALSE(canvas->HasCurrentText());
            canvas->ClearCalls();
        }
    }
}

TEST_F(TextPainterQueryTest, TurnedAreaTextPathsAreTurnedExactlyAboutTheAreasCentre) {
    // A rectangle turned past the threshold is area text; its centre is the
    // origin, and a quarter turn maps (x, y) to (-y, x). An unsnapped cosine
    // would leave 60 cos(pi / 2) in the first x.
    ComPtr<IZKRPath> area = Rectangle(-50, -25, 50, 25);
    // The turn takes (60, 0) to (0, 60) and (70, 10) to (-10, 70), which are the four values
    // expected below.
    ComPtr<IZKRPath> glyph = Segment(60, 0, 70, 10);
    canvas->SetTextPaths({glyph});
    P()->put_Rotation(M_PI / 2);
    SHORT complete = 0;
    ComPtr<IZKRTextPathEnum> paths;
    ASSERT_EQ(Paths(area.Get(), zoltGeometryPolygon, complete, paths), S_OK);
    ASSERT_TRUE(paths);
    EXPECT_EQ(complete, VARIANT_TRUE);
    EXPECT_THAT(canvas->CallsOf({"GetTextPathEnum"}), ElementsAre("GetTextPathEnum(0, 0, 3)"));
    // The caller walks the turned paths from the start.
    ComPtr<IZKRPath> first;
    ASSERT_EQ(paths->Next(first.Put(), nullptr), S_OK);
    // The enumerator hands out the very path object given to the canvas, so the turn changes the
    // vertices in place and makes no copy. The tests that read their own glyph after the query
    // rely on this.
    EXPECT_EQ(first.Get(), glyph.Get());
    Trelmar::DPoint p[2];
    ASSERT_EQ(first->QueryPoints(p, nullptr, 2), S_OK);
    // The comparison is exact: 60 cos(pi / 2) computed with an unsnapped cosine is around 4e-15,
    // which would pass a test with a tolerance.
    EXPECT_EQ(p[0].x, 0.0);
    EXPECT_EQ(p[0].y, 60.0);
    EXPECT_EQ(p[1].x, -10.0);
    EXPECT_EQ(p[1].y, 70.0);

    // Box text is not turned.
    ComPtr<IZKRPath> box = Rectangle(0, 0, 100, 50);
    ComPtr<IZKRPath> other = Segment(60, 25, 70, 20);
    canvas->SetTextPaths({other});
    P()->put_Rotation(0.0);
    // The enumerator of the turned text is released before the variable is used for the next
    // query.
    paths = nullptr;
    ASSERT_EQ(Paths(box.Get(), zoltGeometryPolygon, complete, paths), S_OK);
    ASSERT_EQ(other->QueryPoints(p, nullptr, 1), S_OK);
    EXPECT_EQ(p[0].x, 60.0);
    EXPECT_EQ(p[0].y, 25.0);
}

TEST_F(TextPainterQueryTest, TurnedAreaTextTurnsAboutTheCentreMovedByTheOffsets) {
    // The offsets move the area's bounds (-50, -25)-(50, 25) to (-46, -23)-
    // (54, 27): the quarter turn is about (4, 2), so (60, 0) goes to
    // (4 + 2, 2 + 56) and (70, 10) to (4 - 8, 2 + 66).
    ComPtr<IZKRPath> area = Rectangle(-50, -25, 50, 25);
    ComPtr<IZKRPath> glyph = Segment(60, 0, 70, 10);
    canvas->SetTextPaths({glyph});
    P()->put_Rotation(M_PI / 2);
    P()->put_OffsetX(4.0);
    P()->put_OffsetY(2.0);
    SHORT complete = 0;
    ComPtr<IZKRTextPathEnum> paths;
    ASSERT_EQ(Paths(area.Get(), zoltGeometryPolygon, complete, paths), S_OK);
    Trelmar::DPoint p[2];
    // The glyph is read directly, since it is turned in place. Seen from the centre (4, 2) its
    // start (60, 0) is (56, -2), which turns to (2, 56) and lands on (6, 58).
    ASSERT_EQ(glyph->QueryPoints(p, nullptr, 2), S_OK);
    EXPECT_EQ(p[0].x, 6.0);
    EXPECT_EQ(p[0].y, 58.0);
    EXPECT_EQ(p[1].x, -4.0);
    EXPECT_EQ(p[1].y, 68.0);
}

// The table changes one condition at a time: the text counts as incomplete only in a box or an
// area, with the marker switched on, with text left undrawn and with at least one path. Text along
// a line is reported complete even when it overflows.
TEST_F(TextPainterQueryTest, TheTextIsIncompleteOnlyWhenAnOverflowWouldBeMarked) {
    ComPtr<IZKRPath> box = Rectangle(0, 0, 100, 50);
    ComPtr<IZKRPath> line = Segment(0, 0, 100, 0);
    ComPtr<IZKRPath> glyph = Segment(1, 1, 2, 2);
    // No rectangle: area text.
    ComPtr<IZKRPath> area;
    engine->CreatePath(area.Put());
    area->MoveToXY(0, 0);
    area->LineToXY(100, 0);
    // This corner is at x = 90 instead of 100, which slants the right side and keeps the path from
    // being a rectangle.
    area->LineToXY(90, 50);
    area->LineToXY(0, 50);
    area->LineToXY(0, 0);
    struct Case {
        const char* name;
        IZKRGeometry* geometry;
        zoltGeometryType type;
        bool marker;
        VARIANT_BOOL drawn;
        bool paths;
        // The expected flag as a VARIANT_BOOL: -1 for complete, 0 for incomplete.
        SHORT complete;
    } cases[] = {
        {"box, overflowing", box.Get(), zoltGeometryPolygon, true, VARIANT_FALSE, true, 0},
        {"box, fitting", box.Get(), zoltGeometryPolygon, true, VARIANT_TRUE, true, -1},
        {"box, no marker", box.Get(), zoltGeometryPolygon, false, VARIANT_FALSE, true, -1},
        {"box, no paths", box.Get(), zoltGeometryPolygon, true, VARIANT_FALSE, false, -1},
        {"area, overflowing", area.Get(), zoltGeometryPolygon, true, VARIANT_FALSE, true, 0},
        {"line, overflowing", line.Get(), zoltGeometryPolyline, true, VARIANT_FALSE, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In this painter the property works as the switch for the overflow marker, whatever its
        // name suggests.
        P()->put_ShowLinkIcons(c.marker ? VARIANT_TRUE : VARIANT_FALSE);
        canvas->SetTextDrawn(c.drawn);
        if (c.paths)
            canvas->SetTextPaths({glyph});
        else
            canvas->SetTextPaths({});
        SHORT complete = 7;
        ComPtr<IZKRTextPathEnum> paths;
        ASSERT_EQ(Paths(c.geometry, c.type, complete, paths), S_OK);
        // An enumerator comes back in every case, including the one without paths; completeness is
        // told by the flag alone.
        EXPECT_TRUE(paths);
        EXPECT_EQ(complete, c.complete);
    }
}

TEST_F(TextPainterQueryTest, NoTextOrMissingArgumentsGiveNoEnumerator) {
    ComPtr<IZKRPath> box = Rectangle(0, 0, 100, 50);
    SHORT complete = 0;
    ComPtr<IZKRTextPathEnum> paths;
    // An inset that leaves no room.
    Area(painter.Get())->put_AreaValue1(60.0);
    // The turned box is laid out as area text, not as box text.
    P()->put_Rotation(M_PI / 4);
    EXPECT_EQ(Paths(box.Get(), zoltGeometryPolygon, complete, paths), E_FAIL);
    EXPECT_FALSE(paths);
    EXPECT_THAT(canvas->CallsOf({"GetTextPathEnum"}), IsEmpty());

    canvas->ClearCalls();
    // A raw pointer lets the output argument itself be varied. A null geometry, a null type and a
    // null output all give a plain E_FAIL, whereas the null canvas further down is reported and
    // gives E_POINTER.
    IZKRTextPathEnum* raw = nullptr;
    EXPECT_EQ(P()->GetTextPathEnum(canvas.Get(), nullptr, zoltGeometryPolygon,
                                   zoltZKRTextPathHitTest, &complete, &raw),
              E_FAIL);
    EXPECT_EQ(P()->GetTextPathEnum(canvas.Get(), box.Get(), zoltGeometryNull,
                                   zoltZKRTextPathHitTest, &complete, &raw),
              E_FAIL);
    EXPECT_EQ(P()->GetTextPathEnum(canvas.Get(), box.Get(), zoltGeometryPolygon,
                                   zoltZKRTextPathHitTest, nullptr, &raw),
              E_FAIL);
    EXPECT_EQ(P()->GetTextPathEnum(canvas.Get(), box.Get(), zoltGeometryPolygon,
                                   zoltZKRTextPathHitTest, &complete, nullptr),
              E_FAIL);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    ExpectReport("piCanvas");
    EXPECT_EQ(P()->GetTextPathEnum(nullptr, box.Get(), zoltGeometryPolygon, zoltZKRTextPathHitTest,
                                   &complete, &raw),
              E_POINTER);

    // A failing enumeration is handed back after the clean-up.
    Area(painter.Get())->put_AreaValue1(0.0);
    // The layout has room again and reaches the enumeration, which then fails. The painter must
    // return that same error and no enumerator, and TearDown checks that it closed what it had
    // opened.
    canvas->FailCall("GetTextPathEnum", 1, E_OUTOFMEMORY);
    EXPECT_EQ(Paths(box.Get(), zoltGeometryPolygon, complete, paths), E_OUTOFMEMORY);
    EXPECT_FALSE(paths);
}

TEST_F(TextPainterQueryTest, AGlyphIsHitOnlyInsideTheEstimate) {
    struct Case {
        const char* name;
        double x, y, tolerance;
        HRESULT result;
        SHORT hit;
        // The number of glyph passes tells which test turned the point away: 0 means that the
        // estimate did and no glyph was fetched, 1 means that the glyphs were looked at. Both
        // kinds of miss give the same S_FALSE and 0.
        size_t enumerations;
    } cases[] = {
        {"inside the glyph", 22, 14, 0, S_OK, -1, 1},
        {"on its edge", 24, 14, 0, S_OK, -1, 1},
        // Within the tolerance of the glyph, but left of the estimate.
        {"just outside the estimate", 4.5, 14, 1, S_FALSE, 0, 0},
        // Within the tolerance of the glyph, but outside its box.
        {"beside the glyph", 24.5, 14, 1, S_FALSE, 0, 1},
        {"far off", 30, 30, 0, S_FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SHORT hit = 0;
        EXPECT_EQ(Hit(c.x, c.y, c.tolerance, hit), c.result);
        EXPECT_EQ(hit, c.hit);
        EXPECT_EQ(GlyphEnumerations().size(), c.enumerations);
    }
}

TEST_F(TextPainterQueryTest, AHaloWidensTheGlyphTestByItsSize) {
    ComPtr<IZKRPaintSymbol> halo;
    ASSERT_EQ(ZKR::CreateSolidFillSymbol8(255, 255, 255, 255, halo.Put()), S_OK);
    P()->putref_HaloSymbol(halo.Get());
    // The halo size adds to the tolerance and also to the glyph's box: with a tolerance of 1 the
    // distance may be up to 4, but the box reaches only from 24 to 27.
    P()->put_HaloSize(3.0);
    // 2.5 right of the glyph: beyond the tolerance 1, within 1 + 3, and in
    // the box grown by 3.
    SHORT hit = 0;
    EXPECT_EQ(Hit(26.5, 14, 1.0, hit), S_OK);
    EXPECT_EQ(hit, -1);
    // 3.5 right: within the tolerance 4, but the box grows by 3 only.
    EXPECT_EQ(Hit(27.5, 14, 1.0, hit), S_FALSE);
    // The point at 27.5 did get past the estimate, so it is the glyph's grown box that rejects it.
    EXPECT_EQ(GlyphEnumerations().size(), 1u);
    // With a size of 0 the symbol is still set but widens nothing, so 26.5 lies beyond the glyph's
    // edge at 24 again.
    P()->put_HaloSize(0.0);
    EXPECT_EQ(Hit(26.5, 14, 1.0, hit), S_FALSE);
}

TEST_F(TextPainterQueryTest, AShadowIsHitThroughTheMovedPointOrASecondPass) {
    SetShadow(10, 0);
    // The shadow copy covers (15, 12)-(34, 16).
    SHORT hit = 0;
    // Moving the point back by the shadow's offset, from 30 to 20, puts it inside the glyph, so
    // the paths just fetched serve for the shadow too.
    EXPECT_EQ(Hit(30, 14, 0, hit), S_OK);
    EXPECT_EQ(hit, -1);
    EXPECT_EQ(GlyphEnumerations().size(), 1u) << "point text: one pass";

    // Along a line the shadow is a second enumeration at the offsets; these
    // test paths do not move with it, so the gap between them stays a miss.
    EXPECT_EQ(Hit(17, 14, 0, hit, true), S_FALSE);
    EXPECT_THAT(GlyphEnumerations(), testing::SizeIs(2));
    EXPECT_EQ(GlyphEnumerations().back(), "GetTextPathEnum(10, 0, 3)");
    EXPECT_EQ(Hit(22, 14, 0, hit, true), S_OK);
    EXPECT_EQ(GlyphEnumerations().size(), 1u) << "a hit needs no second pass";
}

TEST_F(TextPainterQueryTest, AStandaloneBackgroundHitAnswersUntested) {
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    background->SetHandlesText(true);
    ASSERT_TRUE(background->SetMargins(1, 1, 1, 1));
    P()->putref_Background(background.Get());
    // The background covers the point (10, 20) grown by 1.
    SHORT hit = 0;
    // The point lies within (9, 19)-(11, 21), and the background's hit settles the answer without
    // a glyph being fetched.
    EXPECT_EQ(Hit(10.5, 20.5, 0, hit), S_OK);
    EXPECT_EQ(hit, -1);
    EXPECT_THAT(GlyphEnumerations(), IsEmpty());
    // Missed, it leaves the answer to the text.
    EXPECT_EQ(Hit(22, 14, 0, hit), S_OK);
    EXPECT_EQ(hit, -1);
    EXPECT_EQ(GlyphEnumerations().size(), 1u);
    EXPECT_EQ(Hit(30, 30, 0, hit), S_FALSE);
    EXPECT_EQ(hit, 0);

    // The point would hit the glyph, so getting the error back shows that a failing background is
    // not treated as a miss.
    background->FailCall("HitTest", 1, E_OUTOFMEMORY);
    EXPECT_EQ(Hit(22, 14, 0, hit), E_OUTOFMEMORY);
}

TEST_F(TextPainterQueryTest, AHitTestWithoutRoomOrInputsAnswersFalse) {
    ComPtr<IZKRPath> box = Rectangle(0, 0, 100, 50);
    Area(painter.Get())->put_AreaValue1(60.0);
    P()->put_Rotation(M_PI / 4);
    Trelmar::DPoint p{50, 25};
    SHORT hit = 7;
    // Text without room gives S_OK with a flag of 0, while a missing geometry gives S_FALSE. The
    // result code alone therefore doesn't tell a hit from a miss; the flag does.
    EXPECT_EQ(P()->HitTest(&p, 0, canvas.Get(), box.Get(), zoltGeometryPolygon, &hit), S_OK);
    EXPECT_EQ(hit, 0);
    hit = 7;
    EXPECT_EQ(P()->HitTest(&p, 0, canvas.Get(), nullptr, zoltGeometryPolygon, &hit), S_FALSE);
    EXPECT_EQ(hit, 0);
    ExpectReport("piCanvas");
    EXPECT_EQ(P()->HitTest(&p, 0, nullptr, box.Get(), zoltGeometryPolygon, &hit), E_POINTER);

    // The text gets its room back before the null point is tried, so the query has something to
    // lay out.
    Area(painter.Get())->put_AreaValue1(0.0);
    P()->put_Rotation(0.0);
    ExpectReport("pPoint");
    EXPECT_EQ(P()->HitTest(nullptr, 0, canvas.Get(), box.Get(), zoltGeometryPolygon, &hit),
              E_POINTER);
}

}  // namespace

// Intersection tests against the glyph (5, 12)-(24, 16) of point text laid
// out at (10, 20), with a rectangle as the test geometry.
class TextPainterIntersectTest : public TextPainterQueryTest {
protected:
    // The test geometry goes first, while the canvas and the engine are still held; the base
    // fixture then checks and releases those.
    void TearDown() override {
        test = nullptr;
        TextPainterQueryTest::TearDown();
    }
    // Runs one intersection query against the single glyph. Option 0 asks whether the test
    // rectangle meets the text, option 1 whether it holds all of it.
    HRESULT Intersect(double x0, double y0, double x1, double y1, SHORT option, SHORT& flag,
                      double tolerance = 0.0) {
        glyph = Rectangle(5, 12, 24, 16);
        canvas->SetTextPaths({glyph});
        ComPtr<IZKRPath> area = Rectangle(x0, y0, x1, y1);
        test = ZKR::ConvertToFiguronWrapper(area.Get(), -1, 0.0);
        // A non-fatal check, because the fatal ASSERT forms can't be used in a function that
        // returns a value.
        EXPECT_TRUE(test);
        ComPtr<IZKRMultiPoint> at = Point(10, 20);
        flag = 7;
        canvas->ClearCalls();
        return P()->IsIntersecting(test.Get(), tolerance, canvas.Get(), at.Get(),
                                   zoltGeometryMultipoint, option, &flag);
    }
    // Unlike GlyphEnumerations this returns the measuring passes as well, so a caller interested
    // in the glyphs has to filter them.
    std::vector<std::string> Enumerations() { return canvas->CallsOf({"GetTextPathEnum"}); }
    // Kept in the fixture so that the wrapper outlives the query, which gets a bare pointer to it.
    ComPtr<IFiguronWrapper> test;
};

TEST_F(TextPainterIntersectTest, TheTestMeetsOrHoldsTheGlyphs) {
    // The option shows in the log as well: option 0 fetches the glyphs with 3 as the last
    // argument, option 1 with 1. An empty list means that the estimate already ruled the test out.
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        SHORT option;
        HRESULT result;
        SHORT flag;
        std::vector<std::string> enumerations;
    } cases[] = {
        {"across the glyph", 20, 13, 22, 15, 0, S_OK, -1, {"GetTextPathEnum(0, 0, 3)"}},
        {"touching its edge", 24, 13, 26, 15, 0, S_OK, -1, {"GetTextPathEnum(0, 0, 3)"}},
        {"beside it, inside the estimate",
         25,
         13,
         27,
         15,
         0,
         S_FALSE,
         0,
         {"GetTextPathEnum(0, 0, 3)"}},
        {"away from the estimate", 100, 100, 110, 110, 0, S_FALSE, 0, {}},
        {"holding the glyph", 0, 0, 50, 50, 1, S_OK, -1, {"GetTextPathEnum(0, 0, 1)"}},
        // Across one glyph only is not holding it.
        {"across the glyph, asked to hold",
         20,
         13,
         22,
         15,
         1,
         S_FALSE,
         0,
         {"GetTextPathEnum(0, 0, 1)"}},
        {"away, asked to hold", 100, 100, 110, 110, 1, S_FALSE, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SHORT flag = 0;
        EXPECT_EQ(Intersect(c.x0, c.y0, c.x1, c.y1, c.option, flag), c.result);
        EXPECT_EQ(flag, c.flag);
        // Leaves out the passes that measure the estimate, which end in 0 or 2 and run in the
        // cases that miss as well.
        std::vector<std::string> glyphPasses;
        for (const std::string& line : Enumerations())
            if (line == "GetTextPathEnum(0, 0, 1)" || line == "GetTextPathEnum(0, 0, 3)")
                glyphPasses.push_back(line);
        EXPECT_EQ(glyphPasses, c.enumerations);
    }
}

TEST_F(TextPainterIntersectTest, AShadowIsMetThroughTheTestMovedBack) {
    SetShadow(10, 0);
    // The shadow copy covers (15, 12)-(34, 16); the glyph ends at 24.
    SHORT flag = 0;
    // Moved back by the offset of 10, the test from 30 to 32 covers 20 to 22, within the glyph.
    // The one from 36 to 38 below becomes 26 to 28, past the glyph's end at 24.
    EXPECT_EQ(Intersect(30, 13, 32, 15, 0, flag), S_OK);
    EXPECT_EQ(flag, -1);
    // Past the shadow copy too.
    EXPECT_EQ(Intersect(36, 13, 38, 15, 0, flag), S_FALSE);
    EXPECT_EQ(flag, 0);
}

TEST_F(TextPainterIntersectTest, ATypeZeroAnswersFromTheCallersFlagAndTheFlagIsRequired) {
    glyph = Rectangle(5, 12, 24, 16);
    test = ZKR::ConvertToFiguronWrapper(glyph.Get(), -1, 0.0);
    ComPtr<IZKRMultiPoint> at = Point(10, 20);
    // For this type the flag is an input too: the query leaves the caller's value alone and
    // derives its result from it, S_OK for -1 and S_FALSE for 0, without touching the canvas.
    for (SHORT given : {SHORT(-1), SHORT(0)}) {
        SHORT flag = given;
        canvas->ClearCalls();
        EXPECT_EQ(P()->IsIntersecting(test.Get(), 0.0, canvas.Get(), at.Get(), zoltGeometryType{0},
                                      1, &flag),
                  given ? S_OK : S_FALSE);
        EXPECT_EQ(flag, given);
        EXPECT_THAT(canvas->Calls(), IsEmpty());
    }
    ExpectReport("pbResult");
    EXPECT_EQ(P()->IsIntersecting(test.Get(), 0.0, canvas.Get(), at.Get(), zoltGeometryMultipoint,
                                  0, nullptr),
              E_POINTER);
    SHORT flag = 0;
    // One report covers the three pointers together, so its text is the same whichever of them is
    // missing; here it is the test geometry.
    ExpectReport("piCanvas && piTestPath && pTextGeometry");
    EXPECT_EQ(
        P()->IsIntersecting(nullptr, 0.0, canvas.Get(), at.Get(), zoltGeometryMultipoint, 0, &flag),
        E_POINTER);
    // The log was last cleared in the loop's final round, so this holds for both calls with a
    // missing pointer as well.
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(TextPainterIntersectTest, AGlyphAwayFromTheTestIsNotHeldByIt) {
    // Two glyphs, (5, 12)-(24, 16) and (40, 12)-(44, 16): the estimate spans
    // both, so a test holding only the first reaches the glyphs, and the
    // second, whose box misses the test, makes the answer FALSE.
    canvas->SetTextPaths({Rectangle(5, 12, 24, 16), Rectangle(40, 12, 44, 16)});
    ComPtr<IZKRMultiPoint> at = Point(10, 20);
    // The first and the last case use the same rectangle with different options: meeting is
    // settled by one glyph, holding needs every glyph.
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        SHORT option;
        HRESULT result;
        SHORT flag;
    } cases[] = {
        {"holding the first only", 0, 0, 30, 30, 1, S_FALSE, 0},
        {"holding both", 0, 0, 50, 30, 1, S_OK, -1},
        {"meeting the first only", 0, 0, 30, 30, 0, S_OK, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IZKRPath> area = Rectangle(c.x0, c.y0, c.x1, c.y1);
        test = ZKR::ConvertToFiguronWrapper(area.Get(), -1, 0.0);
        ASSERT_TRUE(test);
        SHORT flag = 7;
        EXPECT_EQ(P()->IsIntersecting(test.Get(), 0.0, canvas.Get(), at.Get(),
                                      zoltGeometryMultipoint, c.option, &flag),
                  c.result);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST_F(TextPainterIntersectTest, AlongALineTheShadowIsASecondPass) {
    // Text along the line y = 12 whose glyphs are (5, 12)-(14, 16) and
    // (20, 12)-(24, 16); the shadow pass enumerates at the offsets (its test
    // paths here stay where they are).
    SetShadow(10, 0);
    canvas->SetTextPaths({Rectangle(5, 12, 14, 16), Rectangle(20, 12, 24, 16)});
    ComPtr<IZKRPath> baseline = Segment(0, 12, 100, 12);
    struct Case {
        const char* name;
        // Only x varies; the test runs from y = 13 to 15, within the height of both glyphs.
        double x0, x1;
        HRESULT result;
        SHORT flag;
        std::vector<std::string> enumerations;
    } cases[] = {
        // In the gap: neither pass meets a glyph.
        {"between the glyphs",
         16,
         18,
         S_FALSE,
         0,
         {"GetTextPathEnum(0, 0, 3)", "GetTextPathEnum(10, 0, 3)"}},
        // On a glyph: the first pass decides.
        {"on a glyph", 21, 22, S_OK, -1, {"GetTextPathEnum(0, 0, 3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IZKRPath> area = Rectangle(c.x0, 13, c.x1, 15);
        test = ZKR::ConvertToFiguronWrapper(area.Get(), -1, 0.0);
        ASSERT_TRUE(test);
        SHORT flag = 7;
        canvas->ClearCalls();
        EXPECT_EQ(P()->IsIntersecting(test.Get(), 0.0, canvas.Get(), baseline.Get(),
                                      zoltGeometryPolyline, 0, &flag),
                  c.result);
        EXPECT_EQ(flag, c.flag);
        std::vector<std::string> passes;
        // The shadow's pass carries the offsets in its first two arguments, so the filter looks at
        // the last one only.
        for (const std::string& line : canvas->CallsOf({"GetTextPathEnum"}))
            if (line.find(", 3)") != std::string::npos)
                passes.push_back(line);
        EXPECT_EQ(passes, c.enumerations);
    }
}

TEST_F(TextPainterIntersectTest, EveryFailingCanvasCallOfTheOtherQueriesLeavesTheCanvasTidy) {
    // A background laid around the text in a text scope, text along a line
    // with a shadow (two glyph passes), and turned area text.
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    P()->putref_Background(background.Get());
    canvas->SetUseTextScope(VARIANT_TRUE);
    SetShadow(10, 0);
    canvas->SetTextPaths({Rectangle(5, 12, 14, 16), Rectangle(20, 12, 24, 16)});
    ComPtr<IZKRPath> baseline = Segment(0, 12, 100, 12);
    ComPtr<IZKRPath> area = Rectangle(-50, -25, 50, 25);
    // Lies in the gap between the glyphs, so the first pass finds nothing and the shadow's pass
    // runs too; its canvas calls are then among those made to fail.
    ComPtr<IZKRPath> probe = Rectangle(16, 13, 18, 15);
    test = ZKR::ConvertToFiguronWrapper(probe.Get(), -1, 0.0);
    ASSERT_TRUE(test);
    // Each query is run many times, once cleanly and once for each failing call, so it has to
    // leave the painter as it found it.
    const std::function<HRESULT()> queries[] = {
        [&] {
            // In the same gap as the probe, for the same reason.
            Trelmar::DPoint p{17, 14};
            SHORT hit = 0;
            return P()->HitTest(&p, 0.0, canvas.Get(), baseline.Get(), zoltGeometryPolyline, &hit);
        },
        [&] {
            SHORT flag = 0;
            return P()->IsIntersecting(test.Get(), 0.0, canvas.Get(), baseline.Get(),
                                       zoltGeometryPolyline, 0, &flag);
        },
        [&] {
            P()->put_Rotation(M_PI / 2);
            SHORT complete = 0;
            ComPtr<IZKRTextPathEnum> paths;
            const HRESULT hr = Paths(area.Get(), zoltGeometryPolygon, complete, paths);
            // The turn is undone before returning, on failure too, so that it doesn't leak into a
            // later run.
            P()->put_Rotation(0.0);
            return hr;
        },
    };
    for (size_t q = 0; q < std::size(queries); ++q) {
        SCOPED_TRACE(q);
        canvas->ClearCalls();
        // S_FALSE counts as success here, and it is what the first two queries answer, since their
        // point and probe lie in the gap.
        ASSERT_TRUE(SUCCEEDED(queries[q]()));
        std::vector<std::string> names;
        for (const std::string& line : canvas->Calls()) {
            const std::string name = line.substr(0, line.find('('));
            // A close that fails has no effect: what it closes stays open.
            const bool close =
                name == "EndTextScope" || name == "ClearCurrentText" || name == "PopGraphicState";
            if (!close && name.find('.') == std::string::npos &&
                std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        // Too short a list would mean that the query never got as far as the glyphs, and the loop
        // below would prove little.
        ASSERT_GT(names.size(), 3u) << testing::PrintToString(canvas->Calls());
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            canvas->FailCall(name, 1, E_FAIL);
            // As with the bounds, only the state of the canvas matters here; the query may answer
            // or fail as it likes.
            queries[q]();
            EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
            EXPECT_FALSE(canvas->HasCurrentText());
            // The next failure starts with an empty log.
            canvas->ClearCalls();
        }
    }
}
