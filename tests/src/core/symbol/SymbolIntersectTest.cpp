// The symbol base's intersection test: the in/out result word, the box
// rejections, the walks for option 0 and non-zero.
#include "SymbolTestSupport.h"
#include "host/HostMultiPart.h"

namespace ZKRTest {
namespace {

using ::testing::IsEmpty;

// A test geometry from any wrapper implementation: only its envelope is read.
class EnvelopeWrapper final : public ComObject<EnvelopeWrapper, IFiguronWrapper> {
public:
    // Tests pick the box on construction, and it stays fixed. To test another box they replace the
    // fixture's `test` object.
    explicit EnvelopeWrapper(Trelmar::DRect envelope) : m_envelope(envelope) {}

    HRESULT CreateFrom(IZKRGeometry*, VARIANT_BOOL, double) override { return E_NOTIMPL; }
    HRESULT Accelerate() override { return E_NOTIMPL; }
    HRESULT Disjoint(IFiguronWrapper*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT Contains(IFiguronWrapper*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // The sole method that succeeds. The exact tests such as Disjoint and Contains refuse, so the
    // outcomes below rest on this box and on the scripted hooks.
    HRESULT QueryEnvelope(Trelmar::DRect* envelope) override {
        *envelope = m_envelope;
        return S_OK;
    }
    HRESULT QueryTransformedEnvelope(const Trelmar::Transformation2D*, Trelmar::DRect*) override {
        return E_NOTIMPL;
    }
    HRESULT Combine(IFiguronWrapper*, LONG, ICancelTracker*, double) override { return E_NOTIMPL; }
    HRESULT ContainsZKRGeometry(Trelmar::SimplePath*, void*, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT DisjointZKRGeometry(Trelmar::SimplePath*, void*, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT Clone(IFiguronWrapper**) override { return E_NOTIMPL; }
    HRESULT get_IsEmpty(VARIANT_BOOL*) override { return E_NOTIMPL; }
    // Not one of the system's wrappers: there is no implementation to reach.
    HRESULT GetImplementation(ZKR::FiguronWrapper** implementation) override {
        *implementation = nullptr;
        return E_NOTIMPL;
    }
    HRESULT ApplyTransformation(const Trelmar::Transformation2D*) override { return E_NOTIMPL; }
    HRESULT CloneTransformed(const Trelmar::Transformation2D*, IFiguronWrapper**) override {
        return E_NOTIMPL;
    }

private:
    Trelmar::DRect m_envelope;
};

class SymbolIntersectTest : public SymbolTest {
protected:
    // The base fixture is set up first. The default test box (0 0 10 10) then decides which
    // coordinates below count as inside: 5 is, 50 and 100 are not.
    void SetUp() override {
        SymbolTest::SetUp();
        test = MakeComObject<EnvelopeWrapper>(Trelmar::DRect(0, 0, 10, 10));
    }
    // Passes a fixed 5 as the flags, which a test below looks for in the hook call. The tolerance
    // comes last here so that it can default to 0.
    HRESULT IsIntersecting(IUnknown* geometry, SHORT option, SHORT* result,
                           double tolerance = 0.0) {
        return Symbol()->IsIntersecting(test.Get(), tolerance, canvas.Get(), geometry, 5, option,
                                        result);
    }
    // The path and point hooks: a geometry or marker `meets` sets the word,
    // one that does not clears it (as a containment test would).
    void MeetWhen(std::function<bool(const HookCall&)> meets) {
        // `meets` is captured by value because the script outlives this call. Hooks called without
        // a result word just succeed. Otherwise the word is written both ways, so a miss also
        // wipes out an earlier hit, and the code follows the word.
        symbol->script = [meets](const HookCall& c, SHORT* word) {
            if (!word)
                return S_OK;
            *word = meets(c) ? VARIANT_TRUE : VARIANT_FALSE;
            return *word ? S_OK : S_FALSE;
        };
    }

    ComPtr<EnvelopeWrapper> test;
};

// When disabled, the symbol leaves the word as it came in and derives the code from it: -1 gives
// S_OK, 0 gives S_FALSE.
TEST_F(SymbolIntersectTest, DisabledSymbolAnswersFromTheCallersWord) {
    Symbol()->put_Enabled(0);
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {1, 1}});
    SHORT result = -1;
    EXPECT_EQ(IsIntersecting(path.Get(), 0, &result), S_OK);
    EXPECT_EQ(result, -1);
    result = 0;
    EXPECT_EQ(IsIntersecting(path.Get(), 0, &result), S_FALSE);
    EXPECT_EQ(result, 0);
}

TEST_F(SymbolIntersectTest, EmptyTestEnvelopeMeetsNothing) {
    // A default-made rectangle is empty. The word enters as -1 and the option is non-zero, so the
    // 0 found afterwards must have been written by the rejection itself.
    test = MakeComObject<EnvelopeWrapper>(Trelmar::DRect());
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {1, 1}});
    SHORT result = -1;
    EXPECT_EQ(IsIntersecting(path.Get(), -1, &result), S_FALSE);
    EXPECT_EQ(result, 0);
    EXPECT_THAT(symbol->CallsOf("IntersectTestPathImpl"), IsEmpty());
}

TEST_F(SymbolIntersectTest, ArgumentChecks) {
    ExpectReport("piTestPath && piCanvas && piSymbolGeometry");
    ExpectReport("pbResult");
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {1, 1}});
    SHORT result = 0;
    // The test geometry, the canvas and the symbol geometry share one check and one report. The
    // result pointer is checked separately, by the second call.
    EXPECT_EQ(Symbol()->IsIntersecting(nullptr, 0, canvas.Get(), path.Get(), 0, 0, &result),
              E_POINTER);
    EXPECT_EQ(IsIntersecting(path.Get(), 0, nullptr), E_POINTER);
}

