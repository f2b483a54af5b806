// The graphic's queries: both bounds queries with the halo and shadow
// growth, the marker graphics of the estimate, the text-fit value, the z
// range, the hit and intersection tests with the chain record, and visual
// snapping with the halo's tolerance widening and cancellation.
#include <cmath>
#include <limits>
#include <string>

#include "GraphicTestSupport.h"
#include "core/nesting/NestingGuard.h"
#include "engine/canvas/IZKRTransformationChain.h"
#include "ostrivel/IZKRMultilayerMarkerSymbol.h"
#include "support/ScopedClassOverride.h"
#include "support/SnapSystemDouble.h"
#include "support/graphics/MarkerGraphicsDouble.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using zolt::test::ScopedClassOverride;

// A z value that compares false with every number, so it cannot widen a range built by
// comparisons.
constexpr double c_NaN = std::numeric_limits<double>::quiet_NaN();

// Two empty rectangles count as equal whatever their coordinates are, so an empty expectation is
// checked with IsEmpty alone. Otherwise each side is compared with the few units of rounding that
// EXPECT_DOUBLE_EQ allows.
void ExpectRect(const Trelmar::DRect& actual, const Trelmar::DRect& expected) {
    if (expected.IsEmpty()) {
        EXPECT_TRUE(actual.IsEmpty());
        return;
    }
    EXPECT_DOUBLE_EQ(actual.xmin, expected.xmin);
    EXPECT_DOUBLE_EQ(actual.ymin, expected.ymin);
    EXPECT_DOUBLE_EQ(actual.xmax, expected.xmax);
    EXPECT_DOUBLE_EQ(actual.ymax, expected.ymax);
}

// A multilayer marker whose only layer is a multilayer marker, `depth`
// levels down.
ComPtr<IZKRSymbol> NestedMarkers(int depth) {
    // Built from the inside out. A depth of 0 returns null, 1 gives a marker without layers, and
    // each further level wraps the previous result as its one layer.
    ComPtr<IZKRSymbol> inner;
    for (int level = 0; level < depth; ++level) {
        ComPtr<IZKRMultilayerMarkerSymbol> outer;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_EQ(CreateInstanceAs(CLSID_ZKRMultilayerMarkerSymbol, outer.Put()), S_OK);
        if (inner) {
            ComPtr<IZKRMarkerSymbolCollection> layers;
            EXPECT_EQ(outer->get_Collection(layers.Put()), S_OK);
            EXPECT_EQ(layers->Add(inner.Get()), S_OK);
        }
        inner = QueryAs<IZKRSymbol>(outer.Get());
    }
    return inner;
}

class GraphicQueryTest : public GraphicTest {
protected:
    void SetUp() override {
        GraphicTest::SetUp();
        red = Rgb(255, 0, 0);
        canvas = ZKR::ReferenceCanvas::Create();
        canvas->SetVisibleBounds({-100, -100, 100, 100});
        // The scripts are shared with the doubles, so a test can change the answers after the
        // graphic has made its marker graphics and can read the counters once those are gone.
        symbolScript = std::make_shared<MarkerGraphicsScript>();
        symbolScript->label = "SMG";
        symbolScript->log = log;
        textScript = std::make_shared<MarkerGraphicsScript>();
        textScript->label = "TMG";
        textScript->log = log;
    }
    void TearDown() override {
        // The checks come before anything is released, as they need the living canvas. They run
        // after every test of this fixture, including those whose queries fail or are cancelled,
        // so a query must restore the canvas and the nesting depth on all its ways out.
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
        EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);
        canvas = nullptr;
        symbolScript = nullptr;
        textScript = nullptr;
        GraphicTest::TearDown();
    }
    // Appends, so the order of the calls in a test is the order in which the queries walk the
    // primitives. The layer is what the symbol later sees in its hit and snap calls.
    void AddSymbol(IZKRSymbol* s, const Trelmar::DRect& square, LONG layer = 0) {
        ASSERT_EQ(G()->InsertPrimitive(-1, RectPath(square).Get(), zoltGeometryPolygon, s, layer),
                  S_OK);
    }
    // The square is used as geometry and as text frame, but as two separate paths. Without a text
    // geometry the painter would not count as a part in the queries.
    void AddText(IZKRTextPainter* p, const Trelmar::DRect& square) {
        ASSERT_EQ(G()->InsertTextPrimitive(-1, RectPath(square).Get(), zoltGeometryPolygon, p,
                                           RectPath(square).Get(), zoltGeometryPolygon, 0),
                  S_OK);
    }
    // A halo takes effect with both a colour and a size above 0, which is why the helper sets the
    // two together.
    void Halo(double size) {
        G()->putref_HaloColor(red.Get());
        G()->put_HaloSize(size);
    }
    // The shadow depends on its colour; offsets alone change nothing.
    void Shadow(double x, double y) {
        G()->putref_ShadowColor(red.Get());
        G()->put_ShadowOffsetX(x);
        G()->put_ShadowOffsetY(y);
    }
    ComPtr<RecordingSymbol> NewSymbol(const std::string& name) {
        return RecordingSymbol::Create(name, log);
    }
    // Puts both marker graphics doubles behind their class identifiers.
    struct Overrides {
        ScopedClassOverride symbols;
        ScopedClassOverride texts;
    };
    // The caller has to keep the returned pointer for the length of the test, since the overrides
    // last as long as the object that holds them.
    std::unique_ptr<Overrides> OverrideMarkerGraphics() {
        return std::unique_ptr<Overrides>(new Overrides{
            {CLSID_ZKRSymbolMarkerGraphics, SymbolMarkerGraphicsDouble::Creator(symbolScript)},
            {CLSID_ZKRTextMarkerGraphics, TextMarkerGraphicsDouble::Creator(textScript)}});
    }
    // Returns what the last query left in the canvas's chain, so a test has to read it before it
    // starts another query.
    ZKRChainQueryRecord ChainRecord() {
        ZKRChainQueryRecord record;
        EXPECT_EQ(canvas->Chain().QueryTransformation8(&record), S_OK);
        return record;
    }

    ComPtr<ZKR::ReferenceCanvas> canvas;
    ComPtr<IZKRColor> red;
    std::shared_ptr<MarkerGraphicsScript> symbolScript;
    std::shared_ptr<MarkerGraphicsScript> textScript;
};

