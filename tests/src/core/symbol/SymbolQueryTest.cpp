// The symbol base's hit test, bounds and outline queries.
#include "SymbolTestSupport.h"
#include "host/HostEnvelope.h"
#include "host/HostMultiPart.h"
#include "host/HostPoint.h"

namespace ZKRTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A host geometry that cannot give its envelope.
class HostWithoutEnvelope final
    : public ZKR::HostGeometryObject<HostWithoutEnvelope, zoltGeometryPolyline, IGeometry> {
public:
    // This box holds the point the test uses, so the miss expected there has to come from
    // get_Envelope failing and not from the geometry's position.
    Trelmar::DRect Bounds() const { return {0, 0, 1, 1}; }
    HRESULT Call8() override { return S_OK; }
    HRESULT get_Envelope(IHostEnvelope** envelope) override {
        *envelope = nullptr;
        return E_FAIL;
    }
};

class SymbolQueryTest : public SymbolTest {
protected:
    // The point is taken by value so that callers can write it in braces. The entry itself needs
    // an address, which the local copy provides.
    HRESULT HitTest(Trelmar::DPoint point, double tolerance, IUnknown* geometry, SHORT* hit) {
        return Symbol()->HitTest(&point, tolerance, canvas.Get(), geometry, 0, hit);
    }
    // Hooks that hit when the geometry (or marker point) is the given one.
    void HitWhen(std::function<bool(const HookCall&)> hits) {
        // Unlike a containment test, a miss here leaves the word alone. A 0 seen after a miss was
        // therefore written by the symbol, not by this script.
        symbol->script = [hits](const HookCall& c, SHORT* word) {
            if (word && hits(c)) {
                *word = VARIANT_TRUE;
                return S_OK;
            }
            return S_FALSE;
        };
    }
};

// The answers of the three query entries, case by case.
TEST_F(SymbolQueryTest, ResultCodesOfTheQueryEntries) {
    // One geometry with the code each of the three queries must give for it. `boundsEmpty` says
    // whether the rectangle comes back empty, and a row names it just where it does not.
    struct Row {
        const char* what;
        ComPtr<IUnknown> geometry;
        bool disabled;
        HRESULT hit;
        HRESULT bounds;
        HRESULT outline;
        bool boundsEmpty = true;
    };
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 10}});
    const Row rows[] = {
        {"disabled symbol", ComPtr<IUnknown>(path.Get()), true, S_FALSE, S_OK, S_OK},
        {"host geometry with an empty envelope", ComPtr<IUnknown>(Unk(ZKR::HostPolyline::Create())),
         false, S_FALSE, S_OK, S_OK},
        // Two points make no ring: the conversion gives nothing.
        {"conversion gives nothing",
         ComPtr<IUnknown>(Unk(ZKR::HostPolygon::Create({{{0, 0}, {10, 10}}}))), false, S_FALSE,
         S_OK, S_OK},
        {"enumerator runs to its end", ComPtr<IUnknown>(Enumerate({AsGeometry(path)}).Get()), false,
         S_FALSE, S_FALSE, S_OK, false},
        {"other object", ComPtr<IUnknown>(Unk(ZKR::ReferenceGeometricEffect::Create())), false,
         ZKR_E_UNSUPPORTEDGEOMETRY, ZKR_E_UNSUPPORTEDGEOMETRY, ZKR_E_UNSUPPORTEDGEOMETRY},
    };
    ComPtr<IZKRMultiPath> outline = MakeMultiPath({});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one symbol, so the flag is set both ways each time. Without that, the
        // first row would leave it disabled for the rest.
        Symbol()->put_Enabled(row.disabled ? 0 : -1);
        SHORT hit = 7;
        EXPECT_EQ(HitTest({5, 5}, 1.0, row.geometry.Get(), &hit), row.hit);
        EXPECT_EQ(hit, 0);
        // The rectangle starts non-empty, so finding it empty afterwards shows that the query
        // cleared it, also where it answers with an error.
        Trelmar::DRect bounds(1, 2, 3, 4);
        EXPECT_EQ(Symbol()->QueryBounds(canvas.Get(), row.geometry.Get(), zoltZKRBoundsType{}, 0,
                                        &bounds),
                  row.bounds);
        EXPECT_EQ(bounds.IsEmpty(), row.boundsEmpty);
        // The enumerator was walked by the two queries before: Reset only for bounds.
        if (ComPtr<IZKRGeometryEnumerator> e = QueryAs<IZKRGeometryEnumerator>(row.geometry.Get()))
            e->Reset();
        // For the enumerator row this must be S_OK although QueryBounds answers S_FALSE for the
        // same object. Callers cannot read one query's codes by the other's rules.
        EXPECT_EQ(Symbol()->QueryOutline(outline.Get(), canvas.Get(), row.geometry.Get(), nullptr),
                  row.outline);
    }
}

