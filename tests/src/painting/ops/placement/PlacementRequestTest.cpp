// The marker placement op's request routine: the visibility gate, the
// additional-scale guard, the canvas state, the prepared geometry, the
// effect's walk and the way out, seen on the reference canvas with a
// recording body around the per-geometry placement, which goes on into the
// real placement unless a test scripts its answers.
#include "PlacementTestSupport.h"
#include "com/Instance.h"
#include "core/request/DrawRequestArgs.h"
#include "core/request/HitTestRequestArgs.h"
#include "engine/color/ColorCreation.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/IZKRSimpleMarkerSymbol.h"
#include "support/SnapSystemDouble.h"

namespace ZKRTest {
namespace {

// --- the gate and the wire canvas ---------------------------------------------------

TEST_F(PlacementOpTest, NothingIsPlacedWithoutPlacementMarkersOrEnabling) {
    // Each row takes away one condition and keeps the others, so a request that is stopped shows
    // that this one condition is enough.
    const struct {
        const char* name;
        bool placement;
        bool marker;
        bool visible;
        bool enabled;
    } cases[] = {
        {"no placement", false, true, true, true},
        {"no markers", true, false, true, true},
        {"no visible marker", true, true, false, true},
        {"disabled", true, true, true, false},
    };
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});
    for (const auto& c : cases) {
        // A new op for each row, as a placement or marker set for one row must not be there for
        // the next.
        auto fresh = ComPtr<RecordingPlacementOp>::Attach(new RecordingPlacementOp());
        if (c.placement)
            fresh->putref_MarkerPlacement(Placement());
        auto square = SquareMarker::Create();
        square->SetVisible(c.visible);
        if (c.marker) {
            // The null entry stands before the square, so the gate has to step over it in its
            // search for a visible marker. In the third row the list holds two entries and still
            // nothing to draw.
            fresh->Markers().Add(nullptr);
            fresh->Markers().Add(square->Marker());
        }
        fresh->put_Enabled(c.enabled ? VARIANT_TRUE : VARIANT_FALSE);
        canvas->ClearCalls();
        EXPECT_EQ(fresh->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK) << c.name;
        // Reading the modes is the one canvas call allowed: the gate comes before the first push,
        // so a stopped request has nothing to undo.
        EXPECT_THAT(canvas->Calls(), ElementsAre("get_Modes")) << c.name;
        // The point lies on the line, so the miss comes from the gate and not from the geometry.
        Trelmar::DPoint point{5, 0};
        VARIANT_BOOL hit = VARIANT_FALSE;
        EXPECT_EQ(fresh->HitTestPath(&point, 1.0, canvas.Get(), line.Get(), &hit), S_FALSE)
            << c.name;
        EXPECT_EQ(hit, VARIANT_FALSE) << c.name;
        EXPECT_THAT(fresh->records, IsEmpty()) << c.name;
    }
}

TEST_F(PlacementOpTest, TheGateWorksWithSimpleMarkersToo) {
    // The placement is set and the op left enabled, so the marker's visibility is what decides
    // both paints.
    Op()->putref_MarkerPlacement(Placement());
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});
    // A simple marker without colours is invisible: the request stops at the gate.
    ComPtr<IZKRBasicMarkerSymbol> simple;
    ASSERT_EQ(CreateInstanceAs(CLSID_ZKRSimpleMarkerSymbol, simple.Put()), S_OK);
    Markers()->Add(simple.Get());
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    EXPECT_THAT(op->records, IsEmpty());
    // A colour makes it visible: the request goes on to the placement.
    ComPtr<IZKRColor> red;
    ASSERT_EQ(ZKR::CreateRGBColor8(255, 0, 0, 255, red.Put()), S_OK);
    ASSERT_EQ(QueryAs<IZKRSimpleMarkerSymbol>(simple.Get())->putref_Color(red.Get()), S_OK);
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    // The records were not cleared in between, so 1 also confirms that the first paint added none.
    EXPECT_EQ(op->records.size(), 1u);
}

TEST_F(PlacementOpTest, AWireCanvasGetsTheGeometryItselfStroked) {
    // Gives the op all it needs to draw, so that the empty records below are due to the wire mode
    // and not to the gate.
    MakeDrawable();
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});
    ComPtr<IZKRMultiPath> multi = Multi({line});
    canvas->SetModes(zoltZKRBracketWire);
    canvas->ClearCalls();
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    EXPECT_EQ(Op()->PaintMultiPath(canvas.Get(), multi.Get()), S_OK);
    // PushGraphicState is in the filter so that its absence from the answer is checked: the wire
    // branch draws without opening a state.
    EXPECT_THAT(canvas->CallsOf({"DrawPath", "DrawMultiPath", "PushGraphicState"}),
                ElementsAre("DrawPath(line, 2)", "DrawMultiPath(multi, 2)"));
    EXPECT_THAT(op->records, IsEmpty());
    // The expected report has to be announced before the call that raises it. The text is the
    // condition that failed, here for the null path.
    ExpectReport("piCanvas && piPath");
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), nullptr, nullptr, 0.0), E_POINTER);
}

