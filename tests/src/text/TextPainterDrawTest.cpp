// Drawing the text painter's text: the drawing routine's order of calls,
// halo, shadow, export groups, the overflow marker, and the draw entries
// with their straight-baseline placement and the conversion's set-up.
//
// "Hello" at size 10 measures 30 x 10.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TextPainterTestSupport.h"
#include "com/Instance.h"
#include "engine/background/ReferenceBackground.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "engine/effects/IZKRBufferEffect.h"
#include "engine/effects/IZKRGeometricEffectChain.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "host/HostGeometryCollection.h"
#include "host/HostMultiPart.h"
#include "host/HostPoint.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/Collections.h"
#include "ostrivel/IZKRPaintSymbol.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "qoncore/Stream.h"
#include "symbols/ExportCanvas.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tests drive a text painter against a canvas that records its calls as text lines, and
// compare those lines, not pixels. Each test starts with a new painter holding "Hello", a new
// canvas, and the engine that canvas answers with. Helpers build geometries in that engine or set
// halo, shadow and device kind; DrawPoint then runs a draw and DrawCalls filters the record in
// call order. Tests that pin exact calls clear the record right before the draw, so that it holds
// that draw alone. TearDown checks after each test that no canvas bracket stayed open.
class TextPainterDrawTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        TextPainterTest::SetUp();
        painter = Fresh();
        canvas = ZKR::ReferenceCanvas::Create();
        // Taking the engine from the canvas means the geometries made by the helpers and the
        // canvas that draws them share one engine.
        canvas->get_Engine(engine.Put());
        SetText(painter.Get(), u"Hello");
    }
    void TearDown() override {
        // This has to run while the canvas is still held. It covers tests that make no bracket
        // check of their own, so a push without its pop fails there too.
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        painter = nullptr;
        engine = nullptr;
        canvas = nullptr;
        // The base goes last, once the fixture has let go of its painter, engine and canvas.
        TextPainterTest::TearDown();
    }
    // The pointer is used at once and not released by the tests; the painter member keeps the
    // object alive until TearDown.
    IZKRTextPainter* P() { return Itf(painter.Get()); }

    ComPtr<IZKRMultiPoint> Points(std::initializer_list<Trelmar::DPoint> points) {
        ComPtr<IZKRMultiPoint> mp;
        engine->CreateMultiPoint(mp.Put());
        std::vector<Trelmar::DPoint> v(points);
        mp->Query26(v.data(), static_cast<LONG>(v.size()));
        return mp;
    }
    // The corners are given lower left first: Rectangle(0, 0, 100, 50) has its lower right corner
    // at (100, 0), where the box marker is expected.
    ComPtr<IZKRPath> Rectangle(double x0, double y0, double x1, double y1) {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        const Trelmar::DRect r(x0, y0, x1, y1);
        path->Query74(&r);
        return path;
    }
    // EXPECT is used because ASSERT needs a function returning void. A failed creation is
    // therefore recorded and the test runs on.
    static ComPtr<IZKRColor> Rgb(BYTE r, BYTE g, BYTE b) {
        ComPtr<IZKRColor> color;
        EXPECT_EQ(ZKR::CreateRGBColor8(r, g, b, 255, color.Put()), S_OK);
        return color;
    }
    // A halo symbol of one opaque solid fill: a one-colour halo.
    void SetOneColourHalo(double size) {
        ComPtr<IZKRSolidPattern> solid;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, solid.Put()), S_OK);
        ComPtr<IZKRColor> white = Rgb(255, 255, 255);
        canvas->Name(white.Get(), "white");
        solid->SetColor(white.Get());
        ComPtr<IZKRSimpleFillOp> fill;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
        fill->putref_Pattern(QueryAs<IZKRPattern>(solid.Get()).Get());
        ComPtr<IZKRPaintSymbol> symbol;
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRPaintSymbol, symbol.Put()), S_OK);
        ComPtr<IZKRPaintingOpCollection> ops;
        // The fill is added to the collection the symbol hands out and nothing sets it back, so
        // this relies on that being the symbol's own collection.
        symbol->get_PaintingOpCollection(ops.Put());
        ops->Add(QueryAs<IZKRPaintingOp>(fill.Get()).Get());
        // A failing ASSERT leaves this helper, not the test that called it; the test goes on and
        // fails again at its own expectations.
        ASSERT_EQ(P()->putref_HaloSymbol(symbol.Get()), S_OK);
        ASSERT_EQ(P()->put_HaloSize(size), S_OK);
    }
    // The offsets come out as the first two arguments of the shadow's text draw: SetShadow(1, 3)
    // gives DrawTextAt(1, 3, -1, 0), ahead of the text's own DrawTextAt(0, 0, 0, 0).
    void SetShadow(double dx, double dy) {
        ComPtr<IZKRColor> shadow = Rgb(0, 0, 0);
        canvas->Name(shadow.Get(), "shadow");
        ASSERT_EQ(P()->putref_GlyphShadowColor(shadow.Get()), S_OK);
        ASSERT_EQ(P()->put_GlyphShadowOffsetX(dx), S_OK);
        ASSERT_EQ(P()->put_GlyphShadowOffsetY(dy), S_OK);
    }
    void MakeExportCanvas() {
        // Both kinds are assigned, not or-ed in, so the earlier device kind is gone. A test can
        // call this between two draws to turn the same canvas into an export canvas.
        canvas->DeviceSettings().deviceKind = zoltZKRDeviceExport | zoltZKRDeviceExportVector;
    }
    // The alignment is changed on the format object reached through the painter, with no setter
    // called on the way back. It takes effect only because the getters hand out the live objects.
    void SetAlignment(LONG alignment) {
        ComPtr<IZKRTextFormatting> formatting;
        P()->get_TextFormatting(formatting.Put());
        ComPtr<IZKRParagraphFormat> format;
        formatting->get_ParagraphFormat(format.Put());
        format->put_Alignment(alignment);
    }
    // Type 1 with a single point is also what ConvertGeometry answers for a straight line. The
    // result is returned unchecked so that tests with an injected failure can use it.
    HRESULT DrawPoint(double x = 5, double y = 5) {
        ComPtr<IZKRMultiPoint> point = Points({{x, y}});
        return P()->DrawZKRGeometry(canvas.Get(), point.Get(), zoltGeometryType{1});
    }
    // Calls with other names are dropped, so a count of zero or a "first call" taken from this
    // list says something only about the names given here. Add a name before testing for it.
    std::vector<std::string> DrawCalls() {
        return canvas->CallsOf({"PushGraphicState", "BeginHalo", "Brush.putref_Color", "DrawTextAt",
                                "RestoreState", "Export.BeginGroup", "Export.EndGroup",
                                "ClearCurrentText", "PopGraphicState", "DrawImage"});
    }
    static size_t Count(const std::vector<std::string>& lines, const std::string& prefix) {
        size_t n = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a starts-with test. Including the bracket, as in "DrawTextAt(", keeps longer names with
        // the same beginning out of the count.
        for (const auto& line : lines)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }

    // Held as the concrete class, since tests also call DrawZKRGeometryImpl, GeometryRotation and
    // OwnRotation directly on it; the interface is reached through P().
    ComPtr<ZKR::ZKRTextPainter> painter;
    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKREngine> engine;
};

