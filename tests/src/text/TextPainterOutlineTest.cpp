// The painter's outline query, the highlights of its intersection and hit
// tests, and the hand-over of the highlights to a background laid around
// the text.
//
// The text is laid out at the point (10, 20) at size 10: "ab" takes the box
// (10, 10)-(22, 20), each character 6 wide. The tests set the glyph paths
// (and glyph cells) the canvas reports, so that every expected shape can be
// told from them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TextPainterTestSupport.h"
#include "com/Instance.h"
#include "engine/background/ReferenceBackground.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/text/IZKRFont.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRPaintingOp.h"
#include "ostrivel/IZKRSimpleStrokeOp.h"
#include "support/ScopedClassOverride.h"
#include "symbols/ConvertToFiguronWrapper.h"
#include "symbols/SolidFillSymbols.h"
#include "text/TextQueryScope.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Trelmar::DPoint;
using Trelmar::DRect;

class TextPainterOutlineTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
        canvas = ZKR::ReferenceCanvas::Create();
        canvas->get_Engine(engine.Put());
        ComPtr<IZKRTextFormatting> formatting;
        ASSERT_EQ(painter->get_TextFormatting(formatting.Put()), S_OK);
        formatting->get_Font(font.Put());
        ASSERT_TRUE(font);
        formatting->get_TextDraw(draw.Put());
        ASSERT_TRUE(draw);
        ASSERT_EQ(font->put_Size(10.0), S_OK);
    }
    void TearDown() override {
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_FALSE(canvas->HasCurrentText());
        font = nullptr;
        draw = nullptr;
        painter = nullptr;
        engine = nullptr;
        canvas = nullptr;
        TextPainterTest::TearDown();
    }
    IZKRTextPainter* P() { return Itf(painter.Get()); }

    // An enabled paint symbol; a stroke width w grows the rectangle a
    // background is given around a rectangle highlight by w / 2.
    ComPtr<IZKRPaintSymbol> Symbol(double strokeWidth = 0.0) {
        ComPtr<IZKRPaintSymbol> symbol;
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
        symbol->put_Enabled(VARIANT_TRUE);
        if (strokeWidth > 0.0) {
            ComPtr<IZKRSimpleStrokeOp> stroke;
            EXPECT_EQ(CreateInstanceAs(CLSID_ZKRSimpleStrokeOp, stroke.Put()), S_OK);
            stroke->put_Width(strokeWidth);
            ComPtr<IZKRPaintingOpCollection> ops;
            symbol->get_PaintingOpCollection(ops.Put());
            ops->Add(QueryAs<IZKRPaintingOp>(stroke.Get()).Get());
        }
        return symbol;
    }
    // The painter's text, each run (start, symbol; null ends a highlight).
    void Text(const std::u16string& text,
              const std::vector<std::pair<LONG, IZKRPaintSymbol*>>& runs) {
        ComPtr<ZKR::ReferenceFormattedText> made = ZKR::ReferenceFormattedText::Create();
        zolt::Bstr value(text);
        ASSERT_EQ(made->SetPlainText(value.Get(), font.Get(), nullptr, draw.Get()), S_OK);
        for (const auto& [start, symbol] : runs)
            ASSERT_EQ(made->SetRange25(start, QueryAs<IZKRTextDraw>(symbol).Get()), S_OK);
        ASSERT_EQ(P()->putref_FormattedText(made.Get()), S_OK);
    }
    // A four-corner path of character `index` (corners 1-2 and 4-3 along
    // the text).
    ComPtr<IZKRPath> Cell(LONG index, DPoint c1, DPoint c2, DPoint c3, DPoint c4) {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        const DPoint corners[4] = {c1, c2, c3, c4};
        path->Query73(corners, 4);
        path->SetPathValue(double(index));
        return path;
    }
    ComPtr<IZKRPath> Box(LONG index, double x0, double y0, double x1, double y1) {
        return Cell(index, {x0, y0}, {x1, y0}, {x1, y1}, {x0, y1});
    }
    // The glyphs of "ab" in the text's box.
    void Glyphs() { canvas->SetTextPaths({Box(0, 10, 10, 16, 20), Box(1, 16, 10, 22, 20)}); }
    ComPtr<IZKRMultiPoint> Points(std::vector<DPoint> points) {
        ComPtr<IZKRMultiPoint> mp;
        engine->CreateMultiPoint(mp.Put());
        mp->Query26(points.data(), static_cast<LONG>(points.size()));
        return mp;
    }
    ComPtr<ZKR::ReferenceBackground> Background(double margin = 0.0) {
        ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
        EXPECT_TRUE(background->SetMargins(margin, margin, margin, margin));
        EXPECT_EQ(P()->putref_Background(background.Get()), S_OK);
        return background;
    }
    static DRect Bounds(IZKRPath* path) {
        DRect r;
        if (path)
            path->QueryBounds(&r);
        return r;
    }
    static std::string Rect(const DRect& r) {
        char text[96];
        std::snprintf(text, sizeof text, "{%g %g %g %g}", r.xmin, r.ymin, r.xmax, r.ymax);
        return text;
    }

    ComPtr<ZKR::ZKRTextPainter> painter;
    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKREngine> engine;
    ComPtr<IZKRFont> font;
    ComPtr<IZKRTextDraw> draw;
};

