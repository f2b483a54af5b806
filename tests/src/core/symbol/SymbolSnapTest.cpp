// The symbol base's visual snapping, against the snap system double.
#include "SymbolTestSupport.h"
#include "host/HostCancelTracker.h"
#include "host/HostMultiPart.h"
#include "support/SnapSystemDouble.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = zolt::test::StoredSnapObject::Kind;

// Drives VisualSnap against three doubles: the snap system supplies the request, matrix, canvas
// and store, the symbol records its hook calls, and the canvas logs its state changes. A snap
// passes the filter first, then has the geometry moved into page space, then asks the hooks under
// request type 2, and stores the plain geometry under type 1 if no hook handled it. With an effect
// attached, the effect's output is stored under type 2 instead. Tests set the request or script
// first, call VisualSnap, then read the logs.
class SymbolSnapTest : public SymbolTest {
protected:
    void SetUp() override {
        SymbolTest::SetUp();
        snap = zolt::test::SnapSystemDouble::Create();
        // The symbol double observes this same canvas, so the transformation a hook records is
        // that of the canvas being snapped on.
        snap->SetCanvas(canvas.Get());
        // The cursor lies in the middle of the path built below, so the filter lets a snap through
        // unless a test moves the cursor or clears the state.
        snap->Request().cursorPage = {5, 0};
        snap->Request().tolerancePage = 1.0;
        symbol->ownValue = 2.0;  // a symbol pair other than (1, 0) asks for type 2 as well
        path = MakePath({{0, 0}, {10, 0}});
    }
    HRESULT VisualSnap(IUnknown* geometry) { return Symbol()->VisualSnap(snap.Get(), geometry, 9); }
    // The snap hooks mark the geometry handled.
    void Handle() {
        // The script answers more than the snap hooks, and hooks without a word pass null, hence
        // the test before the write. Returning S_OK alone would leave the geometry unhandled.
        symbol->script = [](const HookCall&, SHORT* handled) {
            if (handled)
                *handled = VARIANT_TRUE;
            return S_OK;
        };
    }

    ComPtr<zolt::test::SnapSystemDouble> snap;
    ComPtr<IZKRPath> path;
};

TEST_F(SymbolSnapTest, DisabledSymbolsAndUnservedArgumentsAreRefused) {
    Symbol()->put_Enabled(0);
    EXPECT_EQ(VisualSnap(path.Get()), S_FALSE);
    Symbol()->put_Enabled(-1);

    // Both reports belong to the one call below: a host polyline is a COM object but not an engine
    // geometry.
    ExpectReport("ipZKRGeom");
    ExpectReport("ipSymbolGeometry");
    ComPtr<ZKR::HostPolyline> host = ZKR::HostPolyline::Create({{{0, 0}, {10, 0}}});
    EXPECT_EQ(VisualSnap(Unk(host)), E_POINTER);

    ExpectReport("ipSnapSystemInternal");
    EXPECT_EQ(Symbol()->VisualSnap(nullptr, path.Get(), 0), E_POINTER);
    // Covers all three refusals at once: none got as far as the filter, which would be the first
    // call in the log.
    EXPECT_THAT(snap->Calls(), IsEmpty());
}

TEST_F(SymbolSnapTest, FilterDecidesBeforeAnythingElse) {
    snap->Request().cursorPage = {500, 500};
    EXPECT_EQ(VisualSnap(path.Get()), S_FALSE);
    EXPECT_THAT(snap->Calls(), ElementsAre("Filter"));
    // A refused snap leaves the canvas alone, so there is no pushed state to pop.
    EXPECT_THAT(canvas->Calls(), IsEmpty());

    // Without a state for the map scale the filter refuses too.
    snap->Request().cursorPage = {5, 0};
    // With the cursor back on the path, the cleared state is the only cause left for the refusal.
    snap->ClearState();
    ExpectReport("itr != m_SnapSystemStateMap.end()");
    EXPECT_EQ(VisualSnap(path.Get()), S_FALSE);
}

TEST_F(SymbolSnapTest, HandledSymbolisedGeometryCompletesTheSnap) {
    Handle();
    EXPECT_EQ(VisualSnap(path.Get()), S_OK);
    // Type 1 never follows type 2 here, because the handled word ends the snap before the plain
    // store.
    EXPECT_THAT(snap->Calls(),
                ElementsAre("Filter", "get_MapToPageMatrix", "put_CurrentSnapRequestType(2)"));
    EXPECT_THAT(snap->Objects(), IsEmpty()) << "no plain geometry is stored";
    const std::vector<HookCall> snapped = symbol->CallsOf("VisualSnapPathImpl");
    ASSERT_EQ(snapped.size(), 1u);
    EXPECT_EQ(snapped[0].geometry, QueryAs<IUnknown>(path.Get()).Get());
    EXPECT_EQ(snapped[0].flags, 9);
    EXPECT_EQ(snapped[0].wordOnEntry, 0);
}

