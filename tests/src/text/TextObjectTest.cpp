// Laying the text out for a geometry: the four kinds, columns, insets,
// flips, the bounds estimate, the shared query frame and QueryTextObject.
//
// "Hello" at size 10 measures 30 x 10.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "TextPainterTestSupport.h"
#include "engine/background/ReferenceBackground.h"
#include "engine/canvas/ReferenceCanvas.h"
#include "engine/color/ColorCreation.h"
#include "text/TextQueryScope.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Params = ZKR::ZKRTextPainter::TextObjectParameters;

// Lays a short text out against points, rectangles and triangles on a reference canvas, then
// compares the filled-in layout record and the canvas's call log with values worked out by hand.
// The fixture supplies a fresh painter, canvas and engine. Some tests call the painter's layout
// step directly and must clear the canvas text themselves, while others go through a scope object
// or a query that tidies up after itself. After every test the fixture checks that the canvas
// calls which open and close state were balanced. The later tests make canvas calls fail and check
// that text, brackets and rotation are still put back.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Rotations are given to the painter in radians, so the tests that think in degrees multiply by
// this.
constexpr double kDegree = M_PI / 180.0;

// Holds the painter by its concrete class, because the tests need its layout step and record as
// well as the two interfaces reached through P() and A().
class TextObjectTest : public ZKRTest::TextPainterTest {
protected:
    void SetUp() override {
        // The base fixture comes up first, since Fresh() and SetText() are its helpers; TearDown
        // runs in the opposite order and calls the base last.
        TextPainterTest::SetUp();
        painter = Fresh();
        canvas = ZKR::ReferenceCanvas::Create();
        canvas->get_Engine(engine.Put());
        SetText(painter.Get(), u"Hello");
    }
    void TearDown() override {
        // The check has to come before the canvas is released. It covers the whole test, because
        // the test's local scopes have already been destroyed by the time TearDown runs.
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        painter = nullptr;
        engine = nullptr;
        canvas = nullptr;
        TextPainterTest::TearDown();
    }

