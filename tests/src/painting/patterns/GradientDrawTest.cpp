// The gradient pattern's discrete painting on the reference canvas: the
// bands each type lays out, read from the recorded draws and colours.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "GradientTestSupport.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/geometry/Engine.h"
#include "support/ModuleTest.h"

namespace zolt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ZKR::ZKRGradientPattern;

// The reference canvas keeping the bounds of every path it is asked to draw.
class PathBoundsCanvas final : public ZKR::ReferenceCanvas {
public:
    // The bounds are stored before the call is passed on, so a draw that the base class fails is
    // listed too. A null path adds a default rectangle, which keeps the list in step with the
    // DrawPath calls.
    HRESULT DrawPath(IZKRPath* path, LONG paintOp) override {
        Trelmar::DRect r;
        if (path)
            path->QueryBounds(&r);
        drawn.push_back(r);
        return ReferenceCanvas::DrawPath(path, paintOp);
    }
    // One entry for each DrawPath call, in call order. Clearing the canvas record does not empty
    // it.
    std::vector<Trelmar::DRect> drawn;
};

// Shared set-up for the tests of discrete painting. Pattern fills the ramp's alphas, configures a
// gradient and has Prepare make and name its colours; the test then paints and reads the result
// back through DrawnRects, ColorsSet or the stored path bounds. Colours can be told apart in the
// record only if they were named before painting.
class GradientDrawTest : public ModuleTest {
protected:
    // At most 50 alphas are set, so the largest is 200 + 49 = 249 and fits a BYTE. With `prepared`
    // false the colour array is left for the paint call itself to make, which the tests without
    // device settings need.
    ComPtr<ZKRGradientPattern> Pattern(zoltZKRGradientType type, int n, double size,
                                       zoltZKRUnits units = zoltZKRUnitsRelative,
                                       bool prepared = true) {
        // The ramp is shared by the patterns a test makes, so the alphas of an earlier one have to
        // go first.
        m_ramp->alphas.clear();
        // Colour i is told by its alpha, 200 + i.
        for (int i = 0; i < n && i < 50; ++i)
            m_ramp->alphas.push_back(BYTE(200 + i));
        ComPtr<ZKRGradientPattern> pattern = NewGradient();
        EXPECT_EQ(pattern->put_GradientType(type), S_OK);
        EXPECT_EQ(pattern->put_IntervalCount(n), S_OK);
        EXPECT_EQ(pattern->SetGradientSize(size, units), S_OK);
        EXPECT_EQ(pattern->putref_ColorRamp(m_ramp.Get()), S_OK);
        if (prepared)
            Prepare(pattern.Get());
        return pattern;
    }
    // Makes the colour array now and names its colours, so that the record
    // tells them apart; the record starts afresh.
    void Prepare(ZKRGradientPattern* pattern) {
        // A failed ASSERT leaves only this helper; the test that called it carries on. It also
        // requires the helper to return void.
        ASSERT_EQ(pattern->EnsureColorArray(m_canvas.Get()), S_OK);
        ASSERT_NE(pattern->ColorArray(), nullptr);
        NameColors(pattern->ColorArray());
        // The names survive the clearing, as the tests read "colour 2" and the like from calls
        // recorded afterwards.
        m_canvas->Record().Clear();
    }
    ComPtr<IZKRPath> Rectangle(double x0, double y0, double x1, double y1) {
        ComPtr<IZKRPath> path;
        EXPECT_EQ(zolt::engine::CreatePath(nullptr, path.Put()), S_OK);
        const Trelmar::DRect r(x0, y0, x1, y1);
        EXPECT_EQ(path->Query74(&r), S_OK);
        return path;
    }