TEST_F(TextPainterDrawTest, PointTextIsLaidOutDrawnAndCleared) {
    canvas->ClearCalls();
    ASSERT_EQ(DrawPoint(), S_OK);
    const auto calls = DrawCalls();
    // front() on an empty vector is undefined, so an empty record has to stop the test here.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "PushGraphicState(480)");
    EXPECT_EQ(Count(calls, "DrawTextAt("), 1u);
    // The current text is a bracket inside the pushed state.
    EXPECT_THAT(std::vector<std::string>(calls.end() - 2, calls.end()),
                ElementsAre("ClearCurrentText", "PopGraphicState"));
    EXPECT_FALSE(canvas->HasCurrentText());
    // Starting from 0 makes a getter that writes nothing fail the check. The painter is asked
    // after the canvas has dropped its text, so the answer has to outlive the layout.
    SHORT drawn = 0;
    P()->get_TextDrawn(&drawn);
    EXPECT_NE(drawn, 0);
}

TEST_F(TextPainterDrawTest, NullCanvasAndEmptyGeometryAreAnsweredWithoutDrawing) {
    ComPtr<IZKRMultiPoint> point = Points({{5, 5}});
    ExpectReport("piCanvas");
    EXPECT_EQ(P()->DrawZKRGeometry(nullptr, point.Get(), zoltGeometryType{1}), E_POINTER);
    // Cleared after the null canvas case, so the empty record below stands for the two calls that
    // answer S_OK.
    canvas->ClearCalls();
    EXPECT_EQ(P()->DrawZKRGeometry(canvas.Get(), nullptr, zoltGeometryType{1}), S_OK);
    EXPECT_EQ(P()->DrawZKRGeometry(canvas.Get(), point.Get(), zoltGeometryType{0}), S_OK);
    // Not even a push and pop is recorded: a null geometry and type 0 are turned away before the
    // canvas is touched.
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(TextPainterDrawTest, ATextWithoutCharactersDrawsNothingAndKeepsTheTextOnlyWhenAsked) {
    SetText(painter.Get(), u"");
    ComPtr<IZKRMultiPoint> point = Points({{5, 5}});
    // With a null last argument nothing is kept, so the routine itself has to clear the layout
    // before it returns.
    EXPECT_EQ(painter->DrawZKRGeometryImpl(canvas.Get(), point.Get(), zoltGeometryType{1}, 0,
                                           nullptr, nullptr),
              S_OK);
    EXPECT_EQ(Count(canvas->Calls(), "DrawTextAt("), 0u);
    EXPECT_FALSE(canvas->HasCurrentText());

    // Kept, the empty layout stays on the canvas inside its pushed state.
    ZKR::KeptText kept;
    EXPECT_EQ(painter->DrawZKRGeometryImpl(canvas.Get(), point.Get(), zoltGeometryType{1}, 0,
                                           nullptr, &kept),
              S_OK);
    // An empty text is still laid out, as holding it shows; what is left out is the DrawTextAt
    // call.
    EXPECT_TRUE(kept.HoldsText());
    EXPECT_TRUE(canvas->HasCurrentText());
    kept.Close();
    EXPECT_FALSE(canvas->HasCurrentText());
}

// A kept text must not outlive the graphic state it was laid out in: the
// routine leaves both open and the caller closes the text, then the state.
TEST_F(TextPainterDrawTest, AKeptTextStaysInsideItsPushedStateUntilTheCallerClosesIt) {
    ComPtr<IZKRMultiPoint> point = Points({{5, 5}});
    ZKR::KeptText kept;
    canvas->ClearCalls();
    ASSERT_EQ(painter->DrawZKRGeometryImpl(canvas.Get(), point.Get(), zoltGeometryType{1}, 0,
                                           nullptr, &kept),
              S_OK);
    EXPECT_TRUE(kept.HoldsText());
    EXPECT_TRUE(canvas->HasCurrentText());
    // Counted after the routine has returned: the state it pushed is still open, and closing it is
    // now up to the holder.
    EXPECT_EQ(Count(DrawCalls(), "PopGraphicState"), 0u);
    EXPECT_EQ(Count(DrawCalls(), "ClearCurrentText"), 0u);
    // While kept, the canvas still answers for the kept layout.
    SHORT drawn = 0;
    EXPECT_EQ(canvas->get_TextDrawn(&drawn), S_OK);
    EXPECT_NE(drawn, 0);

    kept.Close();
    EXPECT_FALSE(kept.HoldsText());
    EXPECT_FALSE(canvas->HasCurrentText());
    // The list has to be fetched again, as each call builds a new one from the record so far.
    const auto calls = DrawCalls();
    EXPECT_THAT(std::vector<std::string>(calls.end() - 2, calls.end()),
                ElementsAre("ClearCurrentText", "PopGraphicState"));
    kept.Close();  // once only
    // Counted over the record since the clear: one push, one pop, although Close ran twice.
    EXPECT_EQ(Count(canvas->Calls(), "PopGraphicState"), 1u);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

TEST_F(TextPainterDrawTest, AKeptTextIsReplacedByTheNextKeptLayoutAndNothingIsKeptOnFailure) {
    ComPtr<IZKRMultiPoint> point = Points({{5, 5}});
    ZKR::KeptText kept;
    ASSERT_EQ(painter->DrawZKRGeometryImpl(canvas.Get(), point.Get(), zoltGeometryType{1}, 0,
                                           nullptr, &kept),
              S_OK);
    // A second trial closes the first text and state before it pushes its own.
    ASSERT_EQ(painter->DrawZKRGeometryImpl(canvas.Get(), point.Get(), zoltGeometryType{1}, 0,
                                           nullptr, &kept),
              S_OK);
    // The record was not cleared, so it covers both draws: two pushes and one pop leave exactly
    // one state open, which the Close below ends.
    EXPECT_EQ(Count(canvas->Calls(), "PushGraphicState"), 2u);
    EXPECT_EQ(Count(canvas->Calls(), "PopGraphicState"), 1u);
    kept.Close();
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());

    // A failing draw after the layout still hands text and state over.
    canvas->FailCall("DrawTextAt", 1, E_FAIL);
    EXPECT_EQ(painter->DrawZKRGeometryImpl(canvas.Get(), point.Get(), zoltGeometryType{1}, 0,
                                           nullptr, &kept),
              E_FAIL);
    EXPECT_TRUE(kept.HoldsText());
    // The failed result does not free the caller from closing: the layout and its state were
    // already open when the draw failed.
    kept.Close();
    // A failing push lays nothing out and keeps nothing.
    canvas->FailCall("PushGraphicState", 1, E_FAIL);
    EXPECT_EQ(painter->DrawZKRGeometryImpl(canvas.Get(), point.Get(), zoltGeometryType{1}, 0,
                                           nullptr, &kept),
              E_FAIL);
    // Both failures answer E_FAIL, so the result alone does not tell whether something was kept;
    // HoldsText does.
    EXPECT_FALSE(kept.HoldsText());
    EXPECT_FALSE(canvas->HasCurrentText());
}

TEST_F(TextPainterDrawTest, AStandaloneBackgroundDrawsOnlyItself) {
    auto background = ZKR::ReferenceBackground::Create();
    // Handling the text itself is what makes the background stand alone. Halo and shadow are set
    // as well, to show that they are passed over along with the text.
    background->SetHandlesText(true);
    ASSERT_EQ(P()->putref_Background(background.Get()), S_OK);
    SetOneColourHalo(2.0);
    SetShadow(1, 1);
    canvas->ClearCalls();
    ASSERT_EQ(DrawPoint(), S_OK);
    // SetTextInBox is in the list because the text must not even be laid out, let alone drawn.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "SetTextInBox", "DrawTextAt", "BeginHalo"}),
                IsEmpty());
    const auto drawn = background->CallsOf({"Draw"});
    ASSERT_EQ(drawn.size(), 1u);
    // The matrix in the recorded line is the identity; this test sets no transformation.
    EXPECT_EQ(drawn[0], "Draw(painter, null, {empty}, [1 0 0; 0 1 0], null)");
}