TEST_F(SymbolIntersectTest, OptionZeroStopsAtTheFirstPathThatMeets) {
    ComPtr<IZKRPath> first = MakePath({{1, 1}, {2, 2}});
    ComPtr<IZKRPath> second = MakePath({{3, 3}, {4, 4}});
    ComPtr<IZKRMultiPath> multiPath = MakeMultiPath({first, second, MakePath({{5, 5}, {6, 6}})});
    // xmin 3.0 picks out the second path. The first one clears the word and the walk goes on, the
    // second sets it and ends the walk.
    MeetWhen([](const HookCall& c) { return c.bounds.xmin == 3.0; });
    SHORT result = 0;
    EXPECT_EQ(IsIntersecting(multiPath.Get(), 0, &result, 0.5), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    const std::vector<HookCall> tested = symbol->CallsOf("IntersectTestPathImpl");
    ASSERT_EQ(tested.size(), 2u) << "the third path is not tested";
    EXPECT_EQ(tested[0].option, 0);
    EXPECT_EQ(tested[0].tolerance, 0.5);
    // 5 is the flags value that the fixture's IsIntersecting passes, so it has to change together
    // with that helper.
    EXPECT_EQ(tested[0].flags, 5);
}

TEST_F(SymbolIntersectTest, NonZeroOptionStopsAtTheFirstPathThatFails) {
    ComPtr<IZKRMultiPath> multiPath = MakeMultiPath(
        {MakePath({{1, 1}, {2, 2}}), MakePath({{3, 3}, {4, 4}}), MakePath({{5, 5}, {6, 6}})});
    // Here the second path is the one that misses. With a non-zero option every part has to meet,
    // so one miss settles the answer and the third path is left out.
    MeetWhen([](const HookCall& c) { return c.bounds.xmin != 3.0; });
    SHORT result = 0;
    EXPECT_EQ(IsIntersecting(multiPath.Get(), -1, &result), S_FALSE);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(symbol->CallsOf("IntersectTestPathImpl").size(), 2u);
    // The caller passed 0, yet the first hook finds -1: for an enabled symbol and a non-zero
    // option the incoming word plays no part.
    EXPECT_EQ(symbol->CallsOf("IntersectTestPathImpl")[0].wordOnEntry, -1)
        << "the word starts at the option";
}

TEST_F(SymbolIntersectTest, NonZeroOptionFailsAtOnceOnAMarkerOutside) {
    // The order matters: (5, 5) reaches the hook, (100, 100) lies outside the box and ends the
    // walk without a hook call, and (6, 6) is not reached. That leaves one recorded call.
    ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{5, 5}, {100, 100}, {6, 6}});
    MeetWhen([](const HookCall&) { return true; });
    SHORT result = 0;
    EXPECT_EQ(IsIntersecting(points.Get(), -1, &result), S_FALSE);
    EXPECT_EQ(result, 0);
    const std::vector<HookCall> tested = symbol->CallsOf("IntersectTestPointImpl");
    ASSERT_EQ(tested.size(), 1u);
    EXPECT_EQ(tested[0].markerPoint, Trelmar::DPoint(5, 5));
    EXPECT_TRUE(tested[0].hasTransform && tested[0].transform.IsIdentity());

    // With option 0 a marker outside is skipped.
    symbol->calls.clear();
    // Of the two markers inside, (5, 5) is tested and misses, then (6, 6) meets. Together they
    // make the two calls expected below.
    MeetWhen([](const HookCall& c) { return c.markerPoint.x == 6.0; });
    result = 0;
    EXPECT_EQ(IsIntersecting(points.Get(), 0, &result), S_OK);
    EXPECT_EQ(symbol->CallsOf("IntersectTestPointImpl").size(), 2u);
}