// --- the request routine's calls ---------------------------------------------------

TEST_F(PlacementOpTest, TheAdditionalScaleIsTakenOffAroundThePlacement) {
    // Scripted placement answers and exact call lists: the recording body alone.
    op->throughRoutine = false;
    MakeDrawable();
    // The scale of 2 is what the guard must take off again: its inverse, 0.5, goes to the local
    // and page transformations below.
    canvas->Chain().SetAdditionalScale(Trelmar::Transformation2D::Scaling(2, 2));
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});
    canvas->ClearCalls();
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 1.5), S_OK);
    ASSERT_EQ(op->records.size(), 1u);
    const PlacementRecord& placed = op->records[0];
    // The whole list is compared because the order matters. The guard's push comes first and its
    // pop last; the chain's two pushes, 21 and 5, are closed in reverse by 6 and 22; and the local
    // state is pushed, reset and popped inside all of them.
    EXPECT_THAT(
        canvas->Calls(),
        ElementsAre("get_Modes", "PushGraphicState(480)", "get_TransformationChain", "Chain.Push21",
                    "Chain.Push5", "Chain.QueryTransformation24", "Multiply61([2 0 0; 0 2 0], -1)",
                    "MultiplyTextTransformation([2 0 0; 0 2 0], -1)",
                    "Chain.ApplyTransformation9([2 0 0; 0 2 0])",
                    "MultiplyTransformation([0.5 0 0; 0 0.5 0], 0)",
                    "MultiplyPageTransformation([0.5 0 0; 0 0.5 0], 0)",
                    "Chain.Call23([1 0 0; 0 1 0])", "get_Transformation", "PushGraphicState(32)",
                    "ResetTransformation",
                    // the recording body's own reading
                    "get_Transformation", "PopGraphicState", "get_TransformationChain",
                    "Chain.Pop6", "Chain.Pop22", "PopGraphicState"));
    // Placed between the reset and the pops, on a copy moved by the halved
    // local transformation, with the caller's extent and value.
    EXPECT_EQ(placed.canvasCallsBefore, 15u);
    EXPECT_FALSE(placed.multiPath);
    EXPECT_EQ(placed.geometryType, zoltZKRGeometryTypePath);
    // The halved transformation takes x = 10 to 5. As it is already in the copied geometry, the
    // canvas must be at the identity by now, or the halving would count twice.
    EXPECT_EQ(placed.bounds, Trelmar::DRect(0, 0, 5, 0));
    EXPECT_TRUE(placed.canvasTransformation.IsIdentity());
    EXPECT_FALSE(placed.hasExtent);
    // Without an effect the caller's value goes straight to the placement; with one it goes to the
    // effect instead.
    EXPECT_EQ(placed.value, 1.5);
    EXPECT_EQ(placed.requestKind, ZKR::kDrawRequest);
}

TEST_F(PlacementOpTest, AFillPlacementMapsTheChainFromMapToPage) {
    MakeDrawable();
    placement->SetPaintOp(zoltZKRPaintOpFill);
    // A move and a scale give different results in the two orders, so the test sees a wrong order:
    // moving first gives x / 2 + 5, scaling first would give x / 2 + 10.
    const Trelmar::Transformation2D map = Trelmar::Transformation2D::Translation(10, 0);
    const Trelmar::Transformation2D page = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->put_MapTransformation(&map);
    canvas->put_PageTransformation(&page);
    ComPtr<IZKRMultiPath> multi = Multi({Line({{0, 0}, {10, 0}})});
    canvas->ClearCalls();
    EXPECT_EQ(Op()->PaintMultiPath(canvas.Get(), multi.Get()), S_OK);
    // (x + 10) / 2.
    EXPECT_THAT(canvas->CallsOf({"Chain.ApplyTransformation9", "Chain.Call23"}),
                ElementsAre("Chain.ApplyTransformation9([1 0 0; 0 1 0])",
                            "Chain.ApplyTransformation9([0.5 0 5; 0 0.5 0])",
                            "Chain.Call23([1 0 0; 0 1 0])"));
    ASSERT_EQ(op->records.size(), 1u);
    EXPECT_TRUE(op->records[0].multiPath);
    EXPECT_EQ(op->records[0].geometryType, zoltZKRGeometryTypeMultiPath);
}

