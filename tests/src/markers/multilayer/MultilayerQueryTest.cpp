// The multilayer marker's queries through its layers: visibility, clipping,
// the estimate and the inflate pair, exact bounds with the background,
// the outline with the halo, hit and intersection tests, visual snapping,
// and the nesting bound for a marker reached again through its layer.
#include <cmath>
#include <limits>

#include "MultilayerTestSupport.h"
#include "support/SnapSystemDouble.h"
#include "symbols/ConvertToFiguronWrapper.h"

namespace ZKRTest {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares edge by edge, so a failure names the edge that is off. The default of 1e-9 suits bounds
// computed from matrices; the outline tests pass 1e-6 or 0.05.
void ExpectRectNear(const Trelmar::DRect& actual, const Trelmar::DRect& expected,
                    double within = 1e-9) {
    EXPECT_NEAR(actual.xmin, expected.xmin, within);
    EXPECT_NEAR(actual.ymin, expected.ymin, within);
    EXPECT_NEAR(actual.xmax, expected.xmax, within);
    EXPECT_NEAR(actual.ymax, expected.ymax, within);
}

// The tests put small markers with known centres and sizes into the layer slots and compare the
// combined answer with numbers worked out by hand. Multi() reaches the current marker, and multi
// is replaced with Fresh() where a test needs empty slots again. Layer arguments are slot numbers
// from 0; -1 asks for all layers.
class MultilayerQueryTest : public MultilayerTest {
protected:
    // Two simple layers: A of size 4 at (1, 0), B of size 2 at (0, 3); the
    // marker's own offset (10, 20). The marker is 4 by 4, its frame
    // (-2, -2, 2, 2), so its local matrix is the translation by (10, 20).
    void TwoLayers() {
        // A goes into slot 0 and B into slot 1; tests that ask for a single layer rely on this
        // order.
        a = Simple(4, 1, 0);
        b = Simple(2, 0, 3);
        AddLayer(Unk(a.Get()));
        AddLayer(Unk(b.Get()));
        MultiTransformation()->put_OffsetX(10);
        MultiTransformation()->put_OffsetY(20);
    }
    // The layers are released before the base class tears down. As members they would otherwise
    // live until the fixture is destroyed, which comes after TearDown.
    void TearDown() override {
        a = nullptr;
        b = nullptr;
        MultilayerTest::TearDown();
    }
    // Fits only queries that succeed. Callers fill the result with a scaling beforehand, to see
    // whether the query wrote to it.
    Trelmar::DRect Estimate(const Trelmar::Transformation2D* transform,
                            Trelmar::Transformation2D* result) {
        Trelmar::DRect r;
        EXPECT_EQ(Multi()->QueryBoundsEstimateEx(zoltZKRBoundEstimate(0), transform, &r, result),
                  S_OK);
        return r;
    }
    // Takes the point by value and passes on its address, so a test can write {5, 5} in place. The
    // HRESULT goes back to the caller because some tests expect a failure.
    HRESULT BoundsAt(Trelmar::DPoint at, Trelmar::Transformation2D* transform, LONG layer,
                     Trelmar::DRect* r) {
        return Multi()->QueryMarkerBounds(canvas.Get(), &at, zoltZKRBoundsType(0), transform, layer,
                                          r);
    }
    static ComPtr<IZKRMultiPath> NewMultiPath() {
        ComPtr<IZKRMultiPath> multiPath;
        zolt::engine::CreateMultiPath(nullptr, multiPath.Put());
        return multiPath;
    }
    // Gives one rectangle per path in the order the outline holds them, so a test can check which
    // path follows which.
    static std::vector<Trelmar::DRect> PathBounds(IZKRMultiPath* outline) {
        LONG count = 0;
        outline->get_PathCount(&count);
        std::vector<Trelmar::DRect> bounds;
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IZKRPath> path;
            outline->get_Path(i, path.Put());
            Trelmar::DRect r;
            path->QueryBounds(&r);
            bounds.push_back(r);
        }
        return bounds;
    }
    static ComPtr<IFiguronWrapper> Square(const Trelmar::DRect& r) {
        return ZKR::ConvertToFiguronWrapper(MakeRectPath(r).Get(), VARIANT_TRUE, 0.0);
    }

    // Kept beside the slots so that a test can change a colour or the enabled flag after adding
    // the layer, and the marker must see the change.
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> a;
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> b;
};