TEST_F(SymbolIntersectTest, EnumeratorWalks) {
    ComPtr<IZKRPath> inside = MakePath({{1, 1}, {2, 2}});
    ComPtr<IZKRPath> outside = MakePath({{50, 50}, {60, 60}});
    ComPtr<IZKRPath> last = MakePath({{3, 3}, {4, 4}});
    MeetWhen([](const HookCall&) { return true; });

    SHORT result = 0;
    EXPECT_EQ(
        IsIntersecting(Enumerate({AsGeometry(inside), AsGeometry(outside), AsGeometry(last)}).Get(),
                       -1, &result),
        S_FALSE)
        << "with a non-zero option a part outside fails the test";
    EXPECT_EQ(result, 0);
    // `inside` was the one call. `outside` ended the walk by its bounds, before any hook could
    // claim that it meets, and `last` was not reached.
    EXPECT_EQ(symbol->CallsOf("IntersectTestPathImpl").size(), 1u);

    symbol->calls.clear();
    // Matches `last` alone. `outside` causes no hook call, `inside` is tested and misses, and
    // `last` meets, hence two calls.
    MeetWhen([](const HookCall& c) { return c.bounds.xmin == 3.0; });
    result = 0;
    EXPECT_EQ(
        IsIntersecting(Enumerate({AsGeometry(outside), AsGeometry(inside), AsGeometry(last)}).Get(),
                       0, &result),
        S_OK)
        << "with option 0 a part outside is skipped";
    EXPECT_EQ(symbol->CallsOf("IntersectTestPathImpl").size(), 2u);

    // Nothing decides: the word as the walk left it.
    symbol->calls.clear();
    result = 0;
    MeetWhen([](const HookCall&) { return false; });
    EXPECT_EQ(IsIntersecting(Enumerate({AsGeometry(inside)}).Get(), 0, &result), S_FALSE);
}

TEST_F(SymbolIntersectTest, EngineGeometryPrefilterGrowsByTheTolerance) {
    symbol->ownValue = 1.0;
    // The path's bounds (0 0 10 0) grown by the value 1 end at x = 11, short of 11.5. With
    // tolerance 1 they grow by 2 and end at x = 12, which overlaps.
    test = MakeComObject<EnvelopeWrapper>(Trelmar::DRect(11.5, -1, 20, 1));
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 0}});
    SHORT result = 0;
    EXPECT_EQ(IsIntersecting(path.Get(), 0, &result, 0.0), S_FALSE);
    EXPECT_THAT(symbol->CallsOf("IntersectTestPathImpl"), IsEmpty());
    // The hook is scripted just now because the first call must be turned away before it gets that
    // far.
    MeetWhen([](const HookCall&) { return true; });
    EXPECT_EQ(IsIntersecting(path.Get(), 0, &result, 1.0), S_OK)
        << "bounds grown by value + tolerance reach the test envelope";
    EXPECT_EQ(symbol->CallsOf("IntersectTestPathImpl").size(), 1u);
}

TEST_F(SymbolIntersectTest, HostGeometries) {
    // This line starts at (100, 100), far from the test box. The word starts at -1 to show that
    // the rejection clears it.
    ComPtr<ZKR::HostPolyline> far = ZKR::HostPolyline::Create({{{100, 100}, {200, 100}}});
    SHORT result = -1;
    EXPECT_EQ(IsIntersecting(Unk(far), 0, &result), S_FALSE);
    EXPECT_EQ(result, 0);
    EXPECT_THAT(canvas->CallsOf({"get_Engine"}), IsEmpty()) << "rejected before conversion";

    // Overlapping the test envelope but outside the visible area: nothing is
    // converted, so nothing meets.
    canvas->SetVisibleBounds({500, 500, 600, 600});
    // The line from (1, 1) to (9, 1) passes the check against the test box, so it is the visible
    // area that removes it. The word must end as 0 even though the option is -1.
    ComPtr<ZKR::HostPolyline> hidden = ZKR::HostPolyline::Create({{{1, 1}, {9, 1}}});
    result = -1;
    EXPECT_EQ(IsIntersecting(Unk(hidden), -1, &result), S_FALSE);
    EXPECT_EQ(result, 0);

    // The same polyline is used again. With the visible area now covering it, it is converted and
    // reaches the path hook once.
    canvas->SetVisibleBounds({0, 0, 1000, 1000});
    MeetWhen([](const HookCall&) { return true; });
    result = 0;
    EXPECT_EQ(IsIntersecting(Unk(hidden), 0, &result), S_OK);
    EXPECT_EQ(symbol->CallsOf("IntersectTestPathImpl").size(), 1u);
}