TEST_F(PlacementOpTest, OnlyDrawsWithSaveStateSaveTheCanvasOutsideNoSaveState) {
    // Scripted placement answers and exact call lists: the recording body alone.
    op->throughRoutine = false;
    // The first row has all that saving needs. Each of the others changes one thing, the flag, the
    // canvas mode or the kind of request, and must end unsaved.
    const struct {
        const char* name;
        bool saveState;
        LONG modes;
        bool draw;
        bool saved;
    } cases[] = {
        {"draw with save-state", true, 0, true, true},
        {"draw without", false, 0, true, false},
        {"draw under 0x100", true, zoltZKRCanvasModeNoSaveState, true, false},
        {"hit test with save-state", true, 0, false, false},
    };
    MakeDrawable();
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});
    for (const auto& c : cases) {
        Op()->put_SaveCanvasState(c.saveState ? VARIANT_TRUE : VARIANT_FALSE);
        canvas->SetModes(c.modes);
        canvas->ClearCalls();
        if (c.draw) {
            EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK) << c.name;
        } else {
            // No answer is scripted for the placement, so the hit test finds nothing and says
            // S_FALSE.
            Trelmar::DPoint point{1, 1};
            VARIANT_BOOL hit = VARIANT_FALSE;
            EXPECT_EQ(Op()->HitTestPath(&point, 1.0, canvas.Get(), line.Get(), &hit), S_FALSE)
                << c.name;
        }
        // Only the calls that open and close a state are kept, so each list reads as a nesting.
        const auto calls =
            canvas->CallsOf({"SaveState", "RestoreState", "PushGraphicState", "PopGraphicState"});
        // The saved state lies inside the guard's push and is restored before the guard's pop. The
        // 1 given to RestoreState is the first saved state.
        if (c.saved)
            EXPECT_THAT(calls,
                        ElementsAre("PushGraphicState(480)", "SaveState", "PushGraphicState(32)",
                                    "PopGraphicState", "RestoreState(1)", "PopGraphicState"))
                << c.name;
        else
            EXPECT_THAT(calls, ElementsAre("PushGraphicState(480)", "PushGraphicState(32)",
                                           "PopGraphicState", "PopGraphicState"))
                << c.name;
    }
}

TEST_F(PlacementOpTest, RequestsAnswerFromTheirArguments) {
    // Scripted placement answers and exact call lists: the recording body alone.
    op->throughRoutine = false;
    MakeDrawable();
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});
    // The callback stays in place for the bounds and outline requests further down, whose
    // arguments are of other types. The cast is valid only after the kind has been checked.
    op->onCall = [](ZKR::PaintOpRequestArgs* args) {
        if (args->m_kind == ZKR::kHitTestRequest)
            *static_cast<ZKR::HitTestRequestArgs*>(args)->m_pResult = VARIANT_TRUE;
    };
    Trelmar::DPoint point{5, 0};
    VARIANT_BOOL hit = VARIANT_FALSE;
    // S_OK tells of a hit, where the same call answers S_FALSE for a miss.
    EXPECT_EQ(Op()->HitTestPath(&point, 1.0, canvas.Get(), line.Get(), &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);

    // Bounds start empty; the outline gets its transformation on a pushed state.
    Trelmar::DRect bounds(1, 1, 2, 2);
    EXPECT_EQ(Op()->QueryPathBounds(canvas.Get(), line.Get(), zoltZKRBoundsType(0), &bounds), S_OK);
    EXPECT_TRUE(bounds.IsEmpty());
    ComPtr<IZKRMultiPath> outline = Multi({});
    const Trelmar::Transformation2D moved = Trelmar::Transformation2D::Translation(3, 0);
    canvas->ClearCalls();
    // The cast only meets the parameter's type. The object itself is const, so nothing may be
    // written through the pointer.
    EXPECT_EQ(Op()->QueryOutline(outline.Get(), canvas.Get(), line.Get(),
                                 const_cast<Trelmar::Transformation2D*>(&moved)),
              S_OK);
    // The outline's push and its transformation come before the guard's push, so the
    // transformation is in force for the whole request, and three pushes are matched by three
    // pops.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "put_Transformation", "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "put_Transformation([1 0 3; 0 1 0])",
                            "PushGraphicState(480)", "PushGraphicState(32)", "PopGraphicState",
                            "PopGraphicState", "PopGraphicState"));
    ASSERT_EQ(op->records.size(), 3u);
    // The line from 0 to 10, moved by 3. Record 2 is the outline's, after those of the hit test
    // and the bounds request.
    EXPECT_EQ(op->records[2].bounds, Trelmar::DRect(3, 0, 13, 0));
    EXPECT_EQ(op->records[2].requestKind, ZKR::kGetOutlineRequest);

    // Each of the four calls below has one null argument, and each names its own check in the
    // report.
    ExpectReport("piCanvas && piGeomU");
    EXPECT_EQ(Op()->HitTestPath(&point, 1.0, canvas.Get(), nullptr, &hit), E_POINTER);
    ExpectReport("pTestPoint && pbYesNo");
    EXPECT_EQ(Op()->HitTestPath(nullptr, 1.0, canvas.Get(), line.Get(), &hit), E_POINTER);
    ExpectReport("piOutlinePath");
    EXPECT_EQ(Op()->QueryOutline(nullptr, canvas.Get(), line.Get(), nullptr), E_POINTER);
    ExpectReport("pRect");
    EXPECT_EQ(Op()->QueryPathBounds(canvas.Get(), line.Get(), zoltZKRBoundsType(0), nullptr),
              E_POINTER);
}