TEST_F(SymbolQueryTest, ArgumentChecks) {
    // There is one report for each of the six calls below, listed in the order of those calls.
    // QueryOutline differs from the others in checking its canvas separately.
    ExpectReport("pPoint && piCanvas && piSymbolGeometry");
    ExpectReport("pbYesNo");
    ExpectReport("piCanvas && piSymbolGeometry");
    ExpectReport("pRect");
    ExpectReport("piOutlinePath && piSymbolGeometry");
    ExpectReport("piCanvas");
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {1, 1}});
    SHORT hit = 7;
    Trelmar::DPoint p(0, 0);
    // `hit` goes in as 7 although the canvas is null: even a call refused for a bad argument has
    // to leave a defined result.
    EXPECT_EQ(Symbol()->HitTest(&p, 0, nullptr, path.Get(), 0, &hit), E_POINTER);
    EXPECT_EQ(hit, 0) << "the result is cleared first";
    EXPECT_EQ(Symbol()->HitTest(&p, 0, canvas.Get(), path.Get(), 0, nullptr), E_POINTER);
    Trelmar::DRect bounds;
    EXPECT_EQ(Symbol()->QueryBounds(canvas.Get(), nullptr, zoltZKRBoundsType{}, 0, &bounds),
              E_POINTER);
    EXPECT_EQ(Symbol()->QueryBounds(canvas.Get(), path.Get(), zoltZKRBoundsType{}, 0, nullptr),
              E_POINTER);
    EXPECT_EQ(Symbol()->QueryOutline(nullptr, canvas.Get(), path.Get(), nullptr), E_POINTER);
    ComPtr<IZKRMultiPath> outline = MakeMultiPath({});
    EXPECT_EQ(Symbol()->QueryOutline(outline.Get(), nullptr, path.Get(), nullptr), E_POINTER);
}

TEST_F(SymbolQueryTest, HostGeometryIsRejectedByItsGrownEnvelopeBeforeConversion) {
    // With tolerance 1.0 the margin is 3 on each side. x = 13.5 is past the right edge at 13,
    // while (13, 3) is exactly the corner.
    symbol->ownValue = 2.0;
    ComPtr<ZKR::HostPolyline> host = ZKR::HostPolyline::Create({{{0, 0}, {10, 0}}});
    SHORT hit = 0;
    // Grown by value + tolerance: (-3 -3 13 3).
    EXPECT_EQ(HitTest({13.5, 0}, 1.0, Unk(host), &hit), S_FALSE);
    EXPECT_THAT(canvas->CallsOf({"get_Engine"}), IsEmpty()) << "nothing was converted";
    EXPECT_THAT(symbol->CallsOf("HitTestPathImpl"), IsEmpty());

    HitWhen([](const HookCall&) { return true; });
    EXPECT_EQ(HitTest({13, 3}, 1.0, Unk(host), &hit), S_OK) << "the edge counts as inside";
    EXPECT_EQ(hit, VARIANT_TRUE);
    ASSERT_EQ(symbol->CallsOf("HitTestPathImpl").size(), 1u);
    // The hook gets the caller's tolerance as given. The symbol's value went into the envelope
    // check and is not added here.
    EXPECT_EQ(symbol->CallsOf("HitTestPathImpl")[0].tolerance, 1.0);
}