TEST_F(SymbolIntersectTest, EffectOutputIsTestedInDeviceSpace) {
    canvas->Transformations().local = Trelmar::Transformation2D::Scaling(2, 2);
    // The canvas doubles coordinates, so the marker at (10, 10) lands at (20, 20). This box holds
    // the doubled point but not the original, which makes a hook call proof of device space.
    test = MakeComObject<EnvelopeWrapper>(Trelmar::DRect(15, 15, 25, 25));
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    ComPtr<IZKRMultiPoint> points = MakeMultiPoint({{10, 10}});
    MeetWhen([](const HookCall&) { return true; });
    SHORT result = -1;
    EXPECT_EQ(IsIntersecting(points.Get(), -1, &result), S_OK);
    EXPECT_EQ(result, -1);
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    // A single marker has bounds without width or height. They are already doubled here, so the
    // geometry is transformed before the effect sees it.
    EXPECT_EQ(effect->ApplyCalls()[0].bounds, Trelmar::DRect(20, 20, 20, 20));
    const std::vector<HookCall> tested = symbol->CallsOf("IntersectTestPointImpl");
    ASSERT_EQ(tested.size(), 1u) << "the device-space marker lies in the test envelope";
    EXPECT_EQ(tested[0].markerPoint, Trelmar::DPoint(20, 20));
    // The marker is in device space by now, so the canvas transformation must be out of the way
    // while the hook runs. Otherwise the point would be doubled again to (40, 40).
    EXPECT_TRUE(tested[0].canvasTransform.IsIdentity());
    EXPECT_EQ(canvas->CallsOf({"PushGraphicState"}).size(), 1u);

    // E_INVALIDARG from the effect is turned into a plain miss and does not reach the caller.
    // Cancellation, checked last, is passed on.
    effect->ScriptApply(E_INVALIDARG);
    EXPECT_EQ(IsIntersecting(points.Get(), -1, &result), S_FALSE);
    // An effect that succeeds without output leaves the word to answer.
    effect->ScriptApply(S_OK);
    // Word and option are kept equal in these two calls. With no part to test, 0 stays a miss and
    // -1 stays a hit.
    result = 0;
    EXPECT_EQ(IsIntersecting(points.Get(), 0, &result), S_FALSE);
    result = -1;
    EXPECT_EQ(IsIntersecting(points.Get(), -1, &result), S_OK);
    effect->ScriptApply(ZKR_E_CANCELED);
    EXPECT_EQ(IsIntersecting(points.Get(), -1, &result), ZKR_E_CANCELED);
}

TEST_F(SymbolIntersectTest, UnsupportedKindIsRefused) {
    ComPtr<UnsupportedKindGeometry> odd = MakeComObject<UnsupportedKindGeometry>();
    // The bounds lie inside the test box, so a rejection by box cannot answer before the kind of
    // geometry is looked at.
    odd->bounds = Trelmar::DRect(1, 1, 2, 2);
    ExpectReport("RETURN_ERROR");
    SHORT result = 0;
    EXPECT_EQ(IsIntersecting(odd.Get(), 0, &result), ZKR_E_UNSUPPORTEDGEOMETRY);
    // An object that is no geometry at all gets the same refusal as a geometry of an unsupported
    // kind.
    ComPtr<IUnknown> other(Unk(ZKR::ReferenceGeometricEffect::Create()));
    EXPECT_EQ(IsIntersecting(other.Get(), 0, &result), ZKR_E_UNSUPPORTEDGEOMETRY);
}

TEST_F(SymbolIntersectTest, HookFailuresEndTheWalk) {
    ComPtr<IZKRMultiPath> multiPath =
        MakeMultiPath({MakePath({{1, 1}, {2, 2}}), MakePath({{3, 3}, {4, 4}})});
    // The hook fails without writing the word. The walk must end on the code alone and hand it
    // back, leaving the second path untested.
    symbol->script = [](const HookCall&, SHORT*) { return ZKR_E_CANCELED; };
    SHORT result = 0;
    EXPECT_EQ(IsIntersecting(multiPath.Get(), 0, &result), ZKR_E_CANCELED);
    EXPECT_EQ(symbol->CallsOf("IntersectTestPathImpl").size(), 1u);
}

}  // namespace
}  // namespace ZKRTest