// --- bounds ---

struct GrowthCase {
    const char* label;
    // Tells whether a colour is set at all. Sizes and offsets are set in every case, so the rows
    // without a colour show that they have no effect alone.
    bool haloColor;
    double haloSize;
    bool shadowColor;
    double shadowX, shadowY;
    // The rectangle the symbol reports, before any growth.
    Trelmar::DRect parts;
    Trelmar::DRect expected;
};

// In the first row the halo of 2 turns {0 0 10 10} into {-2 -2 12 12}. That rectangle moved by (3,
// -4) is {1 -6 15 8}, and the union of both is {-2 -6 15 12}. The halo thus applies to the shadow
// too, and an empty rectangle stays empty instead of growing around nothing.
const GrowthCase c_GrowthCases[] = {
    {"halo and shadow", true, 2, true, 3, -4, {0, 0, 10, 10}, {-2, -6, 15, 12}},
    {"no shadow colour", true, 2, false, 3, -4, {0, 0, 10, 10}, {-2, -2, 12, 12}},
    {"halo size 0", true, 0, false, 3, -4, {0, 0, 10, 10}, {0, 0, 10, 10}},
    {"halo size 0, shadow", true, 0, true, -3, 4, {0, 0, 10, 10}, {-3, 0, 10, 14}},
    {"no halo colour", false, 2, false, 0, 0, {0, 0, 10, 10}, {0, 0, 10, 10}},
    {"shadow offsets 0", false, 0, true, 0, 0, {0, 0, 10, 10}, {0, 0, 10, 10}},
    {"empty parts", true, 2, true, 3, -4, Trelmar::DRect::Empty(), Trelmar::DRect::Empty()},
};

TEST_F(GraphicQueryTest, BothBoundsQueriesGrowByHaloAndShadow) {
    const auto overrides = OverrideMarkerGraphics();
    for (const GrowthCase& c : c_GrowthCases) {
        SCOPED_TRACE(c.label);
        // Each row gets a new graphic, since a halo or shadow colour from the previous row would
        // otherwise stay set.
        graphic = NewGraphic();
        symbol->bounds = c.parts;
        AddSymbol(Sym(), {0, 0, 10, 10});
        if (c.haloColor)
            G()->putref_HaloColor(red.Get());
        G()->put_HaloSize(c.haloSize);
        if (c.shadowColor)
            G()->putref_ShadowColor(red.Get());
        G()->put_ShadowOffsetX(c.shadowX);
        G()->put_ShadowOffsetY(c.shadowY);

        // Both results start as a rectangle around (1, 1), so the row with empty parts fails
        // unless the query really overwrites what the caller passed in.
        Trelmar::DRect bounds(1, 1, 1, 1);
        EXPECT_EQ(G()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), &bounds), S_OK);
        ExpectRect(bounds, c.expected);

        // The estimate asks the marker graphics instead of the symbol, so the same rectangle is
        // scripted there, and the script is set back to its first answer.
        symbolScript->answers = {{S_OK, c.parts}};
        symbolScript->next = 0;
        Trelmar::DRect estimate(1, 1, 1, 1);
        EXPECT_EQ(G()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0x80000000), nullptr, &estimate),
                  S_OK);
        ExpectRect(estimate, c.expected);
    }
}

TEST_F(GraphicQueryTest, QueryBoundsUnitesPartsAndStopsAtTheFirstFailure) {
    ComPtr<RecordingSymbol> second = NewSymbol("T");
    symbol->bounds = {0, 0, 10, 10};
    second->bounds = {20, -5, 30, 5};
    painter->bounds = {-8, 2, -6, 3};
    AddSymbol(Sym(), {0, 0, 10, 10}, 1);
    AddText(Painter(), {0, 0, 1, 1});
    AddSymbol(second.Get(), {20, 0, 25, 5}, 2);
    Halo(1);

    Trelmar::DRect bounds;
    EXPECT_EQ(G()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), &bounds), S_OK);
    // The parts unite to {-8 -5 30 10}: the painter gives the left side, the second symbol the
    // right and lower ones, the first symbol the top. The halo of 1 is then added once, around the
    // union.
    ExpectRect(bounds, {-9, -6, 31, 11});

    for (const HRESULT code : {E_UNEXPECTED, ZKR_E_CANCELED}) {
        SCOPED_TRACE(code);
        painter->Fail("QueryBounds", code);
        // Cleared so that the check below sees the calls of the failing walk alone.
        log->Clear();
        EXPECT_EQ(G()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), &bounds), code);
        // United so far, without growth; the third primitive is not asked.
        ExpectRect(bounds, {0, 0, 10, 10});
        // The rfind call with position 0 can match just at the start of the line, so this is a
        // test for the prefix of the second symbol.
        for (const std::string& line : log->Lines())
            EXPECT_EQ(line.rfind("T.", 0), std::string::npos) << line;
    }
}

