// The character marker's glyph box cache, glyph shift, frame, inflate
// coefficients and estimate, and its drawing: one marker with its export
// handling, the multipoint loop, failures, the nesting bound and markers
// drawn as fill by a placement op.
#include <cmath>
#include <limits>

#include "CharacterMarkerTestSupport.h"
#include "core/nesting/NestingGuard.h"
#include "engine/placement/ReferenceMarkerPlacement.h"
#include "ostrivel/IZKRTextDraw.h"
#include "painting/ops/ZKRMarkerPlacementOp.h"
#include "qoncore/BString.h"

namespace ZKRTest {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::Not;

// A reference canvas that notes the bounds of the current text's glyph
// outlines each time the current text is drawn.
class InkCanvas : public ZKR::ReferenceCanvas {
public:
    // One entry for each draw of the current text, in drawing order; text without outlines adds an
    // empty box.
    std::vector<Trelmar::DRect> inks;
    // The outlines are read before the base class draws, while the current text and its placement
    // still stand. The entry is recorded even if the drawing then fails, and the base's result is
    // passed on.
    HRESULT DrawCurrentText(VARIANT_BOOL asPolygons) override {
        Trelmar::DRect ink;
        ComPtr<IZKRPathEnum> paths;
        if (SUCCEEDED(GetTextPaths(0, paths.Put())) && paths) {
            ComPtr<IZKRPath> path;
            VARIANT_BOOL fetched = VARIANT_FALSE;
            // Stops at the first answer other than S_OK or at a null path, so a failing
            // enumeration leaves the box of the outlines read so far.
            while (paths->Next(path.Put(), &fetched) == S_OK && path) {
                Trelmar::DRect b;
                path->QueryBounds(&b);
                ink.Union(b);
            }
        }
        inks.push_back(ink);
        return ReferenceCanvas::DrawCurrentText(asPolygons);
    }
};

// A text draw that draws the marker again, each time on a canvas of its own,
// so that only the nesting bound ends the chain.
class RecursingDraw : public ComObject<RecursingDraw, IZKRTextDraw> {
public:
    IZKRCharacterMarkerSymbol* marker = nullptr;  // not counted: the marker holds this draw
    HRESULT SetupCanvas(IZKRCanvas*) override { return S_OK; }
    HRESULT DrawText(IZKRCanvas*) override {
        // A new canvas at each level keeps the bracket check of one level apart from the others.
        ComPtr<ZKR::ReferenceCanvas> own = ZKR::ReferenceCanvas::Create();
        // The marker draws its text, the text calls this method, and so on down. The chain turns
        // back only when DrawMarker itself fails, and that code is then handed up level by level.
        const HRESULT hr = marker->DrawMarker(own.Get(), 0, 0, nullptr, 0);
        // Runs after the inner draw has come back, so it sees whether this level closed its
        // brackets on the failing path.
        problems += own->BracketProblems().size();
        return hr;
    }
    HRESULT QueryModifiedGSFlags(LONG* flags) override {
        *flags = 0;
        return S_OK;
    }
    // A factor of 1 and a value of 0 are neutral: this draw adds nothing to the marker's own
    // inflation.
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1.0;
        *value = 0.0;
        return S_OK;
    }
    HRESULT DuplicateTextDraw(IZKRTextDraw**) override { return E_NOTIMPL; }
    HRESULT Scale(double) override { return S_OK; }
    HRESULT HasClipping(SHORT* clipping) override {
        *clipping = VARIANT_FALSE;
        return S_FALSE;
    }
    HRESULT ApplyColor(IZKRColor*) override { return S_OK; }
    HRESULT QueryColor(IZKRColor** color) override {
        *color = nullptr;
        return S_OK;
    }
    // Summed over all levels, so a single unclosed bracket anywhere in the chain shows.
    size_t problems = 0;
};

