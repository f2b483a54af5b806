// The drawing road of the symbol base on the reference canvas.
#include "SymbolTestSupport.h"
#include "host/HostMultiPart.h"

namespace ZKRTest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// A host geometry of a type the converter does not take (a type code the
// host model leaves unused).
class HostOddTypeStub final
    : public ZKR::HostGeometryObject<HostOddTypeStub, static_cast<zoltGeometryType>(9), IGeometry> {
public:
    Trelmar::DRect Bounds() const { return {0, 0, 1, 1}; }
    HRESULT Call8() override { return S_OK; }
};

class SymbolDrawTest : public SymbolTest {
protected:
    // The points become a single part of the host polyline, hence the inner braces around them.
    ComPtr<ZKR::HostPolyline> Polyline(std::initializer_list<Trelmar::DPoint> points) {
        return ZKR::HostPolyline::Create({points});
    }
};

TEST_F(SymbolDrawTest, DisabledSymbolDrawsNothing) {
    // The effect is attached so that the disabled check is seen to come before the effect road as
    // well.
    AttachEffect();
    Symbol()->put_Enabled(0);
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {1, 1}});
    ComPtr<ZKR::HostPolyline> host = Polyline({{0, 0}, {1, 1}});
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), path.Get(), -1), S_OK);
    EXPECT_EQ(Symbol()->DrawGeometry(canvas.Get(), host.Get(), -1), S_OK);
    EXPECT_EQ(Symbol()->DrawZKRPath(canvas.Get(), path.Get(), -1), S_OK);
    // Neither canvas nor symbol was touched, so the S_OK above means nothing was attempted, not
    // that a drawing came out empty.
    EXPECT_THAT(canvas->Calls(), IsEmpty());
    EXPECT_THAT(symbol->calls, IsEmpty());
}

TEST_F(SymbolDrawTest, NullGeometriesAreRefused) {
    // One report is expected for each of the two refused calls; the third call below must stay
    // silent.
    ExpectReport("piSymbolGeometry");
    ExpectReport("piSymbolGeometry");
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), nullptr, 0), E_POINTER);
    EXPECT_EQ(Symbol()->DrawGeometry(canvas.Get(), nullptr, 0), E_POINTER);
    // Without an effect the kind dispatch takes a null geometry as nothing to draw.
    EXPECT_EQ(Symbol()->DrawZKRGeometry(canvas.Get(), nullptr, 0), S_OK);
}

TEST_F(SymbolDrawTest, EngineEntriesWithAnEffectRefuseANullGeometry) {
    AttachEffect();
    // The four entries below each report the null once. With an effect attached a null is an
    // error, unlike the plain kind dispatch, because there is no geometry to hand to the effect.
    for (int i = 0; i < 4; ++i)
        ExpectReport("piSymbolGeometry");
    EXPECT_EQ(Symbol()->DrawZKRGeometry(canvas.Get(), nullptr, 0), E_POINTER);
    EXPECT_EQ(Symbol()->DrawZKRPath(canvas.Get(), nullptr, 0), E_POINTER);
    EXPECT_EQ(Symbol()->DrawZKRMultiPath(canvas.Get(), nullptr, 0), E_POINTER);
    EXPECT_EQ(Symbol()->DrawZKRMultiPoint(canvas.Get(), nullptr, 0), E_POINTER);
    EXPECT_THAT(symbol->calls, IsEmpty());
}