TEST_F(GraphicQueryTest, NullRectanglesAndFlagsAreRefused) {
    // An empty graphic answers hit and intersection tests without asking its parts, so a visible
    // primitive is added to rule that out as the reason for a result.
    AddSymbol(Sym(), {0, 0, 10, 10});
    ExpectReport("rect");
    EXPECT_EQ(G()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), nullptr), E_POINTER);
    ExpectReport("rect");
    EXPECT_EQ(G()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, nullptr), E_POINTER);
    Trelmar::DPoint point(1, 1);
    ExpectReport("pbYesNo");
    EXPECT_EQ(G()->HitTest(&point, 1, canvas.Get(), nullptr), E_POINTER);
    ExpectReport("pbYesNo");
    // The null test geometry is not what is refused, because other tests pass null there and get
    // an answer; the missing flag is.
    EXPECT_EQ(G()->IsIntersecting(nullptr, canvas.Get(), 0, nullptr), E_POINTER);
    SHORT flag = -1;
    ExpectReport("canvas");
    EXPECT_EQ(G()->HitTest(&point, 1, nullptr, &flag), E_POINTER);
    ExpectReport("canvas");
    EXPECT_EQ(G()->IsIntersecting(nullptr, nullptr, 0, &flag), E_POINTER);
}

// --- the estimate's marker graphics ---

TEST_F(GraphicQueryTest, EstimateMakesOneMarkerGraphicsPerKindAndRetargetsIt) {
    // For the length of one estimate there is one marker graphics per kind, and before each
    // question it is pointed at the next primitive, geometry first and content second.
    const auto overrides = OverrideMarkerGraphics();
    ComPtr<RecordingSymbol> second = NewSymbol("T");
    // Symbols and texts alternate, so the symbol marker graphics must survive the texts in between
    // to be used again.
    AddSymbol(Sym(), {0, 0, 10, 10});
    AddText(Painter(), {0, 0, 2, 2});
    AddSymbol(second.Get(), {20, 0, 25, 5});
    AddText(Painter(), {-4, -4, -2, -2});
    // The failing answer carries a rectangle far outside the others. If it were united in spite of
    // the error, the right and upper sides would become 99.
    symbolScript->answers = {{S_OK, {0, 0, 10, 10}}, {E_FAIL, {90, 90, 99, 99}}};
    textScript->answers = {{S_OK, {-1, 3, 1, 4}}, {S_OK, {-5, -5, -4, -4}}};

    Trelmar::DRect bounds;
    EXPECT_EQ(G()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0x80000000), nullptr, &bounds), S_OK);
    // A failed estimate adds nothing and does not stop the walk.
    ExpectRect(bounds, {-5, -5, 10, 10});
    EXPECT_EQ(symbolScript->made, 1);
    EXPECT_EQ(textScript->made, 1);
    EXPECT_THAT(log->Lines(),
                ElementsAre("SMG.AssignGeometry(path {0 0 10 10})", "SMG.putref_Content",
                            "SMG.QueryBoundsEstimateEx", "TMG.SetGeometry(path {0 0 2 2}, 4)",
                            "TMG.putref_Content", "TMG.QueryBoundsEstimateEx",
                            "SMG.AssignGeometry(path {20 0 25 5})", "SMG.putref_Content",
                            "SMG.QueryBoundsEstimateEx", "TMG.SetGeometry(path {-4 -4 -2 -2}, 4)",
                            "TMG.putref_Content", "TMG.QueryBoundsEstimateEx"));
    // The recorded contents show that the second round really switched to the other symbol, which
    // the log lines do not tell.
    ASSERT_EQ(symbolScript->contents.size(), 2u);
    EXPECT_TRUE(IsSameObject(symbolScript->contents[0].Get(), Sym()));
    EXPECT_TRUE(IsSameObject(symbolScript->contents[1].Get(), second.Get()));
    ASSERT_EQ(textScript->contents.size(), 2u);
    EXPECT_TRUE(IsSameObject(textScript->contents[1].Get(), Painter()));

    // The next call makes its own pair.
    EXPECT_EQ(G()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0x80000000), nullptr, &bounds), S_OK);
    // The marker graphics live for one call and are not stored in the graphic, so a second
    // estimate makes both again.
    EXPECT_EQ(symbolScript->made, 2);
    EXPECT_EQ(textScript->made, 2);
}

