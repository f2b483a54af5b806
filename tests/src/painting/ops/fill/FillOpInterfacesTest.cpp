// The simple fill op's interfaces: identity, properties, pattern checks,
// the combination answers, visiting and the argument checks.
#include <functional>

#include "FillTestSupport.h"
#include "core/collections/ZKRCollectionItem.h"
#include "ostrivel/IZKRColorLock.h"
#include "ostrivel/IZKRDrawOptimizer.h"

namespace ZKRTest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using FillOpInterfaces = FillOpTest;

// COM requires that a query for IUnknown gives the same pointer from whichever interface of an
// object it is made. The loop reaches each interface and goes back to IUnknown, so a base with an
// identity of its own would show.
TEST_F(FillOpInterfaces, AnswersEveryInterfaceOfItsBasesOnOneIdentity) {
    const ComPtr<IUnknown> identity = QueryAs<IUnknown>(fill.Get());
    const std::vector<std::pair<const char*, IID>> answered = {
        {"IZKRSimpleFillOp", iid_of<IZKRSimpleFillOp>()},
        {"IZKRFillOp", iid_of<IZKRFillOp>()},
        {"IZKRSimplePaintingOp", iid_of<IZKRSimplePaintingOp>()},
        {"IZKRPaintingOp", iid_of<IZKRPaintingOp>()},
        {"IZKRDrawOptimizer", iid_of<IZKRDrawOptimizer>()},
        {"IZKRCollectionItemInternal", iid_of<IZKRCollectionItemInternal>()},
        {"IZKRVisitable", iid_of<IZKRVisitable>()},
        {"IZKRColorLock", iid_of<IZKRColorLock>()},
        {"IMarshal", iid_of<IMarshal>()},
        {"IClone", iid_of<IClone>()},
        {"IPersistStream", iid_of<IPersistStream>()},
        {"IPersist", iid_of<IPersist>()},
    };
    for (const auto& [name, iid] : answered) {
        ComPtr<IUnknown> itf;
        // The interface pointer is received as a plain IUnknown, which works for any requested
        // interface because each COM interface begins with the IUnknown methods.
        EXPECT_EQ(fill->QueryInterface(iid, reinterpret_cast<void**>(itf.Put())), S_OK) << name;
        EXPECT_TRUE(itf && QueryAs<IUnknown>(itf.Get()).Get() == identity.Get()) << name;
    }
    ComPtr<IUnknown> none;
    EXPECT_EQ(
        fill->QueryInterface(iid_of<IZKRSolidPattern>(), reinterpret_cast<void**>(none.Put())),
        E_NOINTERFACE);

    // Starts as the stroke type, so a getter that reports success without writing is noticed.
    zoltZKRPaintingOp type = zoltZKRPaintingOpStroke;
    EXPECT_EQ(fill->get_Type(&type), S_OK);
    EXPECT_EQ(type, zoltZKRPaintingOpFill);
    CLSID clsid{};
    EXPECT_EQ(QueryAs<IPersistStream>(fill.Get())->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZKRSimpleFillOp);
}