TEST_F(SymbolDrawTest, EngineGeometriesAreDispatchedByKind) {
    struct Case {
        ComPtr<IZKRGeometry> geometry;
        HRESULT code;
        // The hooks expected to run, in order; an empty list means the geometry was refused before
        // any hook was reached.
        std::vector<std::string> hooks;
    };
    const Case cases[] = {
        {AsGeometry(MakePath({{0, 0}, {1, 0}})), S_OK, {"DrawZKRPathImpl"}},
        {AsGeometry(MakeMultiPath({MakePath({{0, 0}, {1, 0}})})), S_OK, {"DrawZKRMultiPathImpl"}},
        {AsGeometry(MakeMultiPoint({{0, 0}})), S_OK, {"DrawZKRMultiPointImpl"}},
        {ComPtr<IZKRGeometry>(MakeComObject<UnsupportedKindGeometry>().Get()),
         ZKR_E_UNSUPPORTEDGEOMETRY,
         {}},
    };
    for (const Case& c : cases) {
        // Cleared before each entry, so that Draw and DrawZKRGeometry are shown to reach the same
        // hook separately.
        symbol->calls.clear();
        EXPECT_EQ(Symbol()->Draw(canvas.Get(), c.geometry.Get(), 7), c.code);
        EXPECT_EQ(symbol->HookNames(), c.hooks);
        symbol->calls.clear();
        EXPECT_EQ(Symbol()->DrawZKRGeometry(canvas.Get(), c.geometry.Get(), 7), c.code);
        EXPECT_EQ(symbol->HookNames(), c.hooks);
        for (const HookCall& call : symbol->calls) {
            EXPECT_EQ(call.flags, 7) << "the caller's flags reach the hook";
            // Compared as IUnknown, since COM guarantees one stable pointer per object for that
            // interface only; other interface pointers to the same object may differ.
            EXPECT_EQ(call.geometry, QueryAs<IUnknown>(c.geometry.Get()).Get());
        }
    }
    // Neither a geometry nor an enumerator.
    ComPtr<IUnknown> other(Unk(ZKR::ReferenceGeometricEffect::Create()));
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), other.Get(), 0), ZKR_E_UNSUPPORTEDGEOMETRY);
}

TEST_F(SymbolDrawTest, EnumeratorsAreDrawnOneByOneUpToTheFirstFailure) {
    ComPtr<IZKRPath> a = MakePath({{0, 0}, {1, 0}});
    ComPtr<IZKRPath> b = MakePath({{0, 0}, {2, 0}});
    ComPtr<IZKRPath> c = MakePath({{0, 0}, {3, 0}});
    ComPtr<IZKRPath> d = MakePath({{0, 0}, {4, 0}});
    int drawn = 0;
    // Answers S_FALSE for the first geometry, S_OK for the second and a failure for the third, so
    // the fourth must not be reached.
    symbol->script = [&](const HookCall&, SHORT*) {
        ++drawn;
        return drawn == 1 ? S_FALSE : drawn == 3 ? ZKR_E_CANCELED : S_OK;
    };
    EXPECT_EQ(Symbol()->Draw(
                  canvas.Get(),
                  Enumerate({AsGeometry(a), AsGeometry(b), AsGeometry(c), AsGeometry(d)}).Get(), 0),
              ZKR_E_CANCELED);
    ASSERT_EQ(symbol->calls.size(), 3u) << "an S_FALSE goes on, the first failure ends the walk";
    EXPECT_EQ(symbol->calls[2].geometry, QueryAs<IUnknown>(c.Get()).Get());

    drawn = 0;
    symbol->calls.clear();
    symbol->script = [&](const HookCall&, SHORT*) { return S_FALSE; };
    // S_FALSE from each geometry is not passed on: a walk that reaches its end without a failure
    // gives S_OK.
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), Enumerate({AsGeometry(a), AsGeometry(b)}).Get(), 0),
              S_OK);
    EXPECT_EQ(symbol->calls.size(), 2u);
}