TEST_F(MultilayerQueryTest, VisibilityFollowsTheEnabledLayersAndClippingAnyLayer) {
    a = Simple(4, 0, 0);
    b = Simple(4, 0, 0);
    a->putref_Color(nullptr);  // enabled, nothing to paint
    b->put_Enabled(VARIANT_FALSE);
    AddLayer(nullptr);
    AddLayer(Unk(a.Get()));
    AddLayer(Unk(b.Get()));
    SHORT visible = 7;
    // Three slots and nothing to see: one empty, one without a colour, one disabled. The starting
    // value of 7 shows that the flag is written even when the answer is no.
    EXPECT_EQ(Multi()->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
    b->put_Enabled(VARIANT_TRUE);
    EXPECT_EQ(Multi()->IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    multi->put_Enabled(VARIANT_FALSE);
    // A disabled marker is invisible although b would still paint. The HRESULT carries the answer,
    // so the out pointer may be null.
    EXPECT_EQ(Multi()->IsVisible(nullptr), S_FALSE);

    // A disabled layer that clips counts; clipping layers do not.
    multi = Fresh();
    ComPtr<ContentDouble> content;
    ComPtr<ZKR::ZKRMarkerSymbol> clipping = Recording(&content);  // its content clips
    ComPtr<ContentDouble> content2;
    ComPtr<ZKR::ZKRMarkerSymbol> clippingLayer = Recording(&content2);
    AddClippingLayer(Unk(clippingLayer.Get()));
    AddLayer(Unk(Simple(4, 0, 0).Get()));
    SHORT clips = 7;
    // The marker that clips sits only in the clipping list here, and the one ordinary layer does
    // not clip, so the answer is no.
    EXPECT_EQ(Multi()->HasClipping(&clips), S_FALSE);
    EXPECT_EQ(clips, VARIANT_FALSE);
    // Disabled before it is added: unlike visibility, the clipping answer must not skip disabled
    // layers.
    static_cast<IZKRMarkerSymbol*>(clipping.Get())->put_Enabled(VARIANT_FALSE);
    AddLayer(Unk(clipping.Get()));
    EXPECT_EQ(Multi()->HasClipping(&clips), S_OK);
    EXPECT_EQ(clips, VARIANT_TRUE);
    SHORT hook = 0;
    EXPECT_EQ(multi->QueryClipping(&hook), S_OK);
    EXPECT_EQ(hook, VARIANT_TRUE);
}

TEST_F(MultilayerQueryTest, GraphicStateFlagsUniteTheLayers) {
    ComPtr<ContentDouble> content;  // answers 3
    ComPtr<ZKR::ZKRMarkerSymbol> layer = Recording(&content);
    AddLayer(Unk(layer.Get()));
    LONG mask = -1;
    EXPECT_EQ(Multi()->QueryModifiedGSFlags(&mask), S_OK);
    // With a single layer the union is that layer's own mask.
    EXPECT_EQ(mask, 3);
    multi->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(Multi()->QueryModifiedGSFlags(&mask), S_OK);
    // A disabled marker leaves out its layer's 3 and still writes the mask, as 0.
    EXPECT_EQ(mask, 0);
    ExpectReport("pGraphicStateMask");
    EXPECT_EQ(Multi()->QueryModifiedGSFlags(nullptr), E_POINTER);
}

TEST_F(MultilayerQueryTest, TheEstimateUnitesThePlacedLayersUnderEveryOption) {
    TwoLayers();
    // A: (-2,-2,2,2) + (1,0) + (10,20) = (9,18,13,22); B: (-1,-1,1,1) + (0,3) +
    // (10,20) = (9,22,11,24).
    const Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
    for (const LONG options : {0, 2}) {
        SCOPED_TRACE(options);
        Multi()->put_MarkerOptions(zoltZKRMarkerOpts(options));
        Trelmar::Transformation2D result = Trelmar::Transformation2D::Scaling(5, 5);
        // The union takes its right edge, 13, from A and its top edge, 24, from B. The scaling by
        // 5 put in beforehand must be replaced by the identity.
        ExpectRectNear(Estimate(nullptr, &result), {9, 18, 13, 24});
        EXPECT_TRUE(result.IsIdentity());
        ExpectRectNear(Estimate(&twice, &result), {18, 36, 26, 48});
    }
    // The halo grows the answer on every side; the result stays the identity.
    Multi()->put_HaloSize(2);
    Multi()->putref_HaloColor(fill.Get());
    Trelmar::Transformation2D result = Trelmar::Transformation2D::Scaling(5, 5);
    // This is (9, 18, 13, 24) moved out by the halo size of 2 on each side.
    ExpectRectNear(Estimate(nullptr, &result), {7, 16, 15, 26});
    EXPECT_TRUE(result.IsIdentity());
    // The inflate value is the farthest corner: (15, 26).
    double factor = 0, value = 0;
    EXPECT_EQ(Multi()->QueryInflateCoefs(&factor, &value), S_OK);
    EXPECT_EQ(factor, 1.0);
    // The distance runs from the origin and includes the halo: the square root of 225 + 676, about
    // 30.02.
    EXPECT_NEAR(value, std::hypot(15.0, 26.0), 1e-9);

    // Nothing visible: an empty estimate, the result untouched.
    a->putref_Color(nullptr);
    b->putref_Color(nullptr);
    result = twice;
    EXPECT_TRUE(Estimate(nullptr, &result).IsEmpty());
    EXPECT_EQ(result, twice);
    EXPECT_EQ(Multi()->QueryInflateCoefs(&factor, &value), S_OK);
    // The halo size of 2 is still set, but with no visible layer to surround it adds nothing.
    EXPECT_EQ(value, 0.0);
}

TEST_F(MultilayerQueryTest, BoundsAtAPointPlaceTheLayersWithM) {
    TwoLayers();
    struct Case {
        LONG options;
        bool scaled;  // the caller's transformation: scaling by 2
        Trelmar::DRect bounds;
        size_t multiplied;  // MultiplyTransformation calls
    };
    // At (5, 5), M is the translation by (15, 25) (then the scaling). A
    // simple layer moves its centre by the matrix it gets and keeps its size;
    // with options the layers answer unplaced and M maps their rectangles.
    const Case cases[] = {
        {0, false, {14, 23, 18, 29}, 0}, {2, false, {14, 23, 18, 29}, 1},
        {1, false, {14, 23, 18, 29}, 1}, {0, true, {29, 48, 34, 57}, 0},
        {2, true, {28, 46, 36, 58}, 1},
    };
    // Unscaled, A lies at (16, 25) with size 4 and B at (15, 28) with size 2, together (14, 23,
    // 18, 29). Scaled without options, the centres double to (32, 50) and (30, 56) but the sizes
    // stay, which gives (29, 48, 34, 57). With options, the unplaced rectangles, together (-1, -2,
    // 3, 4), are mapped with their sizes to (28, 46, 36, 58).
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.options << (c.scaled ? " scaled" : ""));
        Multi()->put_MarkerOptions(zoltZKRMarkerOpts(c.options));
        canvas->ClearCalls();
        // Made anew for each case, because the query takes it through a non-const pointer and a
        // change must not reach the next case.
        Trelmar::Transformation2D twice = Trelmar::Transformation2D::Scaling(2, 2);
        Trelmar::DRect r;
        EXPECT_EQ(BoundsAt({5, 5}, c.scaled ? &twice : nullptr, -1, &r), S_OK);
        ExpectRectNear(r, c.bounds);
        // Tells the two ways apart even where the rectangles agree: the canvas matrix is
        // multiplied once when options are set and not at all without them.
        EXPECT_EQ(canvas->CallsOf({"MultiplyTransformation"}).size(), c.multiplied);
        EXPECT_EQ(canvas->CallsOf({"PushGraphicState"}).size(), 1u);
    }
    // One layer; a halo of 1 grows the union.
    Multi()->put_MarkerOptions(zoltZKRMarkerOpts(0));
    Trelmar::DRect r;
    EXPECT_EQ(BoundsAt({5, 5}, nullptr, 1, &r), S_OK);
    // B alone: centre (15, 28) and radius 1.
    ExpectRectNear(r, {14, 27, 16, 29});
    Multi()->put_HaloSize(1);
    Multi()->putref_HaloColor(fill.Get());
    EXPECT_EQ(BoundsAt({5, 5}, nullptr, -1, &r), S_OK);
    ExpectRectNear(r, {13, 22, 19, 30});
}