// The reference canvas turns on mode 0x2 inside its halo block: shadow and
// text are drawn in the block and once more after it.
TEST_F(TextPainterDrawTest, AOneColourHaloDrawsShadowAndTextInsideItsBlockAndAfterIt) {
    SetOneColourHalo(2.0);
    // Unequal offsets make a swap of x and y show in the recorded line.
    SetShadow(1, 3);
    canvas->ClearCalls();
    ASSERT_EQ(DrawPoint(), S_OK);
    // Each pass draws the shadow first so that the text lies over it. Two passes with two draws
    // each give four DrawTextAt calls, and RestoreState marks where the halo block ends. The halo
    // colour is recorded as "color", not under the name given to it.
    EXPECT_THAT(
        canvas->CallsOf({"BeginHalo", "DrawTextAt", "RestoreState"}),
        ElementsAre("BeginHalo(2, color)", "DrawTextAt(1, 3, -1, 0)", "DrawTextAt(0, 0, 0, 0)",
                    "RestoreState(1)", "DrawTextAt(1, 3, -1, 0)", "DrawTextAt(0, 0, 0, 0)"));
}

TEST_F(TextPainterDrawTest, ACanvasInHaloModeDrawsNoHaloAndOpensNoExportGroupForIt) {
    SetOneColourHalo(2.0);
    MakeExportCanvas();
    // This is the mode the canvas takes on inside its own halo block, so the draw runs as if
    // called from within one and must not open a second.
    canvas->SetModes(0x2);
    canvas->ClearCalls();
    ASSERT_EQ(DrawPoint(), S_OK);
    const auto calls = DrawCalls();
    EXPECT_EQ(Count(calls, "BeginHalo"), 0u);
    EXPECT_EQ(Count(calls, "Export.BeginGroup"), 0u);
    // Without a block there is one pass, and no shadow is set, so a single text draw remains.
    EXPECT_EQ(Count(calls, "DrawTextAt("), 1u);
}