TEST_F(SymbolDrawTest, HostGeometryIsClippedToTheVisibleAreaGrownByTheSymbolsPair) {
    // Device = 2 x world; visible (0 0 100 100) grown by (1.2, 10) is
    // (-20 -20 120 120), which is (-10 -10 60 60) in world units.
    canvas->Transformations().local = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->SetVisibleBounds({0, 0, 100, 100});
    // The factor grows the area about its centre: 100 * 1.2 = 120 gives (-10,110). The value then
    // adds 10 on each side, giving (-20,120), and dividing by the scale of 2 gives (-10,60).
    symbol->ownFactor = 1.2;
    symbol->ownValue = 10.0;
    // Runs far past both sides, so the ends that are left show where the clip was placed.
    ComPtr<ZKR::HostPolyline> host = Polyline({{-100, 5}, {100, 5}});

    EXPECT_EQ(Symbol()->Draw(canvas.Get(), Unk(host), 3), S_OK);
    ASSERT_EQ(symbol->CallsOf("DrawZKRPathImpl").size(), 1u);
    const Trelmar::DRect drawn = symbol->CallsOf("DrawZKRPathImpl")[0].bounds;
    // Compared with a small tolerance because the factor 1.2 has no exact binary form; the y value
    // below takes no part in the growth and is compared exactly.
    EXPECT_DOUBLE_EQ(drawn.xmin, -10.0);
    EXPECT_DOUBLE_EQ(drawn.xmax, 60.0);
    EXPECT_EQ(drawn.ymin, 5.0);
    // The buffer is borrowed once for the conversion and returned with the cookie it was lent
    // under.
    EXPECT_THAT(canvas->CallsOf({"BorrowScratchBuffer", "ReturnScratchBuffer"}),
                ElementsAre("BorrowScratchBuffer", "ReturnScratchBuffer(1)"));

    // The same through DrawGeometry.
    symbol->calls.clear();
    // The typed entry has to take the same road as Draw with an unknown object, so one path
    // reaches the hook again.
    EXPECT_EQ(Symbol()->DrawGeometry(canvas.Get(), host.Get(), 3), S_OK);
    EXPECT_EQ(symbol->CallsOf("DrawZKRPathImpl").size(), 1u);
}

TEST_F(SymbolDrawTest, HostGeometryOutsideTheClipDrawsNothing) {
    canvas->SetVisibleBounds({0, 0, 100, 100});
    // Starts at x 500 while the visible area ends at 100, so clipping leaves nothing of it.
    ComPtr<ZKR::HostPolyline> far = Polyline({{500, 500}, {600, 500}});
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), Unk(far), 0), S_OK);
    // Just the path hook is ruled out, since the symbol may still have been asked how far it
    // reaches beyond its geometry.
    EXPECT_THAT(symbol->calls, Not(Contains(::testing::Field(&HookCall::hook, "DrawZKRPathImpl"))));
}

TEST_F(SymbolDrawTest, DrawSwitchOffStillConvertsButDrawsNothing) {
    SetDrawSwitch(VARIANT_FALSE);
    ComPtr<ZKR::HostPolyline> host = Polyline({{0, 0}, {10, 0}});
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), Unk(host), 0), S_OK);
    // The symbol is still asked for its growth, because the clip for the conversion depends on it;
    // no drawing hook follows.
    EXPECT_THAT(symbol->HookNames(), ElementsAre("QueryInflateCoefsImpl"));
    EXPECT_THAT(canvas->CallsOf({"BorrowScratchBuffer", "ReturnScratchBuffer"}),
                ElementsAre("BorrowScratchBuffer", "ReturnScratchBuffer(1)"));

    // The converter ran: its refusal comes back even with the switch off.
    ComPtr<HostOddTypeStub> odd = MakeComObject<HostOddTypeStub>();
    // With a skipped conversion this would be S_OK, so the error code proves that the switch is
    // applied after it.
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), Unk(odd), 0), ZKR_E_UNSUPPORTEDGEOMETRY);

    // Through the effect as well: converted, not drawn, not filtered.
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), Unk(host), 0), S_OK);
    // The switch has to stop the work before the effect runs, not just before its output is drawn.
    EXPECT_THAT(effect->ApplyCalls(), IsEmpty());
}