class CharacterDrawTest : public CharacterMarkerTest {
protected:
    HRESULT DrawAt(double x, double y) {
        return marker->DrawMarker(canvas.Get(), x, y, nullptr, 0);
    }
    // Reads the box through the cache, so a call may lay the glyph out if a change has made the
    // cached box stale. The ends of the advance are handed back only to callers that ask for them.
    Trelmar::DRect GlyphBox(double* lo = nullptr, double* hi = nullptr) {
        Trelmar::DRect box;
        double a = 0;
        double b = 0;
        EXPECT_EQ(impl->UpdateBBox(&box, a, b), S_OK);
        if (lo)
            *lo = a;
        if (hi)
            *hi = b;
        return box;
    }
};

TEST_F(CharacterDrawTest, TheGlyphOfAHasItsInkBoxAndAdvanceInLayoutUnits) {
    MakeA();
    double lo = 0;
    double hi = 0;
    // Ink 0.1 to 0.4 em wide, descent 0.2 to ascent 0.8, at 10 points, y up;
    // the advance from the origin to the next glyph's, 0.6 em.
    EXPECT_EQ(GlyphBox(&lo, &hi), Trelmar::DRect(1, -8, 4, 2));
    // The advance is wider than the ink, which runs from 1 to 4. Its middle, 3, is what the glyph
    // is later centred on in x; the middle of the ink would be 2.5.
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 6);
}

TEST_F(CharacterDrawTest, TheGlyphIsLaidOutOnceUntilAChangeAltersIt) {
    MakeA();
    // Counts are compared with a starting value, as setting the marker up may already have laid
    // text out.
    const LONG before = LayoutCount(impl);
    double factor = 0;
    double value = 0;
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
    Trelmar::DRect rect;
    Trelmar::Transformation2D result;
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, &result), S_OK);
    // Two different queries cost one layout: the first fills the cache and the estimate reads from
    // it.
    EXPECT_EQ(LayoutCount(impl), before + 1);
    // Drawing reuses the box; the canvas lays the text out for itself.
    EXPECT_EQ(DrawAt(0, 0), S_OK);
    EXPECT_EQ(LayoutCount(impl), before + 2);

    // The last column is the number of layouts a change costs. The font type costs none, so it
    // must leave the cached box valid.
    struct Case {
        const char* name;
        std::function<HRESULT()> change;
        LONG layouts;
    } cases[] = {
        {"font type", [&] { return marker->put_FontType(zoltZKRFontType(1)); }, 0},
        {"style name",
         [&] {
             Qon::BString style(u"Italic");
             return marker->put_StyleName(style.Get());
         },
         1},
        {"family name",
         [&] {
             Qon::BString family(u"Other");
             return marker->put_FamilyName(family.Get());
         },
         1},
        {"character", [&] { return marker->put_CharacterCode(short(u'B')); }, 1},
        {"coordinates",
         [&] {
             double none = 0;
             // Even an empty list of coordinates counts as a change and drops the box.
             return marker->SetVariableFontCoordValues(0, &none);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.change(), S_OK);
        // Taken after the change, so the layout must happen in the query and not in the setter. Of
        // the two queries that follow, only the first may pay for it; they also leave the box
        // cached for the next row.
        const LONG at = LayoutCount(impl);
        EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
        EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
        EXPECT_EQ(LayoutCount(impl), at + c.layouts);
    }
}

TEST_F(CharacterDrawTest, ABlankGlyphHasNoBoxAndNoShift) {
    // Only the paint symbol is set. The marker can then draw, but its glyph has no ink.
    ASSERT_EQ(marker->putref_Symbol(paint.Get()), S_OK);  // the glyph stays " "
    double lo = 0;
    double hi = 0;
    EXPECT_TRUE(GlyphBox(&lo, &hi).IsEmpty());
    // The ends of the advance keep the starting values of a minimum and maximum search, so lo
    // above hi means that nothing was measured.
    EXPECT_EQ(lo, std::numeric_limits<double>::max());
    EXPECT_EQ(hi, std::numeric_limits<double>::lowest());
    EXPECT_EQ(DrawAt(0, 0), S_OK);
    EXPECT_EQ(impl->GlyphShift(), Trelmar::DPoint(0, 0));
    double factor = 0;
    // Starts at -1, so that the 0 expected below must have been written by the call.
    double value = -1;
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1);
    EXPECT_EQ(value, 0);
}