TEST_F(TextPainterDrawTest, AnExportCanvasBracketsHaloAndTextInGroup26) {
    SetOneColourHalo(2.0);
    MakeExportCanvas();
    canvas->ClearCalls();
    ASSERT_EQ(DrawPoint(), S_OK);
    const auto groups = canvas->CallsOf({"Export.BeginGroup", "Export.EndGroup"});
    ASSERT_EQ(groups.size(), 2u);
    // Only the beginning of the line is pinned; the arguments after the 0 are left open.
    EXPECT_EQ(groups[0].rfind("Export.BeginGroup(26, 0", 0), 0u) << groups[0];
    EXPECT_EQ(groups[1], "Export.EndGroup");
}

// Every canvas call of a draw with halo, shadow and export groups, failed
// in turn: the brackets are closed on every exit.
TEST_F(TextPainterDrawTest, AFailingCanvasCallLeavesNoBracketOpen) {
    SetOneColourHalo(2.0);
    SetShadow(1, 1);
    MakeExportCanvas();
    canvas->ClearCalls();
    // A first draw without failures collects the names to fail, so a canvas call added to this
    // path later is covered without touching the test.
    ASSERT_EQ(DrawPoint(), S_OK);
    std::vector<std::string> names;
    // A close the canvas refuses cannot be mended by the caller.
    const std::vector<std::string> closes = {"RestoreState", "PopGraphicState", "Export.EndGroup",
                                             "ClearCurrentText", "EndTextScope"};
    for (const auto& line : canvas->Calls()) {
        // The name ends at the opening bracket: "BeginHalo(2, color)" gives "BeginHalo". A line
        // without one, such as "ClearCurrentText", is taken whole, because find then answers npos.
        const std::string name = line.substr(0, line.find('('));
        if (std::find(closes.begin(), closes.end(), name) == closes.end() &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    // With too few names the loop below would pass without having tried anything.
    ASSERT_GT(names.size(), 5u);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        canvas->ClearCalls();
        canvas->FailCall(name, 1, E_FAIL);
        // The result is left unchecked on purpose. Whatever the draw answers for the failed call,
        // the brackets must be closed and the text gone.
        DrawPoint();
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_FALSE(canvas->HasCurrentText());
    }
}

TEST_F(TextPainterDrawTest, AFailingTextDrawIsReturnedAfterTheGroupsAreClosed) {
    MakeExportCanvas();
    SetShadow(1, 1);
    // The first DrawTextAt is the shadow's and the second the text's, so it is the text that
    // fails. The failure stays armed through the ClearCalls below.
    canvas->FailCall("DrawTextAt", 2, E_FAIL);
    canvas->ClearCalls();
    EXPECT_EQ(DrawPoint(), E_FAIL);
    // No halo is set here, so on an export canvas the shadow alone is enough to open a group.
    EXPECT_EQ(Count(canvas->Calls(), "Export.BeginGroup"), 1u);
    EXPECT_EQ(Count(canvas->Calls(), "Export.EndGroup"), 1u);
}

// Box (0, 0)-(100, 50) that the text does not fill: the marker's lower left
// corner is at (100, 0); under a transformation of scale 2 a pixel is half
// a unit, so 16 pixels measure 8.
TEST_F(TextPainterDrawTest, BoxTextThatDoesNotFitShowsTheBoxMarkerAtItsCorner) {
    // The values are given row by row: x becomes 2x + 0y + 0 and y becomes 0x + 2y + 0.
    const Trelmar::Transformation2D scale2(2, 0, 0, 0, 2, 0);
    canvas->put_Transformation(&scale2);
    // The canvas is made to answer that the text was not drawn, with flag 142 set; the marker
    // tests set both before they draw.
    canvas->SetTextDrawn(VARIANT_FALSE);
    canvas->SetTextFlag142(VARIANT_TRUE);
    ComPtr<IZKRPath> box = Rectangle(0, 0, 100, 50);
    // Both turns use the same canvas and box, so the link icon setting alone decides whether the
    // marker appears.
    for (const SHORT show : {SHORT(0), SHORT(-1)}) {
        SCOPED_TRACE(show);
        P()->put_ShowLinkIcons(show);
        canvas->ClearCalls();
        ASSERT_EQ(P()->DrawZKRGeometry(canvas.Get(), box.Get(), zoltGeometryPolygon), S_OK);
        const auto images = canvas->CallsOf({"DrawImage"});
        if (!show) {
            EXPECT_THAT(images, IsEmpty());
            continue;
        }
        ASSERT_EQ(images.size(), 1u);
        // From (100, 0) the 16 pixels reach 8 units right and up, to (108, 8). The search starts
        // after the image argument, which is therefore left open.
        EXPECT_NE(images[0].find(", 0, 0, 16, 16, {100 0 108 8}, 1)"), std::string::npos)
            << images[0];
    }
    // Starting from -1 makes sure that the 0 comes from the getter.
    SHORT drawn = -1;
    P()->get_TextDrawn(&drawn);
    EXPECT_EQ(drawn, 0);
}

TEST_F(TextPainterDrawTest, NoMarkerOnAnExportCanvasOrWithAOneColourHalo) {
    canvas->SetTextDrawn(VARIANT_FALSE);
    canvas->SetTextFlag142(VARIANT_TRUE);
    P()->put_ShowLinkIcons(-1);
    ComPtr<IZKRPath> box = Rectangle(0, 0, 100, 50);
    SetOneColourHalo(1.0);
    ASSERT_EQ(P()->DrawZKRGeometry(canvas.Get(), box.Get(), zoltGeometryPolygon), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawImage"}), IsEmpty());
    // Size 0 switches the halo off although its symbol stays set, so in the second draw the export
    // canvas alone holds the marker back.
    P()->put_HaloSize(0.0);
    MakeExportCanvas();
    canvas->ClearCalls();
    ASSERT_EQ(P()->DrawZKRGeometry(canvas.Get(), box.Get(), zoltGeometryPolygon), S_OK);
    EXPECT_THAT(canvas->CallsOf({"DrawImage"}), IsEmpty());
    // The text is still drawn although the canvas reports that it does not fit, and once only, as
    // there is no halo pass left.
    EXPECT_EQ(Count(canvas->Calls(), "DrawTextAt("), 1u);
}

// The pentagon (0, 0), (40, 0), (50, 30), (20, 50), (-10, 30) is area text;
// the marker is centred on (50, 0), 16 units a side at scale 1.
TEST_F(TextPainterDrawTest, AreaTextThatDoesNotFitShowsTheAreaMarkerAtItsLowRightPoint) {
    canvas->SetTextDrawn(VARIANT_FALSE);
    canvas->SetTextFlag142(VARIANT_TRUE);
    P()->put_ShowLinkIcons(-1);
    ComPtr<IZKRPath> pentagon;
    engine->CreatePath(pentagon.Put());
    const Trelmar::DPoint corners[] = {{0, 0}, {40, 0}, {50, 30}, {20, 50}, {-10, 30}};
    pentagon->Query72(corners, 5);
    // Five corners are passed without repeating the first; closing the figure supplies the last
    // side.
    pentagon->CloseFigure();
    canvas->ClearCalls();
    // The geometry type is the same as for the box above, so it is the shape that makes this area
    // text.
    ASSERT_EQ(P()->DrawZKRGeometry(canvas.Get(), pentagon.Get(), zoltGeometryPolygon), S_OK);
    // The pentagon has no corner at (50, 0). The point joins its largest x, 50, with its smallest
    // y, 0; half of 16 on each side gives 42 to 58 and -8 to 8.
    EXPECT_THAT(canvas->CallsOf({"DrawImage"}),
                ElementsAre("DrawImage(image, 0, 0, 16, 16, {42 -8 58 8}, 1)"));
}

// A halo symbol that is not one solid fill draws itself around the glyphs;
// its single own effect ends wrapped in a chain that holds it alone.
TEST_F(TextPainterDrawTest, AComplexHaloWrapsTheSymbolsSingleEffectInAChain) {
    SetOneColourHalo(2.0);
    ComPtr<IZKRPaintSymbol> symbol;
    // The helper kept its symbol to itself, so it is fetched back from the painter. What is added
    // here has to reach the symbol the painter draws with.
    P()->get_HaloSymbol(symbol.Put());
    ComPtr<IZKRPaintingOpCollection> ops;
    symbol->get_PaintingOpCollection(ops.Put());
    ComPtr<IZKRSimpleFillOp> second;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, second.Put()), S_OK);
    ComPtr<IZKRSolidPattern> grey;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSolidPattern, grey.Put()), S_OK);
    grey->SetColor(Rgb(128, 128, 128).Get());
    second->putref_Pattern(QueryAs<IZKRPattern>(grey.Get()).Get());
    ops->Add(QueryAs<IZKRPaintingOp>(second.Get()).Get());  // two visible ops: not one colour
    ComPtr<IZKRBufferEffect> own;
    ASSERT_EQ(QonCreateInstance(CLSID_ZKRBufferEffect, nullptr, 0x17, iid_of<IZKRBufferEffect>(),
                                own.PutVoid()),
              S_OK);
    own->put_Distance(0.5);
    const ComPtr<IZKRGeometricEffect> ownEffect = QueryAs<IZKRGeometricEffect>(own.Get());
    ASSERT_EQ(symbol->putref_GeometricEffect(ownEffect.Get()), S_OK);
    canvas->ClearCalls();
    ASSERT_EQ(DrawPoint(), S_OK);
    // No canvas halo block is opened. The symbol paints its own paths instead, which is why path
    // draws are expected next to the single text draw.
    EXPECT_EQ(Count(canvas->Calls(), "BeginHalo"), 0u);
    EXPECT_GE(Count(canvas->Calls(), "DrawPath("), 1u);
    EXPECT_EQ(Count(canvas->Calls(), "DrawTextAt("), 1u);
    ComPtr<IZKRGeometricEffect> after;
    // The effect is read again after the draw, because drawing replaces the one on the symbol: a
    // caller that set an effect finds a chain in its place.
    symbol->get_GeometricEffect(after.Put());
    const ComPtr<IZKRGeometricEffectChain> chain = QueryAs<IZKRGeometricEffectChain>(after.Get());
    ASSERT_TRUE(chain);
    LONG count = 0;
    chain->get_Count(&count);
    ASSERT_EQ(count, 1);
    ComPtr<IZKRGeometricEffect> held;
    chain->get_Effect(0, held.Put());
    // Comparing the pointers shows that the chain holds the very effect that was set, not a copy.
    EXPECT_EQ(held.Get(), ownEffect.Get());
}