TEST_F(SymbolDrawTest, ScratchBufferIsGivenBackOnEveryPath) {
    ComPtr<ZKR::HostPolyline> host = Polyline({{0, 0}, {10, 0}});
    // Fails inside the hook, at a point where the buffer is still on loan.
    symbol->script = [](const HookCall&, SHORT*) { return E_ACCESSDENIED; };
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), Unk(host), 0), E_ACCESSDENIED);
    EXPECT_EQ(canvas->BorrowedBufferCount(), 0u);

    // Here the conversion itself fails, so the buffer has to come back although no hook was
    // reached.
    ComPtr<HostOddTypeStub> odd = MakeComObject<HostOddTypeStub>();
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), Unk(odd), 0), ZKR_E_UNSUPPORTEDGEOMETRY);
    EXPECT_EQ(canvas->BorrowedBufferCount(), 0u);

    // No buffer lent: converted without one, nothing to give back.
    symbol->script = nullptr;
    // The earlier draws borrowed and returned buffers of their own, so their records have to go
    // before the calls are counted.
    symbol->calls.clear();
    canvas->ClearCalls();
    // The first borrow after this fails. The buffer is merely a help for the conversion, so its
    // absence must not make the drawing fail.
    canvas->FailCall("BorrowScratchBuffer", 1, E_OUTOFMEMORY);
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), Unk(host), 0), S_OK);
    EXPECT_EQ(symbol->CallsOf("DrawZKRPathImpl").size(), 1u);
    EXPECT_THAT(canvas->CallsOf({"ReturnScratchBuffer"}), IsEmpty());
}

// A canvas that lends its scratch buffers under cookie 0.
class ZeroCookieCanvas : public ZKR::ReferenceCanvas {
public:
    HRESULT BorrowScratchBuffer(BYTE** buffer, LONG* size, LONG* cookie) override {
        // The base class writes its true cookie into the member, so the caller can be shown 0
        // while the loan stays known here.
        const HRESULT hr = ReferenceCanvas::BorrowScratchBuffer(buffer, size, &m_realCookie);
        if (SUCCEEDED(hr) && cookie)
            *cookie = 0;
        return hr;
    }
    HRESULT ReturnScratchBuffer(LONG cookie) override {
        returned.push_back(cookie);
        // Zero is translated back to the true cookie. Any other value turns into -1, so returning
        // a wrong cookie does not end the loan by accident.
        return ReferenceCanvas::ReturnScratchBuffer(cookie == 0 ? m_realCookie : -1);
    }
    std::vector<LONG> returned;

private:
    LONG m_realCookie = -1;
};

// Zero is a valid cookie: whether a buffer was lent has to be judged by the result of the borrow,
// and a test for a non-zero cookie would keep this one on loan.
TEST_F(SymbolDrawTest, ScratchBufferLentUnderCookieZeroIsGivenBack) {
    ComPtr<ZeroCookieCanvas> zero = MakeComObject<ZeroCookieCanvas>();
    ASSERT_TRUE(zero);
    ComPtr<ZKR::HostPolyline> host = Polyline({{0, 0}, {10, 0}});
    symbol->observed = zero.Get();
    EXPECT_EQ(Symbol()->Draw(zero.Get(), Unk(host), 0), S_OK);
    // Set back to the fixture's canvas before the local one goes out of scope.
    symbol->observed = canvas.Get();
    EXPECT_THAT(zero->returned, ElementsAre(0));
    EXPECT_EQ(zero->BorrowedBufferCount(), 0u);
}

TEST_F(SymbolDrawTest, EffectGetsTheCallersGeometryUnderTheIdentity) {
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    effect->SetOffset(5, 0);
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 0}});

    // The canvas has no transformation here, so world and device space are the same and the effect
    // can work on the caller's path directly.
    EXPECT_EQ(Symbol()->DrawZKRPath(canvas.Get(), path.Get(), 2), S_OK);
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    const ZKR::EffectApplyCall& apply = effect->ApplyCalls()[0];
    EXPECT_EQ(apply.geometry, static_cast<IZKRGeometry*>(path.Get())) << "no copy is made";
    EXPECT_EQ(apply.position, 0.0);
    EXPECT_EQ(apply.tolerance, 0.5);
    EXPECT_NE(apply.tracker, nullptr) << "the canvas's tracker is handed on";
    ASSERT_EQ(symbol->CallsOf("DrawZKRPathImpl").size(), 1u);
    // The path (0,0)-(10,0) moved by the effect's offset of 5 becomes (5,0)-(15,0).
    EXPECT_EQ(symbol->CallsOf("DrawZKRPathImpl")[0].bounds, Trelmar::DRect(5, 0, 15, 0))
        << "the hooks draw the effect's output";
    // The order matters: the state is saved before the transformation is reset, and the pop brings
    // the caller's transformation back after the output is drawn.
    EXPECT_THAT(canvas->CallsOf({"PushGraphicState", "ResetTransformation", "PopGraphicState"}),
                ElementsAre("PushGraphicState(32)", "ResetTransformation", "PopGraphicState"));
}

