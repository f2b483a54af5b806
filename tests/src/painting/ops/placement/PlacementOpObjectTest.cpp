// The marker placement op as an object: creation, interfaces, properties,
// the inflate pair, copies, scaling, visiting and the nesting bound.
#include <cmath>
#include <limits>

#include "PlacementTestSupport.h"
#include "com/Instance.h"
#include "core/nesting/NestingGuard.h"
#include "core/visitors/ZKRVisitorApplyFillSize.h"
#include "core/visitors/ZKRVisitorApplyWidth.h"
#include "core/visitors/ZKRVisitorQueryFillSize.h"
#include "core/visitors/ZKRVisitorQueryWidth.h"
#include "engine/color/ColorCreation.h"
#include "engine/persist/MemoryStream.h"
#include "markers/ZKRSimpleMarkerSymbol.h"
#include "module/ModuleEntry.h"
#include "ostrivel/ClassIds.h"
#include "ostrivel/MarkerTransformation.h"
#include "qoncore/Stream.h"
#include "support/markers/MarkerSlots.h"
#include "support/markers/RecordingBoundsReceiver.h"
#include "support/painting/RecordingVisitor.h"
#include "support/visitors/TestPaintingOps.h"

namespace ZKRTest {
namespace {

// A visible simple marker of the given height (its reach is half of it).
ComPtr<ZKR::ZKRSimpleMarkerSymbol> SimpleMarker(double height) {
    // Attach takes over the reference the new object starts with, so the ComPtr is its sole owner
    // until the caller puts the marker into a collection.
    auto marker = ComPtr<ZKR::ZKRSimpleMarkerSymbol>::Attach(new ZKR::ZKRSimpleMarkerSymbol());
    ComPtr<IZKRColor> red;
    EXPECT_EQ(ZKR::CreateRGBColor8(255, 0, 0, 255, red.Put()), S_OK);
    EXPECT_EQ(static_cast<IZKRSimpleMarkerSymbol*>(marker.Get())->putref_Color(red.Get()), S_OK);
    // The height is set through the transformation interface, reached by a query on the marker.
    // HeightOf below reads it back the same way.
    EXPECT_EQ(QueryAs<IZKRMarkerTransformation>(static_cast<IZKRSimpleMarkerSymbol*>(marker.Get()))
                  ->put_Height(height),
              S_OK);
    return marker;
}

// Reads the height from the live marker, so a test sees what a visitor changed. The result code is
// not checked: a getter that wrote nothing would show as 0.0.
double HeightOf(ZKR::ZKRSimpleMarkerSymbol* marker) {
    double height = 0.0;
    QueryAs<IZKRMarkerTransformation>(static_cast<IZKRSimpleMarkerSymbol*>(marker))
        ->get_Height(&height);
    return height;
}

// Goes the whole COM way: the module gives a class factory for the CLSID, and the factory makes
// the op with no outer object. The op must then name the same CLSID through IPersistStream,
// because that is the identity a saved object is recreated from.
TEST_F(PlacementOpTest, ClassRecord24MakesTheOpThroughItsFactory) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(zolt::ModuleGetClassObject(CLSID_ZKRMarkerPlacementOp, iid_of<IClassFactory>(),
                                         factory.PutVoid()),
              S_OK);
    ComPtr<IZKRMarkerPlacementOp> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IZKRMarkerPlacementOp>(), made.PutVoid()),
              S_OK);
    // Starts at a type other than the expected one, so a get_Type that returned S_OK without
    // writing would fail the check below.
    zoltZKRPaintingOp type = zoltZKRPaintingOpStroke;
    EXPECT_EQ(made->get_Type(&type), S_OK);
    EXPECT_EQ(type, zoltZKRPaintingOpComposite);
    CLSID clsid{};
    EXPECT_EQ(QueryAs<IPersistStream>(made.Get())->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRMarkerPlacementOp);
}