// --- the prepared geometry ---------------------------------------------------------------

TEST_F(PlacementOpTest, ApathIsPreparedByItsCurvesKindAndTheCanvasTransformation) {
    // Kind 1 is moved without the canvas's FlattenPath, kind 0 under a transformation goes through
    // it, and a curve does so even at the identity. A straight path of kind 0 at the identity is
    // just copied.
    const struct {
        const char* name;
        bool curve;
        LONG kind;
        Trelmar::Transformation2D local;
        bool flattened;  // FlattenPath ran
        Trelmar::DRect bounds;
    } cases[] = {
        {"straight at identity", false, 0, {}, false, {0, 0, 10, 0}},
        {"straight kind 1 moved",
         false,
         1,
         Trelmar::Transformation2D::Scaling(2, 2),
         false,
         {0, 0, 20, 0}},
        {"straight kind 0 moved",
         false,
         0,
         Trelmar::Transformation2D::Scaling(2, 2),
         true,
         {0, 0, 20, 0}},
        {"curve", true, 0, {}, true, {0, 0, 10, 3.75}},
    };
    for (const auto& c : cases) {
        ComPtr<IZKRPath> path = c.curve ? Curve() : Line({{0, 0}, {10, 0}});
        path->put_Kind49(c.kind);
        // Set for the identity rows too, since the canvas is shared and would otherwise keep the
        // last row's matrix.
        canvas->put_Transformation(&c.local);
        canvas->ClearCalls();
        ComPtr<IZKRGeometry> prepared;
        ASSERT_EQ(ZKR::ZKRMarkerPlacementOp::FlattenGeometryForStroke(canvas.Get(), path.Get(),
                                                                      prepared.Put()),
                  S_OK)
            << c.name;
        ASSERT_TRUE(prepared) << c.name;
        // Even the row that changes nothing must hand out a copy, so that work on the prepared
        // path cannot alter the caller's.
        EXPECT_NE(prepared.Get(), static_cast<IZKRGeometry*>(path.Get())) << c.name;
        EXPECT_EQ(canvas->CallsOf({"FlattenPath"}).size(), c.flattened ? 1u : 0u) << c.name;
        const ComPtr<IZKRPath> result = prepared.As<IZKRPath>();
        // No row expects -1, so a getter that leaves the value alone shows up.
        LONG kind = -1;
        result->get_Kind48(&kind);
        // Kind 1 comes out as 0, and the other rows start with 0, so each row ends with kind 0.
        EXPECT_EQ(kind, c.kind == 1 ? 0 : c.kind) << c.name;
        EXPECT_EQ(result->HasCurves(nullptr), S_FALSE) << c.name;
        Trelmar::DRect bounds;
        result->QueryBounds13(&bounds);
        // The right end is an end point of the path and comes out almost exactly, 10 x 2 = 20 when
        // scaled. The top of a flattened curve may miss the true peak by a little, hence the wider
        // margin.
        EXPECT_NEAR(bounds.xmax, c.bounds.xmax, 1e-9) << c.name;
        EXPECT_NEAR(bounds.ymax, c.bounds.ymax, 0.05) << c.name;
    }
}