// In x the shift is minus the middle of the advance, -(0 + 6) / 2 = -3. In y the middle of the box
// is (-8 + 2) / 2 = -3, which is negated on a flipped canvas and used as it is on the other.
TEST_F(CharacterDrawTest, TheShiftCentresTheInkOnTheMarkerPointByTheCanvasFlip) {
    MakeA();
    // Box (1, -8, 4, 2), advance 0 to 6: xs = -3; cy = -3.
    struct Case {
        VARIANT_BOOL flip;
        Trelmar::DPoint shift;
        const char* text;
    } cases[] = {
        {VARIANT_TRUE, {-3, 3}, "SetCharacterText(text, object, [1 0 97; 0 1 53], -1, 0)"},
        {VARIANT_FALSE, {-3, -3}, "SetCharacterText(text, object, [1 0 97; 0 1 47], -1, 0)"},
    };
    for (const Case& c : cases) {
        canvas->SetFlipY(c.flip);
        canvas->ClearCalls();
        EXPECT_EQ(DrawAt(100, 50), S_OK);
        EXPECT_EQ(impl->GlyphShift(), c.shift);
        // The shift is added to the marker point in the text's matrix: 100 - 3 = 97 across, and 50
        // + 3 = 53 or 50 - 3 = 47 down.
        EXPECT_THAT(CallsOf({"SetCharacterText"}), ElementsAre(c.text));
    }
}

TEST_F(CharacterDrawTest, DrawnAtAPointTheInkLandsAroundIt) {
    ComPtr<InkCanvas> ink = MakeComObject<InkCanvas>();
    ink->SetFlipY(VARIANT_TRUE);
    MakeA();
    EXPECT_EQ(marker->DrawMarker(ink.Get(), 100, 50, nullptr, 0), S_OK);
    // The box (1, -8, 4, 2) moved by (97, 53). It is centred on 50 in y but not on 100 in x, since
    // x follows the advance and not the ink.
    EXPECT_THAT(ink->inks, ElementsAre(Trelmar::DRect(98, 45, 101, 55)));
    // Twice the size: the glyph's box is fitted to 20 x 20 around the point.
    Transformation()->put_Width(20);
    Transformation()->put_Height(20);
    // The boxes pile up over draws, so the first one has to go before the second draw is compared.
    ink->inks.clear();
    EXPECT_EQ(marker->DrawMarker(ink.Get(), 100, 50, nullptr, 0), S_OK);
    // The centred box (-2, -5, 1, 5) doubles to (-4, -10, 2, 10) before it is moved to (100, 50).
    EXPECT_THAT(ink->inks, ElementsAre(Trelmar::DRect(96, 40, 102, 60)));
    EXPECT_THAT(ink->BracketProblems(), IsEmpty());
}

TEST_F(CharacterDrawTest, TheDefaultFrameExistsOnlyWhileVisibleAnOwnFrameAlways) {
    // Filled beforehand, so that the S_FALSE answer must be seen to empty it.
    Trelmar::DRect frame(1, 2, 3, 4);
    ExpectReport("pFrame");
    EXPECT_EQ(impl->InternalQueryFrame(nullptr), E_POINTER);
    EXPECT_EQ(impl->InternalQueryFrame(&frame), S_FALSE);
    EXPECT_TRUE(frame.IsEmpty());
    MakeA();
    EXPECT_EQ(impl->InternalQueryFrame(&frame), S_OK);
    // The default frame is the square of side 10 around the marker point, not the narrower ink box
    // of the glyph.
    EXPECT_EQ(frame, Trelmar::DRect(-5, -5, 5, 5));

    // Switching the marker off would take the default frame away; the frame assigned next has to
    // survive that.
    ASSERT_EQ(marker->put_Enabled(VARIANT_FALSE), S_OK);
    Trelmar::DRect own(0, 0, 20, 20);
    ASSERT_EQ(Transformation()->AssignFrame(&own, VARIANT_FALSE), S_OK);
    HRESULT hr = E_FAIL;
    // The frame is the return value and the result code comes back through the pointer, which is
    // why hr starts as a failure.
    EXPECT_EQ(impl->PlacementFrame(&hr), own);
    EXPECT_EQ(hr, S_OK);
    // Invisible: no inflation even with a frame.
    double factor = 0;
    double value = -1;
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(value, 0);
}