    ComPtr<IZKRPath> Rectangle(double x0, double y0, double x1, double y1) {
        ComPtr<IZKRPath> path;
        engine->CreatePath(path.Put());
        const Trelmar::DRect r(x0, y0, x1, y1);
        path->Query74(&r);
        return path;
    }
    // The points are copied into a vector because the elements of an initializer list are const,
    // while the vector hands out a writable array.
    ComPtr<IZKRMultiPoint> Points(std::initializer_list<Trelmar::DPoint> points) {
        ComPtr<IZKRMultiPoint> mp;
        engine->CreateMultiPoint(mp.Put());
        std::vector<Trelmar::DPoint> v(points);
        mp->Query26(v.data(), static_cast<LONG>(v.size()));
        return mp;
    }
    // Runs the bare layout step with no frame around it. When it finds room the text stays current
    // on the canvas, so the caller has to call ClearCurrentText before laying out again or ending
    // the test.
    HRESULT Prepare(IZKRGeometry* geometry, zoltGeometryType type, Params& params, LONG flags = 0) {
        return painter->PrepareTextObject(canvas.Get(), geometry, type, flags, nullptr, params, 0);
    }
    IZKRTextPainter* P() { return Itf(painter.Get()); }
    IZKRAreaTextPainter* A() { return Area(painter.Get()); }
    // Collects the bounds in index order, so that an ElementsAre on the result also checks the
    // order of the paths inside the multipath.
    static std::vector<Trelmar::DRect> PathBounds(IZKRMultiPath* paths) {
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

    ComPtr<ZKR::ZKRTextPainter> painter;
    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKREngine> engine;
};

// Compares the four edges with an absolute tolerance of 1e-9. A NaN edge never matches, because
// every comparison with NaN is false.
MATCHER_P4(Rect, x0, y0, x1, y1, "") {
    return std::fabs(arg.xmin - x0) < 1e-9 && std::fabs(arg.ymin - y0) < 1e-9 &&
           std::fabs(arg.xmax - x1) < 1e-9 && std::fabs(arg.ymax - y1) < 1e-9;
}

// The box matrix starts with a scale of 1e38 and the raw height at -1, values no layout in these
// tests produces, so a field that was never filled in stands out.
TEST_F(TextObjectTest, ANewRecordHoldsItsInitialValues) {
    const Params params;
    EXPECT_EQ(params.kind, 2u);
    EXPECT_EQ(params.hasRoom, 1);
    EXPECT_EQ(params.rawHeight, -1.0);
    EXPECT_EQ(params.box.m11, 1e38);
    EXPECT_EQ(params.box.m22, 1e38);
    EXPECT_EQ(params.box.dx, 0.0);
}

TEST_F(TextObjectTest, ARectangleIsBoxTextUnlessTheTextIsTurnedPastTheThreshold) {
    ComPtr<IZKRPath> rect = Rectangle(0, 0, 100, 50);
    {
        // 0.005 degrees lies below the threshold and 0.02 degrees, used further down, lies above
        // it. The two cases bracket the switch from box to area text without fixing its exact
        // value.
        P()->put_Rotation(0.005 * kDegree);
        Params params;
        ASSERT_EQ(Prepare(rect.Get(), zoltGeometryPolygon, params), S_OK);
        EXPECT_EQ(params.kind, ZKR::ZKRTextPainter::c_KindBox);
        EXPECT_EQ(params.width, 100.0);
        EXPECT_EQ(params.height, 50.0);
        EXPECT_EQ(params.box, Trelmar::Transformation2D::Translation(0, 0));
        EXPECT_THAT(canvas->CallsOf({"SetTextInBox"}),
                    ElementsAre("SetTextInBox(text, 100, 50, 0)"));
        // The second case lays out on the same canvas, so the text of this one has to go first.
        canvas->ClearCurrentText();
    }
    {
        P()->put_Rotation(0.02 * kDegree);
        Params params;
        ASSERT_EQ(Prepare(rect.Get(), zoltGeometryPolygon, params), S_OK);
        EXPECT_EQ(params.kind, ZKR::ZKRTextPainter::c_KindArea);
        // Turned about the area's centre (50, 25).
        const Trelmar::DPoint centre = params.areaRotation.Apply({50, 25});
        EXPECT_NEAR(centre.x, 50.0, 1e-12);
        EXPECT_NEAR(centre.y, 25.0, 1e-12);
        // The angle is only about 0.00035 radians, hence the very tight tolerance: a looser one
        // could accept a matrix that had not been turned at all.
        EXPECT_NEAR(params.areaRotation.m21, std::sin(0.02 * kDegree), 1e-15);
        EXPECT_THAT(canvas->CallsOf({"SetTextInArea"}), testing::SizeIs(1));
        canvas->ClearCurrentText();
    }
}

TEST_F(TextObjectTest, AnInsetOfHalfTheBoxLeavesNoRoom) {
    ComPtr<IZKRPath> rect = Rectangle(0, 0, 100, 50);
    // Taking 50 from both sides of a box 100 wide leaves a width of 0, the exact limit at which
    // there is no room.
    A()->put_AreaValue1(50.0);
    Params params;
    // Lack of room is not an error: the call still returns S_OK, and only hasRoom tells the caller
    // that no text was set. That is why nothing is cleared in this test.
    EXPECT_EQ(Prepare(rect.Get(), zoltGeometryPolygon, params), S_OK);
    EXPECT_EQ(params.hasRoom, 0);
    EXPECT_THAT(canvas->CallsOf({"SetTextInBox", "SetTextInArea"}), IsEmpty());
    EXPECT_FALSE(canvas->HasCurrentText());
}

TEST_F(TextObjectTest, BoxColumnsAreLaidOutFromEitherSide) {
    ComPtr<IZKRPath> rect = Rectangle(0, 0, 100, 50);
    A()->put_AreaCount(3);
    // (100 - 2 x 12) / 3 = 25.333...
    const double cw = 76.0 / 3.0;
    // Both fill directions must give the same three columns: 0 to 25.33, 37.33 to 62.67 and 74.67
    // to 100.
    for (const bool fromRight : {false, true}) {
        SCOPED_TRACE(fromRight ? "from the right" : "from the left");
        A()->put_AreaFlag(fromRight ? -1 : 0);
        Params params;
        ASSERT_EQ(Prepare(rect.Get(), zoltGeometryPolygon, params), S_OK);
        // The column paths are read through this pointer next, so the test has to stop here if the
        // layout produced none.
        ASSERT_TRUE(params.ipMultiPath);
        const auto columns = PathBounds(params.ipMultiPath.Get());
        // The rightmost is made first and inserted at the front: the order
        // in the multipath is left to right either way.
        EXPECT_THAT(columns, ElementsAre(Rect(0, 0, cw, 50), Rect(cw + 12, 0, 2 * cw + 12, 50),
                                         Rect(100 - cw, 0, 100, 50)));
        canvas->ClearCurrentText();
    }
}

TEST_F(TextObjectTest, ABoxOfUnlimitedHeightTakesTheTextsHeight) {
    ComPtr<IZKRPath> path;
    engine->CreatePath(path.Put());
    // The largest double serves as the top edge. The record keeps that value in rawHeight, while
    // height becomes the 10 that the text measures, so later steps work with a usable number.
    const double top = std::numeric_limits<double>::max();
    path->MoveToXY(0, 0);
    path->LineToXY(100, 0);
    path->LineToXY(100, top);
    path->LineToXY(0, top);
    path->LineToXY(0, 0);
    path->put_Kind49(1);
    Params params;
    ASSERT_EQ(Prepare(path.Get(), zoltGeometryPolygon, params), S_OK);
    EXPECT_EQ(params.kind, ZKR::ZKRTextPainter::c_KindBox);
    EXPECT_EQ(params.rawHeight, top);
    EXPECT_EQ(params.height, 10.0);
    canvas->ClearCurrentText();
}

// A flip needs both a flip angle other than 0 and text that would read upside down. A rotation of
// 3.0 radians is about 172 degrees and qualifies; a rotation of 0 does not, even with the flip
// angle set.
TEST_F(TextObjectTest, PointTextFlipsOnlyWithAFlipAngle) {
    ComPtr<IZKRMultiPoint> point = Points({{100, 200}});
    struct Case {
        double flipAngle;
        double rotation;
        bool flipped;
    } cases[] = {{0.0, 3.0, false}, {0.1, 3.0, true}, {0.1, 0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flipAngle << ", " << c.rotation);
        P()->put_FlipAngle(c.flipAngle);
        P()->put_Rotation(c.rotation);
        Params params;
        ASSERT_EQ(Prepare(point.Get(), zoltGeometryMultipoint, params), S_OK);
        EXPECT_EQ(params.kind, ZKR::ZKRTextPainter::c_KindPoint);
        EXPECT_EQ(params.width, 30.0);
        EXPECT_EQ(params.height, 10.0);
        // The local matrix puts the extent's top-left anchor (-15, 5) on
        // the origin: its centre (15, 5) at (15, -5). A flip turns it half
        // about that image, so the centre stays and the axes reverse.
        const double sign = c.flipped ? -1.0 : 1.0;
        const double cr = std::cos(c.rotation);
        const double sr = std::sin(c.rotation);
        // For the flipped case cos 3 is about -0.99, so the expected m11 is +0.99 and the text
        // reads nearly upright again.
        EXPECT_NEAR(params.box.m11, sign * cr, 1e-12);
        EXPECT_NEAR(params.box.m21, sign * sr, 1e-12);
        const Trelmar::DPoint centre = params.box.Apply({15, 5});
        // The expected centre is (15, -5) turned by the rotation and moved to (100, 200). At 3.0
        // radians that is about (85.86, 207.07), and it has no sign factor because a flip must not
        // move the centre.
        EXPECT_NEAR(centre.x, 100 + cr * 15 + sr * 5, 1e-9);
        EXPECT_NEAR(centre.y, 200 + sr * 15 - cr * 5, 1e-9);
        canvas->ClearCurrentText();
    }
}

// A triangle is used because it is no rectangle and so takes the area path, where columns are cut
// from the shape.
TEST_F(TextObjectTest, AreaColumnsTooNarrowLeaveNoRoom) {
    ComPtr<IZKRPath> triangle;
    engine->CreatePath(triangle.Put());
    triangle->MoveToXY(0, 0);
    triangle->LineToXY(30, 0);
    triangle->LineToXY(15, 40);
    triangle->LineToXY(0, 0);
    A()->put_AreaCount(3);  // (30 - 24) / 3 = 2 wide: room
    Params params;
    ASSERT_EQ(Prepare(triangle.Get(), zoltGeometryPolygon, params), S_OK);
    EXPECT_EQ(params.hasRoom, 1);
    canvas->ClearCurrentText();

    // The width comes to (30 - 36) / 4 = -1.5. The same shortage is then checked at two levels:
    // the split itself and the layout that relies on it.
    A()->put_AreaCount(4);  // (30 - 36) / 4 < 0
    ComPtr<IZKRMultiPath> area;
    engine->CreateMultiPath(area.Put());
    area->InsertPath(0, triangle.Get());
    ComPtr<IZKRMultiPath> split;
    const Trelmar::Transformation2D identity;
    // The split reports the shortage as S_FALSE with no output. That is a success code, so a
    // caller testing only FAILED() would go on with a null multipath.
    EXPECT_EQ(
        painter->SplitTextArea(engine.Get(), nullptr, area.Get(), &identity, 0.01, split.Put()),
        S_FALSE);
    EXPECT_FALSE(split);
    // A fresh record is needed, since the earlier one already holds the result of the three-column
    // layout.
    Params none;
    EXPECT_EQ(Prepare(triangle.Get(), zoltGeometryPolygon, none), S_OK);
    EXPECT_EQ(none.hasRoom, 0);
    EXPECT_FALSE(canvas->HasCurrentText());
}

TEST_F(TextObjectTest, TheEstimateMeasuresEveryPassAndGrowsForTheShadow) {
    ComPtr<IZKRMultiPoint> point = Points({{0, 0}});
    Params params;
    ASSERT_EQ(Prepare(point.Get(), zoltGeometryMultipoint, params), S_OK);
    // Drops the calls made by the layout, so that the log checked below holds those of the
    // estimate alone.
    canvas->ClearCalls();
    Trelmar::DRect bounds;
    Trelmar::Transformation2D t;
    ASSERT_EQ(painter->EstimateTextObjectBounds(canvas.Get(), params, bounds, t, 2, nullptr, false,
                                                false),
              S_OK);
    EXPECT_THAT(canvas->CallsOf({"GetTextPathEnum"}),
                ElementsAre(testing::HasSubstr(", 2)"), testing::HasSubstr(", 0)")));
    ASSERT_FALSE(bounds.IsEmpty());
    // Kept as the reference for the second estimate, which runs on the same laid-out text with
    // only the shadow added.
    const Trelmar::DRect plain = bounds;

    // A shadow of (NaN, 0) with a colour counts: the union takes a NaN copy.
    ComPtr<IZKRColor> color;
    ZKR::CreateRGBColor8(0, 0, 0, 255, color.Put());
    P()->putref_GlyphShadowColor(color.Get());
    P()->put_GlyphShadowOffsetX(3.0);
    // Emptied so that nothing from the first estimate can carry over into the second.
    bounds.SetEmpty();
    painter->EstimateTextObjectBounds(canvas.Get(), params, bounds, t, 2, nullptr, false, false);
    // Only the right edge moves, by the offset of 3. The left edge stays because the bounds still
    // take in the unshifted text as well as its shadow.
    EXPECT_DOUBLE_EQ(bounds.xmax, plain.xmax + 3.0);
    EXPECT_DOUBLE_EQ(bounds.xmin, plain.xmin);
    canvas->ClearCurrentText();
}

TEST_F(TextObjectTest, TheQueryFrameRestoresWhatItChanged) {
    ComPtr<IZKRMultiPoint> point = Points({{0, 0}});
    P()->put_Rotation(0.5);
    {
        // A failing push touches nothing.
        canvas->FailCall("PushGraphicState", 1, E_ACCESSDENIED);
        ZKR::TextQueryScope scope(*painter, canvas.Get());
        EXPECT_EQ(scope.Prepare(point.Get(), zoltGeometryMultipoint, 0, 1.0), E_ACCESSDENIED);
    }
    double rotation = 0.0;
    P()->get_Rotation(&rotation);
    EXPECT_EQ(rotation, 0.5);
    EXPECT_THAT(canvas->CallsOf({"ClearCurrentText", "PopGraphicState"}), IsEmpty());

    {
        // The inner braces matter: the scope's destructor puts the rotation back and clears the
        // text, so the checks after the block see the restored state.
        ZKR::TextQueryScope scope(*painter, canvas.Get());
        ASSERT_EQ(scope.Prepare(point.Get(), zoltGeometryMultipoint, 0, 1.0), S_OK);
        EXPECT_TRUE(scope.HasText());
        P()->get_Rotation(&rotation);
        EXPECT_EQ(rotation, 1.0) << "the layout sees the rotation it was given";
        // The matrix proves that the layout really used 1.0 and not the painter's own 0.5: sin 1.0
        // is about 0.84, sin 0.5 about 0.48.
        EXPECT_NEAR(scope.Record().box.m21, std::sin(1.0), 1e-12);
    }
    P()->get_Rotation(&rotation);
    EXPECT_EQ(rotation, 0.5);
    EXPECT_FALSE(canvas->HasCurrentText());

    // No room: nothing to clear.
    canvas->ClearCalls();
    // An inset of 60 on both sides of a width of 100 gives -20. Prepare still succeeds, but no
    // text was set, so the destructor must not clear any.
    A()->put_AreaValue1(60.0);
    ComPtr<IZKRPath> rect = Rectangle(0, 0, 100, 50);
    P()->put_Rotation(0.0);
    {
        ZKR::TextQueryScope scope(*painter, canvas.Get());
        ASSERT_EQ(scope.Prepare(rect.Get(), zoltGeometryPolygon, 0), S_OK);
        EXPECT_FALSE(scope.HasText());
    }
    EXPECT_THAT(canvas->CallsOf({"ClearCurrentText"}), IsEmpty());
}

TEST_F(TextObjectTest, AStandaloneBackgroundGetsNoTextRectangleAndTheIdentity) {
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    background->SetHandlesText(true);
    P()->putref_Background(background.Get());
    ComPtr<IZKRPath> rect = Rectangle(0, 0, 100, 50);
    ZKR::TextQueryScope scope(*painter, canvas.Get());
    ASSERT_EQ(scope.Prepare(rect.Get(), zoltGeometryPolygon, 0), S_OK);
    // The expectations inside the callback count only if it runs. Without this flag, a dispatch
    // that skipped the background would pass unnoticed.
    bool asked = false;
    EXPECT_EQ(scope.DispatchBackground(
                  rect.Get(), zoltGeometryPolygon,
                  [&](IZKRBackground*, const Trelmar::DRect* r, const Trelmar::Transformation2D* t,
                      const Trelmar::Transformation2D* area) {
                      asked = true;
                      // The rectangle arrives as a valid pointer to an empty rectangle, whereas
                      // the area matrix is a null pointer. A callback has to tell these two ways
                      // of saying "none" apart.
                      EXPECT_TRUE(r->IsEmpty());
                      EXPECT_EQ(*t, Trelmar::Transformation2D());
                      EXPECT_EQ(area, nullptr) << "box text";
                      return S_OK;
                  }),
              S_OK);
    EXPECT_TRUE(asked);
}

TEST_F(TextObjectTest, QueryTextObjectAnswersInTheCallersCoordinates) {
    // Starts at a value no query here returns, so that an angle of 0 below shows it was really
    // written.
    double angle = 9.0;
    Trelmar::DRect bounds;
    Trelmar::DPoint anchor;
    // Areas answer their bounds without the canvas.
    ComPtr<IZKRPath> rect = Rectangle(10, 20, 110, 70);
    canvas->ClearCalls();
    EXPECT_EQ(P()->QueryTextObject(canvas.Get(), rect.Get(), zoltGeometryEnvelope, &bounds, &anchor,
                                   &angle),
              S_OK);
    EXPECT_THAT(bounds, Rect(10, 20, 110, 70));
    // For an area the anchor is the centre of the bounds: (10 + 110) / 2 = 60 and (20 + 70) / 2 =
    // 45.
    EXPECT_EQ(anchor.x, 60.0);
    EXPECT_EQ(anchor.y, 45.0);
    EXPECT_EQ(angle, 0.0);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    EXPECT_EQ(P()->QueryTextObject(canvas.Get(), rect.Get(), zoltGeometryEnvelope, nullptr, &anchor,
                                   &angle),
              E_POINTER);

    // Point text on a canvas scaled by 2: the local matrix puts the extent
    // (0, 0, 30, 10) at (0, -10)-(30, 0) about the anchor (20, 40), the
    // image of (10, 20); the inverse scale brings it back.
    const Trelmar::Transformation2D scale = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_Transformation(&scale);
    ComPtr<IZKRMultiPoint> at = Points({{10, 20}});
    ASSERT_EQ(P()->QueryTextObject(canvas.Get(), at.Get(), zoltGeometryMultipoint, &bounds, &anchor,
                                   &angle),
              S_OK);
    // On the canvas the text covers (20, 30)-(50, 40); halving gives (10, 15)-(25, 20). The anchor
    // is the centre of that rectangle, (17.5, 17.5), and not the point that was passed in.
    EXPECT_THAT(bounds, Rect(10, 15, 25, 20));
    EXPECT_DOUBLE_EQ(anchor.x, 17.5);
    EXPECT_DOUBLE_EQ(anchor.y, 17.5);
    EXPECT_EQ(angle, 0.0);
    EXPECT_FALSE(canvas->HasCurrentText());

    // The rotation is put back also when the layout fails.
    P()->put_Rotation(0.125);
    // Point text is also set through SetTextInBox, so failing that call stops the layout after the
    // query has already changed the canvas state.
    canvas->FailCall("SetTextInBox", 1, E_OUTOFMEMORY);
    ComPtr<IZKRMultiPoint> point = Points({{0, 0}});
    EXPECT_EQ(P()->QueryTextObject(canvas.Get(), point.Get(), zoltGeometryMultipoint, &bounds,
                                   &anchor, &angle),
              E_OUTOFMEMORY);
    double rotation = 0.0;
    P()->get_Rotation(&rotation);
    EXPECT_EQ(rotation, 0.125);
}

// The painter passes the geometry to the background, asks it for the answer and only converts the
// result back through the inverse of the canvas transformation.
TEST_F(TextObjectTest, ABackgroundThatHandlesTextAnswersForThePainter) {
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    background->SetHandlesText(true);
    P()->putref_Background(background.Get());
    const Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(5, 5);
    canvas->put_Transformation(&shift);
    ComPtr<IZKRMultiPoint> point = Points({{1, 2}, {11, 22}});
    Trelmar::DRect bounds;
    Trelmar::DPoint anchor;
    // Set to something other than 0 so that the check below shows the angle was written.
    double angle = 9.0;
    ASSERT_EQ(P()->QueryTextObject(canvas.Get(), point.Get(), zoltGeometryMultipoint, &bounds,
                                   &anchor, &angle),
              S_OK);
    // The background's bounds of the points (1, 2)-(11, 22), moved back by -5.
    EXPECT_THAT(bounds, Rect(-4, -3, 6, 17));
    EXPECT_EQ(angle, 0.0);
    EXPECT_THAT(background->CallsOf({"SetTextGeometry", "QueryTextObject"}), testing::SizeIs(2));
}

}  // namespace