#define EXPECT_RECT_NEAR(r, x0, y0, x1, y1) \
    do {                                    \
        const DRect rr = (r);               \
        EXPECT_NEAR(rr.xmin, x0, 1e-9);     \
        EXPECT_NEAR(rr.ymin, y0, 1e-9);     \
        EXPECT_NEAR(rr.xmax, x1, 1e-9);     \
        EXPECT_NEAR(rr.ymax, y1, 1e-9);     \
    } while (0)

// --- the background laid around the text is handed the highlights ---

TEST_F(TextPainterOutlineTest, ABackgroundLaidAroundIsHandedTheHighlights) {
    // "a" highlighted by a symbol stroking 4 wide: its rectangle (10, 10)-
    // (16, 20) reaches the text's box (10, 10)-(22, 20) on every side but
    // the right one, where "b" follows; grown by 2 and united with the box,
    // the background is given (8, 8)-(22, 22).
    const ComPtr<IZKRPaintSymbol> a = Symbol(4.0);
    Text(u"ab", {{0, a.Get()}, {1, nullptr}});
    Glyphs();
    const ComPtr<ZKR::ReferenceBackground> background = Background(1.0);
    ComPtr<IZKRMultiPoint> at = Points({{10, 20}});

    // The background grown by its margin 1 covers (7, 7)-(23, 23): a point
    // left of the text is hit without a glyph being tested.
    DPoint p{7.5, 15};
    SHORT hit = 0;
    ASSERT_EQ(P()->HitTest(&p, 0.0, canvas.Get(), at.Get(), zoltGeometryMultipoint, &hit), S_OK);
    EXPECT_EQ(hit, -1);
    EXPECT_THAT(background->CallsOf({"SetHighlights", "HitTest"}),
                ElementsAre("SetHighlights(1)", HasSubstr("{8 8 22 22}")));
    ASSERT_EQ(background->HighlightCount(), 1u);
    // The shape of "a": the left, top and bottom edges out to the box and
    // its margin 1, the right edge where "a" ends.
    EXPECT_RECT_NEAR(Bounds(background->HighlightShape(0)), 9, 9, 16, 21);
    EXPECT_THAT(canvas->CallsOf({"GetTextPathEnum"}), testing::Each(Not(HasSubstr(", 3)"))));

    // Without highlights the background is cleared of old ones and given the
    // bare box: the same point misses it.
    Text(u"ab", {});
    Glyphs();
    background->ClearCalls();
    hit = 0;
    EXPECT_EQ(P()->HitTest(&p, 0.0, canvas.Get(), at.Get(), zoltGeometryMultipoint, &hit), S_FALSE);
    EXPECT_THAT(background->CallsOf({"SetHighlights", "HitTest"}),
                ElementsAre("SetHighlights(0)", HasSubstr("{10 10 22 20}")));
    EXPECT_EQ(background->HighlightCount(), 0u);
}

TEST_F(TextPainterOutlineTest, AFailingHandOverEndsTheQuery) {
    const ComPtr<IZKRPaintSymbol> a = Symbol();
    Text(u"ab", {{0, a.Get()}});
    Glyphs();
    const ComPtr<ZKR::ReferenceBackground> background = Background();
    canvas->SetUseTextScope(VARIANT_TRUE);
    ComPtr<IZKRMultiPoint> at = Points({{10, 20}});
    DPoint p{12, 15};
    SHORT hit = 0;
    background->FailCall("SetHighlights", 1, E_OUTOFMEMORY);
    EXPECT_EQ(P()->HitTest(&p, 0.0, canvas.Get(), at.Get(), zoltGeometryMultipoint, &hit),
              E_OUTOFMEMORY);
    EXPECT_THAT(background->CallsOf({"HitTest"}), IsEmpty());
    EXPECT_THAT(canvas->CallsOf({"BeginTextScope"}), IsEmpty());

    // The highlights' set-up fails for a text without a visible character.
    Text(u"  ", {{0, a.Get()}});
    EXPECT_EQ(P()->HitTest(&p, 0.0, canvas.Get(), at.Get(), zoltGeometryMultipoint, &hit), E_FAIL);
    EXPECT_THAT(background->CallsOf({"HitTest"}), IsEmpty());
}

TEST_F(TextPainterOutlineTest, AnyNonZeroOptionAsksTheBackgroundAndTheGlyphsForContainment) {
    // A background shrunk by 3 covers (13, 13)-(19, 17): a rectangle holding
    // it but not the glyphs is no containment of the text, whether the
    // option reads 1 or -1 (the background answers -1).
    Text(u"ab", {});
    Glyphs();
    const ComPtr<ZKR::ReferenceBackground> background = Background(-3.0);
    ComPtr<IZKRMultiPoint> at = Points({{10, 20}});
    ComPtr<IZKRPath> area;
    engine->CreatePath(area.Put());
    const DRect r(12, 12, 20, 18);
    area->Query74(&r);
    const ComPtr<IFiguronWrapper> test = ZKR::ConvertToFiguronWrapper(area.Get(), -1, 0.0);
    for (SHORT option : {SHORT(1), SHORT(-1)}) {
        SCOPED_TRACE(option);
        SHORT flag = 7;
        EXPECT_EQ(P()->IsIntersecting(test.Get(), 0.0, canvas.Get(), at.Get(),
                                      zoltGeometryMultipoint, option, &flag),
                  S_FALSE);
        EXPECT_EQ(flag, 0);
    }
}