// A cancel stops the estimate but still counts as success, and the halo is added to what was
// united so far: {0 0 10 10} becomes {-1 -1 11 11}. QueryBounds differs, as it returns the cancel
// code and leaves out the growth.
TEST_F(GraphicQueryTest, CancelledEstimateEndsTheWalkWithWhatWasUnited) {
    const auto overrides = OverrideMarkerGraphics();
    ComPtr<RecordingSymbol> second = NewSymbol("T");
    AddSymbol(Sym(), {0, 0, 10, 10});
    AddSymbol(second.Get(), {20, 0, 25, 5});
    AddSymbol(Sym(), {40, 0, 45, 5});
    Halo(1);
    symbolScript->answers = {{S_OK, {0, 0, 10, 10}}, {ZKR_E_CANCELED, {}}, {S_OK, {40, 0, 45, 5}}};

    Trelmar::DRect bounds;
    EXPECT_EQ(G()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0x80000000), nullptr, &bounds), S_OK);
    ExpectRect(bounds, {-1, -1, 11, 11});
    // Two answers were used, so the third primitive, whose rectangle would have reached x = 45,
    // was not asked.
    EXPECT_EQ(symbolScript->next, 2u);
}

TEST_F(GraphicQueryTest, EstimateFailsWhenAMarkerGraphicsCannotBeMade) {
    ScopedClassOverride texts(CLSID_ZKRTextMarkerGraphics, zolt::test::FailWith(E_OUTOFMEMORY));
    ScopedClassOverride symbols(CLSID_ZKRSymbolMarkerGraphics,
                                SymbolMarkerGraphicsDouble::Creator(symbolScript));
    AddSymbol(Sym(), {0, 0, 10, 10});
    Trelmar::DRect bounds;
    // A graphic without text never asks for the text marker graphics.
    EXPECT_EQ(G()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, &bounds), S_OK);
    AddText(Painter(), {0, 0, 2, 2});
    // The text marker graphics is made when the first text primitive is met, and failing to make
    // it ends the call with that error. A failed estimate of a single primitive, by contrast, is
    // skipped.
    EXPECT_EQ(G()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), nullptr, &bounds), E_OUTOFMEMORY);
}

TEST_F(GraphicQueryTest, EstimateThroughTheRealSymbolMarkerGraphics) {
    // The symbol marker graphics hands the estimate to the symbol's own
    // bounds; the test symbol adds its scripted rectangle.
    symbol->bounds = {1, 2, 3, 4};
    AddSymbol(Sym(), {1, 2, 3, 4});
    Halo(0.5);
    Trelmar::DRect bounds;
    EXPECT_EQ(G()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0x80000000), nullptr, &bounds), S_OK);
    EXPECT_FALSE(bounds.IsEmpty());
    // The halo of 0.5 turns {1 2 3 4} into {0.5 1.5 3.5 4.5}. The comparisons are one-sided
    // because an estimate may be larger than the exact bounds but must not cut anything off.
    EXPECT_LE(bounds.xmin, 0.5);
    EXPECT_LE(bounds.ymin, 1.5);
    EXPECT_GE(bounds.xmax, 3.5);
    EXPECT_GE(bounds.ymax, 4.5);
}

// --- text fit and z range ---

TEST_F(GraphicQueryTest, TextFitValueIsTheLastTextPrimitives) {
    // Starts at -1 so that the 0 for a graphic without text is seen to be written by the query.
    double value = -1;
    EXPECT_EQ(G()->QueryTextBounds(canvas.Get(), &value), S_OK);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(G()->QueryTextBounds(canvas.Get(), nullptr), E_INVALIDARG);

    ComPtr<TestTextPainter> second = TestTextPainter::Create("Q", log);
    painter->fitFactor = 0.25;
    second->fitFactor = 0.5;
    // Two texts with a symbol between them: the value 0.25 of the first is replaced by the 0.5 of
    // the last, and the symbol has no say.
    AddText(Painter(), {0, 0, 2, 2});
    AddSymbol(Sym(), {0, 0, 10, 10});
    AddText(second.Get(), {0, 0, 3, 3});
    EXPECT_EQ(G()->QueryTextBounds(canvas.Get(), &value), S_OK);
    EXPECT_EQ(value, 0.5);

    // All texts are asked in order although the last one decides, so a failure of the first ends
    // the query before the second painter is reached.
    painter->Fail("QueryAreaFitFactor", E_UNEXPECTED);
    log->Clear();
    EXPECT_EQ(G()->QueryTextBounds(canvas.Get(), &value), E_UNEXPECTED);
    for (const std::string& line : log->Lines())
        EXPECT_EQ(line.rfind("Q.QueryAreaFitFactor", 0), std::string::npos) << line;
}