namespace {

// Each road is first run undisturbed to learn which canvas calls it makes, then run again once for
// each distinct call with that call failing. Whatever fails, the brackets must balance, no text
// may stay current and the rotation must be back at 0.3.
TEST_F(TextObjectTest, EveryFailingCanvasCallLeavesTheBracketsTidy) {
    ComPtr<IZKRPath> rect = Rectangle(0, 0, 100, 50);
    ComPtr<IZKRPath> triangle;
    engine->CreatePath(triangle.Put());
    triangle->MoveToXY(0, 0);
    triangle->LineToXY(60, 0);
    triangle->LineToXY(30, 40);
    triangle->LineToXY(0, 0);
    ComPtr<IZKRMultiPoint> point = Points({{5, 5}});
    A()->put_AreaCount(2);
    A()->put_AreaValue2(2.0);
    P()->put_Rotation(0.3);
    P()->put_FlipAngle(0.1);
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    // Boxes and areas through the shared frame with its estimate and
    // background hand-over; points through QueryTextObject.
    const auto frame = [&](IZKRGeometry* geometry) {
        ZKR::TextQueryScope scope(*painter, canvas.Get());
        if (scope.Prepare(geometry, zoltGeometryPolygon, 0) != S_OK || !scope.HasText())
            return;
        if (FAILED(scope.Estimate(2, false)))
            return;
        scope.DispatchBackground(
            geometry, zoltGeometryPolygon,
            [](IZKRBackground*, const Trelmar::DRect*, const Trelmar::Transformation2D*,
               const Trelmar::Transformation2D*) { return S_OK; });
    };
    // The result is ignored on purpose: with failures injected it varies, and only the state left
    // behind counts.
    const auto query = [&](IZKRGeometry* geometry) {
        Trelmar::DRect bounds;
        Trelmar::DPoint anchor;
        double angle = 0.0;
        P()->QueryTextObject(canvas.Get(), geometry, zoltGeometryMultipoint, &bounds, &anchor,
                             &angle);
    };
    // The callables capture the test's locals by reference, so they may be run only while this
    // test body is active.
    struct Road {
        const char* name;
        std::function<void()> run;
        bool background;
    } roads[] = {{"box", [&] { frame(rect.Get()); }, true},
                 {"area", [&] { frame(triangle.Get()); }, false},
                 {"point", [&] { query(point.Get()); }, false}};
    canvas->SetUseTextScope(VARIANT_TRUE);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Passing null takes the background of the previous road off again, so that the area and
        // point roads run without one.
        P()->putref_Background(road.background ? background.Get() : nullptr);
        canvas->ClearCalls();
        road.run();
        std::vector<std::string> names;
        for (const std::string& line : canvas->Calls()) {
            // Cuts the logged line at its bracket: "SetTextInBox(text, 100, 50, 0)" becomes
            // "SetTextInBox", the form FailCall expects.
            const std::string name = line.substr(0, line.find('('));
            // A close that fails has no effect: what it closes stays open.
            const bool close =
                name == "EndTextScope" || name == "ClearCurrentText" || name == "PopGraphicState";
            // Names containing a dot are left out, and a repeated call is listed once, since only
            // its first occurrence is made to fail.
            if (!close && name.find('.') == std::string::npos &&
                std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        // Guards against an empty test: a road that gave up early would log hardly any calls and
        // leave almost nothing to fail.
        ASSERT_GT(names.size(), 3u) << testing::PrintToString(canvas->Calls());
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            canvas->FailCall(name, 1, E_FAIL);
            road.run();
            EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
            EXPECT_FALSE(canvas->HasCurrentText());
            double rotation = 0.0;
            P()->get_Rotation(&rotation);
            // Exact equality is right here, because the old value is stored back and not
            // recomputed.
            EXPECT_EQ(rotation, 0.3);
            // Starts the next name with an empty log, so that its checks do not see the calls of
            // this run.
            canvas->ClearCalls();
        }
    }
}

}  // namespace