TEST_F(SymbolQueryTest, HostEnvelopesAreReadInOrderAndAMissingOneIsReported) {
    HitWhen([](const HookCall&) { return true; });
    // The corners are given the wrong way round. Unless they are put in order, (5, 5) would fall
    // outside and no hook would run. The envelope reaches the symbol as a path.
    ComPtr<ZKR::HostEnvelope> inverted = ZKR::HostEnvelope::Create(10, 10, 0, 0);
    SHORT hit = 0;
    EXPECT_EQ(HitTest({5, 5}, 0.0, Unk(inverted), &hit), S_OK);
    ASSERT_EQ(symbol->CallsOf("HitTestPathImpl").size(), 1u);
    EXPECT_EQ(symbol->CallsOf("HitTestPathImpl")[0].bounds, Trelmar::DRect(0, 0, 10, 10));

    ExpectReport("ipEnv");
    // The script still claims a hit for whatever it is shown, and `hit` is still set from the call
    // before. Both have to be overcome for the 0 below.
    ComPtr<HostWithoutEnvelope> blind = MakeComObject<HostWithoutEnvelope>();
    EXPECT_EQ(HitTest({0, 0}, 1.0, Unk(blind), &hit), S_FALSE);
    EXPECT_EQ(hit, 0);
}

TEST_F(SymbolQueryTest, HostGeometryIsConvertedClippedByValueAndTolerance) {
    // Visible (0 0 100 100) moved out by value + tolerance (no factor), back in world units.
    canvas->Transformations().local = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->SetVisibleBounds({0, 0, 100, 100});
    symbol->ownFactor = 3.0;
    symbol->ownValue = 4.0;
    ComPtr<ZKR::HostPolyline> host = ZKR::HostPolyline::Create({{{0, 1}, {500, 1}}});
    SHORT hit = 0;
    // The line at y = 1 lies at y = 2 on the device, so this point passes the envelope check and
    // conversion takes place. No hook is scripted to hit, as just the converted bounds matter.
    EXPECT_EQ(HitTest({10, 2}, 1.0, Unk(host), &hit), S_FALSE);
    ASSERT_EQ(symbol->CallsOf("HitTestPathImpl").size(), 1u);
    // The visible area grown by 4 + 1 = 5 ends at 105 on the device, which is 105 / 2 = 52.5 in
    // world units. The line is cut there instead of running on to 500.
    EXPECT_EQ(symbol->CallsOf("HitTestPathImpl")[0].bounds, Trelmar::DRect(0, 1, 52.5, 1));
}

TEST_F(SymbolQueryTest, EnumeratorStopsAtTheFirstHit) {
    ComPtr<IZKRPath> a = MakePath({{0, 0}, {1, 0}});
    ComPtr<IZKRPath> b = MakePath({{0, 0}, {2, 0}});
    ComPtr<IZKRPath> c = MakePath({{0, 0}, {3, 0}});
    // COM objects are compared through their IUnknown pointer. The temporary drops its reference
    // at once, so the raw pointer stays valid only because `b` lives until the end of the test.
    IUnknown* second = QueryAs<IUnknown>(b.Get()).Get();
    HitWhen([second](const HookCall& call) { return call.geometry == second; });
    SHORT hit = 0;
    EXPECT_EQ(
        HitTest({0, 0}, 1.0, Enumerate({AsGeometry(a), AsGeometry(b), AsGeometry(c)}).Get(), &hit),
        S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // `a` was tried and missed, `b` hit, and `c` was not asked.
    EXPECT_EQ(symbol->CallsOf("HitTestPathImpl").size(), 2u);
}

TEST_F(SymbolQueryTest, MultipathIsRejectedByItsBoundsGrownWithoutTheTolerance) {
    symbol->ownValue = 1.0;
    ComPtr<IZKRMultiPath> multiPath =
        MakeMultiPath({MakePath({{0, 0}, {10, 0}}), MakePath({{0, 0}, {0, 1}})});
    SHORT hit = 0;
    // Bounds (0 0 10 1) grown by the value alone reach y = 2.
    EXPECT_EQ(HitTest({5, 2.5}, 5.0, multiPath.Get(), &hit), S_FALSE);
    EXPECT_THAT(symbol->CallsOf("HitTestPathImpl"), IsEmpty());

    // Inside: the paths are tried until one hits; the last hook's code is the answer.
    int tried = 0;
    // Hooks other than the path hit test succeed without being counted, so `tried` holds the
    // number of paths visited. Both miss, which forces the walk through the whole multipath.
    symbol->script = [&](const HookCall& c, SHORT* word) {
        if (c.hook != "HitTestPathImpl")
            return S_OK;
        ++tried;
        *word = VARIANT_FALSE;
        return S_FALSE;
    };
    EXPECT_EQ(HitTest({5, 0.5}, 5.0, multiPath.Get(), &hit), S_FALSE);
    EXPECT_EQ(tried, 2);
    // A hook's failure code must reach the caller as it is and not be flattened into a miss.
    symbol->script = [](const HookCall&, SHORT*) { return E_ACCESSDENIED; };
    EXPECT_EQ(HitTest({5, 0.5}, 5.0, multiPath.Get(), &hit), E_ACCESSDENIED);
}

TEST_F(SymbolQueryTest, MultipointTestsOnlyMarkersNearThePoint) {
    canvas->Transformations().local = Trelmar::Transformation2D::Scaling(2, 2);
    symbol->ownValue = 1.0;
    ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{0, 0}, {10, 0}, {50, 50}});
    HitWhen([](const HookCall&) { return true; });
    SHORT hit = 0;
    // Device point (20, 0): the search box (18 -2 22 2) holds only the second marker.
    EXPECT_EQ(HitTest({20, 0}, 1.0, points.Get(), &hit), S_OK);
    const std::vector<HookCall> tested = symbol->CallsOf("HitTestPointImpl");
    ASSERT_EQ(tested.size(), 1u);
    // Two spaces meet in this call: the marker is given in its own coordinates, (10, 0), while the
    // tested point stays in device space, (20, 0).
    EXPECT_EQ(tested[0].markerPoint, Trelmar::DPoint(10, 0)) << "the marker's own point";
    EXPECT_TRUE(tested[0].hasTransform && tested[0].transform.IsIdentity());
    EXPECT_EQ(tested[0].point, Trelmar::DPoint(20, 0));

    symbol->calls.clear();
    // The markers' device bounds end at (100, 100), and the small margin does not bring them near
    // 300. The multipoint is dropped as a whole.
    EXPECT_EQ(HitTest({300, 300}, 1.0, points.Get(), &hit), S_FALSE);
    EXPECT_THAT(symbol->CallsOf("HitTestPointImpl"), IsEmpty()) << "outside the grown bounds";
}