// The flag getters answer twice: S_OK or S_FALSE as the code and VARIANT_TRUE or VARIANT_FALSE
// through the pointer. The two must agree, and callers may pass null to get_Enabled and
// get_ColorLock and read the code alone.
TEST_F(FillOpInterfaces, StartsEnabledWithoutPatternAndFlagsOff) {
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(fill->get_Enabled(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(fill->get_SaveCanvasState(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(QueryAs<IZKRColorLock>(fill.Get())->get_ColorLock(nullptr), S_FALSE);
    EXPECT_EQ(fill->HasClipping(&flag), S_FALSE);
    EXPECT_EQ(fill->HasClipping(nullptr), S_FALSE);

    // Any non-zero value enables; the getters answer through the code alone with null.
    fill->put_Enabled(5);
    EXPECT_EQ(fill->get_Enabled(nullptr), S_OK);
    fill->put_Enabled(0);
    EXPECT_EQ(fill->get_Enabled(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    // The value is normalized and not handed back raw: 3 goes in and VARIANT_TRUE, which is -1,
    // comes out. The colour lock does the same with 2 below.
    fill->put_SaveCanvasState(3);
    EXPECT_EQ(fill->get_SaveCanvasState(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    QueryAs<IZKRColorLock>(fill.Get())->put_ColorLock(2);
    EXPECT_EQ(QueryAs<IZKRColorLock>(fill.Get())->get_ColorLock(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
}

// A pattern is judged by the bits of its type. A refusal must not touch the pattern already held,
// so a rejected call leaves the fill as it was.
TEST_F(FillOpInterfaces, RefusesPatternsFillsCannotUse) {
    const ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    ASSERT_EQ(fill->putref_Pattern(hatch->Pattern()), S_OK);
    // A stroke-only pattern is refused and the held one stays.
    const ComPtr<TestRectPattern> strokeOnly = TestRectPattern::Create(
        zoltZKRPatternType(zoltZKRPatternStrokable | zoltZKRPatternFamilyRect));
    EXPECT_EQ(fill->putref_Pattern(strokeOnly->Pattern()), E_INVALIDARG);
    ComPtr<IZKRPattern> held;
    EXPECT_EQ(fill->get_Pattern(held.Put()), S_OK);
    // The same pointer comes back: the fill shares the pattern it is given, while a fill effect is
    // copied.
    EXPECT_EQ(held.Get(), hatch->Pattern());

    short yes = 0;
    EXPECT_EQ(fill->IsCompatibleWithPattern(strokeOnly->Pattern(), &yes), S_FALSE);
    EXPECT_EQ(yes, VARIANT_FALSE);
    EXPECT_EQ(fill->IsCompatibleWithPattern(hatch->Pattern(), &yes), S_OK);
    EXPECT_EQ(yes, VARIANT_TRUE);
    // Null counts as compatible, in line with putref_Pattern, which accepts it to clear the fill's
    // pattern.
    EXPECT_EQ(fill->IsCompatibleWithPattern(nullptr, &yes), S_OK);
    EXPECT_EQ(yes, VARIANT_TRUE);

    // Null clears.
    EXPECT_EQ(fill->putref_Pattern(nullptr), S_OK);
    EXPECT_EQ(fill->get_Pattern(held.Put()), S_OK);
    EXPECT_FALSE(held);
}

// Visibility needs three things at once: an enabled fill, a pattern with the fill bit, and a
// pattern that is visible itself. After each refusal the cause is undone, so that the next one
// stands alone.
TEST_F(FillOpInterfaces, VisibleOnlyWithAVisibleFillablePatternWhileEnabled) {
    const ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    VARIANT_BOOL visible = VARIANT_TRUE;
    EXPECT_EQ(fill->IsVisible(&visible), S_FALSE);
    EXPECT_EQ(visible, VARIANT_FALSE);
    fill->putref_Pattern(hatch->Pattern());
    EXPECT_EQ(fill->IsVisible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    hatch->SetVisible(false);
    EXPECT_EQ(fill->IsVisible(&visible), S_FALSE);
    hatch->SetVisible(true);
    // A pattern that lost its fill bit after it was set.
    hatch->SetType(zoltZKRPatternType(zoltZKRPatternStrokable | zoltZKRPatternFamilyRect));
    // The check made by putref_Pattern is not relied on later: the pattern's current type decides
    // the answer.
    EXPECT_EQ(fill->IsVisible(&visible), S_FALSE);
    hatch->SetType(zoltZKRPatternHatch);
    fill->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(fill->IsVisible(&visible), S_FALSE);
}

TEST_F(FillOpInterfaces, ModifiedGraphicStateIsThePatternsOrTheBrush) {
    const ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    // The mask starts at -1, so a 0 must have been written. A pattern with a mask of its own, pen
    // and local here, replaces the brush default and does not add to it; a disabled fill reports 0
    // whatever its pattern would modify.
    LONG flags = -1;
    EXPECT_EQ(fill->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0);  // no pattern
    fill->putref_Pattern(hatch->Pattern());
    EXPECT_EQ(fill->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, zoltZKRGraphicStateBrush);
    hatch->SetModifiedGSFlags(zoltZKRGraphicStatePen | zoltZKRGraphicStateLocal);
    EXPECT_EQ(fill->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, zoltZKRGraphicStatePen | zoltZKRGraphicStateLocal);
    fill->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(fill->QueryModifiedGSFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0);
}

// The fill half of the fill-and-stroke combination.
TEST_F(FillOpInterfaces, CanBeBundledWithSolidOrBrushPatternsAndNoEffect) {
    const ComPtr<IZKRDrawOptimizer> optimizer = QueryAs<IZKRDrawOptimizer>(fill.Get());
    // S_FALSE is the regular answer for a fill that cannot be combined, not an error.
    EXPECT_EQ(optimizer->CanBeBundled(canvas.Get()), S_FALSE);  // no pattern

    const ComPtr<IZKRSolidPattern> solid = MakeSolid();
    const ComPtr<TestTiledPattern> tiled = TestTiledPattern::Create();
    const ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    const ComPtr<TestCustomPattern> gradient = TestCustomPattern::Create();
    struct Case {
        const char* name;
        // Borrowed pointer; the ComPtr variables above own the patterns while the table is in use.
        IZKRPattern* pattern;
        HRESULT expected;
    };
    const Case cases[] = {
        {"solid", solid.Get(), S_OK},
        {"tiled", tiled->Pattern(), S_OK},
        {"hatch", hatch->Pattern(), S_FALSE},
        {"gradient", gradient->Pattern(), S_FALSE},
    };
    for (const Case& c : cases) {
        fill->putref_Pattern(c.pattern);
        // The canvas may be null here, since the answer comes from the fill's own state and
        // pattern.
        EXPECT_EQ(optimizer->CanBeBundled(nullptr), c.expected) << c.name;
    }

    fill->putref_Pattern(solid.Get());
    // A fill effect does not prevent combining; a geometric effect and disabling do.
    fill->SetFillEffect(TestFillEffect::Create()->Effect());
    EXPECT_EQ(optimizer->CanBeBundled(canvas.Get()), S_OK);
    const ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    fill->putref_GeometricEffect(effect.Get());
    EXPECT_EQ(optimizer->CanBeBundled(canvas.Get()), S_FALSE);
    // Removed before disabling, so that the last refusal has one cause.
    fill->putref_GeometricEffect(nullptr);
    fill->put_Enabled(VARIANT_FALSE);
    EXPECT_EQ(optimizer->CanBeBundled(canvas.Get()), S_FALSE);
    EXPECT_THAT(canvas->Calls(), IsEmpty());  // the canvas is not consulted
}

TEST_F(FillOpInterfaces, LeavesTheCombinedPaintToTheStroke) {
    const ComPtr<IZKRDrawOptimizer> optimizer = QueryAs<IZKRDrawOptimizer>(fill.Get());
    fill->putref_Pattern(MakeSolid().Get());
    // Each of the three calls below raises one report with the text 0. The arguments are not
    // examined first: a null multipath gets E_NOTIMPL, not E_POINTER.
    ExpectReport("0");
    ExpectReport("0");
    ExpectReport("0");
    EXPECT_EQ(optimizer->FillAndStrokePath(canvas.Get(), square.Get()), E_NOTIMPL);
    EXPECT_EQ(optimizer->FillAndStrokeMultiPath(canvas.Get(), nullptr), E_NOTIMPL);
    EXPECT_EQ(optimizer->FillAndStrokeText(canvas.Get()), E_NOTIMPL);
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

TEST_F(FillOpInterfaces, StoresACopyOfTheFillEffect) {
    const ComPtr<TestFillEffect> effect = TestFillEffect::Create(zoltZKRFillEffectSoftedge, 3.0);
    ASSERT_EQ(fill->SetFillEffect(effect->Effect()), S_OK);
    ComPtr<IZKRFillOpEffect> held;
    ASSERT_EQ(fill->GetFillEffect(held.Put()), S_OK);
    ASSERT_TRUE(held);
    // A copy has an address of its own and carries the radius over, so later changes to the
    // caller's effect do not reach the fill.
    EXPECT_NE(held.Get(), effect->Effect());
    double radius = 0.0;
    held->get_Radius(&radius);
    EXPECT_EQ(radius, 3.0);

    // A failing copy leaves no effect behind and is the answer.
    effect->ScriptDuplicate(E_OUTOFMEMORY);
    // The copy held from before is given up too: after the failure the getter returns S_OK with
    // null, not the effect with radius 3.
    EXPECT_EQ(fill->SetFillEffect(effect->Effect()), E_OUTOFMEMORY);
    EXPECT_EQ(fill->GetFillEffect(held.Put()), S_OK);
    EXPECT_FALSE(held);
}

TEST_F(FillOpInterfaces, ScalesEffectPatternAndFillEffect) {
    const ComPtr<TestTiledPattern> tiled = TestTiledPattern::Create();
    const ComPtr<ZKR::ReferenceGeometricEffect> effect = ZKR::ReferenceGeometricEffect::Create();
    fill->putref_Pattern(tiled->Pattern());
    fill->putref_GeometricEffect(effect.Get());
    fill->SetFillEffect(TestFillEffect::Create(zoltZKRFillEffectSoftedge, 2.0)->Effect());
    // The factor goes to each held part. The geometric effect and the pattern are the caller's own
    // objects, so their records show 1.5; the fill effect is a copy inside the fill and is read
    // back through the getter, 2 x 1.5 = 3.
    EXPECT_EQ(fill->Scale(1.5), S_OK);
    EXPECT_THAT(effect->ScaleCalls(), ElementsAre(1.5));
    EXPECT_THAT(tiled->ScaleCalls(), ElementsAre(1.5));
    ComPtr<IZKRFillOpEffect> held;
    fill->GetFillEffect(held.Put());
    double radius = 0.0;
    held->get_Radius(&radius);
    EXPECT_EQ(radius, 3.0);
    // Nothing held: nothing to scale.
    fill->putref_Pattern(nullptr);
    fill->putref_GeometricEffect(nullptr);
    fill->SetFillEffect(nullptr);
    EXPECT_EQ(fill->Scale(2.0), S_OK);
}

// Children come between the op and its leave: the effect first, then the pattern, with a leave
// after each. A stop skips what has not been visited but still closes whatever was entered, so
// stopping at the effect gives two leaves and no pattern.
TEST_F(FillOpInterfaces, VisitsItselfThenEffectThenPattern) {
    const ComPtr<VisitableEffect> effect = MakeComObject<VisitableEffect>();
    const ComPtr<TestRectPattern> hatch = TestRectPattern::Create();
    fill->putref_GeometricEffect(effect.Get());
    fill->putref_Pattern(hatch->Pattern());
    fill->SetFillEffect(TestFillEffect::Create()->Effect());  // never visited

    struct Case {
        const char* name;
        bool descend;
        const char* stopAt;
        std::vector<std::string> seen;
        short stop;
    };
    const Case cases[] = {
        {"walk", true, "", {"op", "effect", "leave", "pattern", "leave", "leave"}, VARIANT_FALSE},
        {"no children", false, "", {"op", "leave"}, VARIANT_FALSE},
        {"stopped at the op", true, "op", {"op", "leave"}, VARIANT_TRUE},
        {"stopped at the effect", true, "effect", {"op", "effect", "leave", "leave"}, VARIANT_TRUE},
    };
    for (const Case& c : cases) {
        // A new visitor starts each row with an empty record.
        const ComPtr<RecordingVisitor> visitor = MakeComObject<RecordingVisitor>();
        visitor->descend = c.descend;
        visitor->stopAt = c.stopAt;
        // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so the op must write the answer in either
        // case. A stopped walk still returns S_OK; the stop is told through this value.
        short stop = 7;
        EXPECT_EQ(QueryAs<IZKRVisitable>(fill.Get())->Accept(visitor.Get(), &stop), S_OK) << c.name;
        EXPECT_EQ(visitor->seen, c.seen) << c.name;
        EXPECT_EQ(stop, c.stop) << c.name;
    }
}

TEST_F(FillOpInterfaces, ChecksPointerArguments) {
    const ComPtr<IZKRVisitable> visitable = QueryAs<IZKRVisitable>(fill.Get());
    Trelmar::DPoint point{1, 1};
    VARIANT_BOOL yes = 0;
    double value = 0.0;
    Trelmar::DRect rect;
    struct Case {
        // Text of the check expected to fail. Where two pointers are checked together it names
        // both, whichever is null.
        const char* report;
        // Holds the call back until the loop has announced its report; the lambdas refer to the
        // locals above by reference.
        std::function<HRESULT()> call;
    };
    // Rows with more than one null also fix the order of the checks: QueryOutline complains about
    // the path before the missing outline, IntersectTestPath about the path before the test path,
    // and Accept about pbStop although the visitor is null as well.
    const std::vector<Case> cases = {
        {"pType", [&] { return fill->get_Type(nullptr); }},
        {"piCanvas", [&] { return fill->SetupCanvas(nullptr); }},
        {"ppiEffect", [&] { return fill->get_GeometricEffect(nullptr); }},
        {"pGraphicStateMask", [&] { return fill->QueryModifiedGSFlags(nullptr); }},
        {"piCanvas && piPath", [&] { return fill->PaintPath(canvas.Get(), nullptr, nullptr, 0); }},
        {"piCanvas && piMultiPath", [&] { return fill->PaintMultiPath(nullptr, nullptr); }},
        {"piCanvas", [&] { return fill->PaintText(nullptr); }},
        {"piCanvas", [&] { return fill->HitTestPath(&point, 1, nullptr, square.Get(), &yes); }},
        {"piPath", [&] { return fill->HitTestPath(&point, 1, canvas.Get(), nullptr, &yes); }},
        {"pTestPoint",
         [&] { return fill->HitTestPath(nullptr, 1, canvas.Get(), square.Get(), &yes); }},
        {"pbYesNo",
         [&] { return fill->HitTestPath(&point, 1, canvas.Get(), square.Get(), nullptr); }},
        {"ppiFill", [&] { return fill->Duplicate(nullptr); }},
        {"pValue", [&] { return fill->QueryInflateCoefs(0, &value, nullptr); }},
        {"factor", [&] { return fill->QueryInflateCoefs(0, nullptr, &value); }},
        {"piCanvas && piPath",
         [&] { return fill->QueryOutline(nullptr, canvas.Get(), nullptr, nullptr); }},
        {"piOutlinePath",
         [&] { return fill->QueryOutline(nullptr, canvas.Get(), square.Get(), nullptr); }},
        {"piCanvas && piPath",
         [&] { return fill->QueryPathBounds(nullptr, square.Get(), zoltZKRBoundsType(0), &rect); }},
        {"pRect",
         [&] {
             return fill->QueryPathBounds(canvas.Get(), square.Get(), zoltZKRBoundsType(0),
                                          nullptr);
         }},
        {"piCanvas && piPath",
         [&] { return fill->IntersectTestPath(nullptr, 0, canvas.Get(), nullptr, 0, &yes); }},
        {"piTestPath && pbYesNo",
         [&] { return fill->IntersectTestPath(nullptr, 0, canvas.Get(), square.Get(), 0, &yes); }},
        {"ipCanvas && ipPath", [&] { return fill->VisualSnapPath(nullptr, square.Get(), &yes); }},
        {"ppiPattern", [&] { return fill->get_Pattern(nullptr); }},
        {"ppiEffect", [&] { return fill->GetFillEffect(nullptr); }},
        {"pbStop", [&] { return visitable->Accept(nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        ExpectReport(c.report);
        EXPECT_EQ(c.call(), E_POINTER) << c.report;
    }
    // The pointers are checked before the canvas is used, so not one refused call may show in its
    // log.
    EXPECT_THAT(canvas->Calls(), IsEmpty());
}

}  // namespace
}  // namespace ZKRTest