TEST_F(CharacterDrawTest, TheInflateValueIsTheFarthestCornerPlusTheTextsOwn) {
    MakeA();
    double factor = 0;
    double value = 0;
    // Centred box (-2, -5, 1, 5): the farthest corner is (-2, +-5).
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1);
    // The distance to the corner is the root of 2 * 2 + 5 * 5 = 29. The right-hand corners at x =
    // 1 are nearer and must not be the ones chosen.
    EXPECT_DOUBLE_EQ(value, std::sqrt(29.0));
    // The text's own inflation is added to the distance as it stands, after the corner has been
    // measured.
    op->value = 2.5;
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, std::sqrt(29.0) + 2.5);

    ExpectReport("pValue");
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, nullptr), E_POINTER);
    ExpectReport("factor");
    EXPECT_EQ(impl->QueryInflateCoefsImpl(nullptr, &value), E_POINTER);
}

TEST_F(CharacterDrawTest, QueriesScaleTheGlyphAsTheDrawingDoes) {
    MakeA();
    // 20 wide, 10 high, the flag clear: the drawing stretches the glyph
    // twice in x (size component 20 / 10 after the reference's 10 / 10).
    Transformation()->put_Width(20);
    Transformation()->put_TransformationFlag(VARIANT_FALSE);
    ComPtr<InkCanvas> ink = MakeComObject<InkCanvas>();
    ink->SetFlipY(VARIANT_TRUE);
    EXPECT_EQ(marker->DrawMarker(ink.Get(), 0, 0, nullptr, 0), S_OK);
    // The centred box (-2, -5, 1, 5) is doubled in x only. The queries below have to arrive at
    // this same box.
    EXPECT_THAT(ink->inks, ElementsAre(Trelmar::DRect(-4, -5, 2, 5)));
    // The glyph transformation and the inflate value measure the same.
    const Trelmar::DRect frame(-5, -5, 5, 5);
    const Trelmar::DPoint origin{0, 0};
    Trelmar::Transformation2D g;
    // The flip is passed as true to match the canvas above, and the point is the origin, so the
    // result can be compared directly with the drawn ink.
    ASSERT_EQ(impl->GetGlyphTransformation(&frame, &origin, true, nullptr, &g), S_OK);
    EXPECT_EQ(g.ApplyToRect(GlyphBox()), Trelmar::DRect(-4, -5, 2, 5));
    double factor = 0;
    double value = 0;
    EXPECT_EQ(marker->QueryInflateCoefs(&factor, &value), S_OK);
    // The farthest corner is now (-4, 5), giving 16 + 25 = 41; an unstretched glyph would still
    // give 29.
    EXPECT_DOUBLE_EQ(value, std::sqrt(41.0));
    // Placed at a point, then the extra transformation.
    const Trelmar::DPoint at{10, 20};
    // Applied last, so it doubles the position as well: the box stands at (6, 9, 12, 19) around
    // the point before this step.
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    ASSERT_EQ(impl->GetGlyphTransformation(&frame, &at, false, &twice, &g), S_OK);
    // Without the flip the box moves by +cy: (-2, -11, 1, -1), stretched in
    // x, moved to (10, 20), doubled.
    EXPECT_EQ(g.ApplyToRect(GlyphBox()), Trelmar::DRect(12, 18, 24, 38));
}