// The options of the dispatch, seen through the rectangle and the shapes a
// background is handed.
class TextQueryScopeDispatchTest : public TextPainterOutlineTest {
protected:
    // Dispatches a request that notes the rectangle it is given.
    HRESULT Dispatch(IZKRGeometry* geometry, const ZKR::TextQueryScope::BackgroundOptions& options,
                     DRect& given) {
        ZKR::TextQueryScope scope(*painter.Get(), canvas.Get());
        HRESULT hr = scope.Prepare(geometry, zoltGeometryMultipoint, 0);
        if (FAILED(hr))
            return hr;
        EXPECT_TRUE(scope.HasText());
        // The box of the text counts, as when a background is laid around.
        hr = scope.Estimate(2, true);
        if (FAILED(hr))
            return hr;
        return scope.DispatchBackground(
            geometry, zoltGeometryMultipoint,
            [&](IZKRBackground*, const DRect* rect, const Trelmar::Transformation2D*,
                const Trelmar::Transformation2D*) {
                given = *rect;
                return S_OK;
            },
            options);
    }
};

TEST_F(TextQueryScopeDispatchTest, TurnedPointTextIsLaidAroundByItsBox) {
    // Turned a quarter, the 12 x 10 box of "ab" at (10, 20) covers
    // (10, 20)-(20, 32); its own box centred there is (9, 21)-(21, 31).
    Text(u"ab", {});
    canvas->SetTextPaths({});
    Background();
    P()->put_Rotation(M_PI / 2);
    ComPtr<IZKRMultiPoint> at = Points({{10, 20}});
    DRect given;
    ASSERT_EQ(Dispatch(at.Get(), {}, given), S_OK);
    EXPECT_RECT_NEAR(given, 10, 20, 20, 32);
    ZKR::TextQueryScope::BackgroundOptions box;
    box.pointTextBox = true;
    ASSERT_EQ(Dispatch(at.Get(), box, given), S_OK);
    EXPECT_RECT_NEAR(given, 9, 21, 21, 31);
    box.unscaled = true;
    ASSERT_EQ(Dispatch(at.Get(), box, given), S_OK);
    // A point text's transformation does not scale.
    EXPECT_RECT_NEAR(given, 9, 21, 21, 31);

    // Unturned, the box is the estimate.
    P()->put_Rotation(0.0);
    ASSERT_EQ(Dispatch(at.Get(), box, given), S_OK);
    EXPECT_RECT_NEAR(given, 10, 10, 22, 20);
}

TEST_F(TextQueryScopeDispatchTest, HighlightShapesCanBeTurnedBackAboutTheTextsCentre) {
    // Turned a quarter, "ab" runs upwards: "a" over (10, 20)-(20, 26), "b"
    // over (10, 26)-(20, 32). Three points make the highlight the merged
    // cells, which add nothing to the box (10, 20)-(20, 32).
    const ComPtr<IZKRPaintSymbol> a = Symbol();
    Text(u"ab", {{0, a.Get()}});
    canvas->SetTextPaths({Cell(0, {20, 20}, {20, 26}, {10, 26}, {10, 20}),
                          Cell(1, {20, 26}, {20, 32}, {10, 32}, {10, 26})});
    const ComPtr<ZKR::ReferenceBackground> background = Background();
    P()->put_Rotation(M_PI / 2);
    ComPtr<IZKRMultiPoint> at = Points({{10, 20}, {50, 50}, {60, 70}});
    DRect given;
    ASSERT_EQ(Dispatch(at.Get(), {}, given), S_OK);
    EXPECT_RECT_NEAR(given, 10, 20, 20, 32);
    ASSERT_EQ(background->HighlightCount(), 1u);
    EXPECT_RECT_NEAR(Bounds(background->HighlightShape(0)), 10, 20, 20, 32);

    // Turned back a quarter about (15, 26) the shape lies along x.
    ZKR::TextQueryScope::BackgroundOptions turn;
    turn.turnHighlights = true;
    ASSERT_EQ(Dispatch(at.Get(), turn, given), S_OK);
    EXPECT_RECT_NEAR(given, 10, 20, 20, 32);
    ASSERT_EQ(background->HighlightCount(), 1u);
    EXPECT_RECT_NEAR(Bounds(background->HighlightShape(0)), 9, 21, 21, 31);
}

TEST_F(TextQueryScopeDispatchTest, AStandaloneBackgroundAnswersInsideTheScopeOnlyWhenAsked) {
    Text(u"ab", {});
    Glyphs();
    const ComPtr<ZKR::ReferenceBackground> background = Background();
    background->SetHandlesText(true);
    canvas->SetUseTextScope(VARIANT_TRUE);
    ComPtr<IZKRMultiPoint> at = Points({{10, 20}});
    DRect given(0, 0, 1, 1);
    ASSERT_EQ(Dispatch(at.Get(), {}, given), S_OK);
    EXPECT_TRUE(given.IsEmpty());
    EXPECT_THAT(canvas->CallsOf({"BeginTextScope"}), IsEmpty());
    EXPECT_THAT(background->CallsOf({"SetHighlights", "SetTextGeometry"}),
                ElementsAre(HasSubstr("SetTextGeometry")));

    ZKR::TextQueryScope::BackgroundOptions scoped;
    scoped.standaloneScope = true;
    canvas->ClearCalls();
    ASSERT_EQ(Dispatch(at.Get(), scoped, given), S_OK);
    EXPECT_THAT(canvas->CallsOf({"BeginTextScope", "EndTextScope"}),
                ElementsAre(HasSubstr("BeginTextScope"), HasSubstr("EndTextScope")));
    canvas->FailCall("BeginTextScope", 1, E_UNEXPECTED);
    EXPECT_EQ(Dispatch(at.Get(), scoped, given), E_UNEXPECTED);
}