TEST_F(SymbolDrawTest, EffectWorksOnADeviceSpaceCopyUnderATransformation) {
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    effect->SetInflateCoefs(1.0, 3.0);
    symbol->ownValue = 2.0;
    canvas->Transformations().local = Trelmar::Transformation2D::Translation(100, 0);
    canvas->SetVisibleBounds({0, 0, 200, 200});
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 0}});

    EXPECT_EQ(Symbol()->DrawZKRGeometry(canvas.Get(), path.Get(), 0), S_OK);
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    const ZKR::EffectApplyCall& apply = effect->ApplyCalls()[0];
    // Moving the path to device space would alter the caller's object, so the effect must be given
    // another one.
    EXPECT_NE(apply.geometry, static_cast<IZKRGeometry*>(path.Get()));
    // (0,0)-(10,0) under the translation by 100, so the effect sees device coordinates.
    EXPECT_EQ(apply.bounds, Trelmar::DRect(100, 0, 110, 0));
    ASSERT_TRUE(apply.clip);
    // The pairs of symbol and effect are combined: the factor stays 1 and the values add up to 2 +
    // 3 = 5, which takes (0,200) to (-5,205).
    EXPECT_EQ(*apply.clip, Trelmar::DRect(-5, -5, 205, 205)) << "visible area grown by (1, 2 + 3)";
    Trelmar::DRect original;
    path->QueryBounds(&original);
    EXPECT_EQ(original, Trelmar::DRect(0, 0, 10, 0)) << "the caller's geometry is not changed";
    ASSERT_EQ(symbol->CallsOf("DrawZKRPathImpl").size(), 1u);
    // The output is already in device space; drawing it under the translation would shift it by
    // 100 a second time.
    EXPECT_TRUE(symbol->CallsOf("DrawZKRPathImpl")[0].canvasTransform.IsIdentity())
        << "the output is drawn with the canvas transformation reset";
    EXPECT_EQ(canvas->Transformations().local, Trelmar::Transformation2D::Translation(100, 0));
}

TEST_F(SymbolDrawTest, HostGeometryThroughTheEffectIsClippedByTheSymbolsPairOnly) {
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    // A very large value, so that its use in the wrong place would be plain: with it the line
    // would not be cut at all.
    effect->SetInflateCoefs(1.0, 1000.0);
    canvas->Transformations().local = Trelmar::Transformation2D::Scaling(2, 2);
    canvas->SetVisibleBounds({0, 0, 100, 100});
    symbol->ownValue = 10.0;
    ComPtr<ZKR::HostPolyline> host = Polyline({{-100, 5}, {100, 5}});

    EXPECT_EQ(Symbol()->Draw(canvas.Get(), Unk(host), 0), S_OK);
    ASSERT_EQ(effect->ApplyCalls().size(), 1u);
    // Converted clipped to (-5 -5 55 55) in world units, then moved to device.
    EXPECT_EQ(effect->ApplyCalls()[0].bounds, Trelmar::DRect(-10, 10, 110, 10));
    // The clip handed to the effect does count both values, 10 + 1000 = 1010 on each side.
    EXPECT_EQ(*effect->ApplyCalls()[0].clip, Trelmar::DRect(-1010, -1010, 1110, 1110));
    EXPECT_THAT(canvas->CallsOf({"BorrowScratchBuffer"}), IsEmpty())
        << "the effect road converts without the lent buffer";
}