TEST_F(PlacementOpTest, AMultipathIsClonedOrRebuiltPathByPath) {
    const Trelmar::Transformation2D doubled = Trelmar::Transformation2D::Scaling(2, 2);
    // The rows choose among the three ways a multipath can go. The plain copy is not moved: its
    // bounds still end at 10 although the canvas doubles, so unlike a single path it leaves the
    // scaling undone here.
    const struct {
        const char* name;
        std::vector<LONG> kinds;  // -1: a curve of kind 0
        Trelmar::Transformation2D local;
        size_t flattens;
        Trelmar::DRect bounds;
    } cases[] = {
        // Straight, kind 0, under a transformation: a plain copy.
        {"plain copy", {0, 0}, doubled, 0, {0, 0, 10, 1}},
        // At the identity every path is flattened into a new multipath.
        {"identity rebuild", {0, 0}, {}, 2, {0, 0, 10, 1}},
        // A kind-1 path is moved and set to kind 0, kind 0 stays as it is,
        // a curve is flattened (and moved by the canvas).
        {"mixed rebuild", {1, 0, -1}, doubled, 1, {0, 0, 20, 7.5}},
    };
    for (const auto& c : cases) {
        std::vector<ComPtr<IZKRPath>> paths;
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            // Gives each straight path its own height, which is where the ymax of 1 in the first
            // two rows comes from.
            const double y = double(i);
            ComPtr<IZKRPath> path = c.kinds[i] == -1 ? Curve() : Line({{0, y}, {10, y}});
            path->put_Kind49(c.kinds[i] == -1 ? 0 : c.kinds[i]);
            paths.push_back(path);
        }
        ComPtr<IZKRMultiPath> multi = Multi(paths);
        canvas->put_Transformation(&c.local);
        canvas->ClearCalls();
        ComPtr<IZKRGeometry> prepared;
        ASSERT_EQ(ZKR::ZKRMarkerPlacementOp::FlattenGeometryForStroke(canvas.Get(), multi.Get(),
                                                                      prepared.Put()),
                  S_OK)
            << c.name;
        // In the mixed row this is 1: the curve alone goes through the canvas.
        EXPECT_EQ(canvas->CallsOf({"FlattenPath"}).size(), c.flattens) << c.name;
        const ComPtr<IZKRMultiPath> result = prepared.As<IZKRMultiPath>();
        ASSERT_TRUE(result) << c.name;
        LONG count = 0;
        result->get_PathCount(&count);
        EXPECT_EQ(count, LONG(c.kinds.size())) << c.name;
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IZKRPath> path;
            result->get_Path(i, path.Put());
            LONG kind = -1;
            path->get_Kind48(&kind);
            EXPECT_EQ(kind, 0) << c.name << " path " << i;
            EXPECT_EQ(path->HasCurves(nullptr), S_FALSE) << c.name << " path " << i;
        }
        Trelmar::DRect bounds;
        result->QueryBounds13(&bounds);
        // Mixed row: the kind-1 line is doubled to 20, the kind-0 line keeps its end at 10 and its
        // height of 1, and the curve's peak goes from 3.75 to 7.5. The bounds are those of all
        // three together.
        EXPECT_NEAR(bounds.xmax, c.bounds.xmax, 1e-9) << c.name;
        EXPECT_NEAR(bounds.ymax, c.bounds.ymax, 0.1) << c.name;
    }
}

TEST_F(PlacementOpTest, OtherGeometriesCannotBePrepared) {
    ComPtr<IZKRMultiPoint> points;
    ASSERT_EQ(zolt::engine::CreateMultiPoint(nullptr, points.Put()), S_OK);
    ComPtr<IZKRGeometry> prepared;
    // The refusal of a multipoint is reported as well as returned, and the output stays null.
    ExpectReport("RETURN_ERROR");
    EXPECT_EQ(ZKR::ZKRMarkerPlacementOp::FlattenGeometryForStroke(canvas.Get(), points.Get(),
                                                                  prepared.Put()),
              E_INVALIDARG);
    EXPECT_FALSE(prepared);
    // Curve approximation leaves other geometries alone.
    EXPECT_EQ(ZKR::ZKRMarkerPlacementOp::ApproximateCurves(canvas.Get(), points.Get()), S_OK);
}

TEST_F(PlacementOpTest, CurveApproximationFlattensEveryCurvedPath) {
    // The tolerance has to be set before the call, as it decides how finely the curve is cut up.
    canvas->SetTolerance(0.01);
    ComPtr<IZKRMultiPath> multi = Multi({Line({{0, 0}, {10, 0}}), Curve()});
    EXPECT_EQ(ZKR::ZKRMarkerPlacementOp::ApproximateCurves(canvas.Get(), multi.Get()), S_OK);
    // The multipath is changed in place, so the curve is fetched from it again after the call.
    ComPtr<IZKRPath> curve;
    multi->get_Path(1, curve.Put());
    EXPECT_EQ(curve->HasCurves(nullptr), S_FALSE);
    LONG points = 0;
    curve->get_PointCount(&points);
    // A count above 4 shows that the curve was cut into a run of short segments.
    EXPECT_GT(points, 4);
}

TEST_F(PlacementOpTest, AFlatteningPlacementGetsStraightSegmentsAtEveryStep) {
    MakeDrawable();
    // The placement asks for straight segments, which makes the routine deal with the caller's
    // curve as well as with what an effect puts out.
    placement->SetFlattenCurves(true);
    auto effect = ComPtr<CopyingEffect>(MakeComObject<CopyingEffect>());
    // The first copy is moved by 1 along x, so its left end at 1.0 tells the effect's output from
    // the plain geometry, which starts at 0.
    effect->copies = 1;
    ComPtr<IZKRPath> curve = Curve();
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), curve.Get(), nullptr, 0.0), S_OK);
    Op()->putref_GeometricEffect(effect.Get());
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), curve.Get(), nullptr, 0.0), S_OK);
    // One record from each paint: the first without the effect, the second with it.
    ASSERT_EQ(op->records.size(), 2u);
    EXPECT_NEAR(op->records[0].bounds.ymax, 3.75, 0.05);
    EXPECT_NEAR(op->records[1].bounds.xmin, 1.0, 1e-9);
}