// --- the outline ---

class TextPainterOutlineQueryTest : public TextPainterOutlineTest {
protected:
    void SetUp() override {
        TextPainterOutlineTest::SetUp();
        engine->CreateMultiPath(outline.Put());
        SetText(painter.Get(), u"ab");
    }
    void TearDown() override {
        outline = nullptr;
        TextPainterOutlineTest::TearDown();
    }
    HRESULT Outline(IZKRGeometry* geometry, zoltGeometryType type,
                    Trelmar::Transformation2D* transform = nullptr) {
        canvas->ClearCalls();
        return P()->QueryOutline(outline.Get(), canvas.Get(), geometry, type, transform);
    }
    HRESULT OutlineAt(double x, double y, Trelmar::Transformation2D* transform = nullptr) {
        ComPtr<IZKRMultiPoint> at = Points({{x, y}});
        return Outline(at.Get(), zoltGeometryMultipoint, transform);
    }
    std::vector<DRect> Paths() {
        LONG n = 0;
        outline->get_PathCount(&n);
        std::vector<DRect> out;
        for (LONG i = 0; i < n; ++i) {
            ComPtr<IZKRPath> path;
            outline->get_Path(i, path.Put());
            out.push_back(Bounds(path.Get()));
        }
        return out;
    }
    void ExpectPaths(const std::vector<DRect>& expected) {
        const std::vector<DRect> got = Paths();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_RECT_NEAR(got[i], expected[i].xmin, expected[i].ymin, expected[i].xmax,
                             expected[i].ymax);
        }
    }
    void SetHalo(double size) {
        ComPtr<IZKRPaintSymbol> halo;
        ASSERT_EQ(ZKR::CreateSolidFillSymbol8(255, 255, 255, 255, halo.Put()), S_OK);
        P()->putref_HaloSymbol(halo.Get());
        P()->put_HaloSize(size);
    }
    void SetShadow(double x, double y) {
        ComPtr<IZKRColor> color;
        ZKR::CreateRGBColor8(0, 0, 0, 255, color.Put());
        P()->putref_GlyphShadowColor(color.Get());
        P()->put_GlyphShadowOffsetX(x);
        P()->put_GlyphShadowOffsetY(y);
    }
    // Two glyphs inside the text's box (10, 10)-(22, 20).
    void TwoGlyphs() { canvas->SetTextPaths({Box(0, 10, 12, 15, 18), Box(1, 16, 12, 21, 18)}); }
    // The estimate enumerates first (options 2 and 0), the outline last
    // (options 2).
    std::vector<std::string> Enumerations() { return canvas->CallsOf({"GetTextPathEnum"}); }

    ComPtr<IZKRMultiPath> outline;
};

TEST_F(TextPainterOutlineQueryTest, EachGlyphComesWithItsHaloBandAndShadowCopies) {
    // Halo 1: a band 2 wide about each glyph reaches 1 beyond it; the shadow
    // moves glyph and band by 10 in x.
    SetHalo(1.0);
    SetShadow(10, 0);
    TwoGlyphs();
    ASSERT_EQ(OutlineAt(10, 20), S_OK);
    ExpectPaths({DRect(10, 12, 15, 18), DRect(9, 11, 16, 19), DRect(20, 12, 25, 18),
                 DRect(19, 11, 26, 19), DRect(16, 12, 21, 18), DRect(15, 11, 22, 19),
                 DRect(26, 12, 31, 18), DRect(25, 11, 32, 19)});
    EXPECT_THAT(Enumerations(), ElementsAre("GetTextPathEnum(0, 0, 2)", "GetTextPathEnum(0, 0, 0)",
                                            "GetTextPathEnum(0, 0, 2)"));
}

TEST_F(TextPainterOutlineQueryTest, AlongALineTheShadowIsASecondPass) {
    // All glyphs with their bands, then the pass at the shadow offsets (the
    // set paths do not move with it).
    SetHalo(1.0);
    SetShadow(10, 0);
    TwoGlyphs();
    ComPtr<IZKRPath> line;
    engine->CreatePath(line.Put());
    line->MoveToXY(0, 12);
    line->LineToXY(100, 12);
    ASSERT_EQ(Outline(line.Get(), zoltGeometryPolyline), S_OK);
    const DRect g1(10, 12, 15, 18), b1(9, 11, 16, 19), g2(16, 12, 21, 18), b2(15, 11, 22, 19);
    ExpectPaths({g1, b1, g2, b2, g1, b1, g2, b2});
    EXPECT_THAT(Enumerations(),
                ElementsAre("GetTextPathEnum(0, 0, 2)", "GetTextPathEnum(10, 0, 2)",
                            "GetTextPathEnum(0, 0, 0)", "GetTextPathEnum(10, 0, 0)",
                            "GetTextPathEnum(0, 0, 2)", "GetTextPathEnum(10, 0, 2)"));

    // Without halo and shadow the glyphs alone.
    P()->put_HaloSize(0.0);
    P()->put_GlyphShadowOffsetX(0.0);
    outline->SetEmpty();
    ASSERT_EQ(Outline(line.Get(), zoltGeometryPolyline), S_OK);
    ExpectPaths({g1, g2});
}