TEST_F(CharacterDrawTest, TheEstimateIsTheGrownGlyphBoxOnTheAdvanceCentreAndY0) {
    MakeA();
    Trelmar::DRect rect;
    // Starts as a scaling, so that the identity expected below must have been written.
    Trelmar::Transformation2D result = Trelmar::Transformation2D::Scaling(3, 3);
    EXPECT_EQ(marker->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, &rect, &result),
              S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(-2, -5, 1, 5));
    EXPECT_TRUE(result.IsIdentity());
    // An inflation of 1 pushes each side of the box out by 1, taking (-2, -5, 1, 5) to (-3, -6, 2,
    // 6).
    op->value = 1;
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, &result), S_OK);
    EXPECT_EQ(rect, Trelmar::DRect(-3, -6, 2, 6));
    // Invisible: empty, the result untouched.
    marker->put_Enabled(VARIANT_FALSE);
    result = Trelmar::Transformation2D::Scaling(3, 3);
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &rect, &result), S_OK);
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_FALSE(result.IsIdentity());
    ExpectReport("pRect");
    EXPECT_EQ(marker->QueryBoundsEstimate(zoltZKRBoundEstimate(0), nullptr, &result), E_POINTER);
}

TEST_F(CharacterDrawTest, OneMarkerOnADisplayCanvasDrawsTheTextOnceInItsBrackets) {
    MakeA();
    // Without this setting the SaveState and RestoreState pair would not belong in the expected
    // list.
    marker->put_SaveCanvasState(VARIANT_TRUE);
    EXPECT_EQ(DrawAt(0, 0), S_OK);
    EXPECT_THAT(
        CallsOf({"BeginTextScope", "SetCharacterText", "SaveState", "DrawCurrentText",
                 "RestoreState", "ClearCurrentText", "EndTextScope", "Export.DisableMarkerAsFill",
                 "Export.BeginGroup"}),
        ElementsAre("BeginTextScope", "SetCharacterText(text, object, [1 0 -3; 0 1 3], -1, 0)",
                    "SaveState", "DrawCurrentText(0)", "RestoreState(1)", "ClearCurrentText",
                    "EndTextScope"));
    // Invisible: nothing at all, not even a null canvas check.
    marker->put_Enabled(VARIANT_FALSE);
    canvas->ClearCalls();
    EXPECT_EQ(DrawAt(0, 0), S_OK);
    // Visibility is decided before the canvas is looked at, so a null canvas passes here. The same
    // call fails with E_POINTER once the marker is switched on again.
    EXPECT_EQ(marker->DrawMarker(nullptr, 0, 0, nullptr, 0), S_OK);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    marker->put_Enabled(VARIANT_TRUE);
    ExpectReport("piCanvas");
    EXPECT_EQ(marker->DrawMarker(nullptr, 0, 0, nullptr, 0), E_POINTER);
}