TEST_F(MultilayerQueryTest, BoundsRefuseALayerPastTheSlotsAndIgnoreANaNPoint) {
    TwoLayers();
    Trelmar::DRect r;
    ExpectReport("RETURN_ERROR");
    // Only slots 0 and 1 are filled, so 5 is past the end, and the rectangle must come back empty.
    EXPECT_EQ(BoundsAt({5, 5}, nullptr, 5, &r), ZKR_E_OUTOFRANGE);
    EXPECT_TRUE(r.IsEmpty());
    // The hook leaves the caller's rectangle as it was.
    Trelmar::DRect kept{0, 0, 1, 1};
    // One NaN coordinate is enough to skip the point, and the query still reports success.
    Trelmar::DPoint nan{kNaN, 5};
    EXPECT_EQ(
        multi->QueryBoundsAtPoint(canvas.Get(), &nan, zoltZKRBoundsType(0), nullptr, -1, &kept),
        S_OK);
    EXPECT_EQ(kept, (Trelmar::DRect{0, 0, 1, 1}));
    // A failed push ends the query with its failure and leaves the canvas tidy.
    canvas->ClearCalls();
    canvas->FailCall("PushGraphicState", 1, E_OUTOFMEMORY);
    EXPECT_EQ(BoundsAt({5, 5}, nullptr, -1, &r), E_OUTOFMEMORY);
    ExpectReport("piCanvas");
    Trelmar::DPoint at{0, 0};
    EXPECT_EQ(Multi()->QueryMarkerBounds(nullptr, &at, zoltZKRBoundsType(0), nullptr, -1, &r),
              E_POINTER);
    ExpectReport("at");
    EXPECT_EQ(
        Multi()->QueryMarkerBounds(canvas.Get(), nullptr, zoltZKRBoundsType(0), nullptr, -1, &r),
        E_POINTER);
    // Covers the calls since ClearCalls. A push that failed must not be popped, or the canvas
    // would lose a state that someone else had pushed.
    EXPECT_THAT(canvas->CallsOf({"PopGraphicState"}), IsEmpty());
}