TEST_F(GraphicQueryTest, ZRangeWidensByEveryVertex) {
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    // Four x, y, z triples with the z values 5, -1, 3 and NaN. The range must become -1 to 5, with
    // the NaN vertex leaving no trace.
    const double xyz[] = {0, 0, 5, 1, 1, -1, 2, 2, 3, 3, 3, c_NaN};
    ASSERT_EQ(points->AddPointsZ(xyz, 4), S_OK);
    ASSERT_EQ(G()->InsertPrimitive(-1, points.Get(), zoltGeometryMultipoint, Sym(), 0), S_OK);

    // The call widens the range it is given, so the caller starts with an inverted one: against
    // +infinity and -infinity the first vertex sets both ends.
    double zMin = std::numeric_limits<double>::infinity();
    double zMax = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(G()->ExpandZRange(&zMin, &zMax), S_OK);
    EXPECT_EQ(zMin, -1);
    EXPECT_EQ(zMax, 5);

    // A path's z values count too.
    ComPtr<IZKRPath> path = RectPath({0, 0, 1, 1});
    LONG count = 0;
    path->get_PointCount(&count);
    ASSERT_GT(count, 0);
    std::vector<double> z(static_cast<size_t>(count), 2.0);
    z[0] = 9.0;
    ASSERT_EQ(path->SetPointsZ(z.data(), count), S_OK);
    ASSERT_EQ(G()->InsertPrimitive(-1, path.Get(), zoltGeometryPolyline, Sym(), 0), S_OK);
    // The same two variables are passed on, so the range continues from -1 to 5, and the single z
    // of 9 in the path raises the upper end alone.
    EXPECT_EQ(G()->ExpandZRange(&zMin, &zMax), S_OK);
    EXPECT_EQ(zMin, -1);
    EXPECT_EQ(zMax, 9);

    double untouched = 7;
    // If either pointer is null the other value is left alone, and S_FALSE tells that nothing was
    // widened.
    EXPECT_EQ(G()->ExpandZRange(&untouched, nullptr), S_FALSE);
    EXPECT_EQ(untouched, 7);
    EXPECT_EQ(G()->ExpandZRange(nullptr, &untouched), S_FALSE);
    EXPECT_EQ(untouched, 7);
}

// --- hit and intersection tests ---

TEST_F(GraphicQueryTest, ShadowHitAnswersTrue) {
    symbol->hitArea = {0, 0, 10, 10};
    AddSymbol(Sym(), {0, 0, 10, 10});
    Shadow(3, -4);
    // Directly, the point misses the area even with the tolerance of 0.5, as 12 is beyond 10.5 and
    // -3 is below -0.5. Only the second try, with the offsets taken off, lands inside.
    Trelmar::DPoint point(12, -3);  // minus the offsets: (9, 1)
    SHORT flag = 0;
    EXPECT_EQ(G()->HitTest(&point, 0.5, canvas.Get(), &flag), S_OK);
    // -1 is the COM value for true, and a hit must set it together with S_OK; a miss gives 0 with
    // S_FALSE.
    EXPECT_EQ(flag, -1);

    // Without the shadow colour the offsets are not tried.
    G()->putref_ShadowColor(nullptr);
    EXPECT_EQ(G()->HitTest(&point, 0.5, canvas.Get(), &flag), S_FALSE);
    EXPECT_EQ(flag, 0);
}

// The halo size is added to the caller's tolerance once, 1 + 2 = 3. The retry for the shadow uses
// the same 3 and does not add the halo again to reach 5.
TEST_F(GraphicQueryTest, HaloWidensTheToleranceOnceAndTheChainHearsIt) {
    AddSymbol(Sym(), {0, 0, 10, 10}, 3);
    Halo(2);
    Shadow(3, -4);
    // Far from the square, so the direct test and the shadow retry both miss and both calls appear
    // in the log.
    Trelmar::DPoint point(50, 50);
    SHORT flag = -1;
    EXPECT_EQ(G()->HitTest(&point, 1, canvas.Get(), &flag), S_FALSE);
    EXPECT_EQ(flag, 0);
    EXPECT_THAT(log->Lines(), ElementsAre("S.HitTest(path {0 0 10 10}, 3.000000, 3)",
                                          "S.HitTest(path {0 0 10 10}, 3.000000, 3)"));
    // The last record handed over is the shadow retry's.
    const ZKRChainQueryRecord record = ChainRecord();
    EXPECT_EQ(record.kind, 1u);
    // The shadow retry takes the offsets off the point: 50 - 3 = 47 and 50 - (-4) = 54.
    EXPECT_EQ(record.point.x, 47);
    EXPECT_EQ(record.point.y, 54);
    EXPECT_EQ(record.test, nullptr);
    EXPECT_EQ(record.tolerance, 3);
}

TEST_F(GraphicQueryTest, FirstHitEndsTheTestAndNotImplementedIsAMiss) {
    ComPtr<RecordingSymbol> second = NewSymbol("T");
    ComPtr<RecordingSymbol> third = NewSymbol("U");
    // A symbol without a hit test of its own is treated as missed, so the walk goes on to the next
    // one instead of failing.
    symbol->Fail("HitTest", E_NOTIMPL);
    second->hit = true;
    AddSymbol(Sym(), {0, 0, 10, 10});
    AddSymbol(second.Get(), {0, 0, 10, 10});
    AddSymbol(third.Get(), {0, 0, 10, 10});
    Trelmar::DPoint point(1, 1);
    SHORT flag = 0;
    EXPECT_EQ(G()->HitTest(&point, 1, canvas.Get(), &flag), S_OK);
    EXPECT_EQ(flag, -1);
    // Two lines, one each for the first and the second symbol; the third is not asked once the hit
    // is found.
    EXPECT_EQ(log->Lines().size(), 2u);

    // Other errors, a cancel among them, end the test and are returned. The flag still holds -1
    // from the hit above, so reading 0 shows that a failure resets it.
    for (const HRESULT code : {E_UNEXPECTED, ZKR_E_CANCELED}) {
        SCOPED_TRACE(code);
        second->Fail("HitTest", code);
        EXPECT_EQ(G()->HitTest(&point, 1, canvas.Get(), &flag), code);
        EXPECT_EQ(flag, 0);
    }
}