TEST_F(SymbolSnapTest, UnhandledGeometryIsStoredPlainUnderType1) {
    EXPECT_EQ(VisualSnap(path.Get()), S_OK);
    // The hook succeeds but leaves the handled word at 0, so the snap goes on from type 2 to type
    // 1.
    EXPECT_THAT(snap->Calls(),
                ElementsAre("Filter", "get_MapToPageMatrix", "put_CurrentSnapRequestType(2)",
                            "put_CurrentSnapRequestType(1)", "AddSnapGeometry"));
    ASSERT_EQ(snap->Objects().size(), 1u);
    const zolt::test::StoredSnapObject& stored = snap->Objects()[0];
    EXPECT_EQ(stored.requestType, zoltZKRSnapRequestTypeGeometry);
    EXPECT_TRUE(IsSameObject(stored.worldPath.Get(), path.Get()));
    EXPECT_TRUE(IsSameObject(stored.pagePath.Get(), path.Get()))
        << "an identity matrix copies nothing";

    // A plain pair asks for type 1 only: the hooks are not asked.
    symbol->ownValue = 0.0;
    // The first snap's hook record has to go, or the check for no hooks would find it. The stored
    // object stays, so the count goes from 1 to 2.
    symbol->calls.clear();
    EXPECT_EQ(VisualSnap(path.Get()), S_OK);
    EXPECT_THAT(symbol->CallsOf("VisualSnapPathImpl"), IsEmpty());
    EXPECT_EQ(snap->Objects().size(), 2u);
}

TEST_F(SymbolSnapTest, GeometryIsMovedIntoPageSpace) {
    snap->SetMapToPage(Trelmar::Transformation2D::Scaling(2, 2));
    // Scaling by 2 sends the path to (0, 0)-(20, 0) in page space, so its middle is now at x = 10.
    snap->Request().cursorPage = {10, 0};
    // A local transformation other than identity shows both that the hook runs under a reset one
    // and that the pop brings the old one back.
    canvas->Transformations().local = Trelmar::Transformation2D::Translation(3, 3);
    EXPECT_EQ(VisualSnap(path.Get()), S_OK);
    const std::vector<HookCall> snapped = symbol->CallsOf("VisualSnapPathImpl");
    ASSERT_EQ(snapped.size(), 1u);
    EXPECT_EQ(snapped[0].bounds, Trelmar::DRect(0, 0, 20, 0));
    EXPECT_TRUE(snapped[0].canvasTransform.IsIdentity());
    ASSERT_EQ(snap->Objects().size(), 1u);
    Trelmar::DRect page;
    snap->Objects()[0].pagePath->QueryBounds(&page);
    EXPECT_EQ(page, Trelmar::DRect(0, 0, 20, 0));
    EXPECT_TRUE(IsSameObject(snap->Objects()[0].worldPath.Get(), path.Get()));
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "ResetTransformation", "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "ResetTransformation", "PopGraphicState"));
    EXPECT_EQ(canvas->Transformations().local, Trelmar::Transformation2D::Translation(3, 3));
}

TEST_F(SymbolSnapTest, EffectOutputIsStoredUnderType2Only) {
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    // The offset turns the line at y = 0 into one at y = 1, hence the bounds (0, 1, 10, 1) below.
    effect->SetOffset(0, 1);
    effect->SetInflateCoefs(1.0, 1.0);
    EXPECT_EQ(VisualSnap(path.Get()), S_FALSE) << "the end of the effect's walk";
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    EXPECT_TRUE(effect->ApplyCalls()[0].clip);
    ASSERT_EQ(snap->Objects().size(), 1u);
    const zolt::test::StoredSnapObject& stored = snap->Objects()[0];
    EXPECT_EQ(stored.requestType, zoltZKRSnapRequestTypeSymbol);
    // Only the page path is filled in for effect output, so code reading the store must allow for
    // a null world path.
    EXPECT_EQ(stored.worldPath.Get(), nullptr);
    Trelmar::DRect page;
    stored.pagePath->QueryBounds(&page);
    EXPECT_EQ(page, Trelmar::DRect(0, 1, 10, 1));

    // A hook that handles the output stores nothing for it.
    Handle();
    // The object from the first snap would otherwise still be there and hide whether this one
    // stored anything.
    snap->ClearSnapObjects();
    EXPECT_EQ(VisualSnap(path.Get()), S_FALSE);
    EXPECT_THAT(snap->Objects(), IsEmpty());

    // E_INVALIDARG from the effect is absorbed and ends as S_FALSE, while E_ACCESSDENIED reaches
    // the caller.
    effect->ScriptApply(E_INVALIDARG);
    EXPECT_EQ(VisualSnap(path.Get()), S_FALSE);
    effect->ScriptApply(E_ACCESSDENIED);
    EXPECT_EQ(VisualSnap(path.Get()), E_ACCESSDENIED);
}