// --- with an effect -----------------------------------------------------------------------

TEST_F(PlacementOpTest, TheEffectWorksInAClipGrownByTheOpsReach) {
    // The marker's two coefficients and the placement's below make up the reach, so the effect
    // still sees geometry that lies outside the view but whose markers would show inside it.
    MakeDrawable()->SetInflateCoefs(1.0, 2.0);
    placement->SetInflateCoefs(1.0, 1.0);
    auto effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(0, 5);
    Op()->putref_GeometricEffect(effect.Get());
    canvas->SetVisibleBounds(Trelmar::DRect(0, 0, 100, 50));
    canvas->SetTolerance(0.25);
    ComPtr<IZKRPath> line = Line({{10, 0}, {20, 0}});
    // Wholly to the right of the visible bounds, which end at 100, so the clip must grow if this
    // line is to count.
    ComPtr<IZKRPath> far = Line({{200, 0}, {210, 0}}, "far");

    EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 2.5), S_OK);
    // A bounds request wants the whole geometry: its bounds join the clip.
    Trelmar::DRect bounds;
    EXPECT_EQ(Op()->QueryPathBounds(canvas.Get(), far.Get(), zoltZKRBoundsType(0), &bounds), S_OK);

    ASSERT_EQ(effect->ApplyCalls().size(), 2u);
    // Grown by (2 + 0) x 1 + 1 = 3 on every side.
    EXPECT_EQ(effect->ApplyCalls()[0].clip, Trelmar::DRect(-3, -3, 103, 53));
    // The caller's value is used up here, as the position for the effect, and the placement then
    // gets 0.
    EXPECT_EQ(effect->ApplyCalls()[0].position, 2.5);
    EXPECT_EQ(effect->ApplyCalls()[0].tolerance, 0.25);
    EXPECT_NE(effect->ApplyCalls()[0].tracker, nullptr);
    // The visible bounds and the line together reach to x = 210, and the growth by 3 makes that
    // 213. The line at y = 0 adds no height, so y ends at 53 as before.
    EXPECT_EQ(effect->ApplyCalls()[1].clip, Trelmar::DRect(-3, -3, 213, 53));
    EXPECT_EQ(effect->ApplyCalls()[1].position, 0.0);

    ASSERT_EQ(op->records.size(), 2u);
    // Each output, set to kind 0, is placed without the caller's extent and value.
    EXPECT_EQ(op->records[0].bounds, Trelmar::DRect(10, 5, 20, 5));
    EXPECT_FALSE(op->records[0].hasExtent);
    EXPECT_EQ(op->records[0].value, 0.0);
    EXPECT_EQ(op->records[1].requestKind, ZKR::kQueryBoundsRequest);
}

TEST_F(PlacementOpTest, AnEffectThatCannotWorkLeavesNothingToPlace) {
    MakeDrawable();
    auto effect = ZKR::ReferenceGeometricEffect::Create();
    Op()->putref_GeometricEffect(effect.Get());
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});
    // An invalid argument means that the effect does not suit the geometry and is softened to
    // S_FALSE. Running out of memory is a real failure and goes through unchanged. S_FALSE from
    // the effect is no output and no error, so the draw succeeds.
    const struct {
        HRESULT script;
        HRESULT expected;
    } cases[] = {{E_INVALIDARG, S_FALSE}, {E_OUTOFMEMORY, E_OUTOFMEMORY}, {S_FALSE, S_OK}};
    for (const auto& c : cases) {
        // Scripted before each paint, so that the effect's answer belongs to this row.
        effect->ScriptApply(c.script);
        EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), c.expected);
    }
    // Checked once after the loop: the records add up over all three paints, so none of them
    // placed anything.
    EXPECT_THAT(op->records, IsEmpty());
}