TEST_F(SymbolQueryTest, HitTestThroughTheEffect) {
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    effect->SetOffset(0, 10);
    canvas->Transformations().local = Trelmar::Transformation2D::Translation(5, 0);
    canvas->SetTolerance(0.25);
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 0}});
    HitWhen([](const HookCall&) { return true; });
    SHORT hit = 0;
    // The path (0 0 10 0) is moved by the canvas to (5 0 15 0) and by the effect to (5 10 15 10),
    // so the point (10, 10) lies on the result.
    EXPECT_EQ(HitTest({10, 10}, 3.0, path.Get(), &hit), S_OK);
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    EXPECT_EQ(effect->ApplyCalls()[0].bounds, Trelmar::DRect(5, 0, 15, 0));
    // The effect works with the canvas's tolerance, the hook with the caller's. The values 0.25
    // and 3.0 differ so that a mix-up shows.
    EXPECT_EQ(effect->ApplyCalls()[0].tolerance, 0.25);
    const std::vector<HookCall> tested = symbol->CallsOf("HitTestPathImpl");
    ASSERT_EQ(tested.size(), 1u);
    EXPECT_EQ(tested[0].tolerance, 3.0) << "the caller's tolerance, not the canvas's";
    EXPECT_EQ(tested[0].bounds, Trelmar::DRect(5, 10, 15, 10));
    EXPECT_TRUE(tested[0].canvasTransform.IsIdentity());
    // The order matters: the state is saved before the transformation is reset, and restored after
    // the hook ran, so the caller's translation survives the query.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "ResetTransformation", "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "ResetTransformation", "PopGraphicState"));

    // Under the identity nothing is pushed; an effect without output hits nothing.
    canvas->Transformations().local = Trelmar::Transformation2D();
    // Drops the push recorded by the first part, which would otherwise spoil the final check that
    // none took place.
    canvas->ClearCalls();
    effect->ScriptApply(S_OK);
    EXPECT_EQ(HitTest({10, 10}, 3.0, path.Get(), &hit), S_FALSE);
    EXPECT_EQ(hit, 0);
    // An effect that fails with E_INVALIDARG counts as one that gave nothing: the caller sees a
    // miss, not the error.
    effect->ScriptApply(E_INVALIDARG);
    EXPECT_EQ(HitTest({10, 10}, 3.0, path.Get(), &hit), S_FALSE);
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState"}), IsEmpty());
}