// In these cases the export calls appear only with the 0x100 bit set. Adding 0x2000 has the text
// drawn as polygons, and then no group is opened although grouping is on.
TEST_F(CharacterDrawTest, ExportCanvasesGetPolygonsOrANamedGroup) {
    MakeA();
    struct Case {
        const char* name;
        LONG deviceKind;
        VARIANT_BOOL grouping;
        std::vector<std::string> calls;
    } cases[] = {
        {"polygons",
         0x100 | 0x2000,
         VARIANT_TRUE,
         {"Export.DisableMarkerAsFill", "DrawCurrentText(-1)"}},
        {"grouped",
         0x100,
         VARIANT_TRUE,
         {"Export.DisableMarkerAsFill", "Export.BeginGroup(9, 0, \"A\")", "DrawCurrentText(0)",
          "Export.EndGroup"}},
        {"ungrouped", 0x100, VARIANT_FALSE, {"Export.DisableMarkerAsFill", "DrawCurrentText(0)"}},
        {"display", 0, VARIANT_TRUE, {"DrawCurrentText(0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->DeviceSettings().deviceKind = c.deviceKind;
        canvas->Engine().put_ExportGrouping(c.grouping);
        // Cleared after the settings and right before the draw, so the list holds this case's
        // calls alone.
        canvas->ClearCalls();
        EXPECT_EQ(DrawAt(0, 0), S_OK);
        EXPECT_EQ(CallsOf({"Export.DisableMarkerAsFill", "Export.BeginGroup", "Export.EndGroup",
                           "DrawCurrentText"}),
                  c.calls);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }
}

// A single marker puts its position into the text's matrix. Here the text is set once with the
// identity, and each point then contributes only a transformation, which is what saves the
// layouts.
TEST_F(CharacterDrawTest, AMultipointPreparesTheGlyphOnceAndDrawsItPerPoint) {
    MakeA();
    canvas->DeviceSettings().deviceKind = 0x100 | 0x2000;
    const LONG layouts = LayoutCount(impl);
    EXPECT_EQ(
        marker->DrawZKRGeometry(canvas.Get(), MakeMultiPoint({{0, 0}, {10, 0}, {20, 5}}).Get(), 0),
        S_OK);
    // The glyph box once, and the canvas's own layout of its one current text.
    EXPECT_EQ(LayoutCount(impl), layouts + 2);
    // No group and no marker-as-fill ending on this road.
    EXPECT_THAT(
        CallsOf({"BeginTextScope", "SetCharacterText", "DrawCurrentText", "ClearCurrentText",
                 "EndTextScope", "Export.DisableMarkerAsFill", "Export.BeginGroup"}),
        ElementsAre("BeginTextScope", "SetCharacterText(text, object, [1 0 0; 0 1 0], -1, 0)",
                    "DrawCurrentText(-1)", "DrawCurrentText(-1)", "DrawCurrentText(-1)",
                    "ClearCurrentText", "EndTextScope"));
    // Each point places the glyph shifted by (-3, 3) onto it.
    EXPECT_THAT(CallsOf({"MultiplyTextTransformation"}),
                ElementsAre("MultiplyTextTransformation([1 0 -3; 0 1 3], 0)",
                            "MultiplyTextTransformation([1 0 7; 0 1 3], 0)",
                            "MultiplyTextTransformation([1 0 17; 0 1 8], 0)"));
}

TEST_F(CharacterDrawTest, AMultipointLandsTheInkOfItsOneLayoutAroundEveryPoint) {
    ComPtr<InkCanvas> ink = MakeComObject<InkCanvas>();
    ink->SetFlipY(VARIANT_TRUE);
    MakeA();
    // The ink of "A" is 0.3 by 1 em of its 0.6 em advance; fitted to the
    // 10 x 10 frame it spans x - 2 to x + 1 and y - 5 to y + 5.
    EXPECT_EQ(
        marker->DrawZKRGeometry(ink.Get(), MakeMultiPoint({{0, 0}, {100, 50}, {-20, 30}}).Get(), 0),
        S_OK);
    // Each box is measured from its own point, with nothing carried over from the one before: the
    // last runs from -20 - 2 to -20 + 1 and from 30 - 5 to 30 + 5.
    EXPECT_THAT(ink->inks,
                ElementsAre(Trelmar::DRect(-2, -5, 1, 5), Trelmar::DRect(98, 45, 101, 55),
                            Trelmar::DRect(-22, 25, -19, 35)));
    EXPECT_THAT(ink->CallsOf({"SetCharacterText"}), ::testing::SizeIs(1));
    EXPECT_THAT(ink->BracketProblems(), IsEmpty());
}

TEST_F(CharacterDrawTest, AMultipointRefusesLayerOneOnlyWhenVisible) {
    ComPtr<IZKRMultiPoint> points = MakeRow(2);
    // The marker is not visible yet, so the draw ends in success before the layer is examined.
    EXPECT_EQ(impl->DrawZKRMultiPointImpl(canvas.Get(), points.Get(), 1), S_OK);
    MakeA();
    // Layer 1 lies outside the marker's range once there is something to draw; 0 and -1 are both
    // accepted.
    EXPECT_EQ(impl->DrawZKRMultiPointImpl(canvas.Get(), points.Get(), 1), ZKR_E_OUTOFRANGE);
    EXPECT_EQ(impl->DrawZKRMultiPointImpl(canvas.Get(), points.Get(), 0), S_OK);
    EXPECT_EQ(impl->DrawZKRMultiPointImpl(canvas.Get(), points.Get(), -1), S_OK);
    ExpectReport("piMP");
    EXPECT_EQ(impl->DrawZKRMultiPointImpl(canvas.Get(), nullptr, 0), E_POINTER);
}

TEST_F(CharacterDrawTest, ManyPointsAskTheCanvasToContinueAfterEveryThousand) {
    MakeA();
    EXPECT_EQ(marker->DrawZKRGeometry(canvas.Get(), MakeRow(2500).Get(), 0), S_OK);
    // The polls fall after points 1000 and 2000. The remaining 500 do not fill another thousand,
    // so no third poll follows.
    EXPECT_EQ(CallsOf({"Continue"}).size(), 2u);
    EXPECT_EQ(CallsOf({"SetCharacterText"}).size(), 1u);
    EXPECT_EQ(CallsOf({"DrawCurrentText"}).size(), 2500u);
    // Stopped at the first poll: 1000 markers and ZKR_E_CANCELED.
    canvas->SetContinueAnswers(0);
    canvas->ClearCalls();
    EXPECT_EQ(marker->DrawZKRGeometry(canvas.Get(), MakeRow(2500).Get(), 0), ZKR_E_CANCELED);
    // The poll comes between markers, so the thousand already begun is drawn in full and nothing
    // after it.
    EXPECT_EQ(CallsOf({"DrawCurrentText"}).size(), 1000u);
}

TEST_F(CharacterDrawTest, FailingCanvasCallsEndTheDrawWithTidyBrackets) {
    MakeA();
    // Needed for the SaveState row, as the canvas is asked to save its state only with this
    // setting.
    marker->put_SaveCanvasState(VARIANT_TRUE);
    // Each call is made to fail once on both roads. A failing SaveState is tolerated and the draw
    // still succeeds, while the other three failures reach the caller.
    struct Case {
        const char* call;
        HRESULT one;       // one marker
        HRESULT multiple;  // a multipoint
        const char* report;
    } cases[] = {
        {"SetCharacterText", E_ACCESSDENIED, E_ACCESSDENIED, "0"},
        {"BeginTextScope", E_ACCESSDENIED, E_ACCESSDENIED, nullptr},
        {"DrawCurrentText", E_ACCESSDENIED, E_ACCESSDENIED, nullptr},
        {"SaveState", S_OK, S_OK, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        if (c.report)
            ExpectReport(c.report);
        canvas->FailCall(c.call, 1, E_ACCESSDENIED);
        EXPECT_EQ(DrawAt(0, 0), c.one);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        // Armed again for the multipoint, and the log is cleared next, so the last check does not
        // see the calls of the single marker.
        canvas->FailCall(c.call, 1, E_ACCESSDENIED);
        canvas->ClearCalls();
        EXPECT_EQ(marker->DrawZKRGeometry(canvas.Get(), MakeRow(3).Get(), 0), c.multiple);
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        // A failed preparation draws nothing and clears nothing.
        if (std::string(c.call) != "DrawCurrentText" && std::string(c.call) != "SaveState") {
            EXPECT_THAT(CallsOf({"DrawCurrentText", "ClearCurrentText"}), IsEmpty());
        }
    }
}

TEST_F(CharacterDrawTest, AGlyphThatLeadsBackToTheMarkerEndsAtTheNestingBound) {
    MakeA();
    ComPtr<RecursingDraw> again = MakeComObject<RecursingDraw>();
    again->marker = marker.Get();
    // The paint symbol keeps the marker visible; the text's draw leads back.
    ASSERT_EQ(impl->GlyphText()->SetRange22(0, again.Get()), S_OK);
    ExpectReport("nesting depth");
    // The failure met at the deepest level comes back unchanged through all the draws above it.
    EXPECT_EQ(DrawAt(0, 0), ZKR::NestingGuard::Failure());
    EXPECT_EQ(again->problems, 0u);
    // Each level gives its place back on the way out, even when it fails. Otherwise the depth
    // would stay raised and later draws would reach the bound too early.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
    ExpectReport("nesting depth");
    EXPECT_EQ(marker->DrawZKRGeometry(canvas.Get(), MakeRow(3).Get(), 0),
              ZKR::NestingGuard::Failure());
    // Takes the draw out of the text again, so the marker no longer leads back to itself when the
    // test ends.
    ASSERT_EQ(impl->GlyphText()->SetRange22(0, nullptr), S_OK);
}

// The op draws the marker repeatedly along the line, once with the canvas's marker transformation
// turned by 30 degrees and once without. Only the turned round is expected to end a marker-as-fill
// sequence on the export.
TEST_F(CharacterDrawTest, APlacementOpFillingWithTurnedGlyphsLeavesTheirMarkerAsFillAlone) {
    MakeA();
    // Attach takes over the reference that new starts with, so the op is not counted twice.
    auto placementOp = ComPtr<ZKR::ZKRMarkerPlacementOp>::Attach(new ZKR::ZKRMarkerPlacementOp());
    ComPtr<ZKR::ReferenceMarkerPlacement> placement = ZKR::ReferenceMarkerPlacement::Create();
    ASSERT_EQ(placementOp->putref_MarkerPlacement(placement.Get()), S_OK);
    ASSERT_EQ(placementOp->Markers().Add(marker.Get()), S_OK);
    placement->SetAllowMarkerAsFill(true);
    canvas->SetVisibleBounds(Trelmar::DRect(-100, -100, 100, 100));
    canvas->DeviceSettings().deviceKind = 0x500;
    const double pi = std::acos(-1.0);
    ComPtr<IZKRPath> line;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, line.Put()), S_OK);
    const Trelmar::DPoint ends[] = {{0, 0}, {25, 0}};
    ASSERT_EQ(line->Query72(ends, 2), S_OK);
    for (const bool turned : {true, false}) {
        SCOPED_TRACE(turned ? "30 degrees" : "0 degrees");
        canvas->Transformations().marker =
            turned ? Trelmar::Transformation2D::Rotation(pi / 6) : Trelmar::Transformation2D();
        // Reset in both rounds, so the answer read after the painting cannot stem from the round
        // before.
        marker->put_MarkerAsFill(0);
        canvas->ClearCalls();
        EXPECT_EQ(static_cast<IZKRPaintingOp*>(placementOp.Get())
                      ->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0),
                  S_OK);
        // A glyph is never marked as fill; the fill still ends with the last marker.
        EXPECT_EQ(marker->get_MarkerAsFill(nullptr), S_FALSE);
        // Once for the whole fill and not once for each glyph; without the turn there is no such
        // ending at all.
        EXPECT_EQ(CallsOf({"Export.LastMarkerAsFill"}).size(), turned ? 1u : 0u);
        // Each glyph is drawn and ends the canvas's marker-as-fill state.
        const size_t glyphs = CallsOf({"DrawCurrentText"}).size();
        // The number of glyphs is left to the placement, so the test asks only for at least one.
        // Without this check the next comparison could pass as 0 against 0.
        EXPECT_GT(glyphs, 0u);
        EXPECT_EQ(CallsOf({"Export.DisableMarkerAsFill"}).size(), glyphs);
    }
    // After both rounds the canvas must be out of the marker-as-fill state, or later drawing on it
    // would still be treated as part of a fill.
    EXPECT_FALSE(canvas->MarkerAsFill());
}

}  // namespace
}  // namespace ZKRTest