TEST_F(SymbolSnapTest, CanvasIsRequired) {
    snap->SetCanvas(nullptr);
    ExpectReport("ipCanvas");
    EXPECT_EQ(VisualSnap(path.Get()), E_POINTER);
}

TEST_F(SymbolSnapTest, CancellationStopsBeforeAnyHook) {
    ComPtr<ZKR::HostCancelTracker> tracker = ZKR::HostCancelTracker::Create();
    tracker->SetContinueAnswers(0);
    snap->SetCancelTracker(tracker.Get());
    EXPECT_EQ(VisualSnap(path.Get()), ZKR_E_CANCELED);
    EXPECT_THAT(symbol->CallsOf("VisualSnapPathImpl"), IsEmpty());
    // A single poll: the snap asks before the first hook and stops at the first answer to cancel.
    EXPECT_EQ(tracker->Polls(), 1);
    EXPECT_THAT(snap->Objects(), IsEmpty());
}

TEST_F(SymbolSnapTest, MultipointMarkersSnapWithTheirValues) {
    ComPtr<IZKRMultiPoint> points;
    zolt::engine::CreateMultiPoint(nullptr, points.Put());
    // Three doubles make a point: (1, 0) with value 7 and (4, 0) with value 8. The count passed
    // below is in points, not doubles.
    const double xyz[] = {1, 0, 7, 4, 0, 8};
    points->AddPointsZ(xyz, 2);
    Handle();
    EXPECT_EQ(VisualSnap(points.Get()), S_OK);
    const std::vector<HookCall> snapped = symbol->CallsOf("VisualSnapPointImpl");
    ASSERT_EQ(snapped.size(), 2u);
    EXPECT_EQ(snapped[1].markerPoint, Trelmar::DPoint(4, 0));
    EXPECT_EQ(snapped[1].pointValue, 8.0);
    EXPECT_EQ(snapped[1].hasPointValue, VARIANT_TRUE);
    EXPECT_FALSE(snapped[1].hasTransform);
    EXPECT_EQ(snapped[1].wordOnEntry, VARIANT_TRUE) << "one handled word for the whole walk";

    // Points without z values reach the hook with 0.0, so only hasPointValue tells them from a
    // real value of 0.
    ComPtr<IZKRMultiPoint> flat = MakeMultiPoint({{5, 0}});
    symbol->calls.clear();
    EXPECT_EQ(VisualSnap(flat.Get()), S_OK);
    ASSERT_EQ(symbol->CallsOf("VisualSnapPointImpl").size(), 1u);
    EXPECT_EQ(symbol->CallsOf("VisualSnapPointImpl")[0].hasPointValue, 0);
    EXPECT_EQ(symbol->CallsOf("VisualSnapPointImpl")[0].pointValue, 0.0);
}

TEST_F(SymbolSnapTest, MultipointHookFailuresAreNotDropped) {
    ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{1, 0}, {4, 0}});
    for (HRESULT failure : {ZKR_E_CANCELED, E_ACCESSDENIED}) {
        symbol->calls.clear();
        symbol->script = [failure](const HookCall&, SHORT*) { return failure; };
        EXPECT_EQ(VisualSnap(points.Get()), failure);
        // One call for two markers: the failure stops the walk at the first.
        EXPECT_EQ(symbol->CallsOf("VisualSnapPointImpl").size(), 1u);
    }
    // A failed hook also rules out the plain store under type 1.
    EXPECT_THAT(snap->Objects(), IsEmpty());
}

TEST_F(SymbolSnapTest, StoringFailuresAreReturned) {
    // The hook succeeds without handling the path, so this failure comes from the plain store.
    snap->FailAddSnapGeometry(E_OUTOFMEMORY);
    EXPECT_EQ(VisualSnap(path.Get()), E_OUTOFMEMORY);
    ComPtr<IZKRMultiPath> multiPath = MakeMultiPath({path});
    symbol->script = [](const HookCall&, SHORT*) { return ZKR_E_CANCELED; };
    // S_OK lifts the store failure, which leaves the hook as the only source of the cancel code.
    snap->FailAddSnapGeometry(S_OK);
    EXPECT_EQ(VisualSnap(multiPath.Get()), ZKR_E_CANCELED);
}

}  // namespace
}  // namespace ZKRTest