TEST_F(PlacementOpTest, ADecidedRequestEndsTheWalkOverTheOutputs) {
    // Scripted placement answers and exact call lists: the recording body alone.
    op->throughRoutine = false;
    MakeDrawable();
    auto effect = ComPtr<CopyingEffect>(MakeComObject<CopyingEffect>());
    effect->copies = 3;
    Op()->putref_GeometricEffect(effect.Get());
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});

    // A draw has no result that could end it early, so all three copies are placed.
    EXPECT_EQ(Op()->PaintPath(canvas.Get(), line.Get(), nullptr, 0.0), S_OK);
    EXPECT_EQ(op->records.size(), 3u);

    // The second placement finds the hit: the third output is never placed.
    op->records.clear();
    op->onCall = [this](ZKR::PaintOpRequestArgs* args) {
        // The body records a placement before it calls back, so the count is 2 during the second
        // one. The cast needs no check of the kind, as a hit test is the one request made after
        // this.
        if (op->records.size() == 2)
            *static_cast<ZKR::HitTestRequestArgs*>(args)->m_pResult = VARIANT_TRUE;
    };
    Trelmar::DPoint point{5, 0};
    VARIANT_BOOL hit = VARIANT_FALSE;
    EXPECT_EQ(Op()->HitTestPath(&point, 1.0, canvas.Get(), line.Get(), &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_EQ(op->records.size(), 2u);
    // The second copy is moved by 2, so the line from 0 to 10 lies at 2 to 12.
    EXPECT_EQ(op->records[1].bounds, Trelmar::DRect(2, 0, 12, 0));
}

// --- failures --------------------------------------------------------------------------

TEST_F(PlacementOpTest, EveryFailureClosesWhatWasOpened) {
    // Each row breaks one step; nth says which call of that name fails. The first PushGraphicState
    // is the guard's and the second the local one. A failed guard or chain push does not stop the
    // draw, while the other failures end it with their own code.
    const struct {
        const char* name;
        const char* call;
        int nth;
        bool effect;
        bool flatten;
        HRESULT expected;
        const char* report;
    } cases[] = {
        {"SaveState", "SaveState", 1, false, false, E_FAIL, nullptr},
        {"guard push", "PushGraphicState", 1, false, false, S_OK, "hr == ((HRESULT)0L)"},
        {"local push", "PushGraphicState", 2, false, false, E_FAIL, nullptr},
        {"chain push 21", "Chain.Push21", 1, false, false, S_OK, nullptr},
        {"chain push 5", "Chain.Push5", 1, false, false, S_OK, nullptr},
        {"FlattenPath", "FlattenPath", 1, false, true, E_FAIL, nullptr},
        {"Apply", "", 0, true, false, E_ABORT, nullptr},
        {"ExecutePlacement", "", 0, false, false, E_ABORT, nullptr},
    };
    ComPtr<IZKRPath> curve = Curve();
    MakeDrawable();
    Op()->put_SaveCanvasState(VARIANT_TRUE);
    auto effect = ZKR::ReferenceGeometricEffect::Create();
    for (const auto& c : cases) {
        // A new canvas for each row, so that the injected failure and the call counts start
        // afresh.
        auto fresh = ComPtr<ZKR::ReferenceCanvas>(ZKR::ReferenceCanvas::Create());
        // The recording body looks at the canvas through this pointer, so it has to follow the
        // canvas being painted on.
        op->canvas = fresh.Get();
        op->records.clear();
        // The answer scripted for one row must not be left for the next.
        op->answers.clear();
        placement->SetFlattenCurves(c.flatten);
        Op()->putref_GeometricEffect(c.effect ? effect.Get() : nullptr);
        effect->ScriptApply(E_ABORT);
        // Made a string first, since comparing two char pointers would compare addresses and not
        // text.
        if (std::string(c.name) == "ExecutePlacement")
            op->answers = {E_ABORT};
        // Two rows have an empty call name: their failure comes from the effect's script or from
        // the placement's answer, not from the canvas.
        if (*c.call)
            fresh->FailCall(c.call, c.nth, E_FAIL);
        if (c.report)
            ExpectReport(c.report);
        EXPECT_EQ(Op()->PaintPath(fresh.Get(), curve.Get(), nullptr, 0.0), c.expected) << c.name;
        EXPECT_THAT(fresh->BracketProblems(), IsEmpty()) << c.name;
        // Each pop follows a successful push.
        const auto pushes = fresh->CallsOf({"PushGraphicState"});
        const auto pops = fresh->CallsOf({"PopGraphicState"});
        size_t succeeded = 0;
        // A failed call is logged with its result, as in Chain.Push21 -> E_FAIL. Pushes without
        // that mark succeeded, and each of them needs one pop.
        for (const std::string& push : pushes)
            succeeded += push.find(" -> ") == std::string::npos ? 1 : 0;
        EXPECT_EQ(pops.size(), succeeded) << c.name;
        const auto chain =
            fresh->CallsOf({"Chain.Push21", "Chain.Push5", "Chain.Pop6", "Chain.Pop22"});
        // The chain's two pushes stand by themselves: when one fails the other is still made and
        // popped, and the pop of the failed one is left out.
        if (std::string(c.call) == "Chain.Push21") {
            EXPECT_THAT(chain, ElementsAre("Chain.Push21 -> E_FAIL", "Chain.Push5", "Chain.Pop6"));
        }
        if (std::string(c.call) == "Chain.Push5") {
            EXPECT_THAT(chain, ElementsAre("Chain.Push21", "Chain.Push5 -> E_FAIL", "Chain.Pop22"));
        }
    }
    // The last row's canvas is released with the loop, so the pointer must go back to the
    // fixture's canvas.
    op->canvas = canvas.Get();
}

// --- text ---------------------------------------------------------------------------

TEST_F(PlacementOpTest, TextIsPaintedAlongItsNonEmptyOutlines) {
    MakeDrawable();
    ComPtr<IZKRPath> glyph = Line({{0, 0}, {4, 0}}, "glyph");
    ComPtr<IZKRPath> empty;
    // A path without points: it must be passed over in both modes, so one record and one DrawPath
    // are expected for two outlines.
    ASSERT_EQ(zolt::engine::CreatePath(nullptr, empty.Put()), S_OK);
    const Trelmar::Transformation2D moved = Trelmar::Transformation2D::Translation(5, 5);
    canvas->put_Transformation(&moved);
    SetText({glyph, empty});

    // The end of the outline list is the answer.
    EXPECT_EQ(Op()->PaintText(canvas.Get()), S_FALSE);
    ASSERT_EQ(op->records.size(), 1u);
    // The outlines are in device space: the local transformation was reset.
    EXPECT_EQ(op->records[0].bounds, Trelmar::DRect(0, 0, 4, 0));

    canvas->SetModes(zoltZKRBracketWire);
    canvas->ClearCalls();
    EXPECT_EQ(Op()->PaintText(canvas.Get()), S_FALSE);
    // The wire branch resets the transformation too, inside its own push, so that the outlines are
    // not moved a second time.
    EXPECT_THAT(
        canvas->CallsOf({"PushGraphicState", "ResetTransformation", "DrawPath", "PopGraphicState"}),
        ElementsAre("PushGraphicState(32)", "ResetTransformation", "DrawPath(glyph, 2)",
                    "PopGraphicState"));
    // Still the one record of the first paint: the wire mode draws the outline and places nothing.
    EXPECT_EQ(op->records.size(), 1u);
}

TEST_F(PlacementOpTest, TextPaintingStopsAtTheFirstFailure) {
    MakeDrawable();
    Op()->put_SaveCanvasState(VARIANT_TRUE);
    SetText({Line({{0, 0}, {4, 0}}), Line({{0, 1}, {4, 1}})});
    // One scripted answer is enough, as the second outline must not be reached.
    op->answers = {E_ABORT};
    EXPECT_EQ(Op()->PaintText(canvas.Get()), E_ABORT);
    EXPECT_EQ(op->records.size(), 1u);
    // The text's own bracket and the draw request's inside it.
    EXPECT_THAT(canvas->CallsOf({"SaveState", "RestoreState"}),
                ElementsAre("SaveState", "SaveState", "RestoreState(2)", "RestoreState(1)"));
}

// --- snapping -------------------------------------------------------------------------

TEST_F(PlacementOpTest, SnappingAddsTheEffectsOutputs) {
    MakeDrawable();
    auto snap = zolt::test::SnapSystemDouble::Create();
    // The snap routine takes no canvas of its own; it has to get one from the snap system.
    snap->SetCanvas(canvas.Get());
    ComPtr<IZKRPath> line = Line({{0, 0}, {10, 0}});
    VARIANT_BOOL snapped = VARIANT_FALSE;
    // Without an effect there is no changed geometry to offer, so the op adds nothing and says
    // S_FALSE.
    EXPECT_EQ(Op()->VisualSnapPath(snap.Get(), line.Get(), &snapped), S_FALSE);
    EXPECT_EQ(snapped, VARIANT_FALSE);

    auto effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(0, 2);
    Op()->putref_GeometricEffect(effect.Get());
    EXPECT_EQ(Op()->VisualSnapPath(snap.Get(), line.Get(), &snapped), S_OK);
    EXPECT_EQ(snapped, VARIANT_TRUE);
    // One line in, one moved line out.
    EXPECT_EQ(snap->Objects().size(), 1u);
    // The markers are not snapped to.
    EXPECT_THAT(op->records, IsEmpty());

    snap->FailNextAddSnapGeometry(E_ABORT);
    // Put back to false, so that the true value below comes from this call and not from the one
    // before.
    snapped = VARIANT_FALSE;
    EXPECT_EQ(Op()->VisualSnapPath(snap.Get(), line.Get(), &snapped), E_ABORT);
    // The flag is set even though adding the geometry failed, so a caller has to look at the
    // result first.
    EXPECT_EQ(snapped, VARIANT_TRUE);

    ExpectReport("pbSnapped");
    EXPECT_EQ(Op()->VisualSnapPath(snap.Get(), line.Get(), nullptr), E_POINTER);
    ExpectReport("ipCanvas && ipPath");
    EXPECT_EQ(Op()->VisualSnapPath(snap.Get(), nullptr, &snapped), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