// Each QueryAs result is a temporary that is tested and dropped within its own line, so no
// reference outlives the check.
TEST_F(PlacementOpTest, AnswersItsInterfacesButNotTheCollections) {
    IUnknown* unknown = Op();
    EXPECT_TRUE(QueryAs<IZKRSimplePaintingOp>(unknown));
    EXPECT_TRUE(QueryAs<IZKRPaintingOp>(unknown));
    EXPECT_TRUE(QueryAs<IZKRCollectionItemInternal>(unknown));
    EXPECT_TRUE(QueryAs<IZKRVisitable>(unknown));
    EXPECT_TRUE(QueryAs<IZKRColorLock>(unknown));
    EXPECT_TRUE(QueryAs<IZKRMarkerPlacementOpInternal>(unknown));
    EXPECT_TRUE(QueryAs<IZKRMarkerPlacementOpInternal2>(unknown));
    EXPECT_TRUE(QueryAs<IMarshal>(unknown));
    EXPECT_TRUE(QueryAs<IClone>(unknown));
    EXPECT_TRUE(QueryAs<IPersistStream>(unknown));
    // The op owns markers but is not itself a collection. Callers reach the markers through
    // get_MarkerCollection.
    EXPECT_FALSE(QueryAs<IZKRMarkerSymbolCollection>(unknown));
    EXPECT_FALSE(QueryAs<IZKRCollection>(unknown));
}