TEST_F(SymbolQueryTest, MultipointBoundsRepeatTheFirstMarkersBounds) {
    ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{0, 0}, {10, 0}, {10, 5}});
    Trelmar::DRect bounds;
    EXPECT_EQ(Symbol()->QueryBounds(canvas.Get(), points.Get(), zoltZKRBoundsType{}, 0, &bounds),
              S_OK);
    // The first marker's box (-1 -1 1 1) is moved to the other points, giving (9 -1 11 1) and (9 4
    // 11 6). Their union is this rectangle, reached with a single hook call.
    EXPECT_EQ(bounds, Trelmar::DRect(-1, -1, 11, 6));
    const std::vector<HookCall> asked = symbol->CallsOf("QueryBoundsAtPoint");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].markerPoint, Trelmar::DPoint(0, 0));
    EXPECT_TRUE(asked[0].hasTransform && asked[0].transform.IsIdentity());

    symbol->boundsScript = [](const HookCall&, Trelmar::DRect* r) {
        r->SetEmpty();
        return S_OK;
    };
    EXPECT_EQ(Symbol()->QueryBounds(canvas.Get(), points.Get(), zoltZKRBoundsType{}, 0, &bounds),
              S_OK);
    EXPECT_TRUE(bounds.IsEmpty()) << "an empty first marker gives nothing for any point";
}

TEST_F(SymbolQueryTest, BoundsOfAnEnumeratorAreUnitedFromItsStart) {
    ComPtr<IZKRPath> a = MakePath({{0, 0}, {1, 1}});
    ComPtr<IZKRPath> b = MakePath({{5, 5}, {6, 7}});
    ComPtr<IZKRGeometryEnumerator> all = Enumerate({AsGeometry(a), AsGeometry(b)});
    ComPtr<IZKRGeometry> skipped;
    VARIANT_BOOL fetched = VARIANT_FALSE;
    // Moves the enumerator past `a` beforehand. The query has to rewind it, or the bounds would be
    // those of `b` alone, (5 5 6 7).
    all->Next(skipped.Put(), &fetched);
    Trelmar::DRect bounds;
    EXPECT_EQ(Symbol()->QueryBounds(canvas.Get(), all.Get(), zoltZKRBoundsType{}, 0, &bounds),
              S_FALSE);
    // S_FALSE is the code for reaching the end of the walk, not a sign of missing bounds. The
    // rectangle is valid and joins both paths.
    EXPECT_EQ(bounds, Trelmar::DRect(0, 0, 6, 7));

    // A failing geometry ends the walk with its code.
    ComPtr<IZKRGeometry> odd(MakeComObject<UnsupportedKindGeometry>().Get());
    // `a` comes first, so the refusal arrives after one geometry was measured without trouble.
    EXPECT_EQ(Symbol()->QueryBounds(canvas.Get(), Enumerate({AsGeometry(a), odd}).Get(),
                                    zoltZKRBoundsType{}, 0, &bounds),
              ZKR_E_UNSUPPORTEDGEOMETRY);
}

TEST_F(SymbolQueryTest, MultipathBoundsFailureLeavesTheRectangleAsItWas) {
    ComPtr<IZKRMultiPath> multiPath =
        MakeMultiPath({MakePath({{0, 0}, {1, 1}}), MakePath({{5, 5}, {6, 6}})});
    int asked = 0;
    // The second path fails only after its rectangle has been written, and the first one
    // succeeded. Neither of these partial results may show up in the caller's rectangle.
    symbol->boundsScript = [&](const HookCall& c, Trelmar::DRect* r) {
        ++asked;
        *r = c.bounds;
        return asked == 2 ? E_ACCESSDENIED : S_OK;
    };
    Trelmar::DRect bounds;
    EXPECT_EQ(Symbol()->QueryBounds(canvas.Get(), multiPath.Get(), zoltZKRBoundsType{}, 0, &bounds),
              E_ACCESSDENIED);
    EXPECT_TRUE(bounds.IsEmpty());
}

