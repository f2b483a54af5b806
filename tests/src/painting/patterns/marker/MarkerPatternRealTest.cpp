// The marker pattern with real objects: the simple marker drawing the
// grid, a simple fill painting a polygon with the pattern, and a marker
// whose drawing fills with the pattern again ending at the nesting bound.
#include "MarkerPatternTestSupport.h"
#include "core/nesting/NestingGuard.h"
#include "engine/color/ColorCreation.h"
#include "engine/geometry/Engine.h"
#include "ostrivel/IZKRSimpleFillOp.h"
#include "ostrivel/IZKRSimpleMarkerSymbol.h"
#include "ostrivel/MarkerTransformation.h"
#include "support/markers/MarkerSlots.h"

namespace ZKRTest {
namespace {

using ::testing::IsEmpty;

// Pairs the pattern with the real simple marker and a canvas that records its calls, so the tests
// read the drawn cells back from the call texts.
class RealMarkerTest : public zolt::test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        pattern = NewMarkerPattern();
        ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleMarkerSymbol, marker.Put()), S_OK);
        // A height of 2 reaches 1 to each side of the centre, which is the margin the cell counts
        // below are based on.
        ASSERT_EQ(QueryAs<IZKRMarkerTransformation>(marker.Get())->put_Height(2.0), S_OK);
        ComPtr<IZKRColor> red;
        ASSERT_EQ(ZKR::CreateRGBColor8(255, 0, 0, 255, red.Put()), S_OK);
        ASSERT_EQ(marker->putref_Color(red.Get()), S_OK);
        ASSERT_EQ(pattern->putref_Marker(marker.Get()), S_OK);
    }
    // Lets go of the objects before the base class tears the module down. Left to the destructor,
    // they would be released only after that.
    void TearDown() override {
        pattern = nullptr;
        marker = nullptr;
        canvas = nullptr;
        ModuleTest::TearDown();
    }
    ComPtr<ZKR::ReferenceCanvas> canvas = ZKR::ReferenceCanvas::Create();
    ComPtr<IZKRMarkerPattern> pattern;
    ComPtr<IZKRSimpleMarkerSymbol> marker;
};

// The points of "DrawSimpleMarker((x y), ...)", in the cells' coordinates,
// scaled by the step to map units.
std::vector<std::pair<double, double>> SimpleMarkersAt(const std::vector<std::string>& calls) {
    // The factor 10 is the default step on both axes, so this holds only for a pattern with
    // unchanged steps, no rotation and no offset. A call at (3 2) becomes the point (30, 20).
    std::vector<std::pair<double, double>> points;
    for (const std::string& call : calls) {
        double x = 0, y = 0;
        // Both numbers must be read. Calls of another name convert nothing and are passed over.
        if (std::sscanf(call.c_str(), "DrawSimpleMarker((%lf %lf)", &x, &y) == 2)
            points.emplace_back(x * 10.0, y * 10.0);
    }
    return points;
}

// Keeps the drawing order, so the callers check that as well as the set of points. The exact
// comparison works because the rows used lie on whole multiples of the step.
std::vector<double> RowXs(const std::vector<std::pair<double, double>>& points, double y) {
    std::vector<double> xs;
    for (const auto& [px, py] : points) {
        if (py == y)
            xs.push_back(px);
    }
    return xs;
}

TEST_F(RealMarkerTest, TheSimpleMarkerDrawsTheTwelveCells) {
    // Height 2: the rectangle grows by 1, cells -0.1 .. 3.1 and -0.1 .. 2.1.
    Trelmar::DRect rect{0, 0, 30, 20};
    EXPECT_EQ(pattern->FillRect(canvas.Get(), &rect, nullptr), S_OK);
    const auto drawn = SimpleMarkersAt(canvas->Calls());
    // Four columns by three rows. The total matters because the row checks below would not see a
    // marker drawn at some other height.
    EXPECT_EQ(drawn.size(), 12u);
    for (const double y : {0.0, 10.0, 20.0})
        EXPECT_THAT(RowXs(drawn, y), ::testing::ElementsAre(0.0, 10.0, 20.0, 30.0));
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

// Whether a row is shifted depends on its number in the grid, not on its place within the fill.
// Row 1 moves by half a step, to 5, 15 and 25, even when the second rectangle makes it the first
// row drawn. Its neighbours at -5 and 35 lie outside the grown range of -1 to 31.
TEST_F(RealMarkerTest, TheSimpleMarkerShiftsTheSameRowsWhateverTheRectangle) {
    ASSERT_EQ(pattern->put_ShiftOddRows(VARIANT_TRUE), S_OK);
    for (const Trelmar::DRect& start :
         {Trelmar::DRect{0, 0, 30, 20}, Trelmar::DRect{0, 10, 30, 20}}) {
        SCOPED_TRACE(start.ymin);
        canvas->ClearCalls();
        Trelmar::DRect rect = start;
        EXPECT_EQ(pattern->FillRect(canvas.Get(), &rect, nullptr), S_OK);
        const auto drawn = SimpleMarkersAt(canvas->Calls());
        EXPECT_THAT(RowXs(drawn, 10.0), ::testing::ElementsAre(5.0, 15.0, 25.0));
        EXPECT_THAT(RowXs(drawn, 20.0), ::testing::ElementsAre(0.0, 10.0, 20.0, 30.0));
    }
}

TEST_F(RealMarkerTest, ASimpleFillPaintsAPolygonWithThePattern) {
    ComPtr<IZKRSimpleFillOp> fill;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleFillOp, fill.Put()), S_OK);
    ASSERT_EQ(fill->putref_Pattern(pattern.Get()), S_OK);
    ComPtr<IZKRPath> triangle;
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, triangle.Put()), S_OK);
    const Trelmar::DPoint corners[3] = {{0, 0}, {40, 0}, {0, 25}};
    ASSERT_EQ(triangle->Query73(corners, 3), S_OK);
    canvas->Name(triangle.Get(), "triangle");
    // The fill sets up the canvas before it paints.
    ASSERT_EQ(fill->SetupCanvas(canvas.Get()), S_OK);
    EXPECT_EQ(fill->PaintPath(canvas.Get(), triangle.Get(), nullptr, 0.0), S_OK);
    // The fill clips to the triangle (the pattern leaves clipping to it) and
    // hands its bounds (0, 0, 40, 25): cells x 0 .. 4 and y 0 .. 2.
    const std::vector<std::string> brackets =
        canvas->CallsOf({"BeginClip", "PushGraphicState", "PopGraphicState"});
    ASSERT_FALSE(brackets.empty());
    EXPECT_EQ(brackets.front(), "BeginClip(16)");
    // Five columns by three rows, including cells such as (40, 20) that lie wholly outside the
    // triangle. The pattern draws for the bounds, and the clip begun by the fill cuts the rest
    // away.
    EXPECT_EQ(SimpleMarkersAt(canvas->Calls()).size(), 15u);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
}