// The Boolean getters answer twice, in the out flag and in the return code: S_OK stands for true
// and S_FALSE for false. A new op is enabled, does not save the canvas state and has no color
// lock.
TEST_F(PlacementOpTest, PropertiesKeepWhatTheyAreGiven) {
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(Op()->get_Enabled(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(Op()->get_SaveCanvasState(&flag), S_FALSE);
    EXPECT_EQ(op->get_ColorLock(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);

    EXPECT_EQ(Op()->put_Enabled(VARIANT_FALSE), S_OK);
    // A null out pointer is allowed here, since the return code alone carries the answer. The
    // getters in the next test have no such second channel and report E_POINTER.
    EXPECT_EQ(Op()->get_Enabled(nullptr), S_FALSE);
    // Any non-zero value enables.
    EXPECT_EQ(Op()->put_Enabled(5), S_OK);
    // The 5 put in above comes back as VARIANT_TRUE, which is -1, so the raw number is not handed
    // out again. The 2 and the 3 below likewise count as true.
    EXPECT_EQ(Op()->get_Enabled(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(Op()->put_SaveCanvasState(2), S_OK);
    EXPECT_EQ(Op()->get_SaveCanvasState(&flag), S_OK);
    EXPECT_EQ(op->put_ColorLock(3), S_OK);
    EXPECT_EQ(op->get_ColorLock(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);

    ComPtr<IZKRMarkerPlacement> held;
    // An op without a placement is no error: the getter succeeds and leaves the pointer null.
    EXPECT_EQ(Op()->get_MarkerPlacement(held.Put()), S_OK);
    EXPECT_FALSE(held);
    EXPECT_EQ(Op()->putref_MarkerPlacement(Placement()), S_OK);
    EXPECT_EQ(Op()->get_MarkerPlacement(held.Put()), S_OK);
    // The very same pointer comes back, so the property keeps a reference to the caller's
    // placement and makes no copy. Other tests rely on this when they change the placement after
    // handing it over.
    EXPECT_EQ(held.Get(), Placement());
    auto effect = ZKR::ReferenceGeometricEffect::Create();
    EXPECT_EQ(Op()->putref_GeometricEffect(effect.Get()), S_OK);
    ComPtr<IZKRGeometricEffect> heldEffect;
    EXPECT_EQ(Op()->get_GeometricEffect(heldEffect.Put()), S_OK);
    EXPECT_EQ(heldEffect.Get(), static_cast<IZKRGeometricEffect*>(effect.Get()));
}

TEST_F(PlacementOpTest, NullOutPointersAreReported) {
    // The calls are stored as std::function so that lambdas of different types fit in one array,
    // and so that none runs before its expected report is announced in the loop.
    const struct {
        const char* text;
        std::function<HRESULT()> call;
    } cases[] = {
        {"pType", [&] { return Op()->get_Type(nullptr); }},
        {"piCanvas", [&] { return Op()->SetupCanvas(nullptr); }},
        {"ppiEffect", [&] { return Op()->get_GeometricEffect(nullptr); }},
        {"pGraphicStateMask", [&] { return Op()->QueryModifiedGSFlags(nullptr); }},
        {"ppiMarkerSymbolCollection", [&] { return Op()->get_MarkerCollection(nullptr); }},
        {"ppiMarkerPlacement", [&] { return Op()->get_MarkerPlacement(nullptr); }},
        {"ppiCopy", [&] { return Op()->Duplicate(nullptr); }},
        {"pStop", [&] { return op->Accept(nullptr, nullptr); }},
    };
    for (const auto& c : cases) {
        // The Accept case is labelled pStop, but the report expected for it names pbStop. Its
        // visitor is null as well, so the case also shows that the stop pointer is the one
        // reported.
        if (std::string(c.text) == "pStop")
            ExpectReport("pbStop");
        else
            ExpectReport(c.text);
        EXPECT_EQ(c.call(), E_POINTER) << c.text;
    }
}

TEST_F(PlacementOpTest, HasClippingAndVisibilityAskThePlacementAndTheMarkers) {
    VARIANT_BOOL answer = VARIANT_TRUE;
    // No placement.
    AddSquare();
    // A marker alone is not enough: without a placement the op neither clips nor shows. The answer
    // starts as VARIANT_TRUE, so HasClipping has to write the false itself.
    EXPECT_EQ(Op()->HasClipping(&answer), S_FALSE);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(Op()->IsVisible(&answer), S_FALSE);
    Op()->putref_MarkerPlacement(Placement());
    EXPECT_EQ(Op()->IsVisible(&answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(Op()->HasClipping(&answer), S_FALSE);

    // The first non-empty marker decides.
    Markers()->Insert(nullptr, 0);
    // The collection now holds an empty slot, the clipping marker and then the plain square. The
    // empty slot must be skipped, and the square behind must not override the clipping marker's
    // answer.
    auto clipping = SquareMarker::Create(1.0, "Clipping");
    clipping->SetHasClipping(true);
    Markers()->Insert(clipping->Marker(), 1);
    EXPECT_EQ(Op()->HasClipping(&answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);

    // Clipped by the geometry: whatever the markers say.
    clipping->SetHasClipping(false);
    placement->SetClipping(zoltZKRMarkerPlacementClippingGeometry);
    EXPECT_EQ(Op()->HasClipping(nullptr), S_OK);

    // Placement and markers are still there, so being disabled is what makes the op invisible.
    Op()->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(Op()->IsVisible(nullptr), S_FALSE);
}

// Joins the flags of the non-empty markers: 0x2 and 0x21 give 0x23, with the null slot between
// them passed over.
TEST_F(PlacementOpTest, GraphicStateFlagsAreTheMarkersWhileEnabled) {
    auto a = AddSquare();
    a->SetModifiedGSFlags(0x2);
    Markers()->Add(nullptr);
    auto b = AddSquare();
    b->SetModifiedGSFlags(0x21);
    LONG flags = -1;
    EXPECT_EQ(Op()->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0x23);
    Op()->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(Op()->QueryModifiedGSFlags(&flags), S_OK);
    // Disabled is still a success, but the out value is written as 0 rather than left at the
    // earlier 0x23.
    EXPECT_EQ(flags, 0);
}

// --- the inflate pair -------------------------------------------------------------

TEST_F(PlacementOpTest, InflateGrowsTheLargestMarkerThroughEffectAndPlacement) {
    auto effect = ZKR::ReferenceGeometricEffect::Create();
    // The effect's factor of 2 enters only the factor result. The value takes just its added 1, so
    // the 5 becomes 6 before the placement multiplies by 1.5 and adds 0.5.
    effect->SetInflateCoefs(2.0, 1.0);
    Op()->putref_GeometricEffect(effect.Get());
    Op()->putref_MarkerPlacement(Placement());
    placement->SetInflateCoefs(1.5, 0.5);
    AddSquare()->SetInflateCoefs(1.0, 3.0);
    Markers()->Add(nullptr);
    // Of the reaches 3 and 5 only the larger counts; they are not summed. The NaN marker comes
    // after it, and if its value got into the maximum it would run through the sums and fail the
    // value check.
    AddSquare()->SetInflateCoefs(1.0, 5.0);
    // A marker that cannot tell its reach adds none.
    AddSquare()->SetInflateCoefs(1.0, std::numeric_limits<double>::quiet_NaN());

    double factor = 0.0;
    double value = 0.0;
    // The first argument has no influence on the expected numbers: InflateWithSimpleMarkers passes
    // 0.0 with the same coefficients and expects the same 9.5 and 3.
    EXPECT_EQ(Op()->QueryInflateCoefs(0.7, &factor, &value), S_OK);
    // (5 + 1) x 1.5 + 0.5 and 1.5 x 2.
    EXPECT_DOUBLE_EQ(value, 9.5);
    EXPECT_DOUBLE_EQ(factor, 3.0);
}

// In each case one condition keeps the op from reaching beyond the geometry, so the pair must be
// factor 1 and value 0.
TEST_F(PlacementOpTest, InflateIsTheIdentityWhereNothingIsPlacedOrTheGeometryClips) {
    const struct {
        const char* name;
        bool placement;
        bool marker;
        bool enabled;
        zoltZKRMarkerPlacementClipping clipping;
    } cases[] = {
        {"no placement", false, true, true, zoltZKRMarkerPlacementClippingNone},
        {"no marker", true, false, true, zoltZKRMarkerPlacementClippingNone},
        {"disabled", true, true, false, zoltZKRMarkerPlacementClippingNone},
        {"clipping 1", true, true, true, zoltZKRMarkerPlacementClippingGeometry},
    };
    for (const auto& c : cases) {
        // Every case gets its own op, so a placement, marker or disabled state from one row cannot
        // leak into the next.
        auto fresh = ComPtr<RecordingPlacementOp>::Attach(new RecordingPlacementOp());
        auto strategy = ZKR::ReferenceMarkerPlacement::Create();
        // Coefficients far from the identity: if the placement were consulted by mistake, the 2 or
        // the 4 would show in the result.
        strategy->SetInflateCoefs(2.0, 4.0);
        strategy->SetClipping(c.clipping);
        if (c.placement)
            fresh->putref_MarkerPlacement(strategy.Get());
        auto square = SquareMarker::Create(3.0);
        if (c.marker)
            fresh->Markers().Add(square->Marker());
        fresh->put_Enabled(c.enabled ? VARIANT_TRUE : VARIANT_FALSE);
        double factor = 0.0;
        // The outputs start at 0 and 7, neither of them the expected 1 and 0, so the op has to
        // write both.
        double value = 7.0;
        EXPECT_EQ(fresh->QueryInflateCoefs(0.0, &factor, &value), S_OK) << c.name;
        EXPECT_EQ(factor, 1.0) << c.name;
        EXPECT_EQ(value, 0.0) << c.name;
    }
}

// With both pointers null only the value pointer is reported. The factor pointer is named once the
// value pointer is good.
TEST_F(PlacementOpTest, InflateChecksTheValuePointerFirst) {
    double x = 0.0;
    ExpectReport("pValue");
    EXPECT_EQ(Op()->QueryInflateCoefs(0.0, nullptr, nullptr), E_POINTER);
    ExpectReport("factor");
    EXPECT_EQ(Op()->QueryInflateCoefs(0.0, nullptr, &x), E_POINTER);
}

TEST_F(PlacementOpTest, InflateWithSimpleMarkers) {
    auto effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetInflateCoefs(2.0, 1.0);
    Op()->putref_GeometricEffect(effect.Get());
    Op()->putref_MarkerPlacement(Placement());
    placement->SetInflateCoefs(1.5, 0.5);
    // Reaches of half their heights: 3 and 5.
    auto small = SimpleMarker(6.0);
    // Heights 6 and 10 reach 3 and 5, the same as the recording markers above, so the real marker
    // class must lead to (5 + 1) x 1.5 + 0.5 = 9.5 too.
    auto large = SimpleMarker(10.0);
    Markers()->Add(static_cast<IZKRSimpleMarkerSymbol*>(small.Get()));
    Markers()->Add(static_cast<IZKRSimpleMarkerSymbol*>(large.Get()));
    double factor = 0.0;
    double value = 0.0;
    EXPECT_EQ(Op()->QueryInflateCoefs(0.0, &factor, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, 9.5);
    EXPECT_DOUBLE_EQ(factor, 3.0);
}

// --- copies and scaling ------------------------------------------------------------

TEST_F(PlacementOpTest, DuplicateCopiesEverythingButTheReceivers) {
    // Each setting is moved away from its default before the copy, so a copy that merely kept the
    // defaults would be noticed.
    Op()->put_Enabled(7);
    Op()->put_SaveCanvasState(VARIANT_TRUE);
    op->put_ColorLock(VARIANT_TRUE);
    placement->SetStep(4.0);
    Op()->putref_MarkerPlacement(Placement());
    auto effect = ZKR::ReferenceGeometricEffect::Create();
    effect->SetOffset(2.0, 3.0);
    Op()->putref_GeometricEffect(effect.Get());
    AddSquare(2.0, "A");
    Markers()->Add(nullptr);
    auto receiver = RecordingBoundsReceiver::Create();
    // One receiver fills both slots, and the copy must have neither. A receiver belongs to whoever
    // attached it to this op, not to the op's content.
    op->putref_MarkerBoundsReceiver(static_cast<IZKRMarkerBoundsReceiver*>(receiver.Get()));
    op->putref_MarkerBoundsReceiver2(static_cast<IZKRMarkerBoundsReceiver*>(receiver.Get()));

    ComPtr<IZKRPaintingOp> copy;
    ASSERT_EQ(Op()->Duplicate(copy.Put()), S_OK);
    // The reference from QueryAs ends with this statement, so the raw pointer stays valid only
    // because copy still holds the object. The downcast relies on Duplicate making the same class.
    auto* made = static_cast<ZKR::ZKRMarkerPlacementOp*>(
        static_cast<IZKRMarkerPlacementOp*>(QueryAs<IZKRMarkerPlacementOp>(copy.Get()).Get()));
    EXPECT_EQ(made->BoundsReceiver(), nullptr);
    EXPECT_EQ(made->BoundsReceiver2(), nullptr);
    VARIANT_BOOL flag = 0;
    // Here the return code is the check: S_OK means the flag is true in the copy.
    EXPECT_EQ(made->get_Enabled(&flag), S_OK);
    EXPECT_EQ(made->get_SaveCanvasState(&flag), S_OK);
    EXPECT_EQ(made->get_ColorLock(&flag), S_OK);
    // Independent copies of the parts.
    ASSERT_TRUE(made->Placement());
    // A different pointer with the same step of 4 shows a deep copy: later changes to one op's
    // placement do not reach the other's.
    EXPECT_NE(made->Placement(), Placement());
    auto* placementCopy = static_cast<ZKR::ReferenceMarkerPlacement*>(made->Placement());
    EXPECT_EQ(placementCopy->GetSettings().step, 4.0);
    ComPtr<IZKRGeometricEffect> effectCopy;
    made->get_GeometricEffect(effectCopy.Put());
    ASSERT_TRUE(effectCopy);
    EXPECT_NE(effectCopy.Get(), static_cast<IZKRGeometricEffect*>(effect.Get()));
    // The count includes the null slot. Empty entries are copied in place, so marker indexes mean
    // the same in both ops.
    ASSERT_EQ(made->Markers().Count(), 2);
    EXPECT_EQ(made->Markers().At(1), nullptr);
    ASSERT_NE(made->Markers().At(0), nullptr);
    EXPECT_NE(made->Markers().At(0), op->Markers().At(0));
}

TEST_F(PlacementOpTest, AFailingPlacementCopyFailsTheDuplicate) {
    Op()->putref_MarkerPlacement(Placement());
    // Makes the placement's own Duplicate fail, so the error arises in the middle of copying the
    // op. The exact code must come through, and the caller must get no half-made copy.
    placement->ScriptFailure("Duplicate", E_OUTOFMEMORY);
    ComPtr<IZKRPaintingOp> copy;
    EXPECT_EQ(Op()->Duplicate(copy.Put()), E_OUTOFMEMORY);
    EXPECT_FALSE(copy);
}

TEST_F(PlacementOpTest, ScaleReachesPlacementEffectAndMarkers) {
    Op()->putref_MarkerPlacement(Placement());
    auto effect = ZKR::ReferenceGeometricEffect::Create();
    Op()->putref_GeometricEffect(effect.Get());
    auto square = AddSquare(2.0);
    Markers()->Add(nullptr);
    // Each part is scaled exactly once by the same factor, and the null slot is skipped. The
    // square's half side goes from 2 to 2 x 1.5 = 3.
    EXPECT_EQ(Op()->Scale(1.5), S_OK);
    EXPECT_EQ(placement->ScaleCalls(), std::vector<double>{1.5});
    EXPECT_EQ(effect->ScaleCalls(), std::vector<double>{1.5});
    EXPECT_EQ(square->HalfSide(), 3.0);
}

// --- visiting ----------------------------------------------------------------------

struct VisitCase {
    const char* stopAt;
    // The names in the order they are entered, with a "leave" for the end of each visit. The last
    // "leave" belongs to the op itself.
    std::vector<std::string> seen;
};

// The walk goes op, effect, placement, markers. A stop skips what would come next, but the part
// just entered and the op are still left, so enters and leaves stay balanced. The null slot
// between the two markers leaves no trace in the list.
TEST_F(PlacementOpTest, VisitorsSeeEffectPlacementAndMarkersAndStopWhereTheySay) {
    const VisitCase cases[] = {
        {"",
         {"op", "effect", "leave", "placement", "leave", "marker symbol", "leave", "marker symbol",
          "leave", "leave"}},
        {"effect", {"op", "effect", "leave", "leave"}},
        {"placement", {"op", "effect", "leave", "placement", "leave", "leave"}},
        {"marker symbol",
         {"op", "effect", "leave", "placement", "leave", "marker symbol", "leave", "leave"}},
    };
    auto effect = zolt::test::TestGeometricEffect::Make();
    auto strategy = zolt::test::TestPlacement::Make(zoltZKRPaintOpStroke);
    Op()->putref_GeometricEffect(effect.Get());
    Op()->putref_MarkerPlacement(strategy.Get());
    auto first = SimpleMarker(2.0);
    auto second = SimpleMarker(3.0);
    Markers()->Add(static_cast<IZKRSimpleMarkerSymbol*>(first.Get()));
    Markers()->Add(nullptr);
    Markers()->Add(static_cast<IZKRSimpleMarkerSymbol*>(second.Get()));
    for (const VisitCase& c : cases) {
        auto visitor = MakeComObject<RecordingVisitor>();
        visitor->stopAt = c.stopAt;
        short stop = VARIANT_FALSE;
        // Stopping early is not a failure: Accept returns S_OK either way, and only the stop flag
        // tells the caller that the walk was cut short.
        EXPECT_EQ(op->Accept(visitor.Get(), &stop), S_OK);
        EXPECT_EQ(visitor->seen, c.seen) << c.stopAt;
        EXPECT_EQ(stop != VARIANT_FALSE, std::string(c.stopAt) != "") << c.stopAt;
    }
    Markers()->RemoveAll();
    Op()->putref_GeometricEffect(nullptr);
    Op()->putref_MarkerPlacement(nullptr);
}

// Measures first and then applies: the width is the marker's height of 4, and a target of 8
// against it gives a ratio of 2. The marker grows to 8 and the placement gets a single Scale of 2,
// so spacing follows marker size.
TEST_F(PlacementOpTest, WidthVisitorsCountAndScaleTheMarkersOfALinePlacement) {
    Op()->putref_MarkerPlacement(Placement());
    auto tall = SimpleMarker(4.0);
    Markers()->Add(static_cast<IZKRSimpleMarkerSymbol*>(tall.Get()));
    ZKR::ZKRVisitorQueryWidth query;
    short stop = VARIANT_FALSE;
    EXPECT_EQ(op->Accept(query.AsVisitor(), &stop), S_OK);
    EXPECT_EQ(query.Width(), 4.0);
    ZKR::ZKRVisitorApplyWidth apply(8.0, query.Width());
    EXPECT_EQ(op->Accept(apply.AsVisitor(), &stop), S_OK);
    EXPECT_EQ(HeightOf(tall.Get()), 8.0);
    EXPECT_EQ(placement->ScaleCalls(), std::vector<double>{2.0});
}

TEST_F(PlacementOpTest, FillSizeVisitorsCountAndResizeTheMarkersOfAnAreaPlacement) {
    // The paint operation of the placement decides which visitors count the markers: fill makes
    // them matter to the fill size, stroke to the width.
    placement->SetPaintOp(zoltZKRPaintOpFill);
    Op()->putref_MarkerPlacement(Placement());
    auto marker = SimpleMarker(5.0);
    Markers()->Add(static_cast<IZKRSimpleMarkerSymbol*>(marker.Get()));
    ZKR::ZKRVisitorQueryFillSize query;
    short stop = VARIANT_FALSE;
    EXPECT_EQ(op->Accept(query.AsVisitor(), &stop), S_OK);
    EXPECT_EQ(query.Size(), 5.0);
    // The new size is given together with the measured one, so the ratio is 10 / 5 = 2 and the
    // marker's height goes from 5 to 10.
    ZKR::ZKRVisitorApplyFillSize apply(10.0, query.Size());
    EXPECT_EQ(op->Accept(apply.AsVisitor(), &stop), S_OK);
    EXPECT_EQ(HeightOf(marker.Get()), 10.0);

    // A line placement's markers are no fill.
    placement->SetPaintOp(zoltZKRPaintOpStroke);
    // A fresh query is needed because the first one already holds 5. The marker is now 10 high,
    // yet the size must stay 0.
    ZKR::ZKRVisitorQueryFillSize again;
    EXPECT_EQ(op->Accept(again.AsVisitor(), &stop), S_OK);
    EXPECT_EQ(again.Size(), 0.0);
}

// --- the nesting bound ----------------------------------------------------------------

ZOLT_DEFINE_GUID(CLSID_HoldingMarker, "5B0F6C1E-7F43-4C2B-9D55-0B8E3C6A1F27");

// A marker that holds a painting op: copying and saving it copy and save
// the op, so an op holding this marker that holds the op again nests
// without end.
class HoldingMarker final : public zolt::Implements<HoldingMarker, ZKRClone, ZKR::ZKRFTMarshaller,
                                                    MarkerSlots, ZKR::ZKRCollectionItem> {
public:
    ZOLT_CLASS_IDENTITY(HoldingMarker)
    ComPtr<IZKRPaintingOp> held;

    HRESULT IsVisible(SHORT* visible) override {
        *visible = VARIANT_TRUE;
        return S_OK;
    }
    // Copies the held op before making the new marker, so a failure deep in the nesting returns
    // with the out pointer null and nothing to undo. The held op must be set, as neither this
    // method nor Scale checks it.
    HRESULT Duplicate(IZKRSymbol** copy) override {
        *copy = nullptr;
        ComPtr<IZKRPaintingOp> heldCopy;
        // This call closes the cycle: the op's Duplicate copies its markers and so comes back
        // here, one level deeper each time.
        const HRESULT hr = held->Duplicate(heldCopy.Put());
        if (FAILED(hr))
            return hr;
        auto made = ComPtr<HoldingMarker>::Attach(new HoldingMarker());
        made->held = heldCopy;
        *copy = static_cast<MarkerSlots*>(made.Detach());
        return S_OK;
    }
    // Passes the result through unchanged, so the nesting failure travels back out through every
    // level.
    HRESULT Scale(double factor) override { return held->Scale(factor); }
    HRESULT DrawMarker(IZKRCanvas*, double, double, const Trelmar::Transformation2D*,
                       LONG) override {
        return E_NOTIMPL;
    }
    HRESULT QueryMarkerBounds(IZKRCanvas*, Trelmar::DPoint*, zoltZKRBoundsType,
                              Trelmar::Transformation2D*, LONG, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT GetClassID(CLSID* clsid) override {
        *clsid = CLSID_HoldingMarker;
        return S_OK;
    }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    // Writes only the held op. When that op holds this marker, saving it leads back here, as with
    // Duplicate.
    HRESULT Save(IStream* stream, BOOL clearDirty) override {
        return Qon::SaveObject(stream, held.Get(), clearDirty);
    }
};

TEST_F(PlacementOpTest, AnOpHeldByItsOwnMarkerEndsAtTheNestingBound) {
    MakeDrawable();
    auto holding = ComPtr<HoldingMarker>::Attach(new HoldingMarker());
    // From here the op and the marker keep each other alive: the op's collection holds the marker,
    // and the marker holds the op.
    holding->held = static_cast<IZKRPaintingOp*>(Op());
    ASSERT_EQ(Markers()->Add(static_cast<MarkerSlots*>(holding.Get())), S_OK);

    ExpectReport("nesting depth");
    ComPtr<IZKRPaintingOp> copy;
    // The E_FAIL raised at the bound passes through each HoldingMarker and each op level to the
    // outermost call, and no partial copy comes out.
    EXPECT_EQ(Op()->Duplicate(copy.Put()), E_FAIL);
    EXPECT_FALSE(copy);
    // Every level must give its count back on the failure path too. A leftover depth would bring
    // later, harmless calls to the bound too early.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);

    ExpectReport("nesting depth");
    ComPtr<IStream> stream;
    ASSERT_EQ(ZKR::CreateMemoryStream(stream.Put()), S_OK);
    EXPECT_EQ(static_cast<IPersistStream*>(op.Get())->Save(stream.Get(), FALSE), E_FAIL);

    ExpectReport("nesting depth");
    EXPECT_EQ(Op()->Scale(2.0), E_FAIL);
    // This also covers the Save before it: a level it had not given back would still be counted
    // here.
    EXPECT_EQ(ZKR::NestingGuard::Depth(), 0);

    // The cycle is broken before the op goes.
    Markers()->RemoveAll();
}

}  // namespace
}  // namespace ZKRTest