TEST_F(SymbolQueryTest, BoundsThroughTheEffectAreMeasuredInDeviceSpace) {
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    effect->SetOffset(1, 0);
    canvas->Transformations().local = Trelmar::Transformation2D::Scaling(2, 2);
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 5}});
    Trelmar::DRect bounds;
    EXPECT_EQ(Symbol()->QueryBounds(canvas.Get(), path.Get(), zoltZKRBoundsType{}, 0, &bounds),
              S_OK);
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    EXPECT_FALSE(effect->ApplyCalls()[0].clip) << "bounds are filtered without a clip";
    // The path is doubled to (0 0 20 10) first and then moved by the effect's offset of 1.
    // Applying the effect in world units would give (2 0 22 10).
    EXPECT_EQ(bounds, Trelmar::DRect(1, 0, 21, 10));
    EXPECT_EQ(canvas->CallsOf({"PushGraphicState"}).size(), 1u);
}

TEST_F(SymbolQueryTest, OutlineAppliesTheCallersTransformationToACopyOnly) {
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 0}});
    ComPtr<IZKRMultiPath> outline = MakeMultiPath({});
    Trelmar::Transformation2D identity;
    EXPECT_EQ(Symbol()->QueryOutline(outline.Get(), canvas.Get(), path.Get(), &identity), S_OK);
    ASSERT_EQ(symbol->CallsOf("QueryZKRPathOutline").size(), 1u);
    // Comparing object identity, not coordinates, shows that the hook was given the caller's own
    // path.
    EXPECT_EQ(symbol->CallsOf("QueryZKRPathOutline")[0].geometry,
              QueryAs<IUnknown>(path.Get()).Get())
        << "an identity transformation copies nothing";

    symbol->calls.clear();
    // A canvas translation that must not show in the result. If it were applied too, the path
    // would lie at (7 10 17 10).
    canvas->Transformations().local = Trelmar::Transformation2D::Translation(7, 7);
    Trelmar::Transformation2D shift = Trelmar::Transformation2D::Translation(0, 3);
    EXPECT_EQ(Symbol()->QueryOutline(outline.Get(), canvas.Get(), path.Get(), &shift), S_OK);
    const std::vector<HookCall> asked = symbol->CallsOf("QueryZKRPathOutline");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].bounds, Trelmar::DRect(0, 3, 10, 3)) << "the canvas's is not applied";
    // The shift is already in the copied points, so the hook gets the identity. Passing the shift
    // along again would put the path at y = 6.
    EXPECT_TRUE(asked[0].hasTransform && asked[0].transform.IsIdentity());
    EXPECT_TRUE(asked[0].canvasTransform.IsIdentity());
    // Measured after the query: the caller's path must still lie at y = 0, because the shift went
    // into the copy.
    Trelmar::DRect original;
    path->QueryBounds(&original);
    EXPECT_EQ(original, Trelmar::DRect(0, 0, 10, 0));
    // The canvas state is changed for the hook's sake alone, so the push needs its matching pop
    // before the query returns.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "PopGraphicState"));
}

TEST_F(SymbolQueryTest, OutlineOfMultipointsAndThroughTheEffect) {
    ComPtr<IZKRMultiPath> outline = MakeMultiPath({});
    ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{0, 0}, {4, 4}});
    EXPECT_EQ(Symbol()->QueryOutline(outline.Get(), canvas.Get(), points.Get(), nullptr), S_OK);
    const std::vector<HookCall> asked = symbol->CallsOf("QueryOutlineAtPoint");
    // Bounds ask for the first marker and reuse the answer, but an outline needs a hook call for
    // each point. The paths collect in the same outline, one per marker.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].markerPoint, Trelmar::DPoint(4, 4));
    LONG count = 0;
    outline->get_PathCount(&count);
    EXPECT_EQ(count, 2);

    AttachEffect()->SetSquareHalfSize(1.0);
    symbol->calls.clear();
    // The outline is complete even though the code is S_FALSE. With an effect attached the symbol
    // walks an enumerator, and its end code comes through.
    EXPECT_EQ(Symbol()->QueryOutline(outline.Get(), canvas.Get(), points.Get(), nullptr), S_FALSE)
        << "a walk of the effect's output to its end";
    // The effect turns each point into a square, so the path hook is called here and no longer the
    // one for points.
    EXPECT_EQ(symbol->CallsOf("QueryZKRPathOutline").size(), 2u) << "one square per point";
}

}  // namespace
}  // namespace ZKRTest