// --- the draw entries ---

// A two-point line from (0, 0) to (10, 10) at 45 degrees.
TEST_F(TextPainterDrawTest, ConvertingAStraightLineStoresItsAngleAndKeepsTheRotation) {
    // A value unlike the line's angle, so that an overwritten rotation would show.
    P()->put_Rotation(0.25);
    SetAlignment(1);
    auto line = ZKR::HostPolyline::Create({{{0, 0}, {10, 10}}});
    ComPtr<IZKRGeometry> converted;
    zoltGeometryType type{0};
    ASSERT_EQ(P()->ConvertGeometry(engine.Get(), QueryAs<IGeometry>(line.Get()).Get(),
                                   converted.Put(), &type),
              S_OK);
    ASSERT_TRUE(converted);
    EXPECT_EQ(type, zoltGeometryType{1});
    Trelmar::DPoint at;
    double z = 0.0;
    ASSERT_EQ(converted->Query17(0, &at, &z), S_OK);
    EXPECT_EQ(at.x, 10.0);  // alignment 1: the second end point
    EXPECT_EQ(at.y, 10.0);
    double rotation = 0.0;
    P()->get_Rotation(&rotation);
    EXPECT_EQ(rotation, 0.25);
    // Equal steps of 10 in x and y make the angle pi/4. It comes from floating-point trigonometry,
    // hence the comparison with a tolerance.
    EXPECT_DOUBLE_EQ(painter->GeometryRotation(), M_PI / 4.0);
    // False because the angle came from the line and not from the Rotation property.
    EXPECT_FALSE(painter->OwnRotation());
}