TEST_F(GraphicQueryTest, TextPartsAreHitTested) {
    painter->hit = true;
    AddText(Painter(), {0, 0, 2, 2});
    Trelmar::DPoint point(1, 1);
    SHORT flag = 0;
    EXPECT_EQ(G()->HitTest(&point, 1, canvas.Get(), &flag), S_OK);
    EXPECT_EQ(flag, -1);
}

TEST_F(GraphicQueryTest, IntersectionFollowsTheAnyOrAllRule) {
    struct Case {
        const char* label;
        // 0 asks whether any part intersects; other values, here both -1 and 1, ask whether all
        // do.
        SHORT option;
        bool first, second;
        HRESULT result;
        SHORT flag;
        // The number of symbols asked. It shows that the walk stops as soon as the answer is
        // settled: at the first hit for any, at the first miss for all.
        size_t calls;
    };
    const Case cases[] = {
        {"any, second intersects", 0, false, true, S_OK, -1, 2},
        {"any, first intersects", 0, true, false, S_OK, -1, 1},
        {"any, none", 0, false, false, S_FALSE, 0, 2},
        {"all, first misses", -1, false, true, S_FALSE, 0, 1},
        {"all, both", -1, true, true, S_OK, -1, 2},
        {"all, second misses", 1, true, false, S_FALSE, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        graphic = NewGraphic();
        log->Clear();
        ComPtr<RecordingSymbol> a = NewSymbol("A");
        ComPtr<RecordingSymbol> b = NewSymbol("B");
        a->intersects = c.first;
        b->intersects = c.second;
        AddSymbol(a.Get(), {0, 0, 10, 10});
        AddSymbol(b.Get(), {0, 0, 10, 10});
        // 7 is neither true nor false, so the query must have written the flag itself.
        SHORT flag = 7;
        EXPECT_EQ(G()->IsIntersecting(nullptr, canvas.Get(), c.option, &flag), c.result);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(log->Lines().size(), c.calls);
    }
}

TEST_F(GraphicQueryTest, IntersectionHandsTheTestGeometryToTheChainAndStopsAtAFailure) {
    ComPtr<RecordingSymbol> second = NewSymbol("T");
    symbol->Fail("IsIntersecting", ZKR_E_CANCELED);
    AddSymbol(Sym(), {0, 0, 10, 10});
    AddSymbol(second.Get(), {0, 0, 10, 10});
    Halo(2);
    // A made-up address that is good for comparing but not for calls. The recording symbol and the
    // chain record just pass it on; code that calls into the test geometry would crash here.
    IFiguronWrapper* const test = reinterpret_cast<IFiguronWrapper*>(0x1000);
    SHORT flag = -1;
    EXPECT_EQ(G()->IsIntersecting(test, canvas.Get(), 0, &flag), ZKR_E_CANCELED);
    // One line means that the second symbol was not reached. The tolerance is 0 although a halo of
    // 2 is set, so the widening belongs to the hit test and not to this query.
    EXPECT_THAT(log->Lines(),
                ElementsAre("S.IsIntersecting(path {0 0 10 10}, 0.000000, 0, 0) -> failed"));
    const ZKRChainQueryRecord record = ChainRecord();
    EXPECT_EQ(record.kind, 2u);
    // An intersection has no test point, and the record says so with NaN in both coordinates. The
    // kind is 2 here, where a hit test records 1.
    EXPECT_TRUE(std::isnan(record.point.x));
    EXPECT_TRUE(std::isnan(record.point.y));
    EXPECT_EQ(record.test, test);
    EXPECT_EQ(record.tolerance, 0.0);
}

TEST_F(GraphicQueryTest, PartsWithoutTheirGeometryAreNotAsked) {
    // A symbol without a geometry and a text painter without a text
    // geometry are no parts: asking them would fail the whole query.
    for (const char* call : {"QueryBounds", "HitTest", "IsIntersecting", "QueryAreaFitFactor"}) {
        // Whoever asks one of these two parts gets an error back, so a successful query proves
        // that both were passed over.
        symbol->Fail(call, E_UNEXPECTED);
        painter->Fail(call, E_UNEXPECTED);
    }
    ASSERT_EQ(G()->InsertPrimitive(-1, nullptr, zoltGeometryType(0), Sym(), 0), S_OK);
    ASSERT_EQ(G()->InsertTextPrimitive(-1, nullptr, zoltGeometryType(0), Painter(), nullptr,
                                       zoltGeometryType(0), 0),
              S_OK);
    ComPtr<RecordingSymbol> second = NewSymbol("T");
    ComPtr<TestTextPainter> text = TestTextPainter::Create("Q", log);
    second->bounds = {20, -5, 30, 5};
    second->hit = true;
    second->intersects = true;
    text->fitFactor = 0.5;
    AddSymbol(second.Get(), {20, 0, 25, 5});
    AddText(text.Get(), {0, 0, 1, 1});

    Trelmar::DRect bounds;
    EXPECT_EQ(G()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), &bounds), S_OK);
    // Just the second symbol contributes; the second painter has no bounds of its own set that
    // would change the union.
    ExpectRect(bounds, {20, -5, 30, 5});
    Trelmar::DPoint point(21, 1);
    SHORT flag = 0;
    EXPECT_EQ(G()->HitTest(&point, 1, canvas.Get(), &flag), S_OK);
    EXPECT_EQ(flag, -1);
    flag = 0;
    EXPECT_EQ(G()->IsIntersecting(nullptr, canvas.Get(), 0, &flag), S_OK);
    EXPECT_EQ(flag, -1);
    double value = -1;
    EXPECT_EQ(G()->QueryTextBounds(canvas.Get(), &value), S_OK);
    EXPECT_EQ(value, 0.5);
    // Only the emptiness check looks at the painter without a text geometry.
    for (const std::string& line : log->Lines()) {
        // Here rfind gives 0 for a line that begins with the prefix, so the check demands that the
        // symbol without a geometry left no call at all.
        EXPECT_NE(line.rfind("S.", 0), 0u) << line;
        if (line != "P.get_IsEmpty") {
            EXPECT_NE(line.rfind("P.", 0), 0u) << line;
        }
    }
}