TEST_F(SymbolDrawTest, EffectResultsAndFailures) {
    struct Case {
        HRESULT effectAnswer;  // S_OK: the effect works normally
        HRESULT hookAnswer;
        HRESULT expected;
        // Whether the graphic state was saved, which happens once the effect has produced
        // something to draw.
        bool pushed;
    };
    // E_INVALIDARG is taken as nothing to draw and becomes S_FALSE, whether it comes from the
    // effect or from a hook. Other failures are returned as they are.
    const Case cases[] = {
        {E_INVALIDARG, S_OK, S_FALSE, false},  // the effect made nothing
        {E_ACCESSDENIED, S_OK, E_ACCESSDENIED, false},
        {S_FALSE, S_OK, S_FALSE, false},      // success without output: its own code
        {S_OK, E_INVALIDARG, S_FALSE, true},  // from the drawing too
        {S_OK, ZKR_E_CANCELED, ZKR_E_CANCELED, true},
    };
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 0}});
    for (const Case& c : cases) {
        // A scripted answer from the case before must not reach this one, above all where the
        // effect should work normally.
        effect->ClearScripts();
        if (c.effectAnswer != S_OK)
            effect->ScriptApply(c.effectAnswer);
        symbol->script = [&](const HookCall&, SHORT*) { return c.hookAnswer; };
        canvas->ClearCalls();
        EXPECT_EQ(Symbol()->Draw(canvas.Get(), path.Get(), 0), c.expected);
        // When the effect fails or gives no output the canvas state is not touched; a failing hook
        // comes after the push.
        EXPECT_EQ(canvas->CallsOf({"PushGraphicState"}).size(), c.pushed ? 1u : 0u);
    }
}

TEST_F(SymbolDrawTest, FailedPushDrawsNothing) {
    AttachEffect();
    // Without a saved state the transformation could not be restored afterwards, so the draw has
    // to end here with the canvas's own error.
    canvas->FailCall("PushGraphicState", 1, E_UNEXPECTED);
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 0}});
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), path.Get(), 0), E_UNEXPECTED);
    EXPECT_THAT(symbol->CallsOf("DrawZKRPathImpl"), IsEmpty());
    // Pop has to match a push that succeeded; popping after a failed one would remove a state that
    // belongs to the caller.
    EXPECT_THAT(canvas->CallsOf({"PopGraphicState"}), IsEmpty());
}

TEST_F(SymbolDrawTest, WireCanvasSkipsTheEffect) {
    ComPtr<ZKR::ReferenceGeometricEffect> effect = AttachEffect();
    effect->SetOffset(5, 0);
    // In this mode the geometry is drawn as it stands, for engine and host geometries alike.
    canvas->SetModes(zoltZKRBracketWire);
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 0}});
    ComPtr<ZKR::HostPolyline> host = Polyline({{0, 0}, {10, 0}});
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), path.Get(), 0), S_OK);
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), Unk(host), 0), S_OK);
    EXPECT_THAT(effect->ApplyCalls(), IsEmpty());
    const std::vector<HookCall> drawn = symbol->CallsOf("DrawZKRPathImpl");
    ASSERT_EQ(drawn.size(), 2u);
    // The path reaches the hook as the caller's own object, with no copy made on the way.
    EXPECT_EQ(drawn[0].geometry, QueryAs<IUnknown>(path.Get()).Get());
    // The host line was converted and not moved: with the effect's offset of 5 its bounds would be
    // (5,0)-(15,0).
    EXPECT_EQ(drawn[1].bounds, Trelmar::DRect(0, 0, 10, 0));
}

// Without an effect the same enumerator would be walked; the effect road takes single geometries,
// so it is reported as a missing geometry and answered with E_POINTER.
TEST_F(SymbolDrawTest, WithAnEffectEnumeratorsAreRefused) {
    AttachEffect();
    ExpectReport("piSymbolGeometry && piCanvas");
    ComPtr<IZKRPath> path = MakePath({{0, 0}, {10, 0}});
    EXPECT_EQ(Symbol()->Draw(canvas.Get(), Enumerate({AsGeometry(path)}).Get(), 0), E_POINTER);
}

}  // namespace
}  // namespace ZKRTest