TEST_F(TextPainterDrawTest, ConvertingWithAStandaloneBackgroundGivesTheEndPoints) {
    auto background = ZKR::ReferenceBackground::Create();
    background->SetHandlesText(true);
    P()->putref_Background(background.Get());
    P()->put_Rotation(0.25);
    // The line rises 3 over 6, about 0.46 radians, which cannot be mistaken for the painter's own
    // 0.25 checked below.
    auto line = ZKR::HostPolyline::Create({{{1, 2}, {7, 5}}});
    ComPtr<IZKRGeometry> converted;
    zoltGeometryType type{0};
    ASSERT_EQ(P()->ConvertGeometry(engine.Get(), QueryAs<IGeometry>(line.Get()).Get(),
                                   converted.Put(), &type),
              S_OK);
    ASSERT_TRUE(converted);
    // Two points instead of one: no baseline is worked out for a background that handles the text,
    // and the painter's own rotation stays in force.
    EXPECT_EQ(type, zoltGeometryType{2});
    Trelmar::DPoint a, b;
    double z = 0.0;
    converted->Query17(0, &a, &z);
    converted->Query17(1, &b, &z);
    EXPECT_EQ(a.x, 1.0);
    EXPECT_EQ(a.y, 2.0);
    EXPECT_EQ(b.x, 7.0);
    EXPECT_EQ(b.y, 5.0);
    EXPECT_EQ(painter->GeometryRotation(), 0.25);
    EXPECT_TRUE(painter->OwnRotation());
}