TEST_F(TextPainterOutlineQueryTest, ATransformationMapsWhatIsAppendedOnly) {
    // The background laid around the box (10, 10)-(22, 20) is merged into
    // the last path; everything new moves by 100 in x.
    Background();
    const ComPtr<IZKRPath> glyph = Box(0, 10, 12, 15, 18);
    canvas->SetTextPaths({glyph});
    ComPtr<IZKRPath> old;
    engine->CreatePath(old.Put());
    const DRect unit(0, 0, 1, 1);
    old->Query74(&unit);
    outline->InsertPath(-1, old.Get());
    Trelmar::Transformation2D move = Trelmar::Transformation2D::Translation(100, 0);
    ASSERT_EQ(OutlineAt(10, 20, &move), S_OK);
    ExpectPaths({DRect(0, 0, 1, 1), DRect(110, 12, 115, 18), DRect(110, 10, 122, 20)});
    // The canvas's own paths are left where they were.
    EXPECT_RECT_NEAR(Bounds(glyph.Get()), 10, 12, 15, 18);

    outline->SetEmpty();
    ASSERT_EQ(OutlineAt(10, 20), S_OK);
    ExpectPaths({DRect(10, 12, 15, 18), DRect(10, 10, 22, 20)});
}

TEST_F(TextPainterOutlineQueryTest, WithoutAGeometryTheTextLiesAtTheOrigin) {
    // The canvas lays "ab" out for real: at (0, 0) its box is (0, -10)-
    // (12, 0).
    ASSERT_EQ(Outline(nullptr, zoltGeometryMultipoint), S_OK);
    const std::vector<DRect> atOrigin = Paths();
    ASSERT_FALSE(atOrigin.empty());
    DRect all;
    for (const DRect& r : atOrigin)
        all.Union(r);
    EXPECT_GE(all.xmin, 0.0);
    EXPECT_LE(all.xmax, 12.0);
    EXPECT_GE(all.ymin, -10.0);
    EXPECT_LE(all.ymax, 0.0);
    // The same as on a multipoint at the origin, not at another point.
    outline->SetEmpty();
    ASSERT_EQ(OutlineAt(0, 0), S_OK);
    ASSERT_EQ(Paths().size(), atOrigin.size());
    for (size_t i = 0; i < atOrigin.size(); ++i)
        EXPECT_RECT_NEAR(Paths()[i], atOrigin[i].xmin, atOrigin[i].ymin, atOrigin[i].xmax,
                         atOrigin[i].ymax);
    outline->SetEmpty();
    ASSERT_EQ(OutlineAt(50, 50), S_OK);
    EXPECT_NEAR(Paths()[0].xmin - atOrigin[0].xmin, 50.0, 1e-9);
}

TEST_F(TextPainterOutlineQueryTest, NoEnumeratorAppendsNothingNotEvenTheBackground) {
    Background();
    TwoGlyphs();
    ASSERT_EQ(OutlineAt(10, 20), S_OK);
    ASSERT_EQ(Paths().size(), 3u);
    const size_t enumerations = canvas->CallsOf({"GetTextPathEnum"}).size();
    outline->SetEmpty();
    // The outline's own enumeration comes last; answered without effect, it
    // hands out no enumerator.
    canvas->FailCall("GetTextPathEnum", static_cast<int>(enumerations), S_OK);
    ASSERT_EQ(OutlineAt(10, 20), S_OK);
    EXPECT_THAT(Paths(), IsEmpty());
    canvas->FailCall("GetTextPathEnum", static_cast<int>(enumerations), E_OUTOFMEMORY);
    EXPECT_EQ(OutlineAt(10, 20), E_OUTOFMEMORY);
}

TEST_F(TextPainterOutlineQueryTest, HighlightsWithoutBackgroundAreMergedLast) {
    // "a" highlighted over its cell (10, 12)-(15, 18), reaching the text's
    // box (10, 10)-(22, 20) at top and bottom.
    ComPtr<IZKRPaintSymbol> fill;
    ASSERT_EQ(ZKR::CreateSolidFillSymbol8(255, 255, 0, 255, fill.Put()), S_OK);
    Text(u"ab", {{0, fill.Get()}, {1, nullptr}});
    TwoGlyphs();
    const Trelmar::Transformation2D map(2, 0, 0, 0, 2, 0);
    canvas->put_MapTransformation(&map);
    ASSERT_EQ(OutlineAt(10, 20), S_OK);
    ExpectPaths({DRect(10, 12, 15, 18), DRect(16, 12, 21, 18), DRect(10, 10, 15, 20)});
    // The map transformation is the identity only while the highlights are
    // outlined.
    const std::vector<std::string> puts = canvas->CallsOf({"put_MapTransformation"});
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_THAT(puts[0], HasSubstr("[1 0 0; 0 1 0]"));
    EXPECT_THAT(puts[1], HasSubstr("[2 0 0; 0 2 0]"));
    Trelmar::Transformation2D after;
    canvas->get_MapTransformation(&after);
    EXPECT_EQ(after, map);
}