namespace {

TEST_F(TextObjectTest, TheFrameLaysOutAtTheGeometryRotationWhileItIsInForce) {
    // A stored block whose own-rotation flag is 0 with a geometry rotation
    // of 1.0: from its end, the part count (4), the layout flags (4), eight
    // switch bytes and the mode (4) follow the flag; the rotation precedes it.
    std::vector<uint8_t> bytes = Saved(painter.Get());
    // The terms add up to 21, so 20 bytes follow the flag. The eight-byte rotation in front of it
    // starts 29 bytes from the end.
    const size_t flag = bytes.size() - 4 - 1 - 4 - 1 - 1 - 1 - 4 - 4 - 1;
    const double geometryRotation = 1.0;
    bytes[flag] = 0;
    // Copied with memcpy because a double inside a byte buffer need not be aligned.
    std::memcpy(bytes.data() + flag - 8, &geometryRotation, 8);
    ASSERT_EQ(LoadInto(painter.Get(), bytes), S_OK);
    // These two checks confirm that the patched bytes landed in the intended fields. If the stored
    // layout changes, the test stops here and not at a puzzling angle further down.
    ASSERT_FALSE(painter->OwnRotation());
    ASSERT_EQ(painter->GeometryRotation(), 1.0);
    // Differs from the geometry rotation of 1.0, so the checks below can tell which of the two was
    // in force.
    P()->put_Rotation(0.25);

    ComPtr<IZKRMultiPoint> point = Points({{0, 0}});
    {
        ZKR::TextQueryScope scope(*painter, canvas.Get());
        // No rotation is passed this time, so the scope has to take the geometry rotation from the
        // painter itself.
        ASSERT_EQ(scope.Prepare(point.Get(), zoltGeometryMultipoint, 0), S_OK);
        EXPECT_NEAR(scope.Record().box.m21, std::sin(1.0), 1e-12);
        double during = 0.0;
        P()->get_Rotation(&during);
        EXPECT_EQ(during, 1.0);
    }
    double after = 0.0;
    P()->get_Rotation(&after);
    EXPECT_EQ(after, 0.25);
}

}  // namespace