TEST_F(TextPainterDrawTest, ConvertingRequiresItsOutPointers) {
    auto line = ZKR::HostPolyline::Create({{{0, 0}, {10, 10}}});
    zoltGeometryType type{0};
    ComPtr<IZKRGeometry> converted;
    // The two calls leave out one pointer each, and each is reported by its own name, so both are
    // required separately.
    ExpectReport("converted");
    ExpectReport("type");
    EXPECT_EQ(
        P()->ConvertGeometry(engine.Get(), QueryAs<IGeometry>(line.Get()).Get(), nullptr, &type),
        E_POINTER);
    EXPECT_EQ(P()->ConvertGeometry(engine.Get(), QueryAs<IGeometry>(line.Get()).Get(),
                                   converted.Put(), nullptr),
              E_POINTER);
}

TEST_F(TextPainterDrawTest, ABagNestedPastTheBoundIsRefusedWithAStandaloneBackground) {
    auto background = ZKR::ReferenceBackground::Create();
    background->SetHandlesText(true);
    P()->putref_Background(background.Get());
    auto point = ZKR::HostPoint::Create(1, 1);
    ComPtr<IGeometry> inner = QueryAs<IGeometry>(point.Get());
    for (int depth = 0; depth < 40; ++depth) {
        ComPtr<ZKR::HostGeometryCollection> bag = ZKR::HostGeometryCollection::Create();
        bag->AddGeometry(inner.Get(), nullptr, nullptr);
        // The variable is overwritten on each turn, so afterwards the test holds the outermost bag
        // and the inner ones live through the bags around them.
        inner = QueryAs<IGeometry>(static_cast<IGeometryBag*>(bag.Get()));
    }
    ComPtr<IZKRGeometry> converted;
    zoltGeometryType type{0};
    EXPECT_EQ(P()->ConvertGeometry(engine.Get(), inner.Get(), converted.Put(), &type),
              E_INVALIDARG);
    // A refused conversion leaves the out pointer null, so the caller has nothing to release.
    EXPECT_FALSE(converted);
}