TEST_F(TextPainterOutlineQueryTest, AMultiPathThatCannotBeMadeEndsTheHighlightOutline) {
    // The query's multipaths (the highlights' outline, the highlight
    // set-up's, each highlight's own) come by class identifier; whichever
    // of them cannot be made, the outline fails with it and holds nothing.
    ComPtr<IZKRPaintSymbol> fill;
    ASSERT_EQ(ZKR::CreateSolidFillSymbol8(255, 255, 0, 255, fill.Put()), S_OK);
    Text(u"ab", {{0, fill.Get()}, {1, nullptr}});
    TwoGlyphs();
    int made = 0;
    int failing = 0;
    zolt::test::ScopedClassOverride multipaths(CLSID_ZKRMultiPath, [&](REFIID iid, void** ppv) {
        if (++made == failing)
            return E_OUTOFMEMORY;
        ComPtr<IZKRMultiPath> multipath;
        const HRESULT hr = engine->CreateMultiPath(multipath.Put());
        return FAILED(hr) ? hr : multipath->QueryInterface(iid, ppv);
    });
    ASSERT_EQ(OutlineAt(10, 20), S_OK);
    const int total = made;
    ASSERT_GE(total, 2);
    for (failing = 1; failing <= total; ++failing) {
        SCOPED_TRACE(failing);
        made = 0;
        engine->CreateMultiPath(outline.Put());
        EXPECT_EQ(OutlineAt(10, 20), E_OUTOFMEMORY);
        EXPECT_TRUE(Paths().empty());
    }
}

TEST_F(TextPainterOutlineQueryTest, TurnedPointTextHandsItsBoxAndTurnedBackHighlights) {
    // As in the dispatch test: turned a quarter, "ab" covers (10, 20)-
    // (20, 32); the background is given the unturned box (9, 21)-(21, 31)
    // and the merged highlight turned back onto it.
    const ComPtr<IZKRPaintSymbol> a = Symbol();
    Text(u"ab", {{0, a.Get()}});
    canvas->SetTextPaths({Cell(0, {20, 20}, {20, 26}, {10, 26}, {10, 20}),
                          Cell(1, {20, 26}, {20, 32}, {10, 32}, {10, 26})});
    const ComPtr<ZKR::ReferenceBackground> background = Background();
    P()->put_Rotation(M_PI / 2);
    ComPtr<IZKRMultiPoint> at = Points({{10, 20}, {50, 50}, {60, 70}});
    ASSERT_EQ(Outline(at.Get(), zoltGeometryMultipoint), S_OK);
    EXPECT_THAT(background->CallsOf({"QueryOutline"}), ElementsAre(HasSubstr("{9 21 21 31}")));
    ASSERT_EQ(background->HighlightCount(), 1u);
    EXPECT_RECT_NEAR(Bounds(background->HighlightShape(0)), 9, 21, 21, 31);
    // Its outline, turned by the painter, lies over the turned text: the
    // two glyphs, then the merged background last.
    const std::vector<DRect> paths = Paths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_RECT_NEAR(paths[2], 10, 20, 20, 32);
}

TEST_F(TextPainterOutlineQueryTest, AStandaloneBackgroundIsTheWholeOutline) {
    // It lies around the point (10, 20) grown by its margin 2.
    const ComPtr<ZKR::ReferenceBackground> background = Background(2.0);
    background->SetHandlesText(true);
    TwoGlyphs();
    ASSERT_EQ(OutlineAt(10, 20), S_OK);
    ExpectPaths({DRect(8, 18, 12, 22)});
    // The estimate's enumerations only.
    EXPECT_THAT(Enumerations(),
                ElementsAre("GetTextPathEnum(0, 0, 2)", "GetTextPathEnum(0, 0, 0)"));
    EXPECT_THAT(background->CallsOf({"QueryOutline"}),
                ElementsAre(HasSubstr("{empty}, [1 0 0; 0 1 0]")));

    outline->SetEmpty();
    Trelmar::Transformation2D move = Trelmar::Transformation2D::Translation(0, 100);
    ASSERT_EQ(OutlineAt(10, 20, &move), S_OK);
    ExpectPaths({DRect(8, 118, 12, 122)});

    background->FailCall("QueryOutline", 1, E_OUTOFMEMORY);
    EXPECT_EQ(OutlineAt(10, 20), E_OUTOFMEMORY);
}

TEST_F(TextPainterOutlineQueryTest, MissingArgumentsAndNoRoom) {
    canvas->ClearCalls();
    ExpectReport("piOutlinePath && piCanvas");
    EXPECT_EQ(P()->QueryOutline(nullptr, canvas.Get(), nullptr, zoltGeometryMultipoint, nullptr),
              E_POINTER);
    ExpectReport("piOutlinePath && piCanvas");
    EXPECT_EQ(P()->QueryOutline(outline.Get(), nullptr, nullptr, zoltGeometryMultipoint, nullptr),
              E_POINTER);
    EXPECT_THAT(canvas->Calls(), IsEmpty());

    // An inset that leaves no room: nothing to outline.
    ComPtr<IZKRPath> box;
    engine->CreatePath(box.Put());
    const DRect r(0, 0, 100, 50);
    box->Query74(&r);
    Area(painter.Get())->put_AreaValue1(60.0);
    P()->put_Rotation(M_PI / 4);
    EXPECT_EQ(Outline(box.Get(), zoltGeometryPolygon), S_OK);
    EXPECT_THAT(Paths(), IsEmpty());
    EXPECT_THAT(canvas->CallsOf({"ClearCurrentText"}), IsEmpty());

    canvas->FailCall("PushGraphicState", 1, E_OUTOFMEMORY);
    EXPECT_EQ(OutlineAt(10, 20), E_OUTOFMEMORY);
    EXPECT_THAT(canvas->CallsOf({"PopGraphicState", "ClearCurrentText"}), IsEmpty());
}