TEST_F(MultilayerQueryTest, TheBackgroundJoinsTheBoundsOfAllLayersWhereTheMarkerLies) {
    TwoLayers();
    ComPtr<ZKR::ReferenceBackground> background = ZKR::ReferenceBackground::Create();
    background->SetMargins(1, 1, 1, 1);
    Multi()->putref_Background(background.Get());
    // Its rectangle is the layers' plain estimate at (5, 5): (14, 23, 18, 29),
    // grown by the margins.
    Trelmar::DRect r;
    EXPECT_EQ(BoundsAt({5, 5}, nullptr, -1, &r), S_OK);
    ExpectRectNear(r, {13, 22, 19, 30});
    EXPECT_EQ(background->CallsOf({"QueryBounds"}).size(), 1u);
    EXPECT_EQ(canvas->CallsOf({"PushGraphicState"}).front(), "PushGraphicState(1023)");
    // Cleared so that the next check sees only the single-layer query. With slot 0 asked for
    // alone, the background must not be consulted and A's rectangle is the whole answer.
    background->ClearCalls();
    EXPECT_EQ(BoundsAt({5, 5}, nullptr, 0, &r), S_OK);
    ExpectRectNear(r, {14, 23, 18, 27});
    EXPECT_THAT(background->Calls(), IsEmpty());
    // The background's failure must come back unchanged instead of the layers' bounds.
    background->FailCall("QueryBounds", 1, E_ACCESSDENIED);
    EXPECT_EQ(BoundsAt({5, 5}, nullptr, -1, &r), E_ACCESSDENIED);
}

TEST_F(MultilayerQueryTest, AHaloOutlineFollowsEachLayerPathWithItsWidenedCopy) {
    TwoLayers();
    Multi()->put_HaloSize(1.5);
    Multi()->putref_HaloColor(fill.Get());
    ComPtr<IZKRMultiPath> outline = NewMultiPath();
    EXPECT_EQ(Multi()->QueryMarkerOutline(outline.Get(), canvas.Get(), nullptr), S_OK);
    const std::vector<Trelmar::DRect> paths = PathBounds(outline.Get());
    ASSERT_EQ(paths.size(), 4u);
    // A: radius 2 around (11, 20); B: radius 1 around (10, 23); each copy
    // widened by 3 reaches 1.5 further.
    ExpectRectNear(paths[0], {9, 18, 13, 22}, 1e-6);
    // A's edges moved out by 1.5: 9 - 1.5 = 7.5 and 13 + 1.5 = 14.5. The widened copies are held
    // to a looser tolerance than the plain paths.
    ExpectRectNear(paths[1], {7.5, 16.5, 14.5, 23.5}, 0.05);
    ExpectRectNear(paths[2], {9, 22, 11, 24}, 1e-6);
    ExpectRectNear(paths[3], {7.5, 20.5, 12.5, 25.5}, 0.05);
    ExpectReport("piOutlinePath");
    EXPECT_EQ(Multi()->QueryMarkerOutline(nullptr, canvas.Get(), nullptr), E_POINTER);
}