TEST_F(TextPainterDrawTest, AnEmptyBagDrawsNothingAndGivesTheBufferBack) {
    ComPtr<ZKR::HostGeometryCollection> bag = ZKR::HostGeometryCollection::Create();
    canvas->ClearCalls();
    // Like a null geometry, an empty bag is not an error: the result is S_OK with no text drawn.
    EXPECT_EQ(
        P()->Draw(canvas.Get(), QueryAs<IGeometry>(static_cast<IGeometryBag*>(bag.Get())).Get()),
        S_OK);
    EXPECT_EQ(Count(canvas->Calls(), "DrawTextAt("), 0u);
}

TEST_F(TextPainterDrawTest, DrawingAStraightLinePutsTheRotationBack) {
    P()->put_Rotation(0.5);
    // This line stands at pi/2, about 1.57, so its angle left behind in the property would differ
    // from the 0.5 expected after the draw.
    auto line = ZKR::HostPolyline::Create({{{0, 0}, {0, 10}}});
    canvas->ClearCalls();
    ASSERT_EQ(P()->Draw(canvas.Get(), QueryAs<IGeometry>(line.Get()).Get()), S_OK);
    EXPECT_EQ(Count(canvas->Calls(), "DrawTextAt("), 1u);
    double rotation = 0.0;
    P()->get_Rotation(&rotation);
    EXPECT_EQ(rotation, 0.5);
}

}  // namespace