TEST_F(GraphicQueryTest, EmptyGraphicAnswersFalseWithoutAsking) {
    struct Case {
        const char* label;
        // Applies to the symbol, which is shared by all rows and is therefore set again on each of
        // them, like the painter's emptiness.
        bool visible;
        bool addText, noText;
    };
    const Case cases[] = {
        {"no primitives", true, false, false},
        {"invisible symbol", false, false, false},
        {"painter without text", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        graphic = NewGraphic();
        log->Clear();
        symbol->visible = c.visible;
        painter->empty = c.noText;
        // The first row adds no primitive, so its visible symbol never gets into the graphic.
        if (std::string(c.label) != "no primitives")
            AddSymbol(Sym(), {0, 0, 10, 10});
        if (c.addText)
            AddText(Painter(), {0, 0, 2, 2});
        EXPECT_TRUE(graphic->IsEmpty());
        Trelmar::DPoint point(1, 1);
        SHORT flag = -1;
        EXPECT_EQ(G()->HitTest(&point, 1, canvas.Get(), &flag), S_FALSE);
        EXPECT_EQ(flag, 0);
        flag = -1;
        // Asked with the all rule, which over no parts could also be read as true. An empty
        // graphic answers false instead.
        EXPECT_EQ(G()->IsIntersecting(nullptr, canvas.Get(), -1, &flag), S_FALSE);
        EXPECT_EQ(flag, 0);
        // A null snap system shows it is not touched.
        EXPECT_EQ(G()->VisualSnap(nullptr), S_FALSE);
        // Only the emptiness checks asked anything.
        for (const std::string& line : log->Lines())
            EXPECT_TRUE(line == "P.get_IsEmpty") << line;
    }
    // An empty geometry under a visible symbol shows nothing either.
    graphic = NewGraphic();
    // The last row left the symbol invisible, so it is made visible again; the empty geometry is
    // then the one reason for showing nothing.
    symbol->visible = true;
    AddSymbol(Sym(), Trelmar::DRect::Empty());
    EXPECT_TRUE(graphic->IsEmpty());
    // One part that shows something is enough, even with the empty one still in front of it.
    AddSymbol(Sym(), {0, 0, 1, 1});
    EXPECT_FALSE(graphic->IsEmpty());
}

// --- visual snapping ---

class GraphicSnapTest : public GraphicQueryTest {
protected:
    void SetUp() override {
        GraphicQueryTest::SetUp();
        snap = zolt::test::SnapSystemDouble::Create();
        snap->SetCanvas(canvas.Get());
        // The starting tolerance. The tests compare with 4 afterwards to see that a widening was
        // taken back.
        snap->Request().tolerancePage = 4;
    }
    void TearDown() override {
        // The snap system was given the canvas, so it is let go before the base class checks and
        // releases the canvas.
        snap = nullptr;
        GraphicQueryTest::TearDown();
    }
    ComPtr<zolt::test::SnapSystemDouble> snap;
};

TEST_F(GraphicSnapTest, HaloWidensTheToleranceAroundTheWalk) {
    ComPtr<RecordingSymbol> second = NewSymbol("T");
    // A symbol that does not support snapping is skipped, so the walk still ends normally with
    // S_FALSE.
    second->Fail("VisualSnap", E_NOTIMPL);
    AddSymbol(Sym(), {0, 0, 10, 10}, 2);
    AddText(Painter(), {0, 0, 2, 2});
    AddSymbol(second.Get(), {0, 0, 10, 10});
    Halo(2.5);
    EXPECT_EQ(G()->VisualSnap(snap.Get()), S_FALSE);
    // The tolerance is widened once before the first symbol and narrowed once after the last, not
    // for each primitive. It goes from 4 to 6.5 and back.
    EXPECT_THAT(snap->Calls(),
                ElementsAre("IncreaseTolerancePageBy(2.5)", "DecreaseTolerancePageBy(2.5)"));
    EXPECT_EQ(snap->Request().tolerancePage, 4);
    // Symbol parts only.
    EXPECT_THAT(log->Lines(), ElementsAre("S.VisualSnap(path {0 0 10 10}, 2)",
                                          "T.VisualSnap(path {0 0 10 10}, 0) -> failed"));

    // Without a halo the tolerance is left alone.
    G()->put_HaloSize(0);
    EXPECT_EQ(G()->VisualSnap(snap.Get()), S_FALSE);
    // The two calls are those of the first snap, so the one without a halo size added none.
    EXPECT_EQ(snap->Calls().size(), 2u);
}

TEST_F(GraphicSnapTest, EveryEarlyExitNarrowsTheToleranceAgain) {
    ComPtr<RecordingSymbol> second = NewSymbol("T");
    AddSymbol(Sym(), {0, 0, 10, 10});
    AddSymbol(second.Get(), {0, 0, 10, 10});
    Halo(2);

    // A failing symbol.
    symbol->Fail("VisualSnap", E_UNEXPECTED);
    EXPECT_EQ(G()->VisualSnap(snap.Get()), E_UNEXPECTED);
    // The error leaves the walk early, but the tolerance must be back at 4, or the caller's snap
    // system would keep the wider value.
    EXPECT_EQ(snap->Request().tolerancePage, 4);
    // The scripted failure is removed so that the tracker alone can stop the next walk.
    symbol->ClearFailures();

    // A host tracker that stops at the second poll: one primitive snapped.
    ComPtr<ICancelTracker> tracker;
    ASSERT_EQ(canvas->get_CancelTracker(tracker.Put()), S_OK);
    // One poll passes and the second stops. As one symbol is snapped before that, the poll comes
    // ahead of each primitive.
    canvas->TrackerBudget().Set(1);
    snap->SetCancelTracker(tracker.Get());
    log->Clear();
    EXPECT_EQ(G()->VisualSnap(snap.Get()), ZKR_E_CANCELED);
    EXPECT_THAT(log->Lines(), ElementsAre("S.VisualSnap(path {0 0 10 10}, 0)"));
    EXPECT_EQ(snap->Request().tolerancePage, 4);
    snap->SetCancelTracker(nullptr);
}

TEST_F(GraphicSnapTest, SnapSystemWithoutTheToleranceInterfaceIsRefusedWithAHalo) {
    AddSymbol(Sym(), {0, 0, 10, 10});
    snap->HideInternal2(true);
    // Without a halo the interface is not needed.
    EXPECT_EQ(G()->VisualSnap(snap.Get()), S_FALSE);
    // One line shows that the symbol was really snapped: the hidden interface matters just when
    // there is a tolerance to change.
    EXPECT_EQ(log->Lines().size(), 1u);
    Halo(2);
    log->Clear();
    // The walk is given up before the first symbol, because without the interface the tolerance
    // could not be widened for the halo.
    EXPECT_EQ(G()->VisualSnap(snap.Get()), E_NOINTERFACE);
    EXPECT_THAT(log->Lines(), IsEmpty());
}

TEST_F(GraphicSnapTest, NestingPastTheBoundEndsEveryQueryWithFail) {
    // Eight levels more than the bound allows, so the walk into the nested markers must break off
    // however the outer levels are counted.
    ASSERT_EQ(G()->InsertPrimitive(0, Points({{1, 1}}).Get(), zoltGeometryMultipoint,
                                   NestedMarkers(ZKR::kMaxNestingDepth + 8).Get(), -1),
              S_OK);
    Halo(1);
    Trelmar::DRect bounds;
    ExpectReport("nesting depth");
    EXPECT_EQ(G()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), &bounds), E_FAIL);
    // A plain symbol in front keeps the graphic from looking empty, so the
    // bound is hit inside the walk, after the tolerance was widened.
    ASSERT_EQ(
        G()->InsertPrimitive(0, RectPath({0, 0, 10, 10}).Get(), zoltGeometryPolygon, Sym(), 0),
        S_OK);
    ExpectReport("nesting depth");
    EXPECT_EQ(G()->QueryBounds(canvas.Get(), zoltZKRBoundsType(0), &bounds), E_FAIL);
    Trelmar::DPoint point(1, 1);
    SHORT flag = 0;
    ExpectReport("nesting depth");
    EXPECT_EQ(G()->HitTest(&point, 1, canvas.Get(), &flag), E_FAIL);
    ExpectReport("nesting depth");
    EXPECT_EQ(G()->VisualSnap(snap.Get()), E_FAIL);
    // Giving up deep inside the nesting must still take the widening back. The fixture's TearDown
    // also checks that the nesting depth has returned to 0.
    EXPECT_EQ(snap->Request().tolerancePage, 4);
    // Asserted because front() and back() are undefined on an empty list.
    ASSERT_FALSE(snap->Calls().empty());
    EXPECT_EQ(snap->Calls().front(), "IncreaseTolerancePageBy(1)");
    EXPECT_EQ(snap->Calls().back(), "DecreaseTolerancePageBy(1)");
}

}  // namespace
}  // namespace ZKRTest