    // The rectangles of the recorded DrawRect calls.
    std::vector<Trelmar::DRect> DrawnRects() const {
        std::vector<Trelmar::DRect> rects;
        for (const std::string& line : m_canvas->CallsOf({"DrawRect"})) {
            Trelmar::DRect r;
            // All four numbers must be read, or the offending line is printed. The rectangles come
            // from the recorded text, so they are only as precise as the digits written there.
            EXPECT_EQ(std::sscanf(line.c_str(), "DrawRect({%lf %lf %lf %lf}", &r.xmin, &r.ymin,
                                  &r.xmax, &r.ymax),
                      4)
                << line;
            rects.push_back(r);
        }
        return rects;
    }
    // The band indices set as colours on the brush or the pen (`prefix`
    // "Brush." or "Pen."; empty: both), in order.
    std::vector<int> ColorsSet(const std::string& prefix) const {
        std::vector<int> indices;
        for (const std::string& line : m_canvas->Calls()) {
            // Calls that set a colour without a name do not match and are left out, so the result
            // is meaningful only after NameColors.
            if (line.find("putref_Color(colour ") == std::string::npos)
                continue;
            // Searching backwards from position 0 can only match at the very start of the line,
            // which makes this a prefix test.
            if (!prefix.empty() && line.rfind(prefix, 0) != 0)
                continue;
            // "colour " is 7 characters long, so atoi starts at the digits: "putref_Color(colour
            // 2)" gives 2.
            indices.push_back(std::atoi(line.c_str() + line.find("colour ") + 7));
        }
        return indices;
    }
    // Names the colours of the array the ramp hands out, so that the record
    // tells them apart.
    void NameColors(IZKRColorArray* array) {
        // Stays 0 if the count cannot be had, and then nothing is named.
        int count = 0;
        array->get_Count(&count);
        for (int i = 0; i < count; ++i) {
            ComPtr<IZKRColor> color;
            array->GetColorAt(i, color.Put());
            // The name belongs to the colour object, so it shows up later only if the array hands
            // out the same object when the pattern paints.
            m_canvas->Record().Name(color.Get(), "colour " + std::to_string(i));
        }
    }

    ComPtr<RecordingRamp> m_ramp = MakeComObject<RecordingRamp>();
    // The same object as m_canvas, kept under its own type to reach `drawn`. It must be declared
    // before m_canvas, whose initialiser reads it.
    ComPtr<PathBoundsCanvas> m_boundsCanvas = MakeComObject<PathBoundsCanvas>();
    ComPtr<ZKR::ReferenceCanvas> m_canvas{m_boundsCanvas.Get()};
};

void ExpectRects(const std::vector<Trelmar::DRect>& got,
                 const std::vector<Trelmar::DRect>& expected) {
    // Stops before the loop when the sizes differ, since the loop indexes both lists by the size
    // of `got`.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].xmin, expected[i].xmin, 1e-6) << i;
        EXPECT_NEAR(got[i].ymin, expected[i].ymin, 1e-6) << i;
        EXPECT_NEAR(got[i].xmax, expected[i].xmax, 1e-6) << i;
        EXPECT_NEAR(got[i].ymax, expected[i].ymax, 1e-6) << i;
    }
}

// --- type 0: straight bands ---

TEST_F(GradientDrawTest, StraightBandsEndAFixedStepApartAtTheRightEdge) {
    const auto pattern = Pattern(zoltZKRGradientLinearBands, 4, 0.75);
    // 100 wide after the growth of 1e-07 of the smaller side on each side.
    const double g = 1e-07 * 50.0 / (1.0 - 2e-07);
    const double w = 100.0 - 2.0 * g;
    const auto path = Rectangle(0, 0, w, 50.0 - 2.0 * g);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    const std::vector<Trelmar::DRect> rects = DrawnRects();
    ASSERT_EQ(rects.size(), 4u);
    const double xmax = w + g;
    // The step is 100 x 0.75 / 4 = 18.75, counted back from the right edge: three steps are 56.25,
    // two are 37.5 and one is 18.75.
    const double ends[] = {xmax - 56.25, xmax - 37.5, xmax - 18.75, xmax};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(rects[i].xmax, ends[i], 1e-9) << i;
        // The first band also takes the part of the extent the gradient does not reach, here the
        // left quarter, and so starts at the left edge. The others start where the one before
        // ended.
        EXPECT_NEAR(rects[i].xmin, i == 0 ? -g : ends[i - 1], 1e-9) << i;
    }
    // Bands are painted from the highest index down, so colour 3 fills the wide left band and
    // colour 0 ends at the right edge.
    EXPECT_THAT(ColorsSet("Brush."), ElementsAre(3, 2, 1, 0));
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

// A setting that leaves one band over the whole extent, with the index of the colour it must have.
struct WholeCase {
    const char* name;
    int n;
    double size;
    int colour;
};