// A marker that draws its points by filling the rectangle again with the
// pattern that holds it.
class RefillingMarker : public zolt::Implements<RefillingMarker, MarkerSlots> {
public:
    const OLECHAR* GetClassName() override { return u"RefillingMarker"; }
    // A square of half side 1 around the origin in an identity frame, enough for the pattern to
    // find cells to draw.
    HRESULT QueryBoundsEstimateEx(zoltZKRBoundEstimate, const Trelmar::Transformation2D*,
                                  Trelmar::DRect* rect, Trelmar::Transformation2D* frame) override {
        *rect = Trelmar::DRect(-1, -1, 1, 1);
        *frame = Trelmar::Transformation2D();
        return S_OK;
    }
    // Factor 1 and value 0 leave the filled rectangle as it is.
    HRESULT QueryInflateCoefs(double* factor, double* value) override {
        *factor = 1.0;
        *value = 0.0;
        return S_OK;
    }
    // Closes the loop: the pattern calls this to draw its points, and this calls the pattern's
    // FillRect again. Returning that result unchanged carries the innermost failure out through
    // every level.
    HRESULT DrawZKRMultiPoint(IZKRCanvas* canvas, IZKRMultiPoint*, LONG) override {
        Trelmar::DRect rect{0, 0, 10, 10};
        return pattern ? pattern->FillRect(canvas, &rect, nullptr) : E_UNEXPECTED;
    }
    // This and the slots below refuse, so only DrawZKRMultiPoint can lead back into the pattern.
    HRESULT Duplicate(IZKRSymbol**) override { return E_NOTIMPL; }
    HRESULT DrawMarker(IZKRCanvas*, double, double, const Trelmar::Transformation2D*,
                       LONG) override {
        return E_NOTIMPL;
    }
    HRESULT QueryMarkerBounds(IZKRCanvas*, Trelmar::DPoint*, zoltZKRBoundsType,
                              Trelmar::Transformation2D*, LONG, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    IZKRMarkerPattern* pattern = nullptr;  // not held: the pattern holds the marker
};

// Nothing in the marker or the pattern's data ends this recursion, only the nesting bound. The
// fill beyond the 64th is refused, and its E_FAIL travels back to the outermost call.
TEST_F(RealMarkerTest, AMarkerThatFillsWithThePatternEndsAtTheNestingBound) {
    const ComPtr<RefillingMarker> refilling =
        ComPtr<RefillingMarker>::Attach(new RefillingMarker());
    refilling->pattern = pattern.Get();
    ASSERT_EQ(pattern->putref_Marker(refilling.Get()), S_OK);
    ExpectReport("nesting depth");
    Trelmar::DRect rect{0, 0, 10, 10};
    EXPECT_EQ(pattern->FillRect(canvas.Get(), &rect, nullptr), E_FAIL);
    // Each level must give its depth back while failing, otherwise later fills on this thread
    // would start with less room.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
    // The 64 patterns entered each pushed once and popped once.
    EXPECT_EQ(canvas->CallsOf({"PushGraphicState"}).size(), 64u);
    // Equal counts show that the failing way out also restores the graphic state, and that the
    // refused fill did not push at all.
    EXPECT_EQ(canvas->CallsOf({"PopGraphicState"}).size(), 64u);
    EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    // Takes the marker off the pattern while both are alive, so its plain pointer cannot be used
    // after the pattern is gone.
    ASSERT_EQ(pattern->putref_Marker(nullptr), S_OK);
}

}  // namespace
}  // namespace ZKRTest