TEST_F(TextPainterOutlineQueryTest, EveryFailingCanvasCallLeavesTheCanvasTidy) {
    ComPtr<IZKRPaintSymbol> fill;
    ASSERT_EQ(ZKR::CreateSolidFillSymbol8(255, 255, 0, 255, fill.Put()), S_OK);
    Text(u"ab", {{0, fill.Get()}});
    SetHalo(1.0);
    SetShadow(10, 0);
    canvas->SetUseTextScope(VARIANT_TRUE);
    for (bool withBackground : {false, true}) {
        SCOPED_TRACE(withBackground);
        if (withBackground)
            Background();
        ASSERT_EQ(OutlineAt(10, 20), S_OK);
        std::vector<std::string> names;
        for (const std::string& line : canvas->Calls()) {
            const std::string name = line.substr(0, line.find('('));
            // A close that fails has no effect: what it closes stays open.
            const bool close = name == "EndTextScope" || name == "ClearCurrentText" ||
                               name == "PopGraphicState" || name == "put_MapTransformation";
            if (!close && name.find('.') == std::string::npos &&
                std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        ASSERT_GT(names.size(), 3u);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            canvas->FailCall(name, 1, E_FAIL);
            OutlineAt(10, 20);
            EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
            EXPECT_FALSE(canvas->HasCurrentText());
        }
    }
}

// --- highlights in the intersection and hit tests, without a background ---

// "a" is highlighted by a fill over its cell (10, 10)-(16, 20); "b" over
// (16, 10)-(22, 20) is not highlighted.
class TextPainterHighlightTestsTest : public TextPainterOutlineTest {
protected:
    void SetUp() override {
        TextPainterOutlineTest::SetUp();
        ASSERT_EQ(ZKR::CreateSolidFillSymbol8(255, 255, 0, 255, fill.Put()), S_OK);
        Text(u"ab", {{0, fill.Get()}, {1, nullptr}});
        Glyphs();
        at = Points({{10, 20}});
    }
    void TearDown() override {
        fill = nullptr;
        at = nullptr;
        test = nullptr;
        TextPainterOutlineTest::TearDown();
    }
    HRESULT Intersect(const DRect& r, SHORT option, SHORT& flag, double tolerance = 0.0) {
        ComPtr<IZKRPath> area;
        engine->CreatePath(area.Put());
        area->Query74(&r);
        test = ZKR::ConvertToFiguronWrapper(area.Get(), -1, 0.0);
        EXPECT_TRUE(test);
        flag = 7;
        canvas->ClearCalls();
        // Box text: its estimate is the glyphs' bounds and its highlights
        // the merged cells, whatever the canvas transformation.
        ComPtr<IZKRPath> box;
        engine->CreatePath(box.Put());
        const DRect frame(0, 0, 100, 50);
        box->Query74(&frame);
        return P()->IsIntersecting(test.Get(), tolerance, canvas.Get(), box.Get(),
                                   zoltGeometryPolygon, option, &flag);
    }
    // The glyph passes of the tests (the estimate enumerates with 2 and 0).
    size_t GlyphPasses() {
        size_t n = 0;
        for (const std::string& line : canvas->CallsOf({"GetTextPathEnum"}))
            if (line.find(", 3)") != std::string::npos || line.find(", 1)") != std::string::npos)
                ++n;
        return n;
    }
    void SetCanvasTransformation(const Trelmar::Transformation2D& t) {
        canvas->put_Transformation(&t);
    }

    ComPtr<IZKRPaintSymbol> fill;
    ComPtr<IZKRMultiPoint> at;
    ComPtr<IFiguronWrapper> test;
};

TEST_F(TextPainterHighlightTestsTest, AHighlightMetDecidesWithoutTheGlyphs) {
    // The symbols map what they test by the canvas transformation, here a
    // scale by 2: the highlight, put back by its inverse first, is tested
    // where it lies, not at (20, 20)-(32, 40).
    SetCanvasTransformation(Trelmar::Transformation2D(2, 0, 0, 0, 2, 0));
    struct Case {
        const char* name;
        DRect rect;
        SHORT option;
        HRESULT result;
        SHORT flag;
        size_t glyphPasses;
    } cases[] = {
        {"on the highlight", DRect(11, 11, 12, 12), 0, S_OK, -1, 0},
        // Away from the estimate (10, 10)-(22, 20) too.
        {"where it would lie unmapped", DRect(25, 25, 26, 26), 0, S_FALSE, 0, 0},
        // Holding the highlight but not "b": the glyphs answer. The option 1
        // asks as -1 does, though the highlight answers -1.
        {"holding the highlight", DRect(9, 9, 17, 21), 1, S_FALSE, 0, 1},
        {"holding all", DRect(0, 0, 30, 30), -1, S_OK, -1, 1},
        {"holding all, option 1", DRect(0, 0, 30, 30), 1, S_OK, -1, 1},
        // Not holding the highlight: no glyph is looked at.
        {"not holding the highlight", DRect(12, 9, 23, 21), 1, S_FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SHORT flag = 0;
        EXPECT_EQ(Intersect(c.rect, c.option, flag), c.result);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(GlyphPasses(), c.glyphPasses);
    }
}

TEST_F(TextPainterHighlightTestsTest, HighlightsAreTestedWithoutTheQuerysTolerance) {
    // A highlight outlined by a stroke 1 wide reaches x = 9.5 left of "a";
    // the rectangle (8, 12)-(9, 14) lies 0.5 beyond it and outside the
    // estimate. With the query's tolerance 2 the stroke would reach 7.5.
    ComPtr<IZKRColor> yellow, black;
    ASSERT_EQ(ZKR::CreateRGBColor8(255, 255, 0, 255, yellow.Put()), S_OK);
    ASSERT_EQ(ZKR::CreateRGBColor8(0, 0, 0, 255, black.Put()), S_OK);
    ComPtr<IZKRPaintSymbol> outlined;
    ASSERT_EQ(ZKR::CreateSolidFillAndStrokeSymbol(yellow.Get(), black.Get(), 1.0, zoltZKRCapsButt,
                                                  zoltZKRJoinsMiter, outlined.Put()),
              S_OK);
    Text(u"ab", {{0, outlined.Get()}, {1, nullptr}});
    Glyphs();
    SHORT flag = 7;
    EXPECT_EQ(Intersect(DRect(8, 12, 9, 14), 0, flag, 2.0), S_FALSE);
    EXPECT_EQ(flag, 0);
    // Reaching into the stroke meets it, with no glyph looked at.
    EXPECT_EQ(Intersect(DRect(8, 12, 9.7, 14), 0, flag, 2.0), S_OK);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(GlyphPasses(), 0u);
}

TEST_F(TextPainterHighlightTestsTest, ASingularCanvasTransformationPutsTheHighlightsOnTheOrigin) {
    // Collapsed onto the origin the highlight is no longer where it lies:
    // the glyph of "a" answers instead.
    SetCanvasTransformation(Trelmar::Transformation2D(1, 2, 0, 2, 4, 0));
    SHORT flag = 0;
    EXPECT_EQ(Intersect(DRect(11, 11, 12, 12), 0, flag), S_OK);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(GlyphPasses(), 1u);
    EXPECT_EQ(Intersect(DRect(-1, -1, 1, 1), 0, flag), S_FALSE);
    EXPECT_EQ(flag, 0);
}

TEST_F(TextPainterHighlightTestsTest, EveryFailingCanvasCallLeavesTheCanvasTidy) {
    SetCanvasTransformation(Trelmar::Transformation2D(2, 0, 0, 0, 2, 0));
    SHORT flag = 0;
    // Holding everything walks the highlight and every glyph.
    ASSERT_EQ(Intersect(DRect(0, 0, 30, 30), -1, flag), S_OK);
    std::vector<std::string> names;
    for (const std::string& line : canvas->Calls()) {
        const std::string name = line.substr(0, line.find('('));
        const bool close = name == "ClearCurrentText" || name == "PopGraphicState";
        if (!close && name.find('.') == std::string::npos &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    ASSERT_GT(names.size(), 3u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        canvas->FailCall(name, 1, E_FAIL);
        Intersect(DRect(0, 0, 30, 30), -1, flag);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_FALSE(canvas->HasCurrentText());
    }
}

TEST_F(TextPainterHighlightTestsTest, AHighlightIsHitWithNoGlyphNear) {
    // Through the painter: the canvas's transformation plays no part in the
    // hit test, the highlight lies over "a".
    struct Case {
        const char* name;
        DPoint point;
        double tolerance;
        HRESULT result;
        SHORT hit;
        size_t glyphPasses;
    } cases[] = {
        {"on the highlight", {12, 15}, 0.0, S_OK, -1, 0},
        // Outside the estimate: only the highlight can answer, and takes the
        // tolerance.
        {"within the tolerance of it", {9.5, 15}, 1.0, S_OK, -1, 0},
        {"beyond it", {8, 15}, 1.0, S_FALSE, 0, 0},
        {"on the plain glyph", {20, 15}, 0.0, S_OK, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DPoint p = c.point;
        SHORT hit = 7;
        canvas->ClearCalls();
        EXPECT_EQ(
            P()->HitTest(&p, c.tolerance, canvas.Get(), at.Get(), zoltGeometryMultipoint, &hit),
            c.result);
        EXPECT_EQ(hit, c.hit);
        EXPECT_EQ(GlyphPasses(), c.glyphPasses);
    }
    canvas->FailCall("GetTextPaths", 1, E_OUTOFMEMORY);
    DPoint p{12, 15};
    SHORT hit = 0;
    EXPECT_EQ(P()->HitTest(&p, 0.0, canvas.Get(), at.Get(), zoltGeometryMultipoint, &hit),
              E_OUTOFMEMORY);
}

}  // namespace