class WholeExtentTest : public GradientDrawTest, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(WholeExtentTest, OneBandCoversTheWholeExtent) {
    const WholeCase& c = GetParam();
    // With one interval the only band has colour 0. With size 0 and three intervals the step is 0,
    // so the first band already reaches the right edge; it has the highest index, 2, and the empty
    // bands after it are not drawn.
    const auto pattern = Pattern(zoltZKRGradientLinearBands, c.n, c.size);
    const auto path = Rectangle(0, 0, 100, 10);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    const std::vector<Trelmar::DRect> rects = DrawnRects();
    ASSERT_EQ(rects.size(), 1u);
    // The extent grows by 1e-07 of its smaller side, 10, which is 1e-06 on each side.
    EXPECT_NEAR(rects[0].xmin, -1e-06, 1e-12);
    EXPECT_NEAR(rects[0].xmax, 100.000001, 1e-9);
    EXPECT_THAT(ColorsSet("Brush."), ElementsAre(c.colour));
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeExtentTest,
                         ::testing::Values(WholeCase{"OneInterval", 1, 0.75, 0},
                                           WholeCase{"SizeZero", 3, 0.0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GradientDrawTest, TheFrameIsRotatedAboutTheExtentsCentre) {
    const auto pattern = Pattern(zoltZKRGradientLinearBands, 1, 0.75);
    ASSERT_EQ(pattern->put_Rotation(std::numbers::pi / 2.0), S_OK);
    const auto path = Rectangle(0, 0, 100, 20);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    // Turned a quarter about (50, 10) the extent is 20 wide and 100 high.
    const std::vector<Trelmar::DRect> rects = DrawnRects();
    ASSERT_EQ(rects.size(), 1u);
    // The tolerance leaves room for the small growth of the extent, while the centre must not move
    // at all beyond rounding.
    EXPECT_NEAR(rects[0].Width(), 20.0, 1e-4);
    EXPECT_NEAR(rects[0].Height(), 100.0, 1e-4);
    EXPECT_NEAR(rects[0].Center().x, 50.0, 1e-9);
    EXPECT_NEAR(rects[0].Center().y, 10.0, 1e-9);
    // The matrix takes (x, y) to (60 - y, x - 40) and leaves the centre (50, 10) in place. The
    // drawn rectangle, x from 40 to 60 and y from -40 to 60, thus lands on 0 to 100 by 0 to 20,
    // the path's own extent.
    EXPECT_THAT(m_canvas->CallsOf({"put_Transformation"}),
                ElementsAre("put_Transformation([0 -1 60; 1 0 -40])"));
}

// --- types 1 and 2 ---

TEST_F(GradientDrawTest, RectangularBandsFillFramesInwards) {
    const auto pattern = Pattern(zoltZKRGradientRectangularBands, 2, 1.0);
    const auto path = Rectangle(0, 0, 100, 40);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    // As with the straight bands the highest index comes first; the frames are drawn as paths and
    // not as rectangles, one for each of the two colours.
    EXPECT_THAT(ColorsSet("Brush."), ElementsAre(1, 0));
    EXPECT_EQ(m_canvas->CallsOf({"DrawPath"}).size(), 2u);
}

TEST_F(GradientDrawTest, CircularBandsPaintTheCornersInColourZero) {
    const auto pattern = Pattern(zoltZKRGradientCircularBands, 3, 1.0);
    const auto path = Rectangle(0, 0, 60, 80);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    // The last band (colour 0) is the extent rectangle minus a circle.
    EXPECT_THAT(ColorsSet("Brush."), ElementsAre(2, 1, 0));
    // The effect is set once for all three bands, not again for each.
    EXPECT_THAT(m_canvas->CallsOf({"Brush.put_Effect"}), ElementsAre("Brush.put_Effect(0)"));
}

// --- type 3: bands along the outline ---

TEST_F(GradientDrawTest, OutlineBandsOverpaintTheInteriorWithNarrowerStrokes) {
    // Mode 0 selects plain overpainting: the interior is filled first, then strokes along the
    // outline cover it.
    m_canvas->SetQuery117(0);
    const auto pattern = Pattern(zoltZKRGradientBuffered, 3, 0.75);
    const auto path = Rectangle(0, 0, 40, 100);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    // d = 40 x 0.5 x 0.75 / 3 = 5: bands 20 and 10 wide; 20 <= 40 paints the interior.
    EXPECT_THAT(
        m_canvas->CallsOf({"DrawPath", "Pen.put_Width"}),
        ElementsAre("DrawPath(path, 1)", StartsWith("Pen.put_Width(20.0000"), "DrawPath(path, 2)",
                    StartsWith("Pen.put_Width(10.0000"), "DrawPath(path, 2)"));
    // Colour 2 goes to the brush for the interior, 1 and 0 to the pen for the strokes. A stroke
    // lies half on each side of the outline, so its width is twice the depth of the band: 2 x 10 =
    // 20, then 2 x 5 = 10. The wider one must come first, or it would cover the narrower.
    EXPECT_THAT(ColorsSet(""), ElementsAre(2, 1, 0));
    // The pen is set up once for both strokes; a dash pattern left on it would tear gaps into the
    // bands.
    EXPECT_THAT(m_canvas->CallsOf({"Pen.put_Joins", "Pen.ClearDashPattern"}),
                ElementsAre("Pen.put_Joins(0)", "Pen.ClearDashPattern"));
}

TEST_F(GradientDrawTest, OutlineBandsInAnFWMBracketGoOutwards) {
    m_canvas->SetQuery117(2);
    m_canvas->OfferFWM(true);
    const auto pattern = Pattern(zoltZKRGradientBuffered, 3, 0.75);
    const auto path = Rectangle(0, 0, 40, 100);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    // The reverse of the overpainting order: narrow stroke, wide stroke, interior last. This gives
    // the same picture only because the bracket keeps what was painted first, so changing the
    // order or dropping the bracket would bury colour 0.
    EXPECT_THAT(m_canvas->CallsOf({"DrawPath", "Pen.put_Width", "BeginFWM", "RestoreState"}),
                ElementsAre(StartsWith("BeginFWM"), StartsWith("Pen.put_Width(10.0000"),
                            "DrawPath(path, 2)", StartsWith("Pen.put_Width(20.0000"),
                            "DrawPath(path, 2)", "DrawPath(path, 1)", StartsWith("RestoreState")));
    EXPECT_THAT(ColorsSet(""), ElementsAre(0, 1, 2));
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

// What the canvas offers and how opaque the last colour is, with the calls that show which route
// was taken.
struct RouteCase {
    const char* name;
    LONG paintMode;
    // Alpha of colour 2, the interior; the other two colours are opaque in all cases.
    BYTE lastAlpha;
    bool fwm;
    // The first two brackets, draws and pen widths.
    const char* first;
    const char* second;
};

class OutlineRouteTest : public GradientDrawTest,
                         public ::testing::WithParamInterface<RouteCase> {};

TEST_P(OutlineRouteTest, TheCanvasCapabilitiesChooseTheRoute) {
    const RouteCase& c = GetParam();
    m_canvas->SetQuery117(c.paintMode);
    m_canvas->OfferFWM(c.fwm);
    const auto pattern = Pattern(zoltZKRGradientBuffered, 3, 0.75);
    // The count is unchanged, but Pattern has already made an array with the alphas 200 to 202.
    // The second Prepare has to work with the new alphas, or the opaque case would still look
    // translucent.
    ASSERT_EQ(pattern->put_IntervalCount(3), S_OK);
    m_ramp->alphas = {255, 255, c.lastAlpha};
    Prepare(pattern.Get());
    const auto path = Rectangle(0, 0, 40, 100);
    EXPECT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    const std::vector<std::string> calls =
        m_canvas->CallsOf({"DrawPath", "BeginFWM", "BeginClip", "Pen.put_Width"});
    // Guards the two index accesses below.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_THAT(calls[0], StartsWith(c.first));
    EXPECT_THAT(calls[1], StartsWith(c.second));
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

// Mode 0 overpaints whatever the alpha, and mode 1 does so only while the last colour is opaque.
// Mode 1 with a translucent colour and mode 2 with any use the FWM bracket if it is offered and
// otherwise fill rings, which shows as an interior draw followed by a clip. The clip's text is
// left open at the end because only its start is compared.
INSTANTIATE_TEST_SUITE_P(
    Routes, OutlineRouteTest,
    ::testing::Values(
        RouteCase{"ModeZero", 0, 128, true, "DrawPath(path, 1)", "Pen.put_Width"},
        RouteCase{"ModeOneOpaque", 1, 255, true, "DrawPath(path, 1)", "Pen.put_Width"},
        RouteCase{"ModeOneTranslucentFWM", 1, 128, true, "BeginFWM", "Pen.put_Width"},
        RouteCase{"ModeTwoFWM", 2, 255, true, "BeginFWM", "Pen.put_Width"},
        RouteCase{"ModeOneTranslucentBuffered", 1, 128, false, "DrawPath(path, 1)", "BeginClip(3"},
        RouteCase{"ModeTwoBuffered", 2, 255, false, "DrawPath(path, 1)", "BeginClip(3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GradientDrawTest, BufferedBandsAreRingsBetweenShrunkenCopiesOfThePath) {
    m_canvas->SetQuery117(2);
    const auto pattern = Pattern(zoltZKRGradientBuffered, 3, 0.75);
    const auto path = Rectangle(0, 0, 40, 100);
    // Naming the path shows that the last band is drawn with the caller's own path, while the
    // inner shapes appear as unnamed copies.
    m_canvas->Name(path.Get(), "outline");
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    // d = 40 x 0.5 x 0.75 / 3 = 5: the path shrunk by 10, then by 5, then
    // the path itself; each ring's inner copy filled into the keep-out group.
    ExpectRects(
        m_boundsCanvas->drawn,
        {{10, 10, 30, 90}, {10, 10, 30, 90}, {5, 5, 35, 95}, {5, 5, 35, 95}, {0, 0, 40, 100}});
    // Each of the two rings opens a clip, then a group for the inner copy; the first RestoreState
    // ends the group, the outer shape is drawn, and the second ends the clip. Drawing the outer
    // shape before the group is closed would put it into the keep-out area.
    EXPECT_THAT(
        m_canvas->CallsOf({"DrawPath", "BeginClip", "BeginGroup", "RestoreState"}),
        ElementsAre("DrawPath(path, 1)", StartsWith("BeginClip(3"), StartsWith("BeginGroup(3"),
                    "DrawPath(path, 1)", StartsWith("RestoreState"), "DrawPath(path, 1)",
                    StartsWith("RestoreState"), StartsWith("BeginClip(3"),
                    StartsWith("BeginGroup(3"), "DrawPath(path, 1)", StartsWith("RestoreState"),
                    "DrawPath(outline, 1)", StartsWith("RestoreState")));
    // Five draws but three colours: the inner copies in the keep-out groups set no band colour of
    // their own.
    EXPECT_THAT(ColorsSet("Brush."), ElementsAre(2, 1, 0));
    EXPECT_THAT(m_canvas->CallsOf({"Brush.put_Effect"}), ElementsAre("Brush.put_Effect(0)"));
    EXPECT_THAT(m_canvas->CallsOf({"BeginFWM", "Pen.put_Width"}), IsEmpty());
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

TEST_F(GradientDrawTest, BufferedBandsPaintAMultipathPathByPath) {
    m_canvas->SetQuery117(2);
    const auto pattern = Pattern(zoltZKRGradientBuffered, 3, 0.75);
    ComPtr<IZKRMultiPath> area;
    ASSERT_EQ(zolt::engine::CreateMultiPath(nullptr, area.Put()), S_OK);
    // The calls with -1 keep the paths in the order they were added, which the expected bounds
    // rely on.
    area->AddPath(-1, Rectangle(0, 0, 40, 100).Get());
    area->AddPath(-1, Rectangle(100, 0, 140, 100).Get());
    ASSERT_EQ(pattern->FillMultiPath(m_canvas.Get(), area.Get()), S_OK);
    // The whole multipath's bounds, 140 x 100, give d = 12.5: shrunk by 25
    // a 40 wide path vanishes and its band stays empty.
    ExpectRects(m_boundsCanvas->drawn, {{12.5, 12.5, 27.5, 87.5},
                                        {12.5, 12.5, 27.5, 87.5},
                                        {0, 0, 40, 100},
                                        {112.5, 12.5, 127.5, 87.5},
                                        {112.5, 12.5, 127.5, 87.5},
                                        {100, 0, 140, 100}});
    // All three colours are set for both paths, even though colour 2 has nothing to fill.
    EXPECT_THAT(ColorsSet("Brush."), ElementsAre(2, 1, 0, 2, 1, 0));
    // The smaller side of the common bounds is 100, so d = 100 x 0.5 x 0.75 / 3 = 12.5. With the
    // innermost shape gone, the middle band has no hole and is filled without a clip. Only the
    // outer band is a ring, which makes one clip for each path.
    EXPECT_EQ(m_canvas->CallsOf({"BeginClip"}).size(), 2u);
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

TEST_F(GradientDrawTest, AbsoluteBufferedBandsAreSizedInDeviceUnits) {
    m_canvas->SetQuery117(2);
    const auto pattern = Pattern(zoltZKRGradientBuffered, 2, 8.0, zoltZKRUnitsAbsolute);
    // Twice as large on the device: 8 / 2 = 4 device units are 2 path units.
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    ASSERT_EQ(m_canvas->put_Transformation(&twice), S_OK);
    const auto path = Rectangle(0, 0, 40, 100);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    // Two intervals give an interior and a single ring: the copy shrunk by 2 is drawn once as the
    // interior and once as the ring's hole, then comes the path itself.
    ExpectRects(m_boundsCanvas->drawn, {{2, 2, 38, 98}, {2, 2, 38, 98}, {0, 0, 40, 100}});
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

TEST_F(GradientDrawTest, OutlineBandsRefuseAMultipoint) {
    m_canvas->SetQuery117(0);
    const auto pattern = Pattern(zoltZKRGradientBuffered, 3, 0.75);
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    // A host that hands a multipoint where a multipath belongs: only the
    // geometry part of the interface is used before the kind is checked.
    ComPtr<IZKRMultiPath> asMultiPath(reinterpret_cast<IZKRMultiPath*>(points.Get()));
    // A wrong kind of geometry is an error and not the S_FALSE of a pattern with nothing to paint,
    // and whatever was opened before the check must be closed again.
    EXPECT_EQ(pattern->FillMultiPath(m_canvas.Get(), asMultiPath.Get()), E_INVALIDARG);
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

// --- strokes ---

TEST_F(GradientDrawTest, TheOutlineStrokeWidensFromTheCentreLine) {
    const auto pattern = Pattern(zoltZKRGradientBuffered, 3, 3.0, zoltZKRUnitsAbsolute);
    ComPtr<IZKRPen> pen;
    ASSERT_EQ(m_canvas->get_Pen(pen.Put()), S_OK);
    // The pattern takes the stroke width from the canvas pen, so it is set there and not on the
    // pattern.
    ASSERT_EQ(pen->put_Width(10.0), S_OK);
    // Without this the width of 10 set above would stand first in the list of widths.
    m_canvas->Record().Clear();
    const auto path = Rectangle(0, 0, 40, 100);
    ASSERT_EQ(pattern->StrokePath(m_canvas.Get(), path.Get()), S_OK);
    // The step is 3 / 3 = 1 on each side, so 2 in width: 10 - 2 x 2 = 6, then 8, then the pen's
    // own 10. The last stroke is therefore exactly as wide as the plain stroke would be.
    EXPECT_THAT(m_canvas->CallsOf({"Pen.put_Width", "DrawPath"}),
                ElementsAre("Pen.put_Width(6)", "DrawPath(path, 2)", "Pen.put_Width(8)",
                            "DrawPath(path, 2)", "Pen.put_Width(10)", "DrawPath(path, 2)"));
    // Colour 0 lies along the centre line and the highest index at the edges of the stroke.
    EXPECT_THAT(ColorsSet("Pen."), ElementsAre(0, 1, 2));
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

TEST_F(GradientDrawTest, AFailedFWMBracketIsReportedAndNeverClosed) {
    ExpectReport("hFWM >= 0");
    const auto pattern = Pattern(zoltZKRGradientBuffered, 2, 3.0, zoltZKRUnitsAbsolute);
    ComPtr<IZKRPen> pen;
    ASSERT_EQ(m_canvas->get_Pen(pen.Put()), S_OK);
    ASSERT_EQ(pen->put_Width(10.0), S_OK);
    // Makes the first BeginFWM fail. The pattern is expected to report it and still paint both
    // bands, returning S_OK.
    m_canvas->FailCall("BeginFWM", 1, E_FAIL);
    const auto path = Rectangle(0, 0, 40, 100);
    ASSERT_EQ(pattern->StrokePath(m_canvas.Get(), path.Get()), S_OK);
    // The failed call gave no state to go back to, so a RestoreState here would close a bracket
    // that was never opened.
    EXPECT_THAT(m_canvas->CallsOf({"RestoreState"}), IsEmpty());
    EXPECT_EQ(m_canvas->CallsOf({"DrawPath"}).size(), 2u);
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

TEST_F(GradientDrawTest, BandStrokesFillTheExtentGrownByThePensReach) {
    const auto pattern = Pattern(zoltZKRGradientLinearBands, 1, 0.75);
    ComPtr<IZKRPen> pen;
    ASSERT_EQ(m_canvas->get_Pen(pen.Put()), S_OK);
    ASSERT_EQ(pen->put_Width(10.0), S_OK);
    double margin = 0.0;
    // The margin is asked from the pen, so the test follows the pen's own reach instead of
    // assuming half the width.
    ASSERT_EQ(pen->QueryStrokeGeometry(0.0, &margin), S_OK);
    // With a margin of 0 the checks below would pass even if the extent were not grown.
    ASSERT_GT(margin, 0.0);
    const auto path = Rectangle(0, 0, 100, 100);
    ASSERT_EQ(pattern->StrokePath(m_canvas.Get(), path.Get()), S_OK);
    const std::vector<Trelmar::DRect> rects = DrawnRects();
    ASSERT_EQ(rects.size(), 1u);
    // One interval gives one rectangle, which is the grown extent itself. The tolerance covers the
    // further growth by 1e-07 of a side.
    EXPECT_NEAR(rects[0].xmin, -margin, 1e-4);
    EXPECT_NEAR(rects[0].ymax, 100.0 + margin, 1e-4);
}

TEST_F(GradientDrawTest, AStrokeWithoutCanvasOrGeometryIsRefused) {
    // Registered twice because each of the two refused calls makes one report.
    ExpectReport("piCanvas && piPath || piMultiPath");
    ExpectReport("piCanvas && piPath || piMultiPath");
    const auto pattern = Pattern(zoltZKRGradientBuffered, 2, 1.0);
    const auto path = Rectangle(0, 0, 4, 4);
    EXPECT_EQ(pattern->StrokePath(nullptr, path.Get()), E_POINTER);
    // A missing geometry is refused like a missing canvas, with E_POINTER before anything is
    // painted.
    EXPECT_EQ(pattern->StrokeMultiPath(m_canvas.Get(), nullptr), E_POINTER);
}

// --- counts, missing settings and failures ---

class CountTest : public GradientDrawTest,
                  public ::testing::WithParamInterface<std::tuple<zoltZKRGradientType, int>> {};

TEST_P(CountTest, AnUnpaintableCountPaintsNothingAtOnce) {
    const auto [type, n] = GetParam();
    m_canvas->SetQuery117(0);
    // Starts with a count of 1, for which Prepare can make the colour array, and only then sets
    // the count under test.
    const auto pattern = Pattern(type, 1, 0.75);
    ASSERT_EQ(pattern->put_IntervalCount(n), S_OK);
    const auto path = Rectangle(0, 0, 40, 100);
    // Filling and stroking must both turn the count down with S_FALSE, before any state is pushed
    // or bracket opened.
    EXPECT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_FALSE);
    EXPECT_EQ(pattern->StrokePath(m_canvas.Get(), path.Get()), S_FALSE);
    EXPECT_THAT(m_canvas->CallsOf({"PushGraphicState", "DrawRect", "DrawPath", "BeginFWM"}),
                IsEmpty());
    // A rejected count must not reach the ramp, where 0x7fffffff would ask for an enormous array.
    EXPECT_EQ(m_ramp->asked.size(), 1u);  // only the array made before
}

// Four types times four counts: zero, negative, just above 65536 and the largest int.
INSTANTIATE_TEST_SUITE_P(Counts, CountTest,
                         ::testing::Combine(::testing::Values(zoltZKRGradientLinearBands,
                                                              zoltZKRGradientRectangularBands,
                                                              zoltZKRGradientCircularBands,
                                                              zoltZKRGradientBuffered),
                                            ::testing::Values(0, -1, 65537, 0x7fffffff)));

TEST_F(GradientDrawTest, WithoutDeviceSettingsNothingIsPainted) {
    m_canvas->OfferDeviceSettings(false);
    m_canvas->SetQuery117(0);
    for (const zoltZKRGradientType type :
         {zoltZKRGradientLinearBands, zoltZKRGradientCircularBands, zoltZKRGradientBuffered}) {
        // Not prepared, so that the colour array has to be made inside FillPath, where the missing
        // device settings are met.
        const auto pattern = Pattern(type, 3, 0.75, zoltZKRUnitsRelative, false);
        const auto path = Rectangle(0, 0, 40, 100);
        EXPECT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_FALSE) << type;
        EXPECT_THAT(m_canvas->CallsOf({"DrawRect", "DrawPath"}), IsEmpty()) << type;
        EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty()) << type;
    }
    // Nor on the buffered route.
    m_canvas->SetQuery117(2);
    const auto pattern = Pattern(zoltZKRGradientBuffered, 3, 0.75, zoltZKRUnitsRelative, false);
    const auto path = Rectangle(0, 0, 40, 100);
    EXPECT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_FALSE);
    EXPECT_THAT(m_canvas->CallsOf({"DrawPath", "BeginClip"}), IsEmpty());
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

// One failing call and the result the paint must return. `call` is a recorded canvas call, or
// "colour" for a fault in the colour array.
struct FaultCase {
    const char* name;
    const char* call;
    bool stroke;
    HRESULT expected;
};

// Faults on the FWM route, for fills and strokes.
class FaultTest : public GradientDrawTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, AFailureClosesEveryBracket) {
    const FaultCase& c = GetParam();
    m_canvas->SetQuery117(2);
    m_canvas->OfferFWM(true);
    const auto pattern = Pattern(zoltZKRGradientBuffered, 3, 0.75);
    // The array fault can be set only now: Pattern has already read the colours to name them, and
    // it is also what makes lastArray exist.
    if (std::string(c.call) == "colour")
        m_ramp->lastArray->failAt = 1;
    else
        m_canvas->FailCall(c.call, 1, E_FAIL);
    const auto path = Rectangle(0, 0, 40, 100);
    const HRESULT hr = c.stroke ? pattern->StrokePath(m_canvas.Get(), path.Get())
                                : pattern->FillPath(m_canvas.Get(), path.Get());
    // A failing canvas call comes back with its own code, while a colour that cannot be had
    // becomes E_UNEXPECTED.
    EXPECT_EQ(hr, c.expected);
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

// The same faults on the route that fills rings: mode 2 without an offer of FWM.
class BufferedFaultTest : public GradientDrawTest,
                          public ::testing::WithParamInterface<FaultCase> {};

TEST_P(BufferedFaultTest, AFailureClosesEveryBracket) {
    const FaultCase& c = GetParam();
    m_canvas->SetQuery117(2);
    const auto pattern = Pattern(zoltZKRGradientBuffered, 3, 0.75);
    if (std::string(c.call) == "colour")
        m_ramp->lastArray->failAt = 1;
    else
        m_canvas->FailCall(c.call, c.stroke ? 2 : 1, E_FAIL);
    const auto path = Rectangle(0, 0, 40, 100);
    EXPECT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), c.expected);
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

// `stroke` here: the fault hits the second call of its name.
INSTANTIATE_TEST_SUITE_P(Faults, BufferedFaultTest,
                         ::testing::Values(FaultCase{"Push", "PushGraphicState", false, E_FAIL},
                                           FaultCase{"Clip", "BeginClip", false, E_FAIL},
                                           FaultCase{"SecondClip", "BeginClip", true, E_FAIL},
                                           FaultCase{"Group", "BeginGroup", false, E_FAIL},
                                           FaultCase{"Colour", "colour", false, E_UNEXPECTED},
                                           FaultCase{"FirstDraw", "DrawPath", false, E_FAIL},
                                           FaultCase{"InnerDraw", "DrawPath", true, E_FAIL}),
                         [](const auto& info) { return std::string(info.param.name); });

// Here `stroke` has its plain meaning: the last two cases paint with StrokePath, the others with
// FillPath.
INSTANTIATE_TEST_SUITE_P(Faults, FaultTest,
                         ::testing::Values(FaultCase{"Push", "PushGraphicState", false, E_FAIL},
                                           FaultCase{"FWM", "BeginFWM", false, E_FAIL},
                                           FaultCase{"Colour", "colour", false, E_UNEXPECTED},
                                           FaultCase{"BandDraw", "DrawPath", false, E_FAIL},
                                           FaultCase{"StrokeColour", "colour", true, E_UNEXPECTED},
                                           FaultCase{"StrokeDraw", "DrawPath", true, E_FAIL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GradientDrawTest, TheDiscreteTypesLeaveTheTransformationsAsTheyFoundThem) {
    const auto pattern = Pattern(zoltZKRGradientCircularBands, 2, 0.5);
    // The rotation makes the pattern replace the transformation while it paints; without it the
    // check below could hold with nothing to restore.
    ASSERT_EQ(pattern->put_Rotation(0.3), S_OK);
    Trelmar::Transformation2D before;
    ASSERT_EQ(m_canvas->get_Transformation(&before), S_OK);
    const auto path = Rectangle(0, 0, 40, 100);
    ASSERT_EQ(pattern->FillPath(m_canvas.Get(), path.Get()), S_OK);
    Trelmar::Transformation2D after;
    ASSERT_EQ(m_canvas->get_Transformation(&after), S_OK);
    // Compared exactly: the old matrix has to come back as it was, and undoing the rotation by its
    // inverse could leave rounding errors.
    EXPECT_EQ(after, before);
    EXPECT_THAT(m_canvas->BracketProblems(), IsEmpty());
}

}  // namespace
}  // namespace zolt::test