TEST_F(MultilayerQueryTest, AnInformationCanvasGetsTheOutlinePlacedAndTheOptionsStay) {
    TwoLayers();
    Multi()->put_MarkerOptions(zoltZKRMarkerOpts(2));
    struct Case {
        LONG deviceKind;
        Trelmar::DRect first;  // layer A's path
    };
    // With 0x4000 the marker's offset is part of the path: (1, 0) + (10, 20) = (11, 20), with
    // radius 2. With 0 the same layer comes back around its own centre, (1, 0).
    const Case cases[] = {{0x4000, {9, 18, 13, 22}}, {0, {-1, -2, 3, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceKind);
        canvas->DeviceSettings().deviceKind = c.deviceKind;
        ComPtr<IZKRMultiPath> outline = NewMultiPath();
        EXPECT_EQ(Multi()->QueryMarkerOutline(outline.Get(), canvas.Get(), nullptr), S_OK);
        const std::vector<Trelmar::DRect> paths = PathBounds(outline.Get());
        ASSERT_EQ(paths.size(), 2u);
        ExpectRectNear(paths[0], c.first, 1e-6);
        // Read after each query, and again after the failures below, so an option changed during a
        // query and not put back would show.
        EXPECT_EQ(multi->MarkerOptions(), 2);
    }
    // A failing layer ends the outline with its failure; the options stay.
    ComPtr<ContentDouble> content;
    ComPtr<ZKR::ZKRMarkerSymbol> failing = Recording(&content);
    content->failures["QueryOutline"] = E_ABORT;
    // Takes the third slot, so the failure comes from a layer behind two that work.
    AddLayer(Unk(failing.Get()));
    for (const LONG kind : {0x4000, 0}) {
        canvas->DeviceSettings().deviceKind = kind;
        ComPtr<IZKRMultiPath> outline = NewMultiPath();
        EXPECT_EQ(Multi()->QueryMarkerOutline(outline.Get(), canvas.Get(), nullptr), E_ABORT);
        EXPECT_EQ(multi->MarkerOptions(), 2);
    }
}

TEST_F(MultilayerQueryTest, TheHitTestAsksOnlyTheEnabledLayers) {
    // The marker without offsets: its local coordinates are the chain's.
    a = Simple(4, 1, 0);
    b = Simple(2, 0, 3);
    b->put_Enabled(VARIANT_FALSE);
    AddLayer(Unk(a.Get()));
    AddLayer(Unk(b.Get()));
    // The position under test goes in through PlaceHitTest, while the two points passed to the
    // query stay at (0, 0). Only the placed position and the layer number vary between calls.
    auto hitAt = [&](Trelmar::DPoint position, LONG layer, SHORT* hit) {
        PlaceHitTest(position, 0.0);
        Trelmar::DPoint point{0, 0};
        Trelmar::DPoint at{0, 0};
        return Multi()->HitTestMarker(&point, 0.0, canvas.Get(), &at, nullptr, layer, hit);
    };
    SHORT hit = 7;
    // (0, 3) is B's centre and 3.2 away from A's.
    EXPECT_EQ(hitAt({0, 3}, -1, &hit), S_OK);
    // A has radius 2, so 3.2 is a miss, and B must not be asked while it is disabled.
    EXPECT_EQ(hit, VARIANT_FALSE);
    b->put_Enabled(VARIANT_TRUE);
    EXPECT_EQ(hitAt({0, 3}, -1, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_EQ(hitAt({0, 3}, 0, &hit), S_OK);
    // Asking slot 0 alone misses, although B is enabled now and lies right there.
    EXPECT_EQ(hit, VARIANT_FALSE);
    // (2, 0) is 1 away from A's centre, inside its radius of 2.
    EXPECT_EQ(hitAt({2, 0}, 0, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // The two layers fill slots 0 and 1, so 2 is the first number past the end.
    EXPECT_EQ(hitAt({0, 3}, 2, &hit), ZKR_E_OUTOFRANGE);

    // Null arguments are refused before anything is pushed.
    canvas->ClearCalls();
    Trelmar::DPoint point{0, 0};
    ExpectReport("at");
    EXPECT_EQ(Multi()->HitTestMarker(&point, 0, canvas.Get(), nullptr, nullptr, -1, &hit),
              E_POINTER);
    ExpectReport("pbHit");
    EXPECT_EQ(Multi()->HitTestMarker(&point, 0, canvas.Get(), &point, nullptr, -1, nullptr),
              E_POINTER);
    ExpectReport("piCanvas");
    EXPECT_EQ(Multi()->HitTestMarker(&point, 0, nullptr, &point, nullptr, -1, &hit), E_POINTER);
    ExpectReport("at");
    SHORT result = 0;
    // The test shape and the point are both null here, and the report must name the point.
    EXPECT_EQ(
        Multi()->IntersectTestMarker(nullptr, 0, canvas.Get(), nullptr, nullptr, -1, 0, &result),
        E_POINTER);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(MultilayerQueryTest, AnIntersectionTestStopsAtTheFirstLayerThatDecides) {
    struct Case {
        SHORT option;
        Trelmar::DRect test;
        SHORT answer;
    };
    // Layers: small (size 2), large (size 40), both at the origin, then a
    // recording one that must not be asked. Option 0: does the test meet the
    // layer; option TRUE: does it contain it.
    const Case cases[] = {
        {VARIANT_FALSE, {8, -1, 10, 1}, VARIANT_TRUE},
        {VARIANT_TRUE, {-5, -5, 5, 5}, VARIANT_FALSE},
    };
    // In the first case the box begins at x = 8, outside the small layer's radius of 1 but inside
    // the large one's 20. The small layer's false equals the option, so the search goes on; the
    // large one's true differs and ends it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // A new marker per case keeps the slots of the previous case out of the answer.
        multi = Fresh();
        a = Simple(2, 0, 0);
        b = Simple(40, 0, 0);
        ComPtr<ContentDouble> content;
        ComPtr<ZKR::ZKRMarkerSymbol> last = Recording(&content);
        // The small one agrees with the option, the large one decides.
        AddLayer(Unk(a.Get()));
        AddLayer(Unk(b.Get()));
        AddLayer(Unk(last.Get()));
        ComPtr<IFiguronWrapper> test = Square(c.test);
        PlaceIntersectionTest(test.Get(), 0.0);
        Trelmar::DPoint at{0, 0};
        SHORT result = 7;
        EXPECT_EQ(Multi()->IntersectTestMarker(test.Get(), 0.0, canvas.Get(), &at, nullptr, -1,
                                               c.option, &result),
                  S_OK);
        EXPECT_EQ(result, c.answer);
        // The empty log shows that the search ended before the third slot.
        EXPECT_THAT(content->log, IsEmpty());
    }
    // No layer slot: the flag stays as it was.
    multi = Fresh();
    ComPtr<IFiguronWrapper> test = Square({-1, -1, 1, 1});
    Trelmar::DPoint at{0, 0};
    SHORT result = 7;
    EXPECT_EQ(Multi()->IntersectTestMarker(test.Get(), 0.0, canvas.Get(), &at, nullptr, -1,
                                           VARIANT_TRUE, &result),
              S_OK);
    // Success without a layer writes no answer, so a caller that reads the flag must set it
    // beforehand.
    EXPECT_EQ(result, 7);
    ExpectReport("RETURN_ERROR");
    // With no slots at all, even layer 0 is out of range.
    EXPECT_EQ(Multi()->IntersectTestMarker(test.Get(), 0.0, canvas.Get(), &at, nullptr, 0,
                                           VARIANT_TRUE, &result),
              ZKR_E_OUTOFRANGE);
}

TEST_F(MultilayerQueryTest, ASnapAnswersTheLastLayersResult) {
    ComPtr<zolt::test::SnapSystemDouble> snap = zolt::test::SnapSystemDouble::Create();
    a = Simple(10, 1, 0);
    b = Simple(10, 0, 0);
    ComPtr<ZKR::ZKRSimpleMarkerSymbol> c = Simple(10, 0, 0);
    AddLayer(Unk(a.Get()));
    AddLayer(Unk(b.Get()));
    AddLayer(Unk(c.Get()));
    // The marker is 10 by 10 and has no offset: M moves to the point.
    Trelmar::DPoint at{10, 10};
    SHORT snapped = VARIANT_FALSE;
    // The flag is true because a layer snapped, while the HRESULT is the last layer's S_FALSE. The
    // two can disagree, so one cannot stand in for the other.
    EXPECT_EQ(Multi()->VisualSnapMarker(snap.Get(), &at, 2.0, 1, nullptr, -1, &snapped), S_FALSE);
    EXPECT_EQ(snapped, VARIANT_TRUE);
    ASSERT_EQ(snap->Objects().size(), 1u);
    // The one object is A's centre, (10, 10) + (1, 0). The other two layers, both centred on (10,
    // 10), add none.
    EXPECT_TRUE(snap->Objects()[0].point == Trelmar::DPoint(11, 10));
    // One layer: its own answer; past the slots: out of range.
    snapped = VARIANT_FALSE;
    EXPECT_EQ(Multi()->VisualSnapMarker(snap.Get(), &at, 2.0, 1, nullptr, 0, &snapped), S_OK);
    EXPECT_EQ(Multi()->VisualSnapMarker(snap.Get(), &at, 2.0, 1, nullptr, 3, &snapped),
              ZKR_E_OUTOFRANGE);
    multi->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(Multi()->VisualSnapMarker(snap.Get(), &at, 2.0, 1, nullptr, -1, &snapped), S_FALSE);
    // One object comes from the first query and one from the query for slot 0; the out-of-range
    // and the disabled calls add none.
    EXPECT_EQ(snap->Objects().size(), 2u);
}

TEST_F(MultilayerQueryTest, AMarkerReachedThroughItsOwnLayerEndsEveryQueryAtTheBound) {
    a = Simple(4, 0, 0);
    AddLayer(Unk(a.Get()));
    // Slot 0 holds an ordinary layer and slot 1 the marker itself, so a query meets a working
    // layer before it meets the loop.
    AddLayer(Unk(multi.Get()));
    Trelmar::DRect r;
    Trelmar::Transformation2D rt;
    Trelmar::DPoint at{0, 0};
    SHORT flag = 0;
    ComPtr<IFiguronWrapper> test = Square({-1, -1, 1, 1});
    ComPtr<IZKRMultiPath> outline = NewMultiPath();
    ComPtr<zolt::test::SnapSystemDouble> snap = zolt::test::SnapSystemDouble::Create();
    // The hit and intersection entries place their test just before their own query, so neither
    // depends on what ran earlier. The entries can share the result variables because only the
    // HRESULT is checked.
    const std::function<HRESULT()> queries[] = {
        [&] { return Multi()->QueryBoundsEstimate(zoltZKRBoundEstimate(0), &r, &rt); },
        [&] {
            return BoundsAt({0, 0}, nullptr, -1, &r);
        },
        [&] { return Multi()->QueryMarkerOutline(outline.Get(), canvas.Get(), nullptr); },
        [&] {
            // (50, 50) is far outside A's radius of 2, so A gives no hit and the test goes on to
            // the marker's own slot.
            PlaceHitTest({50, 50}, 0.0);
            return Multi()->HitTestMarker(&at, 0, canvas.Get(), &at, nullptr, -1, &flag);
        },
        [&] {
            PlaceIntersectionTest(test.Get(), 0.0);
            return Multi()->IntersectTestMarker(test.Get(), 0, canvas.Get(), &at, nullptr, -1,
                                                VARIANT_TRUE, &flag);
        },
        [&] { return Multi()->VisualSnapMarker(snap.Get(), &at, 1, 0, nullptr, -1, &flag); },
    };
    int n = 0;
    for (const auto& query : queries) {
        // The traced number is the position in the array, from 0 for the estimate to 5 for the
        // snap, and names the query that failed.
        SCOPED_TRACE(n++);
        ExpectReport("nesting depth");
        EXPECT_EQ(query(), E_FAIL);
        // The failure passes back through the nested levels, and the states pushed on the way down
        // must have been popped again.
        EXPECT_THAT(canvas->BracketProblems(), IsEmpty());
    }
}

}  // namespace
}  // namespace ZKRTest
